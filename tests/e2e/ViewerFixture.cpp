// The end-to-end fixture and the frame probes; see ViewerFixture.h.
#include "ViewerFixture.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace e2e {

namespace {

int toPixels(double fraction, int size) {
    return static_cast<int>(std::lround(fraction * size));
}

struct Region {
    const char* name;
    double x0, y0, x1, y1; // fractions of the window, y from the top
};

// Cells of the multiple-render-target frame, inset from the column edges (0.333, 0.666) and
// from the captions near each cell's lower edge.
constexpr Region multipleTargetCells[] = {
    {"top left (shaded teapot)", 0.02, 0.03, 0.31, 0.40},
    {"bottom left (texture coordinates)", 0.02, 0.53, 0.31, 0.88},
    {"top middle (fragment coordinates)", 0.35, 0.03, 0.64, 0.40},
    {"bottom middle (stencil planes)", 0.35, 0.53, 0.64, 0.88},
    {"top right (depth)", 0.69, 0.03, 0.98, 0.40},
};
constexpr Region emptyCell = {"bottom right (empty)", 0.67, 0.5, 1.0, 1.0};

// The single-target frame: images over y 0.25 to 0.75, black above, captions below.
constexpr Region bandAbove = {"band above the images", 0.0, 0.0, 1.0, 0.24};
constexpr Region colorImage = {"color image (left)", 0.02, 0.27, 0.48, 0.73};
constexpr Region depthImage = {"depth image (right)", 0.52, 0.27, 0.98, 0.73};
constexpr Region bandBelow = {"band below the images", 0.0, 0.76, 1.0, 1.0};

// A drawn cell has its teapot or background over far more than this; the cleared window has
// nothing lit at all.
constexpr double drawnShare = 0.03;
constexpr double blackShare = 0.002;

using ColorTest = std::function<bool(const Image::Color&)>;

// Pixels of the region that match, and the region's size in pixels.
int countIn(const Image& image, const Region& region, const ColorTest& matches) {
    const int x = toPixels(region.x0, image.width);
    const int y = toPixels(region.y0, image.height);
    const int w = toPixels(region.x1, image.width) - x;
    const int h = toPixels(region.y1, image.height) - y;
    return w <= 0 || h <= 0 ? 0 : image.countPixels(x, y, w, h, matches);
}
int areaOf(const Image& image, const Region& region) {
    return (toPixels(region.x1, image.width) - toPixels(region.x0, image.width)) *
           (toPixels(region.y1, image.height) - toPixels(region.y0, image.height));
}

double share(const Image& image, const Region& region, const ColorTest& matches) {
    const int area = areaOf(image, region);
    return area <= 0 ? 0.0 : static_cast<double>(countIn(image, region, matches)) / area;
}

double litShare(const Image& image, const Region& region) {
    return share(image, region, isLit);
}

// The cleared depth, 1.0, shows white; the teapot's depth (about 0.8 to 0.95 with the scene's
// near and far planes) a grey below it.
bool isClearedDepth(const Image::Color& c) {
    return std::min({c.r, c.g, c.b}) > 0.97;
}
bool isTeapotDepth(const Image::Color& c) {
    const double high = std::max({c.r, c.g, c.b});
    const double low = std::min({c.r, c.g, c.b});
    return low > 0.5 && high <= 0.97 && high - low < 0.05;
}

// Nearly every pixel of the region within a few levels of the region's mean color.
bool isFlat(const Image& image, const Region& region) {
    const int x = toPixels(region.x0, image.width);
    const int y = toPixels(region.y0, image.height);
    const Image::Color mean = image.meanColor(x, y, toPixels(region.x1, image.width) - x,
                                              toPixels(region.y1, image.height) - y);
    return share(image, region, [&](const Image::Color& c) {
               return std::abs(c.r - mean.r) < 0.02 && std::abs(c.g - mean.g) < 0.02 &&
                      std::abs(c.b - mean.b) < 0.02;
           }) > 0.99;
}

// Lit pixels that are not caption or frame-rate text.
double nonTextShare(const Image& image, const Region& region) {
    return share(image, region, [](const Image::Color& c) { return isLit(c) && !isTextGreen(c); });
}

} // namespace

bool isLit(const Image::Color& c) {
    return std::max({c.r, c.g, c.b}) > 0.12;
}

bool isTextGreen(const Image::Color& c) {
    return c.g > 0.6 && c.r < 0.3 && c.b < 0.3;
}

double litShare(const Image& image, double x0, double y0, double x1, double y1) {
    return litShare(image, Region{"", x0, y0, x1, y1});
}

bool showsSingleTargetFrame(const Image& image) {
    return litShare(image, bandAbove) < blackShare && litShare(image, colorImage) > drawnShare &&
           litShare(image, depthImage) > drawnShare && nonTextShare(image, bandBelow) < blackShare;
}

bool showsSingleTargetFrameWithDepth(const Image& image) {
    return showsSingleTargetFrame(image) && share(image, depthImage, isClearedDepth) > 0.5 &&
           share(image, depthImage, isTeapotDepth) > drawnShare;
}

bool showsSingleTargetFrameWithoutDepth(const Image& image) {
    return showsSingleTargetFrame(image) && isFlat(image, depthImage);
}

bool showsMultipleTargetFrame(const Image& image) {
    for (const Region& cell : multipleTargetCells) {
        if (litShare(image, cell) < drawnShare) {
            return false;
        }
    }
    return nonTextShare(image, emptyCell) < blackShare;
}

// Where each frame's "Depth Attachment" caption lies, with a margin. In the multiple-target
// frame the single-target caption's place is in the empty cell.
constexpr Region singleTargetDepthCaption = {"single-target depth caption", 0.69, 0.76, 0.86, 0.82};
constexpr Region multipleTargetDepthCaption = {"multiple-target depth caption", 0.76, 0.41, 0.92,
                                               0.47};
// The caption's letters cover a few hundred pixels at 640 x 480; a stray pixel is not text.
constexpr int captionPixels = 40;
constexpr int strayPixels = 4;

bool showsSingleTargetCaptions(const Image& image) {
    // Above the images the window stays cleared whatever they show (without a framebuffer
    // object they are flat quads of the current color, which may be the captions' green).
    return countIn(image, singleTargetDepthCaption, isTextGreen) > captionPixels &&
           litShare(image, bandAbove) < blackShare;
}

bool showsMultipleTargetCaptions(const Image& image) {
    return countIn(image, multipleTargetDepthCaption, isTextGreen) > captionPixels &&
           countIn(image, singleTargetDepthCaption, isTextGreen) < strayPixels;
}

std::string describeLayout(const Image& image) {
    std::ostringstream text;
    text << "share of lit pixels:";
    for (const Region& cell : multipleTargetCells) {
        text << " " << cell.name << " " << litShare(image, cell) << ";";
    }
    text << " " << emptyCell.name << " (not text) " << nonTextShare(image, emptyCell) << ";";
    for (const Region& band : {bandAbove, colorImage, depthImage}) {
        text << " " << band.name << " " << litShare(image, band) << ";";
    }
    text << " " << bandBelow.name << " (not text) " << nonTextShare(image, bandBelow);
    return text.str();
}

int teapotPixels(const Image& image, double x0, double y0, double x1, double y1) {
    return countIn(image, Region{"", x0, y0, x1, y1}, [](const Image::Color& c) {
        const double high = std::max({c.r, c.g, c.b});
        const double low = std::min({c.r, c.g, c.b});
        return high > 0.15 && high - low < 0.12;
    });
}

// ---------------------------------------------------------------------------------------------
// Fixture

void ViewerTest::SetUp() {
    driver = std::make_unique<x11test::X11Driver>();
    if (withWindowManager) {
        ASSERT_TRUE(driver->waitForWindowManager(startTimeout, false))
            << "another window manager holds the test display";
        // evilwm: small, floating, and it honours _NET_WM_STATE_FULLSCREEN. Xvfb has few fonts;
        // "fixed" is always there.
        windowManager = std::make_unique<x11test::ChildProcess>(
            WINDOW_MANAGER, std::vector<std::string>{"-fn", "fixed"});
        ASSERT_TRUE(driver->waitForWindowManager(startTimeout)) << "evilwm did not start";
    }
    // A window left by another program of the same title must not be mistaken for ours.
    const std::vector<Window> before = driver->windowsTitled("Quorlith");
    std::vector<std::string> command = launcher;
    command.push_back(QUORLITH_BINARY);
    command.insert(command.end(), arguments.begin(), arguments.end());
    viewer = std::make_unique<x11test::ChildProcess>(
        command.front(), std::vector<std::string>(command.begin() + 1, command.end()), environment,
        standardOutput);
    const std::optional<Window> found =
        driver->waitForWindow("Quorlith", viewerStartTimeout, {before.begin(), before.end()});
    ASSERT_TRUE(found) << "no window titled Quorlith within " << viewerStartTimeout.count()
                       << " s";
    window = *found;
    const std::optional<Image> frame = driver->waitForFrame(window, viewerStartTimeout);
    ASSERT_TRUE(frame) << "the window showed no drawn frame within " << viewerStartTimeout.count()
                       << " s";
    firstFrame = keep(*frame, "first-frame");
    if (standardOutput == x11test::StandardOutput::piped) {
        ASSERT_TRUE(viewer->waitForLineStartingWith("OpenGL renderer: ", viewerStartTimeout))
            << "start-up text incomplete:\n"
            << viewer->output();
    }
    driver->focus(window, viewerWidth / 2, viewerHeight / 2);
}

void ViewerTest::TearDown() {
    // The process is killed (if still running) and reaped by ChildProcess's destructor.
    viewer.reset();
    // Killing the window manager, and removing what it wrote on the root window, leaves the
    // display bare for the next test.
    if (windowManager) {
        windowManager.reset();
        driver->clearWindowManagerProperties();
    }
    driver.reset();
}

const Image& ViewerTest::keep(const Image& image, const std::string& label) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name() + "-" + label;
    std::replace(name.begin(), name.end(), '/', '_');
    std::filesystem::create_directories(CAPTURE_DIR);
    quorlith::writePng(image, std::string(CAPTURE_DIR) + "/" + name + ".png");
    return image;
}

Image ViewerTest::waitForPicture(const std::function<bool(const Image&)>& accept,
                                 const std::string& label, Seconds timeout) {
    bool accepted = false;
    const std::optional<Image> image = driver->waitForImage(window, accept, timeout, &accepted);
    if (!image) {
        ADD_FAILURE() << label << ": the window could not be captured";
        return Image{};
    }
    keep(*image, label);
    EXPECT_TRUE(accepted) << label << ": not seen within " << timeout.count() << " s; last "
                          << describeLayout(*image);
    return *image;
}

std::optional<std::string> ViewerTest::pressSpace() {
    driver->pressKey(XK_space);
    return viewer->waitForLineStartingWith("reinitialize Framebuffer Object to ", waitTimeout);
}

} // namespace e2e
