// The class in core-profile contexts on Mesa: EGL surfaceless 3.3 and 4.5 and a GLX 3.3 window
// through freeglut, each a debug context (the process's command line names which, as
// --context=egl-core-3.3, egl-core-4.5 or glx-core-3.3). Every layout of the viewer's mode list
// and a few renderbuffer ones, with and without "target=2d" and "samples=4", is built, rendered
// into by the test's own GLSL program, read back, sampled and torn down (the checks core shares
// with OpenGL ES, LayoutChecks.cpp, read back here in floats), resized in place; then what only
// core checks. Any debug message of type error, undefined or deprecated behaviour fails the
// test, and so does a GL error after any public call: a call that core does not have cannot
// slip through.
#include "CoreContext.h"
#include "LayoutChecks.h"
#include "StdoutCapture.h"
#include "Viewer.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The seam of the checks core shares with OpenGL ES: desktop GL reads every normalized or float
// attachment in floats, and core makes every layout as asked, with no line.
namespace layouts {

const char* shaderHeader() {
    return "#version 330 core\n";
}

std::string buildLines(const std::string&) {
    return "";
}

std::vector<Rgba> readColor(const FramebufferObject& object, int index, int w, int h) {
    std::vector<Rgba> pixels(static_cast<std::size_t>(w * h));
    EXPECT_TRUE(object.readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data()));
    return pixels;
}

std::vector<float> readDepth(const FramebufferObject& object, int w, int h) {
    std::vector<float> depth(static_cast<std::size_t>(w * h));
    EXPECT_TRUE(object.readDepthAttachment(GL_FLOAT, depth.data()));
    return depth;
}

float readTolerance(const FramebufferObject&) {
    return 0.02f;
}

// Depth with stencil is the packed 24-bit format, and only then.
void expectContextsOwnChoices(const FramebufferObject& object) {
    if (object.hasDepth) {
        EXPECT_EQ(object.depthInternalFormat == GL_DEPTH24_STENCIL8, object.hasStencil);
    }
}

} // namespace layouts

namespace {

using namespace layouts;

using testgl::Program;

using CoreProfileTest = LayoutCheckTest;

// What a texture of `object`'s target reports for `parameter` at level 0.
GLint textureLevelParameter(const FramebufferObject& object, GLuint name, GLenum parameter) {
    return targets::levelParameter(object.textureTarget, name, 0, 0, parameter).value_or(-1);
}

// ---------------------------------------------------------------------------------------------
// Every layout

std::vector<LayoutCase> layoutCases() {
    std::vector<std::string> modes(modeList, modeList + modeListSize);
    // Renderbuffers of every kind, stencil among them.
    for (const char* mode : {"rgba=8 depth=24", "rgba=2x32 depth=24 stencil", "rgb=16 depth=16",
                             "rgba=8t depth=24 stencil"}) {
        modes.push_back(mode);
    }
    std::vector<LayoutCase> cases;
    for (const char* suffix : {"", " target=2d", " samples=4", " target=2d samples=4"}) {
        for (const std::string& mode : modes) {
            cases.push_back({mode + suffix});
        }
    }
    return cases;
}

// In place: the same names, every image at the new size, and the scene filling it. An image
// left at the old size would keep the drawing inside the old area, the far corner undrawn.
TEST_P(EveryLayout, ResizeKeepsTheNamesAndTheSceneFillsTheNewSize) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam().mode);
    const OwnedNames names(*object);
    constexpr int newWidth = 2 * width + 6;
    constexpr int newHeight = 2 * height + 4;
    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object->resize(newWidth, newHeight));
    EXPECT_EQ(capture.finish(), "");
    EXPECT_GL_CLEAN("resize");
    const OwnedNames resized(*object);
    EXPECT_EQ(resized.colors, names.colors);
    EXPECT_EQ(resized.renderbuffers, names.renderbuffers);
    EXPECT_EQ(resized.depth, names.depth);
    EXPECT_EQ(resized.framebuffers, names.framebuffers);
    EXPECT_TRUE(object->isComplete());

    std::vector<GLuint> textures;
    std::vector<GLuint> renderbuffers = names.renderbuffers;
    std::vector<GLuint>& colorKind = object->colorIsTexture ? textures : renderbuffers;
    colorKind.insert(colorKind.end(), names.colors.begin(), names.colors.end());
    if (names.depth != 0) {
        (object->depthIsTexture ? textures : renderbuffers).push_back(names.depth);
    }
    for (GLuint name : textures) {
        EXPECT_EQ(textureLevelParameter(*object, name, GL_TEXTURE_WIDTH), newWidth);
        EXPECT_EQ(textureLevelParameter(*object, name, GL_TEXTURE_HEIGHT), newHeight);
    }
    for (GLuint name : renderbuffers) {
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_WIDTH), newWidth);
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_HEIGHT), newHeight);
    }

    paintScene(*object, solid);
    for (int index = 0; object->hasColor && index < object->colorAttachmentCount; ++index) {
        const std::vector<Rgba> pixels = readColor(*object, index, newWidth, newHeight);
        const std::string attachment = "color " + std::to_string(index);
        expectNear(pixelAt(pixels, 4, 4, newWidth), expected(*object, triangleColor), 0.02f,
                   attachment + " in the triangle");
        expectNear(pixelAt(pixels, newWidth - 4, newHeight - 4, newWidth),
                   expected(*object, clearColor), 0.02f, attachment + " in the far corner");
    }
    if (object->hasDepth) {
        const std::vector<float> depth = readDepth(*object, newWidth, newHeight);
        EXPECT_NEAR(depth[4 * newWidth + 4], triangleDepth, 0.01f);
        EXPECT_NEAR(depth[(newHeight - 4) * newWidth + newWidth - 4], 1.0f, 0.01f);
    }
    EXPECT_GL_CLEAN("rendering and reading at the new size");
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout, testing::ValuesIn(layoutCases()));

// ---------------------------------------------------------------------------------------------
// Sampling the attachments: rectangle textures by texel, 2D ones normalised

INSTANTIATE_TEST_SUITE_P(Targets, Sampling,
                         testing::Values(LayoutCase{"rgba=32t depth=24t target=2d"},
                                         LayoutCase{"rgba=32t depth=24t"},
                                         LayoutCase{"rgb=8t depth=32t target=2d samples=4"},
                                         LayoutCase{"rgba=4x16t depth=24t stencil=t target=2d"}));

// ---------------------------------------------------------------------------------------------
// Stencil

INSTANTIATE_TEST_SUITE_P(Layouts, Stencil,
                         testing::Values(LayoutCase{"rgba=4x8t depth=24t stencil=t"},
                                         LayoutCase{"rgba=8 depth=24 stencil"},
                                         LayoutCase{"rgba=8t depth=24t stencil=t target=2d"},
                                         LayoutCase{"rgba=4x8t depth=24t stencil=t samples=4"}));

// ---------------------------------------------------------------------------------------------
// The caller's state

TEST_F(CoreProfileTest, BuildLeavesTheCallersTextureBindingsAlone) {
    for (const GLenum target : {GL_TEXTURE_RECTANGLE, GL_TEXTURE_2D}) {
        GLuint own = 0;
        glGenTextures(1, &own);
        glBindTexture(target, own);
        const std::unique_ptr<FramebufferObject> object =
            build(target == GL_TEXTURE_2D ? "rgba=2x8t depth=24t stencil=t target=2d"
                                          : "rgba=2x8t depth=24t stencil=t");
        GLint bound = 0;
        glGetIntegerv(
            target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), own) << std::hex << target;
        glBindTexture(target, 0);
        glDeleteTextures(1, &own);
    }
}

// A caller's next glRenderbufferStorage must reach its own renderbuffer, whatever the build
// bound: color and depth-stencil renderbuffers, a depth renderbuffer alone, the multisample ones.
TEST_F(CoreProfileTest, BuildAndRebuildLeaveTheCallersRenderbufferBound) {
    for (const char* mode :
         {"rgba=2x8 depth=24 stencil", "rgba=8t depth=24", "rgba=8t depth=24t samples=4"}) {
        SCOPED_TRACE(mode);
        GLuint callers = 0;
        glGenRenderbuffers(1, &callers);
        glBindRenderbuffer(GL_RENDERBUFFER, callers);
        const std::unique_ptr<FramebufferObject> object = build(mode);
        GLint bound = -1;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), callers) << "after initialize";
        quorlith::StdoutCapture capture;
        object->reinitialize(width, height, mode);
        EXPECT_EQ(capture.finish(), "");
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), callers) << "after reinitialize";
        EXPECT_GL_CLEAN("the builds");
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &callers);
    }
}

TEST_F(CoreProfileTest, ResizeLeavesTheCallersBindingsAndViewportAlone) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=2x8t depth=24 samples=4");
    const std::unique_ptr<FramebufferObject> flat = build("rgba=8t depth=24t target=2d");
    GLuint own[2] = {};
    glGenTextures(2, own);
    glBindTexture(GL_TEXTURE_RECTANGLE, own[0]);
    glBindTexture(GL_TEXTURE_2D, own[1]);
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, flat->framebufferId);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, object->framebufferId);
    glViewport(3, 4, 50, 40);

    EXPECT_TRUE(object->resize(width + 10, height + 10));
    EXPECT_TRUE(flat->resize(width + 10, height + 10));
    EXPECT_GL_CLEAN("resize");

    const auto state = [](GLenum name) {
        GLint value = -1;
        glGetIntegerv(name, &value);
        return value;
    };
    EXPECT_EQ(state(GL_TEXTURE_BINDING_RECTANGLE), static_cast<GLint>(own[0]));
    EXPECT_EQ(state(GL_TEXTURE_BINDING_2D), static_cast<GLint>(own[1]));
    EXPECT_EQ(state(GL_RENDERBUFFER_BINDING), static_cast<GLint>(renderbuffer));
    EXPECT_EQ(state(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(flat->framebufferId));
    EXPECT_EQ(state(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(object->framebufferId));
    GLint value[4] = {};
    glGetIntegerv(GL_VIEWPORT, value);
    EXPECT_EQ((std::array<GLint, 4>{value[0], value[1], value[2], value[3]}),
              (std::array<GLint, 4>{3, 4, 50, 40}));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(2, own);
}

TEST_F(CoreProfileTest, ReadLeavesTheCallersPackStateAndBindingsAlone) {
    const std::unique_ptr<FramebufferObject> object = build("rgb=8t depth=24t");
    const std::unique_ptr<FramebufferObject> other = build("rgba=8t");
    struct Parameter {
        GLenum name;
        GLint value;
    };
    const Parameter callers[] = {{GL_PACK_ALIGNMENT, 8},
                                 {GL_PACK_ROW_LENGTH, 100},
                                 {GL_PACK_SKIP_ROWS, 3},
                                 {GL_PACK_SKIP_PIXELS, 2},
                                 {GL_PACK_SWAP_BYTES, GL_TRUE}};
    for (const Parameter& parameter : callers) {
        glPixelStorei(parameter.name, parameter.value);
    }
    GLuint packBuffer = 0;
    glGenBuffers(1, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, other->framebufferId);

    // RGB bytes of an odd row length: a read that did not pack tightly would run past the end.
    std::vector<unsigned char> pixels(3 * width * height + 64, 0xA5);
    ASSERT_TRUE(object->readColorAttachment(0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data()));
    std::vector<float> depth(width * height);
    ASSERT_TRUE(object->readDepthAttachment(GL_FLOAT, depth.data()));
    EXPECT_GL_CLEAN("the reads");
    EXPECT_EQ(pixels[3 * width * height], 0xA5);

    for (const Parameter& parameter : callers) {
        GLint value = -1;
        glGetIntegerv(parameter.name, &value);
        EXPECT_EQ(value, parameter.value) << std::hex << parameter.name;
        glPixelStorei(parameter.name, parameter.name == GL_PACK_ALIGNMENT ? 4 : 0);
    }
    GLint binding = -1;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), packBuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), other->framebufferId);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &binding);
    EXPECT_EQ(static_cast<GLuint>(binding), other->framebufferId);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &packBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Without GL_ARB_texture_cube_map_array (an entry of its own: Mesa's 3.3 core with it hidden)
// the target is an invalid enumerant: the build is refused with its line before any call on it,
// which the debug context would name. GLEW_VERSION_4_0 is no witness here: with glewExperimental
// GLEW sets it wherever 4.0's entry points resolve, and on Mesa they do.
using WithoutCubeMapArrays = CoreProfileTest;
TEST_F(WithoutCubeMapArrays, TheBuildIsRefusedWithItsLine) {
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_TRUE(version.rfind("3.", 0) == 0 && !GLEW_ARB_texture_cube_map_array)
        << version << ": run with MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_cube_map_array";
    FramebufferObject object("rgba=8t depth=24t target=cubearray layers=2");
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.initialize(height, height));
    EXPECT_EQ(capture.finish(),
              quorlith::messageFormat(quorlith::Message::missingDesktopCubeMapArray));
    EXPECT_GL_CLEAN("initialize");
    EXPECT_TRUE(object.usesCoreProfile());
    EXPECT_FALSE(object.initialized);
    EXPECT_EQ(object.framebufferId, 0u);
    EXPECT_EQ(object.colorAttachmentIds[0], 0u);
    // A cube map, whose faces are layers too, is still built.
    FramebufferObject cube("rgba=8t depth=24t target=cube");
    quorlith::StdoutCapture cubeCapture;
    EXPECT_TRUE(cube.initialize(height, height));
    EXPECT_EQ(cubeCapture.finish(), "");
    EXPECT_TRUE(cube.isComplete()) << std::hex << cube.status();
    EXPECT_GL_CLEAN("the cube map's initialize");
}

// ---------------------------------------------------------------------------------------------
// Region reads, clears and reads that do not wait

// An id attachment (a renderbuffer takes the configured format): cleared through the class, ids
// above 2^31 read back exactly, one pixel at a time and without waiting; a float read of it is
// refused before the GL could report it.
TEST_F(CoreProfileTest, IdsReadBackExactlyAndFloatReadsOfThemAreRefused) {
    FramebufferObject object("rgba=8 depth=24");
    object.colorInternalFormat = GL_R32UI;
    ASSERT_TRUE(object.initialize(width, height));
    ASSERT_TRUE(object.isComplete());
    constexpr GLuint id[4] = {4000000000u, 0, 0, 0};
    ASSERT_TRUE(object.clearColorAttachment(0, id));
    EXPECT_GL_CLEAN("clearColorAttachment");
    GLuint pixel = 0;
    ASSERT_TRUE(
        object.readColorAttachment(0, width - 1, 0, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT, &pixel));
    EXPECT_EQ(pixel, 4000000000u);
    FramebufferObject::PendingRead read =
        object.startReadColorAttachment(0, 2, 3, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT);
    pixel = 0;
    ASSERT_EQ(object.finishRead(read, &pixel, 1000000000u), FramebufferObject::ReadState::done);
    EXPECT_EQ(pixel, 4000000000u);
    EXPECT_GL_CLEAN("the reads");
    quorlith::StdoutCapture capture;
    float color[4] = {};
    EXPECT_FALSE(object.readColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, color));
    EXPECT_FALSE(object.readDepthAttachment(0, 0, 1, 1, GL_RGBA, color));
    EXPECT_FALSE(object.startReadColorAttachment(0, 0, 0, 1, 1, GL_RGBA, GL_FLOAT).holdsRead());
    EXPECT_EQ(capture.finishLines().size(), 3u);
}

TEST_F(CoreProfileTest, FloatClearsReadBackUnclamped) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=2x32t depth=24t target=2d");
    constexpr GLfloat value[4] = {-1.5f, 2.5f, 1000.0f, 1.0f};
    ASSERT_TRUE(object->clearColorAttachment(1, value));
    EXPECT_GL_CLEAN("clearColorAttachment");
    std::array<float, 4> pixel = {};
    ASSERT_TRUE(object->readColorAttachment(1, 5, 6, 1, 1, GL_RGBA, GL_FLOAT, pixel.data()));
    EXPECT_EQ(pixel, (std::array<float, 4>{-1.5f, 2.5f, 1000.0f, 1.0f}));
}

// Picking as a deferred renderer does it: one draw writes color into attachment 0 and an id
// above 2^31 into attachment 1 of a "colors=" layout; each attachment reads as its own kind,
// at once and without waiting, and a float read of the ids is refused.
constexpr char idFragmentShader[] = R"(uniform vec4 color;
uniform uint id;
layout(location = 0) out vec4 outColor;
layout(location = 1) out uint outId;
void main() { outColor = color; outId = id; }
)";

TEST_F(CoreProfileTest, IdsDrawnBesideColorReadBackAsTheirOwnKind) {
    const std::unique_ptr<FramebufferObject> object =
        build("colors=rgba8t,r32uit depth=24t target=2d");
    const Program ids = shapeProgram(idFragmentShader);
    constexpr GLuint background[4] = {7, 0, 0, 0};
    constexpr GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(object->clearColorAttachment(0, black));
    ASSERT_TRUE(object->clearColorAttachment(1, background));
    object->beginRendering(true);
    ids.use();
    glUniform1ui(ids.uniform("id"), 4000000000u);
    glUniform4f(ids.uniform("color"), 1.0f, 0.5f, 0.0f, 1.0f);
    glUniform1f(ids.uniform("depth"), 0.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    object->endRendering(true);
    EXPECT_GL_CLEAN("drawing ids");

    GLuint id = 0;
    ASSERT_TRUE(object->readColorAttachment(1, insideX, insideY, 1, 1, GL_RED_INTEGER,
                                            GL_UNSIGNED_INT, &id));
    EXPECT_EQ(id, 4000000000u);
    FramebufferObject::PendingRead read = object->startReadColorAttachment(
        1, outsideX, outsideY, 1, 1, GL_RED_INTEGER, GL_UNSIGNED_INT);
    ASSERT_EQ(object->finishRead(read, &id, 1000000000u), FramebufferObject::ReadState::done);
    EXPECT_EQ(id, 7u);
    std::array<float, 4> color = {};
    ASSERT_TRUE(
        object->readColorAttachment(0, insideX, insideY, 1, 1, GL_RGBA, GL_FLOAT, color.data()));
    expectNear(color, {1.0f, 0.5f, 0.0f, 1.0f}, 0.02f, "color beside the id");
    EXPECT_GL_CLEAN("the reads");
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object->readColorAttachment(1, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, color.data()));
    EXPECT_EQ(capture.finishLines().size(), 1u);
}

// Frames cleared to distinct colors, read without waiting and finished out of order: each
// returns its own; the caller's pack buffer and pack state stay as they were throughout.
TEST_F(CoreProfileTest, FramesReadWithoutWaitingReturnTheirOwn) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=8t depth=24t samples=4");
    GLuint packBuffer = 0;
    glGenBuffers(1, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    const auto colorOf = [](int frame) {
        return Rgba{0.2f * static_cast<float>(frame), 1.0f, 0.5f, 1.0f};
    };
    FramebufferObject::PendingRead reads[3];
    for (int frame = 0; frame < 3; ++frame) {
        object->beginRendering(true);
        glDrawBuffers(1, drawBuffers);
        const Rgba color = colorOf(frame);
        glClearColor(color[0], color[1], color[2], color[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        object->endRendering(true);
        reads[frame] = object->startReadColorAttachment(0, 0, 0, width, height, GL_RGBA, GL_FLOAT);
        ASSERT_TRUE(reads[frame].holdsRead());
    }
    EXPECT_GL_CLEAN("the starts");
    for (const int frame : {1, 2, 0}) {
        std::vector<Rgba> pixels(width * height);
        ASSERT_EQ(object->finishRead(reads[frame], pixels.data(), 1000000000u),
                  FramebufferObject::ReadState::done);
        expectNear(pixelAt(pixels, insideX, insideY), colorOf(frame), 0.02f,
                   "frame " + std::to_string(frame));
    }
    EXPECT_GL_CLEAN("the finishes");
    GLint value = -1;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &value);
    EXPECT_EQ(static_cast<GLuint>(value), packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &packBuffer);
}

} // namespace

// The checks of layered and mipmapped layouts and G-buffers every kind of context shares
// (TargetChecks.cpp) run in this process's core context too, read back as desktop GL
// reads (DesktopTargetChecks.cpp).
namespace targets {

void resetContext() {
    glTrouble();
}

std::string glTrouble() {
    return testgl::glTrouble(testgl::takeDebugMessages);
}

quorlith::ContextKind contextKind() {
    return quorlith::ContextKind::core;
}

} // namespace targets

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as CMake's discovery does) makes no context.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const std::string option = "--context=";
    testgl::CoreContextKind kind = testgl::CoreContextKind::eglCore45;
    if (argc != 2 || std::string(argv[1]).rfind(option, 0) != 0 ||
        !testgl::parseCoreContextKind(std::string(argv[1]).substr(option.size()), kind)) {
        std::fprintf(stderr, "usage: %s --context=egl-core-3.3|egl-core-4.5|glx-core-3.3\n",
                     argv[0]);
        return 2;
    }
    const std::string failure = testgl::openCoreContext(kind);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], failure.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
