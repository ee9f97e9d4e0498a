// The X display check (see Display.h).
#include "Display.h"

#include "Console.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The display GLUT will open: -display, else DISPLAY; null or empty when neither names one.
const char* displayName(const ToolOptions& options) {
    return options.display != nullptr ? options.display : std::getenv("DISPLAY");
}

} // namespace

Display* openAnsweringDisplay(const ToolOptions& options) {
    const char* name = displayName(options);
    return name != nullptr && *name != '\0' ? XOpenDisplay(name) : nullptr;
}

Display* openCheckedDisplay(const ToolOptions& options) {
    const char* name = displayName(options);
    if (name == nullptr || *name == '\0') {
        std::fprintf(stderr, "quorlith: no X display (DISPLAY is not set); %s; %s\n", headlessHint,
                     windowlessHint);
        return nullptr;
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        std::fprintf(stderr, "quorlith: cannot open X display \"%s\"; %s; %s\n",
                     printable(name).c_str(), headlessHint, windowlessHint);
    }
    return display;
}

void closeCheckedDisplay(Display* display) {
    XCloseDisplay(display);
}
