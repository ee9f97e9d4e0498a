// The multiple-render-target program's failure report, provoked on Mesa: MESA_SHADER_READ_PATH
// makes Mesa take a shader's source from FS_<sha1 of the source>.glsl in that directory when
// the file exists. The program's real source is learnt once through MESA_SHADER_DUMP_PATH, then
// replaced by one that does not compile or one that does not link.
//
// Mesa reads both variables when a shader source is given and stops looking once it has seen
// one unset, so they are set before this process's first shader; this suite runs in its own
// executable for that reason.
#include "FrameFixture.h"

#include "StdoutCapture.h"
#include "Viewer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace framestest {
namespace {

namespace fs = std::filesystem;

// One directory per process: ctest may run the cases side by side.
fs::path overrideRoot() {
    return fs::path(FRAMES_OVERRIDE_DIR) / ("shader-override-" + std::to_string(getpid()));
}
fs::path dumpDirectory() {
    return overrideRoot() / "dump";
}
fs::path readDirectory() {
    return overrideRoot() / "read";
}

// The file name under which Mesa looks for a replacement of the program's fragment shader:
// built once with the dump directory set, that build's dump names it.
const std::string& mrtShaderFileName() {
    static const std::string name = [] {
        buildMrtProgram();
        for (const fs::directory_entry& entry : fs::directory_iterator(dumpDirectory())) {
            const std::string file = entry.path().filename().string();
            if (file.rfind("FS_", 0) == 0) {
                return file;
            }
        }
        return std::string();
    }();
    return name;
}

// The info log that Mesa gives `source` on its own, as the viewer prints it: one line, with the
// log's line breaks as spaces and no trailing space.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

std::string infoLogOf(const std::string& source, bool linkLog) {
    const GLchar* text = source.c_str();
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    const GLuint program = glCreateProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    std::vector<GLchar> log(4096, '\0');
    if (linkLog) {
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    } else {
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    }
    glDeleteProgram(program);
    glDeleteShader(shader);
    return oneLine(log.data());
}

struct BrokenShader {
    const char* name;
    const char* source;
    const char* failure; ///< the words of the report line
    bool linkLog;        ///< the report carries the link log, not the compile log
};

class ShaderBuildFailureTest : public FrameTestWithParam<BrokenShader> {
  protected:
    static void SetUpTestSuite() {
        fs::remove_all(overrideRoot());
        fs::create_directories(dumpDirectory());
        fs::create_directories(readDirectory());
        setenv("MESA_SHADER_DUMP_PATH", dumpDirectory().c_str(), 1);
        setenv("MESA_SHADER_READ_PATH", readDirectory().c_str(), 1);
    }
    static void TearDownTestSuite() { fs::remove_all(overrideRoot()); }
};

TEST_P(ShaderBuildFailureTest, BuildPrintsOneErrorLineWithTheInfoLogOnce) {
    const BrokenShader& broken = GetParam();
    prepare("rgba=4x8t depth=24t stencil=t", true);
    const std::string file = mrtShaderFileName();
    ASSERT_FALSE(file.empty()) << "Mesa dumped no fragment shader";
    std::ofstream(readDirectory() / file) << broken.source;
    const std::string expected = std::string("ERROR: multiple render target shader ") +
                                 broken.failure + ": " + infoLogOf(broken.source, broken.linkLog);
    ASSERT_NE(expected.back(), ' ') << "Mesa gave no info log";

    mrtProgramBuilt = false;
    quorlith::StdoutCapture output;
    drawMultipleTargetFrame();
    drawMultipleTargetFrame();
    EXPECT_EQ(quorlith::splitLines(output.finish()), std::vector<std::string>{expected});
    // The program is kept as built: using it is what fails in every frame.
    EXPECT_TRUE(mrtProgramBuilt);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_INVALID_OPERATION));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ShaderBuildFailureTest,
    testing::Values(BrokenShader{"SyntaxError", "void main(void){ gl_FragData[0] = ; }\n",
                                 "did not compile", false},
                    BrokenShader{"NoMain", "void shade(void){ gl_FragData[0] = gl_Color; }\n",
                                 "did not link", true}),
    [](const testing::TestParamInfo<BrokenShader>& info) { return std::string(info.param.name); });

} // namespace
} // namespace framestest
