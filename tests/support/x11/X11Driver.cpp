// Xlib and XTEST behind X11Driver.h.
#include "X11Driver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace x11test {

namespace {

using Clock = std::chrono::steady_clock;

// Between two looks at the screen while waiting for it to change. Short against the timeouts,
// long enough not to starve a slow software renderer of the CPU.
constexpr std::chrono::milliseconds pollInterval(20);

// A window may vanish between two requests (the viewer closing); Xlib's default handler would
// then end the test program. Errors are counted instead, and each request that can meet a gone
// window checks the count.
int errorCount = 0;
// Xlib calls this while it reads replies and events, not when the failing request is made. A
// request without a reply therefore needs an XSync() before errorCount tells whether it failed.
int countError(Display*, XErrorEvent*) {
    ++errorCount;
    return 0;
}

Clock::time_point deadlineAfter(Seconds timeout) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
}

// Number of zero bits below the lowest set bit: 0xff00 gives 8. The test for 0 keeps an empty mask
// from looping forever.
int shiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1UL) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Scales a channel of any width to 0..255, rounding down. With the 5-bit mask 0xf800 the shift is
// 11 and the maximum 31, so a value of 31 becomes 255 and 16 becomes 16 * 255 / 31 = 131. An empty
// mask gives 0 instead of a division by zero.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    const unsigned long value = (pixel & mask) >> shiftOf(mask);
    const unsigned long maximum = mask >> shiftOf(mask);
    return static_cast<std::uint8_t>(maximum == 0 ? 0 : value * 255 / maximum);
}

// Returns an empty string when the window is gone, the property is absent or its type differs from
// the one asked for. The length is counted in 32-bit units, so at most 4096 bytes are read.
std::string textProperty(Display* display, Window window, Atom property, Atom type) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType,
                           &actualFormat, &count, &remaining, &data) == Success &&
        data != nullptr) {
        // Text comes in 8-bit units, for which count is a number of bytes. For wider units it
        // would not be, so those are left out.
        if (actualFormat == 8) {
            text.assign(reinterpret_cast<const char*>(data), count);
        }
        XFree(data);
    }
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Image

Image::Color Image::pixel(int x, int y) const {
    // Rows follow one another without padding, three bytes per pixel. In a 640 pixel wide image,
    // (2, 1) starts at byte (640 + 2) * 3 = 1926. Nothing checks the range, so x and y must lie
    // inside the image.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[at] / 255.0, rgb[at + 1] / 255.0, rgb[at + 2] / 255.0};
}

// The block must lie inside the image and hold at least one pixel, since the sums are divided by
// its area.
Image::Color Image::meanColor(int x, int y, int blockWidth, int blockHeight) const {
    Color sum{0, 0, 0};
    for (int row = y; row < y + blockHeight; ++row) {
        for (int column = x; column < x + blockWidth; ++column) {
            const Color c = pixel(column, row);
            sum.r += c.r;
            sum.g += c.g;
            sum.b += c.b;
        }
    }
    const double count = static_cast<double>(blockWidth) * blockHeight;
    return {sum.r / count, sum.g / count, sum.b / count};
}

// The predicate receives channels scaled to 0..1, as pixel() returns them. The block must lie
// inside the image.
int Image::countPixels(int x, int y, int blockWidth, int blockHeight,
                       const std::function<bool(const Color&)>& matches) const {
    int count = 0;
    for (int row = y; row < y + blockHeight; ++row) {
        for (int column = x; column < x + blockWidth; ++column) {
            count += matches(pixel(column, row)) ? 1 : 0;
        }
    }
    return count;
}

// Compares each later pixel with the first one, exactly and without tolerance. An image of no
// pixels or one pixel counts as uniform, because the loop then does not run.
bool Image::isUniform() const {
    for (std::size_t at = 3; at + 2 < rgb.size(); at += 3) {
        if (std::memcmp(&rgb[at], &rgb[0], 3) != 0) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Connection

X11Driver::X11Driver() {
    connection = XOpenDisplay(nullptr);
    if (connection == nullptr) {
        throw std::runtime_error("cannot open the X display (is DISPLAY set?)");
    }
    int eventBase, errorBase, major, minor;
    if (!XTestQueryExtension(connection, &eventBase, &errorBase, &major, &minor)) {
        // A constructor that throws gets no destructor call, so the connection is closed here.
        XCloseDisplay(connection);
        throw std::runtime_error("the X display has no XTEST extension");
    }
    // The handler belongs to the whole process, not to this connection, so errorCount also counts
    // errors met on other connections.
    XSetErrorHandler(countError);
}

X11Driver::~X11Driver() {
    XCloseDisplay(connection);
}

// Read from what the server sent when the connection was opened, without asking it again.
Rectangle X11Driver::screenSize() const {
    const int screen = DefaultScreen(connection);
    return {0, 0, DisplayWidth(connection, screen), DisplayHeight(connection, screen)};
}

bool X11Driver::windowManagerRunning() {
    // Only one client may select SubstructureRedirect on the root; asking for it fails with
    // BadAccess while a window manager has it. If it succeeds, give it back at once.
    const Window root = DefaultRootWindow(connection);
    // Lets errors of earlier requests arrive first, so that the difference below belongs to this
    // probe alone.
    XSync(connection, False);
    const int errorsBefore = errorCount;
    XSelectInput(connection, root, SubstructureRedirectMask);
    // XSelectInput() has no reply; only this round trip makes sure that a refusal has been
    // counted.
    XSync(connection, False);
    const bool taken = errorCount != errorsBefore;
    if (!taken) {
        // While this client holds the redirect, a window manager that starts would be refused it.
        // The sync sends the release at once instead of leaving it in Xlib's buffer.
        XSelectInput(connection, root, NoEventMask);
        XSync(connection, False);
    }
    return taken;
}

// Serves both directions: `running` true waits for a window manager to appear, false for it to go.
// The state is probed at least once, even with a zero timeout.
bool X11Driver::waitForWindowManager(Seconds timeout, bool running) {
    const auto deadline = deadlineAfter(timeout);
    while (windowManagerRunning() != running) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

// The root window outlives its clients, so properties that a window manager left there remain
// after it ends. Every root property whose name begins with "_NET_" is deleted, whoever set it.
void X11Driver::clearWindowManagerProperties() {
    const Window root = DefaultRootWindow(connection);
    int count = 0;
    Atom* properties = XListProperties(connection, root, &count);
    for (int i = 0; i < count; ++i) {
        char* name = XGetAtomName(connection, properties[i]);
        if (name != nullptr && std::strncmp(name, "_NET_", 5) == 0) {
            XDeleteProperty(connection, root, properties[i]);
        }
        XFree(name);
    }
    if (properties != nullptr) {
        XFree(properties);
    }
    XSync(connection, False);
}

// ---------------------------------------------------------------------------------------------
// Finding windows

std::vector<Window> X11Driver::windowsTitled(const std::string& title) {
    const Atom netWmName = XInternAtom(connection, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(connection, "UTF8_STRING", False);
    std::vector<Window> found;
    std::vector<Window> pending{DefaultRootWindow(connection)};
    while (!pending.empty()) {
        const Window window = pending.back();
        pending.pop_back();
        Window root, parent;
        Window* children = nullptr;
        unsigned int childCount = 0;
        // Fails when the window vanished after its parent was queried; the rest of the tree is
        // still searched.
        if (XQueryTree(connection, window, &root, &parent, &children, &childCount) == 0) {
            continue;
        }
        for (unsigned int i = 0; i < childCount; ++i) {
            pending.push_back(children[i]);
        }
        if (children != nullptr) {
            XFree(children);
        }
        if (window == root) {
            continue;
        }
        // Skips the window only if neither title matches: WM_NAME may have any text type,
        // _NET_WM_NAME must be UTF-8.
        if (textProperty(connection, window, XA_WM_NAME, AnyPropertyType) != title &&
            textProperty(connection, window, netWmName, utf8) != title) {
            continue;
        }
        XWindowAttributes attributes;
        if (XGetWindowAttributes(connection, window, &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            found.push_back(window);
        }
    }
    return found;
}

// Passing the windows found earlier as `ignored` makes this wait for a new one with the same
// title. The first match in the order of windowsTitled() is returned.
std::optional<Window> X11Driver::waitForWindow(const std::string& title, Seconds timeout,
                                               const std::set<Window>& ignored) {
    const auto deadline = deadlineAfter(timeout);
    for (;;) {
        for (Window window : windowsTitled(title)) {
            if (ignored.count(window) == 0) {
                return window;
            }
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

// ---------------------------------------------------------------------------------------------
// Pixels and geometry

std::optional<Image> X11Driver::capture(Window window) {
    XSync(connection, False);
    const int errorsBefore = errorCount;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    // The server answers with BadMatch if the window shrank since its size was read or reaches
    // past the edge of the screen. The handler counts that error and the check below turns it into
    // an empty result.
    XImage* ximage = XGetImage(connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                               static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    XSync(connection, False);
    if (ximage == nullptr || errorCount != errorsBefore) {
        if (ximage != nullptr) {
            XDestroyImage(ximage);
        }
        return std::nullopt;
    }
    Image image;
    image.width = ximage->width;
    image.height = ximage->height;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    std::size_t at = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // XGetPixel() deals with the image's byte order and depth; the masks then pick the
            // channels out of the pixel value.
            const unsigned long pixel = XGetPixel(ximage, x, y);
            image.rgb[at++] = channel(pixel, ximage->red_mask);
            image.rgb[at++] = channel(pixel, ximage->green_mask);
            image.rgb[at++] = channel(pixel, ximage->blue_mask);
        }
    }
    XDestroyImage(ximage);
    return image;
}

// Returns the last image captured even if none was accepted, so the caller must look at *accepted,
// which must not be null. The result is empty only if no capture succeeded. A failed capture does
// not end the wait, as the window may become viewable later.
std::optional<Image> X11Driver::waitForImage(Window window,
                                             const std::function<bool(const Image&)>& accept,
                                             Seconds timeout, bool* accepted) {
    const auto deadline = deadlineAfter(timeout);
    std::optional<Image> last;
    *accepted = false;
    for (;;) {
        if (std::optional<Image> image = capture(window)) {
            last = std::move(image);
            if (accept(*last)) {
                *accepted = true;
                return last;
            }
        }
        if (Clock::now() >= deadline) {
            return last;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

// Takes a picture of one single color as not drawn yet, so a frame that really has one color
// throughout runs into the timeout. The last uniform picture is then dropped, not returned.
std::optional<Image> X11Driver::waitForFrame(Window window, Seconds timeout) {
    bool drawn = false;
    std::optional<Image> image = waitForImage(
        window, [](const Image& picture) { return !picture.isUniform(); }, timeout, &drawn);
    return drawn ? image : std::nullopt;
}

std::optional<Rectangle> X11Driver::geometry(Window window) {
    XSync(connection, False);
    const int errorsBefore = errorCount;
    Window root, child;
    int x, y, rootX, rootY;
    unsigned int width, height, border, depth;
    // XGetGeometry() gives a position relative to the parent, which may be a window manager's
    // frame, so the window's own origin is translated to the root instead. With a frame at (100,
    // 50) and the window at (4, 24) in it, both without borders, the result is (104, 74). The
    // first call must succeed before the second, which uses the root it stored.
    if (XGetGeometry(connection, window, &root, &x, &y, &width, &height, &border, &depth) == 0 ||
        !XTranslateCoordinates(connection, window, root, 0, 0, &rootX, &rootY, &child) ||
        errorCount != errorsBefore) {
        return std::nullopt;
    }
    return Rectangle{rootX, rootY, static_cast<int>(width), static_cast<int>(height)};
}

// Same contract as waitForImage(): the last rectangle seen comes back even when it was not
// accepted, and *accepted tells the two cases apart.
std::optional<Rectangle>
X11Driver::waitForGeometry(Window window, const std::function<bool(const Rectangle&)>& accept,
                           Seconds timeout, bool* accepted) {
    const auto deadline = deadlineAfter(timeout);
    std::optional<Rectangle> last;
    *accepted = false;
    for (;;) {
        if (std::optional<Rectangle> now = geometry(window)) {
            last = now;
            if (accept(*last)) {
                *accepted = true;
                return last;
            }
        }
        if (Clock::now() >= deadline) {
            return last;
        }
        std::this_thread::sleep_for(pollInterval);
    }
}

// ---------------------------------------------------------------------------------------------
// Input

void X11Driver::movePointer(Window window, int x, int y) {
    // XTEST wants screen coordinates, so the window's place is looked up afresh on each call and a
    // window that has moved is still hit. For one at (104, 74), the point (10, 20) becomes (114,
    // 94). If the window is gone, the pointer stays where it is.
    const std::optional<Rectangle> place = geometry(window);
    if (!place) {
        return;
    }
    XTestFakeMotionEvent(connection, DefaultScreen(connection), place->x + x, place->y + y,
                         CurrentTime);
    XSync(connection, False);
}

void X11Driver::focus(Window window, int x, int y) {
    movePointer(window, x, y);
    // Simulated keys go to the window with the focus, so this belongs before pressKey(). The
    // window must be viewable, or the server refuses the request and the error is merely counted.
    XSetInputFocus(connection, window, RevertToPointerRoot, CurrentTime);
    XSync(connection, False);
}

// A keycode names a physical key, so "a" and "A" usually share one, and the caller must pass
// withShift to get the capital. Shift goes down before the key and up after it, so that both key
// events carry the modifier.
void X11Driver::pressKey(unsigned long keysym, bool withShift) {
    const KeyCode shift = XKeysymToKeycode(connection, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(connection, keysym);
    if (withShift) {
        XTestFakeKeyEvent(connection, shift, True, CurrentTime);
    }
    XTestFakeKeyEvent(connection, key, True, CurrentTime);
    XTestFakeKeyEvent(connection, key, False, CurrentTime);
    if (withShift) {
        XTestFakeKeyEvent(connection, shift, False, CurrentTime);
    }
    XSync(connection, False);
}

void X11Driver::drag(Window window, unsigned int button, int fromX, int fromY, int toX, int toY,
                     int steps) {
    movePointer(window, fromX, fromY);
    XTestFakeButtonEvent(connection, button, True, CurrentTime);
    XSync(connection, False);
    // Starts at 1 because the pointer is already at the start, and ends exactly on the target.
    // From 10 to 110 in 4 steps, x takes the values 35, 60, 85 and 110. Multiplying before
    // dividing keeps the integer steps even. With 0 steps the button is released where it was
    // pressed.
    for (int step = 1; step <= steps; ++step) {
        movePointer(window, fromX + (toX - fromX) * step / steps,
                    fromY + (toY - fromY) * step / steps);
    }
    XTestFakeButtonEvent(connection, button, False, CurrentTime);
    XSync(connection, False);
}

// Asks the program to close its window, as a window manager's close button does. The program
// decides what to do, so the window may still exist when this returns.
void X11Driver::requestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events it has selected.
    XSendEvent(connection, window, False, NoEventMask, &event);
    XSync(connection, False);
}

} // namespace x11test
