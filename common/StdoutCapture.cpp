// Redirection of file descriptor 1 into an in-memory file and back (see StdoutCapture.h).
#include "StdoutCapture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorlith {

StdoutCapture* StdoutCapture::innermost = nullptr;

StdoutCapture::StdoutCapture() : outer(innermost) {
    std::fflush(stdout);
    // In memory, not under /tmp: a full or read-only temporary directory loses nothing.
    const int descriptor = memfd_create("quorlith-stdout-capture", MFD_CLOEXEC);
    if (descriptor < 0) {
        failureText = std::strerror(errno);
        return;
    }
    file = fdopen(descriptor, "w+");
    if (file == nullptr) {
        failureText = std::strerror(errno);
        close(descriptor);
        return;
    }
    savedDescriptor = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
    // From here on, a failed write to standard output is a failure of the capture.
    std::clearerr(stdout);
    innermost = this;
}

StdoutCapture::~StdoutCapture() {
    if (file != nullptr) {
        finish();
    }
}

bool StdoutCapture::takeWriteFailure(int error) {
    if (innermost == nullptr) {
        return false;
    }
    if (innermost->failureText.empty()) {
        innermost->failureText = error != 0 ? std::strerror(error) : "write error";
    }
    return true;
}

std::string StdoutCapture::finish() {
    if (file == nullptr) {
        return {};
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        takeWriteFailure(errno);
    }
    std::clearerr(stdout);
    innermost = outer;
    dup2(savedDescriptor, STDOUT_FILENO);
    close(savedDescriptor);
    std::string text;
    std::rewind(file);
    char buffer[4096];
    std::size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, count);
    }
    std::fclose(file);
    file = nullptr;
    return text;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace quorlith
