// The quorlith binary started with a multisampled layout (--mode ... samples=4): it shows the
// frame that layout selects, prints no problem line frame after frame, and quits cleanly.
#include "ViewerFixture.h"

#include <X11/keysym.h>

#include <functional>
#include <string>

namespace e2e {
namespace {

struct SampledMode {
    const char* name;
    const char* modeString;
    bool (*shows)(const Image&);
};

class MultisampledModeTest : public ViewerTest, public ::testing::WithParamInterface<SampledMode> {
  protected:
    void SetUp() override {
        arguments = {"--mode", GetParam().modeString};
        ViewerTest::SetUp();
    }
};

TEST_P(MultisampledModeTest, ShowsItsFrameWithoutAProblemLine) {
    const Image frame = waitForPicture(GetParam().shows, "frame");
    EXPECT_GT(teapotPixels(frame, 0.0, 0.0, 0.5, 1.0), 1000) << describeLayout(frame);
    // A few more frames, then Esc: whatever they printed is in the output by the exit.
    ASSERT_TRUE(driver->waitForFrame(window, waitTimeout));
    driver->pressKey(XK_Escape);
    const x11test::ExitStatus status = viewer->waitForExit(waitTimeout);
    EXPECT_TRUE(status.exited && status.code == 0);
    for (const std::string& line : viewer->lines()) {
        for (const char* problem :
             {"ERROR", "WARNING", "FramebufferObject ERROR", "OpenGL ERROR", "GL ERROR"}) {
            EXPECT_NE(line.rfind(problem, 0), 0u) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MultisampledModeTest,
    ::testing::Values(SampledMode{"SingleTarget", "rgba=8t depth=24t samples=4",
                                  showsSingleTargetFrameWithDepth},
                      SampledMode{"MultipleTarget", "rgba=4x8t depth=24t stencil=t samples=4",
                                  showsMultipleTargetFrame}),
    [](const ::testing::TestParamInfo<SampledMode>& info) { return std::string(info.param.name); });

} // namespace
} // namespace e2e
