// The X display check: the display GLUT will open is opened first, by the program, so that a
// missing one is said in the program's own words, and its connection stays open until GLUT has
// its own.
#pragma once

#include "Options.h"

// Xlib's connection type, without Xlib's macros (None, Bool) in every file.
typedef struct _XDisplay Display;

/// What the program says where there is no X display to run on.
inline constexpr char headlessHint[] =
    "xvfb-run quorlith --tour DIR runs the tour on a virtual one";
/// What needs no X display at all.
inline constexpr char windowlessHint[] =
    "--report and --probe DIR run in an EGL context with no window, --explain needs no GL";

/// Opens the X display GLUT will open (-display, else DISPLAY), or says on standard error why
/// it cannot and returns null. Keep the connection open until GLUT has connected: a server
/// started without -noreset resets when its last client leaves, and refuses GLUT meanwhile.
Display* openCheckedDisplay(const ToolOptions& options);
/// Opens the X display GLUT would open, saying nothing: null when none is named or it does not
/// answer. The report and the probe then build in an EGL context with no window.
Display* openAnsweringDisplay(const ToolOptions& options);
/// Closes what openCheckedDisplay or openAnsweringDisplay opened, once GLUT is connected.
void closeCheckedDisplay(Display* display);
