// The class in OpenGL ES 3 debug contexts on Mesa, through the libepoxy target: an EGL
// surfaceless ES 3.2 context, and an ES 3.0 one (the process's command line names which, as
// --context=es-3.2 or es-3.0; run under MESA_GLES_VERSION_OVERRIDE=3.0 with extensions removed,
// the latter emulates part of an ES 3.0 device). Layouts of every kind, with and without
// "samples=4", are built, rendered into by the test's own GLSL ES program, read back in the pairs
// ES allows, sampled and torn down (the checks ES shares with core profiles, LayoutChecks.cpp,
// read back here as ES can); what ES cannot make as asked is made as said in one line. Then what
// only ES checks. Any debug message of type error, undefined or deprecated behaviour fails the
// test, and so does a GL error after any public call.
#include "EsContext.h"
#include "LayoutChecks.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The seam of the checks ES shares with core profiles: normalized color reads as bytes and depth
// in the type its format holds, a string without a target means 2D textures, and what ES cannot
// make as asked is made as the nearest format it can, with a line.
namespace layouts {

namespace {

bool isFloat(const FramebufferObject& object) {
    return object.colorType != GL_UNSIGNED_BYTE;
}

} // namespace

const char* shaderHeader() {
    return "#version 300 es\nprecision highp float;\n";
}

// ES makes rgb=32 with alpha, rgb=16 with alpha where RGB16F is not renderable, and depth=32 as
// the float depth format.
std::string buildLines(const std::string& mode) {
    std::string lines;
    if (mode.find("rgb=16") != std::string::npos &&
        !epoxy_has_gl_extension("GL_EXT_color_buffer_half_float")) {
        lines += "WARNING: FramebufferObject::initialize - OpenGL ES renders into no GL_RGB16F "
                 "here. Color attachments made as GL_RGBA16F!\n";
    }
    if (mode.find("rgb=32") != std::string::npos) {
        lines += "WARNING: FramebufferObject::initialize - OpenGL ES renders into no GL_RGB32F "
                 "here. Color attachments made as GL_RGBA32F!\n";
    }
    // With stencil, depth is the packed 24-bit one, as everywhere, and says so.
    if (mode.find("depth=32") != std::string::npos && mode.find("stencil") != std::string::npos) {
        lines += "WARNING: reset internal depth attachment format to 24 Bit "
                 "[GL_DEPTH_STENCIL_EXT], otherwise stencil attachment won't work!\n";
    } else if (mode.find("depth=32") != std::string::npos) {
        lines += "WARNING: FramebufferObject::initialize - OpenGL ES has no 32 Bit integer depth. "
                 "Depth attachment made as GL_DEPTH_COMPONENT32F!\n";
    }
    return lines;
}

// Float color as RGBA floats; 8-bit color as RGBA bytes, scaled to 0..1 here.
std::vector<Rgba> readColor(const FramebufferObject& object, int index, int w, int h) {
    std::vector<Rgba> pixels(static_cast<std::size_t>(w * h));
    if (isFloat(object)) {
        EXPECT_TRUE(object.readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data()));
        return pixels;
    }
    std::vector<unsigned char> bytes(4 * pixels.size());
    EXPECT_TRUE(object.readColorAttachment(index, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data()));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        for (std::size_t c = 0; c < 4; ++c) {
            pixels[i][c] = bytes[4 * i + c] / 255.0f;
        }
    }
    return pixels;
}

// NV_read_depth, which Mesa keeps in the emulated 3.0 too: each format in the type that holds
// it, scaled to 0..1 here.
std::vector<float> readDepth(const FramebufferObject& object, int w, int h) {
    const std::size_t count = static_cast<std::size_t>(w * h);
    std::vector<float> depth(count);
    if (object.depthInternalFormat == GL_DEPTH_COMPONENT32F ||
        object.depthInternalFormat == GL_DEPTH32F_STENCIL8) {
        EXPECT_TRUE(object.readDepthAttachment(GL_FLOAT, depth.data()));
    } else if (object.depthInternalFormat == GL_DEPTH_COMPONENT16) {
        std::vector<GLushort> values(count);
        EXPECT_TRUE(object.readDepthAttachment(GL_UNSIGNED_SHORT, values.data()));
        std::transform(values.begin(), values.end(), depth.begin(),
                       [](GLushort value) { return value / 65535.0f; });
    } else {
        std::vector<GLuint> values(count);
        EXPECT_TRUE(object.readDepthAttachment(GL_UNSIGNED_INT, values.data()));
        std::transform(values.begin(), values.end(), depth.begin(),
                       [](GLuint value) { return static_cast<float>(value / 4294967295.0); });
    }
    return depth;
}

// 8-bit color reads back within a step of what was drawn.
float readTolerance(const FramebufferObject& object) {
    return isFloat(object) ? 0.01f : 1.5f / 255.0f;
}

// A string without "target" means 2D textures here.
void expectContextsOwnChoices(const FramebufferObject& object) {
    EXPECT_EQ(object.textureTarget, static_cast<GLenum>(GL_TEXTURE_2D));
}

} // namespace layouts

namespace {

using namespace layouts;

using testgl::esVersion;

using OpenGLESTest = LayoutCheckTest;

// ---------------------------------------------------------------------------------------------
// Every layout

std::vector<LayoutCase> layoutCases() {
    // The viewer's ten layouts, renderbuffers of every kind, stencil among them, and the packed
    // depth-stencil formats.
    const char* const modes[] = {
        "rgb=8t depth=24t",     "rgba=8t depth=24t stencil=t",
        "rgb=16t depth=24t",    "rgba=16t depth=16t",
        "rgb=32t depth=32t",    "rgba=32t depth=24t",
        "rgba=4x8t depth=24t",  "rgba=4x16t depth=24t stencil=t",
        "rgba=4x32t depth=24t", "rgba=8t depth=32t stencil=t",
        "rgba=8 depth=24",      "rgba=2x32 depth=24 stencil",
        "rgb=16 depth=16",      "rgba=8t depth=24 stencil",
        "rgb=8 depth=32",
    };
    const char* const packedDepthStencilModes[] = {"rgba=8t depthstencil=d32fs8t",
                                                   "rgba=8t depthstencil=d24s8t",
                                                   "rgba=8 depthstencil=d32fs8"};
    std::vector<const char*> allModes(std::begin(modes), std::end(modes));
    allModes.insert(allModes.end(), std::begin(packedDepthStencilModes),
                    std::end(packedDepthStencilModes));
    std::vector<LayoutCase> cases;
    for (const char* suffix : {"", " target=2d", " samples=4"}) {
        for (const char* mode : allModes) {
            cases.push_back({mode + std::string(suffix)});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout, testing::ValuesIn(layoutCases()));

// ---------------------------------------------------------------------------------------------
// Sampling the attachments

INSTANTIATE_TEST_SUITE_P(Layouts, Sampling,
                         testing::Values(LayoutCase{"rgba=32t depth=24t"},
                                         LayoutCase{"rgb=8t depth=32t samples=4"},
                                         LayoutCase{"rgba=4x16t depth=24t stencil=t"},
                                         LayoutCase{"rgba=8t depth=16t target=2d"}));

// ---------------------------------------------------------------------------------------------
// Stencil

INSTANTIATE_TEST_SUITE_P(Layouts, Stencil,
                         testing::Values(LayoutCase{"rgba=4x8t depth=24t stencil=t"},
                                         LayoutCase{"rgba=8 depth=24 stencil"},
                                         LayoutCase{"rgba=8t depth=24t stencil=t samples=4"}));

// ---------------------------------------------------------------------------------------------
// What ES cannot do: refused with one line, no GL error

TEST_F(OpenGLESTest, RectangleTargetIsRefused) {
    FramebufferObject object("rgba=8t depth=24t target=rect");
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.initialize(width, height));
    EXPECT_EQ(capture.finish(),
              "ERROR: FramebufferObject - target=rect: OpenGL ES has no rectangle textures, "
              "nothing built (target=2d builds 2D textures)\n");
    EXPECT_FALSE(object.initialized);
    EXPECT_EQ(object.framebufferId, 0u);
}

// Cube map arrays are ES 3.2's: before it (the emulated 3.0, which lists neither extension) the
// layout is refused with one line, as nothing could be attached; from it on it builds.
TEST_F(OpenGLESTest, CubeMapArrayTargetNeedsES32) {
    // A cube map layout is built square.
    FramebufferObject object("rgba=8t depth=24 target=cubearray layers=2");
    quorlith::StdoutCapture capture;
    const bool built = object.initialize(width, width);
    EXPECT_GL_CLEAN("initialize");
    if (esVersion() >= 32) {
        EXPECT_EQ(capture.finish(), "");
        ASSERT_TRUE(built);
        EXPECT_TRUE(object.isComplete()) << std::hex << object.status();
        EXPECT_EQ(object.textureTarget, static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_ARRAY));
        return;
    }
    EXPECT_EQ(capture.finish(),
              "ERROR: FramebufferObject - GL_OES_texture_cube_map_array not supported!\n");
    EXPECT_FALSE(built);
    EXPECT_FALSE(object.initialized);
    EXPECT_EQ(object.framebufferId, 0u);
}

TEST_F(OpenGLESTest, ReadsInPairsESRefusesReadNothing) {
    const std::unique_ptr<FramebufferObject> bytes = build("rgb=8t depth=24t");
    const std::unique_ptr<FramebufferObject> floats = build("rgba=16t depth=32t");
    paintScene(*bytes, solid);
    paintScene(*floats, solid);
    std::vector<float> pixels(4 * width * height, -7.0f);
    struct Refused {
        const FramebufferObject* object;
        GLenum format;
        GLenum type;
    };
    for (const Refused& read :
         {Refused{bytes.get(), GL_RGBA, GL_FLOAT}, Refused{floats.get(), GL_RGBA, GL_UNSIGNED_BYTE},
          Refused{floats.get(), GL_RGB, GL_FLOAT}}) {
        quorlith::StdoutCapture capture;
        EXPECT_FALSE(read.object->readColorAttachment(0, read.format, read.type, pixels.data()));
        const std::string printed = capture.finish();
        EXPECT_EQ(printed.rfind("ERROR: FramebufferObject::readColorAttachment - OpenGL ES reads "
                                "this attachment as ",
                                0),
                  0u)
            << printed;
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
    }
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(bytes->readDepthAttachment(GL_FLOAT, pixels.data()));
    EXPECT_EQ(capture.finish(), "ERROR: FramebufferObject::readDepthAttachment - OpenGL ES reads "
                                "this attachment as type 0x1405, not 0x1406\n");
    EXPECT_GL_CLEAN("the refused reads");
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](float v) { return v == -7.0f; }));
}

// ---------------------------------------------------------------------------------------------
// The caller's state

TEST_F(OpenGLESTest, BuildLeavesTheCallersTextureBindingAlone) {
    GLuint own = 0;
    glGenTextures(1, &own);
    glBindTexture(GL_TEXTURE_2D, own);
    const std::unique_ptr<FramebufferObject> object = build("rgba=2x8t depth=24t stencil=t");
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), own);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &own);
}

TEST_F(OpenGLESTest, ReadLeavesTheCallersPackStateAndBindingsAlone) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=8t depth=24t samples=4");
    const std::unique_ptr<FramebufferObject> other = build("rgba=8t");
    paintScene(*object, solid);
    struct Parameter {
        GLenum name;
        GLint value;
    };
    const Parameter callers[] = {{GL_PACK_ALIGNMENT, 8},
                                 {GL_PACK_ROW_LENGTH, 100},
                                 {GL_PACK_SKIP_ROWS, 3},
                                 {GL_PACK_SKIP_PIXELS, 2}};
    for (const Parameter& parameter : callers) {
        glPixelStorei(parameter.name, parameter.value);
    }
    GLuint packBuffer = 0;
    glGenBuffers(1, &packBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, other->framebufferId);
    const GLenum callersDrawBuffer = GL_NONE;
    glDrawBuffers(1, &callersDrawBuffer);

    // A read that did not pack tightly, or wrote into the pack buffer, would run past the end or
    // leave the bytes as they were.
    std::vector<unsigned char> pixels(4 * width * height + 64, 0xA5);
    ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    std::vector<GLuint> depth(width * height);
    ASSERT_TRUE(object->readDepthAttachment(GL_UNSIGNED_INT, depth.data()));
    EXPECT_GL_CLEAN("the reads");
    EXPECT_EQ(pixels[4 * width * height], 0xA5);
    EXPECT_EQ(pixels[0], 255); // the triangle's red, clamped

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
    glGetIntegerv(GL_DRAW_BUFFER0, &binding);
    EXPECT_EQ(static_cast<GLenum>(binding), callersDrawBuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glDeleteBuffers(1, &packBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// A resolve selects each attachment of the layout's framebuffer alone (draw buffer i may only
// name attachment i in ES) and puts back the draw buffers the caller gave it.
TEST_F(OpenGLESTest, ResolveKeepsTheLayoutsDrawBuffers) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=4x8t depth=24t samples=4");
    glBindFramebuffer(GL_FRAMEBUFFER, object->framebufferId);
    const GLenum callers[] = {GL_NONE, GL_COLOR_ATTACHMENT1, GL_NONE, GL_COLOR_ATTACHMENT3};
    glDrawBuffers(4, callers);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    paintScene(*object, solid);
    object->resolveMultisample();
    EXPECT_GL_CLEAN("the resolve");
    glBindFramebuffer(GL_FRAMEBUFFER, object->framebufferId);
    for (GLenum index = 0; index < 4; ++index) {
        GLint buffer = -1;
        glGetIntegerv(GL_DRAW_BUFFER0 + index, &buffer);
        EXPECT_EQ(static_cast<GLenum>(buffer), callers[index]) << index;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<Rgba> last = readColor(*object, 3, width, height);
    expectNear(pixelAt(last, insideX, insideY), expected(*object, triangleColor), 1.5f / 255,
               "attachment 3");
}

// ---------------------------------------------------------------------------------------------
// Ownership: an object touches GL only in the ES context it was built in.

TEST_F(OpenGLESTest, CallsInAnotherContextDoNothingAndSaySoOnce) {
    std::unique_ptr<FramebufferObject> object = build("rgba=8t depth=24t");
    const GLuint framebuffer = object->framebufferId;
    ASSERT_EQ(testgl::makeEsContextCurrent(1), "");
    EXPECT_GL_CLEAN("switching");
    quorlith::StdoutCapture capture;
    object->beginRendering(false);
    object->endRendering(false);
    std::vector<unsigned char> pixels(4 * width * height);
    EXPECT_FALSE(object->readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    EXPECT_EQ(capture.finish(),
              "ERROR: FramebufferObject::beginRendering - called outside the OpenGL context the "
              "object was built in; such calls do nothing\n");
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_GL_CLEAN("the refused calls");
    ASSERT_EQ(testgl::makeEsContextCurrent(0), "");
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    object.reset();
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
}

// ---------------------------------------------------------------------------------------------
// Clears, reads that do not wait, resizing: the same in ES

// Attachment 2 alone is cleared (ES selects it on draw buffer slot 2), the others keep what was
// drawn, and the draw buffers the caller set are back.
TEST_F(OpenGLESTest, ClearsOneAttachmentOfMany) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=4x16t depth=24t");
    paintScene(*object, solid);
    constexpr GLfloat cleared[4] = {0.0f, 3.0f, 0.0f, 1.0f};
    ASSERT_TRUE(object->clearColorAttachment(2, cleared));
    EXPECT_GL_CLEAN("clearColorAttachment");
    for (int index = 0; index < 4; ++index) {
        const std::vector<Rgba> pixels = readColor(*object, index, width, height);
        expectNear(pixelAt(pixels, insideX, insideY),
                   index == 2 ? Rgba{0.0f, 3.0f, 0.0f, 1.0f} : triangleColor, 0.01f,
                   "attachment " + std::to_string(index));
    }
    EXPECT_GL_CLEAN("the reads");
}

TEST_F(OpenGLESTest, ReadsThatDoNotWaitReadWhatWasDrawnThen) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=32t depth=32t samples=4");
    paintScene(*object, solid);
    FramebufferObject::PendingRead color =
        object->startReadColorAttachment(0, 0, 0, width, height, GL_RGBA, GL_FLOAT);
    FramebufferObject::PendingRead depth =
        object->startReadDepthAttachment(0, 0, width, height, GL_FLOAT);
    ASSERT_TRUE(color.holdsRead());
    ASSERT_TRUE(depth.holdsRead());
    // Drawn over afterwards: the reads keep the moment of their start.
    constexpr GLfloat cleared[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    object->clearColorAttachment(0, cleared);
    std::vector<Rgba> pixels(width * height);
    std::vector<float> depths(width * height);
    constexpr std::uint64_t second = 1000000000;
    EXPECT_EQ(object->finishRead(color, pixels.data(), second), FramebufferObject::ReadState::done);
    EXPECT_EQ(object->finishRead(depth, depths.data(), second), FramebufferObject::ReadState::done);
    EXPECT_GL_CLEAN("the reads");
    expectNear(pixelAt(pixels, insideX, insideY), triangleColor, 0.01f, "triangle");
    EXPECT_NEAR(depths[insideY * width + insideX], triangleDepth, 0.01f);
}

TEST_F(OpenGLESTest, ResizeKeepsTheNamesAndDrawsAtTheNewSize) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=2x8t depth=32t stencil=t");
    const GLuint color = object->colorAttachmentIds[0];
    ASSERT_TRUE(object->resize(width / 2, height / 2));
    EXPECT_GL_CLEAN("resize");
    EXPECT_EQ(object->colorAttachmentIds[0], color);
    EXPECT_EQ(object->width(), static_cast<std::uint32_t>(width / 2));
    object->beginRendering(false);
    glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    object->endRendering(false);
    std::vector<unsigned char> pixels(4 * (width / 2) * (height / 2));
    ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    EXPECT_EQ(pixels[pixels.size() - 4], 255);
    EXPECT_EQ(pixels[pixels.size() - 3], 0);
    EXPECT_GL_CLEAN("drawing at the new size");
}

// ---------------------------------------------------------------------------------------------
// Integer color: multisampled only from ES 3.1, read in ES's integer pair

TEST_F(OpenGLESTest, IntegerColorIsMultisampledFromES31On) {
    const std::string mode = "colors=rgba8t,rgba32uit depth=24t samples=4";
    FramebufferObject object(mode.c_str());
    quorlith::StdoutCapture capture;
    ASSERT_TRUE(object.initialize(width, height));
    const bool es31 = esVersion() >= 31;
    EXPECT_EQ(capture.finish(),
              es31 ? ""
                   : "WARNING: FramebufferObject::initialize - this machine only supports up to "
                     "0 samples for integer color. Reset number of samples!\n");
    EXPECT_GL_CLEAN("initialize");
    ASSERT_TRUE(object.isComplete());
    EXPECT_EQ(object.isMultisampled(), es31);

    constexpr GLfloat color[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    constexpr GLuint id[4] = {7, 70000, 0, 4000000000u};
    ASSERT_TRUE(object.clearColorAttachment(0, color));
    ASSERT_TRUE(object.clearColorAttachment(1, id));
    std::vector<GLuint> ids(4 * width * height);
    ASSERT_TRUE(object.readColorAttachment(1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, ids.data()));
    EXPECT_GL_CLEAN("clears and the integer read");
    EXPECT_EQ(std::vector<GLuint>(ids.begin(), ids.begin() + 4), std::vector<GLuint>(id, id + 4));
    const std::vector<Rgba> colors = readColor(object, 0, width, height);
    expectNear(pixelAt(colors, outsideX, outsideY), Rgba{1.0f, 0.5f, 0.0f, 1.0f}, 1.5f / 255,
               "attachment 0");
    // Floats from an integer attachment are refused with ES's own line.
    quorlith::StdoutCapture refused;
    std::vector<float> floats(4 * width * height);
    EXPECT_FALSE(object.readColorAttachment(1, GL_RGBA, GL_FLOAT, floats.data()));
    EXPECT_NE(refused.finish(), "");
    EXPECT_GL_CLEAN("the refused read");
}

// sRGB color is encoded in ES whatever the caller set: no GL_FRAMEBUFFER_SRGB to switch (ES 3.0
// has none without EXT_sRGB_write_control, which the emulated 3.0 lacks).
TEST_F(OpenGLESTest, SrgbColorIsEncodedWithoutASwitch) {
    for (const char* mode : {"colors=srgba8t", "colors=srgba8t samples=4"}) {
        const std::unique_ptr<FramebufferObject> object = build(mode);
        object->beginRendering(false);
        solid.use();
        glUniform4f(solid.uniform("color"), 0.5f, 0.5f, 0.5f, 1.0f);
        glUniform1f(solid.uniform("depth"), 0.0f);
        glDrawArrays(GL_TRIANGLES, 3, 3);
        glUseProgram(0);
        object->endRendering(false);
        std::vector<unsigned char> pixels(4 * width * height);
        ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
        EXPECT_GL_CLEAN(mode);
        // 0.5 linear is 188 encoded (128 unencoded); alpha is never encoded.
        EXPECT_NEAR(pixels[0], 188, 2) << mode;
        EXPECT_EQ(pixels[3], 255) << mode;
    }
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests (as CMake's discovery does) makes no context.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    const std::string option = "--context=";
    const std::string context = argc == 2 ? argv[1] : "";
    int major = 0;
    int minor = 0;
    if (context.rfind(option, 0) != 0 ||
        std::sscanf(context.c_str() + option.size(), "es-%d.%d", &major, &minor) != 2) {
        std::fprintf(stderr, "usage: %s --context=es-3.2|es-3.0\n", argv[0]);
        return 2;
    }
    const std::string failure = testgl::openEsContext(major, minor);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], failure.c_str());
        return 1;
    }
    if (esVersion() != major * 10 + minor) {
        std::fprintf(stderr, "%s: the context is %s\n", argv[1], glGetString(GL_VERSION));
        return 1;
    }
    return RUN_ALL_TESTS();
}
