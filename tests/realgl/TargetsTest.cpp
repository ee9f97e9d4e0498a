// Cube maps, 2D arrays, 3D textures, cube-map arrays and mip levels on Mesa in the tests'
// compatibility context: the checks every kind of context shares (LayeredTargetChecks.cpp) read
// back here by the GL itself, glGetTexImage of each face, layer and level, and through the class
// in floats; and what only a compatibility context has, the enables of fixed-function texturing
// that binding a layered texture sets, and the rectangle texture a layout without a target makes.
#include "GlContext.h"
#include "LayeredTargetChecks.h"
#include "RealGlQueries.h"

// After the GL header that the class's header brings.
#include "GlslProgram.h"

#include <memory>
#include <string>
#include <vector>

namespace layered {

void resetContext() {
    testgl::resetState();
}

std::string glTrouble() {
    return testgl::glTrouble([] { return std::vector<std::string>(); });
}

bool openGLES() {
    return false;
}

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
    glPushAttrib(GL_TEXTURE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glBindTexture(target, name);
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
    glPopClientAttrib();
    glPopAttrib();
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
    GLint value = -1;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(target, name);
    glGetTexLevelParameteriv(imageTarget(target, face), level, parameter, &value);
    glPopAttrib();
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

using realgl::integerState;

INSTANTIATE_TEST_SUITE_P(DesktopTargets, EveryLayer,
                         testing::Values(LayerCase{"rgba=16t depth=24 target=3d layers=5", 5}));

INSTANTIATE_TEST_SUITE_P(DesktopTargets, DepthLayers,
                         testing::Values("rgba=8t depth=32t target=2darray layers=3"));

// A layout without a target is a rectangle texture's, which has one level.
INSTANTIATE_TEST_SUITE_P(DesktopLines, BuildLine,
                         testing::Values(BuildLineCase{
                             "rgba=8t depth=24t levels=4", 64, 64,
                             "WARNING: FramebufferObject::initialize - rectangle textures "
                             "have one level; levels ignored\n",
                             true, 1, 1}));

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

class Binding : public LayeredTargetTest, public testing::WithParamInterface<BindCase> {};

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
    EXPECT_GL_CLEAN("binding");
    glPopAttrib();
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

} // namespace
} // namespace layered
