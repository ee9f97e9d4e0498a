// The command line: one table of every option the program knows, GLUT's own among them, read
// whole before any GLUT call, so that a usage error is always one line of the program's own and
// exit status 2, whatever the display.
#pragma once

#include "ToolContext.h"
#include "Viewer.h"

#include <string>
#include <vector>

/// What the command line asked for, GLUT's options included.
struct ToolOptions {
    const char* mode = nullptr;           ///< --mode: the layout to start with
    long frames = 0;                      ///< --frames: end after this many swaps; 0 = never
    bool report = false;                  ///< --report: print the capability report and end
    const char* tourDirectory = nullptr;  ///< --tour: save every layout's pictures here and end
    const char* probeDirectory = nullptr; ///< --probe: try every layout, write the matrix here
    const char* explainString = nullptr;  ///< --explain: say how this mode string is read
    ContextProfile profile = ContextProfile::compatibility; ///< --profile, for report and probe
    bool json = false;  ///< --json: the report, probe or explanation as JSON on standard output
    bool fresh = false; ///< --fresh: the report builds each layout from its string alone
    const char* baselineFile = nullptr; ///< --baseline: an earlier probe.json to compare with
    bool help = false;                  ///< --help, -h: print the usage and end
    bool version = false;               ///< --version: print the version and end
    const char* display = nullptr;      ///< -display: the X display instead of DISPLAY
    WindowGeometry geometry;            ///< -geometry as the program read it (GLUT reads it too)
    /// argv[0] and GLUT's options with their values, null-terminated: what glutInit gets.
    std::vector<char*> glutArguments;

    /// Whether the run builds layouts without drawing frames: the report or the probe, without
    /// the tour (which draws every layout). Only such a run can take a core profile, OpenGL
    /// ES, or EGL.
    bool buildsWithoutFrames() const {
        return tourDirectory == nullptr && (report || probeDirectory != nullptr);
    }
};

/// Exit code of a bad command line.
constexpr int usageExitCode = 2;

/// The text --help prints: every option, GLUT's too.
std::string usageText();
/// Reads the whole command line before any GLUT call: the program's options and GLUT's fixed
/// set (-display, -geometry, -iconic, -indirect, -direct, -gldebug, -sync), each value checked.
/// A usage error gets one line on standard error and false, unless --help or --version was
/// asked for too. `--profile core` or `--profile es` without --report or --probe is one.
bool readOptions(int argc, char** argv, ToolOptions& options);
/// One entry of the option table, as the help, the manual page and the README name it.
struct OptionName {
    const char* name;      ///< "--mode"
    const char* alias;     ///< a second name ("-h"), or null
    const char* valueName; ///< "STRING", or null for an option without a value
    bool forGlut;          ///< one of GLUT's options
};
/// Every option, in the order the help lists them.
std::vector<OptionName> optionNames();
/// Prints the usage for --help, else the version.
void printHelpOrVersion(const ToolOptions& options);
/// The line that says which attachments of a layout are renderbuffers, which the window
/// cannot show; "" when all are textures.
std::string unshownAttachments(const char* modeString);
/// Applies --mode and --frames before the first frame.
void applyOptions(const ToolOptions& options);
