// Cube maps, 2D arrays, 3D textures, cube-map arrays, mip levels and per-attachment formats in the
// OpenGL ES 3 debug contexts of OpenGLESTest.cpp (the same process and command line): every layer
// holds what was drawn into it and nothing else, depth is kept per face, each level is drawn at its
// size, the mip chain is built from level 0, one draw reaches every layer where ES 3.2 attaches
// them all, G-buffers keep each attachment's own unclamped values, ids read back exactly, region
// reads read their region, and what ES cannot make (a colors entry, a cube-map array before 3.2,
// every layer at once before 3.2) is said in one line with no GL error. ES has no glGetTexImage:
// the GL's own view of an image is read through a framebuffer of the test's own.
#include "EsContext.h"
#include "GlslProgram.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int size = 32;
constexpr float tolerance = 0.02f;

std::string glTrouble() {
    return testgl::glTrouble(testgl::takeEsDebugMessages);
}

#define EXPECT_GL_CLEAN(after) EXPECT_EQ(glTrouble(), "") << "after " << (after)

bool hasCubeMapArrays() {
    return testgl::esVersion() >= 32 || epoxy_has_gl_extension("GL_OES_texture_cube_map_array") ||
           epoxy_has_gl_extension("GL_EXT_texture_cube_map_array");
}

constexpr char noCubeMapArrayLine[] =
    "ERROR: FramebufferObject - GL_OES_texture_cube_map_array not supported!\n";

// Where the context has no cube-map arrays, a layout of one builds nothing and says so in its
// line, with no GL error; true then, false where the context has them.
bool refusesCubeMapArray(const std::string& mode) {
    if (mode.find("target=cubearray") == std::string::npos || hasCubeMapArrays()) {
        return false;
    }
    FramebufferObject object(mode.c_str());
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.initialize(32, 32)) << mode;
    EXPECT_EQ(capture.finish(), noCubeMapArrayLine) << mode;
    EXPECT_FALSE(object.initialized);
    EXPECT_EQ(object.framebufferId, 0u);
    EXPECT_EQ(testgl::glTrouble(testgl::takeEsDebugMessages), "") << mode;
    return true;
}

// The red channel each layer is cleared to: distinct, and never 0 (what a fresh image may hold).
float layerValue(int layer, int layers) {
    return static_cast<float>(layer + 1) / static_cast<float>(layers + 1);
}

class OpenGLESTargetsTest : public testing::Test {
  protected:
    void SetUp() override { glTrouble(); }
    void TearDown() override { EXPECT_GL_CLEAN("the test"); }
};

/// Builds `mode` at `w` x `h`; nothing may be printed, nothing go wrong.
std::unique_ptr<FramebufferObject> build(const std::string& mode, int w = size, int h = size) {
    auto object = std::make_unique<FramebufferObject>(mode.c_str());
    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object->initialize(w, h));
    EXPECT_EQ(capture.finish(), "") << mode;
    EXPECT_TRUE(object->usesOpenGLES());
    EXPECT_TRUE(object->isComplete()) << mode << std::hex << " status 0x" << object->status();
    EXPECT_GL_CLEAN("initialize " + mode);
    return object;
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

// The middle texel of one image of an RGBA8 color texture (or the depth of a depth texture, as
// NV_read_depth reads 24-bit depth), read by the GL through a framebuffer of the test's own. The
// caller's read binding is put back.
std::array<float, 4> middleOf(GLenum target, GLuint name, int layer, int level, int w, int h,
                              bool depth = false) {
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
        glReadPixels(w / 2, h / 2, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &stored);
        value[0] = static_cast<float>(stored / 4294967295.0);
    } else {
        std::array<GLubyte, 4> bytes = {};
        glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        std::transform(bytes.begin(), bytes.end(), value.begin(),
                       [](GLubyte byte) { return byte / 255.0f; });
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(saved));
    glDeleteFramebuffers(1, &framebuffer);
    return value;
}

// Red of every layer of color attachment `index` at `level`, as the GL holds it.
std::vector<float> redOfEveryLayer(const FramebufferObject& object, int index, int level) {
    const int layers = object.textureTarget == GL_TEXTURE_CUBE_MAP         ? 6
                       : object.textureTarget == GL_TEXTURE_CUBE_MAP_ARRAY ? 6 * object.layerCount
                       : object.textureTarget == GL_TEXTURE_3D
                           ? std::max(1, object.layerCount >> level)
                           : object.layerCount;
    std::vector<float> reds;
    for (int layer = 0; layer < layers; ++layer) {
        reds.push_back(middleOf(object.textureTarget, object.colorAttachmentIds[index], layer,
                                level, object.levelWidth(level), object.levelHeight(level))[0]);
    }
    return reds;
}

void clearInto(FramebufferObject& object, float red, float depth = 1.0f) {
    static const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    object.beginRendering(false);
    if (object.hasColor) {
        glDrawBuffers(std::min(object.colorAttachmentCount, 2), buffers);
    }
    glClearColor(red, 0.0f, 0.0f, 1.0f);
    glClearDepthf(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    object.endRendering(false);
}

// ---------------------------------------------------------------------------------------------
// Every layer its own

struct LayerCase {
    const char* mode;
    int layers; ///< layers setRenderLayer addresses
};

std::ostream& operator<<(std::ostream& out, const LayerCase& c) {
    return out << '"' << c.mode << '"';
}

class EveryLayer : public OpenGLESTargetsTest, public testing::WithParamInterface<LayerCase> {};

// Always drawing into layer 0, the wrong face order, an attachment left from the previous
// selection or a clear reaching a neighbour all leave some layer with another layer's value.
TEST_P(EveryLayer, HoldsWhatWasDrawnIntoItAndNothingElse) {
    const LayerCase& c = GetParam();
    if (refusesCubeMapArray(c.mode)) {
        return;
    }
    const std::unique_ptr<FramebufferObject> object = build(c.mode);
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        EXPECT_EQ(object->renderLayer(), layer);
        clearInto(*object, layerValue(layer, c.layers));
    }
    EXPECT_GL_CLEAN("drawing every layer");

    // Through the class: each read reads its selected layer (resolved first when multisampled),
    // a region of it as well as the whole.
    std::vector<GLubyte> pixels(4 * size * size);
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        for (int index = 0; index < object->colorAttachmentCount; ++index) {
            ASSERT_TRUE(
                object->readColorAttachment(index, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
            EXPECT_NEAR(pixels[4 * (size * size / 2 + size / 2)] / 255.0f,
                        layerValue(layer, c.layers), tolerance)
                << "color " << index << " layer " << layer << " read through the class";
            std::array<GLubyte, 4> one = {};
            ASSERT_TRUE(object->readColorAttachment(index, size - 1, 3, 1, 1, GL_RGBA,
                                                    GL_UNSIGNED_BYTE, one.data()));
            EXPECT_NEAR(one[0] / 255.0f, layerValue(layer, c.layers), tolerance)
                << "color " << index << " layer " << layer << " one pixel";
        }
    }
    EXPECT_GL_CLEAN("the reads");
    // And as the GL holds the textures.
    for (int index = 0; index < object->colorAttachmentCount; ++index) {
        const std::vector<float> reds = redOfEveryLayer(*object, index, 0);
        ASSERT_EQ(static_cast<int>(reds.size()), c.layers);
        for (int layer = 0; layer < c.layers; ++layer) {
            EXPECT_NEAR(reds[static_cast<std::size_t>(layer)], layerValue(layer, c.layers),
                        tolerance)
                << "color " << index << " layer " << layer;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, EveryLayer,
    testing::Values(LayerCase{"rgba=8t depth=24t target=cube", 6},
                    LayerCase{"rgba=2x8t depth=24t stencil=t target=cube", 6},
                    LayerCase{"rgba=8t target=2darray layers=4", 4},
                    LayerCase{"rgba=8t depth=24t target=2darray layers=3", 3},
                    LayerCase{"rgba=8t depth=24 target=3d layers=5", 5},
                    LayerCase{"rgba=8t depth=24t target=3d layers=4", 4},
                    LayerCase{"colors=rgba8t,rgba8t depth=24t target=cube", 6},
                    LayerCase{"rgba=8t depth=24t target=cubearray layers=2", 12},
                    // One layer at a time through the multisample framebuffer, resolved into
                    // the layer selected when it was drawn.
                    LayerCase{"rgba=8t depth=24t target=cube samples=4", 6},
                    LayerCase{"rgba=8t target=2darray layers=3 samples=4", 3}));

// ---------------------------------------------------------------------------------------------
// Depth per face

class DepthLayers : public OpenGLESTargetsTest, public testing::WithParamInterface<const char*> {};

// A depth image shared by all faces would hold the last face's depth on every face.
TEST_P(DepthLayers, EachFaceKeepsItsOwnDepth) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam());
    const int layers = object->textureTarget == GL_TEXTURE_CUBE_MAP ? 6 : object->layerCount;
    const auto depthOf = [](int layer) { return 0.1f + 0.12f * static_cast<float>(layer); };
    for (int layer = 0; layer < layers; ++layer) {
        object->setRenderLayer(layer);
        clearInto(*object, 0.5f, depthOf(layer));
    }
    std::vector<GLuint> depth(size * size);
    // A 3D layout's depth is a 2D array, layer after layer.
    const GLenum depthTarget =
        object->textureTarget == GL_TEXTURE_3D ? GL_TEXTURE_2D_ARRAY : object->textureTarget;
    for (int layer = 0; layer < layers; ++layer) {
        object->setRenderLayer(layer);
        ASSERT_TRUE(object->readDepthAttachment(GL_UNSIGNED_INT, depth.data()));
        EXPECT_NEAR(depth[size * size / 2 + size / 2] / 4294967295.0, depthOf(layer), 0.01)
            << "layer " << layer;
        EXPECT_NEAR(middleOf(depthTarget, object->depthStencilId, layer, 0, size, size, true)[0],
                    depthOf(layer), 0.01f)
            << "layer " << layer << " in the texture";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, DepthLayers,
                         testing::Values("rgba=8t depth=24t target=cube", "depth=24t target=cube",
                                         "rgba=8t depth=24t stencil=t target=cube",
                                         "rgba=8t depth=24t target=2darray layers=3",
                                         "rgba=8t depth=24t target=3d layers=4"));

// ---------------------------------------------------------------------------------------------
// Mip levels

using Levels = OpenGLESTargetsTest;

TEST_F(Levels, EachLevelIsDrawnAtItsSizeAndAlone) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=2d levels=7", 64, 64);
    EXPECT_EQ(object->levelCount, 7);
    for (int level = 0; level < 7; ++level) {
        object->setRenderLevel(level);
        clearInto(*object, layerValue(level, 7));
    }
    glViewport(3, 4, 50, 60);
    object->setRenderLevel(2);
    object->beginRendering(false);
    std::array<GLint, 4> viewport = {};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{0, 0, 16, 16}));
    object->endRendering(false);
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    EXPECT_EQ(viewport, (std::array<GLint, 4>{3, 4, 50, 60}));

    for (int level = 0; level < 7; ++level) {
        const int w = 64 >> level;
        EXPECT_NEAR(middleOf(GL_TEXTURE_2D, object->colorAttachmentIds[0], 0, level, w, w)[0],
                    layerValue(level, 7), tolerance)
            << "level " << level;
        // The read of a level is that level's size: the bytes after it are left alone.
        object->setRenderLevel(level);
        std::vector<GLubyte> pixels(4 * 64 * 64 + 4, 7);
        ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
        EXPECT_NEAR(pixels[0] / 255.0f, layerValue(level, 7), tolerance) << "level " << level;
        EXPECT_EQ(pixels[4 * static_cast<std::size_t>(w * w)], 7) << "level " << level;
    }
}

TEST_F(Levels, LayerAndLevelTogether) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=cube levels=3");
    for (int level = 0; level < 3; ++level) {
        object->setRenderLevel(level);
        for (int face = 0; face < 6; ++face) {
            object->setRenderLayer(face);
            clearInto(*object, layerValue(6 * level + face, 18));
        }
    }
    for (int level = 0; level < 3; ++level) {
        const std::vector<float> reds = redOfEveryLayer(*object, 0, level);
        for (int face = 0; face < 6; ++face) {
            EXPECT_NEAR(reds[static_cast<std::size_t>(face)], layerValue(6 * level + face, 18),
                        tolerance)
                << "level " << level << " face " << face;
        }
    }
}

TEST_F(Levels, GenerateMipmapsAveragesFromLevelZero) {
    for (const char* mode :
         {"rgba=8t target=2d levels=all", "rgba=8t target=2d levels=all samples=4",
          "rgba=8t depth=24t target=cube levels=all"}) {
        SCOPED_TRACE(mode);
        const std::unique_ptr<FramebufferObject> object = build(mode, 64, 64);
        EXPECT_EQ(object->levelCount, 7);
        // Left half red, right half blue, on every face.
        const int faces = object->textureTarget == GL_TEXTURE_CUBE_MAP ? 6 : 1;
        for (int face = 0; face < faces; ++face) {
            object->setRenderLayer(face);
            object->beginRendering(false);
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, 32, 64);
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glScissor(32, 0, 32, 64);
            glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            object->endRendering(false);
        }
        GLuint own = 0;
        glGenTextures(1, &own);
        glBindTexture(object->textureTarget, own);

        object->generateMipmaps();
        EXPECT_GL_CLEAN("generateMipmaps");
        GLint bound = 0;
        glGetIntegerv(faces == 6 ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), own);

        for (int face = 0; face < faces; ++face) {
            const std::array<float, 4> top =
                middleOf(object->textureTarget, object->colorAttachmentIds[0], face, 6, 1, 1);
            EXPECT_NEAR(top[0], 0.5f, 0.03f) << "face " << face;
            EXPECT_NEAR(top[1], 0.0f, 0.03f) << "face " << face;
            EXPECT_NEAR(top[2], 0.5f, 0.03f) << "face " << face;
        }
        glBindTexture(object->textureTarget, 0);
        glDeleteTextures(1, &own);
    }
}

TEST_F(Levels, ResizeKeepsNamesAndTheSelectionAndFollowsTheChain) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=cube levels=all", 32, 32);
    EXPECT_EQ(object->levelCount, 6);
    object->setRenderLayer(4);
    object->setRenderLevel(5);
    const GLuint color = object->colorAttachmentIds[0];
    ASSERT_TRUE(object->resize(128, 128));
    EXPECT_GL_CLEAN("resize");
    EXPECT_EQ(object->levelCount, 8);
    EXPECT_EQ(object->colorAttachmentIds[0], color);
    EXPECT_EQ(object->renderLayer(), 4);
    EXPECT_EQ(object->renderLevel(), 5);
    // Drawn at the selection after the resize: face 4 of level 5 is 4 x 4.
    clearInto(*object, 0.6f);
    EXPECT_NEAR(redOfEveryLayer(*object, 0, 5)[4], 0.6f, tolerance);
    EXPECT_LT(redOfEveryLayer(*object, 0, 5)[3], 0.5f);

    const std::unique_ptr<FramebufferObject> array =
        build("rgba=8t depth=24t target=3d layers=3 levels=2 samples=4", 16, 16);
    ASSERT_TRUE(array->resize(40, 24));
    array->setRenderLayer(2);
    clearInto(*array, 0.8f);
    array->resolveMultisample(); // the raw texture is read below
    EXPECT_NEAR(redOfEveryLayer(*array, 0, 0)[2], 0.8f, tolerance);
    EXPECT_NEAR(middleOf(GL_TEXTURE_3D, array->colorAttachmentIds[0], 2, 0, 40, 24)[0], 0.8f,
                tolerance);
}

// ---------------------------------------------------------------------------------------------
// Every layer at once: ES 3.2's geometry shaders choose the layer with gl_Layer

constexpr char fullScreenVertexShader[] = R"(#version 320 es
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.25, 1.0); }
)";
constexpr char everyLayerGeometryShader[] = R"(#version 320 es
layout(triangles) in;
layout(triangle_strip, max_vertices = 36) out;
uniform highp int layers;
flat out highp int layer;
void main() {
    for (int l = 0; l < layers; ++l) {
        for (int v = 0; v < 3; ++v) {
            gl_Layer = l;
            layer = l;
            gl_Position = gl_in[v].gl_Position;
            EmitVertex();
        }
        EndPrimitive();
    }
}
)";
constexpr char layerFragmentShader[] = R"(#version 320 es
precision highp float;
uniform highp int layers;
flat in highp int layer;
out vec4 color;
void main() { color = vec4(float(layer + 1) / float(layers + 1), 0.0, 0.0, 1.0); }
)";

#define ALL_REFUSED(why)                                                                           \
    "ERROR: FramebufferObject::setRenderLayer - all layers refused: " why "; nothing changed\n"

class AllLayers : public OpenGLESTargetsTest, public testing::WithParamInterface<LayerCase> {};

TEST_P(AllLayers, OneDrawReachesEveryLayerFromES32On) {
    const LayerCase& c = GetParam();
    if (refusesCubeMapArray(c.mode)) {
        return;
    }
    const std::unique_ptr<FramebufferObject> object = build(c.mode);
    quorlith::StdoutCapture capture;
    object->setRenderLayer(FramebufferObject::allLayers);
    if (testgl::esVersion() < 32) {
        // No layered attachment before ES 3.2: refused, and the layer stays the one selected.
        EXPECT_EQ(capture.finish(), ALL_REFUSED("this GL cannot attach every layer at once "
                                                "(OpenGL ES 3.2)"));
        EXPECT_EQ(object->renderLayer(), 0);
        clearInto(*object, 0.9f);
        EXPECT_NEAR(redOfEveryLayer(*object, 0, 0)[0], 0.9f, tolerance);
        EXPECT_LT(redOfEveryLayer(*object, 0, 0)[1], 0.5f);
        return;
    }
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(object->renderLayer(), FramebufferObject::allLayers);

    const GLuint program = glCreateProgram();
    const GLuint shaders[] = {testgl::compile(GL_VERTEX_SHADER, fullScreenVertexShader),
                              testgl::compile(GL_GEOMETRY_SHADER, everyLayerGeometryShader),
                              testgl::compile(GL_FRAGMENT_SHADER, layerFragmentShader)};
    for (GLuint shader : shaders) {
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    ASSERT_EQ(linked, GL_TRUE) << log;
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);

    object->beginRendering(false);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vertexArray);
    glUniform1i(glGetUniformLocation(program, "layers"), c.layers);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    object->endRendering(false);
    EXPECT_GL_CLEAN("the layered draw");

    const std::vector<float> reds = redOfEveryLayer(*object, 0, 0);
    ASSERT_EQ(static_cast<int>(reds.size()), c.layers);
    for (int layer = 0; layer < c.layers; ++layer) {
        EXPECT_NEAR(reds[static_cast<std::size_t>(layer)], layerValue(layer, c.layers), tolerance)
            << "layer " << layer;
    }
    // One layer again: the next pass reaches only it.
    object->setRenderLayer(1);
    clearInto(*object, 1.0f);
    const std::vector<float> after = redOfEveryLayer(*object, 0, 0);
    EXPECT_NEAR(after[0], layerValue(0, c.layers), tolerance);
    EXPECT_NEAR(after[1], 1.0f, tolerance);
    EXPECT_NEAR(after[2], layerValue(2, c.layers), tolerance);

    glDeleteVertexArrays(1, &vertexArray);
    for (GLuint shader : shaders) {
        glDeleteShader(shader);
    }
    glDeleteProgram(program);
}

INSTANTIATE_TEST_SUITE_P(Targets, AllLayers,
                         testing::Values(LayerCase{"rgba=8t depth=24t target=cube", 6},
                                         LayerCase{"rgba=8t depth=24t target=2darray layers=3", 3},
                                         LayerCase{"rgba=8t target=3d layers=4", 4},
                                         LayerCase{"rgba=8t depth=24t target=cubearray layers=2",
                                                   12}));

// ---------------------------------------------------------------------------------------------
// Refusals: one line each, the selection as it was, no GL error

struct RefusalCase {
    const char* mode;
    int layer; ///< asked of setRenderLayer, or -2 to ask for `level` instead
    int level;
    const char* line;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << '"' << c.mode << "\" layer " << c.layer << " level " << c.level;
}

class SelectionRefusal : public OpenGLESTargetsTest,
                         public testing::WithParamInterface<RefusalCase> {};

TEST_P(SelectionRefusal, PrintsOneLineAndKeepsTheSelection) {
    const RefusalCase& c = GetParam();
    const std::unique_ptr<FramebufferObject> object = build(c.mode);
    quorlith::StdoutCapture capture;
    if (c.layer == -2) {
        object->setRenderLevel(c.level);
    } else {
        object->setRenderLayer(c.layer);
    }
    EXPECT_EQ(capture.finish(), c.line);
    EXPECT_EQ(object->renderLayer(), 0);
    EXPECT_EQ(object->renderLevel(), 0);
}

#define LAYER_REFUSED(layer, count)                                                                \
    "ERROR: FramebufferObject::setRenderLayer - layer " #layer " refused: the layout has " #count  \
    " at this level; nothing changed\n"
#define LEVEL_REFUSED(level, count)                                                                \
    "ERROR: FramebufferObject::setRenderLevel - level " #level " refused: the layout has " #count  \
    " levels; nothing changed\n"

INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionRefusal,
    testing::Values(RefusalCase{"rgba=8t target=cube", 6, 0, LAYER_REFUSED(6, 6)},
                    RefusalCase{"rgba=8t target=2darray layers=3", 3, 0, LAYER_REFUSED(3, 3)},
                    RefusalCase{"rgba=8t depth=24t", 1, 0, LAYER_REFUSED(1, 1)},
                    RefusalCase{"rgba=8t target=2d", FramebufferObject::allLayers, 0,
                                ALL_REFUSED("the layout has one layer")},
                    RefusalCase{"rgba=8t depth=24 target=cube", FramebufferObject::allLayers, 0,
                                ALL_REFUSED("a depth renderbuffer has one layer")},
                    RefusalCase{"rgba=8t depth=24t target=cube samples=4",
                                FramebufferObject::allLayers, 0,
                                ALL_REFUSED("layered multisampling is not offered")},
                    RefusalCase{"rgba=8t target=2d levels=3", -2, 3, LEVEL_REFUSED(3, 3)}));

// A cube of a size that is not square builds nothing, with one line; a cube-map array builds
// only where the context has them.
TEST_F(OpenGLESTargetsTest, RefusedLayoutsBuildNothingAndSaySo) {
    FramebufferObject object("rgba=8t depth=24t target=cube");
    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object.initialize(2 * size, size));
    EXPECT_EQ(capture.finish(), "ERROR: FramebufferObject::initialize - a cube map layout needs a "
                                "square size, not 64 x 32; nothing built\n");
    EXPECT_FALSE(object.initialized);
    EXPECT_EQ(object.framebufferId, 0u);
    // Where the context has cube-map arrays, EveryLayer and AllLayers build them.
    refusesCubeMapArray("rgba=8t target=cubearray layers=2");
}

// ---------------------------------------------------------------------------------------------
// Per-attachment formats

using testgl::Program;

constexpr char wholeTargetVertexShader[] = R"(#version 300 es
uniform float depth;
const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], depth, 1.0); }
)";

constexpr char gBufferShader[] = R"(#version 300 es
precision highp float;
uniform vec4 values[4];
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(location = 2) out vec4 out2;
layout(location = 3) out vec4 out3;
void main() { out0 = values[0]; out1 = values[1]; out2 = values[2]; out3 = values[3]; }
)";

// Values an 8-bit attachment would clamp, attachments 1..3 would lose if they had attachment 0's
// format, and the clear would leave if a draw buffer were missing.
const std::array<float, 4> gBufferValues[4] = {{0.25f, 0.5f, 0.75f, 1.0f},
                                               {-1.5f, 2.5f, 1000.0f, 0.5f},
                                               {-1.5f, 0.0f, 0.0f, 0.0f},
                                               {2.5f, 1000.0f, 0.0f, 0.0f}};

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

void expectColor(const std::array<float, 4>& actual, const std::array<float, 4>& wanted,
                 float within, const std::string& where) {
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(actual[c], wanted[c], within) << where << ", channel " << c;
    }
}

class GBuffer : public OpenGLESTargetsTest, public testing::WithParamInterface<const char*> {};

TEST_P(GBuffer, EveryAttachmentHasItsFormatAndItsOwnUnclampedDrawing) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam());
    const GLenum formats[] = {GL_RGBA8, GL_RGBA16F, GL_R32F, GL_RG16F};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(object->layout().colors[index].internalFormat, formats[index]) << index;
    }
    const Program program(wholeTargetVertexShader, gBufferShader);
    object->beginRendering(false);
    glClearColor(0.125f, 0.125f, 0.125f, 0.125f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program.use();
    glUniform4fv(program.uniform("values"), 4, gBufferValues[0].data());
    draw(program, true);
    object->endRendering(false);
    EXPECT_GL_CLEAN("drawing");
    // What each format keeps of the values drawn: 8 bits clamp, R and RG formats read 0 and 1
    // for the channels they lack.
    expectColor(bytePixel(*object, 0, 4, 4), gBufferValues[0], 1.5f / 255, "attachment 0");
    expectColor(floatPixel(*object, 1, 4, 4), gBufferValues[1], 0.0f, "attachment 1");
    expectColor(floatPixel(*object, 2, 4, 4), {-1.5f, 0, 0, 1}, 0.0f, "attachment 2");
    expectColor(floatPixel(*object, 3, size - 2, size - 2), {2.5f, 1000.0f, 0, 1}, 0.0f,
                "attachment 3");
}

INSTANTIATE_TEST_SUITE_P(Layouts, GBuffer,
                         testing::Values("colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t",
                                         "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t samples=4",
                                         "colors=rgba8,rgba16f,r32f,rg16f depth=24 stencil",
                                         "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t "
                                         "target=2darray layers=2"));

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

    const Program program(wholeTargetVertexShader, gBufferShader);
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
