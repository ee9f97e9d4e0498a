// Cube maps, 2D arrays, 3D textures, cube-map arrays, mip levels and G-buffers on Mesa in the
// tests' compatibility context (the GLUT window): the checks every kind of context shares
// (TargetChecks.cpp, read back as desktop GL reads by DesktopTargetChecks.cpp), and what only a
// compatibility context has: the enables of fixed-function texturing that binding a layered
// texture sets.
#include "GlContext.h"
#include "RealGlQueries.h"
#include "TargetChecks.h"

// After the GL header that the class's header brings.
#include "GlslProgram.h"

#include <memory>
#include <string>
#include <vector>

namespace targets {

void resetContext() {
    testgl::resetState();
}

std::string glTrouble() {
    return testgl::glTrouble([] { return std::vector<std::string>(); });
}

quorlith::ContextKind contextKind() {
    return quorlith::ContextKind::compatibility;
}

namespace {

using realgl::integerState;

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

class Binding : public TargetCheckTest, public testing::WithParamInterface<BindCase> {};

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
} // namespace targets
