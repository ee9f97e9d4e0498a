// The options as the program reads them, before glutInit: which arguments are taken,
// which are handed on to GLUT and which refused, which layouts get the multiple-render-target
// frame, and --frames ending the program after exactly that many swaps. No GL context: the forked
// children of the death tests exit with a framebuffer that made no GL call.
#include "ViewerState.h"

#include "Options.h"
#include "Viewer.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// An argument list as main receives it, kept alive for the options that point
// into it.
struct Arguments {
    // The list is taken by value and moved in, so the strings belong to this object. They must all
    // be in place before the loop takes pointers: a later insertion could move them and leave argv
    // dangling. A copied object would have the same trouble, its argv still pointing into the
    // source's strings.
    explicit Arguments(std::vector<std::string> list) : strings(std::move(list)) {
        // The program name takes the place of argv[0], so an empty list still gives an argument
        // count of 1.
        strings.insert(strings.begin(), "quorlith");
        for (std::string& argument : strings) {
            argv.push_back(argument.data());
        }
        // C ends argv with a null pointer that argc does not count. For {"--frames", "12"} the
        // count is 3 and argv holds 4 entries.
        argv.push_back(nullptr);
    }
    // The count comes from strings, since argv is one longer. Pointers left in options refer to
    // this object, so it has to outlive their use; the tests declare it before the options for
    // that reason.
    bool read(ToolOptions& options) {
        return readOptions(static_cast<int>(strings.size()), argv.data(), options);
    }

    // Must stay unchanged after construction: a short string may keep its characters inside the
    // string object itself, so even a move would change their address.
    std::vector<std::string> strings;
    std::vector<char*> argv;
};

// Each block starts with fresh options, so no value carries over from the one before. The run
// modes need separate blocks because two of them on one line are refused.
TEST(CommandLineTest, TakesEveryOptionWithItsValue) {
    {
        // The layout is one argument although it holds a space, as a shell passes it when quoted.
        Arguments arguments({"--mode", "rgba=16t depth=24t", "--frames", "12"});
        ToolOptions options;
        // A refused line ends the test here, so the checks below do not judge the fields of a
        // failed parse.
        ASSERT_TRUE(arguments.read(options));
        EXPECT_STREQ(options.mode, "rgba=16t depth=24t");
        EXPECT_EQ(options.frames, 12);
    }
    {
        Arguments arguments({"--mode", "rgba=16t depth=24t", "--report"});
        ToolOptions options;
        ASSERT_TRUE(arguments.read(options));
        EXPECT_TRUE(options.report);
    }
    {
        Arguments arguments({"--tour", "out/tour", "--mode", "rgba=8t"});
        ToolOptions options;
        ASSERT_TRUE(arguments.read(options));
        EXPECT_STREQ(options.tourDirectory, "out/tour");
    }
    {
        Arguments arguments({"--probe", "out/probe", "--profile", "core"});
        ToolOptions options;
        ASSERT_TRUE(arguments.read(options));
        EXPECT_STREQ(options.probeDirectory, "out/probe");
        EXPECT_EQ(options.profile, ContextProfile::core);
    }
    {
        Arguments arguments({"--report", "--profile", "es"});
        ToolOptions options;
        ASSERT_TRUE(arguments.read(options));
        EXPECT_TRUE(options.report);
        EXPECT_EQ(options.profile, ContextProfile::es);
    }
    {
        // The layout to explain is the option's own value; no --mode goes with it.
        Arguments arguments({"--explain", "rgba=8t"});
        ToolOptions options;
        ASSERT_TRUE(arguments.read(options));
        EXPECT_STREQ(options.explainString, "rgba=8t");
    }
}

// Fixes the values that mean "not given": a null pointer for the strings, which differs from an
// empty value, and 0 for frames, which applyOptions takes as no limit.
TEST(CommandLineTest, NoArgumentsAskForNothing) {
    Arguments arguments({});
    ToolOptions options;
    ASSERT_TRUE(arguments.read(options));
    EXPECT_EQ(options.mode, nullptr);
    EXPECT_EQ(options.frames, 0);
    EXPECT_FALSE(options.report);
    EXPECT_EQ(options.tourDirectory, nullptr);
}

TEST(CommandLineTest, RefusesUnknownArgumentsAndBadValuesWithOneLineNamingThem) {
    const struct {
        std::vector<std::string> arguments;
        // Text that must occur somewhere in the message. Where the quotes are escaped into it, the
        // argument has to be shown in quotes as well.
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
        // GLUT's options are checked here too, so that glutInit never ends the program itself.
        {{"-geometry"}, "-geometry needs a value"},
        {{"-display"}, "-display needs a value"},
        {{"-geometry", "abc"}, "\"abc\""},
        {{"-geometry", "300x200+"}, "\"300x200+\""},
        {{"-display", ""}, "-display needs the name of an X display"},
        {{"-displayed"}, "\"-displayed\""},
        // A layout with neither a color nor a depth attachment: stencil alone needs depth.
        {{"--mode", ""}, "--mode needs a layout with a color or a depth attachment, not \"\""},
        {{"--mode", "garbage"}, "\"garbage\""},
        {{"--mode", "stencil=t"}, "\"stencil=t\""},
        // GLUT would have taken -geometry out of --mode's value.
        {{"--mode", "-geometry", "300x200", "--frames", "2"}, "\"-geometry\""},
        // The first error is the one named.
        {{"--bogus", "--frames", "x"}, "\"--bogus\""},
        // One run mode a run, given once; --frames only where frames are drawn until it ends.
        {{"--tour", "A", "--probe", "B"}, "--probe after --tour"},
        {{"--probe", "A", "--probe", "B"}, "--probe after --probe"},
        {{"--report", "--explain", "rgba=8t"}, "--explain after --report"},
        {{"--report", "--report"}, "--report after --report"},
        {{"--explain", "rgba=8t", "--tour", "A"}, "--tour after --explain"},
        {{"--probe", "D", "--frames", "3"}, "--frames with --probe"},
        {{"--frames", "3", "--report"}, "--frames with --report"},
        {{"--tour", "D", "--frames", "3"}, "--frames with --tour"},
        {{"--explain", "rgba=8t", "--frames", "3"}, "--frames with --explain"},
        {{"--probe", "A", "--bogus", "--probe", "B"}, "\"--bogus\""},
    };
    for (const auto& c : refused) {
        Arguments arguments(c.arguments);
        ToolOptions options;
        // GoogleTest allows one stderr capture at a time, so each capture has to be closed before
        // the next round. The result is therefore stored and checked after the capture ends, with
        // no early return in between.
        testing::internal::CaptureStderr();
        const bool accepted = arguments.read(options);
        const std::string error = testing::internal::GetCapturedStderr();
        const std::string label = c.arguments.front() + " ...";
        EXPECT_FALSE(accepted) << label;
        // Searching backwards from position 0 can match at the very start or not at all, which
        // makes this a test for the prefix.
        EXPECT_EQ(error.rfind("quorlith: ", 0), 0u) << error;
        // One newline in total, together with the check that it is the last character, means
        // exactly one complete line.
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_EQ(error.back(), '\n') << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("see quorlith --help"), std::string::npos) << error;
    }
}

// The help says what the parse does with --frames: each run mode it refuses --frames with is
// named in the option's entry.
TEST(CommandLineTest, TheHelpNamesEveryRunModeFramesIsRefusedWith) {
    const std::string usage = usageText();
    // The indentation and the N pick out the option's own entry, so a bare mention of --frames in
    // another entry does not match.
    const std::size_t start = usage.find("  --frames N");
    ASSERT_NE(start, std::string::npos);
    // The entry ends where the next option's line starts.
    const std::size_t end = usage.find("\n  -", start + 1);
    // If no option follows, end is npos and the length is larger than what remains; substr then
    // stops at the end of the text.
    const std::string entry = usage.substr(start, end - start);
    // The first element spells out its type because the compiler cannot deduce one from nested
    // braces; the others are converted to it.
    for (const std::vector<std::string>& runMode : {std::vector<std::string>{"--report"},
                                                    {"--tour", "D"},
                                                    {"--probe", "D"},
                                                    {"--explain", "rgba=8t"}}) {
        // A copy, since the elements of an initializer list are const. For --tour the line becomes
        // --tour D --frames 3.
        std::vector<std::string> arguments = runMode;
        arguments.insert(arguments.end(), {"--frames", "3"});
        Arguments given(arguments);
        ToolOptions options;
        // The refusal is expected, so its message is captured and dropped to keep it out of the
        // test output.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(given.read(options)) << runMode.front();
        testing::internal::GetCapturedStderr();
        EXPECT_NE(entry.find(runMode.front()), std::string::npos) << entry;
    }
}

TEST(CommandLineTest, ReadsGeometryOnceForTheWindowTheLastOneGiven) {
    const struct {
        std::vector<std::string> arguments;
        // Filled in the order mask, x, y, width, height. The mask holds Xlib's bits for the parts
        // that were given, which tells a missing part from a zero. "+5-7" gives y as -7 with
        // YNegative set. After "10x10" and then "+3+4" the size bits are gone and the size is 0:
        // the last geometry replaces the earlier one whole, with no merging.
        WindowGeometry geometry;
    } cases[] = {
        {{}, {0, 0, 0, 0, 0}},
        {{"-geometry", "300x200+1+2"},
         {WidthValue | HeightValue | XValue | YValue, 1, 2, 300, 200}},
        {{"-geometry", "300x200"}, {WidthValue | HeightValue, 0, 0, 300, 200}},
        {{"-geometry", "+5-7"}, {XValue | YValue | YNegative, 5, -7, 0, 0}},
        {{"-geometry", "10x10", "-geometry", "+3+4"}, {XValue | YValue, 3, 4, 0, 0}},
    };
    for (const auto& c : cases) {
        Arguments arguments(c.arguments);
        ToolOptions options;
        // The whole list is printed as the label because the first case is empty and has no first
        // argument to show.
        ASSERT_TRUE(arguments.read(options)) << testing::PrintToString(c.arguments);
        const WindowGeometry& read = options.geometry;
        EXPECT_EQ(read.mask, c.geometry.mask) << testing::PrintToString(c.arguments);
        EXPECT_EQ(read.x, c.geometry.x) << testing::PrintToString(c.arguments);
        EXPECT_EQ(read.y, c.geometry.y) << testing::PrintToString(c.arguments);
        EXPECT_EQ(read.width, c.geometry.width) << testing::PrintToString(c.arguments);
        EXPECT_EQ(read.height, c.geometry.height) << testing::PrintToString(c.arguments);
    }
}

TEST(CommandLineTest, HandsGlutItsOwnOptionsWithTheirValuesAndNothingElse) {
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> glut; // what glutInit gets after argv[0]
    } cases[] = {
        {{}, {}},
        {{"-display", ":3", "--mode", "rgba=8t", "-geometry", "300x200+1+2", "-sync", "--frames",
          "3", "-iconic", "-indirect", "-direct", "-gldebug"},
         {"-display", ":3", "-geometry", "300x200+1+2", "-sync", "-iconic", "-indirect", "-direct",
          "-gldebug"}},
        // A value that looks like GLUT's option is the value.
        {{"--tour", "-geometry", "--mode", "rgba=8t"}, {}},
        {{"-geometry", "+5-7"}, {"-geometry", "+5-7"}},
    };
    for (const auto& c : cases) {
        Arguments arguments(c.arguments);
        ToolOptions options;
        ASSERT_TRUE(arguments.read(options)) << testing::PrintToString(c.arguments);
        // Two more than the expected arguments: the program name in front and the null pointer at
        // the end. {"-geometry", "+5-7"} gives 4 entries. A wrong size stops the test before the
        // loop indexes past the end.
        ASSERT_EQ(options.glutArguments.size(), c.glut.size() + 2);
        // Compares addresses, not text: the entry has to be the very pointer main received.
        EXPECT_EQ(options.glutArguments.front(), arguments.argv.front());
        EXPECT_EQ(options.glutArguments.back(), nullptr);
        for (std::size_t i = 0; i < c.glut.size(); ++i) {
            EXPECT_STREQ(options.glutArguments[i + 1], c.glut[i].c_str()) << i;
        }
    }
    // -display is both handed on to GLUT and recorded in the options, while -geometry after --tour
    // is taken as the directory.
    Arguments display({"-display", ":7", "--tour", "-geometry"});
    ToolOptions options;
    ASSERT_TRUE(display.read(options));
    EXPECT_STREQ(options.display, ":7");
    EXPECT_STREQ(options.tourDirectory, "-geometry");
}

TEST(CommandLineTest, HelpAndVersionAnswerWhateverElseTheLineHolds) {
    for (const std::vector<std::string>& list : {std::vector<std::string>{"--bogus", "--help"},
                                                 {"-h", "--frames", "0"},
                                                 {"--mode", "", "--version"}}) {
        Arguments arguments(list);
        ToolOptions options;
        testing::internal::CaptureStderr();
        // Accepted although each line also holds something that is refused on its own, whether it
        // stands before the help option, as --bogus does, or after it, as --frames 0 does.
        EXPECT_TRUE(arguments.read(options)) << testing::PrintToString(list);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(options.help || options.version);
    }
}

// The counterpart of the refused layouts: color alone and depth alone are each enough, and a
// stencil is accepted once a depth stands beside it.
TEST(CommandLineTest, TakesEveryLayoutWithAColorOrADepthAttachment) {
    for (const char* mode : {"rgba=8t", "depth=24t", "rgb=8 depth=16", "depth=24 stencil=t",
                             "rgba=8t depth=24t samples=4", "rgba=4x32t depth=24t stencil=t"}) {
        Arguments arguments({"--mode", mode});
        ToolOptions options;
        EXPECT_TRUE(arguments.read(options)) << mode;
        EXPECT_STREQ(options.mode, mode);
    }
}

// The message depends on which attachments lack the t suffix. With none it is empty; with one it
// is singular, as for rgba=8; with several it is plural, as for rgba=3x8 or color and depth
// together.
TEST(CommandLineTest, NamesTheAttachmentsThatAreRenderbuffers) {
    const struct {
        const char* mode;
        const char* line; // "" = nothing to say
    } cases[] = {
        {"rgba=8t depth=24t", ""},
        {"rgba=4x8t depth=24t stencil=t", ""},
        {"rgba=2x16 depth=16",
         "quorlith: the color and depth attachments of \"rgba=2x16 depth=16\" are renderbuffers: "
         "the window cannot show them"},
        {"rgba=4x8 depth=24 stencil=t",
         "quorlith: the color and depth attachments of \"rgba=4x8 depth=24 stencil=t\" are "
         "renderbuffers: the window cannot show them"},
        {"rgba=8 depth=24t",
         "quorlith: the color attachment of \"rgba=8 depth=24t\" is a renderbuffer: the window "
         "cannot show it"},
        {"rgba=3x8 depth=24t",
         "quorlith: the color attachments of \"rgba=3x8 depth=24t\" are renderbuffers: the "
         "window cannot show them"},
        {"rgba=8t depth=16",
         "quorlith: the depth attachment of \"rgba=8t depth=16\" is a renderbuffer: the window "
         "cannot show it"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unshownAttachments(c.mode), c.line) << c.mode;
    }
}

// The cases bracket the rule: four colors with a stencil qualify, three do not, and four without a
// stencil do not. More than four also qualify, renderbuffers count like textures, and "rgba=16x8
// stencil" shows that no depth is needed.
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
    ToolOptions options;
    options.mode = "rgba=16t depth=24t";
    // Writes the program's global state, which the checks below read and the restore calls at the
    // end put back for later tests.
    applyOptions(options);
    // Parsed on top of the start layout, the count of four would have stayed.
    EXPECT_EQ(framebuffer.colorAttachmentCount, 1);
    EXPECT_EQ(framebuffer.colorInternalFormat, static_cast<GLenum>(GL_RGBA16F_ARB));
    EXPECT_TRUE(framebuffer.hasDepth);
    EXPECT_FALSE(framebuffer.hasStencil);
    EXPECT_FALSE(multipleTargetMode);
    // Applying the options only describes the framebuffer; it is not marked as built.
    EXPECT_FALSE(framebufferReady);
    viewertest::restoreInitialFramebuffer();
    viewertest::restoreInitialInputState();
}

TEST(CommandLineTest, CubeMapLayoutsAreBuiltSquare) {
    for (const char* mode :
         {"rgba=8t depth=24t target=cube", "rgba=8t target=cubearray layers=2"}) {
        ToolOptions options;
        options.mode = mode;
        applyOptions(options);
        EXPECT_EQ(framebufferWidth, 768) << mode;
        EXPECT_EQ(framebufferHeight, 768) << mode;
        // Puts the usual width back, so that the second layout has to set 768 itself and cannot
        // pass on what the first one left. The check after the loop relies on it too.
        framebufferWidth = 1024;
    }
    // Other targets keep the usual size.
    ToolOptions options;
    options.mode = "rgba=8t target=2darray layers=2";
    applyOptions(options);
    EXPECT_EQ(framebufferWidth, 1024);
    EXPECT_EQ(framebufferHeight, 768);
    viewertest::restoreInitialFramebuffer();
    viewertest::restoreInitialInputState();
}

// The options are filled in by hand because readOptions refuses these combinations; applyOptions
// has to drop the limit on its own.
TEST(CommandLineTest, ReportAndTourAreNotCutShortByFrames) {
    for (const bool report : {true, false}) {
        ToolOptions options;
        options.frames = 1;
        options.report = report;
        // One run mode per round: the directory stays null when the report is asked for.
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
    ToolOptions options;
    options.frames = limit;
    applyOptions(options);
    // At the limit countSwappedFrame ends the process itself. With a limit of 5 and a count of 5
    // that happens in the fifth call, and the exit below is not reached.
    for (int frame = 0; frame < count; ++frame) {
        countSwappedFrame();
    }
    // Any status but 0 would do, so that running past the loop cannot be mistaken for the limit's
    // own exit.
    std::exit(3);
}

TEST(FrameLimitDeathTest, EndsWithStatusZeroAtTheLimitAndNotBefore) {
    // Each call runs in a child process, so its exit and its changed globals leave the test
    // program alone. This case and the next pin the limit from both sides: five swaps end with 0,
    // four are still running and end with 3.
    EXPECT_EXIT(swapFrames(5, 5), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(swapFrames(5, 4), testing::ExitedWithCode(3), "");
    // The smallest limit: the very first swap already ends the program.
    EXPECT_EXIT(swapFrames(1, 1), testing::ExitedWithCode(0), "");
    // Without --frames the program never ends by itself.
    EXPECT_EXIT(swapFrames(0, 1000), testing::ExitedWithCode(3), "");
}

} // namespace
