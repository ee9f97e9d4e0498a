// The report's three forms for records no driver here produces: an incomplete framebuffer, one
// never built, a status with no name, printed lines that need escaping. The JSON is read back.
#include "Json.h"
#include "Report.h"
#include "Tables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::JsonValue;

// Each record's index equals its position in modes, and the tests below rely on that when they
// address modes[0] to modes[3]. Fields a record doesn't set keep their defaults, which the JSON
// test expects back as null, so setting one here changes what the tests must expect.
Report sampleReport() {
    Report report;
    // Filled by position, so the order of the members matters. The quotes in the version and the
    // backslash in the vendor are there because JSON must escape both.
    report.gl = {"2.1 \"quoted\"", "Vendor\\Name", "renderer", {{"GL_MAX_DRAW_BUFFERS", 4}},
                 "compatibility",  "GLX"};
    ModeRecord complete;
    complete.index = 0;
    complete.mode = "rgba=8t depth=24t";
    complete.status = GL_FRAMEBUFFER_COMPLETE_EXT;
    complete.colorAttachments = 1;
    complete.colorInternalFormat = GL_RGBA8;
    complete.depthInternalFormat = GL_DEPTH_COMPONENT24;
    // 1.5 is exact in binary, so the JSON test can compare it with EXPECT_EQ after the trip
    // through text.
    complete.buildMilliseconds = 1.5;
    ModeRecord incomplete;
    incomplete.index = 1;
    incomplete.mode = "rgba=32t";
    incomplete.status = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT;
    incomplete.colorAttachments = 1;
    // A value with no known name: the text forms must still show it as hex, and the JSON as the
    // plain number 4660.
    incomplete.colorInternalFormat = 0x1234;
    // The first line has quotes and a tab for the JSON escapes, the second a bar, which would
    // otherwise end a Markdown cell.
    incomplete.lines = {"FramebufferObject ERROR: \"x\"\ttab", "second | bar"};
    ModeRecord unbuilt;
    unbuilt.index = 2;
    unbuilt.mode = "rgb=8";
    ModeRecord unnamed;
    unnamed.index = 3;
    unnamed.mode = "rgba=16";
    // Differs from the unbuilt record in that a status was set: both give a null status in the
    // JSON, but the text forms show 0x0001 here and "not built" there.
    unnamed.status = 0x1;
    report.modes = {complete, incomplete, unbuilt, unnamed};
    return report;
}

TEST(ReportFormatTest, JsonReadsBackWithEveryFieldEscapesAndNulls) {
    // Parsing the output back lets the checks compare the original strings, whichever escape forms
    // the writer chose.
    const std::optional<JsonValue> json = testsupport::parseJson(reportJson(sampleReport()));
    ASSERT_TRUE(json);
    const JsonValue* gl = json->find("gl");
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->find("version")->string, "2.1 \"quoted\"");
    EXPECT_EQ(gl->find("vendor")->string, "Vendor\\Name");
    EXPECT_EQ(gl->find("GL_MAX_DRAW_BUFFERS")->number, 4);
    const std::vector<JsonValue>& modes = json->find("modes")->array;
    // Fatal on a mismatch, because the indexing below would otherwise run past the end.
    ASSERT_EQ(modes.size(), 4u);

    EXPECT_TRUE(modes[0].find("complete")->boolean);
    EXPECT_EQ(modes[0].find("status")->string, "GL_FRAMEBUFFER_COMPLETE_EXT");
    EXPECT_EQ(modes[0].find("colorInternalFormat")->number, GL_RGBA8);
    EXPECT_EQ(modes[0].find("depthInternalFormat")->number, GL_DEPTH_COMPONENT24);
    EXPECT_EQ(modes[0].find("buildMilliseconds")->number, 1.5);
    EXPECT_TRUE(modes[0].find("lines")->array.empty());

    EXPECT_FALSE(modes[1].find("complete")->boolean);
    EXPECT_EQ(modes[1].find("status")->string, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT");
    EXPECT_EQ(modes[1].find("colorInternalFormat")->number, 0x1234);
    EXPECT_EQ(modes[1].find("depthInternalFormat")->kind, JsonValue::Kind::null);
    ASSERT_EQ(modes[1].find("lines")->array.size(), 2u);
    EXPECT_EQ(modes[1].find("lines")->array[0].string, "FramebufferObject ERROR: \"x\"\ttab");

    // Never built, and a value that is no status: no name to give.
    EXPECT_EQ(modes[2].find("status")->kind, JsonValue::Kind::null);
    EXPECT_EQ(modes[2].find("colorInternalFormat")->kind, JsonValue::Kind::null);
    EXPECT_EQ(modes[3].find("status")->kind, JsonValue::Kind::null);
    EXPECT_FALSE(modes[3].find("complete")->boolean);
}

TEST(ReportFormatTest, TableAndMarkdownNameStatusesAndFormats) {
    const Report report = sampleReport();
    const std::string table = reportTable(report);
    const std::string markdown = reportMarkdown(report);
    // Both text forms must pass the same checks; what differs between them is tested after the
    // loop.
    for (const std::string& text : {table, markdown}) {
        EXPECT_NE(text.find("0x8058 GL_RGBA8"), std::string::npos) << text;
        EXPECT_NE(text.find("0x81A6 GL_DEPTH_COMPONENT24"), std::string::npos) << text;
        EXPECT_NE(text.find("GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT"), std::string::npos);
        EXPECT_NE(text.find("0x1234"), std::string::npos) << text;
        EXPECT_NE(text.find("not built"), std::string::npos) << text;
        // The status 0x1, padded to four hex digits.
        EXPECT_NE(text.find("0x0001"), std::string::npos) << text;
        EXPECT_NE(text.find("second"), std::string::npos) << text;
    }
    // In the table, each printed line follows its layout's row, indented.
    const std::size_t row = table.find(" 1  rgba=32t ");
    ASSERT_NE(row, std::string::npos) << table;
    EXPECT_LT(row, table.find("\n    | FramebufferObject ERROR: \"x\"\ttab\n    | second | bar\n"));
    // In Markdown a bar inside a cell is escaped.
    EXPECT_NE(markdown.find("`second \\| bar`"), std::string::npos) << markdown;
    // Pins the first four cells: index, mode as code, status name and number of color attachments.
    EXPECT_NE(markdown.find("| 1 | `rgba=32t` | GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT | 1 |"),
              std::string::npos)
        << markdown;
}

// Zero stands for no format and gives a dash. Known names come without their ARB or EXT suffix,
// and a format without a name gives its hex value alone, with no trailing space.
TEST(ReportFormatTest, FormatNamesKnownFormatsAndShowsOthersAsNumbers) {
    EXPECT_EQ(formatName(0), "-");
    EXPECT_EQ(formatName(GL_RGBA16F_ARB), "0x881A GL_RGBA16F");
    EXPECT_EQ(formatName(GL_DEPTH24_STENCIL8_EXT), "0x88F0 GL_DEPTH24_STENCIL8");
    EXPECT_EQ(formatName(0x8C3A), "0x8C3A");
}

} // namespace
