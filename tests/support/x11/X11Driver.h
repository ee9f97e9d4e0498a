// Drives a program's window the way a person at the X display would: finds it by title, types
// keys and drags the mouse through the XTEST extension, captures its pixels and saves them as
// PNG, asks where it is and how large, and asks it to close as a window manager would.
//
// Every wait is bounded: it polls the X server until its condition holds or the timeout
// passes, and then reports failure instead of hanging.
#pragma once

#include "ChildProcess.h"
#include "Png.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace x11test {

/// A captured picture: rows from the top, three bytes (red, green, blue) per pixel, with the
/// probes the tests ask of it. Saved with quorlith::writePng.
struct Image : quorlith::RgbImage {

    struct Color {
        double r, g, b; ///< each 0..1
    };
    Color pixel(int x, int y) const;
    /// Mean color of the block from (x, y), top left, of the given size.
    Color meanColor(int x, int y, int blockWidth, int blockHeight) const;
    /// Pixels of the block for which `matches` holds.
    int countPixels(int x, int y, int blockWidth, int blockHeight,
                    const std::function<bool(const Color&)>& matches) const;
    /// True when every pixel has the color of the first.
    bool isUniform() const;
};

/// A rectangle in pixels; for windows, x and y are the position on the root window.
struct Rectangle {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class X11Driver {
  public:
    /// Opens the display named by DISPLAY and checks that it has XTEST; throws if not.
    X11Driver();
    ~X11Driver();
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    Display* display() const { return connection; }
    /// True while some client holds the root window's substructure redirect, as a window
    /// manager does.
    bool windowManagerRunning();
    /// Waits until a window manager runs on the display (or, with `running` false, until none
    /// does: one that was just killed lets go of the display a moment later).
    bool waitForWindowManager(Seconds timeout, bool running = true);
    /// Deletes the _NET_* properties a window manager left on the root window. The test server
    /// does not reset between clients, so they outlive the manager, and a client that follows
    /// _NET_SUPPORTING_WM_CHECK to the manager's destroyed window dies of BadWindow.
    void clearWindowManagerProperties();
    Rectangle screenSize() const;

    /// Every viewable top-level window (at any depth below the root) titled `title`, by
    /// WM_NAME or _NET_WM_NAME.
    std::vector<Window> windowsTitled(const std::string& title);
    /// Waits for a viewable window titled `title` that is not in `ignored`.
    std::optional<Window> waitForWindow(const std::string& title, Seconds timeout,
                                        const std::set<Window>& ignored = {});

    /// The window's pixels as they are on screen now; nothing if the window is gone.
    std::optional<Image> capture(Window window);
    /// Captures until `accept` holds for the picture or the timeout passes; returns the last
    /// picture taken either way (nothing if no capture succeeded). `accepted` tells which.
    std::optional<Image> waitForImage(Window window,
                                      const std::function<bool(const Image&)>& accept,
                                      Seconds timeout, bool* accepted);
    /// Waits until the window shows a drawn frame: a picture that is not one uniform color.
    std::optional<Image> waitForFrame(Window window, Seconds timeout);

    /// Position on the root window and size; nothing if the window is gone.
    std::optional<Rectangle> geometry(Window window);
    /// Waits until the window's geometry satisfies `accept`; returns the last one seen.
    std::optional<Rectangle> waitForGeometry(Window window,
                                             const std::function<bool(const Rectangle&)>& accept,
                                             Seconds timeout, bool* accepted);

    /// Puts the pointer over the window's point (x, y) and gives the window the input focus, so
    /// that faked keys reach it even with no window manager to focus it.
    void focus(Window window, int x, int y);
    /// Presses and releases the key of `keysym` (e.g. XK_space), with shift held if asked.
    void pressKey(unsigned long keysym, bool withShift = false);
    /// Presses `button` (1 left, 2 middle, 3 right) at the window point `from`, moves the
    /// pointer to `to` in `steps` equal steps and releases it there.
    void drag(Window window, unsigned int button, int fromX, int fromY, int toX, int toY,
              int steps);
    /// Moves the pointer to the window point (x, y).
    void movePointer(Window window, int x, int y);
    /// Sends WM_PROTOCOLS / WM_DELETE_WINDOW, the request a window manager sends when a person
    /// clicks the close button.
    void requestClose(Window window);

  private:
    Display* connection = nullptr;
};

} // namespace x11test
