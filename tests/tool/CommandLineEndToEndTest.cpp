// The quorlith binary's command line: what --help, --version and bad arguments print and
// return, the line it gives when there is no display, lost output, --frames ending it,
// -geometry placing the window, a resetting server, and --mode choosing the frame.
#include "ToolRun.h"

namespace e2e {

TEST(CommandLineEndToEndTest, AnswersHelpVersionBadArgumentsAndNoDisplay) {
    const struct {
        std::vector<std::string> arguments;
        DisplayChoice display;
        int exitCode;
        const char* outputStart;           // standard output begins with this ("" = is empty)
        std::vector<std::string> errorHas; // lines on standard error holding these
        int errorLines = 1;                // how many, when errorHas is not empty
    } cases[] = {
        // Help and version need no display.
        {{"--help"}, DisplayChoice::unset, 0, "usage: quorlith [GLUT options] [options]\n", {}},
        {{"-h"}, DisplayChoice::unset, 0, "usage: quorlith [GLUT options] [options]\n", {}},
        {{"--version"}, DisplayChoice::unset, 0, "quorlith " QUORLITH_VERSION "\n", {}},
        {{"--bogus"}, DisplayChoice::test, 2, "", {"\"--bogus\"", "quorlith --help"}},
        {{"--frames", "ten"}, DisplayChoice::test, 2, "", {"--frames", "\"ten\"", "--help"}},
        {{"--frames", "0"}, DisplayChoice::test, 2, "", {"--frames", "\"0\"", "--help"}},
        // A usage error is one whatever the display: the whole line is read before GLUT starts.
        {{"--bogus"}, DisplayChoice::unset, 2, "", {"\"--bogus\"", "quorlith --help"}},
        {{"--frames", "0"}, DisplayChoice::dead, 2, "", {"--frames", "\"0\""}},
        {{"-geometry"}, DisplayChoice::test, 2, "", {"-geometry needs a value", "--help"}},
        {{"-display"}, DisplayChoice::unset, 2, "", {"-display needs a value", "--help"}},
        {{"-geometry", "big"}, DisplayChoice::test, 2, "", {"-geometry", "\"big\""}},
        {{"--mode", "-geometry", "300x200", "--frames", "2"},
         DisplayChoice::test,
         2,
         "",
         {"--mode", "\"-geometry\""}},
        {{"-display", ""}, DisplayChoice::test, 2, "", {"-display", "\"\""}},
        {{"--mode", ""}, DisplayChoice::test, 2, "", {"--mode", "\"\"", "color or a depth"}},
        {{"--mode", "garbage"}, DisplayChoice::unset, 2, "", {"--mode", "\"garbage\""}},
        {{"--probe"}, DisplayChoice::unset, 2, "", {"--probe needs a value", "--help"}},
        {{"--probe", ""}, DisplayChoice::unset, 2, "", {"--probe needs the directory", "\"\""}},
        {{"--profile"}, DisplayChoice::unset, 2, "", {"--profile needs a value"}},
        {{"--report", "--profile", "Core"},
         DisplayChoice::unset,
         2,
         "",
         {"--profile takes compatibility, core or es", "\"Core\""}},
        // The viewer's frames are fixed-function: a core profile is for building layouts only.
        {{"--profile", "core"},
         DisplayChoice::test,
         2,
         "",
         {"--profile core needs --report or --probe", "fixed-function"}},
        {{"--profile", "core", "--mode", "rgba=8t"},
         DisplayChoice::unset,
         2,
         "",
         {"--profile core needs --report or --probe"}},
        // The viewer draws desktop GL in GLUT's window: OpenGL ES is for building layouts only.
        {{"--profile", "es"},
         DisplayChoice::test,
         2,
         "",
         {"--profile es needs --report or --probe", "OpenGL ES"}},
        {{"--tour", "out", "--profile", "es"},
         DisplayChoice::unset,
         2,
         "",
         {"--profile es needs --report or --probe"}},
        {{"--tour", "A", "--probe", "B"},
         DisplayChoice::unset,
         2,
         "",
         {"--probe after --tour: give one of --report, --tour DIR, --probe DIR and --explain"}},
        {{"--probe", "D", "--frames", "3"}, DisplayChoice::unset, 2, "", {"--frames with --probe"}},
        {{"--tour", "out", "--profile", "core"},
         DisplayChoice::test,
         2,
         "",
         {"--profile core needs --report or --probe"}},
        // A layout whose attachments the window cannot show says so, once; the canonical
        // string of what --mode builds is the other line.
        {{"--mode", "rgba=2x16 depth=16", "--frames", "3"},
         DisplayChoice::test,
         0,
         "Quorlith\n",
         {"\"rgba=2x16 depth=16\" are renderbuffers",
          "\nquorlith: --mode \"rgba=2x16 depth=16\" builds rgba=2x16 depth=16\n"},
         2},
        // What --mode builds is said in the canonical form, whatever the string's.
        {{"--mode", "rgba=16x8t", "--frames", "1"},
         DisplayChoice::test,
         0,
         "Quorlith\n",
         {"quorlith: --mode \"rgba=16x8t\" builds rgba=16x16t\n"}},
        // What the build makes: the stencil shares the depth object (24 bits, of its kind), and
        // without one there is none.
        {{"--mode", "depth=16t stencil=t", "--report"},
         DisplayChoice::unset,
         0,
         "Quorlith",
         {"quorlith: --mode \"depth=16t stencil=t\" builds depth=24t stencil=t\n"}},
        {{"--mode", "rgba=8t stencil=t", "--report"},
         DisplayChoice::unset,
         0,
         "Quorlith",
         {"quorlith: --mode \"rgba=8t stencil=t\" builds rgba=8t\n"}},
        {{},
         DisplayChoice::unset,
         1,
         "",
         {"DISPLAY is not set", "xvfb-run quorlith --tour DIR", "--report and --probe DIR run"}},
        {{},
         DisplayChoice::dead,
         1,
         "",
         {std::string("\"") + deadDisplay + "\"", "xvfb-run quorlith --tour DIR",
          "--report and --probe DIR run"}},
        {{"-display", deadDisplay},
         DisplayChoice::test,
         1,
         "",
         {std::string("\"") + deadDisplay + "\"", "xvfb-run"}},
    };
    for (const auto& c : cases) {
        const std::string label = c.arguments.empty() ? "(no arguments)" : c.arguments.front();
        SCOPED_TRACE(label);
        const Finished finished = runViewer(c.arguments, c.display);
        EXPECT_TRUE(exitedWith(finished.status, c.exitCode)) << describe(finished.status);
        if (*c.outputStart == '\0') {
            EXPECT_EQ(finished.output, "");
        } else {
            EXPECT_EQ(finished.output.rfind(c.outputStart, 0), 0u) << finished.output;
        }
        if (c.errorHas.empty()) {
            EXPECT_EQ(finished.errors, "");
        } else {
            EXPECT_EQ(lineCount(finished.errors), c.errorLines) << finished.errors;
            EXPECT_EQ(finished.errors.rfind("quorlith: ", 0), 0u) << finished.errors;
            for (const std::string& part : c.errorHas) {
                EXPECT_TRUE(contains(finished.errors, part)) << finished.errors;
            }
        }
    }
}

// What the tool was asked to print is its product: lost, it is a failure, said on standard error.
// A user's string is echoed with its control characters escaped, wherever it is echoed: an
// escape sequence in it must not reach the terminal (one that sets the window's title here).
TEST(CommandLineEndToEndTest, EchoesNoControlCharacterOfAUsersString) {
    const std::string title = "\x1b]0;owned\a";
    const testsupport::TemporaryDirectory scratch("quorlith-echo-");
    const std::string linked = (scratch / ("probe" + title)).string();
    fs::create_directory_symlink(scratch.path(), linked);
    const std::vector<std::vector<std::string>> commands = {
        {"--explain", "rgba=8t " + title},
        {"--explain", title + "=8t"},
        {"--explain", "rgba=" + title},
        {"--report", "--mode", "rgba=8t depth=16 " + title},
        {"--bogus" + title},
        {"--mode", title},
        {"-display", title},
        {"--probe", linked},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front());
        const Finished finished = runViewer(command, DisplayChoice::unset);
        for (const std::string* text : {&finished.output, &finished.errors}) {
            EXPECT_EQ(text->find('\x1b'), std::string::npos) << *text;
            EXPECT_EQ(text->find('\a'), std::string::npos) << *text;
        }
        EXPECT_TRUE(contains(finished.output + finished.errors, "\\x1B]0;owned\\x07"))
            << finished.output << finished.errors;
    }
}

// No display and no EGL platform (no vendor library for glvnd to load): the report and the probe
// have no context to build in, say so in one line and fail, printing and writing nothing.
TEST(CommandLineEndToEndTest, ReportAndProbeFailWithOneLineWhereNoContextCanBeMade) {
    const testsupport::TemporaryDirectory scratch("quorlith-no-context-");
    const std::string probeDirectory = (scratch / "probe").string();
    const std::string noPlatform = "EGL's surfaceless platform is not available\n";
    const struct {
        std::vector<std::string> command;
        std::string line;
    } cases[] = {
        {{"--report"}, "quorlith: no X display, and " + noPlatform},
        {{"--report", "--profile", "core"}, "quorlith: no X display, and " + noPlatform},
        {{"--probe", probeDirectory}, "quorlith: no X display, and " + noPlatform},
        // OpenGL ES is EGL's whatever the display: its line names no display.
        {{"--probe", probeDirectory, "--profile", "es"}, "quorlith: " + noPlatform},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.back());
        Launch launch;
        launch.display = DisplayChoice::unset;
        launch.shellSetUp = "export __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json";
        const Finished finished = runViewer(c.command, launch);
        EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
        EXPECT_EQ(finished.output, "");
        EXPECT_EQ(finished.errors, c.line);
    }
    EXPECT_FALSE(fs::exists(probeDirectory));
}

// An EGL without OpenGL ES 3 (Mesa's ES held at 2.0): the report and the probe say so in one line
// and fail, display or not, since ES is always EGL's.
TEST(CommandLineEndToEndTest, SaysInItsOwnLineWhenEglHasNoOpenGLES3) {
    const testsupport::TemporaryDirectory scratch("quorlith-no-es-");
    for (const DisplayChoice display : {DisplayChoice::test, DisplayChoice::unset}) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"--report", "--profile", "es"},
              std::vector<std::string>{"--profile", "es", "--probe",
                                       (scratch / "probe").string()}}) {
            SCOPED_TRACE(command.front() +
                         (display == DisplayChoice::test ? " under X" : " without X"));
            Launch launch;
            launch.display = display;
            launch.shellSetUp = "export MESA_GLES_VERSION_OVERRIDE=2.0";
            const Finished finished = runViewer(command, launch);
            EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
            EXPECT_EQ(finished.output, "");
            EXPECT_EQ(finished.errors, "quorlith: EGL could not make an OpenGL ES 3 context\n");
        }
    }
    EXPECT_FALSE(fs::exists(scratch / "probe"));
}

// A GL without the core profile asked for (Mesa held at 3.0): the report and the probe say so in
// the tool's own line and fail, under X (where GLX refuses the context with an X error) as
// without it.
TEST(CommandLineEndToEndTest, SaysInItsOwnLineWhenTheGlHasNoCoreProfile) {
    const testsupport::TemporaryDirectory scratch("quorlith-no-core-");
    const struct {
        DisplayChoice display;
        const char* line;
    } contexts[] = {
        {DisplayChoice::test,
         "quorlith: GLX could not make a core-profile context of OpenGL 3.3 or later\n"},
        {DisplayChoice::unset,
         "quorlith: no X display, and EGL could not make a core-profile context\n"},
    };
    for (const auto& context : contexts) {
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"--report", "--profile", "core"},
              std::vector<std::string>{"--profile", "core", "--probe",
                                       (scratch / "probe").string()}}) {
            SCOPED_TRACE(command.front() +
                         (context.display == DisplayChoice::test ? " under X" : " without X"));
            Launch launch;
            launch.display = context.display;
            launch.shellSetUp = "export MESA_GL_VERSION_OVERRIDE=3.0";
            const Finished finished = runViewer(command, launch);
            EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
            EXPECT_EQ(finished.output, "");
            EXPECT_EQ(finished.errors, context.line);
        }
    }
}

TEST(CommandLineEndToEndTest, FailsWhenWhatItPrintsIsLost) {
    const struct {
        const char* redirection;
        const char* error;
    } outputs[] = {
        {"exec >/dev/full", "ERROR: could not write to standard output: No space left on device\n"},
        {"exec >&-", "ERROR: could not write to standard output: it is closed\n"},
    };
    const testsupport::TemporaryDirectory scratch("quorlith-lost-");
    const std::string probeDirectory = (scratch / "probe").string();
    const std::vector<std::vector<std::string>> commands = {{"--help"},
                                                            {"--version"},
                                                            {"--report"},
                                                            {"--report", "--json"},
                                                            {"--explain", "rgba=8t"},
                                                            {"--explain", "rgba=8t", "--json"}};
    for (const auto& output : outputs) {
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command.front() + (command.size() > 1 ? " " + command[1] : "") +
                         " after " + output.redirection);
            Launch launch;
            launch.shellSetUp = output.redirection;
            const Finished finished = runViewer(command, launch);
            EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
            EXPECT_EQ(finished.errors, output.error);
        }
        // The probe's files are written; its progress goes to standard error beside the line.
        SCOPED_TRACE(std::string("--probe after ") + output.redirection);
        Launch launch;
        launch.shellSetUp = output.redirection;
        launch.display = DisplayChoice::unset;
        const Finished finished = runViewer({"--probe", probeDirectory}, launch);
        EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
        EXPECT_TRUE(contains(finished.errors, output.error)) << finished.errors;
        EXPECT_TRUE(fs::exists(probeDirectory + "/probe.json"));
    }
}

// The report keeps every line a build printed; when its capture of them fails, that failure is
// named, not standard output's. A file-size limit makes the capture's writes fail (EFBIG), while
// the report itself goes into the test's pipe, which no limit reaches. Without float textures
// the builds print several lines each.
TEST(ReportEndToEndTest, NamesAFailedCaptureOfTheBuildsLines) {
    Launch launch;
    launch.shellSetUp = "trap '' XFSZ; export MESA_SHADER_CACHE_DISABLE=true "
                        "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_float";
    launch.launcher = {"prlimit", "--fsize=200", "--"};
    const Finished finished = runViewer({"--report"}, launch);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
    EXPECT_EQ(finished.errors, "quorlith: the report lacks lines the builds printed: the capture "
                               "of standard output failed: File too large\n");
    EXPECT_TRUE(contains(finished.output, "multisampled layouts")) << finished.output;
}

TEST(CommandLineEndToEndTest, HelpListsEveryOption) {
    const Finished finished = runViewer({"--help"}, DisplayChoice::unset);
    for (const char* option :
         {"--mode STRING", "--frames N", "--report", "--tour DIR", "--version", "-h, --help",
          "-display NAME", "-geometry WxH+X+Y", "-iconic", "-indirect", "-direct", "-gldebug",
          "-sync", "xvfb-run quorlith --tour DIR", "--probe DIR", "--profile PROFILE",
          "--explain STRING", "--report and --probe DIR run in an EGL context with no window"}) {
        EXPECT_TRUE(contains(finished.output, option)) << option;
    }
}

TEST(CommandLineEndToEndTest, FramesEndsTheViewerWithStatusZeroAfterItsStartUp) {
    const Finished finished = runViewer({"--frames", "5"}, DisplayChoice::test);
    EXPECT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    // It started as it always does: the whole start-up text, then nothing went wrong.
    EXPECT_TRUE(contains(finished.output, "\nOpenGL renderer: ")) << finished.output;
    EXPECT_EQ(finished.errors, "");
}

// The files a test keeps are in a private directory: a link planted at a predictable name in
// the shared temporary directory is never written through.
TEST(CommandLineEndToEndTest, WritesThroughNoLinkPlantedInTheTemporaryDirectory) {
    const testsupport::TemporaryDirectory victim;
    const fs::path target = victim / "precious";
    std::ofstream(target) << "keep me\n";
    const fs::path planted =
        fs::temp_directory_path() / ("quorlith-stderr-" + std::to_string(getpid()));
    fs::remove(planted);
    fs::create_symlink(target, planted);
    const Finished finished = runViewer({"--bogus"}, DisplayChoice::test);
    fs::remove(planted);
    EXPECT_TRUE(exitedWith(finished.status, 2)) << describe(finished.status);
    EXPECT_EQ(readFile(target), "keep me\n");
}

// -geometry sets what it names; the rest keeps the default 640 x 480 at 200, 100.
struct GeometryCase {
    std::vector<std::string> arguments;
    x11test::Rectangle window;
    const char* name;
};

void PrintTo(const GeometryCase& geometryCase, std::ostream* out) {
    *out << geometryCase.name;
}

class GeometryOptionTest : public ViewerTest, public testing::WithParamInterface<GeometryCase> {
  protected:
    void SetUp() override {
        arguments = GetParam().arguments;
        ViewerTest::SetUp();
    }
};

TEST_P(GeometryOptionTest, OpensTheWindowWhereAndAsLargeAsItSays) {
    const std::optional<x11test::Rectangle> geometry = driver->geometry(window);
    ASSERT_TRUE(geometry);
    const x11test::Rectangle& expected = GetParam().window;
    EXPECT_EQ(geometry->width, expected.width);
    EXPECT_EQ(geometry->height, expected.height);
    EXPECT_EQ(geometry->x, expected.x);
    EXPECT_EQ(geometry->y, expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, GeometryOptionTest,
    testing::Values(GeometryCase{{}, {200, 100, 640, 480}, "None"},
                    GeometryCase{{"-geometry", "320x240+30+40"}, {30, 40, 320, 240}, "Whole"},
                    GeometryCase{{"-geometry", "300x200"}, {200, 100, 300, 200}, "SizeOnly"},
                    GeometryCase{{"-geometry", "+50+60"}, {50, 60, 640, 480}, "PositionOnly"}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

// An X server started without -noreset (as xvfb-run starts it) resets whenever its last client
// leaves, and refuses connections for a moment while it does. The viewer's display check must
// not be that last client just before GLUT connects: every one of many starts opens its window.
TEST(ResettingServerTest, EveryStartOpensItsWindow) {
    x11test::ChildProcess server(
        "/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "640x480x24", "-nolisten", "tcp"});
    const std::optional<std::string> number =
        server.waitForLine([](const std::string&) { return true; }, startTimeout);
    ASSERT_TRUE(number) << "Xvfb did not start";
    const std::string display = ":" + *number;
    constexpr int starts = 100;
    int failed = 0;
    std::string firstErrors;
    for (int start = 0; start < starts; ++start) {
        Launch launch;
        launch.display = DisplayChoice::named;
        launch.displayName = display;
        const Finished finished = runViewer({"--frames", "1"}, launch);
        if (!exitedWith(finished.status, 0)) {
            if (failed++ == 0) {
                firstErrors = describe(finished.status) + ": " + finished.errors;
            }
        }
    }
    EXPECT_EQ(failed, 0) << "of " << starts << " starts; the first: " << firstErrors;
}

// --mode: the frame follows the layout; the space key still goes on from entry 0.
struct ModeCase {
    const char* mode;
    bool (*frame)(const Image&);
    const char* name;
};

// Test names show the mode string, not the bytes of the case.
void PrintTo(const ModeCase& modeCase, std::ostream* out) {
    *out << modeCase.mode;
}

class ModeOptionTest : public ViewerTest, public testing::WithParamInterface<ModeCase> {
  protected:
    void SetUp() override {
        arguments = {"--mode", GetParam().mode};
        ViewerTest::SetUp();
    }
};

TEST_P(ModeOptionTest, StartsWithThatLayoutsFrameAndSpaceGoesOnThroughTheList) {
    waitForPicture(GetParam().frame, "start");
    const std::optional<std::string> line = pressSpace();
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "reinitialize Framebuffer Object to rgba=8t depth=24t");
    waitForPicture(showsSingleTargetFrameWithDepth, "after-space");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ModeOptionTest,
    testing::Values(
        ModeCase{"rgba=16t depth=24t", showsSingleTargetFrameWithDepth, "HalfFloat"},
        ModeCase{"rgba=8t", showsSingleTargetFrameWithoutDepth, "NoDepth"},
        // Four color attachments but no stencil: still the single-target frame.
        ModeCase{"rgba=4x8t depth=24t", showsSingleTargetFrameWithDepth, "NoStencil"},
        ModeCase{"rgba=4x16t depth=24t stencil=t", showsMultipleTargetFrame, "MultipleTarget"},
        // 2D attachments, drawn with normalised coordinates: the same pictures.
        ModeCase{"rgba=16t depth=24t target=2d", showsSingleTargetFrameWithDepth, "HalfFloat2d"},
        ModeCase{"rgba=4x16t depth=24t stencil=t target=2d", showsMultipleTargetFrame,
                 "MultipleTarget2d"}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

} // namespace e2e
