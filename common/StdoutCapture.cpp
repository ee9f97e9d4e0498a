// Redirection of file descriptor 1 into a temporary file and back (see StdoutCapture.h).
#include "StdoutCapture.h"

#include <unistd.h>

namespace quorlith {

StdoutCapture::StdoutCapture() : savedDescriptor(-1), file(std::tmpfile()) {
    if (file == nullptr) {
        std::perror("tmpfile");
        return;
    }
    std::fflush(stdout);
    savedDescriptor = dup(STDOUT_FILENO);
    dup2(fileno(file), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture() {
    if (file != nullptr) {
        finish();
    }
}

std::string StdoutCapture::finish() {
    if (file == nullptr) {
        return {};
    }
    std::fflush(stdout);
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
