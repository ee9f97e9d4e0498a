// The command line: --help, --version and the display check before GLUT starts, then the
// viewer's own options once glutInit has taken GLUT's (-display, -geometry, ...). Without
// options none of this changes what the viewer does.
#include "Viewer.h"

#include <X11/Xlib.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr char usageText[] =
    "usage: quorlith [GLUT options] [options]\n"
    "\n"
    "Renders a lit teapot into one FramebufferObject and shows its attachments; the space key\n"
    "cycles through ten layouts.\n"
    "\n"
    "options:\n"
    "  --mode STRING  start with this layout instead of \"rgba=4x8t depth=24t stencil=t\"\n"
    "  --frames N     exit after N frames have been swapped (not with --report or --tour)\n"
    "  --report       build each of the ten layouts once, print what the GL made of it, exit\n"
    "  --tour DIR     show each layout for a second, save its window and attachments as PNG\n"
    "                 in DIR with a contact sheet and the report (report.json, report.md), exit\n"
    "  --probe DIR    build every layout the plan tries, read each back, print the matrix of\n"
    "                 what this GL renders into and write probe.json and probe.md in DIR, exit\n"
    "  --profile P    compatibility (the default) or core: the context --report and --probe\n"
    "                 build in\n"
    "  --explain STRING  say how STRING is read, token by token, and its canonical form, exit\n"
    "  --version      print the version and exit\n"
    "  -h, --help     print this help and exit\n"
    "\n"
    "GLUT's own options (-display NAME, -geometry WxH+X+Y, ...) come first. Without an X\n"
    "display, --report and --probe run in an EGL context with no window, and scripts/run runs\n"
    "the tour on a virtual display.\n";

bool isOption(const char* argument, const char* name) {
    return std::strcmp(argument, name) == 0;
}

// Everything but --report, --probe and --explain draws in a window. Read before the command
// line is, so a value that looks like one of them counts as one.
bool needsWindow(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i], "--tour")) {
            return true;
        }
        headless = headless || isOption(argv[i], "--report") || isOption(argv[i], "--probe") ||
                   isOption(argv[i], "--explain");
    }
    return !headless;
}

// The display glutInit will open: its -display argument, else DISPLAY; null when neither.
const char* displayName(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (isOption(argv[i], "-display")) {
            return argv[i + 1];
        }
    }
    return std::getenv("DISPLAY");
}

void printUsageError(const char* format, const char* argument) {
    std::fprintf(stderr, "quorlith: ");
    std::fprintf(stderr, format, argument);
    std::fprintf(stderr, " (see quorlith --help)\n");
}

// A whole decimal number from 1 to LONG_MAX, nothing before or after it.
bool readPositiveCount(const char* text, long* count) {
    // strtol alone would also take leading blanks and a sign.
    if (std::isdigit(static_cast<unsigned char>(text[0])) == 0) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || value < 1) {
        return false;
    }
    *count = value;
    return true;
}

} // namespace

std::optional<int> answerBeforeGlut(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (isOption(argv[i], "--help") || isOption(argv[i], "-h")) {
            printLine("%s", usageText);
            return 0;
        }
        if (isOption(argv[i], "--version")) {
            printLine("quorlith %s\n", QUORLITH_VERSION);
            return 0;
        }
    }

    if (!needsWindow(argc, argv) || displayAnswers(argc, argv)) {
        return std::nullopt;
    }
    const char* name = displayName(argc, argv);
    if (name == nullptr || *name == '\0') {
        std::fprintf(stderr, "quorlith: no X display (DISPLAY is not set); scripts/run runs "
                             "the viewer headless\n");
    } else {
        std::fprintf(stderr,
                     "quorlith: cannot open X display \"%s\"; scripts/run runs the "
                     "viewer headless\n",
                     name);
    }
    return 1;
}

bool displayAnswers(int argc, char** argv) {
    const char* name = displayName(argc, argv);
    Display* display = name != nullptr && *name != '\0' ? XOpenDisplay(name) : nullptr;
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

bool readOptions(int argc, char** argv, ViewerOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const bool takesValue = isOption(argument, "--mode") || isOption(argument, "--frames") ||
                                isOption(argument, "--tour") || isOption(argument, "--probe") ||
                                isOption(argument, "--profile") || isOption(argument, "--explain");
        if (takesValue && i + 1 >= argc) {
            printUsageError("%s needs a value", argument);
            return false;
        }
        if (isOption(argument, "--mode")) {
            options.mode = argv[++i];
        } else if (isOption(argument, "--frames")) {
            if (!readPositiveCount(argv[++i], &options.frames)) {
                printUsageError("--frames needs a whole number of frames from 1 up, not \"%s\"",
                                argv[i]);
                return false;
            }
        } else if (isOption(argument, "--tour")) {
            options.tourDirectory = argv[++i];
        } else if (isOption(argument, "--report")) {
            options.report = true;
        } else if (isOption(argument, "--probe")) {
            options.probeDirectory = argv[++i];
        } else if (isOption(argument, "--explain")) {
            options.explainString = argv[++i];
        } else if (isOption(argument, "--profile")) {
            const std::optional<ContextProfile> profile = profileNamed(argv[++i]);
            if (!profile) {
                printUsageError("--profile takes compatibility or core, not \"%s\"", argv[i]);
                return false;
            }
            options.profile = *profile;
        } else {
            printUsageError("unknown option \"%s\"", argument);
            return false;
        }
    }
    const bool buildsWithoutFrames = options.report || options.probeDirectory != nullptr;
    if (options.profile == ContextProfile::core && !buildsWithoutFrames) {
        printUsageError("%s: the viewer's frames are fixed-function, so only --report and "
                        "--probe run in a core profile",
                        "--profile core needs --report or --probe");
        return false;
    }
    return true;
}

bool usesMultipleTargetFrame(const char* modeString) {
    const FramebufferObject layout(modeString);
    return layout.colorAttachmentCount >= 4 && layout.hasStencil;
}

void applyOptions(const ViewerOptions& options) {
    if (options.mode != nullptr) {
        // The layout must be the one the string alone describes: a parse on top of the start
        // layout would keep its four color attachments.
        resetFramebuffer(options.mode);
        multipleTargetMode = usesMultipleTargetFrame(options.mode);
        // Standard output keeps the start-up text as it always was.
        std::fprintf(stderr, "quorlith: --mode \"%s\" builds %s\n", options.mode,
                     framebuffer.describe().c_str());
    }
    // The report and the tour end by themselves, when everything is saved.
    const bool endsByItself =
        options.report || options.tourDirectory != nullptr || options.probeDirectory != nullptr;
    frameLimit = endsByItself ? 0 : options.frames;
}

void resetFramebuffer(const char* modeString) {
    // The global cannot be reassigned (the class is not copyable), so it is ended and built
    // again in its own storage; the destructor registered at start-up then ends the new one.
    framebuffer.~FramebufferObject();
    new (&framebuffer) FramebufferObject(modeString);
    framebufferReady = false;
}

void countSwappedFrame() {
    ++framesSwapped;
    if (frameLimit > 0 && framesSwapped >= frameLimit) {
        std::exit(0);
    }
}
