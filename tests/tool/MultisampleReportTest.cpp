// The capability report's section of multisampled layouts, on the real GL: the samples the GL
// made for the renderbuffers of each layout, and how the table, JSON and Markdown show them.
#include "ViewerGlFixture.h"

#include "Report.h"
#include "Viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using viewertest::ViewerGlTest;

// Records layouts on a live GL, then checks the records against the GL and against the three
// written forms of the report. SetUp fills the report before each test; the first test compares
// its last record with the renderbuffers the framebuffer still holds, which works only because the
// multisampled layouts are recorded last. The others write the report as table, JSON and Markdown
// and search the text. The helper here asks the GL for one renderbuffer's samples and leaves none
// bound.
GLint renderbufferSamples(GLuint name) {
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    // A failed query leaves this untouched, and -1 matches no real count, not even the 0 of a
    // renderbuffer without multisampling.
    GLint samples = -1;
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &samples);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    return samples;
}

class MultisampleReportTest : public ViewerGlTest {
  protected:
    void SetUp() override {
        ViewerGlTest::SetUp();
        // Must come before the multisampled layouts: recorded after them, it would replace the
        // layout the first test looks at.
        report.modes = recordModes(modeList, 2);
        report.multisampleModes = recordModes(multisampleReportModes, multisampleReportModeCount);
    }
    // Each test has its own fixture object, so clearing a list in one test does not reach the
    // others.
    Report report;
};

TEST_F(MultisampleReportTest, RecordsTheSamplesOfTheRenderbuffers) {
    ASSERT_EQ(report.multisampleModes.size(), 2u);
    GLint limit = 0;
    glGetIntegerv(GL_MAX_SAMPLES_EXT, &limit);
    for (const ModeRecord& mode : report.multisampleModes) {
        EXPECT_TRUE(mode.complete()) << mode.mode;
        // The message is evaluated only when the check fails, that is when there is a line, so
        // front() is not called on an empty list.
        EXPECT_TRUE(mode.lines.empty()) << mode.mode << ": " << mode.lines.front();
        // A range, as a GL may make more samples than were asked for, but not more than its limit.
        EXPECT_GE(mode.colorSamples, 4) << mode.mode;
        EXPECT_LE(mode.colorSamples, limit) << mode.mode;
        // A framebuffer whose renderbuffers differ in samples is not complete.
        EXPECT_EQ(mode.depthSamples, mode.colorSamples) << mode.mode;
    }
    // The last record is the layout the object holds now: its numbers are the GL's.
    ASSERT_TRUE(framebuffer.isMultisampled());
    // Index 3 is the fourth color renderbuffer, so the last layout of the list must have at least
    // four.
    EXPECT_EQ(report.multisampleModes.back().colorSamples,
              renderbufferSamples(framebuffer.multisampleColorIds[3]));
    EXPECT_EQ(report.multisampleModes.back().depthSamples,
              renderbufferSamples(framebuffer.multisampleDepthStencilId));
    EXPECT_EQ(report.multisampleModes.back().colorInternalFormat, GL_RGBA16F_ARB);
    // Layouts without the key make no multisample renderbuffer.
    for (const ModeRecord& mode : report.modes) {
        EXPECT_EQ(mode.colorSamples, 0) << mode.mode;
        EXPECT_EQ(mode.depthSamples, 0) << mode.mode;
    }
}

TEST_F(MultisampleReportTest, EveryFormShowsTheSectionWithItsSamples) {
    // The first layout's count is expected in every row below, so both layouts must have been
    // given the same number.
    const std::string samples = std::to_string(report.multisampleModes[0].colorSamples);
    const std::string table = reportTable(report);
    const std::string::size_type section =
        table.find("multisampled layouts (samples as the GL made them)\n");
    ASSERT_NE(section, std::string::npos) << table;
    EXPECT_NE(table.find("color samples depth samples build ms", section), std::string::npos);
    // Each row: the mode, "complete", and the two sample counts before the build time.
    for (const char* mode : multisampleReportModes) {
        const std::string::size_type row = table.find(mode, section);
        ASSERT_NE(row, std::string::npos) << mode;
        const std::string line = table.substr(row, table.find('\n', row) - row);
        EXPECT_NE(line.find("complete"), std::string::npos) << line;
        // The 13 spaces are a one-digit count right-aligned under "depth samples": 12 of padding
        // and one between the columns.
        EXPECT_NE(line.find(samples + std::string(13, ' ') + samples), std::string::npos) << line;
    }
    // The first section keeps its own columns.
    const std::string::size_type header = table.find("\n #");
    // `header` is at the newline before the header line, so the search for the line's end starts
    // one past it; from `header` itself it would find that same newline.
    const std::string firstHeader = table.substr(header, table.find('\n', header + 1) - header);
    EXPECT_EQ(firstHeader.find("samples"), std::string::npos) << firstHeader;
    EXPECT_LT(header, section);

    const std::string json = reportJson(report);
    const std::string::size_type array = json.find("\"multisampleModes\": [\n    {\"index\": 0");
    ASSERT_NE(array, std::string::npos) << json;
    EXPECT_NE(json.find("\"colorSamples\": " + samples + ", \"depthSamples\": " + samples, array),
              std::string::npos);
    // Searched from the start: layouts without multisampling carry both members too, as zeros.
    EXPECT_NE(json.find("\"colorSamples\": 0, \"depthSamples\": 0"), std::string::npos);
    // The last record, the list and the document close in turn, so multisampleModes is the last
    // member.
    EXPECT_EQ(json.substr(json.size() - 9), "]}\n  ]\n}\n");

    const std::string markdown = reportMarkdown(report);
    const std::string::size_type heading = markdown.find("\n## Multisampled layouts\n");
    ASSERT_NE(heading, std::string::npos) << markdown;
    EXPECT_NE(markdown.find("| color samples | depth samples |", heading), std::string::npos);
    EXPECT_NE(markdown.find("| " + samples + " | " + samples + " |", heading), std::string::npos);
}

TEST_F(MultisampleReportTest, WithoutMultisampledLayoutsThereIsNoSection) {
    report.multisampleModes.clear();
    EXPECT_EQ(reportTable(report).find("multisampled"), std::string::npos);
    EXPECT_EQ(reportMarkdown(report).find("Multisampled"), std::string::npos);
    // Unlike the other two forms, the JSON keeps its member, as an empty list.
    EXPECT_NE(reportJson(report).find("\"multisampleModes\": [\n  ]\n}\n"), std::string::npos);
}

} // namespace
