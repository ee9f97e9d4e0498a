// Test helpers for the viewer's globals: put them back to the values the program starts with,
// so that each test begins where a freshly started viewer would, whatever ran before it in the
// same process.
#pragma once

namespace viewertest {

/// Restores the globals that input and the overlay change: camera, mouse counts, anchors and
/// last position, the selected mode and frame, full-screen flag, the frame-rate counters and
/// the frame limit.
void restoreInitialInputState();

/// Replaces the global framebuffer with a never-initialized one built from `modeString` (the
/// viewer's start-up string by default) and clears framebufferReady. If the old object holds GL
/// names, a GL context must be current: its destructor deletes them.
void restoreInitialFramebuffer(const char* modeString = "rgba=4x8t depth=24t stencil=t");

} // namespace viewertest
