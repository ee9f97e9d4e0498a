// The single-target frame on Mesa: the teapot rendered into color attachment 0 and the depth
// attachment, shown side by side in the window with captions, in every single-target mode.
#include "FrameFixture.h"

#include "Viewer.h"

#include <GL/freeglut.h>

#include <cmath>

namespace framestest {
namespace {

constexpr const char* singleTargetMode = "rgba=8t depth=24t";

// Where the two quads stand, as fractions of the window.
struct QuadPlace {
    float x0, y0, x1, y1;
};
constexpr QuadPlace colorQuad{0.0f, 0.25f, 0.5f, 0.75f};
constexpr QuadPlace depthQuad{0.5f, 0.25f, 1.0f, 0.75f};
// The captions' baseline, as a fraction of the window height.
constexpr float captionBaseline = 0.2f;

Region quadRegion(const Picture& picture, const QuadPlace& quad, float inset = 0.0f) {
    return fractionRegion(picture.width, picture.height, quad.x0, quad.y0, quad.x1, quad.y1, inset);
}

// The middle fifth of a quad, well inside the teapot.
Region quadCentre(const Picture& picture, const QuadPlace& quad) {
    return quadRegion(picture, quad, 0.4f);
}

// The four corner blocks of a quad, each a tenth of its size, one pixel clear of its edges.
std::vector<Region> quadCorners(const Picture& picture, const QuadPlace& quad) {
    const Region whole = quadRegion(picture, quad);
    const int w = whole.width / 10;
    const int h = whole.height / 10;
    const int left = whole.x + 2;
    const int right = whole.x + whole.width - 2 - w;
    const int bottom = whole.y + 2;
    const int top = whole.y + whole.height - 2 - h;
    return {{left, bottom, w, h}, {right, bottom, w, h}, {left, top, w, h}, {right, top, w, h}};
}

bool isTeapotInColor(const testgl::Rgba& pixel) {
    return !isBlack(pixel);
}
bool isTeapotInDepth(const testgl::Rgba& pixel) {
    return !isWhite(pixel);
}

Picture drawAndReadWindow() {
    drawSingleTargetFrame();
    return readWindow();
}

class SingleTargetFrameTest : public FrameTest {
  protected:
    void SetUp() override { prepare(singleTargetMode, false); }
};

TEST_F(SingleTargetFrameTest, ColorQuadShowsTheLitTeapotOnBlack) {
    const Picture window = drawAndReadWindow();
    EXPECT_TRUE(isLit(window, quadCentre(window, colorQuad)));
    for (const Region& corner : quadCorners(window, colorQuad)) {
        EXPECT_TRUE(isAllBlack(window, corner));
    }
    EXPECT_TRUE(savePicture(window, screenshotPath("single-target-frame.png")));
}

// The images are shown as the scene was drawn, not flipped: the teapot stands upright.
TEST_F(SingleTargetFrameTest, BothQuadsShowTheTeapotUpright) {
    const Picture window = drawAndReadWindow();
    EXPECT_TRUE(isUprightTeapot(window, quadRegion(window, colorQuad), isTeapotInColor));
    EXPECT_TRUE(isUprightTeapot(window, quadRegion(window, depthQuad), isTeapotInDepth));
}

TEST_F(SingleTargetFrameTest, DepthQuadShowsClearedDepthWhiteAndTheTeapotDarker) {
    const Picture window = drawAndReadWindow();
    float cornerMean = 0.0f;
    for (const Region& corner : quadCorners(window, depthQuad)) {
        EXPECT_EQ(countPixels(window, corner, isTeapotInDepth), 0) << "corner at " << corner.x;
        cornerMean += regionStats(window, corner).mean[0] / 4.0f;
    }
    const RegionStats centre = regionStats(window, quadCentre(window, depthQuad));
    // Depth between the near and far planes: darker than the background, still far from 0.
    EXPECT_LT(centre.max[0], cornerMean - 0.05f);
    EXPECT_GT(centre.min[0], 0.5f);
    // A depth image is grey: the three channels carry the same value.
    EXPECT_NEAR(centre.mean[0], centre.mean[1], oneStep);
    EXPECT_NEAR(centre.mean[0], centre.mean[2], oneStep);
}

TEST_F(SingleTargetFrameTest, BandsAreBlackExceptTheGreenCaptionUnderEachQuad) {
    const Picture window = drawAndReadWindow();
    EXPECT_TRUE(
        isAllBlack(window, fractionRegion(window.width, window.height, 0.0f, 0.75f, 1.0f, 1.0f)));

    const Region lowerBand = fractionRegion(window.width, window.height, 0.0f, 0.0f, 1.0f, 0.25f);
    EXPECT_EQ(countPixels(window, lowerBand,
                          [](const testgl::Rgba& p) { return !isBlack(p) && !isCaptionGreen(p); }),
              0)
        << "the lower band holds only black and the captions' green";

    // Caption text stands on its baseline and is about ten pixels tall.
    const int baseline = static_cast<int>(std::lround(captionBaseline * window.height));
    for (const QuadPlace& quad : {colorQuad, depthQuad}) {
        const Region under = quadRegion(window, {quad.x0, 0.0f, quad.x1, 0.25f});
        const Region text = boundingBox(window, under, isCaptionGreen);
        EXPECT_GT(countPixels(window, under, isCaptionGreen), 30) << "under quad at " << quad.x0;
        EXPECT_GE(text.y, baseline - 4);
        EXPECT_LE(text.y + text.height, baseline + 14);
    }
}

TEST_F(SingleTargetFrameTest, AttachmentsHoldTheTeapotColorAndItsDepth) {
    drawSingleTargetFrame();
    const Picture color = readColorAttachment(0);
    const Plane depth = readDepthAttachment();

    int teapotPixels = 0;
    int mismatches = 0;
    float nearest = 1.0f;
    float farthest = 0.0f;
    for (int y = 0; y < color.height; ++y) {
        for (int x = 0; x < color.width; ++x) {
            const testgl::Rgba& pixel = color.at(x, y);
            const float d = depth.at(x, y);
            if (isBlack(pixel)) {
                // Background: cleared to opaque black, depth left at the far value.
                mismatches += (d != 1.0f || std::fabs(pixel[3] - 1.0f) > oneStep) ? 1 : 0;
            } else {
                ++teapotPixels;
                nearest = std::min(nearest, d);
                farthest = std::max(farthest, d);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    const int all = color.width * color.height;
    EXPECT_GT(teapotPixels, all / 20);
    EXPECT_LT(teapotPixels, all / 2);
    EXPECT_GT(nearest, 0.0f);
    EXPECT_LT(farthest, 1.0f);
    EXPECT_TRUE(isLit(color, fractionRegion(color.width, color.height, 0.4f, 0.4f, 0.6f, 0.6f)));
}

TEST_F(SingleTargetFrameTest, SecondFrameGivesTheSamePicture) {
    const Picture first = drawAndReadWindow();
    const Picture second = drawAndReadWindow();
    EXPECT_TRUE(gridMeansAgree(first, second, 16, 12, oneStep));
    EXPECT_TRUE(isLit(second, quadCentre(second, colorQuad)));
}

// The state a caller had before the frame, for the frame to hand back.
struct CallerState {
    const char* name;
    bool lighting;
    bool depthTest;
    bool light0;
    testgl::Rgba clearColor;
};

class SingleTargetFrameStateTest : public FrameTestWithParam<CallerState> {
  protected:
    void SetUp() override { prepare(singleTargetMode, false); }
};

TEST_P(SingleTargetFrameStateTest, FrameLeavesTheCallersStateAsItWas) {
    const CallerState& before = GetParam();
    setCapability(GL_LIGHTING, before.lighting);
    setCapability(GL_DEPTH_TEST, before.depthTest);
    setCapability(GL_LIGHT0, before.light0);
    glClearColor(before.clearColor[0], before.clearColor[1], before.clearColor[2],
                 before.clearColor[3]);
    testgl::Rgba lightPositionBefore{};
    glGetLightfv(GL_LIGHT0, GL_POSITION, lightPositionBefore.data());

    drawSingleTargetFrame();

    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, before.lighting);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, before.depthTest);
    EXPECT_EQ(glIsEnabled(GL_LIGHT0) == GL_TRUE, before.light0);
    testgl::Rgba clearColor{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor.data());
    testgl::Rgba lightPosition{};
    glGetLightfv(GL_LIGHT0, GL_POSITION, lightPosition.data());
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(clearColor[c], before.clearColor[c]) << "clear color channel " << c;
        EXPECT_FLOAT_EQ(lightPosition[c], lightPositionBefore[c]) << "light 0 position " << c;
    }
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    CallerStates, SingleTargetFrameStateTest,
    testing::Values(CallerState{"AllOffDefaultClear", false, false, false, {0, 0, 0, 0}},
                    CallerState{"AllOnGreyClear", true, true, true, {0.25f, 0.5f, 0.75f, 1.0f}}),
    [](const testing::TestParamInfo<CallerState>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Resizing: the quads stretch with the window, the teapot keeps its place in each image.

struct WindowSize {
    int width;
    int height;
};

class SingleTargetFrameResizeTest : public FrameTestWithParam<WindowSize> {
  protected:
    void SetUp() override { prepare(singleTargetMode, false); }
};

// What a picture shows of the two images, in quad-relative fractions.
struct ImagePlacement {
    Point colorTeapot;
    Point depthTeapot;
    Region depthQuadBounds; ///< where the white background of the depth quad is, in pixels
};

ImagePlacement placementIn(const Picture& window) {
    return {centroid(window, quadRegion(window, colorQuad), isTeapotInColor),
            centroid(window, quadRegion(window, depthQuad, 0.005f), isTeapotInDepth),
            boundingBox(window, window.whole(), isWhite)};
}

TEST_P(SingleTargetFrameResizeTest, ImagesStretchWithTheWindowAndKeepTheTeapotInPlace) {
    const ImagePlacement before = placementIn(drawAndReadWindow());

    const WindowSize size = GetParam();
    ASSERT_TRUE(resizeWindow(size.width, size.height));
    onReshape(size.width, size.height);
    const Picture window = drawAndReadWindow();
    ASSERT_EQ(window.width, size.width);
    ASSERT_EQ(window.height, size.height);
    const ImagePlacement after = placementIn(window);

    const Region expected = quadRegion(window, depthQuad);
    EXPECT_NEAR(after.depthQuadBounds.x, expected.x, 2);
    EXPECT_NEAR(after.depthQuadBounds.y, expected.y, 2);
    EXPECT_NEAR(after.depthQuadBounds.width, expected.width, 2);
    EXPECT_NEAR(after.depthQuadBounds.height, expected.height, 2);
    EXPECT_TRUE(isLit(window, quadCentre(window, colorQuad)));
    for (const auto& [was, is] : {std::pair{before.colorTeapot, after.colorTeapot},
                                  std::pair{before.depthTeapot, after.depthTeapot}}) {
        EXPECT_NEAR(is.x, was.x, 0.01);
        EXPECT_NEAR(is.y, was.y, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SingleTargetFrameResizeTest,
                         testing::Values(WindowSize{800, 400}, WindowSize{400, 560}),
                         [](const testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// ---------------------------------------------------------------------------------------------
// Every single-target mode of the viewer's list.

class SingleTargetModeTest : public FrameTestWithParam<const char*> {};

TEST_P(SingleTargetModeTest, RendersTheLitTeapotWithoutGlError) {
    prepare(GetParam(), false);
    const Picture window = drawAndReadWindow();
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(isLit(window, quadCentre(window, colorQuad)));
    for (const Region& corner : quadCorners(window, colorQuad)) {
        EXPECT_TRUE(isAllBlack(window, corner));
    }
}

INSTANTIATE_TEST_SUITE_P(ModeList, SingleTargetModeTest,
                         testing::Values(modeList[0], modeList[1], modeList[2], modeList[3],
                                         modeList[4], modeList[5], modeList[6]),
                         modeParamName);

// The same probes hold when the layout renders through a multisample framebuffer.
INSTANTIATE_TEST_SUITE_P(Multisampled, SingleTargetModeTest,
                         testing::Values("rgba=8t depth=24t samples=4",
                                         "rgba=16t depth=24t samples=4", "rgba=32t samples=4"),
                         modeParamName);

// Without a depth attachment the depth quad shows whatever bindDepthTexture binds.
TEST_F(FrameTest, WithoutDepthAttachmentFreshObjectShowsTextureZero) {
    prepare("rgba=8t", false);
    ASSERT_EQ(framebuffer.depthStencilId, 0u);
    const Picture window = drawAndReadWindow();
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(bound, 0);
    // Texture 0 holds no image: the quad is one flat color, with nothing of the teapot.
    const RegionStats depth = regionStats(window, quadRegion(window, depthQuad, 0.01f));
    EXPECT_LT(depth.luminanceDeviation, oneStep);
    EXPECT_TRUE(isLit(window, quadCentre(window, colorQuad)));
}

// After a rebuild without depth the deleted depth texture's name is gone from the object too:
// the depth quad binds texture 0, as on a fresh object, and the frame never makes the deleted
// name into a new empty texture (binding a free name would) or shows what another object holds
// under it.
TEST_F(FrameTest, WithoutDepthAttachmentAfterRebuildBindsTextureZero) {
    prepare(singleTargetMode, false);
    const GLuint oldDepth = framebuffer.depthStencilId;
    ASSERT_NE(oldDepth, 0u);
    framebuffer.reinitialize(framebufferWidth, framebufferHeight, "rgba=8t");
    ASSERT_FALSE(framebuffer.hasDepth);
    EXPECT_EQ(framebuffer.depthStencilId, 0u);
    EXPECT_EQ(glIsTexture(oldDepth), GL_FALSE);

    const Picture window = drawAndReadWindow();
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE_ARB, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glIsTexture(oldDepth), GL_FALSE) << "the frame made the deleted name a texture";
    EXPECT_TRUE(isLit(window, quadCentre(window, colorQuad)));
    const RegionStats depth = regionStats(window, quadRegion(window, depthQuad, 0.01f));
    EXPECT_LT(depth.luminanceDeviation, oneStep);
}

} // namespace
} // namespace framestest
