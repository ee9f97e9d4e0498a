// The program's standard output: every line the viewer and the tool print goes through
// printLine, so that a line that cannot be written is noticed once and the exit status can say
// so.
#pragma once

#include <string>

/// printf to standard output, flushed at once so that a pipe or a log keeps every line. The first
/// line that cannot be written (a full disk, a closed pipe) is reported once on standard error.
void printLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The exit code of a run whose product is what it prints (--help, --version, --report): 1 when
/// standard output was closed at start (said on standard error now) or a line could not be
/// written (said when it happened), else 0.
int printedOutputExitCode();
/// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, remembering a closed
/// standard output for printedOutputExitCode. Called first in main: a file or connection
/// opened later would otherwise take the free number, and standard output would be written
/// into it (the X connection, for one).
void reopenClosedStandardDescriptors();
/// `text` as it may be echoed to a terminal: a tab as \t and every other control character
/// (below 0x20, and 0x7F) as \xHH, so that a user's string cannot move the cursor, retitle the
/// window or ring the bell; the rest as it is.
std::string printable(const std::string& text);
