// The command line (see Options.h). Without options none of this changes what the viewer does.
#include "Options.h"

#include "Console.h"
#include "Display.h"
#include "Viewer.h"

#include <quorlith/Layout.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Reads an option's value into the options; an error message (with one %s for the value) when
// the value is refused, null when it is taken.
using ReadValue = const char* (*)(ToolOptions& options, const char* value);

struct Option {
    const char* name;
    const char* alias;     ///< a second name, or null
    const char* valueName; ///< the value's name in the help, or null for an option without one
    bool forGlut;          ///< handed to glutInit (with its value), which acts on it
    ReadValue read;        ///< null for GLUT's options that the program only passes on
    const char* help;      ///< the help text; further lines start with a newline
};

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

const char* readMode(ToolOptions& options, const char* value) {
    // A layout with neither attachment would be drawn into a framebuffer that can never be
    // complete, with a GL error on every frame.
    const quorlith::Layout layout = quorlith::parseLayout(value);
    if (!layout.hasColor && !layout.hasDepth) {
        return "--mode needs a layout with a color or a depth attachment, not \"%s\"";
    }
    options.mode = value;
    return nullptr;
}

const char* readFrames(ToolOptions& options, const char* value) {
    return readPositiveCount(value, &options.frames)
               ? nullptr
               : "--frames needs a whole number of frames from 1 up, not \"%s\"";
}

const char* readReport(ToolOptions& options, const char*) {
    options.report = true;
    return nullptr;
}

const char* readTour(ToolOptions& options, const char* value) {
    options.tourDirectory = value;
    return nullptr;
}

const char* readProbe(ToolOptions& options, const char* value) {
    if (*value == '\0') {
        return "--probe needs the directory to write probe.json and probe.md in, not \"%s\"";
    }
    options.probeDirectory = value;
    return nullptr;
}

const char* readProfile(ToolOptions& options, const char* value) {
    const std::optional<ContextProfile> profile = profileNamed(value);
    if (!profile) {
        return "--profile takes compatibility, core or es, not \"%s\"";
    }
    options.profile = *profile;
    return nullptr;
}

const char* readExplain(ToolOptions& options, const char* value) {
    options.explainString = value;
    return nullptr;
}

const char* readJson(ToolOptions& options, const char*) {
    options.json = true;
    return nullptr;
}

const char* readFresh(ToolOptions& options, const char*) {
    options.fresh = true;
    return nullptr;
}

const char* readBaseline(ToolOptions& options, const char* value) {
    if (*value == '\0') {
        return "--baseline needs the probe.json of an earlier probe, not \"%s\"";
    }
    options.baselineFile = value;
    return nullptr;
}

const char* readHelp(ToolOptions& options, const char*) {
    options.help = true;
    return nullptr;
}

const char* readVersion(ToolOptions& options, const char*) {
    options.version = true;
    return nullptr;
}

const char* readDisplay(ToolOptions& options, const char* value) {
    if (*value == '\0') {
        return "-display needs the name of an X display, not \"%s\"";
    }
    options.display = value;
    return nullptr;
}

const char* readGeometry(ToolOptions& options, const char* value) {
    WindowGeometry geometry;
    geometry.mask =
        XParseGeometry(value, &geometry.x, &geometry.y, &geometry.width, &geometry.height);
    // XParseGeometry finds nothing in a text that is not a whole geometry.
    if (geometry.mask == NoValue) {
        return "-geometry needs WxH+X+Y (or WxH, or +X+Y), not \"%s\"";
    }
    options.geometry = geometry;
    return nullptr;
}

// Every option, in the order the help lists them. GLUT's are the fixed set freeglut's glutInit
// takes out of the command line.
constexpr Option optionTable[] = {
    {"--mode", nullptr, "STRING", false, readMode,
     "start with this layout instead of \"rgba=4x8t depth=24t stencil=t\"; with\n"
     "--report or --tour, a first row or layout built from the string alone"},
    {"--frames", nullptr, "N", false, readFrames,
     "exit after N frames have been swapped: the viewer's window only (with --report,\n"
     "--tour, --probe or --explain, which end by themselves, a usage error)"},
    {"--report", nullptr, nullptr, false, readReport,
     "build each of the ten layouts once, print what the GL made of it, exit"},
    {"--tour", nullptr, "DIR", false, readTour,
     "show each layout for a second, save its window and attachments as PNG\n"
     "in DIR with a contact sheet and the report (report.json, report.md), exit"},
    {"--probe", nullptr, "DIR", false, readProbe,
     "build every layout the probe plan tries, read each back, print the matrix of\n"
     "what this GL renders into and write probe.json and probe.md in DIR, exit"},
    {"--profile", nullptr, "PROFILE", false, readProfile,
     "compatibility (the default), core or es (OpenGL ES 3, always through EGL):\n"
     "the context --report and --probe build their layouts in"},
    {"--explain", nullptr, "STRING", false, readExplain,
     "say how STRING is read, token by token, and its canonical form, exit"},
    {"--json", nullptr, nullptr, false, readJson,
     "with --report, --probe or --explain: print JSON instead of the table (the\n"
     "report's and the probe's are the documents the tour and the probe write)"},
    {"--fresh", nullptr, nullptr, false, readFresh,
     "with --report: build each layout from its string alone in a new object,\n"
     "not on the layout before it as the space key does"},
    {"--baseline", nullptr, "FILE", false, readBaseline,
     "with --probe: compare each verdict with FILE, an earlier probe.json, and\n"
     "print what changed"},
    {"--version", nullptr, nullptr, false, readVersion, "print the version and exit"},
    {"--help", "-h", nullptr, false, readHelp, "print this help and exit"},
    {"-display", nullptr, "NAME", true, readDisplay, "the X display to open instead of DISPLAY"},
    {"-geometry", nullptr, "WxH+X+Y", true, readGeometry,
     "the window's size and position instead of 640x480+200+100"},
    {"-iconic", nullptr, nullptr, true, nullptr, "open the window iconified"},
    {"-indirect", nullptr, nullptr, true, nullptr, "ask for an indirect GLX context"},
    {"-direct", nullptr, nullptr, true, nullptr, "insist on a direct GLX context"},
    {"-gldebug", nullptr, nullptr, true, nullptr, "check for a GL error after each frame"},
    {"-sync", nullptr, nullptr, true, nullptr, "make X calls synchronous"},
};

struct ExitStatus {
    int code;
    const char* meaning; ///< further lines start with a newline
};

// Every exit status of every command, as the help lists them.
constexpr ExitStatus exitStatusTable[] = {
    {0, "done: the viewer quit, --frames N swapped N frames, a command ended well\n"
        "(--probe: no layout complete but wrong, none worse than the baseline's)"},
    {1, "the viewer or --tour found no X display; --report or --probe got no context;\n"
        "a file was not written or printed output was lost; --explain: the string\n"
        "sets nothing (every token skipped)"},
    {2, "a usage error: an unknown option, a missing or bad value, an option\n"
        "without the command it needs"},
    {3, "--probe: a layout is complete but wrong (the GL draws wrong pictures)"},
    {4, "--probe --baseline FILE: a layout got worse than in FILE (it worked and no\n"
        "longer does, or it is complete but wrong now)"},
};
// The options that choose what the run does instead of the viewer's window.
bool isRunMode(const Option& option) {
    for (const char* name : {"--report", "--tour", "--probe", "--explain"}) {
        if (std::strcmp(option.name, name) == 0) {
            return true;
        }
    }
    return false;
}

bool isOption(const char* argument, const char* name) {
    return name != nullptr && std::strcmp(argument, name) == 0;
}

const Option* findOption(const char* argument) {
    for (const Option& option : optionTable) {
        if (isOption(argument, option.name) || isOption(argument, option.alias)) {
            return &option;
        }
    }
    return nullptr;
}

void printUsageError(const std::string& format, const char* argument) {
    std::fprintf(stderr, "quorlith: ");
    std::fprintf(stderr, format.c_str(), printable(argument).c_str());
    std::fprintf(stderr, " (see quorlith --help)\n");
}

// One option's lines of the help: its names and value in a column, then its text.
std::string optionHelp(const Option& option) {
    constexpr std::size_t column = 22;
    std::string names = "  ";
    if (option.alias != nullptr) {
        names += std::string(option.alias) + ", ";
    }
    names += option.name;
    if (option.valueName != nullptr) {
        names += std::string(" ") + option.valueName;
    }
    names += names.size() + 2 <= column ? std::string(column - names.size(), ' ')
                                        : "\n" + std::string(column, ' ');
    std::string text = names;
    for (const char* c = option.help; *c != '\0'; ++c) {
        text += *c == '\n' ? "\n" + std::string(column, ' ') : std::string(1, *c);
    }
    return text + "\n";
}

} // namespace

std::string usageText() {
    std::string text = "usage: quorlith [GLUT options] [options]\n"
                       "\n"
                       "Renders a lit teapot into one FramebufferObject and shows its attachments; "
                       "the space key\ncycles through ten layouts.\n"
                       "\noptions:\n";
    for (const Option& option : optionTable) {
        if (!option.forGlut) {
            text += optionHelp(option);
        }
    }
    text += "\nGLUT's options:\n";
    for (const Option& option : optionTable) {
        if (option.forGlut) {
            text += optionHelp(option);
        }
    }
    text += "\nexit status:\n";
    for (const ExitStatus& status : exitStatusTable) {
        text += "  " + std::to_string(status.code) + "  ";
        for (const char* c = status.meaning; *c != '\0'; ++c) {
            text += *c == '\n' ? std::string("\n     ") : std::string(1, *c);
        }
        text += "\n";
    }
    text += "When several apply, the lowest non-zero status is the one returned.\n";
    return text + "\nWithout an X display, " + windowlessHint + ";\n" + headlessHint + ".\n";
}

namespace {

// The options that only mean something with another one: the error's format and the argument
// it names, or "" when every such option has its command.
std::string combinationError(const ToolOptions& options, const char*& argument) {
    const bool report = options.report;
    const bool probe = options.probeDirectory != nullptr;
    if (options.json && !report && !probe && options.explainString == nullptr) {
        argument = "--json";
        return "%s needs --report, --probe DIR or --explain STRING";
    }
    if (options.fresh && !report) {
        argument = "--fresh";
        return "%s needs --report";
    }
    if (options.baselineFile != nullptr && !probe) {
        argument = "--baseline";
        return "%s needs --probe DIR";
    }
    return "";
}

} // namespace

std::vector<OptionName> optionNames() {
    std::vector<OptionName> names;
    for (const Option& option : optionTable) {
        names.push_back({option.name, option.alias, option.valueName, option.forGlut});
    }
    return names;
}

bool readOptions(int argc, char** argv, ToolOptions& options) {
    options.glutArguments.assign(1, argc > 0 ? argv[0] : const_cast<char*>("quorlith"));
    // The first error is the one reported, unless --help or --version asks for no run at all.
    std::string error;
    const char* errorArgument = nullptr;
    // A run does one thing: two run modes, or one twice, would leave the reader guessing which
    // was carried out (and which exit status is whose), so they are refused.
    const char* runMode = nullptr;
    std::string composedArgument;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        const Option* option = findOption(argument);
        if (option == nullptr) {
            if (error.empty()) {
                error = "unknown option \"%s\"";
                errorArgument = argument;
            }
            continue;
        }
        const char* value = nullptr;
        if (option->valueName != nullptr) {
            if (i + 1 >= argc) {
                if (error.empty()) {
                    error = "%s needs a value";
                    errorArgument = argument;
                }
                continue;
            }
            value = argv[++i];
        }
        const char* refusal = option->read != nullptr ? option->read(options, value) : nullptr;
        if (refusal != nullptr && error.empty()) {
            error = refusal;
            errorArgument = value;
        }
        if (isRunMode(*option)) {
            if (runMode != nullptr && error.empty()) {
                error = "%s: give one of --report, --tour DIR, --probe DIR and --explain STRING, "
                        "once";
                composedArgument = std::string(option->name) + " after " + runMode;
                errorArgument = composedArgument.c_str();
            }
            runMode = option->name;
        }
        if (option->forGlut) {
            options.glutArguments.push_back(argv[value != nullptr ? i - 1 : i]);
            if (value != nullptr) {
                options.glutArguments.push_back(argv[i]);
            }
        }
    }
    options.glutArguments.push_back(nullptr);
    if (error.empty() && options.frames != 0 && runMode != nullptr) {
        error = "%s: --frames ends the viewer's window, and the run modes end by themselves";
        composedArgument = std::string("--frames with ") + runMode;
        errorArgument = composedArgument.c_str();
    }
    // The viewer's frames are fixed-function: only what builds layouts without drawing frames
    // runs in a core profile or in OpenGL ES.
    if (error.empty() && options.profile != ContextProfile::compatibility &&
        !options.buildsWithoutFrames() && options.explainString == nullptr) {
        error = options.profile == ContextProfile::core
                    ? "%s: the viewer's frames are fixed-function, so only --report and --probe "
                      "run in a core profile"
                    : "%s: the viewer draws desktop GL in GLUT's window, so only --report and "
                      "--probe run in OpenGL ES";
        errorArgument = options.profile == ContextProfile::core
                            ? "--profile core needs --report or --probe"
                            : "--profile es needs --report or --probe";
    }
    if (error.empty()) {
        error = combinationError(options, errorArgument);
    }
    if (error.empty() || options.help || options.version) {
        return true;
    }
    printUsageError(error, errorArgument);
    return false;
}

void printHelpOrVersion(const ToolOptions& options) {
    if (options.help) {
        printLine("%s", usageText().c_str());
    } else {
        printLine("quorlith %s\n", QUORLITH_VERSION);
    }
}

std::string unshownAttachments(const char* modeString) {
    const quorlith::Layout layout = quorlith::parseLayout(modeString);
    const bool colorHidden = layout.hasColor && !layout.firstColor().isTexture;
    const bool depthHidden = layout.hasDepth && !layout.depthIsTexture;
    if (!colorHidden && !depthHidden) {
        return "";
    }
    const bool plural =
        (colorHidden && depthHidden) || (colorHidden && layout.colorAttachmentCount > 1);
    const char* which = colorHidden && depthHidden ? "the color and depth attachments"
                        : depthHidden              ? "the depth attachment"
                        : plural                   ? "the color attachments"
                                                   : "the color attachment";
    return std::string("quorlith: ") + which + " of \"" + printable(modeString) + "\" " +
           (plural ? "are renderbuffers: the window cannot show them"
                   : "is a renderbuffer: the window cannot show it");
}

void applyOptions(const ToolOptions& options) {
    if (options.mode != nullptr) {
        // The layout must be the one the string alone describes: a parse on top of the start
        // layout would keep its four color attachments.
        resetFramebuffer(options.mode);
        multipleTargetMode = usesMultipleTargetFrame(options.mode);
        const std::string unshown = unshownAttachments(options.mode);
        if (!unshown.empty() && !options.report && options.probeDirectory == nullptr) {
            std::fprintf(stderr, "%s\n", unshown.c_str());
        }
        // A cube map's faces are square: such a layout is built at the height of the usual size.
        const bool cube = framebuffer.textureTarget == GL_TEXTURE_CUBE_MAP ||
                          framebuffer.textureTarget == GL_TEXTURE_CUBE_MAP_ARRAY;
        if (cube) {
            framebufferWidth = framebufferHeight;
        }
        // Standard output keeps the start-up text as it always was.
        std::fprintf(stderr, "quorlith: --mode \"%s\" builds %s%s\n",
                     printable(options.mode).c_str(), framebuffer.describe().c_str(),
                     cube ? (" at " + std::to_string(framebufferWidth) + " x " +
                             std::to_string(framebufferHeight) + ", square for a cube map")
                                .c_str()
                          : "");
    }
    // The report, the probe and the tour end by themselves, when everything is saved.
    const bool endsByItself =
        options.report || options.tourDirectory != nullptr || options.probeDirectory != nullptr;
    frameLimit = endsByItself ? 0 : options.frames;
}
