// OpenGL ES contexts for tests (see EsContext.h).
#include "EsContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>

namespace testgl {
namespace {

std::vector<std::string>& debugMessages() {
    static std::vector<std::string> messages;
    return messages;
}

void GLAPIENTRY onDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei,
                               const GLchar* message, const void*) {
    // Performance hints and notifications are not faults of the caller.
    if (type != GL_DEBUG_TYPE_ERROR && type != GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR &&
        type != GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR) {
        return;
    }
    char prefix[96];
    std::snprintf(prefix, sizeof prefix, "source 0x%x type 0x%x id %u severity 0x%x: ", source,
                  type, id, severity);
    debugMessages().push_back(prefix + std::string(message));
}

} // namespace

std::string openEsContext(int major, int minor) {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_ES_API)) {
        return "no surfaceless EGL display";
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount != 1) {
        return "no EGL config";
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        major,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        minor,
                                        EGL_CONTEXT_OPENGL_DEBUG,
                                        EGL_TRUE,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        return "no OpenGL ES context";
    }
    // ES 3.2 has debug output itself; before it KHR_debug brings it, without the context flags.
    if (!epoxy_has_gl_extension("GL_KHR_debug")) {
        return "no debug output (KHR_debug)";
    }
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onDebugMessage, nullptr);
    return "";
}

std::vector<std::string> takeEsDebugMessages() {
    std::vector<std::string> messages;
    messages.swap(debugMessages());
    return messages;
}

} // namespace testgl
