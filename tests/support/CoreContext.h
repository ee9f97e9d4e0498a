// A core-profile OpenGL context for tests, made the way programs of this decade make one: EGL's
// surfaceless platform with no window and no X server (3.3 or 4.5), or a freeglut window with
// GLX (3.3). Either is a debug context whose messages are collected, so that a call that is
// invalid in core fails the test with the GL's own words. GLEW is initialised as the header's
// contract says (glewExperimental first; GLEW_ERROR_NO_GLX_DISPLAY taken as success under EGL).
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace testgl {

/// The kinds of core context a test process can make, by the name its command line gives.
enum class CoreContextKind { eglCore33, eglCore45, glxCore33 };

/// Parses "egl-core-3.3", "egl-core-4.5" or "glx-core-3.3"; false for anything else.
bool parseCoreContextKind(const std::string& name, CoreContextKind& kind);

/// Makes the context current, initialises GLEW and installs the debug callback. Returns an
/// empty string on success, else what failed.
std::string openCoreContext(CoreContextKind kind);

/// The debug messages of type error, undefined or deprecated behaviour since the last call, as
/// text, and forgets them.
std::vector<std::string> takeDebugMessages();

} // namespace testgl
