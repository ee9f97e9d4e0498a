// The "target=2d" key in the viewer's frames (a compatibility context): every attachment is a
// GL_TEXTURE_2D, as the GL reports it, and the frames sample it with normalised coordinates, so
// each layout of the list shows the same window as its rectangle-texture form, region by region.
#include "FrameFixture.h"

#include "Viewer.h"

#include <string>

namespace framestest {
namespace {

// The window in a grid of blocks, each compared by its mean with a tolerance: the two pictures
// come from different texture targets, and linear filtering may differ by a step at edges.
constexpr int columns = 12;
constexpr int rows = 9;
constexpr float tolerance = 0.03f;

// The texture bound to GL_TEXTURE_2D takes `name` without complaint only when `name` is a 2D
// texture: binding a texture to another target than its own is GL_INVALID_OPERATION.
bool is2dTexture(GLuint name) {
    testgl::takeGlError();
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    return testgl::takeGlError() == GL_NO_ERROR && width == static_cast<GLint>(framebuffer.width());
}

class TextureTargetFrameTest : public FrameTestWithParam<const char*> {
  protected:
    static Picture drawWindow(const std::string& mode, bool multipleTarget) {
        prepare(mode.c_str(), multipleTarget);
        if (multipleTarget) {
            drawMultipleTargetFrame();
        } else {
            drawSingleTargetFrame();
        }
        return readWindow();
    }
};

TEST_P(TextureTargetFrameTest, ShowsTheSamePictureAsRectangleTextures) {
    const std::string mode = GetParam();
    const bool multipleTarget = mode.find("stencil") != std::string::npos;
    const Picture rectangle = drawWindow(mode, multipleTarget);
    const Picture normalised = drawWindow(mode + " target=2d", multipleTarget);
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(framebuffer.textureTarget, static_cast<GLenum>(GL_TEXTURE_2D));
    for (int index = 0; index < framebuffer.colorAttachmentCount; ++index) {
        EXPECT_TRUE(is2dTexture(framebuffer.colorAttachmentIds[index])) << "color " << index;
    }
    if (framebuffer.hasDepth) {
        EXPECT_TRUE(is2dTexture(framebuffer.depthStencilId)) << "depth";
    }

    // The teapot must be in the picture at all, or two empty windows would compare equal.
    // The middle of color attachment 0's quad: the left half of the single-target frame, the
    // top left sixth of the multiple-target one.
    const Region teapot =
        multipleTarget
            ? fractionRegion(normalised.width, normalised.height, 0.0f, 0.5f, 1.0f / 3, 1.0f, 0.4f)
            : fractionRegion(normalised.width, normalised.height, 0.0f, 0.25f, 0.5f, 0.75f, 0.4f);
    EXPECT_TRUE(isLit(normalised, teapot));
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const Region block = fractionRegion(rectangle.width, rectangle.height,
                                                float(column) / columns, float(row) / rows,
                                                float(column + 1) / columns, float(row + 1) / rows);
            const testgl::Rgba expected = regionStats(rectangle, block).mean;
            const testgl::Rgba actual = regionStats(normalised, block).mean;
            for (std::size_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(actual[c], expected[c], tolerance)
                    << "block " << column << "," << row << " channel " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ModeList, TextureTargetFrameTest,
                         testing::Values(modeList[0], modeList[1], modeList[2], modeList[3],
                                         modeList[4], modeList[5], modeList[6], modeList[7],
                                         modeList[8], modeList[9]),
                         modeParamName);

} // namespace
} // namespace framestest
