// The capability report (see Report.h): the GL's strings and limits, and for each layout what a
// rebuild of the viewer's object made, asked of the GL rather than taken from the
// configuration. Printed as a terminal table, and written as JSON and Markdown by the tour.
#include "Report.h"

#include "Builds.h"
#include "Console.h"
#include "GlQueries.h"
#include "Tables.h"
#include "Viewer.h"

#include <cstdio>
#include <sstream>

ModeRecord recordMode(int index, const char* modeString) {
    // An object that was never created would only be created by reinitialize, ignoring the mode
    // string: create it as the first frame does, so that every entry is a rebuild.
    prepareFramebuffer();

    ModeRecord record;
    record.index = index;
    record.mode = modeString;
    recordBuild(record, [modeString] {
        framebuffer.reinitialize(framebufferWidth, framebufferHeight, modeString);
    });
    recordWhatWasMade(framebuffer, record);
    return record;
}

ModeRecord recordGivenMode(const char* modeString) {
    resetFramebuffer(modeString);
    ModeRecord record;
    record.given = true;
    record.mode = framebuffer.describe();
    // The first build of a new object: initialize reads nothing but the string it was made from.
    recordBuild(record, [] {
        framebuffer.initialize(framebufferWidth, framebufferHeight);
        framebufferReady = true;
    });
    recordWhatWasMade(framebuffer, record);
    return record;
}

std::vector<ModeRecord> recordModes(const char* const* modeStrings, int count) {
    std::vector<ModeRecord> records;
    for (int index = 0; index < count; ++index) {
        records.push_back(recordMode(index, modeStrings[index]));
    }
    return records;
}

namespace {

// The row's number in the table: its entry in the list, or "-" for the --mode layout.
std::string indexText(const ModeRecord& mode) {
    const std::string number = mode.given ? "-" : std::to_string(mode.index);
    return (number.size() < 2 ? " " : "") + number;
}

// One table of builds; `withSamples` adds the samples of the color and depth renderbuffers.
void appendTable(std::ostringstream& out, const std::vector<ModeRecord>& modes, bool withSamples) {
    const std::size_t modeWidth = withSamples ? 42 : 32;
    out << padded(" #", 4) << padded("mode", modeWidth) << padded("framebuffer", 13)
        << padded("color", 6) << padded("color format", 18) << padded("depth format", 27);
    if (withSamples) {
        out << padded("color samples", 14) << padded("depth samples", 14);
    }
    out << "build ms\n";
    for (const ModeRecord& mode : modes) {
        out << padded(indexText(mode), 4) << padded(printable(mode.mode), modeWidth)
            << padded(statusText(mode.status), 13)
            << padded(std::to_string(mode.colorAttachments), 6)
            << padded(formatName(mode.colorInternalFormat), 18)
            << padded(formatName(mode.depthInternalFormat), 27);
        if (withSamples) {
            out << padded(std::to_string(mode.colorSamples), 14)
                << padded(std::to_string(mode.depthSamples), 14);
        }
        out << milliseconds(mode.buildMilliseconds) << "\n";
        for (const std::string& line : mode.lines) {
            out << "    | " << line << "\n";
        }
    }
}

// The JSON objects of a list of builds, one per line.
void appendJsonModes(std::ostringstream& out, const std::vector<ModeRecord>& modes) {
    const char* separator = "\n";
    for (const ModeRecord& mode : modes) {
        out << separator << "    {" << jsonModeFields(mode) << "}";
        separator = ",\n";
    }
    out << "\n  ]";
}

// One Markdown table of builds; `withSamples` as for appendTable.
void appendMarkdownTable(std::ostringstream& out, const std::vector<ModeRecord>& modes,
                         bool withSamples) {
    out << "| # | mode | framebuffer | color attachments | color format | depth format | "
        << (withSamples ? "color samples | depth samples | " : "")
        << "build ms | printed |\n|---|---|---|---|---|---|---|---|"
        << (withSamples ? "---|---|" : "") << "\n";
    for (const ModeRecord& mode : modes) {
        std::string printed;
        for (const std::string& line : mode.lines) {
            printed += (printed.empty() ? "`" : "<br>`") + markdownCell(line) + "`";
        }
        out << "| " << (mode.given ? "-" : std::to_string(mode.index)) << " | `" << mode.mode
            << "` | " << statusText(mode.status) << " | " << mode.colorAttachments << " | "
            << formatName(mode.colorInternalFormat) << " | " << formatName(mode.depthInternalFormat)
            << " | ";
        if (withSamples) {
            out << mode.colorSamples << " | " << mode.depthSamples << " | ";
        }
        out << milliseconds(mode.buildMilliseconds) << " | " << printed << " |\n";
    }
}

} // namespace

std::string reportTable(const Report& report) {
    std::ostringstream out;
    out << "Quorlith " << QUORLITH_VERSION << " capability report\n\n";
    out << glTable(report.gl) << "\n";
    appendTable(out, report.modes, false);
    if (!report.multisampleModes.empty()) {
        out << "\nmultisampled layouts (samples as the GL made them)\n";
        appendTable(out, report.multisampleModes, true);
    }
    return out.str();
}

std::string reportJson(const Report& report) {
    std::ostringstream out;
    out << "{\n  \"gl\": " << glJson(report.gl) << ",\n  \"modes\": [";
    appendJsonModes(out, report.modes);
    out << ",\n  \"multisampleModes\": [";
    appendJsonModes(out, report.multisampleModes);
    out << "\n}\n";
    return out.str();
}

std::string reportMarkdown(const Report& report) {
    std::ostringstream out;
    out << "# Quorlith " << QUORLITH_VERSION << " capability report\n\n";
    out << glMarkdown(report.gl) << "\n";
    appendMarkdownTable(out, report.modes, false);
    if (!report.multisampleModes.empty()) {
        out << "\n## Multisampled layouts\n\n";
        appendMarkdownTable(out, report.multisampleModes, true);
    }
    return out.str();
}

int runReport(const char* windowSystem, const char* givenMode) {
    Report report;
    report.gl = queryGlCapabilities(windowSystem);
    if (givenMode != nullptr) {
        report.modes.push_back(recordGivenMode(givenMode));
        // The list is built as without --mode: from the start layout, as the space key does.
        resetFramebuffer(startModeString);
    }
    const std::vector<ModeRecord> listed = recordModes(modeList, modeCount);
    report.modes.insert(report.modes.end(), listed.begin(), listed.end());
    report.multisampleModes = recordModes(multisampleReportModes, multisampleReportModeCount);
    printLine("%s", reportTable(report).c_str());
    const bool linesKept = allBuildLinesKept(report);
    return printedOutputExitCode() != 0 || !linesKept ? 1 : 0;
}

bool allBuildLinesKept(const Report& report) {
    for (const std::vector<ModeRecord>* modes : {&report.modes, &report.multisampleModes}) {
        for (const ModeRecord& mode : *modes) {
            if (!mode.linesLost.empty()) {
                std::fprintf(stderr,
                             "quorlith: the report lacks lines the builds printed: the capture "
                             "of standard output failed: %s\n",
                             mode.linesLost.c_str());
                return false;
            }
        }
    }
    return true;
}
