// window-capture: waits for a window with a given title to show a drawn frame and saves its
// pixels as PNG. scripts/run uses it to take the headless screenshot of the viewer.
//
//   window-capture --title Quorlith --output PATH --timeout SECONDS
//
// Exits 0 once the PNG is written; otherwise prints why and exits 1 (2 for a bad command line).
#include "X11Driver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s --title TITLE --output PATH --timeout SECONDS\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string title;
    std::string output;
    double timeoutSeconds = -1.0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--title") == 0 && hasValue) {
            title = argv[++i];
        } else if (std::strcmp(argv[i], "--output") == 0 && hasValue) {
            output = argv[++i];
        } else if (std::strcmp(argv[i], "--timeout") == 0 && hasValue) {
            char* end = nullptr;
            timeoutSeconds = std::strtod(argv[++i], &end);
            if (end == nullptr || *end != '\0') {
                return usage(argv[0]);
            }
        } else {
            return usage(argv[0]);
        }
    }
    if (title.empty() || output.empty() || timeoutSeconds <= 0.0) {
        return usage(argv[0]);
    }

    try {
        x11test::X11Driver driver;
        const auto start = std::chrono::steady_clock::now();
        const x11test::Seconds timeout(timeoutSeconds);
        const std::optional<Window> window = driver.waitForWindow(title, timeout);
        if (!window) {
            std::fprintf(stderr, "window-capture: no window titled \"%s\" within %g s\n",
                         title.c_str(), timeoutSeconds);
            return 1;
        }
        const x11test::Seconds left = timeout - (std::chrono::steady_clock::now() - start);
        const std::optional<x11test::Image> frame = driver.waitForFrame(*window, left);
        if (!frame) {
            std::fprintf(stderr, "window-capture: \"%s\" showed no drawn frame within %g s\n",
                         title.c_str(), timeoutSeconds);
            return 1;
        }
        return quorlith::writePng(*frame, output) ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "window-capture: %s\n", error.what());
        return 1;
    }
}
