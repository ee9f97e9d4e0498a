// The program's standard output (see Console.h).
#include "Console.h"

#include "StdoutCapture.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Standard output was closed when the program started (and now goes to /dev/null).
bool standardOutputWasClosed = false;
// A line could not be written to standard output.
bool standardOutputFailed = false;

// Once only: every later line would fail the same way.
void reportFailedWrite(int error) {
    static bool reported = false;
    if (reported) {
        return;
    }
    reported = true;
    std::fprintf(stderr, "ERROR: could not write to standard output: %s\n",
                 error != 0 ? std::strerror(error) : "write error");
}

} // namespace

void printLine(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    errno = 0;
    const bool printed = std::vprintf(format, arguments) >= 0;
    va_end(arguments);
    // The stream's error flag also catches a failure of the framebuffer object's own lines.
    if (std::fflush(stdout) != 0 || !printed || std::ferror(stdout)) {
        // While the report captures a build's lines, a failed write is the capture's to report.
        const int error = errno;
        if (!quorlith::StdoutCapture::takeWriteFailure(error)) {
            standardOutputFailed = true;
            reportFailedWrite(error);
        }
    }
}

int printedOutputExitCode() {
    if (standardOutputWasClosed) {
        std::fprintf(stderr, "ERROR: could not write to standard output: it is closed\n");
    }
    return standardOutputWasClosed || standardOutputFailed ? 1 : 0;
}

void reopenClosedStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
            // open returns the lowest free number, which is this one: the lower ones are open.
            open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
            standardOutputWasClosed = standardOutputWasClosed || descriptor == STDOUT_FILENO;
        }
    }
}

std::string printable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
        } else {
            shown += c;
        }
    }
    return shown;
}
