// Surfaceless EGL contexts for tests (see EglContext.h).
#include "EglContext.h"

#include "SurfacelessContext.h"

#include <GL/glew.h>

namespace testgl {

// Wraps one surfaceless EGL context whose lifetime is the object's. A failed creation throws
// nothing and leaves a null handle, so valid() comes before makeCurrent().
EglContext::EglContext(const EglContext* shareWith) {
    quorlith::SurfacelessContextRequest request;
    request.shareWith = shareWith != nullptr ? shareWith->context : nullptr;
    quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
    context = quorlith::createSurfacelessContext(request, failure);
}

EglContext::~EglContext() {
    quorlith::destroySurfacelessContext(context);
}

bool EglContext::makeCurrent() const {
    return quorlith::makeSurfacelessContextCurrent(context);
}

bool EglContext::releaseCurrent() {
    return quorlith::makeSurfacelessContextCurrent(nullptr);
}

bool loadGlew() {
    // The first result is kept, failure included, so a context must be current before the first
    // call; later calls do not try again.
    static const bool loaded = [] {
        const GLenum result = glewInit();
        return result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY;
    }();
    return loaded;
}

} // namespace testgl
