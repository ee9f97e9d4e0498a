// Contexts on Mesa's surfaceless EGL platform (see SurfacelessContext.h).
#define EGL_NO_X11 // keep X11's macros (None, Bool) out
#include "SurfacelessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <vector>

namespace quorlith {
namespace {

EGLDisplay surfacelessDisplay() {
    // The static runs its initialiser once, even with several threads calling. A failure is kept
    // as well: later calls get EGL_NO_DISPLAY again without a new attempt.
    static const EGLDisplay display = [] {
        const EGLDisplay surfaceless =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (surfaceless == EGL_NO_DISPLAY ||
            eglInitialize(surfaceless, nullptr, nullptr) != EGL_TRUE) {
            return EGL_NO_DISPLAY;
        }
        return surfaceless;
    }();
    return display;
}

} // namespace

void* createSurfacelessContext(const SurfacelessContextRequest& request,
                               SurfacelessFailure& failure) {
    const EGLDisplay display = surfacelessDisplay();
    // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
    // so it is set on each call and before the creation.
    if (display == EGL_NO_DISPLAY ||
        eglBindAPI(request.openGLES ? EGL_OPENGL_ES_API : EGL_OPENGL_API) != EGL_TRUE) {
        failure = SurfacelessFailure::noPlatform;
        return nullptr;
    }
    // EGL_SURFACE_TYPE is named because its default asks for window support, which a platform
    // without windows does not offer.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       request.openGLES ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, with a count of 0, hence the second
    // test.
    if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE ||
        configCount < 1) {
        failure = SurfacelessFailure::noConfig;
        return nullptr;
    }
    std::vector<EGLint> attributes;
    if (request.openGLES) {
        attributes = {EGL_CONTEXT_MAJOR_VERSION, request.majorVersion, EGL_CONTEXT_MINOR_VERSION,
                      request.minorVersion};
    } else if (request.core) {
        attributes = {EGL_CONTEXT_MAJOR_VERSION,       request.majorVersion,
                      EGL_CONTEXT_MINOR_VERSION,       request.minorVersion,
                      EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
    } else {
        // The requested version numbers are not read here: EGL's default request is 1.0, which the
        // driver may answer with a later compatible version.
        attributes = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                      EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT};
    }
    if (request.debug) {
        attributes.insert(attributes.end(), {EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE});
    }
    // The terminator goes last, after the optional debug pair: a core debug request makes four
    // pairs and EGL_NONE, nine entries.
    attributes.push_back(EGL_NONE);
    const EGLContext context = eglCreateContext(
        display, config, request.shareWith != nullptr ? request.shareWith : EGL_NO_CONTEXT,
        attributes.data());
    if (context == EGL_NO_CONTEXT) {
        failure = SurfacelessFailure::noContext;
        return nullptr;
    }
    // Set on success too, so a variable reused between calls keeps no earlier failure.
    failure = SurfacelessFailure::none;
    return context;
}

bool makeSurfacelessContextCurrent(void* context) {
    const EGLDisplay display = surfacelessDisplay();
    return display != EGL_NO_DISPLAY &&
           eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE,
                          context != nullptr ? context : EGL_NO_CONTEXT) == EGL_TRUE;
}

void destroySurfacelessContext(void* context) {
    if (context == nullptr) {
        return;
    }
    // eglDestroyContext only marks a current context, which lives on until released. This test
    // sees the calling thread alone; a context current on another thread lasts until that thread
    // lets it go.
    if (eglGetCurrentContext() == context) {
        makeSurfacelessContextCurrent(nullptr);
    }
    eglDestroyContext(surfacelessDisplay(), context);
}

} // namespace quorlith
