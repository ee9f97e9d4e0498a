// The option reference is written three times: the option table (which the help prints), the
// manual page and the README's command-line section. These tests hold the two texts to the
// table: every option, its alias and its value's name, in the table's order, and nothing else.
#include "Options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readSource(const std::string& name) {
    std::ifstream file(std::string(QUORLITH_SOURCE_DIR) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A name as roff writes it: every hyphen escaped.
std::string roff(const std::string& name) {
    std::string text;
    for (const char c : name) {
        text += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    return text;
}

// The tag line the manual page gives an option.
std::string manualTag(const OptionName& option) {
    if (option.alias != nullptr) {
        return ".BR " + roff(option.alias) + " \", \" " + roff(option.name);
    }
    if (option.valueName != nullptr) {
        return ".BI " + roff(option.name) + " \" " + option.valueName + "\"";
    }
    return ".B " + roff(option.name);
}

// The first cell of the README's row of an option: "`--mode STRING`", "`-h`, `--help`".
std::string readmeCell(const OptionName& option) {
    std::string cell = option.alias != nullptr ? "`" + std::string(option.alias) + "`, " : "";
    cell += "`" + std::string(option.name);
    if (option.valueName != nullptr) {
        cell += std::string(" ") + option.valueName;
    }
    return cell + "`";
}

// The lines of `text` from the one that is `first` up to (not including) the next that starts
// with `end`.
std::vector<std::string> section(const std::string& text, const std::string& first,
                                 const std::string& end) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : linesOf(text)) {
        if (inside && line.rfind(end, 0) == 0) {
            break;
        }
        inside = inside || line == first;
        if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(OptionReferenceTest, TheManualPageTagsEveryOptionOfTheTableInItsOrderAndNoOther) {
    const std::vector<std::string> options =
        section(readSource("docs/quorlith.1.in"), ".SH OPTIONS", ".SH ");
    ASSERT_FALSE(options.empty()) << "no OPTIONS section";
    std::vector<std::string> tags;
    bool glutSection = false;
    std::vector<bool> inGlutSection;
    for (std::size_t i = 0; i < options.size(); ++i) {
        glutSection = glutSection || options[i] == ".SS GLUT's options";
        if (options[i] == ".TP" && i + 1 < options.size()) {
            tags.push_back(options[i + 1]);
            inGlutSection.push_back(glutSection);
        }
    }
    std::vector<std::string> expected;
    std::vector<bool> expectedGlut;
    for (const OptionName& option : optionNames()) {
        expected.push_back(manualTag(option));
        expectedGlut.push_back(option.forGlut);
    }
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(inGlutSection, expectedGlut) << "GLUT's options belong under their own heading";
}

TEST(OptionReferenceTest, TheReadmeTablesTheProgramsOptionsAndNamesGlutsInTheTablesOrder) {
    const std::vector<std::string> lines =
        section(readSource("README.md"), "## Command line", "## ");
    ASSERT_FALSE(lines.empty()) << "no command-line section";
    std::vector<std::string> rows;
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
        if (line.rfind("| `", 0) == 0) {
            rows.push_back(line.substr(2, line.find(" |", 2) - 2));
        }
    }
    std::vector<std::string> expected;
    std::string::size_type glutAt = 0;
    for (const OptionName& option : optionNames()) {
        if (!option.forGlut) {
            expected.push_back(readmeCell(option));
            continue;
        }
        // GLUT's options are named in a paragraph, in the table's order.
        const std::string::size_type at = text.find(readmeCell(option), glutAt);
        EXPECT_NE(at, std::string::npos) << readmeCell(option) << " is not named after the last";
        glutAt = at == std::string::npos ? glutAt : at;
    }
    EXPECT_EQ(rows, expected);
}

} // namespace
