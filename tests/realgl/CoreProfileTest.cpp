// The class in core-profile contexts on Mesa: EGL surfaceless 3.3 and 4.5 and a GLX 3.3 window
// through freeglut, each a debug context (the process's command line names which, as
// --context=egl-core-3.3, egl-core-4.5 or glx-core-3.3). Every layout of the viewer's mode list
// and a few renderbuffer ones, with and without "target=2d" and "samples=4", is built, rendered
// into by the test's own GLSL program, read back, sampled and torn down. Any debug message of
// type error, undefined or deprecated behaviour fails the test, and so does a GL error after any
// public call: a call that core does not have cannot slip through.
#include "CoreContext.h"
#include "GlslProgram.h"
#include "StdoutCapture.h"
#include "TargetChecks.h"
#include "Viewer.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Small attachments: the calls and the values are under test, not the fill rate.
constexpr int width = 64;
constexpr int height = 48;

using Rgba = std::array<float, 4>;

// What the test draws: a clear, then the triangle over the lower-left half at depth 0.5 (0.75
// in the depth buffer). Values above 1 show that float color is not clamped.
constexpr Rgba clearColor = {0.25f, 0.5f, 2.0f, 1.0f};
constexpr Rgba triangleColor = {1.5f, 0.0f, 0.5f, 1.0f};
constexpr float triangleDepth = 0.75f;

using targets::glTrouble;

using testgl::Program;

// Vertices 0..2 the lower-left triangle, 3..5 a triangle covering the whole target.
constexpr char shapeVertexShader[] = R"(#version 330 core
uniform float depth;
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], depth, 1.0); }
)";

// The same color into four draw buffers.
constexpr char solidFragmentShader[] = R"(#version 330 core
uniform vec4 color;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(location = 2) out vec4 out2;
layout(location = 3) out vec4 out3;
void main() { out0 = color; out1 = color; out2 = color; out3 = color; }
)";

// Copies a texture into the target: normalised coordinates for a 2D texture, texels for a
// rectangle one.
constexpr char sample2dFragmentShader[] = R"(#version 330 core
uniform sampler2D source;
uniform vec2 targetSize;
out vec4 color;
void main() { color = texture(source, gl_FragCoord.xy / targetSize); }
)";
constexpr char sampleRectFragmentShader[] = R"(#version 330 core
uniform sampler2DRect source;
uniform vec2 targetSize;
uniform vec2 sourceSize;
out vec4 color;
void main() { color = texture(source, gl_FragCoord.xy / targetSize * sourceSize); }
)";

constexpr GLenum drawBuffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                                  GL_COLOR_ATTACHMENT3};

void drawShape(const Program& program, int firstVertex, const Rgba& color, float depth) {
    program.use();
    glUniform4f(program.uniform("color"), color[0], color[1], color[2], color[3]);
    glUniform1f(program.uniform("depth"), depth * 2.0f - 1.0f);
    glDrawArrays(GL_TRIANGLES, firstVertex, 3);
}

// Inside the object: the clear and the triangle into every color attachment, depth tested.
void paintScene(FramebufferObject& object, const Program& solid) {
    object.beginRendering(true);
    glDrawBuffers(object.hasColor ? std::min(object.colorAttachmentCount, 4) : 0, drawBuffers);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    drawShape(solid, 0, triangleColor, triangleDepth);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    object.endRendering(true);
}

// What an attachment of the layout holds where the triangle is and where it is not: float
// classes keep values above 1, 8-bit ones clamp them, rgb reads alpha 1.
Rgba expected(const FramebufferObject& object, const Rgba& drawn) {
    const bool isFloat = object.colorType != GL_UNSIGNED_BYTE;
    Rgba value = drawn;
    for (float& channel : value) {
        channel = isFloat ? channel : std::min(channel, 1.0f);
    }
    if (object.colorFormat == GL_RGB) {
        value[3] = 1.0f;
    }
    return value;
}

void expectNear(const Rgba& actual, const Rgba& wanted, const std::string& where) {
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(actual[c], wanted[c], 0.02f) << where << ", channel " << c;
    }
}

Rgba pixelAt(const std::vector<float>& pixels, int x, int y) {
    const std::size_t at = 4 * static_cast<std::size_t>(y * width + x);
    return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

// Inside the lower-left triangle, and outside it in the upper right.
constexpr int insideX = 4, insideY = 4, outsideX = width - 4, outsideY = height - 4;

// The texture bound to `target` on the active unit, its level-0 parameter, binding put back.
GLint textureLevelParameter(GLenum target, GLuint name, GLenum parameter) {
    GLint saved = 0;
    glGetIntegerv(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE,
                  &saved);
    glBindTexture(target, name);
    GLint value = -1;
    glGetTexLevelParameteriv(target, 0, parameter, &value);
    glBindTexture(target, static_cast<GLuint>(saved));
    return value;
}

GLint renderbufferParameter(GLuint name, GLenum parameter) {
    GLint saved = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &saved);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    GLint value = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, parameter, &value);
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(saved));
    return value;
}

// Internal format of an attachment as the GL reports it, texture or renderbuffer.
GLint internalFormatOf(const FramebufferObject& object, GLuint name, bool isTexture) {
    return isTexture ? textureLevelParameter(object.textureTarget, name, GL_TEXTURE_INTERNAL_FORMAT)
                     : renderbufferParameter(name, GL_RENDERBUFFER_INTERNAL_FORMAT);
}

// Every name an object holds, and how many of them the GL still knows.
struct OwnedNames {
    explicit OwnedNames(const FramebufferObject& object)
        : colorIsTexture(object.colorIsTexture),
          depthIsTexture(object.depthIsTexture), framebuffers{object.framebufferId,
                                                              object.multisampleFramebufferId} {
        for (int index = 0; object.hasColor && index < object.colorAttachmentCount; ++index) {
            colors.push_back(object.colorAttachmentIds[index]);
            if (object.isMultisampled()) {
                renderbuffers.push_back(object.multisampleColorIds[index]);
            }
        }
        if (object.hasDepth) {
            depth = object.depthStencilId;
            if (object.isMultisampled()) {
                renderbuffers.push_back(object.multisampleDepthStencilId);
            }
        }
    }
    int alive() const {
        int count = 0;
        for (GLuint name : colors) {
            count += colorIsTexture ? glIsTexture(name) : glIsRenderbuffer(name);
        }
        if (depth != 0) {
            count += depthIsTexture ? glIsTexture(depth) : glIsRenderbuffer(depth);
        }
        for (GLuint name : renderbuffers) {
            count += glIsRenderbuffer(name);
        }
        for (GLuint name : framebuffers) {
            count += name != 0 ? glIsFramebuffer(name) : 0;
        }
        return count;
    }
    int total() const {
        return static_cast<int>(colors.size() + renderbuffers.size()) + (depth != 0 ? 1 : 0) +
               (framebuffers[1] != 0 ? 2 : 1);
    }

    bool colorIsTexture;
    bool depthIsTexture;
    std::vector<GLuint> colors;
    std::vector<GLuint> renderbuffers;
    GLuint depth = 0;
    std::array<GLuint, 2> framebuffers;
};

class CoreProfileTest : public testing::Test {
  protected:
    void SetUp() override { glTrouble(); }
    void TearDown() override { EXPECT_GL_CLEAN("the test"); }

    /// Builds `mode` at the test size; nothing may be printed and nothing go wrong.
    std::unique_ptr<FramebufferObject> build(const std::string& mode) {
        auto object = std::make_unique<FramebufferObject>(mode.c_str());
        quorlith::StdoutCapture capture;
        const bool built = object->initialize(width, height);
        EXPECT_EQ(capture.finish(), "") << mode;
        EXPECT_TRUE(built);
        EXPECT_GL_CLEAN("initialize");
        EXPECT_TRUE(object->usesCoreProfile());
        EXPECT_EQ(FramebufferObject::currentContextKind(), quorlith::ContextKind::core);
        EXPECT_TRUE(object->isComplete()) << std::hex << object->status();
        return object;
    }

    const Program solid{shapeVertexShader, solidFragmentShader};
};

// ---------------------------------------------------------------------------------------------
// Every layout

struct LayoutCase {
    std::string mode;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << '"' << c.mode << '"';
}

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

class EveryLayout : public CoreProfileTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(EveryLayout, BuildsAsAskedAndReadsBackWhatWasDrawn) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam().mode);
    ASSERT_TRUE(object->isComplete());
    EXPECT_EQ(object->isMultisampled(), object->sampleCount != 0);
    EXPECT_EQ(object->sampleCount != 0, GetParam().mode.find("samples=4") != std::string::npos);

    // What the GL made: each texture on the asked target, with the format the members name.
    for (int index = 0; object->hasColor && index < object->colorAttachmentCount; ++index) {
        const GLuint name = object->colorAttachmentIds[index];
        EXPECT_EQ(internalFormatOf(*object, name, object->colorIsTexture),
                  static_cast<GLint>(object->colorInternalFormat));
        if (object->colorIsTexture) {
            // Binding a texture to another target than its own is an error, which the debug
            // output would report.
            EXPECT_EQ(textureLevelParameter(object->textureTarget, name, GL_TEXTURE_WIDTH), width);
        }
    }
    if (object->hasDepth) {
        EXPECT_EQ(internalFormatOf(*object, object->depthStencilId, object->depthIsTexture),
                  static_cast<GLint>(object->depthInternalFormat));
        EXPECT_EQ(object->depthInternalFormat == GL_DEPTH24_STENCIL8, object->hasStencil);
    }
    EXPECT_GL_CLEAN("the queries");

    paintScene(*object, solid);
    EXPECT_GL_CLEAN("rendering");

    std::vector<float> pixels(4 * width * height);
    for (int index = 0; object->hasColor && index < object->colorAttachmentCount; ++index) {
        ASSERT_TRUE(object->readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data()));
        EXPECT_GL_CLEAN("readColorAttachment");
        const std::string attachment = "color " + std::to_string(index);
        expectNear(pixelAt(pixels, insideX, insideY), expected(*object, triangleColor),
                   attachment + " in the triangle");
        expectNear(pixelAt(pixels, outsideX, outsideY), expected(*object, clearColor),
                   attachment + " outside it");
    }
    if (object->hasDepth) {
        std::vector<float> depth(width * height);
        ASSERT_TRUE(object->readDepthAttachment(GL_FLOAT, depth.data()));
        EXPECT_GL_CLEAN("readDepthAttachment");
        EXPECT_NEAR(depth[insideY * width + insideX], triangleDepth, 0.01f);
        EXPECT_NEAR(depth[outsideY * width + outsideX], 1.0f, 0.01f);
    }
}

TEST_P(EveryLayout, TeardownFreesEveryName) {
    std::unique_ptr<FramebufferObject> object = build(GetParam().mode);
    const OwnedNames names(*object);
    ASSERT_EQ(names.alive(), names.total());

    // A rebuild gives up the names of the layout it replaces...
    quorlith::StdoutCapture capture;
    object->reinitialize(width, height, GetParam().mode.c_str());
    EXPECT_EQ(capture.finish(), "");
    EXPECT_GL_CLEAN("reinitialize");
    EXPECT_EQ(names.alive(), 0);
    const OwnedNames rebuilt(*object);
    EXPECT_EQ(rebuilt.alive(), rebuilt.total());

    // ...and the destructor those of the last one.
    object.reset();
    EXPECT_GL_CLEAN("the destructor");
    EXPECT_EQ(rebuilt.alive(), 0);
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
        EXPECT_EQ(textureLevelParameter(object->textureTarget, name, GL_TEXTURE_WIDTH), newWidth);
        EXPECT_EQ(textureLevelParameter(object->textureTarget, name, GL_TEXTURE_HEIGHT), newHeight);
    }
    for (GLuint name : renderbuffers) {
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_WIDTH), newWidth);
        EXPECT_EQ(renderbufferParameter(name, GL_RENDERBUFFER_HEIGHT), newHeight);
    }

    paintScene(*object, solid);
    std::vector<float> pixels(4 * newWidth * newHeight);
    const auto at = [&](int x, int y) {
        const std::size_t i = 4 * static_cast<std::size_t>(y * newWidth + x);
        return Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    };
    for (int index = 0; object->hasColor && index < object->colorAttachmentCount; ++index) {
        ASSERT_TRUE(object->readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data()));
        const std::string attachment = "color " + std::to_string(index);
        expectNear(at(4, 4), expected(*object, triangleColor), attachment + " in the triangle");
        expectNear(at(newWidth - 4, newHeight - 4), expected(*object, clearColor),
                   attachment + " in the far corner");
    }
    if (object->hasDepth) {
        std::vector<float> depth(newWidth * newHeight);
        ASSERT_TRUE(object->readDepthAttachment(GL_FLOAT, depth.data()));
        EXPECT_NEAR(depth[4 * newWidth + 4], triangleDepth, 0.01f);
        EXPECT_NEAR(depth[(newHeight - 4) * newWidth + newWidth - 4], 1.0f, 0.01f);
    }
    EXPECT_GL_CLEAN("rendering and reading at the new size");
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout, testing::ValuesIn(layoutCases()));

// ---------------------------------------------------------------------------------------------
// Sampling the attachments

struct SampleCase {
    const char* mode;
};

std::ostream& operator<<(std::ostream& out, const SampleCase& c) {
    return out << '"' << c.mode << '"';
}

class Sampling : public CoreProfileTest, public testing::WithParamInterface<SampleCase> {};

// The attachment is bound with bindColorTexture (or bindDepthTexture) and copied by a shader
// into a float probe, a 2D texture with normalised coordinates, a rectangle one with texels.
TEST_P(Sampling, BoundAttachmentsSampleAtTheirCoordinates) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam().mode);
    paintScene(*object, solid);
    const bool is2d = object->textureTarget == GL_TEXTURE_2D;
    const Program copy{shapeVertexShader, is2d ? sample2dFragmentShader : sampleRectFragmentShader};
    const std::unique_ptr<FramebufferObject> probe = build("rgba=32t");

    const auto sampleInto = [&](const std::function<void()>& bind) {
        probe->beginRendering(true);
        glActiveTexture(GL_TEXTURE0);
        bind();
        copy.use();
        glUniform1i(copy.uniform("source"), 0);
        glUniform2f(copy.uniform("targetSize"), width, height);
        glUniform2f(copy.uniform("sourceSize"), static_cast<float>(object->width()),
                    static_cast<float>(object->height()));
        glUniform1f(copy.uniform("depth"), 0.0f);
        glDrawArrays(GL_TRIANGLES, 3, 3);
        glUseProgram(0);
        probe->endRendering(true);
        EXPECT_GL_CLEAN("sampling");
        std::vector<float> pixels(4 * width * height);
        EXPECT_TRUE(probe->readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data()));
        return pixels;
    };

    std::vector<float> color = sampleInto([&] { object->bindColorTexture(0); });
    EXPECT_GL_CLEAN("bindColorTexture");
    expectNear(pixelAt(color, insideX, insideY), expected(*object, triangleColor), "triangle");
    expectNear(pixelAt(color, outsideX, outsideY), expected(*object, clearColor), "clear");

    std::vector<float> depth = sampleInto([&] { object->bindDepthTexture(); });
    EXPECT_GL_CLEAN("bindDepthTexture");
    EXPECT_NEAR(pixelAt(depth, insideX, insideY)[0], triangleDepth, 0.01f);
    EXPECT_NEAR(pixelAt(depth, outsideX, outsideY)[0], 1.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Targets, Sampling,
                         testing::Values(SampleCase{"rgba=32t depth=24t target=2d"},
                                         SampleCase{"rgba=32t depth=24t"},
                                         SampleCase{"rgb=8t depth=32t target=2d samples=4"},
                                         SampleCase{"rgba=4x16t depth=24t stencil=t target=2d"}));

// ---------------------------------------------------------------------------------------------
// Stencil

class Stencil : public CoreProfileTest, public testing::WithParamInterface<SampleCase> {};

// The triangle marks the stencil only; a full-target draw through the stencil test then colors
// exactly the marked pixels.
TEST_P(Stencil, MarkedPixelsAloneAreDrawn) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam().mode);
    constexpr Rgba marked = {0.0f, 1.0f, 0.0f, 1.0f};
    object->beginRendering(true);
    glDrawBuffers(1, drawBuffers);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawShape(solid, 0, triangleColor, 0.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawShape(solid, 3, marked, 0.0f);
    glDisable(GL_STENCIL_TEST);
    glUseProgram(0);
    object->endRendering(true);
    EXPECT_GL_CLEAN("rendering");

    std::vector<float> pixels(4 * width * height);
    ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data()));
    expectNear(pixelAt(pixels, insideX, insideY), marked, "marked");
    expectNear(pixelAt(pixels, outsideX, outsideY), expected(*object, clearColor), "unmarked");
}

INSTANTIATE_TEST_SUITE_P(Layouts, Stencil,
                         testing::Values(SampleCase{"rgba=4x8t depth=24t stencil=t"},
                                         SampleCase{"rgba=8 depth=24 stencil"},
                                         SampleCase{"rgba=8t depth=24t stencil=t target=2d"},
                                         SampleCase{"rgba=4x8t depth=24t stencil=t samples=4"}));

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

// beginRendering(true) on float color has no program to enable in core: the caller's program
// stays the one in use, and endRendering puts back the viewport.
TEST_F(CoreProfileTest, RenderingBracketTouchesOnlyViewportAndFramebuffer) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=16t depth=24t");
    EXPECT_FALSE(object->passThroughProgramCreated);
    glViewport(1, 2, 30, 20);
    solid.use();
    object->beginRendering(true);
    GLint value[4] = {};
    glGetIntegerv(GL_VIEWPORT, value);
    EXPECT_EQ(value[2], width);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, value);
    EXPECT_EQ(static_cast<GLuint>(value[0]), object->framebufferId);
    object->endRendering(true);
    EXPECT_GL_CLEAN("beginRendering and endRendering");
    glGetIntegerv(GL_CURRENT_PROGRAM, value);
    EXPECT_NE(value[0], 0);
    glGetIntegerv(GL_VIEWPORT, value);
    EXPECT_EQ((std::array<GLint, 4>{value[0], value[1], value[2], value[3]}),
              (std::array<GLint, 4>{1, 2, 30, 20}));
    glUseProgram(0);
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
constexpr char idFragmentShader[] = R"(#version 330 core
uniform vec4 color;
uniform uint id;
layout(location = 0) out vec4 outColor;
layout(location = 1) out uint outId;
void main() { outColor = color; outId = id; }
)";

TEST_F(CoreProfileTest, IdsDrawnBesideColorReadBackAsTheirOwnKind) {
    const std::unique_ptr<FramebufferObject> object =
        build("colors=rgba8t,r32uit depth=24t target=2d");
    const Program ids{shapeVertexShader, idFragmentShader};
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
    expectNear(color, {1.0f, 0.5f, 0.0f, 1.0f}, "color beside the id");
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
        std::vector<float> pixels(4 * width * height);
        ASSERT_EQ(object->finishRead(reads[frame], pixels.data(), 1000000000u),
                  FramebufferObject::ReadState::done);
        expectNear(pixelAt(pixels, insideX, insideY), colorOf(frame),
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
