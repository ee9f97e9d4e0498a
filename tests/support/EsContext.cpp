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

struct Contexts {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLint major = 0;
    EGLint minor = 0;
    EGLContext made[2] = {EGL_NO_CONTEXT, EGL_NO_CONTEXT};
};

Contexts& contexts() {
    static Contexts instance;
    return instance;
}

// Makes a debug context of the version asked, current, with the callback installed.
std::string makeContext(EGLContext& context) {
    const Contexts& c = contexts();
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        c.major,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        c.minor,
                                        EGL_CONTEXT_OPENGL_DEBUG,
                                        EGL_TRUE,
                                        EGL_NONE};
    context = eglCreateContext(c.display, c.config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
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

} // namespace

std::string openEsContext(int major, int minor) {
    Contexts& c = contexts();
    c.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (c.display == EGL_NO_DISPLAY || !eglInitialize(c.display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_ES_API)) {
        return "no surfaceless EGL display";
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLint configCount = 0;
    if (!eglChooseConfig(c.display, configAttributes, &c.config, 1, &configCount) ||
        configCount != 1) {
        return "no EGL config";
    }
    c.major = major;
    c.minor = minor;
    return makeContext(c.made[0]);
}

std::string makeEsContextCurrent(int which) {
    Contexts& c = contexts();
    if (c.made[which] == EGL_NO_CONTEXT) {
        return makeContext(c.made[which]);
    }
    return eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.made[which])
               ? ""
               : "eglMakeCurrent failed";
}

std::vector<std::string> takeEsDebugMessages() {
    std::vector<std::string> messages;
    messages.swap(debugMessages());
    return messages;
}

} // namespace testgl
