// Cube maps, 2D arrays, 3D textures, cube-map arrays, mip levels and per-attachment formats in
// whichever context the program that compiles this file makes (see TargetChecks.h): every
// layer holds what was drawn into it and nothing else, faces in +X, -X, +Y, -Y, +Z, -Z order,
// depth kept per face, the viewport, size and image of each level, the mip chain built from level
// 0, one draw reaching every layer through gl_Layer (or its refusal), the refusals of a selection
// and of a build, resize of layered and mipmapped layouts, and G-buffers whose every attachment
// keeps its own format and its own unclamped drawing. Each suite is instantiated here with the
// layouts every kind of context builds alike; a program adds the rows only its context has.
#include "TargetChecks.h"

// After the GL header that the class's header brings.
#include "GlslProgram.h"
#include "StdoutCapture.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace targets {

void TargetCheckTest::SetUp() {
    resetContext();
}

void TargetCheckTest::TearDown() {
    EXPECT_GL_CLEAN("the test");
    resetContext();
}

float layerValue(int layer, int layers) {
    return static_cast<float>(layer + 1) / static_cast<float>(layers + 1);
}

std::unique_ptr<FramebufferObject> build(const std::string& mode, int w, int h) {
    auto object = std::make_unique<FramebufferObject>(mode.c_str());
    quorlith::StdoutCapture capture;
    EXPECT_TRUE(object->initialize(w, h));
    EXPECT_EQ(capture.finish(), "") << mode;
    EXPECT_EQ(FramebufferObject::currentContextKind(), contextKind()) << mode;
    EXPECT_EQ(object->usesOpenGLES(), contextKind() == quorlith::ContextKind::openGLES) << mode;
    EXPECT_EQ(object->usesCoreProfile(), contextKind() == quorlith::ContextKind::core) << mode;
    EXPECT_TRUE(object->isComplete()) << mode << std::hex << " status 0x" << object->status();
    EXPECT_GL_CLEAN("initialize " + mode);
    return object;
}

void clearInto(FramebufferObject& object, float red, float depth) {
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

std::vector<float> redOfEveryLayer(const FramebufferObject& object, int index, int level) {
    const GLenum target = object.textureTarget;
    const GLuint name = object.colorAttachmentIds[index];
    const int layers = target == GL_TEXTURE_CUBE_MAP         ? 6
                       : target == GL_TEXTURE_CUBE_MAP_ARRAY ? 6 * object.layerCount
                       : target == GL_TEXTURE_3D ? std::max(1, object.layerCount >> level)
                                                 : object.layerCount;
    // The GL's own count, where it answers, so that a texture with layers the object does not
    // know of shows too.
    if (target != GL_TEXTURE_CUBE_MAP && target != GL_TEXTURE_2D) {
        if (const std::optional<GLint> depth =
                levelParameter(target, name, 0, level, GL_TEXTURE_DEPTH)) {
            EXPECT_EQ(*depth, layers) << "layers of the texture at level " << level;
        }
    }
    std::vector<float> reds;
    for (int layer = 0; layer < layers; ++layer) {
        reds.push_back(texel(target, name, layer, level, object.levelWidth(level) / 2,
                             object.levelHeight(level) / 2)[0]);
    }
    return reds;
}

namespace {

std::size_t sizeOf(GLenum type) {
    switch (type) {
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_FLOAT:
    case GL_UNSIGNED_INT:
        return 4;
    default:
        ADD_FAILURE() << "no read type 0x" << std::hex << type;
        return 1;
    }
}

constexpr unsigned char sentinel = 0x7F;

std::array<GLint, 4> viewport() {
    std::array<GLint, 4> value = {};
    glGetIntegerv(GL_VIEWPORT, value.data());
    return value;
}

} // namespace

Readback::Readback(GLenum type, std::size_t texels, std::size_t channels)
    : readType(type), channelCount(channels), channelSize(sizeOf(type)),
      bytes(texels * channels * channelSize, sentinel) {}

float Readback::at(std::size_t texel, std::size_t channel) const {
    const unsigned char* from = &bytes.at((texel * channelCount + channel) * channelSize);
    if (readType == GL_UNSIGNED_BYTE) {
        return static_cast<float>(*from) / 255.0f;
    }
    if (readType == GL_UNSIGNED_INT) {
        GLuint value = 0;
        std::memcpy(&value, from, sizeof value);
        return static_cast<float>(value / 4294967295.0);
    }
    float value = 0;
    std::memcpy(&value, from, sizeof value);
    return value;
}

bool Readback::untouched(std::size_t texel) const {
    const std::size_t begin = texel * channelCount * channelSize;
    return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(begin),
                       bytes.begin() +
                           static_cast<std::ptrdiff_t>(begin + channelCount * channelSize),
                       [](unsigned char byte) { return byte == sentinel; });
}

namespace {

// The query of the texture bound to `target`.
GLenum bindingOf(GLenum target) {
    switch (target) {
    case GL_TEXTURE_CUBE_MAP:
        return GL_TEXTURE_BINDING_CUBE_MAP;
    case GL_TEXTURE_2D_ARRAY:
        return GL_TEXTURE_BINDING_2D_ARRAY;
    case GL_TEXTURE_3D:
        return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP_ARRAY:
        return GL_TEXTURE_BINDING_CUBE_MAP_ARRAY;
    case GL_TEXTURE_RECTANGLE:
        return GL_TEXTURE_BINDING_RECTANGLE;
    default:
        return GL_TEXTURE_BINDING_2D;
    }
}

} // namespace

TextureBinding::TextureBinding(GLenum target, GLuint name) : target(target) {
    glGetIntegerv(bindingOf(target), &previous);
    glBindTexture(target, name);
}

TextureBinding::~TextureBinding() {
    glBindTexture(target, static_cast<GLuint>(previous));
}

void expectColor(const std::array<float, 4>& actual, const std::array<float, 4>& wanted,
                 float within, const std::string& where) {
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(actual[c], wanted[c], within) << where << ", channel " << c;
    }
}

const char gBufferShader[] = R"(
precision highp float;
uniform vec4 values[4];
layout(location = 0) out vec4 out0;
layout(location = 1) out vec4 out1;
layout(location = 2) out vec4 out2;
layout(location = 3) out vec4 out3;
void main() { out0 = values[0]; out1 = values[1]; out2 = values[2]; out3 = values[3]; }
)";

const std::array<float, 4> gBufferValues[4] = {{0.25f, 0.5f, 0.75f, 1.0f},
                                               {-1.5f, 2.5f, 1000.0f, 0.5f},
                                               {-1.5f, 0.0f, 0.0f, 0.0f},
                                               {2.5f, 1000.0f, 0.0f, 0.0f}};

std::ostream& operator<<(std::ostream& out, const LayerCase& c) {
    out << '"' << c.mode << '"';
    if (c.width != size || c.height != size) {
        out << " at " << c.width << " x " << c.height;
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const BuildLineCase& c) {
    return out << '"' << c.mode << "\" at " << c.width << " x " << c.height;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Every layer its own

// Always drawing into layer 0, the wrong face order, an attachment left from the previous
// selection or a clear reaching a neighbour all leave some layer with another layer's value.
TEST_P(EveryLayer, HoldsWhatWasDrawnIntoItAndNothingElse) {
    const LayerCase& c = GetParam();
    if (refuses(c.mode)) {
        return;
    }
    const std::unique_ptr<FramebufferObject> object = build(c.mode, c.width, c.height);
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        EXPECT_EQ(object->renderLayer(), layer);
        clearInto(*object, layerValue(layer, c.layers));
    }
    EXPECT_GL_CLEAN("drawing every layer");

    // Through the class: each read reads its selected layer (resolved first when multisampled),
    // a region of it as well as the whole.
    const auto middle = static_cast<std::size_t>((c.height / 2) * c.width + c.width / 2);
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        for (int index = 0; index < object->colorAttachmentCount; ++index) {
            Readback pixels(colorReadType(), static_cast<std::size_t>(c.width * c.height));
            ASSERT_TRUE(object->readColorAttachment(index, GL_RGBA, pixels.type(), pixels.data()));
            EXPECT_NEAR(pixels.at(middle), layerValue(layer, c.layers), tolerance)
                << "color " << index << " layer " << layer << " read through the class";
            Readback one(colorReadType(), 1);
            ASSERT_TRUE(object->readColorAttachment(index, c.width - 1, 3, 1, 1, GL_RGBA,
                                                    one.type(), one.data()));
            EXPECT_NEAR(one.at(0), layerValue(layer, c.layers), tolerance)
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

INSTANTIATE_TEST_SUITE_P(
    NotSquare, EveryLayer,
    testing::Values(LayerCase{"rgba=8t depth=24t target=2darray layers=3", 3, 64, 48},
                    LayerCase{"rgba=8t depth=24t target=3d layers=4", 4, 64, 48},
                    LayerCase{"rgba=8t depth=24 target=2darray layers=3 samples=4", 3, 64, 48}));

// ---------------------------------------------------------------------------------------------
// Depth per face

// A depth image shared by all faces would hold the last face's depth on every face.
TEST_P(DepthLayers, EachFaceKeepsItsOwnDepth) {
    const LayerCase& c = GetParam();
    const std::unique_ptr<FramebufferObject> object = build(c.mode, c.width, c.height);
    ASSERT_EQ(object->textureTarget == GL_TEXTURE_CUBE_MAP ? 6 : object->layerCount, c.layers);
    const auto depthOf = [](int layer) { return 0.1f + 0.12f * static_cast<float>(layer); };
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        clearInto(*object, 0.5f, depthOf(layer));
    }
    // As the GL holds the depth texture too: a 3D layout's depth is a 2D array.
    const GLenum depthTarget =
        object->textureTarget == GL_TEXTURE_3D ? GL_TEXTURE_2D_ARRAY : object->textureTarget;
    const auto middle = static_cast<std::size_t>((c.height / 2) * c.width + c.width / 2);
    for (int layer = 0; layer < c.layers; ++layer) {
        object->setRenderLayer(layer);
        Readback depth(depthReadType(), static_cast<std::size_t>(c.width * c.height), 1);
        ASSERT_TRUE(object->readDepthAttachment(depth.type(), depth.data()));
        EXPECT_NEAR(depth.at(middle), depthOf(layer), 0.01f) << "layer " << layer;
        EXPECT_NEAR(texel(depthTarget, object->depthStencilId, layer, 0, c.width / 2, c.height / 2,
                          GL_DEPTH_COMPONENT)[0],
                    depthOf(layer), 0.01f)
            << "layer " << layer << " in the texture";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, DepthLayers,
                         testing::Values(LayerCase{"rgba=8t depth=24t target=cube", 6},
                                         LayerCase{"depth=24t target=cube", 6},
                                         LayerCase{"rgba=8t depth=24t stencil=t target=cube", 6},
                                         LayerCase{"rgba=8t depth=24t target=2darray layers=3", 3},
                                         LayerCase{"rgba=8t depth=24t target=3d layers=4", 4}));

// Layers that are not square, where a width and height swapped would show.
INSTANTIATE_TEST_SUITE_P(
    NotSquare, DepthLayers,
    testing::Values(LayerCase{"rgba=8t depth=24t target=2darray layers=3", 3, 64, 48},
                    LayerCase{"rgba=8t depth=24t target=3d layers=4", 4, 64, 48}));

// ---------------------------------------------------------------------------------------------
// Mip levels

using Levels = TargetCheckTest;

TEST_F(Levels, EachLevelIsDrawnAtItsSizeAndAlone) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=2d levels=7", 64, 64);
    const GLuint color = object->colorAttachmentIds[0];
    EXPECT_EQ(object->levelCount, 7);
    for (int level = 0; level < 7; ++level) {
        if (const std::optional<GLint> width =
                levelParameter(GL_TEXTURE_2D, color, 0, level, GL_TEXTURE_WIDTH)) {
            EXPECT_EQ(*width, 64 >> level) << "level " << level;
        }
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
        EXPECT_NEAR(texel(GL_TEXTURE_2D, color, 0, level, w / 2, w / 2)[0], layerValue(level, 7),
                    tolerance)
            << "level " << level;
        // The read of a level is that level's size: what follows it in memory is left alone.
        object->setRenderLevel(level);
        Readback pixels(colorReadType(), 64 * 64 + 1);
        ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, pixels.type(), pixels.data()));
        EXPECT_NEAR(pixels.at(0), layerValue(level, 7), tolerance) << "level " << level;
        EXPECT_TRUE(pixels.untouched(static_cast<std::size_t>(w * w))) << "level " << level;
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
        const GLenum target = object->textureTarget;
        const GLuint color = object->colorAttachmentIds[0];
        EXPECT_EQ(object->levelCount, 7);
        // Left half red, right half blue, on every face.
        const int faces = target == GL_TEXTURE_CUBE_MAP ? 6 : 1;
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
        glBindTexture(target, own);

        object->generateMipmaps();
        EXPECT_GL_CLEAN("generateMipmaps");
        GLint bound = 0;
        glGetIntegerv(faces == 6 ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), own);

        for (int face = 0; face < faces; ++face) {
            if (const std::optional<GLint> width =
                    levelParameter(target, color, face, 6, GL_TEXTURE_WIDTH)) {
                EXPECT_EQ(*width, 1) << "face " << face;
            }
            const std::array<float, 4> top = texel(target, color, face, 6, 0, 0);
            EXPECT_NEAR(top[0], 0.5f, 0.03f) << "face " << face;
            EXPECT_NEAR(top[1], 0.0f, 0.03f) << "face " << face;
            EXPECT_NEAR(top[2], 0.5f, 0.03f) << "face " << face;
            // Level 1 keeps the halves: red on the left, blue on the right.
            EXPECT_NEAR(texel(target, color, face, 1, 2, 16)[0], 1.0f, 0.03f) << "face " << face;
            EXPECT_NEAR(texel(target, color, face, 1, 29, 16)[2], 1.0f, 0.03f) << "face " << face;
            // And the class reads the top level it made.
            object->setRenderLayer(face);
            object->setRenderLevel(6);
            Readback read(colorReadType(), 1);
            ASSERT_TRUE(object->readColorAttachment(0, GL_RGBA, read.type(), read.data()));
            EXPECT_NEAR(read.at(0, 0), 0.5f, 0.03f) << "face " << face << " read through the class";
            EXPECT_NEAR(read.at(0, 1), 0.0f, 0.03f) << "face " << face << " read through the class";
            EXPECT_NEAR(read.at(0, 2), 0.5f, 0.03f) << "face " << face << " read through the class";
            object->setRenderLevel(0);
        }
        glBindTexture(target, color);
        GLint base = -1;
        GLint max = -1;
        glGetTexParameteriv(target, GL_TEXTURE_BASE_LEVEL, &base);
        glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &max);
        EXPECT_EQ(base, 0);
        EXPECT_EQ(max, 6);
        glBindTexture(target, 0);
        glDeleteTextures(1, &own);
    }
}

#define LAYER_REFUSED(layer, count)                                                                \
    "ERROR: FramebufferObject::setRenderLayer - layer " #layer " refused: the layout has " #count  \
    " at this level; nothing changed\n"
#define ALL_REFUSED(why)                                                                           \
    "ERROR: FramebufferObject::setRenderLayer - all layers refused: " why "; nothing changed\n"
#define LEVEL_REFUSED(level, count)                                                                \
    "ERROR: FramebufferObject::setRenderLevel - level " #level " refused: the layout has " #count  \
    " levels; nothing changed\n"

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
    EXPECT_GL_CLEAN("resize");
    EXPECT_EQ(object->levelCount, 8);
    EXPECT_EQ(object->colorAttachmentIds[0], color);
    EXPECT_EQ(object->depthStencilId, depth);
    EXPECT_EQ(object->renderLayer(), 4);
    EXPECT_EQ(object->renderLevel(), 5);
    // Each face of each level, color and depth: a cube's images are its faces'.
    for (int level = 0; level < 8; ++level) {
        for (int face = 0; face < 6; ++face) {
            for (const GLuint name : {color, depth}) {
                if (const std::optional<GLint> width =
                        levelParameter(GL_TEXTURE_CUBE_MAP, name, face, level, GL_TEXTURE_WIDTH)) {
                    EXPECT_EQ(*width, 128 >> level) << name << " " << face << " " << level;
                }
            }
        }
    }
    // Drawn at the selection after the resize: face 4 of level 5 is 4 x 4.
    clearInto(*object, 0.6f);
    const std::vector<float> reds = redOfEveryLayer(*object, 0, 5);
    EXPECT_NEAR(reds[4], 0.6f, tolerance);
    EXPECT_LT(reds[3], 0.5f);

    // Smaller: the chain shortens and the level is clamped to its last.
    ASSERT_TRUE(object->resize(8, 8));
    EXPECT_EQ(object->levelCount, 4);
    EXPECT_EQ(object->renderLevel(), 3);
    clearInto(*object, 0.3f);
    EXPECT_NEAR(redOfEveryLayer(*object, 0, 3)[4], 0.3f, tolerance);
}

TEST_F(Levels, ResizeGivesEveryLayerOfAnArrayTheNewSize) {
    const std::unique_ptr<FramebufferObject> object =
        build("rgba=8t depth=24t target=3d layers=3 levels=2 samples=4", 16, 16);
    ASSERT_TRUE(object->resize(40, 24));
    for (const auto& [target, name] : {std::pair{GL_TEXTURE_3D, object->colorAttachmentIds[0]},
                                       {GL_TEXTURE_2D_ARRAY, object->depthStencilId}}) {
        const auto expectParameter = [&, target = target, name = name](int level, GLenum parameter,
                                                                       GLint wanted) {
            if (const std::optional<GLint> value =
                    levelParameter(target, name, 0, level, parameter)) {
                EXPECT_EQ(*value, wanted) << std::hex << target << " 0x" << parameter;
            }
        };
        expectParameter(0, GL_TEXTURE_WIDTH, 40);
        expectParameter(1, GL_TEXTURE_HEIGHT, 12);
        expectParameter(0, GL_TEXTURE_DEPTH, 3);
    }
    object->setRenderLayer(2);
    clearInto(*object, 0.8f);
    object->resolveMultisample(); // the raw texture is read below
    EXPECT_NEAR(redOfEveryLayer(*object, 0, 0)[2], 0.8f, tolerance);
    EXPECT_NEAR(texel(GL_TEXTURE_3D, object->colorAttachmentIds[0], 2, 0, 20, 12)[0], 0.8f,
                tolerance);
}

// ---------------------------------------------------------------------------------------------
// Every layer in one pass: a geometry shader sends one triangle to each layer with gl_Layer.

// After the version line. The precision statements are ES's; desktop GLSL accepts and ignores
// them.
constexpr char fullScreenVertexShader[] = R"(
precision highp float;
const vec2 corners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.25, 1.0); }
)";
constexpr char everyLayerGeometryShader[] = R"(
precision highp float;
precision highp int;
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
constexpr char layerFragmentShader[] = R"(
precision highp float;
precision highp int;
uniform int layers;
flat in int layer;
out vec4 color;
void main() { color = vec4(float(layer + 1) / float(layers + 1), 0.0, 0.0, 1.0); }
)";

class AllLayers : public TargetCheckTest, public testing::WithParamInterface<LayerCase> {};

TEST_P(AllLayers, OneDrawReachesEveryLayer) {
    const LayerCase& c = GetParam();
    if (refuses(c.mode)) {
        return;
    }
    const std::unique_ptr<FramebufferObject> object = build(c.mode);
    quorlith::StdoutCapture capture;
    object->setRenderLayer(FramebufferObject::allLayers);
    const std::string refusal = everyLayerRefusal();
    EXPECT_EQ(capture.finish(), refusal);
    if (!refusal.empty()) {
        // The layer stays the one selected, and a draw reaches it alone.
        EXPECT_EQ(object->renderLayer(), 0);
        clearInto(*object, 0.9f);
        const std::vector<float> reds = redOfEveryLayer(*object, 0, 0);
        EXPECT_NEAR(reds[0], 0.9f, tolerance);
        EXPECT_LT(reds[1], 0.5f);
        return;
    }
    EXPECT_EQ(object->renderLayer(), FramebufferObject::allLayers);

    const std::string version = glslVersion();
    const testgl::Program program((version + fullScreenVertexShader).c_str(),
                                  (version + everyLayerGeometryShader).c_str(),
                                  (version + layerFragmentShader).c_str());
    ASSERT_TRUE(program.linked());
    object->beginRendering(false);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program.use();
    glUniform1i(program.uniform("layers"), c.layers);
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

class SelectionRefusal : public TargetCheckTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SelectionRefusal, PrintsOneLineAndKeepsTheSelection) {
    const RefusalCase& c = GetParam();
    if (refuses(c.mode)) {
        return;
    }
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

// ---------------------------------------------------------------------------------------------
// What a build says about layers and levels it cannot make as asked.

TEST_P(BuildLine, PrintsOneLineAndBuildsWhatItCan) {
    const BuildLineCase& c = GetParam();
    if (refuses(c.mode)) {
        return;
    }
    FramebufferObject object(c.mode);
    quorlith::StdoutCapture capture;
    EXPECT_EQ(object.initialize(c.width, c.height), c.built);
    EXPECT_EQ(capture.finish(), c.line);
    EXPECT_EQ(object.initialized, c.built);
    EXPECT_EQ(object.framebufferId != 0, c.built);
    EXPECT_GL_CLEAN("initialize");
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

using LayerLimit = TargetCheckTest;

TEST_F(LayerLimit, LayersAboveTheGlsLimitAreLowered) {
    const char* mode = "rgba=8t target=cubearray layers=99999999";
    if (refuses(mode)) {
        return;
    }
    GLint limit = 0;
    glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &limit);
    ASSERT_GT(limit, 12);
    FramebufferObject object(mode);
    quorlith::StdoutCapture capture;
    ASSERT_TRUE(object.initialize(4, 4));
    EXPECT_EQ(capture.finish(), "WARNING: FramebufferObject::initialize - this machine only "
                                "supports up to " +
                                    std::to_string(limit / 6) +
                                    " layers. Reset number of layers!\n");
    EXPECT_EQ(object.layerCount, limit / 6);
    EXPECT_TRUE(object.isComplete());
}

// ---------------------------------------------------------------------------------------------
// Per-attachment formats

// One pixel of color attachment `index` in `type`, through the class.
std::array<float, 4> pixelOf(const FramebufferObject& object, int index, int x, int y,
                             GLenum type) {
    Readback read(type, 1);
    EXPECT_TRUE(object.readColorAttachment(index, x, y, 1, 1, GL_RGBA, type, read.data()));
    return {read.at(0, 0), read.at(0, 1), read.at(0, 2), read.at(0, 3)};
}

class GBuffer : public TargetCheckTest, public testing::WithParamInterface<const char*> {};

TEST_P(GBuffer, EveryAttachmentHasItsFormatAndItsOwnUnclampedDrawing) {
    const std::unique_ptr<FramebufferObject> object = build(GetParam());
    const GLenum formats[] = {GL_RGBA8, GL_RGBA16F, GL_R32F, GL_RG16F};
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(object->layout().colors[index].internalFormat, formats[index]) << index;
        // And as the GL made the textures, where it answers.
        if (!object->colorIsTexture || object->isMultisampled()) {
            continue;
        }
        if (const std::optional<GLint> made =
                levelParameter(object->textureTarget, object->colorAttachmentIds[index], 0, 0,
                               GL_TEXTURE_INTERNAL_FORMAT)) {
            EXPECT_EQ(static_cast<GLenum>(*made), formats[index]) << index;
        }
    }
    const std::string version = glslVersion();
    const testgl::Program program((version + fullScreenVertexShader).c_str(),
                                  (version + gBufferShader).c_str());
    ASSERT_TRUE(program.linked());
    object->beginRendering(false);
    glClearColor(0.125f, 0.125f, 0.125f, 0.125f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    program.use();
    glUniform4fv(program.uniform("values"), 4, gBufferValues[0].data());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
    object->endRendering(false);
    EXPECT_GL_CLEAN("drawing");
    // What each format keeps of the values drawn, in two corners of the target: 8 bits clamp
    // (read in the context's type for them), R and RG formats read 0 and 1 for the channels
    // they lack.
    const std::array<float, 4> wanted[4] = {
        gBufferValues[0], gBufferValues[1], {-1.5f, 0, 0, 1}, {2.5f, 1000.0f, 0, 1}};
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{size - 2, size - 2}}) {
        const std::string at = " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        expectColor(pixelOf(*object, 0, x, y, colorReadType()), wanted[0], 1.5f / 255,
                    "attachment 0" + at);
        for (int index = 1; index < 4; ++index) {
            expectColor(pixelOf(*object, index, x, y, GL_FLOAT), wanted[index], 0.0f,
                        "attachment " + std::to_string(index) + at);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GBuffer,
                         testing::Values("colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t",
                                         "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t target=2d",
                                         "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t samples=4",
                                         "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t "
                                         "target=2d samples=4",
                                         "colors=rgba8,rgba16f,r32f,rg16f depth=24 stencil",
                                         "colors=rgba8t,rgba16ft,r32ft,rg16ft depth=24t "
                                         "target=2darray layers=2"));

} // namespace
} // namespace targets
