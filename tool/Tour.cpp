// The tour: each layout of modeList in turn, rebuilt as the space key rebuilds it and drawn for
// at least a second so the frame-rate text has settled; then its window and every attachment
// saved as PNG; then a cube map, an array and a mip chain drawn and saved as pictures; and at
// the end a contact sheet of the ten windows and the three pictures, and the report.
//
//   DIR/mode-N.png               the window, N = entry 0..9
//   DIR/mode-N/color-K.png       color attachment K, float values clamped to 0..1 as on screen
//   DIR/mode-N/depth.png         the depth attachment as grey (layouts with one)
//   DIR/mode-given.png, DIR/mode-given/   the same for the --mode layout, toured first
//   DIR/layered-N.png            the layered targets, N = row 0..2 of their section: a cube
//                                map's faces as a cross, an array's layers as a strip, a mip
//                                chain's levels side by side (TourTargets.h)
//   DIR/contact-sheet.png        the window images at half size, each labelled with its mode,
//                                and a row of the layered pictures below them
//   DIR/report.json, report.md   the report of the builds the tour made, with the multisampled
//                                layouts as --report has them and the layered targets
//
// Every file is written whole or not at all, through a directory opened without following
// links and locked for the run (OutputFiles.h); a picture an earlier tour left that this one
// does not make is removed (the --mode layout's too, when this tour has none). Each failure is
// named with its reason, and the paths printed at the end are those of the files written.
#include "Tour.h"

#include "Console.h"
#include "Pictures.h"
#include "Report.h"
#include "SaveFile.h"
#include "Tables.h"
#include "TourTargets.h"
#include "Viewer.h"

#include <quorlith/Layout.h>

#include "OutputFiles.h"
#include "Png.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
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
// The label's baseline and left edge in the strip, in pixels.
constexpr int labelX = 4;
constexpr int labelBaseline = 6;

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

// One picture of the contact sheet and the text of its label strip.
struct Tile {
    const RgbImage* picture;
    std::string label;
};

// The pictures at half size in a grid of sheetColumns, each above a strip with its label; each
// section of tiles starts a row of its own. Every picture has the size of the first.
RgbImage contactSheet(const std::vector<std::vector<Tile>>& sections) {
    const int tileWidth = sections.front().front().picture->width / 2;
    const int tileHeight = sections.front().front().picture->height / 2;
    int rows = 0;
    for (const std::vector<Tile>& section : sections) {
        rows += (static_cast<int>(section.size()) + sheetColumns - 1) / sheetColumns;
    }
    RgbImage sheet = backgroundPicture(sheetColumns * (tileWidth + sheetGap) + sheetGap,
                                       rows * (tileHeight + labelHeight + sheetGap) + sheetGap);
    int firstRow = 0;
    for (const std::vector<Tile>& section : sections) {
        const int count = static_cast<int>(section.size());
        for (int i = 0; i < count; ++i) {
            const int left = sheetGap + (i % sheetColumns) * (tileWidth + sheetGap);
            const int top =
                sheetGap + (firstRow + i / sheetColumns) * (tileHeight + labelHeight + sheetGap);
            paste(sheet, halfSize(*section[i].picture), left, top);
            paste(sheet, renderLabel(section[i].label, tileWidth), left, top + tileHeight);
        }
        firstRow += (count + sheetColumns - 1) / sheetColumns;
    }
    return sheet;
}

// The window pictures' tiles, each labelled with its entry and mode string.
std::vector<Tile> windowTiles(const std::vector<RgbImage>& windows, const Report& report) {
    std::vector<Tile> tiles;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const ModeRecord& mode = report.modes[i];
        const std::string number = mode.given ? "given" : std::to_string(mode.index);
        tiles.push_back({&windows[i], number + "  " + mode.mode});
    }
    return tiles;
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

RgbImage captureTourFrame() {
    // Backup: the overlay's text and counters. Set up: the placeholder, and a last update in
    // the future, so that the overlay keeps the text this frame.
    char liveText[sizeof fpsText];
    std::memcpy(liveText, fpsText, sizeof fpsText);
    const int liveFrameCount = fpsFrameCount;
    const int liveLastUpdateTime = fpsLastUpdateTime;
    std::snprintf(fpsText, sizeof fpsText, "%s", frameRatePlaceholder);
    fpsLastUpdateTime = std::numeric_limits<int>::max();
    drawFrame();
    // Restore.
    std::memcpy(fpsText, liveText, sizeof fpsText);
    fpsFrameCount = liveFrameCount;
    fpsLastUpdateTime = liveLastUpdateTime;
    RgbImage window = readBackBuffer(windowWidth, windowHeight);
    glutSwapBuffers();
    countSwappedFrame();
    return window;
}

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
    report.windowPictures = std::string("the frame-rate label of each window picture shows \"") +
                            frameRatePlaceholder + "\", not the rate";
    std::vector<RgbImage> windows;
    bool saved = true;
    // Shows the layout the object now holds, then saves its window and attachments as `name`.
    const auto showAndSave = [&](const std::string& name) {
        showFor(showMilliseconds);
        windows.push_back(captureTourFrame());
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

    // The layered targets: each picture the size of a window picture, so that they share the
    // contact sheet's tiles; a blank tile stands for a picture that could not be made.
    const std::vector<LayeredShot> shots = drawLayeredTargets(windowWidth, windowHeight);
    const RgbImage blank = backgroundPicture(windowWidth, windowHeight);
    std::vector<Tile> layeredTiles;
    for (const LayeredShot& shot : shots) {
        report.layeredTargets.push_back(shot.record);
        layeredTiles.push_back({shot.picture ? &*shot.picture : &blank, shot.record.build.mode});
        if (shot.picture) {
            saved = savePicture(*root, shot.record.picture, *shot.picture) && saved;
        } else {
            std::fprintf(stderr, "quorlith: %s not saved: the framebuffer is not complete\n",
                         printable(root->pathOf(shot.record.picture)).c_str());
            removeStale(*root, shot.record.picture);
            saved = false;
        }
    }

    // Each file is tried, whatever happened to the one before.
    const bool sheetSaved = savePicture(*root, "contact-sheet.png",
                                        contactSheet({windowTiles(windows, report), layeredTiles}));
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
