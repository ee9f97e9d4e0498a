// The probe's verdicts and its three forms, for records no driver here produces: the verdict
// of each combination of status, missing extension, readback and printed line, and a probe of
// one layout per verdict in the table, the JSON (read back) and the Markdown.
#include "Json.h"
#include "Probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::JsonValue;

ReadbackCheck check(const char* attachment, bool matches) {
    return {attachment, {0.25, 0.5, 1.5, 0.75}, {0.25, 0.5, matches ? 1.5 : 1.0, 0.75}, matches};
}

ProbeRecord record(const char* mode, GLenum status, std::vector<ReadbackCheck> readback,
                   std::vector<std::string> lines = {}, std::vector<std::string> missing = {}) {
    ProbeRecord r;
    r.made.mode = mode;
    r.made.status = status;
    r.made.lines = std::move(lines);
    r.readback = std::move(readback);
    r.missingExtensions = std::move(missing);
    r.builtAs = mode;
    return r;
}

// The record of a build whose console lines said an extension it needs is missing.
ProbeRecord namedByTheClass(ProbeRecord r) {
    r.classNamedMissing = true;
    return r;
}

constexpr GLenum complete = GL_FRAMEBUFFER_COMPLETE_EXT;
constexpr GLenum unsupportedStatus = GL_FRAMEBUFFER_UNSUPPORTED_EXT;
const char* const lowered =
    "WARNING: FramebufferObject::initialize - this machine only supports up to 8 draw buffers. "
    "Reset number of color attachments!";

TEST(ProbeVerdictTest, FollowsStatusExtensionsReadbackAndLinesInThatOrder) {
    const struct {
        ProbeRecord record;
        Verdict verdict;
    } cases[] = {
        {record("rgba=8t", complete, {check("color 0", true)}), Verdict::working},
        // Complete, yet one attachment of several read back something else.
        {record("rgba=2x32t", complete, {check("color 0", true), check("color 1", false)}),
         Verdict::wrong},
        // Wrong outranks an adjustment: it is the row a user most needs to see.
        {record("rgba=9x32t", complete, {check("color 0", false)}, {lowered}), Verdict::wrong},
        {record("rgba=9x8t", complete, {check("color 0", true)}, {lowered}), Verdict::adjusted},
        {record("rgba=8t stencil=t", complete, {check("color 0", true)},
                {"ERROR: FBO stencil attachment is currently only supported in combination with "
                 "a depth attachment"}),
         Verdict::adjusted},
        {record("rgba=32t", unsupportedStatus, {}, {"FramebufferObject ERROR: x"}),
         Verdict::incomplete},
        // Never built: no status at all.
        {record("stencil=t", 0, {}), Verdict::incomplete},
        // A missing extension decides where the layout does not work...
        {record("rgba=32t", unsupportedStatus, {}, {}, {"GL_ARB_texture_float"}),
         Verdict::unsupported},
        {record("rgba=16t", complete, {check("color 0", false)}, {}, {"GL_ARB_texture_float"}),
         Verdict::unsupported},
        // ...and where the class named it: it built something else than asked.
        {namedByTheClass(record("rgba=8t samples=4", complete, {check("color 0", true)},
                                {"ERROR: FramebufferObject - GL_EXT_framebuffer_multisample not "
                                 "supported!"},
                                {"GL_EXT_framebuffer_multisample"})),
         Verdict::unsupported},
        // The GL made it work without the extension the probe looked for: what it made decides.
        {record("rgba=16t", complete, {check("color 0", true)}, {}, {"GL_ARB_texture_float"}),
         Verdict::working},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(verdictOf(c.record), c.verdict) << c.record.made.mode;
    }
}

// One layout per verdict, each in a matrix cell of its own.
Probe sampleProbe() {
    Probe probe;
    probe.gl.version = "4.5";
    probe.gl.profile = "core";
    probe.gl.windowSystem = "EGL";
    probe.seconds = 1.25;
    const Verdict order[] = {Verdict::working, Verdict::wrong, Verdict::adjusted,
                             Verdict::incomplete, Verdict::unsupported};
    const char* const modes[] = {"rgba=8t", "rgba=2x32t", "rgba=9x8t", "rgba=32", "rgba=16t"};
    for (int i = 0; i < 5; ++i) {
        ProbeRecord r = record(modes[i], i >= 3 ? unsupportedStatus : complete,
                               {check("color 0", order[i] != Verdict::wrong)});
        if (order[i] == Verdict::adjusted) {
            r.made.lines = {lowered};
            r.builtAs = "rgba=8x8t";
        }
        if (order[i] == Verdict::unsupported) {
            r.missingExtensions = {"GL_ARB_texture_float"};
        }
        r.made.index = i;
        r.made.colorAttachments = 1;
        r.verdict = verdictOf(r);
        EXPECT_EQ(r.verdict, order[i]) << modes[i];
        r.cells = {ProbeCell{ProbeGroup::colorCount, modes[i], "1", i, 0}};
        probe.layouts.push_back(r);
    }
    return probe;
}

TEST(ProbeFormatTest, JsonHoldsEveryLayoutWithItsVerdictReadbackAndTheSummary) {
    const Probe probe = sampleProbe();
    const std::optional<JsonValue> json = testsupport::parseJson(probeJson(probe));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->find("gl")->find("profile")->string, "core");
    EXPECT_EQ(json->find("gl")->find("windowSystem")->string, "EGL");
    const std::vector<JsonValue>& layouts = json->find("layouts")->array;
    ASSERT_EQ(layouts.size(), probe.layouts.size());
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const ProbeRecord& r = probe.layouts[i];
        EXPECT_EQ(layouts[i].find("mode")->string, r.made.mode);
        EXPECT_EQ(layouts[i].find("verdict")->string, verdictName(r.verdict));
        EXPECT_EQ(layouts[i].find("builtAs")->string, r.builtAs);
        const JsonValue& check = layouts[i].find("readback")->array.at(0);
        EXPECT_EQ(check.find("matches")->boolean, r.readback[0].matches);
        EXPECT_EQ(check.find("read")->array.at(2).number, r.readback[0].read[2]);
        EXPECT_EQ(layouts[i].find("cells")->array.at(0).find("matrix")->string,
                  "color format x count");
        // The report's fields are all there too.
        for (const char* field : {"index", "complete", "status", "colorAttachments",
                                  "colorInternalFormat", "depthInternalFormat", "colorSamples",
                                  "depthSamples", "buildMilliseconds", "lines"}) {
            EXPECT_NE(layouts[i].find(field), nullptr) << field;
        }
    }
    EXPECT_EQ(layouts[4].find("missingExtensions")->array.at(0).string, "GL_ARB_texture_float");
    for (const Verdict verdict : verdicts) {
        EXPECT_EQ(json->find("summary")->find(verdictName(verdict))->number, 1)
            << verdictName(verdict);
    }
}

TEST(ProbeFormatTest, TableAndMarkdownShowTheMatrixTheSummaryAndEveryLayout) {
    const Probe probe = sampleProbe();
    const std::string table = probeTable(probe);
    const std::string markdown = probeMarkdown(probe);
    for (const std::string& text : {table, markdown}) {
        EXPECT_NE(text.find("color format x count"), std::string::npos) << text;
        EXPECT_NE(text.find("5 layouts at 64 x 64 in 1.25 s"), std::string::npos) << text;
        for (const Verdict verdict : verdicts) {
            EXPECT_NE(text.find(verdictName(verdict)), std::string::npos) << verdictName(verdict);
        }
        EXPECT_NE(text.find("color 0 read (0.25, 0.5, 1, 0.75) not (0.25, 0.5, 1.5, 0.75)"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("rgba=8x8t"), std::string::npos) << text;
    }
    // The matrix row of each layout carries its code in the one column.
    EXPECT_NE(table.find("\nrgba=2x32t  WRONG"), std::string::npos) << table;
    EXPECT_NE(table.find("\nrgba=32     inc"), std::string::npos) << table;
    EXPECT_NE(markdown.find("| `rgba=16t` | n/s |"), std::string::npos) << markdown;
    EXPECT_NE(table.find("  complete but wrong                  1\n"), std::string::npos) << table;
}

} // namespace
