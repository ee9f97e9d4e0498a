// Render targets of today's renderers on Mesa, in a surfaceless EGL context of either kind (the
// command line says which: --context=compatibility, core (4.5) or core-3.3): depth-only layouts
// that are complete and keep what was drawn, id attachments whose ids above 2^31 read back exactly
// (resolved unfiltered when multisampled), sRGB attachments that encode, shadow maps that compare,
// float depth, and the draw buffers of "rgba" layouts. Every test draws with its own GLSL program
// and reads back what was drawn; the caller's state the class must keep is checked around it.
// G-buffers of mixed formats, and the layered and mipmapped layouts, are the checks every kind of
// context shares (TargetChecks.cpp), run in this process's context too.
#include "CoreContext.h"
#include "EglContext.h"
#include "GlslProgram.h"
#include "StdoutCapture.h"
#include "TargetChecks.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int size = 32;
bool coreContext = false;

using testgl::compile;

// A GLSL 3.30 program whose vertex shader makes its own vertices: 0..2 the lower-left triangle,
// 3..5 a triangle over the whole target, at the depth of the uniform "depth" (window depth).
class Program {
  public:
    explicit Program(const char* fragment) : name(glCreateProgram()) {
        const GLuint shaders[] = {compile(GL_VERTEX_SHADER, vertexShader),
                                  compile(GL_FRAGMENT_SHADER, fragment)};
        for (GLuint shader : shaders) {
            glAttachShader(name, shader);
        }
        glLinkProgram(name);
        GLint linked = GL_FALSE;
        glGetProgramiv(name, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        for (GLuint shader : shaders) {
            glDeleteShader(shader);
        }
        glGenVertexArrays(1, &vertexArray);
    }
    ~Program() {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(name);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GLint uniform(const char* uniformName) const { return glGetUniformLocation(name, uniformName); }
    /// Draws the lower-left triangle (`whole` false) or the whole target at window depth `depth`.
    void draw(bool whole, float depth = 0.5f) const {
        glUseProgram(name);
        glBindVertexArray(vertexArray);
        glUniform1f(uniform("depth"), depth * 2.0f - 1.0f);
        glDrawArrays(GL_TRIANGLES, whole ? 3 : 0, 3);
        glBindVertexArray(0);
        glUseProgram(0);
    }
    void use() const { glUseProgram(name); }

  private:
    static constexpr char vertexShader[] = R"(#version 330 core
uniform float depth;
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], depth, 1.0); }
)";
    GLuint name;
    GLuint vertexArray = 0;
};

// Pixels well inside the lower-left triangle and well outside it.
constexpr int inside[2] = {4, 4};
constexpr int outside[2] = {size - 4, size - 4};

class RenderTargetTest : public testing::Test {
  protected:
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR}); }

    /// Builds `mode`; nothing may be printed, and the framebuffer must be complete.
    static std::unique_ptr<FramebufferObject> build(const char* mode) {
        auto object = std::make_unique<FramebufferObject>(mode);
        quorlith::StdoutCapture capture;
        EXPECT_TRUE(object->initialize(size, size));
        EXPECT_EQ(capture.finish(), "") << mode;
        EXPECT_TRUE(object->isComplete()) << mode << ": 0x" << std::hex << object->status();
        EXPECT_EQ(object->usesCoreProfile(), coreContext);
        return object;
    }

    static std::array<float, 4> colorAt(const FramebufferObject& object, int index,
                                        const int (&pixel)[2]) {
        std::array<float, 4> value = {-99, -99, -99, -99};
        EXPECT_TRUE(object.readColorAttachment(index, pixel[0], pixel[1], 1, 1, GL_RGBA, GL_FLOAT,
                                               value.data()));
        return value;
    }
    static float depthAt(const FramebufferObject& object, const int (&pixel)[2]) {
        float value = -99;
        EXPECT_TRUE(object.readDepthAttachment(pixel[0], pixel[1], 1, 1, GL_FLOAT, &value));
        return value;
    }
    static GLint textureInternalFormat(GLenum target, GLuint texture) {
        GLint bound = 0;
        glGetIntegerv(
            target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE, &bound);
        glBindTexture(target, texture);
        GLint format = 0;
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glBindTexture(target, static_cast<GLuint>(bound));
        return format;
    }
};

// ---------------------------------------------------------------------------------------------
// Without color

// A depth-only framebuffer whose draw and read buffers stay at attachment 0 is incomplete where
// the GL lacks ARB_ES2_compatibility (Mesa with it hidden): raw GL shows the fault the class
// mends, so the entries that hide the extension prove something.
bool rawDepthOnlyFramebufferIsComplete() {
    GLint savedFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    GLuint framebuffer = 0;
    GLuint depth = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(savedFramebuffer));
    glDeleteRenderbuffers(1, &depth);
    glDeleteFramebuffers(1, &framebuffer);
    return complete;
}

bool es2CompatibilityHidden() {
    const char* override = std::getenv("MESA_EXTENSION_OVERRIDE");
    return override != nullptr && std::strstr(override, "-GL_ARB_ES2_compatibility") != nullptr;
}

class DepthOnly : public RenderTargetTest, public testing::WithParamInterface<const char*> {};

TEST_P(DepthOnly, IsCompleteAndKeepsTheDepthDrawn) {
    if (es2CompatibilityHidden()) {
        ASSERT_FALSE(rawDepthOnlyFramebufferIsComplete());
    }
    const std::unique_ptr<FramebufferObject> object = build(GetParam());
    const Program program("#version 330 core\nvoid main() {}\n");
    GLint callersDrawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &callersDrawBuffer);
    object->beginRendering(false);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    program.draw(false, 0.75f);
    glDisable(GL_DEPTH_TEST);
    object->endRendering(false);
    EXPECT_NEAR(depthAt(*object, inside), 0.75f, 0.001f);
    EXPECT_NEAR(depthAt(*object, outside), 1.0f, 0.001f);
    // The buffers the class set are its framebuffer's, not the caller's.
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, callersDrawBuffer);
}

INSTANTIATE_TEST_SUITE_P(Layouts, DepthOnly,
                         testing::Values("depth=24t", "depth=24", "depth=24t stencil=t",
                                         "depth=32t", "depth=16", "depth=24t samples=4",
                                         "depth=24 stencil samples=4"));

// ---------------------------------------------------------------------------------------------
// Per-attachment formats

using targets::expectColor;
using targets::gBufferValues;

// The G-buffer shader of the shared checks, which draw the same values.
const std::string gBufferShader = "#version 330 core\n" + std::string(targets::gBufferShader);

void drawGBuffer(FramebufferObject& object, const Program& program) {
    object.beginRendering(false);
    glClearColor(0.125f, 0.125f, 0.125f, 0.125f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program.use();
    glUniform4fv(program.uniform("values"), 4, gBufferValues[0].data());
    program.draw(true);
    object.endRendering(false);
}

TEST_F(RenderTargetTest, AnRgbaLayoutDrawsIntoAttachmentZeroUntilAskedForAll) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=4x16t target=2d");
    const Program program(gBufferShader.c_str());
    // The clear inside drawGBuffer reaches the draw buffers only: attachment 1 is cleared alone.
    const GLfloat background[4] = {0.125f, 0.125f, 0.125f, 0.125f};
    ASSERT_TRUE(object->clearColorAttachment(1, background));
    drawGBuffer(*object, program);
    expectColor(colorAt(*object, 0, inside), gBufferValues[0], 0.001f, "attachment 0");
    expectColor(colorAt(*object, 1, inside), {0.125f, 0.125f, 0.125f, 0.125f}, 0.001f,
                "attachment 1, not a draw buffer");
    object->drawIntoAllColorAttachments();
    drawGBuffer(*object, program);
    expectColor(colorAt(*object, 1, inside), gBufferValues[1], 0.0f, "attachment 1");
    expectColor(colorAt(*object, 3, inside), {2.5f, 1000.0f, 0, 0}, 0.0f, "attachment 3");
}

// ---------------------------------------------------------------------------------------------
// Ids

constexpr char idShader[] = R"(#version 330 core
uniform uint id;
layout(location = 0) out vec4 color;
layout(location = 1) out uint objectId;
void main() { color = vec4(1.0, 0.5, 0.25, 1.0); objectId = id; }
)";

constexpr GLuint backgroundId = 7;
constexpr GLuint drawnId = 4000000000u;

void drawIds(FramebufferObject& object, const Program& program) {
    object.beginRendering(false);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint background[4] = {backgroundId, 0, 0, 0};
    glClearBufferuiv(GL_COLOR, 1, background);
    program.use();
    glUniform1ui(program.uniform("id"), drawnId);
    program.draw(false);
    object.endRendering(false);
}

TEST_F(RenderTargetTest, IdsAboveTwoToTheThirtyFirstReadBackExactlyOnePixelAtATime) {
    const std::unique_ptr<FramebufferObject> object = build("colors=rgba8t,r32uit depth=24t");
    const Program program(idShader);
    drawIds(*object, program);
    for (const auto& [pixel, id] : {std::pair{inside, drawnId}, std::pair{outside, backgroundId}}) {
        GLuint read = 0;
        ASSERT_TRUE(object->readColorAttachment(1, pixel[0], pixel[1], 1, 1, GL_RED_INTEGER,
                                                GL_UNSIGNED_INT, &read));
        EXPECT_EQ(read, id);
    }
    expectColor(colorAt(*object, 0, inside), {1.0f, 0.5f, 0.25f, 1.0f}, 0.01f, "color");
}

// Edge pixels of the triangle hold some samples of each id: a resolve that filtered or averaged
// would make ids nobody drew.
TEST_F(RenderTargetTest, AMultisampledIdAttachmentResolvesOnlyIdsThatWereDrawn) {
    const std::unique_ptr<FramebufferObject> object = build("colors=rgba8,r32ui samples=4");
    ASSERT_TRUE(object->isMultisampled());
    const Program program(idShader);
    drawIds(*object, program);
    std::vector<GLuint> ids(size * size);
    ASSERT_TRUE(object->readColorAttachment(1, 0, 0, size, size, GL_RED_INTEGER, GL_UNSIGNED_INT,
                                            ids.data()));
    const std::set<GLuint> found(ids.begin(), ids.end());
    EXPECT_EQ(found, (std::set<GLuint>{backgroundId, drawnId}));
}

// ---------------------------------------------------------------------------------------------
// sRGB

constexpr char halfShader[] = R"(#version 330 core
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
void main() { out0 = vec4(0.5, 0.5, 0.5, 1.0); out1 = vec4(0.5, 0.5, 0.5, 1.0); }
)";

class Srgb : public RenderTargetTest, public testing::WithParamInterface<const char*> {};

TEST_P(Srgb, EncodesWhatIsDrawnBesideALinearAttachmentAndKeepsTheCallersState) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam());
    const Program program(halfShader);
    for (const bool callerHadIt : {false, true}) {
        if (callerHadIt) {
            glEnable(GL_FRAMEBUFFER_SRGB);
        } else {
            glDisable(GL_FRAMEBUFFER_SRGB);
        }
        object->beginRendering(false);
        program.draw(true);
        object->endRendering(false);
        EXPECT_EQ(glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE, callerHadIt);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        std::array<GLubyte, 4> srgb = {};
        std::array<GLubyte, 4> linear = {};
        ASSERT_TRUE(object->readColorAttachment(0, inside[0], inside[1], 1, 1, GL_RGBA,
                                                GL_UNSIGNED_BYTE, srgb.data()));
        ASSERT_TRUE(object->readColorAttachment(1, inside[0], inside[1], 1, 1, GL_RGBA,
                                                GL_UNSIGNED_BYTE, linear.data()));
        EXPECT_EQ(glIsEnabled(GL_FRAMEBUFFER_SRGB) == GL_TRUE, callerHadIt) << "after the reads";
        GLint alignment = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
        EXPECT_EQ(alignment, 8);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_GE(srgb[0], 187) << "the encoded 0.5";
        EXPECT_LE(srgb[0], 188) << "the encoded 0.5";
        EXPECT_GE(linear[0], 127);
        EXPECT_LE(linear[0], 128);
    }
    glDisable(GL_FRAMEBUFFER_SRGB);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Srgb,
                         testing::Values("colors=srgba8t,rgba8t", "colors=srgba8,rgba8 samples=4"));

// ---------------------------------------------------------------------------------------------
// Shadow maps, float depth

constexpr char shadow2dShader[] = R"(#version 330 core
uniform sampler2DShadow shadow;
uniform float reference;
out vec4 color;
void main() { color = vec4(texture(shadow, vec3(gl_FragCoord.xy / 32.0, reference))); }
)";
constexpr char shadowRectShader[] = R"(#version 330 core
uniform sampler2DRectShadow shadow;
uniform float reference;
out vec4 color;
void main() { color = vec4(texture(shadow, vec3(gl_FragCoord.xy, reference))); }
)";

struct ShadowCase {
    const char* mode;
    const char* shader;
};

std::ostream& operator<<(std::ostream& out, const ShadowCase& c) {
    return out << '"' << c.mode << '"';
}

class Shadow : public RenderTargetTest, public testing::WithParamInterface<ShadowCase> {};

// The triangle at depth 0.75 over a cleared 1.0: a reference of 0.5 is lit everywhere, one of
// 0.9 shadowed on the triangle only.
TEST_P(Shadow, ComparesAtTwoReferenceDepths) {
    const std::unique_ptr<FramebufferObject> shadowMap = build(GetParam().mode);
    const Program depthOnly("#version 330 core\nvoid main() {}\n");
    shadowMap->beginRendering(false);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    depthOnly.draw(false, 0.75f);
    glDisable(GL_DEPTH_TEST);
    shadowMap->endRendering(false);

    const std::unique_ptr<FramebufferObject> lighting = build("rgba=32t target=2d");
    const Program sampling(GetParam().shader);
    const GLenum target = shadowMap->textureTarget;
    for (const auto& [reference, onTriangle] : {std::pair{0.5f, 1.0f}, std::pair{0.9f, 0.0f}}) {
        glActiveTexture(GL_TEXTURE0);
        shadowMap->bindDepthTexture();
        GLint mode = 0;
        glGetTexParameteriv(target, GL_TEXTURE_COMPARE_MODE, &mode);
        EXPECT_EQ(mode, GL_COMPARE_REF_TO_TEXTURE);
        lighting->beginRendering(false);
        sampling.use();
        glUniform1i(sampling.uniform("shadow"), 0);
        glUniform1f(sampling.uniform("reference"), reference);
        sampling.draw(true);
        lighting->endRendering(false);
        glBindTexture(target, 0);
        EXPECT_NEAR(colorAt(*lighting, 0, inside)[0], onTriangle, 0.01f) << reference;
        EXPECT_NEAR(colorAt(*lighting, 0, outside)[0], 1.0f, 0.01f) << reference;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Shadow,
    testing::Values(ShadowCase{"depth=24t compare=lequal target=2d", shadow2dShader},
                    ShadowCase{"rgba=8t depth=24t compare=lequal", shadowRectShader}));

TEST_F(RenderTargetTest, FloatDepthKeepsWhatWasDrawnAndPacksAStencil) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=8t depthstencil=d32ft");
    EXPECT_EQ(textureInternalFormat(object->textureTarget, object->depthStencilId),
              GL_DEPTH_COMPONENT32F);
    const Program depthOnly("#version 330 core\nvoid main() {}\n");
    object->beginRendering(false);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    depthOnly.draw(false, 0.3f);
    glDisable(GL_DEPTH_TEST);
    object->endRendering(false);
    EXPECT_NEAR(depthAt(*object, inside), 0.3f, 1e-6f);
    EXPECT_NEAR(depthAt(*object, outside), 1.0f, 1e-6f);

    const std::unique_ptr<FramebufferObject> packed = build("rgba=8t depthstencil=d32f stencil");
    EXPECT_EQ(packed->depthInternalFormat, GLenum{GL_DEPTH32F_STENCIL8});
    GLint stencilBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, packed->framebufferId);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT,
                                          GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencilBits);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(stencilBits, 8);
}

} // namespace

// The checks of layered and mipmapped layouts and of G-buffers every kind of context shares
// (TargetChecks.cpp) run in this process's context too, read back as desktop GL reads
// (DesktopTargetChecks.cpp).
namespace targets {

void resetContext() {
    glTrouble();
}

std::string glTrouble() {
    return testgl::glTrouble([] { return std::vector<std::string>(); });
}

quorlith::ContextKind contextKind() {
    return coreContext ? quorlith::ContextKind::core : quorlith::ContextKind::compatibility;
}

} // namespace targets

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as CMake's discovery does) makes no context.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    // A GL without ARB_ES2_compatibility offers no core 4.1 or later: core-3.3 is the one then.
    const std::string option = argc == 2 ? argv[1] : "";
    coreContext = option == "--context=core" || option == "--context=core-3.3";
    if (!coreContext && option != "--context=compatibility") {
        std::fprintf(stderr, "usage: %s --context=compatibility|core|core-3.3\n", argv[0]);
        return 2;
    }
    std::unique_ptr<testgl::EglContext> compatibility;
    if (coreContext) {
        const std::string failure = testgl::openCoreContext(
            option == "--context=core" ? testgl::CoreContextKind::eglCore45
                                       : testgl::CoreContextKind::eglCore33);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return 1;
        }
    } else if (compatibility = std::make_unique<testgl::EglContext>();
               !compatibility->valid() || !compatibility->makeCurrent() || !testgl::loadGlew()) {
        std::fprintf(stderr, "no surfaceless EGL compatibility context\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
