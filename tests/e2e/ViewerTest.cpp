// End-to-end tests of the quorlith binary as a person uses it: each test starts the viewer on
// the test display, types keys and drags the mouse through XTEST, reads its console output and
// looks at its window.
#include "ViewerFixture.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace e2e {

namespace {

// The shaded teapot of the multiple-render-target frame: its cell, top left.
constexpr double teapotCellX0 = 0.01;
constexpr double teapotCellY0 = 0.01;
constexpr double teapotCellX1 = 0.32;
constexpr double teapotCellY1 = 0.42;

int teapotSize(const Image& image) {
    return teapotPixels(image, teapotCellX0, teapotCellY0, teapotCellX1, teapotCellY1);
}

struct Point {
    double x = 0;
    double y = 0;
};

// Centre of the teapot's lit pixels in its cell, in window pixels.
Point teapotCentroid(const Image& image) {
    Point sum;
    int count = 0;
    const int x1 = static_cast<int>(teapotCellX1 * image.width);
    const int y1 = static_cast<int>(teapotCellY1 * image.height);
    for (int y = static_cast<int>(teapotCellY0 * image.height); y < y1; ++y) {
        for (int x = static_cast<int>(teapotCellX0 * image.width); x < x1; ++x) {
            if (isLit(image.pixel(x, y))) {
                sum.x += x;
                sum.y += y;
                ++count;
            }
        }
    }
    return count == 0 ? Point{-1, -1} : Point{sum.x / count, sum.y / count};
}

// Share of the teapot cell's pixels that differ between two pictures by more than a few levels.
double teapotCellDifference(const Image& a, const Image& b) {
    const int x0 = static_cast<int>(teapotCellX0 * a.width);
    const int y0 = static_cast<int>(teapotCellY0 * a.height);
    const int x1 = static_cast<int>(teapotCellX1 * a.width);
    const int y1 = static_cast<int>(teapotCellY1 * a.height);
    int differing = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Image::Color p = a.pixel(x, y);
            const Image::Color q = b.pixel(x, y);
            if (std::fabs(p.r - q.r) > 0.1 || std::fabs(p.g - q.g) > 0.1 ||
                std::fabs(p.b - q.b) > 0.1) {
                ++differing;
            }
        }
    }
    return static_cast<double>(differing) / ((x1 - x0) * (y1 - y0));
}

// A rotated teapot differs over much of its cell; the same view only by rounding.
constexpr double changedView = 0.02;
constexpr double sameView = 0.002;

bool startsWithAny(const std::string& line, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (line.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Lines the viewer and its framebuffer object print when something went wrong.
const std::vector<std::string> problemPrefixes = {"ERROR", "WARNING", "FramebufferObject ERROR",
                                                  "OpenGL ERROR", "GL ERROR"};

} // namespace

// ---------------------------------------------------------------------------------------------
// Start-up

using StartUpTest = ViewerTest;

TEST_F(StartUpTest, OpensA640By480WindowAt200By100ShowingTheMultipleTargetFrame) {
    const std::optional<x11test::Rectangle> place = driver->geometry(window);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->width, viewerWidth);
    EXPECT_EQ(place->height, viewerHeight);
    EXPECT_EQ(place->x, 200);
    EXPECT_EQ(place->y, 100);
    EXPECT_EQ(driver->windowsTitled("Quorlith").size(), 1u);
    waitForPicture(showsMultipleTargetFrame, "multiple-target-frame");
}

TEST_F(StartUpTest, DrawsTheFrameRateInGreenNearTheBottomRight) {
    // The text is empty until 50 ms have passed, so wait for it rather than take the first frame.
    const auto greenNearCorner = [](const Image& picture) {
        const int x = static_cast<int>(0.89 * picture.width);
        const int y = static_cast<int>(0.94 * picture.height);
        return picture.countPixels(x, y, picture.width - x, picture.height - y, isTextGreen);
    };
    const Image image = waitForPicture(
        [&](const Image& picture) { return greenNearCorner(picture) > 20; }, "frame-rate-text");
    EXPECT_GT(greenNearCorner(image), 20);
    // The text starts 90 % across with its baseline 2.5 % above the bottom edge: the rest of
    // the empty bottom right cell stays black.
    const int cellX = static_cast<int>(0.67 * image.width);
    const int cellY = static_cast<int>(0.5 * image.height);
    const int lit =
        image.countPixels(cellX, cellY, image.width - cellX, image.height - cellY, isLit);
    EXPECT_EQ(lit, greenNearCorner(image)) << "lit pixels outside the frame-rate text";
}

// ---------------------------------------------------------------------------------------------
// Keys

using KeyboardTest = ViewerTest;

TEST_F(KeyboardTest, SpaceCyclesTheTenModesAndSwitchesTheFrame) {
    // The announcement comes before the rebuild, so the first capture after it may still show
    // the previous mode: each step waits for what its own layout shows. Steps that look alike
    // from outside (8-bit against float color) are told apart by the frame tests, not here.
    using Frame = bool (*)(const Image&);
    struct Step {
        const char* mode;
        Frame frame;
    };
    const Frame withDepth = showsSingleTargetFrameWithDepth;
    const Frame withoutDepth = showsSingleTargetFrameWithoutDepth;
    const Frame multipleTarget = showsMultipleTargetFrame;
    // The viewer starts on the multiple-target layout, but its mode index is 0: the first press
    // selects entry 1, the tenth reaches entry 0, the eleventh entry 1 again.
    const Step steps[] = {
        {"rgba=8t depth=24t", withDepth},
        {"rgba=16t depth=24t", withDepth},
        {"rgba=32t depth=24t", withDepth},
        {"rgba=8t", withoutDepth},
        {"rgba=16t", withoutDepth},
        {"rgba=32t", withoutDepth},
        {"rgba=4x8t depth=24t stencil=t", multipleTarget},
        {"rgba=4x16t depth=24t stencil=t", multipleTarget},
        {"rgba=4x32t depth=24t stencil=t", multipleTarget},
        {"rgb=8t depth=32t", withDepth},
        {"rgba=8t depth=24t", withDepth},
    };
    int press = 0;
    for (const Step& step : steps) {
        ++press;
        SCOPED_TRACE(std::to_string(press) + ". press, " + step.mode);
        const std::size_t linesBefore = viewer->lines().size();
        const std::optional<std::string> line = pressSpace();
        ASSERT_TRUE(line) << "no reinitialize line";
        EXPECT_EQ(*line, std::string("reinitialize Framebuffer Object to ") + step.mode);
        // The announcement comes first: whatever reinitialize prints follows it.
        for (std::size_t i = linesBefore; i < viewer->lines().size(); ++i) {
            if (viewer->lines()[i] == *line) {
                break;
            }
            ADD_FAILURE() << "printed before the announcement: " << viewer->lines()[i];
        }
        waitForPicture(step.frame, "press-" + std::to_string(press));
    }
    driver->pressKey(XK_Escape);
    const x11test::ExitStatus status = viewer->waitForExit(waitTimeout);
    EXPECT_TRUE(status.exited && status.code == 0) << describe(status);
    for (const std::string& outputLine : viewer->lines()) {
        EXPECT_FALSE(startsWithAny(outputLine, problemPrefixes)) << outputLine;
    }
}

class WithoutFloatTexturesTest : public ViewerTest {
  protected:
    void SetUp() override {
        // Without float textures no 16-bit color layout can be completed, and reinitialize
        // prints why.
        environment = {{"MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_float"}};
        ViewerTest::SetUp();
    }
};

TEST_F(WithoutFloatTexturesTest, SpacePrintsItsLineBeforeWhatReinitializePrints) {
    // Three presses: rgba=8t depth=24t completes quietly, rgba=16t depth=24t cannot, and the
    // third press's line closes what the second printed.
    for (int press = 0; press < 3; ++press) {
        ASSERT_TRUE(pressSpace()) << "press " << press + 1;
    }
    const std::string prefix = "reinitialize Framebuffer Object to ";
    std::vector<std::string> announcements;
    std::vector<std::vector<std::string>> after; // lines following each announcement
    for (const std::string& line : viewer->lines()) {
        if (line.rfind(prefix, 0) == 0) {
            announcements.push_back(line.substr(prefix.size()));
            after.emplace_back();
        } else if (!after.empty()) {
            after.back().push_back(line);
        }
    }
    ASSERT_EQ(announcements.size(), 3u);
    EXPECT_EQ(announcements[0], "rgba=8t depth=24t");
    EXPECT_EQ(announcements[1], "rgba=16t depth=24t");
    EXPECT_TRUE(after[0].empty()) << "the 8-bit layout printed: " << after[0].front();
    ASSERT_FALSE(after[1].empty()) << "the 16-bit layout printed nothing after its line";
    // A frame drawn afterwards may report a GL error too: the rebuild's own status report must
    // come before any such line.
    const auto firstStartingWith = [&](const std::string& start) {
        return std::find_if(after[1].begin(), after[1].end(),
                            [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    const auto statusLine = firstStartingWith("FramebufferObject ERROR: ");
    ASSERT_NE(statusLine, after[1].end()) << "no framebuffer status reported";
    EXPECT_LT(statusLine - after[1].begin(),
              firstStartingWith("OpenGL ERROR: ") - after[1].begin());
    for (const std::string& line : after[1]) {
        EXPECT_TRUE(startsWithAny(line, problemPrefixes)) << line;
    }
}

// Where the driver does not offer EXT_framebuffer_object the object cannot be built. The viewer
// says so, draws frame after frame all the same (each multiple-render-target frame then reports
// the GL error its draw buffers raise), retries the build on space without a crash, and still
// quits cleanly.
class WithoutFramebufferObjectTest : public ViewerTest {
  protected:
    void SetUp() override {
        environment = {{"MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_object"}};
        ViewerTest::SetUp();
    }
};

TEST_F(WithoutFramebufferObjectTest, ReportsTheMissingExtensionAndKeepsDrawing) {
    const std::string missing =
        "ERROR: FramebufferObject - GL_EXT_framebuffer_object not supported!";
    const auto isMissingLine = [&](const std::string& line) { return line == missing; };
    ASSERT_TRUE(viewer->waitForLine(isMissingLine, waitTimeout));
    for (int frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(viewer->waitForLineStartingWith("OpenGL ERROR: ", waitTimeout))
            << "frame " << frame << " after the failed build";
    }
    // Seven presses reach the next multiple-render-target entry; every press retries the build
    // (with the held configuration) and reports again, and that frame's errors show drawing
    // goes on.
    constexpr int pressesToNextMultipleTargetMode = 7;
    for (int press = 1; press <= pressesToNextMultipleTargetMode; ++press) {
        ASSERT_TRUE(pressSpace()) << "press " << press;
        ASSERT_TRUE(viewer->waitForLine(isMissingLine, waitTimeout)) << "press " << press;
    }
    ASSERT_TRUE(viewer->waitForLineStartingWith("OpenGL ERROR: ", waitTimeout))
        << "no frame after the retries";

    driver->pressKey(XK_Escape);
    const x11test::ExitStatus status = viewer->waitForExit(waitTimeout);
    EXPECT_TRUE(status.exited && status.code == 0) << describe(status);
    // The display callback does not retry a failed build: one report for the first display, one
    // for each press.
    const std::vector<std::string>& lines = viewer->lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), missing), 1 + pressesToNextMultipleTargetMode);
}

// On a bare X server freeglut's full screen only resizes the window to the screen size and
// moves it off by its own position (to -200,-100): without a window manager nothing honours
// _NET_WM_STATE_FULLSCREEN. These tests run evilwm on the display, as a desktop would.
class FullScreenTest : public ViewerTest {
  protected:
    void SetUp() override {
        withWindowManager = true;
        ViewerTest::SetUp();
    }
};

TEST_F(FullScreenTest, LowerCaseFTogglesFullScreenAndBackTo640By480At100By100) {
    const x11test::Rectangle screen = driver->screenSize();
    bool reached = false;
    driver->pressKey(XK_f);
    std::optional<x11test::Rectangle> place = driver->waitForGeometry(
        window,
        [&](const x11test::Rectangle& r) {
            return r.x == 0 && r.y == 0 && r.width == screen.width && r.height == screen.height;
        },
        waitTimeout, &reached);
    ASSERT_TRUE(place);
    EXPECT_TRUE(reached) << "after f: " << place->x << "," << place->y << " " << place->width << "x"
                         << place->height;
    // The picture follows: the multiple-target grid stretched over the whole screen.
    waitForPicture(
        [&](const Image& picture) {
            return picture.width == screen.width && showsMultipleTargetFrame(picture);
        },
        "full-screen");

    driver->focus(window, viewerWidth / 2, viewerHeight / 2);
    driver->pressKey(XK_f);
    place = driver->waitForGeometry(
        window,
        [](const x11test::Rectangle& r) {
            return r.x == 100 && r.y == 100 && r.width == viewerWidth && r.height == viewerHeight;
        },
        waitTimeout, &reached);
    ASSERT_TRUE(place);
    EXPECT_TRUE(reached) << "after the second f: " << place->x << "," << place->y << " "
                         << place->width << "x" << place->height;
    waitForPicture(
        [](const Image& picture) {
            return picture.width == viewerWidth && showsMultipleTargetFrame(picture);
        },
        "restored");
}

TEST_F(KeyboardTest, UpperCaseFDoesNothing) {
    driver->pressKey(XK_f, true);
    // Space after it is a marker: once its line is out, the shifted key has been handled.
    const std::size_t linesBefore = viewer->lines().size();
    ASSERT_TRUE(pressSpace());
    EXPECT_EQ(viewer->lines().size(), linesBefore + 1) << "F printed something";
    // The viewer's window requests for F went out before the frame of the new mode was
    // presented; once that frame is on screen, any move or resize has happened too.
    waitForPicture(showsSingleTargetFrame, "after-marker");
    const std::optional<x11test::Rectangle> place = driver->geometry(window);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->x, 200);
    EXPECT_EQ(place->y, 100);
    EXPECT_EQ(place->width, viewerWidth);
    EXPECT_EQ(place->height, viewerHeight);
}

// ---------------------------------------------------------------------------------------------
// Ending the process

using ShutDownTest = ViewerTest;

TEST_F(ShutDownTest, EscapeExitsWithStatusZero) {
    driver->pressKey(XK_Escape);
    const x11test::ExitStatus status = viewer->waitForExit(waitTimeout);
    EXPECT_TRUE(status.exited) << describe(status);
    EXPECT_EQ(status.code, 0) << describe(status);
}

TEST_F(ShutDownTest, CloseRequestFromTheWindowManagerEndsItCleanly) {
    driver->requestClose(window);
    const x11test::ExitStatus status = viewer->waitForExit(waitTimeout);
    EXPECT_FALSE(status.signaled) << describe(status);
    EXPECT_FALSE(status.timedOut) << describe(status);
    EXPECT_TRUE(status.exited && status.code == 0) << describe(status);
    for (const std::string& line : viewer->lines()) {
        EXPECT_FALSE(startsWithAny(line, problemPrefixes)) << line;
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse

using MouseTest = ViewerTest;

TEST_F(MouseTest, LeftDragTurnsTheTeapotAndDraggingBackReturnsIt) {
    const Image before = firstFrame;
    const int cx = 100;
    const int cy = 100;
    driver->drag(window, Button1, cx, cy, cx + 60, cy, 6);
    const Image turned = waitForPicture(
        [&](const Image& picture) { return teapotCellDifference(before, picture) > changedView; },
        "turned");
    driver->drag(window, Button1, cx + 60, cy, cx, cy, 6);
    const Image back = waitForPicture(
        [&](const Image& picture) { return teapotCellDifference(before, picture) < sameView; },
        "turned-back");
    EXPECT_GT(teapotCellDifference(before, turned), changedView);
    EXPECT_LT(teapotCellDifference(before, back), sameView);
}

TEST_F(MouseTest, RightDragToTheRightMakesTheTeapotSmaller) {
    const int sizeBefore = teapotSize(firstFrame);
    ASSERT_GT(sizeBefore, 500) << "no teapot in the first frame";
    driver->drag(window, Button3, 100, 100, 200, 100, 10);
    const Image after = waitForPicture(
        [&](const Image& picture) { return teapotSize(picture) < sizeBefore * 0.8; }, "zoomed-out");
    EXPECT_LT(teapotSize(after), sizeBefore * 0.8);
    EXPECT_GT(teapotSize(after), 0) << "the teapot left the picture";
}

TEST_F(MouseTest, MiddleDragMovesTheTeapotAgainstTheDragSideways) {
    const Point before = teapotCentroid(firstFrame);
    ASSERT_GE(before.x, 0) << "no teapot in the first frame";
    // To the right and down: the teapot moves left and up.
    driver->drag(window, Button2, 100, 100, 180, 180, 8);
    const Image after = waitForPicture(
        [&](const Image& picture) {
            const Point now = teapotCentroid(picture);
            return now.x < before.x - 10 && now.y < before.y - 10;
        },
        "panned");
    const Point now = teapotCentroid(after);
    EXPECT_LT(now.x, before.x - 10);
    EXPECT_LT(now.y, before.y - 10);
}

TEST_F(MouseTest, FirstMotionAfterAMiddleOrRightPressMovesNothing) {
    // One motion event per drag: it only sets the drag's anchors.
    driver->drag(window, Button3, 100, 100, 220, 100, 1);
    driver->drag(window, Button2, 100, 100, 220, 220, 1);
    // Seven presses of space lead back to the start layout; their lines show that the drags
    // before them have been handled.
    for (int press = 0; press < 7; ++press) {
        ASSERT_TRUE(pressSpace()) << "press " << press + 1;
    }
    const Image after = waitForPicture(
        [&](const Image& picture) {
            return showsMultipleTargetFrame(picture) &&
                   teapotCellDifference(firstFrame, picture) < sameView;
        },
        "after-single-motions");
    EXPECT_LT(teapotCellDifference(firstFrame, after), sameView);
}

} // namespace e2e
