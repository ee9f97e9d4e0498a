// Making the context of --report and --probe (see ToolContext.h): GLUT's window, or an EGL
// context with no surface at all on Mesa's surfaceless platform.
#include "ToolContext.h"

#include "Viewer.h"

// Keeps X11's macros (None, Bool, ...) out: this file knows no X.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

namespace {

// The oldest version that has the core profile the report and the probe ask for; Mesa gives
// the newest it has.
constexpr int coreMajorVersion = 3;
constexpr int coreMinorVersion = 3;

void printContextError(const char* what) {
    std::fprintf(stderr, "quorlith: %s\n", what);
}

// GLEW in a core profile finds the entry points only when told to look for all of them; built
// for GLX it answers GLEW_ERROR_NO_GLX_DISPLAY under EGL, yet has loaded every entry point and
// extension flag of the current context before it looks for GLX.
bool loadGlewUnderEgl(ContextProfile profile) {
    if (profile == ContextProfile::core) {
        glewExperimental = GL_TRUE;
    }
    const GLenum result = glewInit();
    if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) {
        return false;
    }
    // GLEW's own probing may leave an error behind in a core context; it is not the builds'.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

std::optional<ToolContext> openEglContext(ContextProfile profile) {
    EGLDisplay display =
        eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        printContextError("no X display, and EGL's surfaceless platform is not available");
        return std::nullopt;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE ||
        configCount < 1) {
        printContextError("no X display, and EGL offers no OpenGL configuration");
        return std::nullopt;
    }
    const EGLint compatibilityAttributes[] = {
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    const EGLint coreAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     coreMajorVersion,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     coreMinorVersion,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    EGLContext context = eglCreateContext(
        display, config, EGL_NO_CONTEXT,
        profile == ContextProfile::core ? coreAttributes : compatibilityAttributes);
    if (context == EGL_NO_CONTEXT ||
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
        std::fprintf(stderr,
                     "quorlith: no X display, and EGL could not make a %s-profile "
                     "context\n",
                     profileName(profile));
        return std::nullopt;
    }
    if (!loadGlewUnderEgl(profile)) {
        printContextError("could not initialize GLEW in the EGL context");
        return std::nullopt;
    }
    // The context lives as long as the process: the report and the probe end with it.
    return ToolContext{"EGL"};
}

} // namespace

const char* profileName(ContextProfile profile) {
    return profile == ContextProfile::core ? "core" : "compatibility";
}

std::optional<ContextProfile> profileNamed(const char* text) {
    for (const ContextProfile profile : {ContextProfile::compatibility, ContextProfile::core}) {
        if (std::strcmp(text, profileName(profile)) == 0) {
            return profile;
        }
    }
    return std::nullopt;
}

std::optional<ToolContext> openToolContext(int argc, char** argv, ContextProfile profile,
                                           bool useWindow) {
    if (!useWindow) {
        return openEglContext(profile);
    }
    if (profile == ContextProfile::core) {
        if (glutGet(GLUT_INIT_STATE) == 0) {
            glutInit(&argc, argv);
        }
        glutInitContextVersion(coreMajorVersion, coreMinorVersion);
        glutInitContextProfile(GLUT_CORE_PROFILE);
        // setUpWindow's glewInit then finds the core entry points.
        glewExperimental = GL_TRUE;
    }
    setUpWindow(argc, argv);
    if (profile == ContextProfile::core) {
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    return ToolContext{"GLX"};
}
