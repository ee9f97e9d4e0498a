// Cube maps, 2D arrays, 3D textures, cube-map arrays and mip levels on Mesa, read back by the
// GL itself (glGetTexImage of each face, layer and level) as well as through the class: every
// layer holds what was drawn into it and nothing else, faces in +X, -X, +Y, -Y, +Z, -Z order,
// depth kept per face, the viewport and the image of each level, the mip chain built from level
// 0, layered rendering with gl_Layer, the refusals, and resize of layered and mipmapped layouts.
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

// After the GL header that RealGlQueries.h brings.
#include "GlslProgram.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace realgl {
namespace {

constexpr int size = 32;
constexpr float tolerance = 0.02f;

// The red channel each layer is cleared to: distinct, and never 0 (what a fresh image may hold).
float layerValue(int layer, int layers) {
    return static_cast<float>(layer + 1) / static_cast<float>(layers + 1);
}

// One image of a texture as the GL holds it, RGBA or depth floats: a cube face, all layers of a
// layered texture (layer after layer), or a level of a 2D one.
std::vector<float> textureImage(GLenum bindTarget, GLenum imageTarget, GLuint name, int level,
                                GLenum format) {
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindTexture(bindTarget, name);
    GLint w = 0;
    GLint h = 0;
    GLint d = 1;
    glGetTexLevelParameteriv(imageTarget, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(imageTarget, level, GL_TEXTURE_HEIGHT, &h);
    if (bindTarget != GL_TEXTURE_CUBE_MAP && bindTarget != GL_TEXTURE_2D &&
        bindTarget != GL_TEXTURE_RECTANGLE_ARB) {
        glGetTexLevelParameteriv(imageTarget, level, GL_TEXTURE_DEPTH, &d);
    }
    const std::size_t channels = format == GL_RGBA ? 4 : 1;
    std::vector<float> pixels(channels * static_cast<std::size_t>(w * h * d));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(imageTarget, level, format, GL_FLOAT, pixels.data());
    glPopClientAttrib();
    glPopAttrib();
    return pixels;
}

// The red channel of layer `layer` of a texture of `layers` layers of `w` x `h` texels, at the
// middle of the layer (a cube face is read on its own: layer 0 of one).
float redAt(const std::vector<float>& pixels, int w, int h, int layer) {
    const std::size_t at = 4 * (static_cast<std::size_t>(layer * w * h) +
                                static_cast<std::size_t>((h / 2) * w + w / 2));
    return pixels.at(at);
}

// Red of every layer of color attachment `index`, as the GL holds it.
std::vector<float> redOfEveryLayer(const FramebufferObject& object, int index, int level) {
    const GLuint name = object.colorAttachmentIds[index];
    const int w = object.levelWidth(level);
    const int h = object.levelHeight(level);
    std::vector<float> reds;
    if (object.textureTarget == GL_TEXTURE_CUBE_MAP) {
        for (GLenum face = 0; face < 6; ++face) {
            reds.push_back(
                redAt(textureImage(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, name,
                                   level, GL_RGBA),
                      w, h, 0));
        }
        return reds;
    }
    const std::vector<float> pixels =
        textureImage(object.textureTarget, object.textureTarget, name, level, GL_RGBA);
    const int layers = static_cast<int>(pixels.size() / (4 * static_cast<std::size_t>(w * h)));
    for (int layer = 0; layer < layers; ++layer) {
        reds.push_back(redAt(pixels, w, h, layer));
    }
    return reds;
}

std::unique_ptr<FramebufferObject> build(const std::string& mode, int w = size, int h = size) {
    auto object = std::make_unique<FramebufferObject>(mode.c_str());
    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object->initialize(w, h));
    EXPECT_EQ(capture.finish(), "") << mode;
    EXPECT_TRUE(object->isComplete()) << mode << std::hex << " status 0x" << object->status();
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR)) << mode;
    return object;
}

void clearInto(FramebufferObject& object, float red, float depth = 1.0f) {
    static const GLenum buffers[] = {GL_COLOR_ATTACHMENT0_EXT, GL_COLOR_ATTACHMENT1_EXT};
    object.beginRendering(false);
    if (object.hasColor) {
        glDrawBuffers(std::min(object.colorAttachmentCount, 2), buffers);
    }
    glClearColor(red, 0.0f, 0.0f, 1.0f);
    glClearDepth(depth);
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

class EveryLayer : public RealGlTest, public testing::WithParamInterface<LayerCase> {};

// Always drawing into layer 0, the wrong face order, an attachment left from the previous
// selection or a clear reaching a neighbour all leave some layer with another layer's value.
TEST_P(EveryLayer, HoldsWhatWasDrawnIntoItAndNothingElse) {
    const LayerCase& c = GetParam();
    const std::unique_ptr<FramebufferObject> object = build(c.mode);
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        EXPECT_EQ(object->renderLayer(), layer);
        clearInto(*object, layerValue(layer, c.layers));
    }
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));

    // Through the class: each read reads its selected layer (resolved first when multisampled).
    std::vector<float> pixels(4 * size * size);
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        for (int index = 0; index < object->colorAttachmentCount; ++index) {
            ASSERT_TRUE(object->readColorAttachment(index, GL_RGBA, GL_FLOAT, pixels.data()));
            EXPECT_NEAR(redAt(pixels, size, size, 0), layerValue(layer, c.layers), tolerance)
                << "color " << index << " layer " << layer << " read through the class";
        }
    }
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
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, EveryLayer,
    testing::Values(LayerCase{"rgba=8t depth=24t target=cube", 6},
                    LayerCase{"rgba=2x8t depth=24t stencil=t target=cube", 6},
                    LayerCase{"rgba=8t target=2darray layers=4", 4},
                    LayerCase{"rgba=8t depth=24t target=2darray layers=3", 3},
                    LayerCase{"rgba=16t depth=24 target=3d layers=5", 5},
                    LayerCase{"rgba=8t depth=24t target=3d layers=4", 4},
                    LayerCase{"rgba=8t depth=24t target=cubearray layers=2", 12},
                    // One layer at a time through the multisample framebuffer, resolved into
                    // the layer selected when it was drawn.
                    LayerCase{"rgba=8t depth=24t target=cube samples=4", 6},
                    LayerCase{"rgba=8t target=2darray layers=3 samples=4", 3}));

// ---------------------------------------------------------------------------------------------
// Depth per face

class DepthLayers : public RealGlTest, public testing::WithParamInterface<const char*> {};

// A depth image shared by all faces would hold the last face's depth on every face.
TEST_P(DepthLayers, EachFaceKeepsItsOwnDepth) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam());
    const int layers = object->textureTarget == GL_TEXTURE_CUBE_MAP ? 6 : object->layerCount;
    const auto depthOf = [](int layer) { return 0.1f + 0.12f * static_cast<float>(layer); };
    for (int layer = 0; layer < layers; ++layer) {
        object->setRenderLayer(layer);
        clearInto(*object, 0.5f, depthOf(layer));
    }
    std::vector<float> depth(size * size);
    for (int layer = 0; layer < layers; ++layer) {
        object->setRenderLayer(layer);
        ASSERT_TRUE(object->readDepthAttachment(GL_FLOAT, depth.data()));
        EXPECT_NEAR(depth[size * size / 2 + size / 2], depthOf(layer), 0.01f) << "layer " << layer;
    }
    // As the GL holds the depth texture: a cube face by face, an array (a 3D layout's depth
    // among them) layer after layer.
    const GLenum depthTarget =
        object->textureTarget == GL_TEXTURE_3D ? GL_TEXTURE_2D_ARRAY : object->textureTarget;
    for (int layer = 0; layer < layers; ++layer) {
        const std::vector<float> image =
            depthTarget == GL_TEXTURE_CUBE_MAP
                ? textureImage(depthTarget, GL_TEXTURE_CUBE_MAP_POSITIVE_X + layer,
                               object->depthStencilId, 0, GL_DEPTH_COMPONENT)
                : textureImage(depthTarget, depthTarget, object->depthStencilId, 0,
                               GL_DEPTH_COMPONENT);
        const std::size_t layerStart =
            depthTarget == GL_TEXTURE_CUBE_MAP ? 0 : static_cast<std::size_t>(layer * size * size);
        EXPECT_NEAR(image.at(layerStart + size * size / 2 + size / 2), depthOf(layer), 0.01f)
            << "layer " << layer << " in the texture";
    }
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Targets, DepthLayers,
                         testing::Values("rgba=8t depth=24t target=cube", "depth=24t target=cube",
                                         "rgba=8t depth=24t stencil=t target=cube",
                                         "rgba=8t depth=32t target=2darray layers=3",
                                         "rgba=8t depth=24t target=3d layers=4"));

// ---------------------------------------------------------------------------------------------
// Mip levels

class Levels : public RealGlTest {};

TEST_F(Levels, EachLevelIsDrawnAtItsSizeAndAlone) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=2d levels=7", 64, 64);
    EXPECT_EQ(object->levelCount, 7);
    for (int level = 0; level < 7; ++level) {
        EXPECT_EQ(textureLevelParameter(GL_TEXTURE_2D, object->colorAttachmentIds[0], level,
                                        GL_TEXTURE_WIDTH),
                  64 >> level);
    }
    for (int level = 0; level < 7; ++level) {
        object->setRenderLevel(level);
        clearInto(*object, layerValue(level, 7));
    }
    glViewport(3, 4, 50, 60);
    object->setRenderLevel(2);
    object->beginRendering(false);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 16, 16}));
    object->endRendering(false);
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{3, 4, 50, 60}));

    for (int level = 0; level < 7; ++level) {
        const int w = 64 >> level;
        EXPECT_NEAR(redAt(textureImage(GL_TEXTURE_2D, GL_TEXTURE_2D, object->colorAttachmentIds[0],
                                       level, GL_RGBA),
                          w, w, 0),
                    layerValue(level, 7), tolerance)
            << "level " << level;
        // The read of a level is that level's size: a 2 x 2 read of level 5 leaves the rest.
        object->setRenderLevel(level);
        std::vector<float> pixels(4 * 64 * 64 + 4, -1.0f);
        ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, GL_FLOAT, pixels.data()));
        EXPECT_NEAR(pixels[0], layerValue(level, 7), tolerance) << "level " << level;
        EXPECT_EQ(pixels[4 * static_cast<std::size_t>(w * w)], -1.0f) << "level " << level;
    }
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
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
        EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(integerState(object->textureTarget == GL_TEXTURE_CUBE_MAP
                                   ? GL_TEXTURE_BINDING_CUBE_MAP
                                   : GL_TEXTURE_BINDING_2D),
                  static_cast<GLint>(own));

        for (int face = 0; face < faces; ++face) {
            const GLenum image = faces == 6 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            const std::vector<float> top = textureImage(object->textureTarget, image,
                                                        object->colorAttachmentIds[0], 6, GL_RGBA);
            ASSERT_EQ(top.size(), 4u);
            EXPECT_NEAR(top[0], 0.5f, 0.03f) << "face " << face;
            EXPECT_NEAR(top[1], 0.0f, 0.03f) << "face " << face;
            EXPECT_NEAR(top[2], 0.5f, 0.03f) << "face " << face;
            // Level 1 keeps the halves: red on the left, blue on the right.
            const std::vector<float> one = textureImage(object->textureTarget, image,
                                                        object->colorAttachmentIds[0], 1, GL_RGBA);
            EXPECT_NEAR(one[4 * (16 * 32 + 2)], 1.0f, 0.03f) << "face " << face;
            EXPECT_NEAR(one[4 * (16 * 32 + 29) + 2], 1.0f, 0.03f) << "face " << face;
        }
        glBindTexture(object->textureTarget, object->colorAttachmentIds[0]);
        GLint base = -1;
        GLint max = -1;
        glGetTexParameteriv(object->textureTarget, GL_TEXTURE_BASE_LEVEL, &base);
        glGetTexParameteriv(object->textureTarget, GL_TEXTURE_MAX_LEVEL, &max);
        EXPECT_EQ(base, 0);
        EXPECT_EQ(max, 6);
        glBindTexture(object->textureTarget, 0);
        glDeleteTextures(1, &own);
    }
}

// ---------------------------------------------------------------------------------------------
// Every layer in one pass: a geometry shader sends one triangle to each layer with gl_Layer.

using testgl::compile;

constexpr char fullScreenVertexShader[] = R"(#version 330 core
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.25, 1.0); }
)";
constexpr char everyLayerGeometryShader[] = R"(#version 330 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 36) out;
uniform int layers;
flat out int layer;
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
constexpr char layerFragmentShader[] = R"(#version 330 core
uniform int layers;
flat in int layer;
out vec4 color;
void main() { color = vec4(float(layer + 1) / float(layers + 1), 0.0, 0.0, 1.0); }
)";

class AllLayers : public RealGlTest, public testing::WithParamInterface<LayerCase> {};

TEST_P(AllLayers, OneDrawReachesEveryLayer) {
    const LayerCase& c = GetParam();
    const std::unique_ptr<FramebufferObject> object = build(c.mode);
    const GLuint program = glCreateProgram();
    const GLuint shaders[] = {compile(GL_VERTEX_SHADER, fullScreenVertexShader),
                              compile(GL_GEOMETRY_SHADER, everyLayerGeometryShader),
                              compile(GL_FRAGMENT_SHADER, layerFragmentShader)};
    for (GLuint shader : shaders) {
        glAttachShader(program, shader);
    }
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE);

    quorlith::StdoutCapture capture;
    object->setRenderLayer(FramebufferObject::allLayers);
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(object->renderLayer(), FramebufferObject::allLayers);
    object->beginRendering(false);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE_EXT));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "layers"), c.layers);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    object->endRendering(false);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));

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
// Refusals: one line each, and the selection as it was.

struct RefusalCase {
    const char* mode;
    int layer; ///< asked of setRenderLayer, or -2 to ask for `level` instead
    int level;
    const char* line;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
    return out << '"' << c.mode << "\" layer " << c.layer << " level " << c.level;
}

class SelectionRefusal : public RealGlTest, public testing::WithParamInterface<RefusalCase> {};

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
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

#define LAYER_REFUSED(layer, count)                                                                \
    "ERROR: FramebufferObject::setRenderLayer - layer " #layer " refused: the layout has " #count  \
    " at this level; nothing changed\n"
#define ALL_REFUSED(why)                                                                           \
    "ERROR: FramebufferObject::setRenderLayer - all layers refused: " why "; nothing changed\n"
#define LEVEL_REFUSED(level, count)                                                                \
    "ERROR: FramebufferObject::setRenderLevel - level " #level " refused: the layout has " #count  \
    " levels; nothing changed\n"

INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionRefusal,
    testing::Values(RefusalCase{"rgba=8t target=cube", 6, 0, LAYER_REFUSED(6, 6)},
                    RefusalCase{"rgba=8t target=cube", -3, 0, LAYER_REFUSED(-3, 6)},
                    RefusalCase{"rgba=8t target=2darray layers=3", 3, 0, LAYER_REFUSED(3, 3)},
                    RefusalCase{"rgba=8t target=cubearray layers=2", 12, 0, LAYER_REFUSED(12, 12)},
                    RefusalCase{"rgba=8t depth=24t", 1, 0, LAYER_REFUSED(1, 1)},
                    RefusalCase{"rgba=8t target=2d", 1, 0, LAYER_REFUSED(1, 1)},
                    RefusalCase{"rgba=8t target=2d", FramebufferObject::allLayers, 0,
                                ALL_REFUSED("the layout has one layer")},
                    RefusalCase{"rgba=8t depth=24 target=cube", FramebufferObject::allLayers, 0,
                                ALL_REFUSED("a depth renderbuffer has one layer")},
                    RefusalCase{"rgba=8t depth=24t target=cube samples=4",
                                FramebufferObject::allLayers, 0,
                                ALL_REFUSED("layered multisampling is not offered")},
                    RefusalCase{"rgba=8t target=2d levels=3", -2, 3, LEVEL_REFUSED(3, 3)},
                    RefusalCase{"rgba=8t target=2d levels=3", -2, -1, LEVEL_REFUSED(-1, 3)},
                    RefusalCase{"rgba=8t depth=24t", -2, 1, LEVEL_REFUSED(1, 1)}));

// A 3D texture has fewer slices at each level: a slice that does not exist at the new level
// refuses the level, and a level's missing slices refuse the layer.
TEST_F(Levels, ThreeDimensionalSlicesHalveWithTheLevel) {
    const std::unique_ptr<FramebufferObject> object = build("rgba=8t target=3d layers=8 levels=3");
    EXPECT_EQ(object->levelCount, 3);
    object->setRenderLayer(5);
    quorlith::StdoutCapture capture;
    object->setRenderLevel(2); // two slices there
    EXPECT_EQ(capture.finish(), LEVEL_REFUSED(2, 3));
    object->setRenderLayer(1);
    object->setRenderLevel(2);
    EXPECT_EQ(object->renderLevel(), 2);
    clearInto(*object, 0.75f);
    const std::vector<float> reds = redOfEveryLayer(*object, 0, 2);
    ASSERT_EQ(reds.size(), 2u);
    EXPECT_NEAR(reds[1], 0.75f, tolerance);
    EXPECT_LT(reds[0], 0.5f);
}

// ---------------------------------------------------------------------------------------------
// What a build says about layers and levels it cannot make as asked.

struct BuildLineCase {
    const char* mode;
    int width;
    int height;
    const char* line;
    bool built;
    int layers;
    int levels;
};

std::ostream& operator<<(std::ostream& out, const BuildLineCase& c) {
    return out << '"' << c.mode << "\" at " << c.width << " x " << c.height;
}

class BuildLine : public RealGlTest, public testing::WithParamInterface<BuildLineCase> {};

TEST_P(BuildLine, PrintsOneLineAndBuildsWhatItCan) {
    const BuildLineCase& c = GetParam();
    FramebufferObject object(c.mode);
    quorlith::StdoutCapture capture;
    EXPECT_EQ(object.initialize(c.width, c.height), c.built);
    EXPECT_EQ(capture.finish(), c.line);
    EXPECT_EQ(object.initialized, c.built);
    EXPECT_EQ(object.framebufferId != 0, c.built);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    if (c.built) {
        EXPECT_TRUE(object.isComplete());
        EXPECT_EQ(object.layerCount, c.layers);
        EXPECT_EQ(object.levelCount, c.levels);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BuildLine,
    testing::Values(
        BuildLineCase{"rgba=8t depth=24t target=cube", 64, 32,
                      "ERROR: FramebufferObject::initialize - a cube map layout needs a square "
                      "size, not 64 x 32; nothing built\n",
                      false, 1, 1},
        BuildLineCase{"rgba=8t target=cubearray layers=2", 16, 32,
                      "ERROR: FramebufferObject::initialize - a cube map layout needs a square "
                      "size, not 16 x 32; nothing built\n",
                      false, 1, 1},
        BuildLineCase{"rgba=8t depth=24t levels=4", 64, 64,
                      "WARNING: FramebufferObject::initialize - rectangle textures have one "
                      "level; levels ignored\n",
                      true, 1, 1},
        // Renderbuffers have no levels to ignore.
        BuildLineCase{"rgba=8 depth=24 levels=4", 64, 64, "", true, 1, 1},
        BuildLineCase{"rgba=8 depth=24 target=2d levels=all", 64, 64, "", true, 1, 1},
        BuildLineCase{"rgba=8t target=2d levels=9", 64, 32,
                      "WARNING: FramebufferObject::initialize - 64 x 32 has 7 mip levels. Reset "
                      "number of levels!\n",
                      true, 1, 7},
        BuildLineCase{"rgba=8t target=2d levels=all", 64, 32, "", true, 1, 7},
        BuildLineCase{"rgba=8t target=3d layers=256 levels=all", 16, 16, "", true, 256, 9},
        BuildLineCase{"rgba=8t target=2d layers=4", 32, 32,
                      "WARNING: FramebufferObject::initialize - layers=4 needs target=2darray, 3d "
                      "or cubearray; one layer made\n",
                      true, 1, 1},
        BuildLineCase{"rgba=8t target=cube layers=2", 32, 32,
                      "WARNING: FramebufferObject::initialize - layers=2 needs target=2darray, 3d "
                      "or cubearray; one layer made\n",
                      true, 1, 1}));

TEST(LayerLimit, LayersAboveTheGlsLimitAreLowered) {
    testgl::resetState();
    const GLint limit = integerState(GL_MAX_ARRAY_TEXTURE_LAYERS);
    ASSERT_GT(limit, 12);
    FramebufferObject object("rgba=8t target=cubearray layers=99999999");
    quorlith::StdoutCapture capture;
    ASSERT_TRUE(object.initialize(4, 4));
    EXPECT_EQ(capture.finish(), "WARNING: FramebufferObject::initialize - this machine only "
                                "supports up to " +
                                    std::to_string(limit / 6) +
                                    " layers. Reset number of layers!\n");
    EXPECT_EQ(object.layerCount, limit / 6);
    EXPECT_TRUE(object.isComplete());
    testgl::resetState();
}

// ---------------------------------------------------------------------------------------------
// Binding: the whole texture on its own target, enabled where fixed-function texturing has an
// enable for it (cube maps and 3D textures), only bound where it has none (arrays).

struct BindCase {
    const char* mode;
    GLenum colorBinding;
    GLenum depthBinding; ///< a 3D layout's depth is a 2D array
    bool enabled;
};

std::ostream& operator<<(std::ostream& out, const BindCase& c) {
    return out << '"' << c.mode << '"';
}

class Binding : public RealGlTest, public testing::WithParamInterface<BindCase> {};

TEST_P(Binding, BindsTheWholeTextureOnItsTarget) {
    const BindCase& c = GetParam();
    const std::unique_ptr<FramebufferObject> object = build(c.mode);
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT);
    object->bindColorTexture(0);
    EXPECT_EQ(integerState(c.colorBinding), static_cast<GLint>(object->colorAttachmentIds[0]));
    // glIsEnabled of an array target is itself an error in a compatibility context.
    if (c.enabled) {
        EXPECT_EQ(glIsEnabled(object->textureTarget), GL_TRUE);
    }
    object->bindDepthTexture();
    EXPECT_EQ(integerState(c.depthBinding), static_cast<GLint>(object->depthStencilId));
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    glPopAttrib();
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Binding,
    testing::Values(BindCase{"rgba=8t depth=24t target=cube", GL_TEXTURE_BINDING_CUBE_MAP,
                             GL_TEXTURE_BINDING_CUBE_MAP, true},
                    BindCase{"rgba=8t depth=24t target=2darray layers=2",
                             GL_TEXTURE_BINDING_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, false},
                    BindCase{"rgba=8t depth=24t target=3d layers=2", GL_TEXTURE_BINDING_3D,
                             GL_TEXTURE_BINDING_2D_ARRAY, true},
                    BindCase{"rgba=8t depth=24t target=cubearray layers=1",
                             GL_TEXTURE_BINDING_CUBE_MAP_ARRAY, GL_TEXTURE_BINDING_CUBE_MAP_ARRAY,
                             false}));

// ---------------------------------------------------------------------------------------------
// Resizing layered and mipmapped layouts

TEST_F(Levels, ResizeKeepsNamesLayersAndTheSelectionAndFollowsTheChain) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=cube levels=all", 32, 32);
    EXPECT_EQ(object->levelCount, 6);
    object->setRenderLayer(4);
    object->setRenderLevel(5);
    const GLuint color = object->colorAttachmentIds[0];
    const GLuint depth = object->depthStencilId;

    quorlith::StdoutCapture capture;
    EXPECT_FALSE(object->resize(64, 32));
    EXPECT_EQ(capture.finish(), "ERROR: FramebufferObject::resize - 64 x 32 is not square, as a "
                                "cube map layout needs; nothing changed\n");
    EXPECT_EQ(object->width(), 32u);

    ASSERT_TRUE(object->resize(128, 128));
    EXPECT_EQ(object->levelCount, 8);
    EXPECT_EQ(object->colorAttachmentIds[0], color);
    EXPECT_EQ(object->depthStencilId, depth);
    EXPECT_EQ(object->renderLayer(), 4);
    EXPECT_EQ(object->renderLevel(), 5);
    // Each face of each level, color and depth: a cube's images are its faces'.
    const auto faceWidth = [](GLuint name, int face, int level) {
        GLint value = -1;
        glPushAttrib(GL_TEXTURE_BIT);
        glBindTexture(GL_TEXTURE_CUBE_MAP, name);
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level,
                                 GL_TEXTURE_WIDTH, &value);
        glPopAttrib();
        return value;
    };
    for (int level = 0; level < 8; ++level) {
        for (int face = 0; face < 6; ++face) {
            EXPECT_EQ(faceWidth(color, face, level), 128 >> level) << face << " " << level;
            EXPECT_EQ(faceWidth(depth, face, level), 128 >> level) << face << " " << level;
        }
    }
    // Drawn at the selection after the resize: face 4 of level 5 is 4 x 4.
    clearInto(*object, 0.6f);
    EXPECT_NEAR(redOfEveryLayer(*object, 0, 5)[4], 0.6f, tolerance);

    // Smaller: the chain shortens and the level is clamped to its last.
    ASSERT_TRUE(object->resize(8, 8));
    EXPECT_EQ(object->levelCount, 4);
    EXPECT_EQ(object->renderLevel(), 3);
    clearInto(*object, 0.3f);
    EXPECT_NEAR(redOfEveryLayer(*object, 0, 3)[4], 0.3f, tolerance);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Levels, ResizeGivesEveryLayerOfAnArrayTheNewSize) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=3d layers=3 levels=2 samples=4", 16, 16);
    ASSERT_TRUE(object->resize(40, 24));
    for (const auto& [target, name] : {std::pair{GL_TEXTURE_3D, object->colorAttachmentIds[0]},
                                       {GL_TEXTURE_2D_ARRAY, object->depthStencilId}}) {
        EXPECT_EQ(textureLevelParameter(target, name, 0, GL_TEXTURE_WIDTH), 40);
        EXPECT_EQ(textureLevelParameter(target, name, 1, GL_TEXTURE_HEIGHT), 12);
        EXPECT_EQ(textureLevelParameter(target, name, 0, GL_TEXTURE_DEPTH), 3);
    }
    object->setRenderLayer(2);
    clearInto(*object, 0.8f);
    object->resolveMultisample(); // the raw texture is read below
    const std::vector<float> reds = redOfEveryLayer(*object, 0, 0);
    EXPECT_NEAR(reds[2], 0.8f, tolerance);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace realgl
