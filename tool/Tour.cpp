// The tour: each layout of modeList in turn, rebuilt as the space key rebuilds it and drawn for
// at least a second so the frame-rate text has settled; then its window and every attachment
// saved as PNG, and at the end a contact sheet of the ten windows and the report.
//
//   DIR/mode-N.png               the window, N = entry 0..9
//   DIR/mode-N/color-K.png       color attachment K, float values clamped to 0..1 as on screen
//   DIR/mode-N/depth.png         the depth attachment as grey (layouts with one)
//   DIR/mode-given.png, DIR/mode-given/   the same for the --mode layout, toured first
//   DIR/contact-sheet.png        the window images at half size, each labelled with its mode
//   DIR/report.json, report.md   the report of the builds the tour made, with the multisampled
//                                layouts as --report has them
//
// Every file is written whole or not at all, through a directory opened without following
// links and locked for the run (OutputFiles.h); a picture an earlier tour left that this one
// does not make is removed (the --mode layout's too, when this tour has none). Each failure is
// named with its reason, and the paths printed at the end are those of the files written.
#include "Tour.h"

#include "Console.h"
#include "Report.h"
#include "SaveFile.h"
#include "Tables.h"
#include "Viewer.h"

#include <quorlith/Layout.h>

#include "OutputFiles.h"
#include "Png.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

using quorlith::RgbImage;

// Long enough for the 50 ms frame-rate text to show a steady rate.
constexpr int showMilliseconds = 1000;

// The contact sheet: columns of half-size window images, each above its label strip.
constexpr int sheetColumns = 5;
constexpr int sheetGap = 4;
constexpr int labelHeight = 20;
constexpr std::uint8_t sheetBackground = 48;
// The label's baseline and left edge in the strip, in pixels.
constexpr int labelX = 4;
constexpr int labelBaseline = 6;

// Pixels read from GL, bottom row first, as a picture with rows from the top.
RgbImage imageFromGlRows(int width, int height, const std::vector<std::uint8_t>& rows,
                         int channels) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        const std::size_t source = static_cast<std::size_t>(height - 1 - y) * width * channels;
        const std::size_t target = static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                image.rgb[target + x * 3 + c] = rows[source + x * channels + c % channels];
            }
        }
    }
    return image;
}

// The bottom `height` rows of the window's back buffer, `width` wide.
RgbImage readBackBuffer(int width, int height) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 3);
    // Backup: read buffer and pixel-pack state.
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // Restore.
    glPopClientAttrib();
    glPopAttrib();
    return imageFromGlRows(width, height, rows, 3);
}

// Draws frames, handling window events, until `milliseconds` have passed.
void showFor(int milliseconds) {
    const int start = glutGet(GLUT_ELAPSED_TIME);
    while (glutGet(GLUT_ELAPSED_TIME) - start < milliseconds) {
        glutMainLoopEvent();
        onDisplay();
    }
}

// One more frame, read back before it is swapped.
RgbImage captureFrame() {
    drawFrame();
    RgbImage window = readBackBuffer(windowWidth, windowHeight);
    glutSwapBuffers();
    countSwappedFrame();
    return window;
}

// White text on black, `width` x labelHeight, drawn in the back buffer and read back.
RgbImage renderLabel(const std::string& text, int width) {
    // Backup: everything, the matrices included.
    glPushAttrib(allAttributeGroups);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    // Set up: flat white text in window pixels.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, windowWidth, 0.0, windowHeight, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1.0f, 1.0f, 1.0f);
    glRasterPos2i(labelX, labelBaseline);
    glutBitmapString(GLUT_BITMAP_9_BY_15, reinterpret_cast<const unsigned char*>(text.c_str()));
    RgbImage label = readBackBuffer(width, labelHeight);

    // Restore.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    return label;
}

RgbImage halfSize(const RgbImage& image) {
    RgbImage half;
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.rgb.resize(static_cast<std::size_t>(half.width) * half.height * 3);
    const auto at = [&](int x, int y, int c) {
        return image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
    };
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                half.rgb[(static_cast<std::size_t>(y) * half.width + x) * 3 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

void paste(RgbImage& into, const RgbImage& piece, int left, int top) {
    for (int y = 0; y < piece.height && top + y < into.height; ++y) {
        const int width = std::min(piece.width, into.width - left);
        std::copy_n(&piece.rgb[static_cast<std::size_t>(y) * piece.width * 3], width * 3,
                    &into.rgb[(static_cast<std::size_t>(top + y) * into.width + left) * 3]);
    }
}

// The window images at half size in a grid, each above a strip with its entry and mode string.
RgbImage contactSheet(const std::vector<RgbImage>& windows, const Report& report) {
    const int tileWidth = windows.front().width / 2;
    const int tileHeight = windows.front().height / 2;
    const int count = static_cast<int>(windows.size());
    const int rows = (count + sheetColumns - 1) / sheetColumns;
    RgbImage sheet;
    sheet.width = sheetColumns * (tileWidth + sheetGap) + sheetGap;
    sheet.height = rows * (tileHeight + labelHeight + sheetGap) + sheetGap;
    sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, sheetBackground);
    for (int i = 0; i < count; ++i) {
        const int left = sheetGap + (i % sheetColumns) * (tileWidth + sheetGap);
        const int top = sheetGap + (i / sheetColumns) * (tileHeight + labelHeight + sheetGap);
        paste(sheet, halfSize(windows[i]), left, top);
        const ModeRecord& mode = report.modes[i];
        const std::string number = mode.given ? "given" : std::to_string(mode.index);
        paste(sheet, renderLabel(number + "  " + mode.mode, tileWidth), left, top + tileHeight);
    }
    return sheet;
}

bool savePicture(const quorlith::OutputDirectory& directory, const std::string& name,
                 const RgbImage& image) {
    return saveFile(directory, name,
                    [&image](std::FILE* file) { return quorlith::writePng(image, file); });
}

// Removes a file of an earlier tour that this one does not write, so that no picture stands
// beside a report that does not describe it; true if none is left.
bool removeStale(const quorlith::OutputDirectory& directory, const std::string& name) {
    const std::string failure = directory.removeFile(name);
    if (!failure.empty()) {
        std::fprintf(stderr, "quorlith: cannot remove the earlier %s: %s\n",
                     printable(directory.pathOf(name)).c_str(), failure.c_str());
        return false;
    }
    return true;
}

// Every attachment of the object as PNG in `directory`, and no other picture an earlier tour
// left there; false if one could not be read, written or removed.
bool saveAttachments(const quorlith::OutputDirectory& directory) {
    const int width = static_cast<int>(framebuffer.width());
    const int height = static_cast<int>(framebuffer.height());
    bool saved = true;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 3);
    // An attachment of an incomplete (or never created) framebuffer cannot be read; its file
    // from an earlier tour goes.
    const auto save = [&](bool read, const std::string& name, int channels) {
        if (!read) {
            std::fprintf(stderr, "quorlith: %s not saved: the framebuffer is not complete\n",
                         printable(directory.pathOf(name)).c_str());
            removeStale(directory, name);
            return false;
        }
        return savePicture(directory, name, imageFromGlRows(width, height, rows, channels));
    };
    const int colorCount = framebuffer.hasColor ? framebuffer.colorAttachmentCount : 0;
    for (int index = 0; index < FramebufferObject::maxColorAttachments; ++index) {
        const std::string name = "color-" + std::to_string(index) + ".png";
        if (index >= colorCount) {
            saved = removeStale(directory, name) && saved;
            continue;
        }
        const bool read =
            framebuffer.readColorAttachment(index, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
        saved = save(read, name, 3) && saved;
    }
    if (framebuffer.hasDepth) {
        const bool read = framebuffer.readDepthAttachment(GL_UNSIGNED_BYTE, rows.data());
        saved = save(read, "depth.png", 1) && saved;
    } else {
        saved = removeStale(directory, "depth.png") && saved;
    }
    return saved;
}

// An earlier tour's pictures of its --mode layout, when this tour has none: mode-given.png and
// the attachments in mode-given/, which goes once empty; true if none is left.
bool removeStaleGivenLayout(const quorlith::OutputDirectory& root) {
    bool removed = removeStale(root, "mode-given.png");
    std::string error;
    const std::unique_ptr<quorlith::OutputDirectory> attachments =
        root.subdirectory("mode-given", error);
    if (attachments == nullptr) {
        std::fprintf(stderr, "quorlith: cannot remove the earlier %s: %s\n",
                     printable(root.pathOf("mode-given")).c_str(), error.c_str());
        return false;
    }
    for (int index = 0; index < FramebufferObject::maxColorAttachments; ++index) {
        removed = removeStale(*attachments, "color-" + std::to_string(index) + ".png") && removed;
    }
    removed = removeStale(*attachments, "depth.png") && removed;
    error = root.removeEmptySubdirectory("mode-given");
    if (!error.empty()) {
        std::fprintf(stderr, "quorlith: cannot remove the earlier %s: %s\n",
                     printable(root.pathOf("mode-given")).c_str(), error.c_str());
        return false;
    }
    return removed;
}

} // namespace

int runTour(const char* directory, const char* givenMode) {
    // Refused before the run, not after it: a directory that cannot take the files.
    std::string error;
    const std::unique_ptr<quorlith::OutputDirectory> root =
        quorlith::OutputDirectory::open(directory, error);
    if (root == nullptr) {
        std::fprintf(stderr, "quorlith: cannot write the tour into %s: %s\n",
                     printable(directory).c_str(), error.c_str());
        return 1;
    }
    quorlith::removeTemporaryFileOnSignal();

    Report report;
    report.gl = queryGlCapabilities("GLX");
    std::vector<RgbImage> windows;
    bool saved = true;
    // Shows the layout the object now holds, then saves its window and attachments as `name`.
    const auto showAndSave = [&](const std::string& name) {
        showFor(showMilliseconds);
        windows.push_back(captureFrame());
        saved = savePicture(*root, name + ".png", windows.back()) && saved;
        const std::unique_ptr<quorlith::OutputDirectory> attachments =
            root->subdirectory(name, error);
        if (attachments == nullptr) {
            std::fprintf(stderr, "quorlith: cannot write into %s: %s\n",
                         printable(root->pathOf(name)).c_str(), error.c_str());
            saved = false;
        } else {
            saved = saveAttachments(*attachments) && saved;
        }
    };
    if (givenMode == nullptr) {
        saved = removeStaleGivenLayout(*root) && saved;
    } else {
        printLine("[given] %s\n", quorlith::parseLayout(givenMode).describe().c_str());
        report.modes.push_back(recordGivenMode(givenMode));
        multipleTargetMode = usesMultipleTargetFrame(givenMode);
        showAndSave("mode-given");
        // The list is toured as without --mode: from the start layout, as the space key does.
        resetFramebuffer(startModeString);
    }
    // The list the space key cycles through; the files are named by the index in this list.
    for (int index = 0; index < modeCount; ++index) {
        const char* mode = modeList[index];
        printLine("[%d/%d] %s\n", index + 1, modeCount, mode);
        modeIndex = index;
        multipleTargetMode = usesMultipleTargetFrame(mode);
        report.modes.push_back(recordMode(index, mode));
        showAndSave("mode-" + std::to_string(index));
    }
    report.multisampleModes = recordModes(multisampleReportModes, multisampleReportModeCount);

    // Each file is tried, whatever happened to the one before.
    const bool sheetSaved = savePicture(*root, "contact-sheet.png", contactSheet(windows, report));
    std::vector<std::string> reports;
    for (const auto& [name, text] :
         {std::pair<std::string, std::string>{"report.json", reportJson(report)},
          {"report.md", reportMarkdown(report)}}) {
        if (saveFile(*root, name, quorlith::textContents(text))) {
            reports.push_back(printable(root->pathOf(name)));
        }
    }
    saved = sheetSaved && reports.size() == 2 && allBuildLinesKept(report) && saved;

    printLine("\n%s\n", reportTable(report).c_str());
    if (sheetSaved) {
        printLine("contact sheet: %s\n", printable(root->pathOf("contact-sheet.png")).c_str());
    }
    if (!reports.empty()) {
        printLine("report: %s\n", reports.size() == 2 ? (reports[0] + ", " + reports[1]).c_str()
                                                      : reports[0].c_str());
    }
    if (!saved) {
        std::fprintf(stderr, "quorlith: the tour could not save every file\n");
    }
    // The table and the files' paths are part of what the tour makes.
    const int printed = printedOutputExitCode();
    return saved && printed == 0 ? 0 : 1;
}
