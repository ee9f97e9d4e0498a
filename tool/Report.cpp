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

// Builds each layout through one global framebuffer object and turns the results into text. The
// record functions build the object from a mode string inside recordBuild, then read back what the
// GL made before the next build overwrites it. recordModes strings these together, and without
// fresh the order of its list matters, because each rebuild starts from the layout before it. The
// printers only read a finished Report, so no build happens while text is made. runReport joins
// the two halves and derives the exit code.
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

ModeRecord recordFreshMode(int index, const char* modeString) {
    // The reset stays outside recordBuild, so replacing the old object is no part of the recorded
    // build.
    resetFramebuffer(modeString);
    ModeRecord record;
    record.index = index;
    record.mode = modeString;
    record.fresh = true;
    // The first build of a new object: initialize reads nothing but the string it was made from.
    recordBuild(record, [] {
        framebuffer.initialize(framebufferWidth, framebufferHeight);
        // This path calls initialize itself instead of going through prepareFramebuffer, so it has
        // to mark the object as ready on its own.
        framebufferReady = true;
    });
    recordWhatWasMade(framebuffer, record);
    return record;
}

// Index 0 is only a filler here: with given set, the text and Markdown tables of modes print "-"
// in its place.
ModeRecord recordGivenMode(const char* modeString) {
    ModeRecord record = recordFreshMode(0, modeString);
    record.given = true;
    // The string comes from the object just built, so this must run before anything rebuilds or
    // resets the framebuffer.
    record.mode = framebuffer.describe();
    return record;
}

// Each index is a position within this one list, so a second list numbers its rows from 0 again. A
// count of 0 gives an empty result; count must not exceed the array's length.
std::vector<ModeRecord> recordModes(const char* const* modeStrings, int count, bool fresh) {
    std::vector<ModeRecord> records;
    for (int index = 0; index < count; ++index) {
        records.push_back(fresh ? recordFreshMode(index, modeStrings[index])
                                : recordMode(index, modeStrings[index]));
    }
    return records;
}

namespace {

// What the "built" column says, above the table.
constexpr char builtLegend[] =
    "built: rebuilt = reinitialize of one object with the row's string on the layout before\n"
    "it, as the space key does (what the string does not name, such as a color count, carries\n"
    "over); fresh = a new object built from the row's string alone";

// The row's number in the table: its entry in the list, or "-" for the --mode layout.
std::string indexText(const ModeRecord& mode) {
    const std::string number = mode.given ? "-" : std::to_string(mode.index);
    // Pads to two characters so that short numbers line up on the right: "7" becomes " 7", "-"
    // becomes " -", and "12" stays as it is.
    return (number.size() < 2 ? " " : "") + number;
}

// One table of builds; `withSamples` adds the samples of the color and depth renderbuffers.
void appendTable(std::ostringstream& out, const std::vector<ModeRecord>& modes, bool withSamples) {
    // The sample layouts have longer strings: "rgba=4x16t depth=24t stencil=t samples=4" is 40
    // characters, which fits in 42 but not in 32.
    const std::size_t modeWidth = withSamples ? 42 : 32;
    // These widths are repeated in the row loop below; change both together or the headings no
    // longer stand over their values.
    out << padded(" #", 4) << padded("mode", modeWidth) << padded("built", 8)
        << padded("framebuffer", 13) << padded("color", 6) << padded("color format", 18)
        << padded("depth format", 27);
    if (withSamples) {
        out << padded("color samples", 14) << padded("depth samples", 14);
    }
    out << "build ms\n";
    for (const ModeRecord& mode : modes) {
        out << padded(indexText(mode), 4) << padded(printable(mode.mode), modeWidth)
            << padded(builtText(mode), 8) << padded(statusText(mode.status), 13)
            << padded(std::to_string(mode.colorAttachments), 6)
            << padded(formatName(mode.colorInternalFormat), 18)
            << padded(formatName(mode.depthInternalFormat), 27);
        if (withSamples) {
            out << padded(std::to_string(mode.colorSamples), 14)
                << padded(std::to_string(mode.depthSamples), 14);
        }
        out << milliseconds(mode.buildMilliseconds) << "\n";
        // Captured lines go under their row, indented and marked with a bar, so they do not
        // disturb the columns. A build that printed nothing adds no line.
        for (const std::string& line : mode.lines) {
            out << "    | " << line << "\n";
        }
    }
}

// The JSON objects of a list of builds, one per line.
void appendJsonModes(std::ostringstream& out, const std::vector<ModeRecord>& modes) {
    // The separator is written before each object and gains its comma only after the first, so the
    // list never ends in a comma, which JSON forbids.
    const char* separator = "\n";
    for (const ModeRecord& mode : modes) {
        out << separator << "    {" << jsonModeFields(mode) << "}";
        separator = ",\n";
    }
    // Closes the bracket that the caller opened. An empty list leaves only white space between the
    // brackets, which is still a valid array.
    out << "\n  ]";
}

// The Markdown cell of the lines a build printed.
std::string printedCell(const ModeRecord& mode) {
    std::string printed;
    for (const std::string& line : mode.lines) {
        // Each line becomes its own code span, with a break tag before every one but the first,
        // since a Markdown table row cannot hold a real newline. No lines give an empty cell.
        printed += (printed.empty() ? "`" : "<br>`") + markdownCell(line) + "`";
    }
    return printed;
}

// One Markdown table of builds; `withSamples` as for appendTable.
void appendMarkdownTable(std::ostringstream& out, const std::vector<ModeRecord>& modes,
                         bool withSamples) {
    // The rule under the headings needs one cell per column: nine here, eleven with samples. Its
    // cells are all alike, so the two extra ones can go at the end although the sample headings
    // stand before "build ms".
    out << "| # | mode | built | framebuffer | color attachments | color format | depth format | "
        << (withSamples ? "color samples | depth samples | " : "")
        << "build ms | printed |\n|---|---|---|---|---|---|---|---|---|"
        << (withSamples ? "---|---|" : "") << "\n";
    for (const ModeRecord& mode : modes) {
        out << "| " << (mode.given ? "-" : std::to_string(mode.index)) << " | `" << mode.mode
            << "` | " << builtText(mode) << " | " << statusText(mode.status) << " | "
            << mode.colorAttachments << " | " << formatName(mode.colorInternalFormat) << " | "
            << formatName(mode.depthInternalFormat) << " | ";
        if (withSamples) {
            out << mode.colorSamples << " | " << mode.depthSamples << " | ";
        }
        out << milliseconds(mode.buildMilliseconds) << " | " << printedCell(mode) << " |\n";
    }
}

// What the layered section says of its layouts, above its table.
constexpr char layeredLegend[] =
    "built fresh; each face, layer or level drawn and read back into its picture";

// "128 x 128".
std::string sizeText(int size) {
    return std::to_string(size) + " x " + std::to_string(size);
}

void appendLayeredTable(std::ostringstream& out, const std::vector<LayeredRecord>& targets) {
    out << padded(" #", 4) << padded("mode", 33) << padded("built", 8) << padded("framebuffer", 13)
        << padded("color format", 18) << padded("size", 11) << padded("layers", 7)
        << padded("levels", 7) << padded("picture", 15) << "build ms\n";
    for (const LayeredRecord& target : targets) {
        // The build part is an ordinary ModeRecord, so the helpers of the other tables serve here
        // too; only size, layers, levels, picture and shows belong to the layered record.
        const ModeRecord& build = target.build;
        out << padded(indexText(build), 4) << padded(printable(build.mode), 33)
            << padded(builtText(build), 8) << padded(statusText(build.status), 13)
            << padded(formatName(build.colorInternalFormat), 18)
            << padded(sizeText(target.size), 11) << padded(std::to_string(target.layers), 7)
            << padded(std::to_string(target.levels), 7) << padded(target.picture, 15)
            << milliseconds(build.buildMilliseconds) << "\n";
        out << "    shows " << target.shows << "\n";
        for (const std::string& line : build.lines) {
            out << "    | " << line << "\n";
        }
    }
}

void appendLayeredMarkdown(std::ostringstream& out, const std::vector<LayeredRecord>& targets) {
    out << "| # | mode | built | framebuffer | color format | size | layers | levels | picture | "
           "shows | build ms | printed |\n|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const LayeredRecord& target : targets) {
        const ModeRecord& build = target.build;
        // The picture's name is both the link's text and its target, so it resolves relative to
        // the place of the Markdown file.
        out << "| " << build.index << " | `" << build.mode << "` | " << builtText(build) << " | "
            << statusText(build.status) << " | " << formatName(build.colorInternalFormat) << " | "
            << sizeText(target.size) << " | " << target.layers << " | " << target.levels << " | ["
            << target.picture << "](" << target.picture << ") | " << markdownCell(target.shows)
            << " | " << milliseconds(build.buildMilliseconds) << " | " << printedCell(build)
            << " |\n";
    }
}

} // namespace

// The main table is printed even when it has no rows, while the multisampled and layered sections
// vanish with their headings when empty.
std::string reportTable(const Report& report) {
    std::ostringstream out;
    out << "Quorlith " << QUORLITH_VERSION << " capability report\n\n";
    out << glTable(report.gl) << "\n";
    if (!report.windowPictures.empty()) {
        out << "window pictures: " << report.windowPictures << "\n\n";
    }
    out << builtLegend << "\n\n";
    appendTable(out, report.modes, false);
    if (!report.multisampleModes.empty()) {
        out << "\nmultisampled layouts (samples as the GL made them)\n";
        appendTable(out, report.multisampleModes, true);
    }
    if (!report.layeredTargets.empty()) {
        out << "\nlayered targets (" << layeredLegend << ")\n";
        appendLayeredTable(out, report.layeredTargets);
    }
    return out.str();
}

std::string reportJson(const Report& report) {
    std::ostringstream out;
    // With no text the value is a bare null, not an empty string, so a reader can tell that there
    // are no window pictures.
    out << "{\n  \"gl\": " << glJson(report.gl) << ",\n  \"windowPictures\": "
        << (report.windowPictures.empty() ? "null" : jsonString(report.windowPictures))
        << ",\n  \"modes\": [";
    appendJsonModes(out, report.modes);
    // Unlike layeredTargets, this key is present even when its list is empty. Each later section
    // brings its own leading comma, so leaving one out keeps the JSON valid.
    out << ",\n  \"multisampleModes\": [";
    appendJsonModes(out, report.multisampleModes);
    if (!report.layeredTargets.empty()) {
        out << ",\n  \"layeredTargets\": [";
        const char* separator = "\n";
        for (const LayeredRecord& target : report.layeredTargets) {
            out << separator << "    {" << jsonModeFields(target.build)
                << ", \"size\": " << target.size << ", \"layers\": " << target.layers
                << ", \"levels\": " << target.levels
                << ", \"picture\": " << jsonString(target.picture)
                << ", \"shows\": " << jsonString(target.shows) << "}";
            separator = ",\n";
        }
        out << "\n  ]";
    }
    out << "\n}\n";
    return out.str();
}

std::string reportMarkdown(const Report& report) {
    std::ostringstream out;
    out << "# Quorlith " << QUORLITH_VERSION << " capability report\n\n";
    out << glMarkdown(report.gl) << "\n";
    if (!report.windowPictures.empty()) {
        out << "Window pictures: " << report.windowPictures << ".\n\n";
    }
    out << builtLegend << "\n\n";
    appendMarkdownTable(out, report.modes, false);
    if (!report.multisampleModes.empty()) {
        out << "\n## Multisampled layouts\n\n";
        appendMarkdownTable(out, report.multisampleModes, true);
    }
    if (!report.layeredTargets.empty()) {
        // The legend is a fragment that has to read well both after "Layouts" here and in
        // parentheses in the terminal table.
        out << "\n## Layered targets\n\nLayouts " << layeredLegend << ".\n\n";
        appendLayeredMarkdown(out, report.layeredTargets);
    }
    return out.str();
}

int runReport(const char* windowSystem, const char* givenMode, const ReportOutput& output) {
    Report report;
    report.gl = queryGlCapabilities(windowSystem);
    if (givenMode != nullptr) {
        report.modes.push_back(recordGivenMode(givenMode));
        // The list is built as without --mode: from the start layout, as the space key does.
        resetFramebuffer(startModeString);
    }
    // Recorded into a list of its own and then appended, so the entries keep their modeList
    // numbers whether or not a --mode row stands first.
    const std::vector<ModeRecord> listed = recordModes(modeList, modeCount, output.fresh);
    report.modes.insert(report.modes.end(), listed.begin(), listed.end());
    // Without fresh, the first of these is rebuilt on the last layout of modeList, so this call
    // has to follow the one above.
    report.multisampleModes =
        recordModes(multisampleReportModes, multisampleReportModeCount, output.fresh);
    // The report goes through "%s" so that a percent sign in it is printed and not read as a
    // format.
    printLine("%s", output.json ? reportJson(report).c_str() : reportTable(report).c_str());
    // Called before the return expression, not inside it: there, a failed print would
    // short-circuit the test and the message about lost lines would never appear.
    const bool linesKept = allBuildLinesKept(report);
    return printedOutputExitCode() != 0 || !linesKept ? 1 : 0;
}

bool allBuildLinesKept(const Report& report) {
    // Pointers into the report gather all three lists for one loop without copying records; they
    // hold because the report is not changed here.
    std::vector<const ModeRecord*> builds;
    for (const std::vector<ModeRecord>* modes : {&report.modes, &report.multisampleModes}) {
        for (const ModeRecord& mode : *modes) {
            builds.push_back(&mode);
        }
    }
    for (const LayeredRecord& target : report.layeredTargets) {
        builds.push_back(&target.build);
    }
    for (const ModeRecord* mode : builds) {
        // linesLost holds the reason for the failure and is empty when all was kept. Returning at
        // the first one found limits the message to one, even if several builds lost lines.
        if (!mode->linesLost.empty()) {
            std::fprintf(stderr,
                         "quorlith: the report lacks lines the builds printed: the capture of "
                         "standard output failed: %s\n",
                         mode->linesLost.c_str());
            return false;
        }
    }
    return true;
}
