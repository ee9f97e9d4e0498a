// --probe DIR: what this GL can render into. Every layout of the plan (ProbePlan.h) is built
// from its string alone in a fresh object at 64 x 64, asked what the GL made of it, and used:
// cleared to known values, drawn into through the stencil, resolved when multisampled, and
// read back attachment by attachment. Each layout gets one verdict; the matrices of the plan,
// a summary and every layout are printed, and written as probe.json and probe.md.
#pragma once

#include "Builds.h"
#include "GlQueries.h"
#include "ProbePlan.h"
#include "ToolContext.h"

#include <string>
#include <vector>

/// Side of the square every probed layout is built at: large enough for a readback to mean
/// something, small enough that the whole probe takes seconds.
constexpr int probeSize = 64;

/// What a layout turned out to be, from best to worst news for a program that wants it.
enum class Verdict {
    working,     ///< complete, and every attachment read back what was put there
    wrong,       ///< complete by its status, yet an attachment read back something else
    adjusted,    ///< the class printed a WARNING or ERROR line and built something else
    incomplete,  ///< the framebuffer status is not complete (or nothing was built)
    unsupported, ///< an extension the layout needs is missing
};
constexpr Verdict verdicts[] = {Verdict::working, Verdict::wrong, Verdict::adjusted,
                                Verdict::incomplete, Verdict::unsupported};

/// "complete and working", "complete but wrong", "built with an adjustment", "incomplete",
/// "not supported: extension missing".
const char* verdictName(Verdict verdict);
/// The verdict in a matrix cell: "ok", "WRONG", "adj", "inc", "n/s".
const char* verdictCode(Verdict verdict);

/// One attachment (or part of one) read back and compared with what was put there.
struct ReadbackCheck {
    std::string attachment;       ///< "color 0", "depth", "stencil left", "stencil right"
    std::vector<double> expected; ///< per channel
    std::vector<double> read;     ///< the pixel farthest from `expected`, per channel
    bool matches = false;         ///< every pixel within the tolerance
};

/// One probed layout.
struct ProbeRecord {
    ModeRecord made;              ///< what the build made, as the report records it
    std::vector<ProbeCell> cells; ///< where the layout sits in the matrices
    std::string builtAs;          ///< the canonical string of what the class built
    bool fallbackKept = false;    ///< the color format kept is a later one of the fallback walk
    std::vector<std::string> missingExtensions; ///< what the layout needs that the GL lacks
    bool classNamedMissing = false; ///< the build printed that an extension it needs is missing
    std::vector<ReadbackCheck> readback; ///< empty when the layout is not complete
    Verdict verdict = Verdict::incomplete;
};

struct Probe {
    GlCapabilities gl;
    std::vector<ProbeRecord> layouts;
    double seconds = 0.0; ///< the whole probe, wall clock
};

/// The verdict of a record from its status, missing extensions, readback and printed lines. A
/// missing extension decides when the class named it, or when the layout does not work; a
/// layout the GL made complete and read back right is judged by that.
Verdict verdictOf(const ProbeRecord& record);

/// Test seam: when set, called with the pixels of each readback (floats, per channel) before
/// they are compared, so a test can plant a wrong value. Null in the program.
extern void (*probeReadbackFault)(const std::string& attachment, std::vector<float>& pixels);

/// Builds, inspects and reads back one layout in the current context, which is of `profile`
/// as the class decides it: a core profile and OpenGL ES draw without fixed-function calls, and
/// ES reads each kind of attachment in the pixel type it allows (depth and stencil only where
/// NV_read_depth and NV_read_stencil let it; otherwise they are not read back).
ProbeRecord probeLayout(const PlannedLayout& layout, ContextProfile profile);
/// Probes every layout of the plan for the current context's limits, with a progress line per
/// layout on standard error.
Probe runProbePlan(const char* windowSystem);

/// The probe as a table for a terminal, as JSON and as Markdown.
std::string probeTable(const Probe& probe);
std::string probeJson(const Probe& probe);
std::string probeMarkdown(const Probe& probe);

/// The probe's exit statuses beyond 0 (and the usage error's, for a baseline that is no
/// probe's). When several apply the lowest is returned.
constexpr int probeFilesLostExitCode = 1; ///< a file not written, or printed output lost
constexpr int probeWrongExitCode = 3;     ///< a layout is complete but wrong
constexpr int probeWorseExitCode = 4;     ///< a layout got worse than in the baseline

/// How --probe prints and what it compares with: `json` prints probeJson instead of the table
/// (the comparison and the paths then go to standard error); `baselineFile` (may be null) is
/// an earlier probe.json whose verdicts are compared with this probe's.
struct ProbeOutput {
    bool json = false;
    const char* baselineFile = nullptr;
};

/// --probe DIR: runs the plan, prints the table (or the JSON), compares with the baseline,
/// writes DIR/probe.json and DIR/probe.md; the exit code: the lowest of 1 (a file not written
/// or output lost), 3 (a layout complete but wrong) and 4 (a layout worse than in the
/// baseline) that applies, 0 when none does; before the run, 1 for a directory that takes no
/// file and 2 for a baseline that is no probe.json.
int runProbe(const char* directory, const char* windowSystem, const ProbeOutput& output = {});
