// The probe's table, JSON and Markdown (see Probe.h).
#include "Probe.h"

#include "Tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

namespace {

// Values that are not finite come out as "null", because JSON has no way to write NaN or infinity.
// The table and Markdown show the same word, since readbackSummary() formats its channels through
// this function too.
std::string number(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[32];
    // Six significant digits at most: 0.333333333 prints as 0.333333 and 4294967295 as
    // 4.29497e+09, so two large values that differ only in later digits print alike. The longest
    // such text stays well inside the 32 characters.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// The caller picks the brackets: "[" and "]" make a JSON array, "(" and ")" a readable tuple. An
// empty list gives just the pair of brackets.
std::string values(const std::vector<double>& list, const char* open, const char* close) {
    std::string text = open;
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += (i == 0 ? "" : ", ") + number(list[i]);
    }
    return text + close;
}

// "ok" when every check matched, "-" when nothing was read, else what went wrong.
std::string readbackSummary(const ProbeRecord& record) {
    // No checks must not read as "ok": a layout that is not complete has none, and neither has one
    // whose attachments could not be read.
    if (record.readback.empty()) {
        return "-";
    }
    std::string wrong;
    for (const ReadbackCheck& check : record.readback) {
        if (!check.matches) {
            // Each failed check adds one phrase, for example "depth read (0.5) not (0.25)", and
            // several are joined with "; ". Attachments that matched are left out.
            wrong += (wrong.empty() ? "" : "; ") + check.attachment + " read " +
                     values(check.read, "(", ")") + " not " + values(check.expected, "(", ")");
        }
    }
    return wrong.empty() ? "ok" : wrong;
}

std::string samplesText(const ModeRecord& made) {
    // The dash needs both counts to be zero. With 4 color samples and no depth samples the text is
    // "4/0".
    return made.colorSamples == 0 && made.depthSamples == 0
               ? "-"
               : std::to_string(made.colorSamples) + "/" + std::to_string(made.depthSamples);
}

// The cells of one matrix: rows and columns in the order the plan fills them.
struct Matrix {
    std::vector<std::string> rows;
    std::vector<std::string> columns;
    // Keyed by the two labels and not by their places, so labels must be unique within a matrix. A
    // pair with no entry is a cell the plan left empty.
    std::map<std::pair<std::string, std::string>, Verdict> cells;
};

// Rebuilds one matrix from the cells that the records carry. The places come from the plan, so the
// result has the same row and column order whatever the order of the records. A group without any
// cell gives empty rows, which the printers take as the sign to skip it.
Matrix matrixOf(const Probe& probe, ProbeGroup group) {
    Matrix matrix;
    const auto place = [](std::vector<std::string>& labels, int index, const std::string& label) {
        // A cell may arrive before those to its left or above it. Index 3 in an empty list makes
        // four labels, the first three blank until their own cells fill them. The index must not
        // be negative, since the cast would turn it into a huge size.
        if (labels.size() <= static_cast<std::size_t>(index)) {
            labels.resize(static_cast<std::size_t>(index) + 1);
        }
        labels[static_cast<std::size_t>(index)] = label;
    };
    for (const ProbeRecord& record : probe.layouts) {
        for (const ProbeCell& cell : record.cells) {
            if (cell.group == group) {
                place(matrix.rows, cell.rowIndex, cell.row);
                place(matrix.columns, cell.columnIndex, cell.column);
                // If two records claim the same pair of labels, the later one's verdict stays.
                matrix.cells[{cell.row, cell.column}] = record.verdict;
            }
        }
    }
    return matrix;
}

std::string cellText(const Matrix& matrix, const std::string& row, const std::string& column) {
    const auto found = matrix.cells.find({row, column});
    // A blank cell means that no layout was planned there, which differs from every verdict code.
    return found == matrix.cells.end() ? "" : verdictCode(found->second);
}

std::vector<ProbeGroup> groups() {
    std::vector<ProbeGroup> all;
    // Relies on the enumerators of ProbeGroup running from 0 to probeGroupCount - 1 without gaps.
    // Their order is also the order in which the matrices are printed.
    for (int group = 0; group < probeGroupCount; ++group) {
        all.push_back(static_cast<ProbeGroup>(group));
    }
    return all;
}

int verdictTotal(const Probe& probe, Verdict verdict) {
    // Counts layouts, not matrix cells: a layout that sits in three matrices adds one here.
    return static_cast<int>(
        std::count_if(probe.layouts.begin(), probe.layouts.end(),
                      [verdict](const ProbeRecord& r) { return r.verdict == verdict; }));
}

std::string legend() {
    std::string text;
    for (const Verdict verdict : verdicts) {
        // One of the operands has to be a std::string for + to join them, hence the conversion of
        // the separator. The text starts "ok complete and working, WRONG complete but wrong".
        text += std::string(text.empty() ? "" : ", ") + verdictCode(verdict) + " " +
                verdictName(verdict);
    }
    return text;
}

std::string headline(const Probe& probe) {
    char text[96];
    std::snprintf(text, sizeof text, "%zu layouts at %d x %d in %.2f s", probe.layouts.size(),
                  probeSize, probeSize, probe.seconds);
    return text;
}

} // namespace

// These texts are also the summary keys and the verdict values in probe.json, which a later run
// may take as its baseline, so rewording one changes the file format as well as the printout.
const char* verdictName(Verdict verdict) {
    switch (verdict) {
    case Verdict::working:
        return "complete and working";
    case Verdict::wrong:
        return "complete but wrong";
    case Verdict::adjusted:
        return "built with an adjustment";
    case Verdict::incomplete:
        return "incomplete";
    case Verdict::unsupported:
        return "not supported: extension missing";
    }
    // Reached only by a value outside the enumeration. Leaving out a default label lets compilers
    // warn when a new verdict is not handled above.
    return "";
}

// Codes are at most five characters, which leaves a blank between neighbours in the narrowest
// column of probeTable().
const char* verdictCode(Verdict verdict) {
    switch (verdict) {
    case Verdict::working:
        return "ok";
    case Verdict::wrong:
        return "WRONG";
    case Verdict::adjusted:
        return "adj";
    case Verdict::incomplete:
        return "inc";
    case Verdict::unsupported:
        return "n/s";
    }
    return "";
}

std::string probeTable(const Probe& probe) {
    std::ostringstream out;
    out << "Quorlith " << QUORLITH_VERSION << " probe: what this GL renders into\n\n";
    out << glTable(probe.gl) << "\n" << headline(probe) << "\n";
    for (const ProbeGroup group : groups()) {
        const Matrix matrix = matrixOf(probe, group);
        // The target matrices are empty when the limits given to the plan rule them out; neither a
        // title nor a header is printed then.
        if (matrix.rows.empty()) {
            continue;
        }
        std::size_t rowWidth = 0;
        for (const std::string& row : matrix.rows) {
            // The two extra characters are the gap to the next column; a row label is never cut
            // because the longest one sets the width.
            rowWidth = std::max(rowWidth, row.size() + 2);
        }
        // The floor of 6 is for the codes in the cells: under a column headed "1" the label alone
        // would give a width of 3, too little for "WRONG".
        std::size_t columnWidth = 6;
        for (const std::string& column : matrix.columns) {
            columnWidth = std::max(columnWidth, column.size() + 2);
        }
        out << "\n" << probeGroupTitle(group) << "\n" << padded("", rowWidth);
        for (const std::string& column : matrix.columns) {
            out << padded(column, columnWidth);
        }
        out << "\n";
        for (const std::string& row : matrix.rows) {
            out << padded(row, rowWidth);
            for (const std::string& column : matrix.columns) {
                out << padded(cellText(matrix, row, column), columnWidth);
            }
            out << "\n";
        }
    }
    out << "\n" << legend() << "\n\nsummary\n";
    for (const Verdict verdict : verdicts) {
        // The longest verdict name has 32 characters, so 36 here and 34 in the layout list below
        // both leave a gap after it.
        out << "  " << padded(verdictName(verdict), 36) << verdictTotal(probe, verdict) << "\n";
    }

    // The floor fits the heading "mode" and its gap when there are no layouts.
    std::size_t modeWidth = 6;
    for (const ProbeRecord& record : probe.layouts) {
        modeWidth = std::max(modeWidth, record.made.mode.size() + 2);
    }
    out << "\nevery layout (built as: the canonical string of what the class made; samples: "
           "color/depth as the GL made them)\n"
        << padded("  #", 6) << padded("mode", modeWidth) << padded("verdict", 34)
        << padded("framebuffer", 13) << padded("color", 6) << padded("color format", 18)
        << padded("depth format", 27) << padded("samples", 8) << "readback\n";
    for (const ProbeRecord& record : probe.layouts) {
        const ModeRecord& made = record.made;
        const std::string index = std::to_string(made.index + 1);
        // Right-aligns the number in four characters, so 7 becomes "   7". The size test matters
        // because the subtraction is unsigned and would wrap round for a number of five digits.
        out << padded(std::string(index.size() < 4 ? 4 - index.size() : 0, ' ') + index, 6)
            << padded(made.mode, modeWidth) << padded(verdictName(record.verdict), 34)
            << padded(statusText(made.status), 13)
            << padded(std::to_string(made.colorAttachments), 6)
            << padded(formatName(made.colorInternalFormat), 18)
            << padded(formatName(made.depthInternalFormat), 27) << padded(samplesText(made), 8)
            << readbackSummary(record) << "\n";
        // A second line appears only when what was built differs from the mode string; an empty
        // string is shown as "nothing".
        if (record.builtAs != made.mode) {
            out << "      built as " << (record.builtAs.empty() ? "nothing" : record.builtAs)
                << "\n";
        }
        if (record.fallbackKept) {
            out << "      fallback format kept instead of the first\n";
        }
        for (const std::string& missing : record.missingExtensions) {
            out << "      missing " << missing << "\n";
        }
        for (const std::string& line : made.lines) {
            out << "      | " << line << "\n";
        }
    }
    return out.str();
}

std::string probeJson(const Probe& probe) {
    std::ostringstream out;
    out << "{\n  \"gl\": " << glJson(probe.gl) << ",\n";
    out << "  \"size\": [" << probeSize << ", " << probeSize << "],\n";
    out << "  \"seconds\": " << number(probe.seconds) << ",\n  \"summary\": {";
    // Each separator is written before its item and starts out without a comma, so no list ends in
    // a trailing comma, which JSON forbids. The inner lists below use the same scheme and reset
    // theirs first.
    const char* separator = "";
    for (const Verdict verdict : verdicts) {
        out << separator << jsonString(verdictName(verdict)) << ": "
            << verdictTotal(probe, verdict);
        separator = ", ";
    }
    out << "},\n  \"layouts\": [";
    separator = "\n";
    for (const ProbeRecord& record : probe.layouts) {
        // The fields of the mode go straight into the object opened here, so jsonModeFields() has
        // to supply neither the braces nor a comma at the end.
        out << separator << "    {" << jsonModeFields(record.made)
            << ", \"builtAs\": " << jsonString(record.builtAs)
            << ", \"verdict\": " << jsonString(verdictName(record.verdict))
            << ", \"fallbackKept\": " << (record.fallbackKept ? "true" : "false")
            << ", \"missingExtensions\": [";
        const char* itemSeparator = "";
        for (const std::string& missing : record.missingExtensions) {
            out << itemSeparator << jsonString(missing);
            itemSeparator = ", ";
        }
        out << "], \"readback\": [";
        itemSeparator = "";
        for (const ReadbackCheck& check : record.readback) {
            // A channel that is not finite becomes null inside its array, which keeps the document
            // parseable and the channel positions unchanged.
            out << itemSeparator << "{\"attachment\": " << jsonString(check.attachment)
                << ", \"matches\": " << (check.matches ? "true" : "false")
                << ", \"expected\": " << values(check.expected, "[", "]")
                << ", \"read\": " << values(check.read, "[", "]") << "}";
            itemSeparator = ", ";
        }
        out << "], \"cells\": [";
        itemSeparator = "";
        for (const ProbeCell& cell : record.cells) {
            // The matrix is named by its title rather than by its number, so reordering ProbeGroup
            // does not change this file, but rewording a title does.
            out << itemSeparator << "{\"matrix\": " << jsonString(probeGroupTitle(cell.group))
                << ", \"row\": " << jsonString(cell.row)
                << ", \"column\": " << jsonString(cell.column) << "}";
            itemSeparator = ", ";
        }
        out << "]}";
        separator = ",\n";
    }
    out << "\n  ]\n}\n";
    return out.str();
}

std::string probeMarkdown(const Probe& probe) {
    std::ostringstream out;
    out << "# Quorlith " << QUORLITH_VERSION << " probe: what this GL renders into\n\n";
    out << glMarkdown(probe.gl) << "\n" << headline(probe) << ".\n";
    for (const ProbeGroup group : groups()) {
        const Matrix matrix = matrixOf(probe, group);
        if (matrix.rows.empty()) {
            continue;
        }
        // The first header cell stays empty: it is the corner above the row labels.
        out << "\n## " << probeGroupTitle(group) << "\n\n| |";
        for (const std::string& column : matrix.columns) {
            out << " " << column << " |";
        }
        out << "\n|---|";
        // A Markdown table needs as many cells in the delimiter row as in the header, so this adds
        // one per column to the one written for the row labels.
        for (std::size_t i = 0; i < matrix.columns.size(); ++i) {
            out << "---|";
        }
        out << "\n";
        for (const std::string& row : matrix.rows) {
            out << "| `" << row << "` |";
            for (const std::string& column : matrix.columns) {
                out << " " << cellText(matrix, row, column) << " |";
            }
            out << "\n";
        }
    }
    out << "\n" << legend() << "\n\n## Summary\n\n| verdict | layouts |\n|---|---|\n";
    for (const Verdict verdict : verdicts) {
        out << "| " << verdictName(verdict) << " | " << verdictTotal(probe, verdict) << " |\n";
    }
    out << "\n## Every layout\n\n| # | mode | verdict | framebuffer | color attachments | color "
           "format | depth format | samples (color/depth) | built as | readback | printed |\n"
           "|---|---|---|---|---|---|---|---|---|---|---|\n";
    for (const ProbeRecord& record : probe.layouts) {
        const ModeRecord& made = record.made;
        std::string printed;
        for (const std::string& missing : record.missingExtensions) {
            // A table row has to stay on one line of the file, so the notes are joined with <br>
            // and not with newlines.
            printed += (printed.empty() ? "" : "<br>") + std::string("missing ") + missing;
        }
        if (record.fallbackKept) {
            printed += (printed.empty() ? "" : "<br>") + std::string("fallback format kept");
        }
        for (const std::string& line : made.lines) {
            // Every printed line gets its own pair of backticks, as in `first`<br>`second`, so the
            // break stays outside the code spans.
            printed += (printed.empty() ? "`" : "<br>`") + markdownCell(line) + "`";
        }
        // The eleven cells must keep the order of the heading above. The number counts from 1 as
        // in the terminal table, while the stored index counts from 0.
        out << "| " << made.index + 1 << " | `" << made.mode << "` | "
            << verdictName(record.verdict) << " | " << statusText(made.status) << " | "
            << made.colorAttachments << " | " << formatName(made.colorInternalFormat) << " | "
            << formatName(made.depthInternalFormat) << " | " << samplesText(made) << " | `"
            << record.builtAs << "` | " << markdownCell(readbackSummary(record)) << " | " << printed
            << " |\n";
    }
    return out.str();
}
