// What the end-to-end tests of the program as a command-line tool share: running the binary to
// its end with a chosen display, reading its report rows and header, and probing its pictures.
#pragma once

#include "ViewerFixture.h"

#include "GlContext.h"
#include "Json.h"
#include "Png.h"
#include "TemporaryDirectory.h"

#include <GL/freeglut.h>
#include <X11/keysym.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

namespace fs = std::filesystem;
using quorlith::JsonValue;

// A tour takes a second per layout plus the saving; a slow machine gets ample room.
constexpr Seconds tourTimeout{180};

// Every run of the program here ends by itself, so the timeout only stops one that hangs: it is
// generous, since the probe's few hundred layouts under the sanitizers, on a loaded 2-core
// machine, take well beyond the viewer's start-up timeout.
constexpr Seconds runTimeout{180};

// The ten layouts as the tour and the report list them, with what llvmpipe reports as the
// internal formats of color attachment 0 and of the depth attachment, and the frame each shows.
struct Layout {
    const char* mode;
    const char* colorFormat;
    const char* depthFormat; // null: no depth attachment
    bool (*frame)(const Image&);
};
const Layout layouts[] = {
    {"rgb=8t depth=32t", "0x8051", "0x81A7", showsSingleTargetFrameWithDepth},
    {"rgba=8t depth=24t", "0x8058", "0x81A6", showsSingleTargetFrameWithDepth},
    {"rgba=16t depth=24t", "0x881A", "0x81A6", showsSingleTargetFrameWithDepth},
    {"rgba=32t depth=24t", "0x8814", "0x81A6", showsSingleTargetFrameWithDepth},
    {"rgba=8t", "0x8058", nullptr, showsSingleTargetFrameWithoutDepth},
    {"rgba=16t", "0x881A", nullptr, showsSingleTargetFrameWithoutDepth},
    {"rgba=32t", "0x8814", nullptr, showsSingleTargetFrameWithoutDepth},
    {"rgba=4x8t depth=24t stencil=t", "0x8058", "0x84F9", showsMultipleTargetFrame},
    {"rgba=4x16t depth=24t stencil=t", "0x881A", "0x84F9", showsMultipleTargetFrame},
    {"rgba=4x32t depth=24t stencil=t", "0x8814", "0x84F9", showsMultipleTargetFrame},
};

// What DISPLAY the program gets: the test display's, none, one nobody answers, or `name`.
enum class DisplayChoice { test, unset, dead, named };
// Nothing listens here: the test display comes from -displayfd, which picks low numbers.
constexpr char deadDisplay[] = ":1999";

struct Finished {
    x11test::ExitStatus status;
    std::string output; ///< standard output
    std::string errors; ///< standard error
};

inline std::string readFile(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// How runViewer starts the binary, beyond its arguments.
struct Launch {
    DisplayChoice display = DisplayChoice::test;
    Seconds timeout = runTimeout;
    std::string displayName;              ///< DISPLAY, for DisplayChoice::named
    std::string shellSetUp;               ///< shell commands before the start (ulimit, export)
    std::vector<std::string> launcher;    ///< a program that runs the binary (setpriv ...)
    std::string binary = QUORLITH_BINARY; ///< the program run
};

// Runs the binary to its end. Standard error goes to a file in a private directory, through a
// shell, so that it can be told apart from standard output; `env` sets or removes DISPLAY.
inline Finished runViewer(const std::vector<std::string>& arguments, const Launch& launch) {
    const testsupport::TemporaryDirectory scratch("quorlith-stderr-");
    const fs::path errorFile = scratch / "stderr";
    std::vector<std::string> command = {"-c",
                                        launch.shellSetUp + "\nf=$1; shift; exec \"$@\" 2>\"$f\"",
                                        "sh", errorFile.string(), "env"};
    if (launch.display == DisplayChoice::unset) {
        command.push_back("-u");
        command.push_back("DISPLAY");
    } else if (launch.display == DisplayChoice::dead) {
        command.push_back(std::string("DISPLAY=") + deadDisplay);
    } else if (launch.display == DisplayChoice::named) {
        command.push_back("DISPLAY=" + launch.displayName);
    }
    command.insert(command.end(), launch.launcher.begin(), launch.launcher.end());
    command.push_back(launch.binary);
    command.insert(command.end(), arguments.begin(), arguments.end());
    x11test::ChildProcess child("/bin/sh", command);
    Finished finished;
    finished.status = child.waitForExit(launch.timeout);
    finished.output = child.output();
    finished.errors = readFile(errorFile);
    return finished;
}

inline Finished runViewer(const std::vector<std::string>& arguments, DisplayChoice display,
                          Seconds timeout = runTimeout) {
    Launch launch;
    launch.display = display;
    launch.timeout = timeout;
    return runViewer(arguments, launch);
}

inline bool exitedWith(const x11test::ExitStatus& status, int code) {
    return status.exited && status.code == code;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

inline int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The row of the report table for entry `index`, or "" if there is none.
inline std::string reportRow(const std::string& output, int index, const std::string& mode) {
    const std::string start = (index < 10 ? " " : "") + std::to_string(index) + "  " + mode + " ";
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(start, 0) == 0) {
            return line;
        }
    }
    return "";
}

// The value of a line of the report's or the probe's header ("window system  EGL"), or "".
inline std::string headerValue(const std::string& output, const std::string& name) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(name + "  ", 0) == 0) {
            return line.substr(line.find_first_not_of(' ', name.size()));
        }
    }
    return "";
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A row without its last column (the build time, which differs from run to run).
inline std::string withoutLastColumn(const std::string& row) {
    return row.substr(0, row.rfind(' '));
}

// The contexts the report and the probe build in: GLUT's window where the display answers,
// else EGL with no window at all.
struct ToolContextCase {
    DisplayChoice display;
    const char* windowSystem;
    const char* name;
};
const ToolContextCase toolContexts[] = {
    {DisplayChoice::test, "GLX", "a display"},
    {DisplayChoice::unset, "EGL", "DISPLAY unset"},
    {DisplayChoice::dead, "EGL", "a display that does not answer"},
};

inline std::string hexFormat(double value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
    return text;
}

// Share of a region (fractions, y from the top) whose pixels pass `test`.
inline double regionShare(const quorlith::RgbImage& picture, double x0, double y0, double x1,
                          double y1, const std::function<bool(const Image::Color&)>& test) {
    Image image;
    static_cast<quorlith::RgbImage&>(image) = picture;
    const int x = static_cast<int>(x0 * image.width);
    const int y = static_cast<int>(y0 * image.height);
    const int w = static_cast<int>(x1 * image.width) - x;
    const int h = static_cast<int>(y1 * image.height) - y;
    return static_cast<double>(image.countPixels(x, y, w, h, test)) / (w * h);
}

// Where a frame shows an attachment: fractions of the window, y from the top.
struct QuadPlace {
    double x0, y0, x1, y1;
};

// The largest difference of any channel's mean over a grid of cells of the attachment and of
// the window's quad that shows it.
inline double largestCellDifference(const Image& attachment, const Image& window,
                                    const QuadPlace& quad) {
    constexpr int columns = 8;
    constexpr int rows = 6;
    double largest = 0.0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const auto mean = [&](const Image& image, double x0, double y0, double x1, double y1) {
                const double w = (x1 - x0) / columns;
                const double h = (y1 - y0) / rows;
                const int x = static_cast<int>((x0 + column * w) * image.width);
                const int y = static_cast<int>((y0 + row * h) * image.height);
                return image.meanColor(x, y, static_cast<int>(w * image.width),
                                       static_cast<int>(h * image.height));
            };
            const Image::Color a = mean(attachment, 0.0, 0.0, 1.0, 1.0);
            const Image::Color b = mean(window, quad.x0, quad.y0, quad.x1, quad.y1);
            largest =
                std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
    }
    return largest;
}

inline bool isBlack(const Image::Color& c) {
    return std::max({c.r, c.g, c.b}) < 0.02;
}
inline bool isWhite(const Image::Color& c) {
    return std::min({c.r, c.g, c.b}) > 0.97;
}
inline bool isRed(const Image::Color& c) {
    return c.r > 0.9 && c.g < 0.1 && c.b < 0.1;
}
inline bool isBlue(const Image::Color& c) {
    return c.b > 0.9 && c.r < 0.1 && c.g < 0.1;
}

inline std::optional<Image> readImage(const fs::path& path) {
    std::optional<quorlith::RgbImage> picture = quorlith::readPng(path.string());
    if (!picture) {
        return std::nullopt;
    }
    Image image;
    static_cast<quorlith::RgbImage&>(image) = std::move(*picture);
    return image;
}

} // namespace e2e
