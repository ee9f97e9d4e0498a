// Core-profile contexts for tests (see CoreContext.h).
#include "CoreContext.h"

#include "DebugMessageLog.h"

#include "SurfacelessContext.h"

#include <GL/freeglut.h>

namespace testgl {
namespace {

// Opens a core-profile debug context by one of two routes, surfaceless EGL or a freeglut window,
// and reports failure as text, an empty string meaning success. openCoreContext picks the route,
// and once that has left a context current it loads GLEW, checks for debug output and installs the
// callback. Messages then gather in a log private to this source file until takeDebugMessages
// empties it.
std::string openEglContext(int major, int minor) {
    quorlith::SurfacelessContextRequest request;
    request.core = true;
    request.majorVersion = major;
    request.minorVersion = minor;
    request.debug = true;
    quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
    void* context = quorlith::createSurfacelessContext(request, failure);
    // The specific failures are asked about before the general test below, so that the text names
    // the stage that failed.
    if (failure == quorlith::SurfacelessFailure::noPlatform) {
        return "no surfaceless EGL display";
    }
    if (failure == quorlith::SurfacelessFailure::noConfig) {
        return "no EGL config";
    }
    if (context == nullptr || !quorlith::makeSurfacelessContextCurrent(context)) {
        return "no core EGL context";
    }
    return "";
}

// glutInit takes a writable argument vector, so a one-entry one with its terminating null is built
// here.
std::string openGlxContext() {
    int argc = 1;
    char name[] = "quorlith-core-tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutInitContextVersion(3, 3);
    glutInitContextProfile(GLUT_CORE_PROFILE);
    glutInitContextFlags(GLUT_DEBUG);
    glutInitWindowSize(64, 64);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    // GLUT numbers windows from 1, so a positive result means success.
    return glutCreateWindow("Quorlith core tests") > 0 ? "" : "no GLUT core window";
}

} // namespace

// On a name that matches nothing, `kind` keeps the value the caller gave it.
bool parseCoreContextKind(const std::string& name, CoreContextKind& kind) {
    struct Named {
        const char* name;
        CoreContextKind kind;
    };
    for (const Named& named : {Named{"egl-core-3.3", CoreContextKind::eglCore33},
                               Named{"egl-core-4.5", CoreContextKind::eglCore45},
                               Named{"glx-core-3.3", CoreContextKind::glxCore33}}) {
        if (name == named.name) {
            kind = named.kind;
            return true;
        }
    }
    return false;
}

std::string openCoreContext(CoreContextKind kind) {
    const std::string failure = kind == CoreContextKind::glxCore33   ? openGlxContext()
                                : kind == CoreContextKind::eglCore45 ? openEglContext(4, 5)
                                                                     : openEglContext(3, 3);
    if (!failure.empty()) {
        return failure;
    }
    // Without this GLEW loads only the entry points of extensions it finds listed.
    glewExperimental = GL_TRUE;
    // GLEW looks up entry points through the current context, so this cannot come before the
    // opening above.
    const GLenum glew = glewInit();
    // Under EGL a GLEW built for GLX finds no GLX display, after it has loaded everything.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        return "glewInit failed: " + std::to_string(glew);
    }
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    // The flag alone is not enough: the callback's entry point is a GLEW pointer, null where it
    // was not found, and it is called below.
    if ((flags & GL_CONTEXT_FLAG_DEBUG_BIT) == 0 || glDebugMessageCallback == nullptr) {
        return "not a debug context";
    }
    glEnable(GL_DEBUG_OUTPUT);
    // Synchronous output runs the callback before the offending GL call returns, so its message is
    // already in the log when a test takes it.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onDebugMessage, nullptr);
    return "";
}

std::vector<std::string> takeDebugMessages() {
    return takeLoggedDebugMessages();
}

} // namespace testgl
