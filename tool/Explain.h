// --explain STRING: how the mode-string parse reads a string, said token by token, so that a
// string read differently from what its writer meant ("rgba=16x8t" is sixteen half-float
// attachments, "detph=24t" is skipped) is seen before it is built. Makes no GL call.
#pragma once

#include <string>

/// Per token: the key and value as read, what the token changed in the layout and why, or why
/// it was skipped; then the canonical string of the whole (FramebufferObject::describe).
std::string explainModeString(const std::string& modeString);
/// Prints explainModeString on standard output; the exit code.
int runExplain(const char* modeString);
