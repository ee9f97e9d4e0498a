// The context the report and the probe build their layouts in. They read attachments back and
// need no window: with an X display that answers they use GLUT's window as the viewer does;
// without one (DISPLAY unset, or a server that does not answer) an EGL context on Mesa's
// surfaceless platform, so that they run on a machine with no X server at all. Either can be a
// compatibility-profile or a core-profile context. An OpenGL ES context is always an EGL one,
// display or not: GLUT's window offers desktop GL only. The tour and the interactive viewer draw
// frames in a window and always take the GLUT one.
#pragma once

#include "Viewer.h"

#include <optional>

enum class ContextProfile { compatibility, core, es };

/// "compatibility", "core" or "es".
const char* profileName(ContextProfile profile);
/// The profile named by `text`, as --profile takes it; none for any other text.
std::optional<ContextProfile> profileNamed(const char* text);

/// The context made, as the GL reports it.
struct ToolContext {
    const char* windowSystem = "GLX"; ///< "GLX" (GLUT's window) or "EGL" (surfaceless)
};

/// Makes a context of `profile` current with GLEW loaded: GLUT's window (at `geometry`) when
/// `useWindow`, else a surfaceless EGL context; OpenGL ES (the newest 3.x EGL gives) always the
/// surfaceless one. On failure prints one line on standard error and
/// returns none.
std::optional<ToolContext> openToolContext(int argc, char** argv, const WindowGeometry& geometry,
                                           ContextProfile profile, bool useWindow);
