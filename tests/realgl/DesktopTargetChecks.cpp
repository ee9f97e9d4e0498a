// The desktop GL side of the checks every kind of context shares (TargetChecks.h), for the
// compatibility, core and surfaceless programs alike: the GL's own view of an image is
// glGetTexImage of it, the class reads color and depth in floats, and every layout the checks build
// is offered. Also the rows only desktop GL builds. Each program still gives its own resetContext,
// glTrouble and contextKind.
#include "TargetChecks.h"

#include <string>
#include <vector>

namespace targets {

GLenum colorReadType() {
    return GL_FLOAT;
}

GLenum depthReadType() {
    return GL_FLOAT;
}

namespace {

// Whether a texture of `target` has a depth of layers (or slices) to ask of its images.
bool isLayered(GLenum target) {
    return target != GL_TEXTURE_CUBE_MAP && target != GL_TEXTURE_2D &&
           target != GL_TEXTURE_RECTANGLE_ARB;
}

// The image `layer` of `target` is read from: a cube's face, else the level itself.
GLenum imageTarget(GLenum target, int layer) {
    return target == GL_TEXTURE_CUBE_MAP
               ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(layer)
               : target;
}

} // namespace

std::array<float, 4> texel(GLenum target, GLuint name, int layer, int level, int x, int y,
                           GLenum format) {
    // One image as the GL holds it, RGBA or depth floats: a cube face, or all layers of a
    // layered texture layer after layer.
    const TextureBinding binding(target, name);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    const GLenum image = imageTarget(target, layer);
    GLint w = 0;
    GLint h = 0;
    GLint d = 1;
    glGetTexLevelParameteriv(image, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(image, level, GL_TEXTURE_HEIGHT, &h);
    if (isLayered(target)) {
        glGetTexLevelParameteriv(image, level, GL_TEXTURE_DEPTH, &d);
    }
    const std::size_t channels = format == GL_RGBA ? 4 : 1;
    std::vector<float> pixels(channels * static_cast<std::size_t>(w * h * d));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(image, level, format, GL_FLOAT, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    const int slice = isLayered(target) ? layer : 0;
    const std::size_t at = channels * static_cast<std::size_t>((slice * h + y) * w + x);
    std::array<float, 4> value = {};
    for (std::size_t c = 0; c < channels; ++c) {
        value[c] = pixels.at(at + c);
    }
    return value;
}

std::optional<GLint> levelParameter(GLenum target, GLuint name, int face, int level,
                                    GLenum parameter) {
    const TextureBinding binding(target, name);
    GLint value = -1;
    glGetTexLevelParameteriv(imageTarget(target, face), level, parameter, &value);
    return value;
}

bool refuses(const std::string&) {
    return false;
}

std::string everyLayerRefusal() {
    return "";
}

const char* glslVersion() {
    return "#version 330 core\n";
}

namespace {

// Normalized 16-bit color, which ES reads only with EXT_texture_norm16; 32-bit normalized depth,
// which ES does not have; and the rectangle texture a layout without a target makes.
INSTANTIATE_TEST_SUITE_P(
    DesktopTargets, EveryLayer,
    testing::Values(LayerCase{"rgba=16t depth=24 target=3d layers=5", 5},
                    LayerCase{"rgba=16t depth=24t stencil=t target=2darray layers=2", 2, 64, 48}));

INSTANTIATE_TEST_SUITE_P(
    DesktopTargets, DepthLayers,
    testing::Values(LayerCase{"rgba=8t depth=32t target=2darray layers=3", 3},
                    LayerCase{"rgba=16t depth=24t stencil=t target=2darray layers=2", 2, 64, 48}));

INSTANTIATE_TEST_SUITE_P(DesktopLines, BuildLine,
                         testing::Values(BuildLineCase{
                             "rgba=8t depth=24t levels=4", 64, 64,
                             "WARNING: FramebufferObject::initialize - rectangle textures "
                             "have one level; levels ignored\n",
                             true, 1, 1}));

} // namespace
} // namespace targets
