// Making the context of --report and --probe (see ToolContext.h): GLUT's window, or an EGL
// context with no surface at all on Mesa's surfaceless platform.
#include "ToolContext.h"

#include "SurfacelessContext.h"
#include "Viewer.h"

#include <GL/freeglut.h>
#include <X11/Xlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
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
    quorlith::SurfacelessContextRequest request;
    request.core = profile == ContextProfile::core;
    request.majorVersion = coreMajorVersion;
    request.minorVersion = coreMinorVersion;
    quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
    void* context = quorlith::createSurfacelessContext(request, failure);
    if (failure == quorlith::SurfacelessFailure::noPlatform) {
        printContextError("no X display, and EGL's surfaceless platform is not available");
        return std::nullopt;
    }
    if (failure == quorlith::SurfacelessFailure::noConfig) {
        printContextError("no X display, and EGL offers no OpenGL configuration");
        return std::nullopt;
    }
    if (context == nullptr || !quorlith::makeSurfacelessContextCurrent(context)) {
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

int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

[[noreturn]] void refuseCoreContext(const char*, va_list) {
    std::fprintf(stderr,
                 "quorlith: GLX could not make a core-profile context of OpenGL %d.%d or "
                 "later\n",
                 coreMajorVersion, coreMinorVersion);
    std::exit(1);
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

std::optional<ToolContext> openToolContext(int argc, char** argv, const WindowGeometry& geometry,
                                           ContextProfile profile, bool useWindow) {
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
    if (profile != ContextProfile::core) {
        setUpWindow(argc, argv, geometry);
        return ToolContext{"GLX"};
    }
    // A GL that has no such core profile refuses the context with an X error, which Xlib's own
    // handler would print raw before ending the program, and GLUT then ends it with its own
    // words: the refusal is the tool's to say, in one line, as without a display.
    const XErrorHandler previousHandler = XSetErrorHandler(ignoreXError);
    glutInitErrorFunc(refuseCoreContext);
    setUpWindow(argc, argv, geometry);
    glutInitErrorFunc(nullptr);
    XSetErrorHandler(previousHandler);
    while (glGetError() != GL_NO_ERROR) {
    }
    return ToolContext{"GLX"};
}
