// Plain layouts in whichever core-profile or OpenGL ES context the program that compiles this
// file makes (see LayoutChecks.h): each is built as the context allows, holds what was drawn in
// every attachment, names the formats the GL made, frees every name on a rebuild and on
// destruction, samples at its coordinates through bindColorTexture and bindDepthTexture, draws
// only the pixels its stencil marks, and its rendering bracket touches only the viewport and the
// framebuffer binding. Each program instantiates the suites with the layouts its context builds.
#include "LayoutChecks.h"

#include "StdoutCapture.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace layouts {

const GLenum drawBuffers[4] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2,
                               GL_COLOR_ATTACHMENT3};

const char shapeVertexShader[] = R"(uniform float depth;
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], depth, 1.0); }
)";

const char solidFragmentShader[] = R"(uniform vec4 color;
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(location = 2) out vec4 out2;
layout(location = 3) out vec4 out3;
void main() { out0 = color; out1 = color; out2 = color; out3 = color; }
)";

std::string shaderSource(const char* body) {
    return std::string(shaderHeader()) + body;
}

testgl::Program shapeProgram(const char* fragmentBody) {
    return testgl::Program{shaderSource(shapeVertexShader).c_str(),
                           shaderSource(fragmentBody).c_str()};
}

void drawShape(const testgl::Program& program, int firstVertex, const Rgba& color, float depth) {
    program.use();
    glUniform4f(program.uniform("color"), color[0], color[1], color[2], color[3]);
    glUniform1f(program.uniform("depth"), depth * 2.0f - 1.0f);
    glDrawArrays(GL_TRIANGLES, firstVertex, 3);
}

void paintScene(FramebufferObject& object, const testgl::Program& solid) {
    object.beginRendering(true);
    glDrawBuffers(object.hasColor ? std::min(object.colorAttachmentCount, 4) : 0, drawBuffers);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    drawShape(solid, 0, triangleColor, triangleDepth);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    object.endRendering(true);
}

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

void expectNear(const Rgba& actual, const Rgba& wanted, float within, const std::string& where) {
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(actual[c], wanted[c], within) << where << ", channel " << c;
    }
}

Rgba pixelAt(const std::vector<Rgba>& pixels, int x, int y, int w) {
    return pixels.at(static_cast<std::size_t>(y * w + x));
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

OwnedNames::OwnedNames(const FramebufferObject& object)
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

int OwnedNames::alive() const {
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

int OwnedNames::total() const {
    return static_cast<int>(colors.size() + renderbuffers.size()) + (depth != 0 ? 1 : 0) +
           (framebuffers[1] != 0 ? 2 : 1);
}

void LayoutCheckTest::SetUp() {
    targets::glTrouble();
}

void LayoutCheckTest::TearDown() {
    EXPECT_GL_CLEAN("the test");
}

std::unique_ptr<FramebufferObject> LayoutCheckTest::build(const std::string& mode) {
    auto object = std::make_unique<FramebufferObject>(mode.c_str());
    quorlith::StdoutCapture capture;
    const bool built = object->initialize(width, height);
    EXPECT_EQ(capture.finish(), buildLines(mode)) << mode;
    EXPECT_TRUE(built);
    EXPECT_GL_CLEAN("initialize");
    const quorlith::ContextKind kind = targets::contextKind();
    EXPECT_EQ(object->usesCoreProfile(), kind == quorlith::ContextKind::core);
    EXPECT_EQ(object->usesOpenGLES(), kind == quorlith::ContextKind::openGLES);
    EXPECT_EQ(FramebufferObject::currentContextKind(), kind);
    EXPECT_TRUE(object->isComplete()) << std::hex << object->status();
    return object;
}

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) {
    return out << '"' << c.mode << '"';
}

namespace {

// Internal format of an attachment as the GL reports it, texture or renderbuffer; nothing for a
// texture where the context cannot say (OpenGL ES before 3.1).
std::optional<GLint> internalFormatOf(const FramebufferObject& object, GLuint name,
                                      bool isTexture) {
    if (isTexture) {
        return targets::levelParameter(object.textureTarget, name, 0, 0,
                                       GL_TEXTURE_INTERNAL_FORMAT);
    }
    return renderbufferParameter(name, GL_RENDERBUFFER_INTERNAL_FORMAT);
}

// Where the context tells, the GL made `wanted`.
void expectFormat(std::optional<GLint> made, GLenum wanted, const std::string& what) {
    if (made) {
        EXPECT_EQ(*made, static_cast<GLint>(wanted)) << what;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Every layout

TEST_P(EveryLayout, BuildsAsTheContextAllowsAndReadsBackWhatWasDrawn) {
    const std::string& mode = GetParam().mode;
    const std::unique_ptr<FramebufferObject> object = build(mode);
    ASSERT_TRUE(object->isComplete());
    EXPECT_EQ(object->isMultisampled(), object->sampleCount != 0);
    EXPECT_EQ(object->isMultisampled(), mode.find("samples=4") != std::string::npos);
    expectContextsOwnChoices(*object);

    // What the GL made: each texture on the asked target, with the format the members name.
    for (int index = 0; object->hasColor && index < object->colorAttachmentCount; ++index) {
        const GLuint name = object->colorAttachmentIds[index];
        const std::string color = "color " + std::to_string(index);
        expectFormat(internalFormatOf(*object, name, object->colorIsTexture),
                     object->colorInternalFormat, color);
        if (object->colorIsTexture) {
            // Binding a texture to another target than its own is an error, which the debug
            // output would report.
            if (const std::optional<GLint> w =
                    targets::levelParameter(object->textureTarget, name, 0, 0, GL_TEXTURE_WIDTH)) {
                EXPECT_EQ(*w, width) << color;
            }
        }
    }
    if (object->hasDepth) {
        expectFormat(internalFormatOf(*object, object->depthStencilId, object->depthIsTexture),
                     object->depthInternalFormat, "depth");
    }
    EXPECT_GL_CLEAN("the queries");

    paintScene(*object, solid);
    EXPECT_GL_CLEAN("rendering");

    const float tolerance = readTolerance(*object);
    for (int index = 0; object->hasColor && index < object->colorAttachmentCount; ++index) {
        const std::vector<Rgba> pixels = readColor(*object, index, width, height);
        EXPECT_GL_CLEAN("readColorAttachment");
        const std::string attachment = "color " + std::to_string(index);
        expectNear(pixelAt(pixels, insideX, insideY), expected(*object, triangleColor), tolerance,
                   attachment + " in the triangle");
        expectNear(pixelAt(pixels, outsideX, outsideY), expected(*object, clearColor), tolerance,
                   attachment + " outside it");
    }
    if (object->hasDepth) {
        const std::vector<float> depth = readDepth(*object, width, height);
        EXPECT_GL_CLEAN("readDepthAttachment");
        EXPECT_NEAR(depth[insideY * width + insideX], triangleDepth, 0.01f);
        EXPECT_NEAR(depth[outsideY * width + outsideX], 1.0f, 0.01f);
    }
}

TEST_P(EveryLayout, TeardownFreesEveryName) {
    const std::string& mode = GetParam().mode;
    std::unique_ptr<FramebufferObject> object = build(mode);
    const OwnedNames names(*object);
    ASSERT_EQ(names.alive(), names.total());

    // A rebuild gives up the names of the layout it replaces...
    quorlith::StdoutCapture capture;
    object->reinitialize(width, height, mode.c_str());
    EXPECT_EQ(capture.finish(), buildLines(mode));
    EXPECT_GL_CLEAN("reinitialize");
    EXPECT_EQ(names.alive(), 0);
    const OwnedNames rebuilt(*object);
    EXPECT_EQ(rebuilt.alive(), rebuilt.total());

    // ...and the destructor those of the last one.
    object.reset();
    EXPECT_GL_CLEAN("the destructor");
    EXPECT_EQ(rebuilt.alive(), 0);
}

// ---------------------------------------------------------------------------------------------
// Sampling the attachments

namespace {

// Copies a texture into the target: normalised coordinates for a 2D texture, texels for a
// rectangle one (desktop GL only). A depth texture is sampled at full precision, which ES's
// default sampler precision would not give.
constexpr char sample2dFragmentShader[] = R"(uniform highp sampler2D source;
uniform vec2 targetSize;
out vec4 color;
void main() { color = texture(source, gl_FragCoord.xy / targetSize); }
)";
constexpr char sampleRectFragmentShader[] = R"(uniform sampler2DRect source;
uniform vec2 targetSize;
uniform vec2 sourceSize;
out vec4 color;
void main() { color = texture(source, gl_FragCoord.xy / targetSize * sourceSize); }
)";

} // namespace

// The attachment is bound with bindColorTexture (or bindDepthTexture) and copied by a shader
// into a float probe. ES filters no depth texture (one with a linear filter is incomplete): the
// object samples it at the nearest texel there. Llvmpipe would sample it either way; the fake-GL
// suite checks the filter.
TEST_P(Sampling, BoundAttachmentsSampleAtTheirCoordinates) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam().mode);
    paintScene(*object, solid);
    const bool is2d = object->textureTarget == GL_TEXTURE_2D;
    const testgl::Program copy =
        shapeProgram(is2d ? sample2dFragmentShader : sampleRectFragmentShader);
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
        return readColor(*probe, 0, width, height);
    };

    const std::vector<Rgba> color = sampleInto([&] { object->bindColorTexture(0); });
    EXPECT_GL_CLEAN("bindColorTexture");
    expectNear(pixelAt(color, insideX, insideY), expected(*object, triangleColor), 0.02f,
               "triangle");
    expectNear(pixelAt(color, outsideX, outsideY), expected(*object, clearColor), 0.02f, "clear");

    const std::vector<Rgba> depth = sampleInto([&] { object->bindDepthTexture(); });
    EXPECT_GL_CLEAN("bindDepthTexture");
    EXPECT_NEAR(pixelAt(depth, insideX, insideY)[0], triangleDepth, 0.01f);
    EXPECT_NEAR(pixelAt(depth, outsideX, outsideY)[0], 1.0f, 0.01f);
}

// ---------------------------------------------------------------------------------------------
// Stencil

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

    const float tolerance = 0.01f;
    const std::vector<Rgba> pixels = readColor(*object, 0, width, height);
    expectNear(pixelAt(pixels, insideX, insideY), marked, tolerance, "marked");
    expectNear(pixelAt(pixels, outsideX, outsideY), expected(*object, clearColor), tolerance,
               "unmarked");
}

// ---------------------------------------------------------------------------------------------
// A chain of small targets under a vouched context

namespace {

// Each target of a chain holds the previous one's color at half its value.
constexpr char halve2dFragmentShader[] = R"(uniform highp sampler2D source;
uniform vec2 targetSize;
out vec4 color;
void main() { color = 0.5 * texture(source, gl_FragCoord.xy / targetSize); }
)";
constexpr char halveRectFragmentShader[] = R"(uniform sampler2DRect source;
out vec4 color;
void main() { color = 0.5 * texture(source, gl_FragCoord.xy); }
)";

} // namespace

// A blur or bloom chain: every target drawn from the one before it, bound with
// bindColorTexture, all of it under one VouchedContext, several rounds, each target read back
// under the vouch too: every call works as unvouched, in the vouched context.
TEST_F(LayoutCheckTest, VouchedChainDrawsEachTargetFromTheOneBefore) {
    constexpr int chainLength = 5;
    constexpr Rgba first = {1.0f, 0.8f, 0.4f, 1.0f};
    std::vector<std::unique_ptr<FramebufferObject>> chain;
    for (int index = 0; index < chainLength; ++index) {
        chain.push_back(build("rgba=8t"));
    }
    const bool is2d = chain[0]->textureTarget == GL_TEXTURE_2D;
    const testgl::Program halve =
        shapeProgram(is2d ? halve2dFragmentShader : halveRectFragmentShader);

    const quorlith::VouchedContext vouch;
    for (int round = 0; round < 3; ++round) {
        chain[0]->beginRendering(true);
        glClearColor(first[0], first[1], first[2], first[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        chain[0]->endRendering(true);
        for (int index = 1; index < chainLength; ++index) {
            chain[index]->beginRendering(true);
            glActiveTexture(GL_TEXTURE0);
            chain[index - 1]->bindColorTexture(0);
            halve.use();
            glUniform1i(halve.uniform("source"), 0);
            if (is2d) {
                glUniform2f(halve.uniform("targetSize"), width, height);
            }
            glUniform1f(halve.uniform("depth"), 0.0f);
            glDrawArrays(GL_TRIANGLES, 3, 3);
            glUseProgram(0);
            chain[index]->endRendering(true);
        }
    }
    EXPECT_GL_CLEAN("the vouched chain");
    float scale = 1.0f;
    for (int index = 0; index < chainLength; ++index) {
        SCOPED_TRACE(index);
        const Rgba wanted = {first[0] * scale, first[1] * scale, first[2] * scale, first[3] * scale};
        const std::vector<Rgba> pixels = readColor(*chain[index], 0, width, height);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width / 2, height / 2},
                                   std::pair{width - 1, height - 1}}) {
            // Each 8-bit step rounds once.
            expectNear(pixelAt(pixels, x, y), wanted, 0.01f * static_cast<float>(index + 1),
                       "chain");
        }
        scale *= 0.5f;
    }
}

// ---------------------------------------------------------------------------------------------
// The caller's state

// beginRendering(true) on float color has no program to enable in core or ES: the caller's
// program stays the one in use, and endRendering puts back the viewport.
TEST_F(LayoutCheckTest, RenderingBracketTouchesOnlyViewportAndFramebuffer) {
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

} // namespace layouts
