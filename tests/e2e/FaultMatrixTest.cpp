// The quorlith binary under injected faults: an extension hidden from the GL, an OpenGL older
// than 2.0, standard output closed or on a full device. In each, the viewer must keep drawing
// while space cycles all ten layouts, say what it lacks (a fault reported once is reported
// once), and quit with status 0 on Esc.
#include "ViewerFixture.h"

#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace e2e {
namespace {

using x11test::StandardOutput;

// The ten presses of one round, from entry 1 of the mode list round to entry 0; the last three
// before entry 0 are the multiple-render-target layouts.
constexpr int presses = 10;
bool isMultipleTargetPress(int press) {
    return press >= 7 && press <= 9;
}

// Every initialize checks the extensions again: the start-up build and one per press.
constexpr int builds = 1 + presses;

struct FaultCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> environment;
    StandardOutput output;
    /// Lines that must appear, each exactly `count` times in all.
    std::vector<std::pair<std::string, int>> expected;
};

std::ostream& operator<<(std::ostream& out, const FaultCase& c) {
    return out << c.name;
}

std::pair<std::string, std::string> withoutExtension(const std::string& extension) {
    return {"MESA_EXTENSION_OVERRIDE", "-" + extension};
}

std::string missingLine(const std::string& extension) {
    return "ERROR: FramebufferObject - " + extension + " not supported!";
}

const std::string missingExtensionPrefix = "ERROR: FramebufferObject - ";
const std::string noOpenGl20 = "ERROR: OpenGL 2.0 not supported: GLSL programs and draw buffers";
const std::string lostOutput = "ERROR: could not write to standard output: No space left on device";

class FaultMatrixTest : public ViewerTest, public testing::WithParamInterface<FaultCase> {
  protected:
    void SetUp() override {
        environment = GetParam().environment;
        standardOutput = GetParam().output;
        ViewerTest::SetUp();
    }
    bool outputIsPiped() const { return standardOutput == StandardOutput::piped; }
};

TEST_P(FaultMatrixTest, KeepsDrawingThroughTheTenLayoutsAndQuitsOnEscape) {
    const FaultCase& c = GetParam();
    // The viewer starts on the multiple-render-target layout.
    waitForPicture(showsMultipleTargetCaptions, "start");
    for (int press = 1; press <= presses; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        if (outputIsPiped()) {
            ASSERT_TRUE(pressSpace()) << "no reinitialize line";
        } else {
            // Nothing to read: the frame the press selects shows that it was handled.
            driver->pressKey(XK_space);
        }
        waitForPicture(isMultipleTargetPress(press) ? showsMultipleTargetCaptions
                                                    : showsSingleTargetCaptions,
                       "press-" + std::to_string(press));
    }
    driver->pressKey(XK_Escape);
    const x11test::ExitStatus status = viewer->waitForExit(waitTimeout);
    EXPECT_TRUE(status.exited && status.code == 0) << describe(status);

    std::map<std::string, int> counts;
    for (const std::string& line : viewer->lines()) {
        ++counts[line];
    }
    for (const auto& [line, count] : c.expected) {
        EXPECT_EQ(counts[line], count) << line;
    }
    // Whatever else the class finds missing (Mesa drops some extensions together) is reported
    // by every build, no more and no less.
    for (const auto& [line, count] : counts) {
        if (line.rfind(missingExtensionPrefix, 0) == 0) {
            EXPECT_EQ(count, builds) << line;
        }
    }
    if (!outputIsPiped()) {
        // The lines are standard error: only what the case expects, and nothing of Quorlith's
        // console text.
        for (const auto& printed : counts) {
            const std::string& line = printed.first;
            const bool expected = std::any_of(c.expected.begin(), c.expected.end(),
                                              [&](const auto& e) { return e.first == line; });
            EXPECT_TRUE(expected || line.rfind("ERROR", 0) != 0) << line;
        }
    }
}

std::vector<FaultCase> faultCases() {
    std::vector<FaultCase> cases;
    // Extensions the class reports by name, and two it only depends on.
    const std::vector<std::string> named = {
        "GL_EXT_framebuffer_object", "GL_EXT_packed_depth_stencil", "GL_EXT_multi_draw_arrays",
        "GL_ARB_texture_rectangle", "GL_ARB_fragment_program"};
    for (const std::string& extension : named) {
        // The class prints GLEW's name for multi draw arrays.
        const std::string printed =
            extension == "GL_EXT_multi_draw_arrays" ? "GLEW_EXT_multi_draw_arrays" : extension;
        cases.push_back({"without_" + extension,
                         {withoutExtension(extension)},
                         StandardOutput::piped,
                         {{missingLine(printed), builds}}});
    }
    for (const std::string extension : {"GL_ARB_texture_float", "GL_ARB_draw_buffers"}) {
        cases.push_back(
            {"without_" + extension, {withoutExtension(extension)}, StandardOutput::piped, {}});
    }
    cases.push_back({"OpenGL_1_5",
                     {{"MESA_GL_VERSION_OVERRIDE", "1.5"}},
                     StandardOutput::piped,
                     {{noOpenGl20, 1}}});
    cases.push_back({"stdout_closed", {}, StandardOutput::closed, {}});
    cases.push_back({"stdout_on_dev_full", {}, StandardOutput::fullDevice, {{lostOutput, 1}}});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, testing::ValuesIn(faultCases()),
                         [](const testing::TestParamInfo<FaultCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace e2e
