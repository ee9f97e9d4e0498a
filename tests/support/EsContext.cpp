// OpenGL ES contexts for tests (see EsContext.h).
#include "EsContext.h"

#include "DebugMessageLog.h"

#include "SurfacelessContext.h"

#include <cstdio>

namespace testgl {
namespace {

// Keeps up to two ES debug contexts of one version in process-wide slots. openEsContext records
// the version and fills slot 0; makeEsContextCurrent switches slots, and makes a context from the
// recorded version where the slot is empty, so openEsContext has to come first. Both contexts
// write to one log, which takeEsDebugMessages empties.
struct Contexts {
    int major = 0;
    int minor = 0;
    void* made[2] = {nullptr, nullptr};
};

Contexts& contexts() {
    static Contexts instance;
    return instance;
}

// Makes a debug context of the version asked, current, with the callback installed.
std::string makeContext(void*& context) {
    quorlith::SurfacelessContextRequest request;
    request.openGLES = true;
    request.majorVersion = contexts().major;
    request.minorVersion = contexts().minor;
    request.debug = true;
    quorlith::SurfacelessFailure failure = quorlith::SurfacelessFailure::none;
    context = quorlith::createSurfacelessContext(request, failure);
    if (context == nullptr || !quorlith::makeSurfacelessContextCurrent(context)) {
        return "no surfaceless OpenGL ES context";
    }
    // ES 3.2 has debug output itself; before it KHR_debug brings it, without the context flags.
    if (!epoxy_has_gl_extension("GL_KHR_debug")) {
        return "no debug output (KHR_debug)";
    }
    glEnable(GL_DEBUG_OUTPUT);
    // The callback then runs inside the call that caused the message, so the log is complete as
    // soon as that call returns.
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(onDebugMessage, nullptr);
    return "";
}

} // namespace

std::string openEsContext(int major, int minor) {
    contexts().major = major;
    contexts().minor = minor;
    return makeContext(contexts().made[0]);
}

std::string makeEsContextCurrent(int which) {
    // The index is not checked: only 0 and 1 are valid. The reference lets makeContext store the
    // new context in the slot itself.
    void*& context = contexts().made[which];
    if (context == nullptr) {
        return makeContext(context);
    }
    return quorlith::makeSurfacelessContextCurrent(context) ? "" : "eglMakeCurrent failed";
}

int esVersion() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // "OpenGL ES 3.2" followed by more text yields 3 and 2, hence 32; a desktop string beginning
    // "4.5" fails to match the prefix and yields 0.
    if (version == nullptr || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2) {
        return 0;
    }
    return major * 10 + minor;
}

std::vector<std::string> takeEsDebugMessages() {
    return takeLoggedDebugMessages();
}

} // namespace testgl
