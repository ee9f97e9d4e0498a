// Surfaceless EGL contexts for tests (see EglContext.h).
#define EGL_NO_X11 // keep X11's macros (None, Bool) out of the code that includes GL headers
#include "EglContext.h"

#include <GL/glew.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace testgl {
namespace {

// One display for the process, initialised on first use and never terminated: terminating it
// would destroy the contexts of every other EglContext still alive.
EGLDisplay display() {
    static const EGLDisplay instance = [] {
        EGLDisplay surfaceless =
            eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (surfaceless == EGL_NO_DISPLAY || !eglInitialize(surfaceless, nullptr, nullptr)) {
            return EGL_NO_DISPLAY;
        }
        return surfaceless;
    }();
    return instance;
}

} // namespace

EglContext::EglContext(const EglContext* shareWith) {
    if (display() == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) {
        return;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display(), configAttributes, &config, 1, &configCount) ||
        configCount != 1) {
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const EGLContext created = eglCreateContext(
        display(), config, shareWith != nullptr ? shareWith->context : EGL_NO_CONTEXT,
        contextAttributes);
    context = created != EGL_NO_CONTEXT ? created : nullptr;
}

EglContext::~EglContext() {
    if (context != nullptr) {
        if (eglGetCurrentContext() == context) {
            releaseCurrent();
        }
        eglDestroyContext(display(), context);
    }
}

bool EglContext::makeCurrent() const {
    return eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

bool EglContext::releaseCurrent() {
    return eglMakeCurrent(display(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) == EGL_TRUE;
}

bool loadGlew() {
    static const bool loaded = [] {
        const GLenum result = glewInit();
        return result == GLEW_OK || result == GLEW_ERROR_NO_GLX_DISPLAY;
    }();
    return loaded;
}

} // namespace testgl
