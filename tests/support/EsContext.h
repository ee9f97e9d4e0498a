// An OpenGL ES 3 context for tests: EGL's surfaceless platform with no window and no X server,
// a debug context whose messages are collected, so that a call that ES does not have fails the
// test with the GL's own words. The GL is reached through libepoxy, as the class's epoxy target
// reaches it: include this header (or the class's, built with QUORLITH_FRAMEBUFFER_EPOXY) before
// any other GL header.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace testgl {

/// Makes an OpenGL ES `major`.`minor` debug context current and installs the debug callback.
/// Returns an empty string on success, else what failed.
std::string openEsContext(int major, int minor);

/// Makes context `which` current: 0 the one openEsContext made, 1 another of the same version
/// (made on first use, sharing nothing, with its own debug callback). Returns an empty string on
/// success, else what failed.
std::string makeEsContextCurrent(int which);

/// The version of the current ES context as 10 * major + minor (30 for OpenGL ES 3.0), from
/// GL_VERSION; 0 when it names no ES version.
int esVersion();

/// The debug messages of type error, undefined or deprecated behaviour since the last call, as
/// text, and forgets them.
std::vector<std::string> takeEsDebugMessages();

} // namespace testgl
