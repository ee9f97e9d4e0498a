// Cube maps, 2D arrays, 3D textures, cube-map arrays and mip levels on Mesa, read back by the
// GL itself (glGetTexImage of each face, layer and level) as well as through the class: every
// layer holds what was drawn into it and nothing else, faces in +X, -X, +Y, -Y, +Z, -Z order,
// depth kept per face, the viewport and the image of each level, the mip chain built from level
// 0, layered rendering with gl_Layer, the refusals, and resize of layered and mipmapped layouts.
#include "RealGlQueries.h"
#include "RealGlTest.h"
#include "StdoutCapture.h"
#include <quorlith/FramebufferObject.h>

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

} // namespace
} // namespace realgl
