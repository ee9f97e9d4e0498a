// The viewer as a tool: the capability report (what this GL made of each layout) and the tour
// (every layout shown, its window and attachments saved as PNG, with a contact sheet and the
// report as JSON and Markdown).
//
// The report is built over any list of mode strings: `recordModes` takes the list, and the
// printers take what it returns, so another list makes another section without new code.
#pragma once

#include "Viewer.h"

#include "OutputFiles.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

/// The GL's strings and the limits it has (those whose extension or version it lacks are left
/// out).
struct GlCapabilities {
    std::string version;
    std::string vendor;
    std::string renderer;
    std::vector<std::pair<std::string, GLint>> limits; ///< e.g. {"GL_MAX_DRAW_BUFFERS", 8}
    std::string profile;      ///< "compatibility" or "core", as GL_CONTEXT_PROFILE_MASK says
    std::string windowSystem; ///< "GLX" (GLUT's window) or "EGL" (no window)
};

/// What one build of the object made, as the GL reports it.
struct ModeRecord {
    int index = 0;                  ///< entry of the list the mode came from
    bool given = false;             ///< the --mode layout, not from a list; index means nothing
    std::string mode;               ///< the mode string
    GLenum status = 0;              ///< the object's framebuffer status; 0 if never checked
    int colorAttachments = 0;       ///< color attachments after the draw-buffer limit
    GLint colorInternalFormat = 0;  ///< of color attachment 0, asked of the GL; 0 if none
    GLint depthInternalFormat = 0;  ///< of the depth attachment, asked of the GL; 0 if none
    GLint colorSamples = 0;         ///< of multisample color renderbuffer 0, asked of the GL
    GLint depthSamples = 0;         ///< of the multisample depth renderbuffer, asked of the GL
    double buildMilliseconds = 0.0; ///< the rebuild until glFinish returned
    std::vector<std::string> lines; ///< every line the build printed
    std::string linesLost;          ///< why `lines` lacks some of them; "" when it has all

    bool complete() const { return status == GL_FRAMEBUFFER_COMPLETE_EXT; }
};

struct Report {
    GlCapabilities gl;
    std::vector<ModeRecord> modes;
    std::vector<ModeRecord> multisampleModes; ///< a section of its own, with the samples made
};

/// The multisampled layouts of the report's second section.
inline constexpr const char* multisampleReportModes[] = {
    "rgba=8t depth=24t samples=4", "rgba=4x16t depth=24t stencil=t samples=4"};
inline constexpr int multisampleReportModeCount =
    static_cast<int>(sizeof multisampleReportModes / sizeof multisampleReportModes[0]);

/// Asks the current context for its strings, limits and profile; `windowSystem` is how it was
/// made.
GlCapabilities queryGlCapabilities(const char* windowSystem);
/// Fills in what `object`'s latest build made, as the GL reports it: the status, the color
/// attachment count, the internal formats of color attachment 0 and of the depth attachment,
/// and the samples of the multisample renderbuffers.
void recordWhatWasMade(const FramebufferObject& object, ModeRecord& record);
/// Runs `build`, timing it until glFinish returns and keeping every line it printed (and a GL
/// error it left) in `record`.
void recordBuild(ModeRecord& record, const std::function<void()>& build);
/// Rebuilds the viewer's object with `modeString` as the space key does, timing it and keeping
/// every line it printed, then asks the GL what it made. Creates the object first if no frame
/// has yet.
ModeRecord recordMode(int index, const char* modeString);
/// recordMode for each string in turn.
std::vector<ModeRecord> recordModes(const char* const* modeStrings, int count);
/// Replaces the viewer's object with one built from `modeString` alone and records what it
/// made, labelled with its canonical string; the object then holds that layout.
ModeRecord recordGivenMode(const char* modeString);
/// A GL internal-format value as "0x881A GL_RGBA16F" (just the number when it has no name
/// here; "-" for 0).
std::string formatName(GLint format);

// Formatting the probe shares with the report.

/// "complete", the status's name, "not built" for 0, or its number.
std::string statusText(GLenum status);
/// `text` as a JSON string, quoted and escaped.
std::string jsonString(const std::string& text);
/// The fields of a record's JSON object, without the braces: "index", "mode", ... "lines".
std::string jsonModeFields(const ModeRecord& mode);
/// `text` followed by spaces up to `width`, and always at least one.
std::string padded(const std::string& text, std::size_t width);
/// The header lines of the report and the probe: the GL's strings, context and limits.
std::string glTable(const GlCapabilities& gl);
std::string glMarkdown(const GlCapabilities& gl);
std::string glJson(const GlCapabilities& gl);

/// Writes the file `name` in `directory`, whole or not at all; on failure says so on standard
/// error, with the reason, and returns false. The tour's and the probe's files all go through it.
bool saveFile(const quorlith::OutputDirectory& directory, const std::string& name,
              const quorlith::WriteContents& contents);

/// The report as a table for a terminal, as JSON and as Markdown.
std::string reportTable(const Report& report);
std::string reportJson(const Report& report);
std::string reportMarkdown(const Report& report);

/// Says on standard error, once, if any build's lines could not all be kept; false then.
bool allBuildLinesKept(const Report& report);

/// --report: records the --mode layout (`givenMode`, may be null) from its string alone, then
/// every layout of modeList as the space key builds them from the start layout, then the
/// multisampled layouts, and prints the tables; the exit code: 1 when the report could not be
/// printed whole or lacks lines.
int runReport(const char* windowSystem, const char* givenMode);
/// --tour DIR: see the file comment. The --mode layout (`givenMode`, may be null) is toured
/// first, built from its string alone; the list follows as without it. The exit code.
int runTour(const char* directory, const char* givenMode);
