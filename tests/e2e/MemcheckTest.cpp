// The quorlith binary under valgrind's memcheck through the ten layouts: no invalid read or
// write anywhere, and no block definitely lost with a frame of Quorlith's code in its stack.
// llvmpipe under valgrind draws a frame in about a second, so the run is kept short: each
// layout until its frame is on screen, then Esc.
#include "ViewerFixture.h"

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace e2e {
namespace {

constexpr Seconds valgrindTimeout{180};

struct MemcheckError {
    std::string kind;
    std::string text; // the whole <error> element
};

std::vector<MemcheckError> readErrors(const std::string& path) {
    std::ifstream file(path);
    std::stringstream content;
    content << file.rdbuf();
    const std::string xml = content.str();
    std::vector<MemcheckError> errors;
    for (std::size_t start = xml.find("<error>"); start != std::string::npos;
         start = xml.find("<error>", start + 1)) {
        const std::size_t end = xml.find("</error>", start);
        const std::string text = xml.substr(start, end - start);
        const std::size_t kind = text.find("<kind>") + 6;
        errors.push_back({text.substr(kind, text.find("</kind>") - kind), text});
    }
    return errors;
}

class MemcheckTest : public ViewerTest {
  protected:
    void SetUp() override {
        launcher = {VALGRIND_BINARY,         "--tool=memcheck",
                    "--leak-check=full",     "--show-leak-kinds=definite",
                    "--track-origins=no",    "--xml=yes",
                    "--xml-file=" + xmlPath, "--suppressions=" MEMCHECK_SUPPRESSIONS};
        viewerStartTimeout = valgrindTimeout;
        // Valgrind opens its report before the viewer starts, and this entry starts first in a
        // parallel suite, before any other test has made the captures directory.
        std::filesystem::create_directories(CAPTURE_DIR);
        ViewerTest::SetUp();
    }
    const std::string xmlPath = std::string(CAPTURE_DIR) + "/memcheck.xml";
};

// The frame-rate text, bottom right: under valgrind every frame takes longer than its 50 ms
// update period, so a picture whose text differs from an earlier one is a later frame.
bool differsInFrameRateText(const Image& a, const Image& b) {
    const int x0 = a.width * 85 / 100;
    const int y0 = a.height * 92 / 100;
    for (int y = y0; y < a.height; ++y) {
        for (int x = x0; x < a.width; ++x) {
            if (isTextGreen(a.pixel(x, y)) != isTextGreen(b.pixel(x, y))) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(MemcheckTest, TenLayoutsWithoutInvalidAccessOrLeakOfOurs) {
    for (int press = 1; press <= 10; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        driver->pressKey(XK_space);
        ASSERT_TRUE(viewer->waitForLineStartingWith("reinitialize Framebuffer Object to ",
                                                    valgrindTimeout));
        // A frame drawn after the rebuild: the next frame after the one on screen now.
        const std::optional<Image> announced = driver->capture(window);
        ASSERT_TRUE(announced);
        const bool multipleTarget = press >= 7 && press <= 9;
        waitForPicture(
            [&](const Image& picture) {
                return (multipleTarget ? showsMultipleTargetCaptions(picture)
                                       : showsSingleTargetCaptions(picture)) &&
                       differsInFrameRateText(*announced, picture);
            },
            "press-" + std::to_string(press), valgrindTimeout);
    }
    driver->pressKey(XK_Escape);
    const x11test::ExitStatus status = viewer->waitForExit(valgrindTimeout);
    EXPECT_TRUE(status.exited && status.code == 0) << describe(status);

    const std::vector<MemcheckError> errors = readErrors(xmlPath);
    ASSERT_TRUE(std::ifstream(xmlPath).good()) << "no valgrind report at " << xmlPath;
    for (const MemcheckError& error : errors) {
        const bool invalidAccess = error.kind == "InvalidRead" || error.kind == "InvalidWrite";
        const bool ourLeak = error.kind == "Leak_DefinitelyLost" &&
                             error.text.find("<dir>" QUORLITH_SOURCE_DIR) != std::string::npos;
        EXPECT_FALSE(invalidAccess || ourLeak) << error.text;
    }
}

} // namespace
} // namespace e2e
