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
#include <string>

namespace {

// The oldest version that has the core profile the report and the probe ask for; Mesa gives
// the newest it has.
constexpr int coreMajorVersion = 3;
constexpr int coreMinorVersion = 3;
// OpenGL ES 3.x, the newest minor version first: an EGL may refuse a version it does not have
// rather than give the newest it has (Mesa with MESA_GLES_VERSION_OVERRIDE does).
constexpr int esMajorVersion = 3;
constexpr int esMinorVersions[] = {2, 1, 0};

// Says why no context was made. An OpenGL ES context is an EGL one even where an X display
// answers; a desktop one is only for want of a display.
void printContextError(ContextProfile profile, const char* what) {
    std::fprintf(stderr, "quorlith: %s%s\n",
                 profile == ContextProfile::es ? "" : "no X display, and ", what);
}

// GLEW in a core profile finds the entry points only when told to look for all of them; built
// for GLX it answers GLEW_ERROR_NO_GLX_DISPLAY under EGL, yet has loaded every entry point and
// extension flag of the current context before it looks for GLX. It knows desktop versions only:
// OpenGL ES 3.2 reads to it as 3.2, whose entry points lack ES's own from later desktop versions
// (glClearDepthf), so ES too needs every entry point looked for. Its extension flags then say
// only that entry points were found (under libglvnd every name has one), not what ES offers.
bool loadGlewUnderEgl(ContextProfile profile) {
    if (profile != ContextProfile::compatibility) {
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

// A context of `profile` on the surfaceless display, not yet current.
void* createEglContext(ContextProfile profile, quorlith::SurfacelessFailure& failure) {
    quorlith::SurfacelessContextRequest request;
    if (profile != ContextProfile::es) {
        request.core = profile == ContextProfile::core;
        request.majorVersion = coreMajorVersion;
        request.minorVersion = coreMinorVersion;
        return quorlith::createSurfacelessContext(request, failure);
    }
    request.openGLES = true;
    request.majorVersion = esMajorVersion;
    void* context = nullptr;
    for (const int minorVersion : esMinorVersions) {
        request.minorVersion = minorVersion;
        context = quorlith::createSurfacelessContext(request, failure);
        if (context != nullptr || failure != quorlith::SurfacelessFailure::noContext) {
            break;
        }
    }
    return context;
}

std::optional<ToolContext> openEglContext(ContextProfile profile) {
    quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
    void* context = createEglContext(profile, failure);
    if (failure == quorlith::SurfacelessFailure::noPlatform) {
        printContextError(profile, "EGL's surfaceless platform is not available");
        return std::nullopt;
    }
    const bool es = profile == ContextProfile::es;
    if (failure == quorlith::SurfacelessFailure::noConfig) {
        printContextError(profile, es ? "EGL offers no OpenGL ES 3 configuration"
                                      : "EGL offers no OpenGL configuration");
        return std::nullopt;
    }
    if (context == nullptr || !quorlith::makeSurfacelessContextCurrent(context)) {
        const std::string kind =
            es ? "an OpenGL ES 3" : std::string("a ") + profileName(profile) + "-profile";
        printContextError(profile, ("EGL could not make " + kind + " context").c_str());
        return std::nullopt;
    }
    if (!loadGlewUnderEgl(profile)) {
        std::fprintf(stderr, "quorlith: could not initialize GLEW in the EGL context\n");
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
    switch (profile) {
    case ContextProfile::core:
        return "core";
    case ContextProfile::es:
        return "es";
    case ContextProfile::compatibility:
        break;
    }
    return "compatibility";
}

std::optional<ContextProfile> profileNamed(const char* text) {
    for (const ContextProfile profile :
         {ContextProfile::compatibility, ContextProfile::core, ContextProfile::es}) {
        if (std::strcmp(text, profileName(profile)) == 0) {
            return profile;
        }
    }
    return std::nullopt;
}

std::optional<ToolContext> openToolContext(int argc, char** argv, const WindowGeometry& geometry,
                                           ContextProfile profile, bool useWindow) {
    if (!useWindow || profile == ContextProfile::es) {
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
