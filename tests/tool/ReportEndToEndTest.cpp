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

// --report --profile es: the same layouts in an OpenGL ES 3 context, always EGL's even where a
// display answers, named "es" in the table and the JSON alike; every layout complete in sized
// formats, and what ES cannot make as asked (32-bit integer depth) made otherwise with its line.
TEST(ReportEndToEndTest, InOpenGLESEveryLayoutIsCompleteAndTheProfileIsNamedInEachFormat) {
    for (const ToolContextCase& context : toolContexts) {
        SCOPED_TRACE(context.name);
        const Finished finished = runViewer({"--report", "--profile", "es"}, context.display);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
        EXPECT_EQ(finished.errors, "");
        const std::string& report = finished.output;
        EXPECT_EQ(headerValue(report, "OpenGL profile"), "es") << report;
        EXPECT_EQ(headerValue(report, "OpenGL version").rfind("OpenGL ES 3.", 0), 0u) << report;
        EXPECT_EQ(headerValue(report, "window system"), "EGL");
        // ES has no rectangle textures, and so no limit of theirs.
        EXPECT_FALSE(contains(report, "GL_MAX_RECTANGLE_TEXTURE_SIZE_ARB")) << report;
        EXPECT_NE(headerValue(report, "GL_MAX_SAMPLES_EXT"), "") << report;
        for (int index = 0; index < 10; ++index) {
            const std::string row = reportRow(report, index, layouts[index].mode);
            ASSERT_NE(row, "") << layouts[index].mode << "\n" << report;
            EXPECT_TRUE(contains(row, " complete ")) << row;
        }
        EXPECT_TRUE(contains(reportRow(report, 1, layouts[1].mode),
                             " 0x8058 GL_RGBA8   0x81A6 GL_DEPTH_COMPONENT24 "))
            << report;
        const std::string depth32 = reportRow(report, 0, layouts[0].mode);
        EXPECT_TRUE(contains(depth32, " 0x8CAC ")) << depth32;
        EXPECT_TRUE(contains(report, depth32 + "\n    | WARNING: FramebufferObject::initialize - "
                                               "OpenGL ES has no 32 Bit integer depth. Depth "
                                               "attachment made as GL_DEPTH_COMPONENT32F!\n"))
            << report;
    }
    const Finished json =
        runViewer({"--report", "--profile", "es", "--json"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(json.status, 0)) << describe(json.status) << json.errors;
    const std::optional<JsonValue> document = quorlith::parseJson(json.output);
    ASSERT_TRUE(document && document->find("gl") && document->find("modes")) << json.output;
    EXPECT_EQ(document->find("gl")->find("profile")->string, "es");
    EXPECT_EQ(document->find("gl")->find("windowSystem")->string, "EGL");
    ASSERT_EQ(document->find("modes")->array.size(), 10u);
    for (const JsonValue& mode : document->find("modes")->array) {
        EXPECT_TRUE(mode.find("complete")->boolean) << mode.find("mode")->string;
    }
}

// --report --json: the report's document on standard output and nothing else there; every row
// says it was rebuilt as the space key does, so the first keeps the start layout's four color
// attachments, where --fresh builds it from its string alone with one.
TEST(ReportEndToEndTest, JsonIsTheDocumentAndFreshBuildsEachRowFromItsStringAlone) {
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "--fresh" : "as the space key");
        std::vector<std::string> arguments = {"--report", "--json"};
        if (fresh) {
            arguments.push_back("--fresh");
        }
        const Finished finished = runViewer(arguments, DisplayChoice::unset);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
        EXPECT_EQ(finished.errors, "");
        const std::optional<JsonValue> json = quorlith::parseJson(finished.output);
        ASSERT_TRUE(json) << finished.output;
        ASSERT_NE(json->find("modes"), nullptr);
        const std::vector<JsonValue>& modes = json->find("modes")->array;
        ASSERT_EQ(modes.size(), 10u);
        EXPECT_EQ(json->find("multisampleModes")->array.size(), 2u);
        EXPECT_EQ(json->find("windowPictures")->kind, JsonValue::Kind::null);
        for (const JsonValue& mode : modes) {
            EXPECT_EQ(mode.find("built")->string, fresh ? "fresh" : "rebuilt");
            EXPECT_TRUE(mode.find("complete")->boolean) << mode.find("mode")->string;
        }
        EXPECT_EQ(modes[0].find("mode")->string, "rgb=8t depth=32t");
        EXPECT_EQ(modes[0].find("colorAttachments")->number, fresh ? 1 : 4);
    }
}

} // namespace e2e
