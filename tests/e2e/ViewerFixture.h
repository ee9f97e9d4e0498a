// What every end-to-end test of the quorlith binary shares: a fixture that starts the viewer on
// the test display, waits for its window and first frame, and saves every picture it captures
// under the build directory; and the probes that tell the viewer's two frames apart.
//
// Pictures are probed in regions with tolerances, never compared whole: llvmpipe's output moves
// by a few levels with every Mesa release.
#pragma once

// gtest first: Xlib defines macros (None, Bool) that collide with gtest's own names.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "X11Driver.h"

#include <memory>
#include <optional>
#include <string>

namespace e2e {

using x11test::Image;
using x11test::Seconds;

// Generous for a 2-core machine running llvmpipe; a hung viewer still fails in seconds.
inline constexpr Seconds startTimeout{15};
inline constexpr Seconds waitTimeout{8};

constexpr int viewerWidth = 640;
constexpr int viewerHeight = 480;

/// Pixels brighter than this in some channel count as drawn; the cleared window is black.
bool isLit(const Image::Color& c);
/// The green of the captions and the frame-rate text.
bool isTextGreen(const Image::Color& c);

/// Share of lit pixels in a region given as fractions of the picture, y from the top.
double litShare(const Image& image, double x0, double y0, double x1, double y1);

/// Single-target frame: color and depth images over the middle half of the height, left and
/// right, black bands above and below (the band below holds only green text).
bool showsSingleTargetFrame(const Image& image);
/// Single-target frame of a layout with a depth attachment: the depth image is the cleared depth,
/// white, around the teapot's grey silhouette.
bool showsSingleTargetFrameWithDepth(const Image& image);
/// Single-target frame of a layout without a depth attachment: the depth quad shows no depth
/// image, only one flat color.
bool showsSingleTargetFrameWithoutDepth(const Image& image);
/// Multiple-render-target frame: five drawn cells of a 3 x 2 grid, the bottom right cell black
/// but for green text.
bool showsMultipleTargetFrame(const Image& image);
/// The single-target frame by its captions alone: they are drawn whatever the GL could build,
/// so this tells the frames apart where the attachment images are missing or wrong.
bool showsSingleTargetCaptions(const Image& image);
/// The multiple-render-target frame by its captions alone.
bool showsMultipleTargetCaptions(const Image& image);
/// Why `image` is not the frame asked for, cell by cell, for failure messages.
std::string describeLayout(const Image& image);

/// Pixels of the shaded teapot in the picture's region (fractions, y from the top): lit and
/// grey, as the lit white teapot on black is.
int teapotPixels(const Image& image, double x0, double y0, double x1, double y1);

class ViewerTest : public ::testing::Test {
  protected:
    /// Starts the viewer (after a window manager, if asked for) and waits until it has printed
    /// its start-up text and drawn its first frame.
    void SetUp() override;
    void TearDown() override;

    /// Saves `image` as <test name>-<label>.png in the captures directory and returns it.
    const Image& keep(const Image& image, const std::string& label);
    /// Waits until the window shows what `accept` wants; fails the test (and returns the last
    /// capture) if it does not within the timeout.
    Image waitForPicture(const std::function<bool(const Image&)>& accept, const std::string& label,
                         Seconds timeout = waitTimeout);
    /// Presses space and waits for the viewer to announce the mode it switches to.
    std::optional<std::string> pressSpace();

    /// Set before SetUp: the viewer's command-line arguments (argv[1..]).
    std::vector<std::string> arguments;
    /// Set before SetUp: variables added to the viewer's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    /// Set before SetUp: run a window manager on the display for the length of the test.
    bool withWindowManager = false;
    /// Set before SetUp: where the viewer's standard output goes. Unless piped, viewer->lines()
    /// are its standard error, and SetUp waits for no start-up text.
    x11test::StandardOutput standardOutput = x11test::StandardOutput::piped;
    /// Set before SetUp: a program and its arguments that start the viewer (valgrind, say).
    std::vector<std::string> launcher;
    /// Set before SetUp: how long the viewer may take to show its window and first frame.
    Seconds viewerStartTimeout = startTimeout;

    std::unique_ptr<x11test::X11Driver> driver;
    std::unique_ptr<x11test::ChildProcess> windowManager;
    std::unique_ptr<x11test::ChildProcess> viewer;
    Window window = 0;
    Image firstFrame;
};

} // namespace e2e
