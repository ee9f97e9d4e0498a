// The viewer's options as the program reads them after glutInit: which arguments are taken and
// which refused, which layouts get the multiple-render-target frame, and --frames ending the
// program after exactly that many swaps. No GL context: the forked children of the death tests
// exit with a framebuffer that made no GL call.
#include "ViewerState.h"

#include "Viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// An argument list as main receives it after glutInit, kept alive for the options that point
// into it.
struct Arguments {
    explicit Arguments(std::vector<std::string> list) : strings(std::move(list)) {
        strings.insert(strings.begin(), "quorlith");
        for (std::string& argument : strings) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
    }
    bool read(ViewerOptions& options) {
        return readOptions(static_cast<int>(strings.size()), argv.data(), options);
    }

    std::vector<std::string> strings;
    std::vector<char*> argv;
};

TEST(CommandLineTest, TakesEveryOptionWithItsValue) {
    Arguments arguments(
        {"--mode", "rgba=16t depth=24t", "--frames", "12", "--report", "--tour", "out/tour"});
    ViewerOptions options;
    ASSERT_TRUE(arguments.read(options));
    EXPECT_STREQ(options.mode, "rgba=16t depth=24t");
    EXPECT_EQ(options.frames, 12);
    EXPECT_TRUE(options.report);
    EXPECT_STREQ(options.tourDirectory, "out/tour");
}

TEST(CommandLineTest, NoArgumentsAskForNothing) {
    Arguments arguments({});
    ViewerOptions options;
    ASSERT_TRUE(arguments.read(options));
    EXPECT_EQ(options.mode, nullptr);
    EXPECT_EQ(options.frames, 0);
    EXPECT_FALSE(options.report);
    EXPECT_EQ(options.tourDirectory, nullptr);
}

TEST(CommandLineTest, RefusesUnknownArgumentsAndBadValuesWithOneLineNamingThem) {
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } refused[] = {
        {{"--bogus"}, "\"--bogus\""},
        {{"-x"}, "\"-x\""},
        {{"report"}, "\"report\""},
        {{"--report", "--verbose"}, "\"--verbose\""},
        {{"--mode"}, "--mode needs a value"},
        {{"--tour"}, "--tour needs a value"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "\"-3\""},
        {{"--frames", "+3"}, "\"+3\""},
        {{"--frames", " 3"}, "\" 3\""},
        {{"--frames", "3x"}, "\"3x\""},
        {{"--frames", "abc"}, "\"abc\""},
        {{"--frames", "1.5"}, "\"1.5\""},
        {{"--frames", "99999999999999999999"}, "\"99999999999999999999\""},
    };
    for (const auto& c : refused) {
        Arguments arguments(c.arguments);
        ViewerOptions options;
        testing::internal::CaptureStderr();
        const bool accepted = arguments.read(options);
        const std::string error = testing::internal::GetCapturedStderr();
        const std::string label = c.arguments.front() + " ...";
        EXPECT_FALSE(accepted) << label;
        EXPECT_EQ(error.rfind("quorlith: ", 0), 0u) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(error.back(), '\n') << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("see quorlith --help"), std::string::npos) << error;
    }
}

TEST(CommandLineTest, MultipleTargetFrameNeedsFourColorAttachmentsAndAStencil) {
    const struct {
        const char* mode;
        bool multipleTarget;
    } cases[] = {
        {"rgba=4x8t depth=24t stencil=t", true},
        {"rgba=4x32t depth=24t stencil=t", true},
        {"rgba=16x8 stencil", true},
        {"rgb=5x16t depth=16 stencil=t", true},
        {"rgba=4x8t depth=24t", false},
        {"rgba=3x8t depth=24t stencil=t", false},
        {"rgba=8t depth=24t stencil=t", false},
        {"rgba=16t depth=24t", false},
        {"depth=24t stencil=t", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(usesMultipleTargetFrame(c.mode), c.multipleTarget) << c.mode;
    }
}

TEST(CommandLineTest, ModeReplacesTheStartLayoutAsIfConstructedFromIt) {
    ViewerOptions options;
    options.mode = "rgba=16t depth=24t";
    applyOptions(options);
    // Parsed on top of the start layout, the count of four would have stayed.
    EXPECT_EQ(framebuffer.colorAttachmentCount, 1);
    EXPECT_EQ(framebuffer.colorInternalFormat, static_cast<GLenum>(GL_RGBA16F_ARB));
    EXPECT_TRUE(framebuffer.hasDepth);
    EXPECT_FALSE(framebuffer.hasStencil);
    EXPECT_FALSE(multipleTargetMode);
    EXPECT_FALSE(framebufferReady);
    viewertest::restoreInitialFramebuffer();
    viewertest::restoreInitialInputState();
}

TEST(CommandLineTest, ReportAndTourAreNotCutShortByFrames) {
    for (const bool report : {true, false}) {
        ViewerOptions options;
        options.frames = 1;
        options.report = report;
        options.tourDirectory = report ? nullptr : "out/tour";
        applyOptions(options);
        EXPECT_EQ(frameLimit, 0) << (report ? "--report" : "--tour");
    }
    viewertest::restoreInitialInputState();
}

// Swaps `count` frames' worth of countSwappedFrame, then leaves with status 3 if the program
// is still running.
void swapFrames(long limit, int count) {
    viewertest::restoreInitialInputState();
    ViewerOptions options;
    options.frames = limit;
    applyOptions(options);
    for (int frame = 0; frame < count; ++frame) {
        countSwappedFrame();
    }
    std::exit(3);
}

TEST(FrameLimitDeathTest, EndsWithStatusZeroAtTheLimitAndNotBefore) {
    EXPECT_EXIT(swapFrames(5, 5), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(swapFrames(5, 4), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(swapFrames(1, 1), testing::ExitedWithCode(0), "");
    // Without --frames the program never ends by itself.
    EXPECT_EXIT(swapFrames(0, 1000), testing::ExitedWithCode(3), "");
}

} // namespace
