// Cube maps, 2D arrays, 3D textures, cube-map arrays, mip levels and per-attachment formats in the
// OpenGL ES 3 debug contexts of OpenGLESTest.cpp (the same process and command line). The checks
// of layers, levels, faces, mip chains, resizes and G-buffers that every kind of context shares
// (TargetChecks.cpp) are read back here as ES can: ES has no glGetTexImage, so the GL's own view
// of an image is read through a framebuffer of the test's own, normalized color as bytes and
// depth as NV_read_depth's unsigned ints; and what ES cannot make (a cube-map array before 3.2,
// every layer at once before 3.2) is said in one line with no GL error. Beside them, what only
// this file checks: ids read back exactly, region reads read their region, and colors entries ES
// cannot render into are made as the nearest format it can.
#include "EsContext.h"
#include "GlslProgram.h"
#include "StdoutCapture.h"
#include "TargetChecks.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace targets {

void resetContext() {
    glTrouble();
}

std::string glTrouble() {
    return testgl::glTrouble(testgl::takeEsDebugMessages);
}

quorlith::ContextKind contextKind() {
    return quorlith::ContextKind::openGLES;
}

GLenum colorReadType() {
    return GL_UNSIGNED_BYTE;
}

GLenum depthReadType() {
    return GL_UNSIGNED_INT;
}

namespace {

bool hasCubeMapArrays() {
    return testgl::esVersion() >= 32 || epoxy_has_gl_extension("GL_OES_texture_cube_map_array") ||
           epoxy_has_gl_extension("GL_EXT_texture_cube_map_array");
}

// Attaches one image of texture `name` to the bound read framebuffer: a cube face, a layer of an
// array, 3D or cube-array texture, or a 2D texture's level.
void attachImage(GLenum point, GLenum target, GLuint name, int layer, int level) {
    if (target == GL_TEXTURE_CUBE_MAP) {
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, point,
                               GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(layer), name,
                               level);
    } else if (target == GL_TEXTURE_2D) {
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, point, target, name, level);
    } else {
        glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, point, name, level, layer);
    }
}

} // namespace

// Read by the GL through a framebuffer of the test's own, which NV_read_depth lets read 24-bit
// depth as unsigned ints. The caller's read binding is put back.
std::array<float, 4> texel(GLenum target, GLuint name, int layer, int level, int x, int y,
                           GLenum format) {
    const bool depth = format == GL_DEPTH_COMPONENT;
    GLint saved = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &saved);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    attachImage(depth ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0, target, name, layer, level);
    glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
    EXPECT_EQ(glCheckFramebufferStatus(GL_READ_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    std::array<float, 4> value = {-1, -1, -1, -1};
    if (depth) {
        GLuint stored = 0;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &stored);
        value[0] = static_cast<float>(stored / 4294967295.0);
    } else {
        std::array<GLubyte, 4> bytes = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::transform(bytes.begin(), bytes.end(), value.begin(),
                       [](GLubyte byte) { return byte / 255.0f; });
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(saved));
    glDeleteFramebuffers(1, &framebuffer);
    return value;
}

// ES 3.0 has no glGetTexLevelParameteriv; 3.1 added it.
std::optional<GLint> levelParameter(GLenum target, GLuint name, int face, int level,
                                    GLenum parameter) {
    if (testgl::esVersion() < 31) {
        return std::nullopt;
    }
    const TextureBinding binding(target, name);
    GLint value = -1;
    glGetTexLevelParameteriv(target == GL_TEXTURE_CUBE_MAP
                                 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face)
                                 : target,
                             level, parameter, &value);
    return value;
}

bool refuses(const std::string& mode) {
    if (mode.find("target=cubearray") == std::string::npos || hasCubeMapArrays()) {
        return false;
    }
    FramebufferObject object(mode.c_str());
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.initialize(32, 32)) << mode;
    EXPECT_EQ(capture.finish(),
              "ERROR: FramebufferObject - GL_OES_texture_cube_map_array not supported!\n")
        << mode;
    EXPECT_FALSE(object.initialized);
    EXPECT_EQ(object.framebufferId, 0u);
    EXPECT_GL_CLEAN("refusing " + mode);
    return true;
}

// No layered attachment before ES 3.2.
std::string everyLayerRefusal() {
    return testgl::esVersion() >= 32 ? ""
                                     : "ERROR: FramebufferObject::setRenderLayer - all layers "
                                       "refused: this GL cannot attach every layer at once "
                                       "(OpenGL ES 3.2); nothing changed\n";
}

const char* glslVersion() {
    return testgl::esVersion() >= 32 ? "#version 320 es\n" : "#version 300 es\n";
}

namespace {

using OpenGLESTargetsTest = TargetCheckTest;

// ---------------------------------------------------------------------------------------------
// Ids, region reads, and colors entries ES cannot render into

using testgl::Program;

constexpr char wholeTargetVertexShader[] = R"(#version 300 es
uniform float depth;
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], depth, 1.0); }
)";

// The lower-left triangle (`whole` false) or the whole target.
void draw(const Program& program, bool whole) {
    program.use();
    glUniform1f(program.uniform("depth"), 0.0f);
    glDrawArrays(GL_TRIANGLES, whole ? 3 : 0, 3);
    glUseProgram(0);
}

// One pixel of color attachment `index` in the pair ES reads its kind in.
std::array<float, 4> floatPixel(const FramebufferObject& object, int index, int x, int y) {
    std::array<float, 4> value = {-99, -99, -99, -99};
    EXPECT_TRUE(object.readColorAttachment(index, x, y, 1, 1, GL_RGBA, GL_FLOAT, value.data()));
    return value;
}
std::array<float, 4> bytePixel(const FramebufferObject& object, int index, int x, int y) {
    std::array<GLubyte, 4> bytes = {};
    EXPECT_TRUE(
        object.readColorAttachment(index, x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data()));
    std::array<float, 4> value = {};
    std::transform(bytes.begin(), bytes.end(), value.begin(),
                   [](GLubyte byte) { return byte / 255.0f; });
    return value;
}

constexpr char idShader[] = R"(#version 300 es
precision highp float;
uniform highp uint id;
layout(location = 0) out vec4 color;
layout(location = 1) out uint objectId;
void main() { color = vec4(1.0, 0.5, 0.25, 1.0); objectId = id; }
)";

// Ids above 2^31 read back exactly, one pixel at a time and as a region; a multisampled id
// attachment (ES 3.1 on) resolves only ids that were drawn.
TEST_F(OpenGLESTargetsTest, IdsReadBackExactly) {
    constexpr GLuint backgroundId = 7;
    constexpr GLuint drawnId = 4000000000u;
    for (const char* mode : {"colors=rgba8t,r32uit depth=24t", "colors=rgba8,r32ui samples=4",
                             "colors=rgba8t,r32uit target=cube"}) {
        SCOPED_TRACE(mode);
        FramebufferObject object(mode);
        quorlith::StdoutCapture capture;
        ASSERT_TRUE(object.initialize(size, size));
        // ES 3.0 has no integer multisampling: the build says so and makes none.
        const bool samplesRefused =
            testgl::esVersion() < 31 && std::string(mode).find("samples") != std::string::npos;
        EXPECT_EQ(capture.finish(), samplesRefused
                                        ? "WARNING: FramebufferObject::initialize - this machine "
                                          "only supports up to 0 samples for integer color. "
                                          "Reset number of samples!\n"
                                        : "");
        EXPECT_TRUE(object.isComplete());
        const Program program(wholeTargetVertexShader, idShader);
        object.setRenderLayer(object.textureTarget == GL_TEXTURE_CUBE_MAP ? 3 : 0);
        const GLuint background[4] = {backgroundId, 0, 0, 0};
        ASSERT_TRUE(object.clearColorAttachment(1, background));
        object.beginRendering(false);
        program.use();
        glUniform1ui(program.uniform("id"), drawnId);
        draw(program, false);
        object.endRendering(false);
        EXPECT_GL_CLEAN("drawing the ids");

        std::array<GLuint, 4> one = {};
        ASSERT_TRUE(object.readColorAttachment(1, 4, 4, 1, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                                               one.data()));
        EXPECT_EQ(one[0], drawnId);
        ASSERT_TRUE(object.readColorAttachment(1, size - 4, size - 4, 1, 1, GL_RGBA_INTEGER,
                                               GL_UNSIGNED_INT, one.data()));
        EXPECT_EQ(one[0], backgroundId);
        std::vector<GLuint> ids(4 * size * size);
        ASSERT_TRUE(object.readColorAttachment(1, 0, 0, size, size, GL_RGBA_INTEGER,
                                               GL_UNSIGNED_INT, ids.data()));
        std::set<GLuint> found;
        for (std::size_t i = 0; i < ids.size(); i += 4) {
            found.insert(ids[i]);
        }
        EXPECT_EQ(found, (std::set<GLuint>{backgroundId, drawnId}));
        expectColor(bytePixel(object, 0, 4, 4), {1.0f, 0.5f, 0.25f, 1.0f}, 1.5f / 255, "color");
        // Floats of an integer attachment are no pair ES reads: refused with its line.
        quorlith::StdoutCapture refused;
        std::array<float, 4> floats = {};
        EXPECT_FALSE(object.readColorAttachment(1, 0, 0, 1, 1, GL_RGBA, GL_FLOAT, floats.data()));
        EXPECT_NE(refused.finish(), "");
        EXPECT_GL_CLEAN("the reads");
    }
}

// A region read reads its region, of the selected layer, and nothing past its rows.
TEST_F(OpenGLESTargetsTest, RegionReadsReadTheirRegion) {
    const std::unique_ptr<FramebufferObject> object =
        build("colors=rgba16ft,rgba8t depth=24t target=2darray layers=2");
    object->setRenderLayer(1);
    object->beginRendering(false);
    static const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    glDrawBuffers(2, buffers);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glScissor(0, 0, size, size);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(3.0f, 0.5f, 0.0f, 1.0f);
    glScissor(8, 4, 6, 5);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    object->endRendering(false);

    // A 6 x 5 read at (8, 4) is the scissored rectangle exactly; the sentinel after it stays.
    std::vector<float> region(4 * 6 * 5 + 4, -7.0f);
    ASSERT_TRUE(object->readColorAttachment(0, 8, 4, 6, 5, GL_RGBA, GL_FLOAT, region.data()));
    for (std::size_t i = 0; i < 6 * 5; ++i) {
        EXPECT_EQ(region[4 * i], 3.0f) << i;
    }
    EXPECT_EQ(region[4 * 6 * 5], -7.0f);
    std::vector<GLubyte> bytes(4 * 8 * 7);
    ASSERT_TRUE(
        object->readColorAttachment(1, 7, 3, 8, 7, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data()));
    // The corners of the 8 x 7 read are outside the rectangle, its middle inside.
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[4 * (8 * 7 - 1)], 0);
    EXPECT_EQ(bytes[4 * (3 * 8 + 4)], 255);
    EXPECT_NEAR(bytes[4 * (3 * 8 + 4) + 1], 128, 1);
    // Layer 0 was not drawn.
    object->setRenderLayer(0);
    ASSERT_TRUE(object->readColorAttachment(0, 8, 4, 1, 1, GL_RGBA, GL_FLOAT, region.data()));
    EXPECT_NE(region[0], 3.0f);
    // Outside the attachment: refused before any GL call.
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(
        object->readColorAttachment(0, size - 2, 0, 4, 1, GL_RGBA, GL_FLOAT, region.data()));
    EXPECT_EQ(capture.finish(), "ERROR: FramebufferObject::readColorAttachment - the region of 4 x "
                                "1 pixels at (30, 0) is not inside the 32 x 32 attachment\n");
}

// What ES cannot render into is made as the nearest format it can, one line per entry, and the
// build is complete and keeps what was drawn: RGB float with alpha, 16-bit normalized in 8 bits
// where EXT_texture_norm16 is missing (the emulated ES 3.0 hides it).
TEST_F(OpenGLESTargetsTest, ColorsEntriesESCannotRenderIntoAreMadeAsTheNearest) {
    const bool norm16 = epoxy_has_gl_extension("GL_EXT_texture_norm16");
    const bool rgb16f = epoxy_has_gl_extension("GL_EXT_color_buffer_half_float");
    FramebufferObject object("colors=rgba8t,rgb32ft,r16t,rgb16f,rgba16 depth=24t");
    quorlith::StdoutCapture capture;
    ASSERT_TRUE(object.initialize(size, size));
    const auto madeAs = [](const char* asked, int index, const char* made) {
        return "WARNING: FramebufferObject::initialize - OpenGL ES renders into no " +
               std::string(asked) + " here. Color attachment " + std::to_string(index) +
               " made as " + made + "!\n";
    };
    std::string lines = madeAs("GL_RGB32F", 1, "GL_RGBA32F");
    if (!norm16) {
        lines += madeAs("GL_R16", 2, "GL_R8");
    }
    if (!rgb16f) {
        lines += madeAs("GL_RGB16F", 3, "GL_RGBA16F");
    }
    if (!norm16) {
        lines += madeAs("GL_RGBA16", 4, "GL_RGBA8");
    }
    EXPECT_EQ(capture.finish(), lines);
    EXPECT_GL_CLEAN("initialize");
    ASSERT_TRUE(object.isComplete()) << std::hex << object.status();
    const GLenum made[] = {GL_RGBA8, GL_RGBA32F, norm16 ? GLenum{GL_R16} : GLenum{GL_R8},
                           rgb16f ? GLenum{GL_RGB16F} : GLenum{GL_RGBA16F},
                           norm16 ? GLenum{GL_RGBA16} : GLenum{GL_RGBA8}};
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(object.layout().colors[index].internalFormat, made[index]) << index;
    }

    const Program program(wholeTargetVertexShader,
                          (std::string("#version 300 es\n") + gBufferShader).c_str());
    object.beginRendering(false);
    program.use();
    const std::array<float, 4> values[4] = {
        {0.25f, 0.5f, 0.75f, 1.0f}, {-1.5f, 2.5f, 1000.0f, 0.5f}, {0.5f, 0, 0, 1}, {2.5f, 3, 4, 1}};
    glUniform4fv(program.uniform("values"), 4, values[0].data());
    draw(program, true);
    object.endRendering(false);
    EXPECT_GL_CLEAN("drawing");
    expectColor(floatPixel(object, 1, 4, 4), values[1], 0.0f, "the RGB32F entry");
    EXPECT_NEAR(bytePixel(object, 2, 4, 4)[0], 0.5f, 1.5f / 255) << "the R16 entry";
    if (norm16) {
        // 16 bits of it, in the pair EXT_texture_norm16 adds.
        std::array<GLushort, 4> shorts = {};
        ASSERT_TRUE(
            object.readColorAttachment(2, 4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_SHORT, shorts.data()));
        EXPECT_NEAR(shorts[0], 32768, 2);
    }
    expectColor(floatPixel(object, 3, 4, 4), {2.5f, 3, 4, 1}, 0.0f, "the RGB16F entry");
    EXPECT_GL_CLEAN("the reads");
}

} // namespace
} // namespace targets
