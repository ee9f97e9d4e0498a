// Captures what is written to standard output (file descriptor 1, so printf and write alike)
// into a temporary file: the viewer's report keeps every line a build printed, and the tests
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
    /// Starts redirecting standard output into a temporary file. Without one (no writable
    /// temporary directory) it says so on standard error and captures nothing.
    StdoutCapture();
    /// Stops capturing if finish() was not called.
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    /// Stops capturing and returns everything written since construction.
    std::string finish();
    /// Stops capturing and returns the lines written, without their newlines.
    std::vector<std::string> finishLines() { return splitLines(finish()); }

  private:
    int savedDescriptor;
    std::FILE* file;
};

} // namespace quorlith
