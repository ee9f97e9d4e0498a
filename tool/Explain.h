// --explain STRING: how the mode-string parse reads a string, said token by token, so that a
// string read differently from what its writer meant ("rgba=16x8t" is sixteen half-float
// attachments, "detph=24t" is skipped) is seen before it is built. Makes no GL call.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// One part of the layout a token changed, in words ("color", "none", "1 8-bit RGBA texture").
struct TokenChange {
    std::string what;
    std::string before;
    std::string after;
};

/// One space-separated token as the parse reads it.
struct TokenReading {
    std::string token;
    std::size_t start = 0; ///< where it starts in the string, in bytes
    std::size_t end = 0;   ///< just past its end
    std::string key;       ///< before the first "=", or the whole token
    std::string value;     ///< after the first "=", "" without one
    bool read = false;     ///< the parse took it: a key it knows, with a value it takes
    std::string skipped;   ///< why the parse skipped its key; "" when the key is known
    /// Why a token of a known key changed nothing, as the text goes on after "changes nothing"
    /// (": the tokens before it asked for the same"); "" when it changed something.
    std::string unchanged;
    std::vector<TokenChange> changes; ///< what it changed in the layout of the tokens before it
    std::vector<std::string> notes;   ///< where it is read otherwise than it looks
};

struct Explanation {
    std::string modeString;
    std::vector<TokenReading> tokens;
    std::string canonical; ///< FramebufferObject::describe() of the whole string

    /// Whether no token was read: an empty string, or every token skipped.
    bool setsNothing() const;
};

/// The exit code of --explain for a string that sets nothing.
constexpr int explainSetsNothingExitCode = 1;

/// Reads `modeString` token by token, as the parse does. Makes no GL call.
Explanation explainTokens(const std::string& modeString);
/// Per token: the key and value as read, what the token changed in the layout and why, or why
/// it was skipped; then the canonical string of the whole (quorlith::Layout::describe).
std::string explanationText(const Explanation& explanation);
/// The same as JSON: {"modeString", "tokens": [{"token", "span", "key", "value", "read",
/// "skipped", "sets": [{"what", "before", "after"}], "notes"}], "setsNothing", "canonical"}.
std::string explanationJson(const Explanation& explanation);
/// explanationText(explainTokens(modeString)).
std::string explainModeString(const std::string& modeString);
/// Prints the explanation (as JSON with `json`) on standard output; the exit code: 1 when the
/// output was lost or the string sets nothing, else 0.
int runExplain(const char* modeString, bool json = false);
