// The capability report: what this GL made of each layout, as a terminal table, JSON and
// Markdown (the tour writes the last two).
//
// The report is built over any list of mode strings: `recordModes` takes the list, and the
// printers take what it returns, so another list makes another section without new code.
#pragma once

#include "Builds.h"
#include "GlQueries.h"
#include "TourTargets.h"

#include <string>
#include <vector>

struct Report {
    GlCapabilities gl;
    std::vector<ModeRecord> modes;
    std::vector<ModeRecord> multisampleModes; ///< a section of its own, with the samples made
    /// The tour's cube map, array and mip chain, each with its picture; empty (and left out of
    /// every printer) in a report without pictures.
    std::vector<LayeredRecord> layeredTargets;
    /// What the tour's window pictures show where they would differ from run to run; "" for a
    /// report without pictures.
    std::string windowPictures;
};

/// The multisampled layouts of the report's second section.
inline constexpr const char* multisampleReportModes[] = {
    "rgba=8t depth=24t samples=4", "rgba=4x16t depth=24t stencil=t samples=4"};
inline constexpr int multisampleReportModeCount =
    static_cast<int>(sizeof multisampleReportModes / sizeof multisampleReportModes[0]);

/// Rebuilds the viewer's object with `modeString` as the space key does, timing it and keeping
/// every line it printed, then asks the GL what it made. Creates the object first if no frame
/// has yet.
ModeRecord recordMode(int index, const char* modeString);
/// Replaces the viewer's object with one built from `modeString` alone and records what it
/// made, as entry `index`; the object then holds that layout.
ModeRecord recordFreshMode(int index, const char* modeString);
/// recordMode (or, when `fresh`, recordFreshMode) for each string in turn.
std::vector<ModeRecord> recordModes(const char* const* modeStrings, int count, bool fresh = false);
/// recordFreshMode for the --mode layout, labelled with its canonical string.
ModeRecord recordGivenMode(const char* modeString);
/// The report as a table for a terminal, as JSON and as Markdown.
std::string reportTable(const Report& report);
std::string reportJson(const Report& report);
std::string reportMarkdown(const Report& report);

/// Says on standard error, once, if any build's lines could not all be kept; false then.
bool allBuildLinesKept(const Report& report);

/// How --report prints and builds: `json` prints reportJson instead of the table; `fresh`
/// builds every layout from its string alone in a new object (--fresh).
struct ReportOutput {
    bool json = false;
    bool fresh = false;
};

/// --report: records the --mode layout (`givenMode`, may be null) from its string alone, then
/// every layout of modeList as the space key builds them from the start layout (each from its
/// string alone with `output.fresh`), then the multisampled layouts, and prints the tables (the
/// JSON with `output.json`); the exit code: 1 when the report could not be printed whole or
/// lacks lines.
int runReport(const char* windowSystem, const char* givenMode, const ReportOutput& output = {});
