// Captures what is written to standard output (file descriptor 1, so printf and write alike)
// into an in-memory file: the viewer's report keeps every line a build printed, and the tests
// compare console lines exactly. The class and the viewer flush after every line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quorlith {

/// Splits captured text into lines without their newlines; a last line without a newline is
/// kept as it is.
std::vector<std::string> splitLines(const std::string& text);

class StdoutCapture {
  public:
    /// Starts redirecting standard output into an in-memory file. When it cannot, it captures
    /// nothing (standard output stays where it was) and failure() says why.
    StdoutCapture();
    /// Stops capturing if finish() was not called.
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    /// Stops capturing and returns everything written since construction.
    std::string finish();
    /// Stops capturing and returns the lines written, without their newlines.
    std::vector<std::string> finishLines() { return splitLines(finish()); }
    /// Why the capture lost (some of) what was written: it could not start, or a write into it
    /// failed; "" when it kept everything. Complete once finish() has run.
    const std::string& failure() const { return failureText; }

    /// Called by a printer whose write to standard output failed with `error` (an errno): while
    /// a capture runs, the failure is the capture's, which records it and returns true; false
    /// when standard output is not captured and the failure is the printer's to report.
    static bool takeWriteFailure(int error);

  private:
    static StdoutCapture* innermost; ///< the capture standard output now goes into
    StdoutCapture* outer;            ///< the one it went into before this one
    int savedDescriptor = -1;
    std::FILE* file = nullptr;
    std::string failureText;
};

} // namespace quorlith
