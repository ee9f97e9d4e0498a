// quorlith --report: the GL and every layout, in a window or in EGL with no window, in either
// profile, with the --mode layout first.
#include "ToolRun.h"

namespace e2e {

TEST(ReportEndToEndTest, ListsTheGlAndEveryLayoutCompleteWithTheFormatsTheGlReports) {
    for (const ToolContextCase& context : toolContexts) {
        SCOPED_TRACE(context.name);
        const Finished finished = runViewer({"--report"}, context.display);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
        EXPECT_EQ(finished.errors, "");
        const std::string& report = finished.output;
        EXPECT_EQ(headerValue(report, "window system"), context.windowSystem) << report;
        EXPECT_EQ(headerValue(report, "OpenGL profile"), "compatibility") << report;
        EXPECT_EQ(report.rfind("Quorlith " QUORLITH_VERSION " capability report\n", 0), 0u)
            << report;
        for (const char* line : {"\nOpenGL version ", "\nOpenGL vendor ", "\nOpenGL renderer ",
                                 "\nGL_MAX_DRAW_BUFFERS ", "\nGL_MAX_COLOR_ATTACHMENTS_EXT ",
                                 "\nGL_MAX_RECTANGLE_TEXTURE_SIZE_ARB ",
                                 "\nGL_MAX_RENDERBUFFER_SIZE_EXT ", "\nGL_MAX_SAMPLES_EXT "}) {
            EXPECT_TRUE(contains(report, line)) << line;
        }
        EXPECT_TRUE(contains(report, "llvmpipe"));
        // No start-up banner: the report is all it prints.
        EXPECT_FALSE(contains(report, "OpenGL version: "));
        for (int index = 0; index < 10; ++index) {
            const Layout& layout = layouts[index];
            SCOPED_TRACE(layout.mode);
            const std::string row = reportRow(report, index, layout.mode);
            ASSERT_NE(row, "") << report;
            EXPECT_TRUE(contains(row, " complete ")) << row;
            EXPECT_TRUE(contains(row, std::string(" ") + layout.colorFormat + " GL_")) << row;
            if (layout.depthFormat != nullptr) {
                EXPECT_TRUE(contains(row, std::string(" ") + layout.depthFormat + " GL_")) << row;
            } else {
                EXPECT_FALSE(contains(row, "GL_DEPTH")) << row;
            }
        }
    }
}

// --report --mode: the given layout first, built from its string alone and labelled with its
// canonical string; the ten rows follow exactly as without it.
TEST(ReportEndToEndTest, ReportsTheModeLayoutFirstAndTheTenAsWithoutIt) {
    const Finished plain = runViewer({"--report"}, DisplayChoice::unset);
    const Finished finished =
        runViewer({"--report", "--mode", "rgba=2x16t depth=16t"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
    EXPECT_EQ(finished.errors,
              "quorlith: --mode \"rgba=2x16t depth=16t\" builds rgba=2x16t depth=16t\n");
    const std::vector<std::string> lines = linesOf(finished.output);
    const auto given = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(" -  rgba=2x16t depth=16t ", 0) == 0;
    });
    ASSERT_NE(given, lines.end()) << finished.output;
    EXPECT_TRUE(contains(*given, " complete     2     0x881A GL_RGBA16F 0x81A5 GL_")) << *given;
    ASSERT_NE(given + 1, lines.end());
    EXPECT_EQ((given + 1)->rfind(" 0  ", 0), 0u) << "the given layout comes first";
    for (int index = 0; index < 10; ++index) {
        const std::string row = reportRow(finished.output, index, layouts[index].mode);
        ASSERT_NE(row, "") << index;
        EXPECT_EQ(withoutLastColumn(row),
                  withoutLastColumn(reportRow(plain.output, index, layouts[index].mode)));
    }
}

// --report --profile core: the same layouts in a core-profile context (freeglut's where a
// display answers, else EGL's), every one complete, no build printing a line, the profile named.
TEST(ReportEndToEndTest, InACoreProfileEveryLayoutIsCompleteAndNoBuildPrintsALine) {
    for (const ToolContextCase& context : {toolContexts[0], toolContexts[1]}) {
        SCOPED_TRACE(context.name);
        const Finished finished = runViewer({"--report", "--profile", "core"}, context.display);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
        EXPECT_EQ(finished.errors, "");
        const std::string& report = finished.output;
        EXPECT_EQ(report.rfind("Quorlith " QUORLITH_VERSION " capability report\n", 0), 0u)
            << report;
        EXPECT_EQ(headerValue(report, "OpenGL profile"), "core");
        EXPECT_TRUE(contains(headerValue(report, "OpenGL version"), "Core Profile")) << report;
        EXPECT_EQ(headerValue(report, "window system"), context.windowSystem);
        for (int index = 0; index < 10; ++index) {
            const std::string row = reportRow(report, index, layouts[index].mode);
            ASSERT_NE(row, "") << layouts[index].mode << "\n" << report;
            EXPECT_TRUE(contains(row, " complete ")) << row;
            EXPECT_TRUE(contains(row, std::string(" ") + layouts[index].colorFormat + " GL_"))
                << row;
        }
        const std::size_t multisampled = report.find("\nmultisampled layouts");
        ASSERT_NE(multisampled, std::string::npos) << report;
        int multisampledRows = 0;
        for (const std::string& line : linesOf(report.substr(multisampled))) {
            if (contains(line, " samples=")) {
                ++multisampledRows;
                EXPECT_TRUE(contains(line, " complete ")) << line;
            }
        }
        EXPECT_GE(multisampledRows, 2);
        // Any line a build printed is shown under its row, after a bar.
        EXPECT_FALSE(contains(report, "    | ")) << report;
    }
}

} // namespace e2e
