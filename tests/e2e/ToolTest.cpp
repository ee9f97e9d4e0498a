// The quorlith binary as a command-line tool: what --help, --version and bad arguments print
// and return, the line it gives when there is no display, --frames ending it, --mode choosing
// the frame, and the report and the tour, whose files are read back and probed.
#include "ViewerFixture.h"

#include "GlContext.h"
#include "Json.h"
#include "Png.h"
#include "TemporaryDirectory.h"

#include <GL/freeglut.h>
#include <X11/keysym.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

namespace fs = std::filesystem;
using quorlith::JsonValue;

// A tour takes a second per layout plus the saving; a slow machine gets ample room.
constexpr Seconds tourTimeout{180};

// The ten layouts as the tour and the report list them, with what llvmpipe reports as the
// internal formats of color attachment 0 and of the depth attachment, and the frame each shows.
struct Layout {
    const char* mode;
    const char* colorFormat;
    const char* depthFormat; // null: no depth attachment
    bool (*frame)(const Image&);
};
const Layout layouts[] = {
    {"rgb=8t depth=32t", "0x8051", "0x81A7", showsSingleTargetFrameWithDepth},
    {"rgba=8t depth=24t", "0x8058", "0x81A6", showsSingleTargetFrameWithDepth},
    {"rgba=16t depth=24t", "0x881A", "0x81A6", showsSingleTargetFrameWithDepth},
    {"rgba=32t depth=24t", "0x8814", "0x81A6", showsSingleTargetFrameWithDepth},
    {"rgba=8t", "0x8058", nullptr, showsSingleTargetFrameWithoutDepth},
    {"rgba=16t", "0x881A", nullptr, showsSingleTargetFrameWithoutDepth},
    {"rgba=32t", "0x8814", nullptr, showsSingleTargetFrameWithoutDepth},
    {"rgba=4x8t depth=24t stencil=t", "0x8058", "0x84F9", showsMultipleTargetFrame},
    {"rgba=4x16t depth=24t stencil=t", "0x881A", "0x84F9", showsMultipleTargetFrame},
    {"rgba=4x32t depth=24t stencil=t", "0x8814", "0x84F9", showsMultipleTargetFrame},
};

// What DISPLAY the program gets: the test display's, none, one nobody answers, or `name`.
enum class DisplayChoice { test, unset, dead, named };
// Nothing listens here: the test display comes from -displayfd, which picks low numbers.
constexpr char deadDisplay[] = ":1999";

struct Finished {
    x11test::ExitStatus status;
    std::string output; ///< standard output
    std::string errors; ///< standard error
};

std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// How runViewer starts the binary, beyond its arguments.
struct Launch {
    DisplayChoice display = DisplayChoice::test;
    Seconds timeout = startTimeout;
    std::string displayName;              ///< DISPLAY, for DisplayChoice::named
    std::string shellSetUp;               ///< shell commands before the start (ulimit, export)
    std::vector<std::string> launcher;    ///< a program that runs the binary (setpriv ...)
    std::string binary = QUORLITH_BINARY; ///< the program run
};

// Runs the binary to its end. Standard error goes to a file in a private directory, through a
// shell, so that it can be told apart from standard output; `env` sets or removes DISPLAY.
Finished runViewer(const std::vector<std::string>& arguments, const Launch& launch) {
    const testsupport::TemporaryDirectory scratch("quorlith-stderr-");
    const fs::path errorFile = scratch / "stderr";
    std::vector<std::string> command = {"-c",
                                        launch.shellSetUp + "\nf=$1; shift; exec \"$@\" 2>\"$f\"",
                                        "sh", errorFile.string(), "env"};
    if (launch.display == DisplayChoice::unset) {
        command.push_back("-u");
        command.push_back("DISPLAY");
    } else if (launch.display == DisplayChoice::dead) {
        command.push_back(std::string("DISPLAY=") + deadDisplay);
    } else if (launch.display == DisplayChoice::named) {
        command.push_back("DISPLAY=" + launch.displayName);
    }
    command.insert(command.end(), launch.launcher.begin(), launch.launcher.end());
    command.push_back(launch.binary);
    command.insert(command.end(), arguments.begin(), arguments.end());
    x11test::ChildProcess child("/bin/sh", command);
    Finished finished;
    finished.status = child.waitForExit(launch.timeout);
    finished.output = child.output();
    finished.errors = readFile(errorFile);
    return finished;
}

Finished runViewer(const std::vector<std::string>& arguments, DisplayChoice display,
                   Seconds timeout = startTimeout) {
    Launch launch;
    launch.display = display;
    launch.timeout = timeout;
    return runViewer(arguments, launch);
}

bool exitedWith(const x11test::ExitStatus& status, int code) {
    return status.exited && status.code == code;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The row of the report table for entry `index`, or "" if there is none.
std::string reportRow(const std::string& output, int index, const std::string& mode) {
    const std::string start = (index < 10 ? " " : "") + std::to_string(index) + "  " + mode + " ";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0) {
            return line;
        }
    }
    return "";
}

// The value of a line of the report's or the probe's header ("window system  EGL"), or "".
std::string headerValue(const std::string& output, const std::string& name) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(name + "  ", 0) == 0) {
            return line.substr(line.find_first_not_of(' ', name.size()));
        }
    }
    return "";
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A row without its last column (the build time, which differs from run to run).
std::string withoutLastColumn(const std::string& row) {
    return row.substr(0, row.rfind(' '));
}

// The contexts the report and the probe build in: GLUT's window where the display answers,
// else EGL with no window at all.
struct ToolContextCase {
    DisplayChoice display;
    const char* windowSystem;
    const char* name;
};
const ToolContextCase toolContexts[] = {
    {DisplayChoice::test, "GLX", "a display"},
    {DisplayChoice::unset, "EGL", "DISPLAY unset"},
    {DisplayChoice::dead, "EGL", "a display that does not answer"},
};

std::string hexFormat(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

// Share of a region (fractions, y from the top) whose pixels pass `test`.
double regionShare(const quorlith::RgbImage& picture, double x0, double y0, double x1, double y1,
                   const std::function<bool(const Image::Color&)>& test) {
    Image image;
    static_cast<quorlith::RgbImage&>(image) = picture;
    const int x = static_cast<int>(x0 * image.width);
    const int y = static_cast<int>(y0 * image.height);
    const int w = static_cast<int>(x1 * image.width) - x;
    const int h = static_cast<int>(y1 * image.height) - y;
    return static_cast<double>(image.countPixels(x, y, w, h, test)) / (w * h);
}

// Where a frame shows an attachment: fractions of the window, y from the top.
struct QuadPlace {
    double x0, y0, x1, y1;
};

// The largest difference of any channel's mean over a grid of cells of the attachment and of
// the window's quad that shows it.
double largestCellDifference(const Image& attachment, const Image& window, const QuadPlace& quad) {
    constexpr int columns = 8;
    constexpr int rows = 6;
    double largest = 0.0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto mean = [&](const Image& image, double x0, double y0, double x1, double y1) {
                const double w = (x1 - x0) / columns;
                const double h = (y1 - y0) / rows;
                const int x = static_cast<int>((x0 + column * w) * image.width);
                const int y = static_cast<int>((y0 + row * h) * image.height);
                return image.meanColor(x, y, static_cast<int>(w * image.width),
                                       static_cast<int>(h * image.height));
            };
            const Image::Color a = mean(attachment, 0.0, 0.0, 1.0, 1.0);
            const Image::Color b = mean(window, quad.x0, quad.y0, quad.x1, quad.y1);
            largest =
                std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    }
    return largest;
}

bool isBlack(const Image::Color& c) {
    return std::max({c.r, c.g, c.b}) < 0.02;
}
bool isWhite(const Image::Color& c) {
    return std::min({c.r, c.g, c.b}) > 0.97;
}
bool isRed(const Image::Color& c) {
    return c.r > 0.9 && c.g < 0.1 && c.b < 0.1;
}
bool isBlue(const Image::Color& c) {
    return c.b > 0.9 && c.r < 0.1 && c.g < 0.1;
}

std::optional<Image> readImage(const fs::path& path) {
    std::optional<quorlith::RgbImage> picture = quorlith::readPng(path.string());
    if (!picture) {
        return std::nullopt;
    }
    Image image;
    static_cast<quorlith::RgbImage&>(image) = std::move(*picture);
    return image;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Command line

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
         {"--profile takes compatibility or core", "\"Core\""}},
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
        {{"--tour", "out", "--report", "--profile", "core"},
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
TEST(CommandLineEndToEndTest, FailsWhenWhatItPrintsIsLost) {
    const struct {
        const char* redirection;
        const char* error;
    } outputs[] = {
        {"exec >/dev/full", "ERROR: could not write to standard output: No space left on device\n"},
        {"exec >&-", "ERROR: could not write to standard output: it is closed\n"},
    };
    for (const auto& output : outputs) {
        const std::vector<std::vector<std::string>> commands = {{"--help"},
                                                                {"--version"},
                                                                {"--report"},
                                                                {"--report", "--json"},
                                                                {"--explain", "rgba=8t"},
                                                                {"--explain", "rgba=8t", "--json"}};
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : "") + " after " +
                         output.redirection);
            Launch launch;
            launch.shellSetUp = output.redirection;
            const Finished finished = runViewer(command, launch);
            EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
            EXPECT_EQ(finished.errors, output.error);
        }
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

// ---------------------------------------------------------------------------------------------
// Report

TEST(ReportEndToEndTest, ListsTheGlAndEveryLayoutCompleteWithTheFormatsTheGlReports) {
    for (const ToolContextCase& context : toolContexts) {
        SCOPED_TRACE(context.name);
        const Finished finished = runViewer({"--report"}, context.display);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
        EXPECT_EQ(finished.errors, "");
        const std::string& report = finished.output;
        EXPECT_EQ(headerValue(report, "window system"), context.windowSystem) << report;
        EXPECT_EQ(headerValue(report, "OpenGL profile"), "compatibility") << report;
        EXPECT_EQ(report.rfind("Quorlith " QUORLITH_VERSION " capability report\n", 0), 0u)
            << report;
        for (const char* line : {"\nOpenGL version ", "\nOpenGL vendor ", "\nOpenGL renderer ",
                                 "\nGL_MAX_DRAW_BUFFERS ", "\nGL_MAX_COLOR_ATTACHMENTS_EXT ",
                                 "\nGL_MAX_RECTANGLE_TEXTURE_SIZE_ARB ",
                                 "\nGL_MAX_RENDERBUFFER_SIZE_EXT ", "\nGL_MAX_SAMPLES_EXT "}) {
            EXPECT_TRUE(contains(report, line)) << line;
        }
        EXPECT_TRUE(contains(report, "llvmpipe"));
        // No start-up banner: the report is all it prints.
        EXPECT_FALSE(contains(report, "OpenGL version: "));
        for (int index = 0; index < 10; ++index) {
            const Layout& layout = layouts[index];
            SCOPED_TRACE(layout.mode);
            const std::string row = reportRow(report, index, layout.mode);
            ASSERT_NE(row, "") << report;
            EXPECT_TRUE(contains(row, " complete ")) << row;
            EXPECT_TRUE(contains(row, std::string(" ") + layout.colorFormat + " GL_")) << row;
            if (layout.depthFormat != nullptr) {
                EXPECT_TRUE(contains(row, std::string(" ") + layout.depthFormat + " GL_")) << row;
            } else {
                EXPECT_FALSE(contains(row, "GL_DEPTH")) << row;
            }
        }
    }
}

// --report --mode: the given layout first, built from its string alone and labelled with its
// canonical string; the ten rows follow exactly as without it.
TEST(ReportEndToEndTest, ReportsTheModeLayoutFirstAndTheTenAsWithoutIt) {
    const Finished plain = runViewer({"--report"}, DisplayChoice::unset);
    const Finished finished =
        runViewer({"--report", "--mode", "rgba=2x16t depth=16t"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
    EXPECT_EQ(finished.errors,
              "quorlith: --mode \"rgba=2x16t depth=16t\" builds rgba=2x16t depth=16t\n");
    const std::vector<std::string> lines = linesOf(finished.output);
    const auto given = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(" -  rgba=2x16t depth=16t ", 0) == 0;
    });
    ASSERT_NE(given, lines.end()) << finished.output;
    EXPECT_TRUE(contains(*given, " complete     2     0x881A GL_RGBA16F 0x81A5 GL_")) << *given;
    ASSERT_NE(given + 1, lines.end());
    EXPECT_EQ((given + 1)->rfind(" 0  ", 0), 0u) << "the given layout comes first";
    for (int index = 0; index < 10; ++index) {
        const std::string row = reportRow(finished.output, index, layouts[index].mode);
        ASSERT_NE(row, "") << index;
        EXPECT_EQ(withoutLastColumn(row),
                  withoutLastColumn(reportRow(plain.output, index, layouts[index].mode)));
    }
}

// --report --profile core: the same layouts in a core-profile context (freeglut's where a
// display answers, else EGL's), every one complete, no build printing a line, the profile named.
TEST(ReportEndToEndTest, InACoreProfileEveryLayoutIsCompleteAndNoBuildPrintsALine) {
    for (const ToolContextCase& context : {toolContexts[0], toolContexts[1]}) {
        SCOPED_TRACE(context.name);
        const Finished finished = runViewer({"--report", "--profile", "core"}, context.display);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
        EXPECT_EQ(finished.errors, "");
        const std::string& report = finished.output;
        EXPECT_EQ(report.rfind("Quorlith " QUORLITH_VERSION " capability report\n", 0), 0u)
            << report;
        EXPECT_EQ(headerValue(report, "OpenGL profile"), "core");
        EXPECT_TRUE(contains(headerValue(report, "OpenGL version"), "Core Profile")) << report;
        EXPECT_EQ(headerValue(report, "window system"), context.windowSystem);
        for (int index = 0; index < 10; ++index) {
            const std::string row = reportRow(report, index, layouts[index].mode);
            ASSERT_NE(row, "") << layouts[index].mode << "\n" << report;
            EXPECT_TRUE(contains(row, " complete ")) << row;
            EXPECT_TRUE(contains(row, std::string(" ") + layouts[index].colorFormat + " GL_"))
                << row;
        }
        const std::size_t multisampled = report.find("\nmultisampled layouts");
        ASSERT_NE(multisampled, std::string::npos) << report;
        int multisampledRows = 0;
        for (const std::string& line : linesOf(report.substr(multisampled))) {
            if (contains(line, " samples=")) {
                ++multisampledRows;
                EXPECT_TRUE(contains(line, " complete ")) << line;
            }
        }
        EXPECT_GE(multisampledRows, 2);
        // Any line a build printed is shown under its row, after a bar.
        EXPECT_FALSE(contains(report, "    | ")) << report;
    }
}

// --report --json: the report's document on standard output and nothing else there; every row
// says it was rebuilt as the space key does, so the first keeps the start layout's four color
// attachments, where --fresh builds it from its string alone with one.
TEST(ReportEndToEndTest, JsonIsTheDocumentAndFreshBuildsEachRowFromItsStringAlone) {
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "--fresh" : "as the space key");
        std::vector<std::string> arguments = {"--report", "--json"};
        if (fresh) {
            arguments.push_back("--fresh");
        }
        const Finished finished = runViewer(arguments, DisplayChoice::unset);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
        EXPECT_EQ(finished.errors, "");
        const std::optional<JsonValue> json = quorlith::parseJson(finished.output);
        ASSERT_TRUE(json) << finished.output;
        ASSERT_NE(json->find("modes"), nullptr);
        const std::vector<JsonValue>& modes = json->find("modes")->array;
        ASSERT_EQ(modes.size(), 10u);
        EXPECT_EQ(json->find("multisampleModes")->array.size(), 2u);
        EXPECT_EQ(json->find("windowPictures")->kind, JsonValue::Kind::null);
        for (const JsonValue& mode : modes) {
            EXPECT_EQ(mode.find("built")->string, fresh ? "fresh" : "rebuilt");
            EXPECT_TRUE(mode.find("complete")->boolean) << mode.find("mode")->string;
        }
        EXPECT_EQ(modes[0].find("mode")->string, "rgb=8t depth=32t");
        EXPECT_EQ(modes[0].find("colorAttachments")->number, fresh ? 1 : 4);
    }
}

// ---------------------------------------------------------------------------------------------
// Probe

class ProbeEndToEndTest : public testing::Test {
  protected:
    const testsupport::TemporaryDirectory scratch{"quorlith-probe-"};
};

// The verdicts, as the table's summary, probe.json and probe.md name them.
const char* const verdictNames[] = {"complete and working", "complete but wrong",
                                    "built with an adjustment", "incomplete",
                                    "not supported: extension missing"};

TEST_F(ProbeEndToEndTest, PrintsTheMatrixWritesProbeJsonAndMdAndShowsProgressOnStandardError) {
    for (const ToolContextCase& context : toolContexts) {
        SCOPED_TRACE(context.name);
        const fs::path directory = scratch / context.windowSystem / "probe";
        const Finished finished = runViewer({"--probe", directory.string()}, context.display);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
        const std::string& table = finished.output;
        EXPECT_EQ(
            table.rfind("Quorlith " QUORLITH_VERSION " probe: what this GL renders into\n", 0), 0u)
            << table;
        EXPECT_EQ(headerValue(table, "window system"), context.windowSystem);
        EXPECT_EQ(headerValue(table, "OpenGL profile"), "compatibility");
        for (const char* matrix : {"\ncolor format x count\n", "\ncolor format x samples\n",
                                   "\ndepth x stencil, beside rgba=8t\n",
                                   "\nsamples x depth-stencil, beside rgba=8t\n"}) {
            EXPECT_TRUE(contains(table, matrix)) << matrix;
        }

        const std::optional<JsonValue> json =
            quorlith::parseJson(readFile(directory / "probe.json"));
        ASSERT_TRUE(json) << "probe.json is not JSON";
        ASSERT_TRUE(json->find("gl") != nullptr && json->find("gl")->find("windowSystem"));
        EXPECT_EQ(json->find("gl")->find("windowSystem")->string, context.windowSystem);
        const JsonValue* probed = json->find("layouts");
        ASSERT_TRUE(probed != nullptr);
        const std::vector<JsonValue>& layoutsProbed = probed->array;
        ASSERT_GT(layoutsProbed.size(), 100u);

        // A progress line per layout on standard error, in the order of the file, and nothing
        // else there.
        const std::vector<std::string> progress = linesOf(finished.errors);
        ASSERT_EQ(progress.size(), layoutsProbed.size()) << finished.errors;
        const std::string total = "/" + std::to_string(layoutsProbed.size()) + "] ";
        const std::string markdown = readFile(directory / "probe.md");
        const std::vector<std::string> tableLines = linesOf(table);
        for (std::size_t i = 0; i < layoutsProbed.size(); ++i) {
            const JsonValue& layout = layoutsProbed[i];
            ASSERT_TRUE(layout.find("mode") && layout.find("verdict") && layout.find("readback"));
            const std::string& mode = layout.find("mode")->string;
            EXPECT_EQ(progress[i], "[" + std::to_string(i + 1) + total + mode);
            // The table's row and the file's say the same.
            const std::string number = std::to_string(i + 1);
            const std::string rowStart =
                std::string(4 - number.size(), ' ') + number + "  " + mode + " ";
            bool rowFound = false;
            for (const std::string& line : tableLines) {
                if (line.rfind(rowStart, 0) == 0) {
                    rowFound = true;
                    EXPECT_TRUE(contains(line, "  " + layout.find("verdict")->string + "  "))
                        << line;
                }
            }
            EXPECT_TRUE(rowFound) << rowStart;
            EXPECT_TRUE(contains(markdown, "| " + number + " | `" + mode + "` | " +
                                               layout.find("verdict")->string + " |"))
                << mode;
        }

        // The summary counts the layouts of each verdict, in the table, the JSON and the
        // Markdown alike; on llvmpipe none reads back wrong and nothing is missing.
        const JsonValue* summary = json->find("summary");
        ASSERT_TRUE(summary != nullptr);
        for (const char* verdict : verdictNames) {
            const auto count = std::count_if(
                layoutsProbed.begin(), layoutsProbed.end(),
                [verdict](const JsonValue& l) { return l.find("verdict")->string == verdict; });
            ASSERT_TRUE(summary->find(verdict) != nullptr) << verdict;
            EXPECT_EQ(summary->find(verdict)->number, static_cast<double>(count)) << verdict;
            EXPECT_EQ(headerValue(table, std::string("  ") + verdict), std::to_string(count))
                << verdict;
            EXPECT_TRUE(contains(markdown, std::string("| ") + verdict + " | " +
                                               std::to_string(count) + " |"))
                << verdict;
        }
        EXPECT_GT(summary->find("complete and working")->number, 100);
        EXPECT_EQ(summary->find("complete but wrong")->number, 0);
        EXPECT_EQ(summary->find("not supported: extension missing")->number, 0);
        EXPECT_TRUE(contains(table, "\nprobe: " + (directory / "probe.json").string() + ", " +
                                        (directory / "probe.md").string() + "\n"));
    }
}

// A probe.json that cannot be written (a directory stands at its name) leaves probe.md to be
// written all the same; the failure is named with its reason, only the file written is named as
// written, and the probe fails. A link planted at probe.md is replaced, not written through.
// --probe DIR --json: standard output holds the document the probe writes as probe.json and
// nothing else; the progress and the paths written go to standard error.
TEST_F(ProbeEndToEndTest, JsonOnStandardOutputIsTheDocumentItWrites) {
    const fs::path directory = scratch / "json";
    const Finished finished =
        runViewer({"--probe", directory.string(), "--json"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
    // Compared whole, shown only by its size when it differs: it is thousands of lines.
    const std::string written = readFile(directory / "probe.json");
    EXPECT_TRUE(finished.output == written)
        << finished.output.size() << " bytes printed, " << written.size() << " written";
    ASSERT_TRUE(quorlith::parseJson(finished.output));
    EXPECT_TRUE(contains(finished.errors, "\nprobe: " + (directory / "probe.json").string() + ", " +
                                              (directory / "probe.md").string() + "\n"))
        << finished.errors;
}

TEST_F(ProbeEndToEndTest, TriesEachFileNamesEachFailureAndWritesThroughNoLink) {
    const fs::path directory = scratch / "probe";
    fs::create_directories(directory / "probe.json" / "occupied");
    const fs::path victim = scratch / "victim";
    { std::ofstream(victim) << "untouched"; }
    fs::create_symlink(victim, directory / "probe.md");

    const Finished finished = runViewer({"--probe", directory.string()}, DisplayChoice::unset);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
    EXPECT_TRUE(contains(finished.errors,
                         "quorlith: cannot write " + (directory / "probe.json").string() + ": "))
        << finished.errors;
    EXPECT_TRUE(contains(finished.output, "\nprobe: " + (directory / "probe.md").string() + "\n"))
        << finished.output;
    EXPECT_EQ(readFile(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(directory / "probe.md"));
    EXPECT_TRUE(contains(readFile(directory / "probe.md"), "| verdict |"));
}

// --probe --profile core: the plan in a core-profile context with no X at all; on llvmpipe
// nothing reads back wrong and nothing is missing there either.
TEST_F(ProbeEndToEndTest, InACoreProfileWithoutXEveryLayoutIsWhatItIsInCompatibility) {
    const fs::path compatibility = scratch / "compatibility";
    const fs::path core = scratch / "core";
    const Finished plain = runViewer({"--probe", compatibility.string()}, DisplayChoice::unset);
    const Finished finished =
        runViewer({"--probe", core.string(), "--profile", "core"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(plain.status, 0)) << describe(plain.status);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    EXPECT_EQ(headerValue(finished.output, "OpenGL profile"), "core");
    EXPECT_EQ(headerValue(finished.output, "window system"), "EGL");
    const std::optional<JsonValue> expected =
        quorlith::parseJson(readFile(compatibility / "probe.json"));
    const std::optional<JsonValue> json = quorlith::parseJson(readFile(core / "probe.json"));
    ASSERT_TRUE(expected && json && expected->find("layouts") && json->find("layouts"));
    const std::vector<JsonValue>& compatibilityLayouts = expected->find("layouts")->array;
    const std::vector<JsonValue>& coreLayouts = json->find("layouts")->array;
    ASSERT_EQ(coreLayouts.size(), compatibilityLayouts.size());
    for (std::size_t i = 0; i < coreLayouts.size(); ++i) {
        const std::string& mode = coreLayouts[i].find("mode")->string;
        ASSERT_EQ(mode, compatibilityLayouts[i].find("mode")->string);
        EXPECT_EQ(coreLayouts[i].find("verdict")->string,
                  compatibilityLayouts[i].find("verdict")->string)
            << mode;
    }
    EXPECT_EQ(json->find("summary")->find("complete but wrong")->number, 0);
    EXPECT_EQ(json->find("summary")->find("not supported: extension missing")->number, 0);
}

// ---------------------------------------------------------------------------------------------
// Explain

TEST(ExplainEndToEndTest, SaysHowAStringIsReadWithoutAnyDisplayOrGl) {
    const Finished finished =
        runViewer({"--explain", "rgba=16x8t detph=24t"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    EXPECT_EQ(finished.errors, "");
    for (const char* part :
         {"mode string \"rgba=16x8t detph=24t\"\n", "token 1  rgba=16x8t\n",
          "16 half-float RGBA textures", "token 2  detph=24t\n", "did you mean \"depth\""}) {
        EXPECT_TRUE(contains(finished.output, part)) << part << "\n" << finished.output;
    }
    const std::string last = "\ncanonical: rgba=16x16t\n";
    EXPECT_EQ(finished.output.rfind(last), finished.output.size() - last.size()) << finished.output;
}

// ---------------------------------------------------------------------------------------------
// Tour

// A contact-sheet label as the tour must draw it: `text` in GLUT's 9 x 15 font, white on black,
// its baseline 6 pixels above the strip's bottom and 4 pixels in, drawn in this test's own GL
// window and read back with rows from the top.
Image expectedLabel(const std::string& text, int width, int height) {
    testgl::openWindow();
    testgl::resetState();
    glMatrixMode(GL_PROJECTION);
    glOrtho(0.0, testgl::windowWidth, 0.0, testgl::windowHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glRasterPos2i(4, 6);
    glutBitmapString(GLUT_BITMAP_9_BY_15, reinterpret_cast<const unsigned char*>(text.c_str()));
    const std::vector<testgl::Rgba> pixels = testgl::readPixels(0, 0, width, height);
    testgl::resetState();
    Image label;
    label.width = width;
    label.height = height;
    label.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const testgl::Rgba& pixel =
                pixels[static_cast<std::size_t>(height - 1 - y) * width + x];
            for (int c = 0; c < 3; ++c) {
                label.rgb[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(std::lround(pixel[c] * 255.0f));
            }
        }
    }
    return label;
}

// Pixels of the block of `sheet` from (left, top) that are text in one of it and `label` and
// not in the other. A bitmap font is drawn exactly, so only a different text (a wrong digit,
// another mode string) or a moved one differs.
int pixelsUnlikeLabel(const Image& sheet, int left, int top, const Image& label) {
    int unlike = 0;
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            unlike += isWhite(sheet.pixel(left + x, top + y)) != isWhite(label.pixel(x, y));
        }
    }
    return unlike;
}

class TourTest : public testing::Test {
  protected:
    const testsupport::TemporaryDirectory scratch{"quorlith-tour-"};
    const fs::path directory = scratch / "tour";
};

TEST_F(TourTest, SavesEveryLayoutsWindowAndAttachmentsTheContactSheetAndTheReport) {
    const Finished finished =
        runViewer({"--tour", directory.string()}, DisplayChoice::test, tourTimeout);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
    EXPECT_EQ(finished.errors, "");

    // Progress, in list order, before the report.
    std::size_t at = 0;
    for (int index = 0; index < 10; ++index) {
        const std::string progress =
            "[" + std::to_string(index + 1) + "/10] " + layouts[index].mode + "\n";
        const std::size_t found = finished.output.find(progress, at);
        ASSERT_NE(found, std::string::npos) << progress << finished.output;
        at = found + progress.size();
    }
    EXPECT_NE(finished.output.find("capability report", at), std::string::npos);
    EXPECT_TRUE(contains(finished.output,
                         "contact sheet: " + (directory / "contact-sheet.png").string() + "\n"));

    // The report as JSON agrees with the table the tour printed.
    const std::optional<JsonValue> json = quorlith::parseJson(readFile(directory / "report.json"));
    ASSERT_TRUE(json) << "report.json is not JSON";
    const JsonValue* gl = json->find("gl");
    ASSERT_TRUE(gl != nullptr && gl->find("renderer") != nullptr);
    EXPECT_TRUE(contains(finished.output, gl->find("renderer")->string));
    ASSERT_TRUE(gl->find("GL_MAX_DRAW_BUFFERS") != nullptr);
    EXPECT_GE(gl->find("GL_MAX_DRAW_BUFFERS")->number, 4);
    const JsonValue* modes = json->find("modes");
    ASSERT_TRUE(modes != nullptr);
    ASSERT_EQ(modes->array.size(), 10u);
    EXPECT_TRUE(contains(readFile(directory / "report.md"), "| 2 | `rgba=16t depth=24t` |"));
    // The multisampled layouts, as --report has them, with the samples the GL made.
    const JsonValue* multisampled = json->find("multisampleModes");
    ASSERT_TRUE(multisampled != nullptr);
    ASSERT_EQ(multisampled->array.size(), 2u);
    for (const JsonValue& mode : multisampled->array) {
        ASSERT_TRUE(mode.find("colorSamples") != nullptr);
        EXPECT_EQ(mode.find("colorSamples")->number, 4) << mode.find("mode")->string;
    }
    EXPECT_TRUE(contains(finished.output, "multisampled layouts")) << finished.output;
    EXPECT_TRUE(contains(readFile(directory / "report.md"), "## Multisampled layouts"));

    std::vector<Image> windows;
    for (int index = 0; index < 10; ++index) {
        const Layout& layout = layouts[index];
        SCOPED_TRACE(layout.mode);
        const JsonValue& mode = modes->array[index];
        for (const char* key :
             {"index", "mode", "complete", "status", "colorAttachments", "colorInternalFormat",
              "depthInternalFormat", "buildMilliseconds", "lines"}) {
            EXPECT_TRUE(mode.find(key) != nullptr) << key;
        }
        ASSERT_TRUE(mode.find("depthInternalFormat") != nullptr);
        EXPECT_EQ(mode.find("index")->number, index);
        EXPECT_EQ(mode.find("mode")->string, layout.mode);
        EXPECT_TRUE(mode.find("complete")->boolean);
        EXPECT_EQ(mode.find("status")->string, "GL_FRAMEBUFFER_COMPLETE_EXT");
        EXPECT_EQ(hexFormat(mode.find("colorInternalFormat")->number), layout.colorFormat);
        const std::string row = reportRow(finished.output, index, layout.mode);
        EXPECT_TRUE(contains(row, layout.colorFormat)) << row;
        if (layout.depthFormat != nullptr) {
            EXPECT_EQ(hexFormat(mode.find("depthInternalFormat")->number), layout.depthFormat);
            EXPECT_TRUE(contains(row, layout.depthFormat)) << row;
        } else {
            EXPECT_EQ(mode.find("depthInternalFormat")->kind, JsonValue::Kind::null);
        }
        EXPECT_GT(mode.find("buildMilliseconds")->number, 0.0);
        EXPECT_EQ(mode.find("lines")->kind, JsonValue::Kind::array);

        // The window, as its frame shows it.
        const fs::path name = directory / ("mode-" + std::to_string(index));
        std::optional<Image> window = readImage(name.string() + ".png");
        ASSERT_TRUE(window);
        EXPECT_EQ(window->width, viewerWidth);
        EXPECT_EQ(window->height, viewerHeight);
        EXPECT_TRUE(layout.frame(*window)) << describeLayout(*window);
        windows.push_back(*window);

        // One image per color attachment the object holds, at the attachments' size; the
        // teapot lit in the middle of the shaded one (without depth, its far side shows through
        // in dark patches), black around it.
        const int colorCount = static_cast<int>(mode.find("colorAttachments")->number);
        EXPECT_GE(colorCount, 1);
        EXPECT_FALSE(fs::exists(name / ("color-" + std::to_string(colorCount) + ".png")));
        for (int k = 0; k < colorCount; ++k) {
            const std::optional<Image> color =
                readImage(name / ("color-" + std::to_string(k) + ".png"));
            ASSERT_TRUE(color) << k;
            EXPECT_EQ(color->width, 1024);
            EXPECT_EQ(color->height, 768);
        }
        const std::optional<Image> shaded = readImage(name / "color-0.png");
        ASSERT_TRUE(shaded);
        EXPECT_GT(regionShare(*shaded, 0.42, 0.42, 0.58, 0.58, isLit), 0.3);
        EXPECT_GT(regionShare(*shaded, 0.0, 0.0, 0.15, 0.15, isBlack), 0.99);
        // The window shows color attachment 0 scaled into a quad, so the two agree cell by
        // cell (on llvmpipe within 0.02, and 0.07 where the multiple-target frame's caption
        // lies over the quad); saved upside down they differ by 0.05 and 0.14.
        const bool multipleTarget = layout.frame == showsMultipleTargetFrame;
        const QuadPlace quad =
            multipleTarget ? QuadPlace{0.0, 0.0, 0.333, 0.5} : QuadPlace{0.0, 0.25, 0.5, 0.75};
        EXPECT_LT(largestCellDifference(*shaded, *window, quad), multipleTarget ? 0.1 : 0.035);
        if (multipleTarget) {
            // The stencil planes: red on the teapot, blue around it.
            const std::optional<Image> planes = readImage(name / "color-3.png");
            ASSERT_TRUE(planes);
            EXPECT_GT(regionShare(*planes, 0.45, 0.45, 0.55, 0.55, isRed), 0.9);
            EXPECT_GT(regionShare(*planes, 0.0, 0.0, 0.15, 0.15, isBlue), 0.99);
        }

        // Depth as grey: the cleared 1.0 white around the teapot's nearer grey.
        EXPECT_EQ(fs::exists(name / "depth.png"), layout.depthFormat != nullptr);
        if (layout.depthFormat != nullptr) {
            const std::optional<Image> depth = readImage(name / "depth.png");
            ASSERT_TRUE(depth);
            EXPECT_EQ(depth->width, 1024);
            EXPECT_EQ(depth->height, 768);
            EXPECT_GT(regionShare(*depth, 0.0, 0.0, 0.15, 0.15, isWhite), 0.99);
            EXPECT_GT(regionShare(*depth, 0.45, 0.45, 0.55, 0.55,
                                  [](const Image::Color& c) {
                                      return c.r > 0.5 && c.r < 0.97 && c.r == c.g && c.g == c.b;
                                  }),
                      0.9);
        }
    }
    ASSERT_EQ(windows.size(), 10u);

    // The contact sheet: five columns of half-size windows, each above a labelled strip, in
    // list order (a tile's mean color is its window's).
    const std::optional<Image> sheet = readImage(directory / "contact-sheet.png");
    ASSERT_TRUE(sheet);
    constexpr int gap = 4;
    constexpr int labelHeight = 20;
    const int tileWidth = viewerWidth / 2;
    const int tileHeight = viewerHeight / 2;
    EXPECT_EQ(sheet->width, 5 * (tileWidth + gap) + gap);
    EXPECT_EQ(sheet->height, 2 * (tileHeight + labelHeight + gap) + gap);
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(layouts[index].mode);
        const int left = gap + (index % 5) * (tileWidth + gap);
        const int top = gap + (index / 5) * (tileHeight + labelHeight + gap);
        const Image::Color tile = sheet->meanColor(left, top, tileWidth, tileHeight);
        const Image::Color whole = windows[index].meanColor(0, 0, viewerWidth, viewerHeight);
        EXPECT_NEAR(tile.r, whole.r, 0.01);
        EXPECT_NEAR(tile.g, whole.g, 0.01);
        EXPECT_NEAR(tile.b, whole.b, 0.01);
        // The label: white text on black, longer for longer mode strings; its text the entry's
        // number and mode string.
        const int textPixels =
            sheet->countPixels(left, top + tileHeight, tileWidth, labelHeight, isWhite);
        EXPECT_GT(textPixels, 15 * static_cast<int>(std::strlen(layouts[index].mode)));
        const std::string text = std::to_string(index) + "  " + layouts[index].mode;
        EXPECT_EQ(pixelsUnlikeLabel(*sheet, left, top + tileHeight,
                                    expectedLabel(text, tileWidth, labelHeight)),
                  0)
            << "the label does not read \"" << text << "\"";
    }
}

// ---------------------------------------------------------------------------------------------
// The tour's files under bad conditions

namespace {

// What a tour left: every PNG under its final name must read back whole; temporaries are the
// hidden names.
struct TourFiles {
    std::vector<fs::path> pictures;
    std::vector<fs::path> broken;      ///< PNGs that do not read back
    std::vector<fs::path> temporaries; ///< hidden files left behind
};

TourFiles tourFiles(const fs::path& directory) {
    TourFiles files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
        if (entry.is_symlink() || !entry.is_regular_file()) {
            continue;
        }
        const fs::path& path = entry.path();
        if (path.filename().string().front() == '.') {
            files.temporaries.push_back(path);
        } else if (path.extension() == ".png") {
            files.pictures.push_back(path);
            if (!quorlith::readPng(path.string())) {
                files.broken.push_back(path);
            }
        }
    }
    return files;
}

std::string listOf(const std::vector<fs::path>& paths) {
    std::string text;
    for (const fs::path& path : paths) {
        text += path.string() + "\n";
    }
    return text;
}

// The lines of `text` that do not start with any of `allowed`.
std::vector<std::string> otherLines(const std::string& text,
                                    const std::vector<std::string>& allowed) {
    std::vector<std::string> others;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (std::none_of(allowed.begin(), allowed.end(),
                         [&](const std::string& start) { return line.rfind(start, 0) == 0; })) {
            others.push_back(line);
        }
    }
    return others;
}

Finished tour(const fs::path& directory, const std::string& shellSetUp = "",
              const std::vector<std::string>& launcher = {}) {
    Launch launch;
    launch.timeout = tourTimeout;
    launch.shellSetUp = shellSetUp;
    launch.launcher = launcher;
    return runViewer({"--tour", directory.string()}, launch);
}

// A file-size limit of 20 KiB (prlimit counts bytes; a shell's ulimit counts blocks whose size
// depends on the shell): the window pictures (about 13 KB) and the reports fit, most color
// attachments and the contact sheet (30 to 50 KB) do not. Mesa's shader cache, which would meet
// the limit first, is off.
const std::vector<std::string> sizeLimit = {"prlimit", "--fsize=20480", "--"};
constexpr char noShaderCache[] = "export MESA_SHADER_CACHE_DISABLE=true";

} // namespace

TEST_F(TourTest, RefusesADirectoryAnotherTourIsWriting) {
    x11test::ChildProcess first(QUORLITH_BINARY, {"--tour", directory.string()});
    ASSERT_TRUE(first.waitForLineStartingWith("[1/10] ", startTimeout)) << first.output();
    const Finished second = runViewer({"--tour", directory.string()}, DisplayChoice::test);
    EXPECT_TRUE(exitedWith(second.status, 1)) << describe(second.status);
    EXPECT_EQ(second.output, "");
    EXPECT_EQ(second.errors, "quorlith: cannot write the tour into " + directory.string() +
                                 ": another quorlith is writing into it\n");
    const x11test::ExitStatus status = first.waitForExit(tourTimeout);
    EXPECT_TRUE(exitedWith(status, 0)) << describe(status);
    const TourFiles files = tourFiles(directory);
    EXPECT_GE(files.pictures.size(), 40u);
    EXPECT_TRUE(files.broken.empty()) << listOf(files.broken);
}

TEST_F(TourTest, AFailedRerunLeavesEveryFileWholeAndNamesEachFailure) {
    ASSERT_TRUE(exitedWith(tour(directory).status, 0));
    const std::string firstReport = readFile(directory / "report.json");

    // Writes past the limit fail with EFBIG, as on a full disk, instead of ending the process.
    const Finished rerun =
        tour(directory, std::string("trap '' XFSZ; ") + noShaderCache, sizeLimit);
    EXPECT_TRUE(exitedWith(rerun.status, 1)) << describe(rerun.status);
    const TourFiles files = tourFiles(directory);
    EXPECT_TRUE(files.broken.empty()) << listOf(files.broken);
    EXPECT_TRUE(files.temporaries.empty()) << listOf(files.temporaries);

    // Each failure is named with its reason; the last line sums up.
    const std::string cannotWrite = "quorlith: cannot write " + directory.string() + "/";
    for (const std::string name :
         {"contact-sheet.png", "mode-0/color-0.png", "mode-7/color-1.png"}) {
        EXPECT_TRUE(contains(rerun.errors, cannotWrite + name + ": File too large\n"))
            << name << rerun.errors;
    }
    EXPECT_TRUE(otherLines(rerun.errors, {cannotWrite}) ==
                std::vector<std::string>{"quorlith: the tour could not save every file"})
        << rerun.errors;
    // Only the paths of what was written: the reports, not the contact sheet.
    EXPECT_FALSE(contains(rerun.output, "contact sheet: ")) << rerun.output;
    EXPECT_TRUE(contains(rerun.output, "report: " + (directory / "report.json").string() + ", " +
                                           (directory / "report.md").string() + "\n"))
        << rerun.output;
    EXPECT_NE(readFile(directory / "report.json"), firstReport);
    EXPECT_TRUE(quorlith::parseJson(readFile(directory / "report.json")));
}

// A small tmpfs mounted on a directory for one test, detached when the object ends; mounted()
// is false (and why() says why) where the test may not mount one.
class SmallDisk {
  public:
    SmallDisk(const fs::path& path, const char* size) : path(path) {
        fs::create_directories(path);
        const std::string options = std::string("size=") + size + ",mode=0755";
        if (mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0) {
            isMounted = true;
        } else {
            reason = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (isMounted) {
            umount2(path.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return isMounted; }
    const std::string& why() const { return reason; }

  private:
    fs::path path;
    bool isMounted = false;
    std::string reason;
};

// A disk that fills up during the tour: the first layouts' files fit in 512 KiB, the rest (about
// 2 MB in all) do not.
TEST_F(TourTest, AFullDiskLeavesNoPartOfAFileAndSaysWhy) {
    const SmallDisk disk(directory, "512k");
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.why();
    }
    const Finished finished = tour(directory);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
    const TourFiles files = tourFiles(directory);
    EXPECT_FALSE(files.pictures.empty());
    EXPECT_TRUE(files.broken.empty()) << listOf(files.broken);
    EXPECT_TRUE(files.temporaries.empty()) << listOf(files.temporaries);
    // Each failure is the full disk, named; the last line sums up.
    const std::vector<std::string> failures =
        otherLines(finished.errors, {"quorlith: the tour could not save every file"});
    EXPECT_FALSE(failures.empty());
    for (const std::string& line : failures) {
        EXPECT_EQ(line.rfind("quorlith: cannot write " + directory.string() + "/", 0), 0u) << line;
        EXPECT_TRUE(contains(line, ": No space left on device")) << line;
    }
    // A path is printed only for a file that was written whole.
    std::istringstream lines(finished.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("contact sheet: ", 0) == 0) {
            EXPECT_TRUE(quorlith::readPng(line.substr(15))) << line;
        } else if (line.rfind("report: ", 0) == 0) {
            std::istringstream paths(line.substr(8));
            for (std::string path; std::getline(paths >> std::ws, path, ',');) {
                EXPECT_TRUE(fs::file_size(path) > 0) << path;
            }
        }
    }
}

TEST_F(TourTest, KilledInTheMiddleOfAWriteLeavesNoPartOfAFile) {
    // SIGXFSZ ends the process inside the first write past the limit.
    const Finished killed = tour(directory, noShaderCache, sizeLimit);
    EXPECT_TRUE(killed.status.signaled && killed.status.signal == SIGXFSZ)
        << describe(killed.status);
    const TourFiles files = tourFiles(directory);
    EXPECT_EQ(files.pictures, std::vector<fs::path>{directory / "mode-0.png"});
    EXPECT_TRUE(files.broken.empty()) << listOf(files.broken);
    EXPECT_TRUE(files.temporaries.empty()) << listOf(files.temporaries);
}

// A Ctrl-C in the middle of a write, made to land there by strace: it sends SIGINT on the
// sixth write(2), which is inside the tour's second file (the first is the progress line).
TEST_F(TourTest, InterruptedInTheMiddleOfAWriteLeavesNoPartOfAFile) {
    if (std::system("strace -qq -o /dev/null true") != 0) {
        GTEST_SKIP() << "strace cannot trace here";
    }
    const Finished interrupted =
        tour(directory, noShaderCache,
             {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=write", "-e",
              "inject=write:signal=INT:when=6", "--"});
    // strace ends itself with the signal that ended the traced program.
    EXPECT_TRUE(interrupted.status.signaled && interrupted.status.signal == SIGINT)
        << describe(interrupted.status) << interrupted.errors;
    const TourFiles files = tourFiles(directory);
    EXPECT_FALSE(files.pictures.empty());
    EXPECT_TRUE(files.broken.empty()) << listOf(files.broken);
    EXPECT_TRUE(files.temporaries.empty()) << listOf(files.temporaries);
}

TEST_F(TourTest, WritesThroughNoLinkPlantedInItsDirectory) {
    const testsupport::TemporaryDirectory elsewhere;
    const fs::path victim = elsewhere / "victim";
    std::ofstream(victim) << "keep me\n";
    fs::create_directories(elsewhere / "victims");
    fs::create_directories(directory / "mode-1");
    fs::create_symlink(victim, directory / "report.json");
    fs::create_symlink(victim, directory / "mode-1" / "color-0.png");
    fs::create_symlink(elsewhere / "victims", directory / "mode-0");
    // As root, a layout's directory that another user owns is refused too.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        fs::create_directories(directory / "mode-3");
        ASSERT_EQ(chown((directory / "mode-3").c_str(), 65534, 65534), 0);
    }

    const Finished finished = tour(directory);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
    EXPECT_EQ(readFile(victim), "keep me\n");
    EXPECT_TRUE(fs::is_empty(elsewhere / "victims"));
    // A link under a file's name is replaced by the file; a linked directory is refused.
    EXPECT_FALSE(fs::is_symlink(directory / "report.json"));
    EXPECT_TRUE(quorlith::parseJson(readFile(directory / "report.json")));
    EXPECT_FALSE(fs::is_symlink(directory / "mode-1" / "color-0.png"));
    EXPECT_TRUE(quorlith::readPng((directory / "mode-1" / "color-0.png").string()));
    EXPECT_TRUE(contains(finished.errors, "quorlith: cannot write into " +
                                              (directory / "mode-0").string() +
                                              ": it is a symbolic link\n"))
        << finished.errors;
    if (asRoot) {
        EXPECT_TRUE(contains(finished.errors, "quorlith: cannot write into " +
                                                  (directory / "mode-3").string() +
                                                  ": it belongs to another user (uid 65534)\n"))
            << finished.errors;
        EXPECT_TRUE(fs::is_empty(directory / "mode-3"));
    }
}

TEST_F(TourTest, RefusesADirectoryAnotherUserOwns) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a directory to another user";
    }
    // Refused before the run, with nothing printed and nothing written.
    fs::create_directories(directory);
    ASSERT_EQ(chown(directory.c_str(), 65534, 65534), 0);
    const Finished top = tour(directory);
    EXPECT_TRUE(exitedWith(top.status, 1)) << describe(top.status);
    EXPECT_EQ(top.output, "");
    EXPECT_EQ(top.errors, "quorlith: cannot write the tour into " + directory.string() +
                              ": it belongs to another user (uid 65534)\n");
}

TEST_F(TourTest, RefusesADirectoryItCannotWriteBeforeTheRun) {
    // Root writes anywhere; nobody cannot write into root's directory.
    Launch launch;
    launch.timeout = tourTimeout;
    if (geteuid() == 0) {
        launch.launcher = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        // Nobody may pass through the private scratch directory to reach the tour's, and runs a
        // copy of the program there: the build may lie in a directory only root can enter (a
        // clone into mktemp -d), where a sanitized program could not even read itself to
        // symbolize a report.
        fs::permissions(scratch.path(), fs::perms::others_exec, fs::perm_options::add);
        launch.binary = (scratch / "quorlith").string();
        fs::copy_file(QUORLITH_BINARY, launch.binary);
    }
    fs::create_directories(directory);
    fs::permissions(directory, fs::perms::owner_all | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
    if (geteuid() != 0) {
        fs::permissions(directory, fs::perms::owner_write, fs::perm_options::remove);
    }
    const Finished finished = runViewer({"--tour", directory.string()}, launch);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status) << finished.errors;
    EXPECT_EQ(finished.output, "");
    EXPECT_EQ(finished.errors, "quorlith: cannot write the tour into " + directory.string() +
                                   ": Permission denied\n");
}

TEST_F(TourTest, RemovesAnEarlierToursPicturesOfLayoutsItCannotBuild) {
    ASSERT_TRUE(exitedWith(tour(directory).status, 0));
    // Without float textures the half and full float layouts are incomplete.
    const Finished rerun = tour(directory, "export MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_float");
    EXPECT_TRUE(exitedWith(rerun.status, 1)) << describe(rerun.status);
    const std::optional<JsonValue> json = quorlith::parseJson(readFile(directory / "report.json"));
    ASSERT_TRUE(json);
    int incomplete = 0;
    for (const JsonValue& mode : json->find("modes")->array) {
        const fs::path pictures =
            directory / ("mode-" + std::to_string(static_cast<int>(mode.find("index")->number)));
        SCOPED_TRACE(pictures.string());
        EXPECT_TRUE(fs::exists(pictures.string() + ".png"));
        if (mode.find("complete")->boolean) {
            EXPECT_TRUE(fs::exists(pictures / "color-0.png"));
            continue;
        }
        ++incomplete;
        EXPECT_TRUE(fs::is_empty(pictures)) << listOf({fs::directory_iterator(pictures), {}});
    }
    EXPECT_EQ(incomplete, 6);
}

// A tour without --mode after one with it: the earlier given layout's pictures go, since the
// report no longer describes them.
TEST_F(TourTest, RemovesAnEarlierToursGivenLayoutWhenItHasNone) {
    ASSERT_TRUE(exitedWith(runViewer({"--tour", directory.string(), "--mode", "rgba=2x8t"},
                                     DisplayChoice::test, tourTimeout)
                               .status,
                           0));
    ASSERT_TRUE(fs::exists(directory / "mode-given" / "color-1.png"));
    const Finished rerun = tour(directory);
    EXPECT_TRUE(exitedWith(rerun.status, 0)) << describe(rerun.status) << rerun.errors;
    EXPECT_FALSE(fs::exists(directory / "mode-given.png"));
    EXPECT_FALSE(fs::exists(directory / "mode-given"));
    EXPECT_TRUE(fs::exists(directory / "mode-0.png"));
}

// --tour --mode: the given layout first, as mode-given.png and mode-given/, its tile labelled with
// its canonical string; the ten follow as without it.
TEST_F(TourTest, ToursTheModeLayoutFirstAndTheTenAsWithoutIt) {
    const Finished finished =
        runViewer({"--tour", directory.string(), "--mode", "depth=16t rgba=2x16t"},
                  DisplayChoice::test, tourTimeout);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
    EXPECT_EQ(finished.errors,
              "quorlith: --mode \"depth=16t rgba=2x16t\" builds rgba=2x16t depth=16t\n");
    const std::size_t given = finished.output.find("[given] rgba=2x16t depth=16t\n");
    ASSERT_NE(given, std::string::npos) << finished.output;
    EXPECT_LT(given, finished.output.find("[1/10] "));

    const std::optional<Image> window = readImage(directory / "mode-given.png");
    ASSERT_TRUE(window);
    EXPECT_TRUE(showsSingleTargetFrameWithDepth(*window)) << describeLayout(*window);
    for (const char* file : {"color-0.png", "color-1.png", "depth.png"}) {
        const std::optional<Image> attachment = readImage(directory / "mode-given" / file);
        ASSERT_TRUE(attachment) << file;
        EXPECT_EQ(attachment->width, 1024) << file;
    }
    EXPECT_FALSE(fs::exists(directory / "mode-given" / "color-2.png"));

    const std::optional<JsonValue> json = quorlith::parseJson(readFile(directory / "report.json"));
    ASSERT_TRUE(json && json->find("modes"));
    const std::vector<JsonValue>& modes = json->find("modes")->array;
    ASSERT_EQ(modes.size(), 11u);
    ASSERT_TRUE(modes[0].find("given") && modes[0].find("mode"));
    EXPECT_TRUE(modes[0].find("given")->boolean);
    EXPECT_EQ(modes[0].find("mode")->string, "rgba=2x16t depth=16t");
    EXPECT_EQ(modes[0].find("colorAttachments")->number, 2);
    // Entry 0 is built from the start layout, as without --mode: it keeps its four attachments.
    EXPECT_EQ(modes[1].find("mode")->string, layouts[0].mode);
    EXPECT_FALSE(modes[1].find("given")->boolean);
    EXPECT_EQ(modes[1].find("colorAttachments")->number, 4);

    // Eleven tiles: the given layout's first, then entry 0's.
    const std::optional<Image> sheet = readImage(directory / "contact-sheet.png");
    ASSERT_TRUE(sheet);
    constexpr int gap = 4;
    constexpr int labelHeight = 20;
    const int tileWidth = viewerWidth / 2;
    const int tileHeight = viewerHeight / 2;
    EXPECT_EQ(sheet->height, 3 * (tileHeight + labelHeight + gap) + gap);
    const struct {
        int tile;
        std::string label;
    } labels[] = {{0, "given  rgba=2x16t depth=16t"}, {1, std::string("0  ") + layouts[0].mode}};
    for (const auto& l : labels) {
        const int left = gap + l.tile * (tileWidth + gap);
        EXPECT_EQ(pixelsUnlikeLabel(*sheet, left, gap + tileHeight,
                                    expectedLabel(l.label, tileWidth, labelHeight)),
                  0)
            << "the label does not read \"" << l.label << "\"";
    }
}

} // namespace e2e
