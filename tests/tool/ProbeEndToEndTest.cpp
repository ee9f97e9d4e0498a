// quorlith --probe DIR: the matrices on standard output, probe.json and probe.md, the progress on
// standard error, and each file tried on its own.
#include "ToolRun.h"

namespace e2e {

class ProbeEndToEndTest : public testing::Test {
  protected:
    const testsupport::TemporaryDirectory scratch{"quorlith-probe-"};
};

// The verdicts, as the table's summary, probe.json and probe.md name them.
const char* const verdictNames[] = {"complete and working", "complete but wrong",
                                    "built with an adjustment", "incomplete",
                                    "not supported: extension missing"};

TEST_F(ProbeEndToEndTest, PrintsTheMatrixWritesProbeJsonAndMdAndShowsProgressOnStandardError) {
    for (const ToolContextCase& context : toolContexts) {
        SCOPED_TRACE(context.name);
        const fs::path directory = scratch / context.windowSystem / "probe";
        const Finished finished = runViewer({"--probe", directory.string()}, context.display);
        ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
        const std::string& table = finished.output;
        EXPECT_EQ(
            table.rfind("Quorlith " QUORLITH_VERSION " probe: what this GL renders into\n", 0), 0u)
            << table;
        EXPECT_EQ(headerValue(table, "window system"), context.windowSystem);
        EXPECT_EQ(headerValue(table, "OpenGL profile"), "compatibility");
        for (const char* matrix : {"\ncolor format x count\n", "\ncolor format x samples\n",
                                   "\ndepth x stencil, beside rgba=8t\n",
                                   "\nsamples x depth-stencil, beside rgba=8t\n"}) {
            EXPECT_TRUE(contains(table, matrix)) << matrix;
        }

        const std::optional<JsonValue> json =
            quorlith::parseJson(readFile(directory / "probe.json"));
        ASSERT_TRUE(json) << "probe.json is not JSON";
        ASSERT_TRUE(json->find("gl") != nullptr && json->find("gl")->find("windowSystem"));
        EXPECT_EQ(json->find("gl")->find("windowSystem")->string, context.windowSystem);
        const JsonValue* probed = json->find("layouts");
        ASSERT_TRUE(probed != nullptr);
        const std::vector<JsonValue>& layoutsProbed = probed->array;
        ASSERT_GT(layoutsProbed.size(), 100u);

        // A progress line per layout on standard error, in the order of the file, and nothing
        // else there.
        const std::vector<std::string> progress = linesOf(finished.errors);
        ASSERT_EQ(progress.size(), layoutsProbed.size()) << finished.errors;
        const std::string total = "/" + std::to_string(layoutsProbed.size()) + "] ";
        const std::string markdown = readFile(directory / "probe.md");
        const std::vector<std::string> tableLines = linesOf(table);
        for (std::size_t i = 0; i < layoutsProbed.size(); ++i) {
            const JsonValue& layout = layoutsProbed[i];
            ASSERT_TRUE(layout.find("mode") && layout.find("verdict") && layout.find("readback"));
            const std::string& mode = layout.find("mode")->string;
            EXPECT_EQ(progress[i], "[" + std::to_string(i + 1) + total + mode);
            // The table's row and the file's say the same.
            const std::string number = std::to_string(i + 1);
            const std::string rowStart =
                std::string(4 - number.size(), ' ') + number + "  " + mode + " ";
            bool rowFound = false;
            for (const std::string& line : tableLines) {
                if (line.rfind(rowStart, 0) == 0) {
                    rowFound = true;
                    EXPECT_TRUE(contains(line, "  " + layout.find("verdict")->string + "  "))
                        << line;
                }
            }
            EXPECT_TRUE(rowFound) << rowStart;
            EXPECT_TRUE(contains(markdown, "| " + number + " | `" + mode + "` | " +
                                               layout.find("verdict")->string + " |"))
                << mode;
        }

        // The summary counts the layouts of each verdict, in the table, the JSON and the
        // Markdown alike; on llvmpipe none reads back wrong and nothing is missing.
        const JsonValue* summary = json->find("summary");
        ASSERT_TRUE(summary != nullptr);
        for (const char* verdict : verdictNames) {
            const auto count = std::count_if(
                layoutsProbed.begin(), layoutsProbed.end(),
                [verdict](const JsonValue& l) { return l.find("verdict")->string == verdict; });
            ASSERT_TRUE(summary->find(verdict) != nullptr) << verdict;
            EXPECT_EQ(summary->find(verdict)->number, static_cast<double>(count)) << verdict;
            EXPECT_EQ(headerValue(table, std::string("  ") + verdict), std::to_string(count))
                << verdict;
            EXPECT_TRUE(contains(markdown, std::string("| ") + verdict + " | " +
                                               std::to_string(count) + " |"))
                << verdict;
        }
        EXPECT_GT(summary->find("complete and working")->number, 100);
        EXPECT_EQ(summary->find("complete but wrong")->number, 0);
        EXPECT_EQ(summary->find("not supported: extension missing")->number, 0);
        EXPECT_TRUE(contains(table, "\nprobe: " + (directory / "probe.json").string() + ", " +
                                        (directory / "probe.md").string() + "\n"));
    }
}

// A probe.json that cannot be written (a directory stands at its name) leaves probe.md to be
// written all the same; the failure is named with its reason, only the file written is named as
// written, and the probe fails. A link planted at probe.md is replaced, not written through.
TEST_F(ProbeEndToEndTest, TriesEachFileNamesEachFailureAndWritesThroughNoLink) {
    const fs::path directory = scratch / "probe";
    fs::create_directories(directory / "probe.json" / "occupied");
    const fs::path victim = scratch / "victim";
    { std::ofstream(victim) << "untouched"; }
    fs::create_symlink(victim, directory / "probe.md");

    const Finished finished = runViewer({"--probe", directory.string()}, DisplayChoice::unset);
    EXPECT_TRUE(exitedWith(finished.status, 1)) << describe(finished.status);
    EXPECT_TRUE(contains(finished.errors,
                         "quorlith: cannot write " + (directory / "probe.json").string() + ": "))
        << finished.errors;
    EXPECT_TRUE(contains(finished.output, "\nprobe: " + (directory / "probe.md").string() + "\n"))
        << finished.output;
    EXPECT_EQ(readFile(victim), "untouched");
    EXPECT_FALSE(fs::is_symlink(directory / "probe.md"));
    EXPECT_TRUE(contains(readFile(directory / "probe.md"), "| verdict |"));
}

// --probe --profile core: the plan in a core-profile context with no X at all; on llvmpipe
// nothing reads back wrong and nothing is missing there either.
TEST_F(ProbeEndToEndTest, InACoreProfileWithoutXEveryLayoutIsWhatItIsInCompatibility) {
    const fs::path compatibility = scratch / "compatibility";
    const fs::path core = scratch / "core";
    const Finished plain = runViewer({"--probe", compatibility.string()}, DisplayChoice::unset);
    const Finished finished =
        runViewer({"--probe", core.string(), "--profile", "core"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(plain.status, 0)) << describe(plain.status);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    EXPECT_EQ(headerValue(finished.output, "OpenGL profile"), "core");
    EXPECT_EQ(headerValue(finished.output, "window system"), "EGL");
    const std::optional<JsonValue> expected =
        quorlith::parseJson(readFile(compatibility / "probe.json"));
    const std::optional<JsonValue> json = quorlith::parseJson(readFile(core / "probe.json"));
    ASSERT_TRUE(expected && json && expected->find("layouts") && json->find("layouts"));
    const std::vector<JsonValue>& compatibilityLayouts = expected->find("layouts")->array;
    const std::vector<JsonValue>& coreLayouts = json->find("layouts")->array;
    ASSERT_EQ(coreLayouts.size(), compatibilityLayouts.size());
    for (std::size_t i = 0; i < coreLayouts.size(); ++i) {
        const std::string& mode = coreLayouts[i].find("mode")->string;
        ASSERT_EQ(mode, compatibilityLayouts[i].find("mode")->string);
        EXPECT_EQ(coreLayouts[i].find("verdict")->string,
                  compatibilityLayouts[i].find("verdict")->string)
            << mode;
    }
    EXPECT_EQ(json->find("summary")->find("complete but wrong")->number, 0);
    EXPECT_EQ(json->find("summary")->find("not supported: extension missing")->number, 0);
}

// --probe --profile es: the plan in an OpenGL ES 3 context, named "es" in the table, probe.json
// and probe.md. What ES cannot build is what it is, with the class's reason, never wrong: the
// rectangle column names target=rect, which ES refuses, so nothing is built there; nothing
// reads back wrong.
TEST_F(ProbeEndToEndTest, InOpenGLESNothingReadsBackWrongAndRectangleTexturesAreRefused) {
    const fs::path directory = scratch / "es";
    const Finished finished =
        runViewer({"--probe", directory.string(), "--profile", "es"}, DisplayChoice::test);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    EXPECT_EQ(headerValue(finished.output, "OpenGL profile"), "es");
    EXPECT_EQ(headerValue(finished.output, "OpenGL version").rfind("OpenGL ES 3.", 0), 0u)
        << finished.output;
    EXPECT_EQ(headerValue(finished.output, "window system"), "EGL");
    EXPECT_TRUE(contains(finished.output, "\n  complete but wrong                  0\n"))
        << finished.output;
    EXPECT_TRUE(contains(readFile(directory / "probe.md"), "\n| profile | es |\n"));

    const std::optional<JsonValue> json = quorlith::parseJson(readFile(directory / "probe.json"));
    ASSERT_TRUE(json && json->find("gl") && json->find("summary") && json->find("layouts"));
    EXPECT_EQ(json->find("gl")->find("profile")->string, "es");
    EXPECT_EQ(json->find("summary")->find("complete but wrong")->number, 0);
    const std::string refusal = "ERROR: FramebufferObject - target=rect: OpenGL ES has no "
                                "rectangle textures, nothing built (target=2d builds 2D textures)";
    int refused = 0;
    for (const JsonValue& layout : json->find("layouts")->array) {
        const std::string& mode = layout.find("mode")->string;
        const std::string& verdict = layout.find("verdict")->string;
        EXPECT_NE(verdict, "complete but wrong") << mode;
        if (!contains(mode, "target=rect")) {
            continue;
        }
        ++refused;
        EXPECT_EQ(verdict, "incomplete") << mode;
        EXPECT_EQ(layout.find("builtAs")->string, "") << mode;
        const std::vector<JsonValue>& lines = layout.find("lines")->array;
        ASSERT_EQ(lines.size(), 1u) << mode;
        EXPECT_EQ(lines[0].string, refusal) << mode;
    }
    EXPECT_GT(refused, 0);
}

// The probe where Mesa has no cube-map arrays: the OpenGL ES 3.0 it emulates (the extensions a
// strict 3.0 device lacks hidden), where a texture's format cannot be asked either, and a 3.3
// compatibility and core context with GL_ARB_texture_cube_map_array hidden. Nothing reads back
// wrong, and the cube map arrays are not supported, for the extension the class names in that
// kind of context.
struct WithoutCubeMapArraysCase {
    const char* name;
    const char* shellSetUp;
    std::vector<std::string> profile; ///< the --profile option, if any
    const char* versionStart;         ///< how the header's OpenGL version begins
    const char* extension;
};

std::ostream& operator<<(std::ostream& out, const WithoutCubeMapArraysCase& c) {
    return out << c.name;
}

class ProbeWithoutCubeMapArrays : public ProbeEndToEndTest,
                                  public testing::WithParamInterface<WithoutCubeMapArraysCase> {};

TEST_P(ProbeWithoutCubeMapArrays, NothingReadsBackWrongAndCubeMapArraysAreNotSupported) {
    const WithoutCubeMapArraysCase& c = GetParam();
    Launch launch;
    launch.display = DisplayChoice::unset;
    launch.shellSetUp = c.shellSetUp;
    std::vector<std::string> arguments = {"--probe", (scratch / c.name).string()};
    arguments.insert(arguments.end(), c.profile.begin(), c.profile.end());
    const Finished finished = runViewer(arguments, launch);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    ASSERT_EQ(headerValue(finished.output, "OpenGL version").rfind(c.versionStart, 0), 0u)
        << finished.output;
    const std::optional<JsonValue> json =
        quorlith::parseJson(readFile(scratch / c.name / "probe.json"));
    ASSERT_TRUE(json && json->find("summary") && json->find("layouts"));
    EXPECT_EQ(json->find("summary")->find("complete but wrong")->number, 0);
    int cubeArrays = 0;
    for (const JsonValue& layout : json->find("layouts")->array) {
        const std::string& mode = layout.find("mode")->string;
        if (contains(mode, "target=cubearray")) {
            ++cubeArrays;
            EXPECT_EQ(layout.find("verdict")->string, "not supported: extension missing") << mode;
            const std::vector<JsonValue>& missing = layout.find("missingExtensions")->array;
            ASSERT_EQ(missing.size(), 1u) << mode;
            EXPECT_EQ(missing[0].string, c.extension);
        }
    }
    EXPECT_GT(cubeArrays, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Contexts, ProbeWithoutCubeMapArrays,
    testing::Values(
        WithoutCubeMapArraysCase{"es_3_0",
                                 "export MESA_GLES_VERSION_OVERRIDE=3.0 MESA_EXTENSION_OVERRIDE='"
                                 "-GL_EXT_color_buffer_half_float -GL_EXT_sRGB_write_control'",
                                 {"--profile", "es"},
                                 "OpenGL ES 3.0 ",
                                 "GL_OES_texture_cube_map_array"},
        WithoutCubeMapArraysCase{"compatibility_3_3",
                                 "export MESA_GL_VERSION_OVERRIDE=3.3COMPAT "
                                 "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_cube_map_array",
                                 {},
                                 "3.3 (Compatibility Profile) ",
                                 "GL_ARB_texture_cube_map_array"},
        WithoutCubeMapArraysCase{"core_3_3",
                                 "export MESA_GL_VERSION_OVERRIDE=3.3 "
                                 "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_cube_map_array",
                                 {"--profile", "core"},
                                 "3.3 (Core Profile) ",
                                 "GL_ARB_texture_cube_map_array"}),
    [](const testing::TestParamInfo<WithoutCubeMapArraysCase>& info) {
        return std::string(info.param.name);
    });

// --probe DIR --json: standard output holds the document the probe writes as probe.json and
// nothing else; the progress and the paths written go to standard error.
TEST_F(ProbeEndToEndTest, JsonOnStandardOutputIsTheDocumentItWrites) {
    const fs::path directory = scratch / "json";
    const Finished finished =
        runViewer({"--probe", directory.string(), "--json"}, DisplayChoice::unset);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status) << finished.errors;
    // Compared whole, shown only by its size when it differs: it is thousands of lines.
    const std::string written = readFile(directory / "probe.json");
    EXPECT_TRUE(finished.output == written)
        << finished.output.size() << " bytes printed, " << written.size() << " written";
    ASSERT_TRUE(quorlith::parseJson(finished.output));
    EXPECT_TRUE(contains(finished.errors, "\nprobe: " + (directory / "probe.json").string() + ", " +
                                              (directory / "probe.md").string() + "\n"))
        << finished.errors;
}

// A forward-compatible OpenGL 3.0 context (Mesa held there) has no fixed-function drawing, as a
// core profile has none: the class takes its core path there, and the tool must too. Every
// layout that reads back right in a core profile reads back right here, and the report and the
// probe name the context as the class treats it.
TEST_F(ProbeEndToEndTest, InAForwardCompatibleContextTheToolTakesTheClasssCorePath) {
    Launch launch;
    launch.display = DisplayChoice::unset;
    launch.shellSetUp = "export MESA_GL_VERSION_OVERRIDE=3.0FC";
    const Finished finished = runViewer({"--probe", (scratch / "probe").string()}, launch);
    ASSERT_TRUE(exitedWith(finished.status, 0)) << describe(finished.status);
    ASSERT_EQ(headerValue(finished.output, "OpenGL version").rfind("3.0", 0), 0u)
        << finished.output;
    EXPECT_EQ(headerValue(finished.output, "OpenGL profile"), "core");
    const std::optional<JsonValue> json =
        quorlith::parseJson(readFile(scratch / "probe" / "probe.json"));
    ASSERT_TRUE(json && json->find("summary"));
    EXPECT_EQ(json->find("summary")->find("complete but wrong")->number, 0);

    const Finished report = runViewer({"--report"}, launch);
    ASSERT_TRUE(exitedWith(report.status, 0)) << describe(report.status);
    EXPECT_EQ(headerValue(report.output, "OpenGL profile"), "core");
}

} // namespace e2e
