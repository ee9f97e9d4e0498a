// quorlith --tour DIR: every layout's window and attachments, the contact sheet and the report,
// read back and probed; and the tour's files under bad conditions (a full disk, a kill, a link,
// another tour, another user's directory).
#include "ToolRun.h"

#include "LayeredPictures.h"

namespace e2e {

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
    // The layered targets' section, after the multisampled one.
    EXPECT_LT(finished.output.find("multisampled layouts"),
              finished.output.find("layered targets"));
    EXPECT_TRUE(contains(readFile(directory / "report.md"), "## Layered targets"));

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
    // Two rows of windows, and one of the layered targets.
    EXPECT_EQ(sheet->height, 3 * (tileHeight + labelHeight + gap) + gap);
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

    // The layered targets: the report's rows, each picture as drawn, and their row of the sheet
    // below the windows', each tile labelled with its mode string.
    const JsonValue* layered = json->find("layeredTargets");
    ASSERT_TRUE(layered != nullptr);
    ASSERT_EQ(layered->array.size(), 3u);
    const struct {
        const char* mode;
        int layers;
        int levels;
        std::function<void(const Image&, int size)> drawn;
    } targets[] = {
        {"rgba=8t target=cube", 6, 1, layeredtest::expectCubeCross},
        {"rgba=8t target=2darray layers=4", 4, 1,
         [](const Image& picture, int size) { layeredtest::expectArrayStrip(picture, size, 4); }},
        {"rgba=8t target=2d levels=all", 1, 9, layeredtest::expectMipChain},
    };
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(targets[index].mode);
        const JsonValue& target = layered->array[index];
        for (const char* key : {"mode", "complete", "colorInternalFormat", "size", "layers",
                                "levels", "picture", "shows", "lines"}) {
            ASSERT_TRUE(target.find(key) != nullptr) << key;
        }
        EXPECT_EQ(target.find("mode")->string, targets[index].mode);
        EXPECT_TRUE(target.find("complete")->boolean);
        EXPECT_EQ(hexFormat(target.find("colorInternalFormat")->number), "0x8058");
        EXPECT_EQ(target.find("layers")->number, targets[index].layers);
        EXPECT_EQ(target.find("levels")->number, targets[index].levels);
        const std::string picture = "layered-" + std::to_string(index) + ".png";
        EXPECT_EQ(target.find("picture")->string, picture);
        EXPECT_TRUE(
            contains(readFile(directory / "report.md"), "[" + picture + "](" + picture + ")"));

        const std::optional<Image> image = readImage(directory / picture);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width, viewerWidth);
        EXPECT_EQ(image->height, viewerHeight);
        targets[index].drawn(*image, static_cast<int>(target.find("size")->number));

        const int left = gap + index * (tileWidth + gap);
        const int top = gap + 2 * (tileHeight + labelHeight + gap);
        const Image::Color tile = sheet->meanColor(left, top, tileWidth, tileHeight);
        const Image::Color whole = image->meanColor(0, 0, viewerWidth, viewerHeight);
        EXPECT_NEAR(tile.r, whole.r, 0.01);
        EXPECT_NEAR(tile.g, whole.g, 0.01);
        EXPECT_NEAR(tile.b, whole.b, 0.01);
        EXPECT_EQ(pixelsUnlikeLabel(*sheet, left, top + tileHeight,
                                    expectedLabel(targets[index].mode, tileWidth, labelHeight)),
                  0)
            << "the label does not read \"" << targets[index].mode << "\"";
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

// The tour's files are saved, but its table and the paths it names are lost on a full device:
// a failure, as for every command whose product is partly what it prints.
TEST_F(TourTest, FailsWhenWhatItPrintsIsLost) {
    Launch launch;
    launch.shellSetUp = "exec >/dev/full";
    launch.timeout = tourTimeout;
    const Finished finished = runViewer({"--tour", directory.string()}, launch);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
    EXPECT_TRUE(contains(finished.errors, "ERROR: could not write to standard output: No space "
                                          "left on device\n"))
        << finished.errors;
    EXPECT_TRUE(fs::exists(directory / "report.json"));
}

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

// The report is two files: with only report.json written (a directory stands at report.md's
// name) the tour has not saved what it makes, names the one it could not write and only the
// path of the one it wrote, and fails.
TEST_F(TourTest, FailsWhenOnlyOneOfTheReportsIsWritten) {
    fs::create_directories(directory / "report.md");
    const Finished finished = tour(directory);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
    EXPECT_TRUE(contains(finished.errors,
                         "quorlith: cannot write " + (directory / "report.md").string() + ": "))
        << finished.errors;
    EXPECT_TRUE(contains(finished.errors, "quorlith: the tour could not save every file\n"))
        << finished.errors;
    EXPECT_TRUE(contains(finished.output, "report: " + (directory / "report.json").string() + "\n"))
        << finished.output;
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

    // Eleven tiles of windows: the given layout's first, then entry 0's.
    const std::optional<Image> sheet = readImage(directory / "contact-sheet.png");
    ASSERT_TRUE(sheet);
    constexpr int gap = 4;
    constexpr int labelHeight = 20;
    const int tileWidth = viewerWidth / 2;
    const int tileHeight = viewerHeight / 2;
    // Three rows of windows, and one of the layered targets.
    EXPECT_EQ(sheet->height, 4 * (tileHeight + labelHeight + gap) + gap);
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
