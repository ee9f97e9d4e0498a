// The viewer's two frames on multisampled layouts, on Mesa: the teapot's silhouette resolves into
// intermediate values where the layout without samples has only teapot or background, the
// pictures otherwise agree, and the multiple-render-target frame's shader and stencil passes
// fill all four attachments through the multisample framebuffer. Leaves the screenshots of the
// single-target frame with and without samples, and their edges side by side.
#include "FrameFixture.h"

#include "Viewer.h"

#include <cmath>
#include <string>

namespace framestest {
namespace {

constexpr const char* singleTargetMode = "rgba=8t depth=24t";
constexpr const char* multisampledSingleTargetMode = "rgba=8t depth=24t samples=4";
constexpr const char* multipleTargetMode = "rgba=4x8t depth=24t stencil=t samples=4";

// Whether every pixel within `radius` of (x, y) satisfies `test` (pixels off the picture do not
// count against it).
template <typename Test>
bool neighbourhoodAll(int width, int height, int x, int y, int radius, Test test) {
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const int nx = x + dx;
            const int ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < width && ny < height && !test(nx, ny)) {
                return false;
            }
        }
    }
    return true;
}

// Where a pixel lies in a depth image: 1 inside the teapot, 0 on the background, -1 within two
// pixels of an edge, the silhouette or one part of the teapot in front of another. Away from
// every edge all samples of a pixel see the same surface, so the resolved pixel is the plain one.
int sideOf(const Plane& depth, int x, int y) {
    // Far more than the surface's slope over two pixels, far less than a step between parts.
    constexpr float smoothDepth = 0.004f;
    const float here = depth.at(x, y);
    const bool teapot = here < 1.0f;
    const bool smooth = neighbourhoodAll(depth.width, depth.height, x, y, 2, [&](int nx, int ny) {
        const float there = depth.at(nx, ny);
        return teapot ? std::fabs(there - here) < smoothDepth : there == 1.0f;
    });
    return smooth ? (teapot ? 1 : 0) : -1;
}

// ---------------------------------------------------------------------------------------------
// The single-target frame.

struct SingleTargetRun {
    Picture window;
    Picture color;
    Plane depth;
};

// An enlarged crop of a picture, each pixel drawn as a `zoom` x `zoom` block.
Picture enlargedCrop(const Picture& picture, const Region& crop, int zoom) {
    Picture enlarged;
    enlarged.width = crop.width * zoom;
    enlarged.height = crop.height * zoom;
    for (int y = 0; y < enlarged.height; ++y) {
        for (int x = 0; x < enlarged.width; ++x) {
            enlarged.pixels.push_back(picture.at(crop.x + x / zoom, crop.y + y / zoom));
        }
    }
    return enlarged;
}

// Two pictures of the same height next to each other, with a white bar between them.
Picture sideBySide(const Picture& left, const Picture& right) {
    constexpr int bar = 8;
    Picture both;
    both.width = left.width + bar + right.width;
    both.height = left.height;
    for (int y = 0; y < both.height; ++y) {
        for (int x = 0; x < both.width; ++x) {
            both.pixels.push_back(x < left.width         ? left.at(x, y)
                                  : x < left.width + bar ? testgl::Rgba{1, 1, 1, 1}
                                                         : right.at(x - left.width - bar, y));
        }
    }
    return both;
}

class MultisampledSingleTargetFrame : public FrameTest {
  protected:
    void SetUp() override {
        plain = drawSingleTarget(singleTargetMode);
        multisampled = drawSingleTarget(multisampledSingleTargetMode);
        ASSERT_TRUE(framebuffer.isMultisampled());
    }
    static SingleTargetRun drawSingleTarget(const char* mode) {
        prepare(mode, false);
        drawSingleTargetFrame();
        EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR)) << mode;
        return {readWindow(), readColorAttachment(0), readDepthAttachment()};
    }
    SingleTargetRun plain;
    SingleTargetRun multisampled;
};

TEST_F(MultisampledSingleTargetFrame, SilhouetteTakesIntermediateValuesOnlyWithSamples) {
    // The outer silhouette of the plain image: background pixels next to the teapot. There the
    // multisampled image has some samples on the teapot, so a good share is no longer black.
    const Picture& color = plain.color;
    const auto isTeapot = [&](int x, int y) { return !isBlack(color.at(x, y)); };
    int silhouette = 0;
    int softened = 0;
    for (int y = 0; y < color.height; ++y) {
        for (int x = 0; x < color.width; ++x) {
            if (isTeapot(x, y) ||
                neighbourhoodAll(color.width, color.height, x, y, 1,
                                 [&](int nx, int ny) { return !isTeapot(nx, ny); })) {
                continue;
            }
            ++silhouette;
            softened += isBlack(multisampled.color.at(x, y)) ? 0 : 1;
        }
    }
    EXPECT_GT(silhouette, 500);
    EXPECT_GT(softened, silhouette / 5) << "of " << silhouette << " silhouette pixels";

    // Away from every edge both images are the same, and so are the windows. Creases of the
    // surface, where the shading changes but not the depth, are the few exceptions.
    int interior = 0;
    int interiorDifferences = 0;
    for (int y = 0; y < color.height; ++y) {
        for (int x = 0; x < color.width; ++x) {
            if (sideOf(plain.depth, x, y) >= 0) {
                ++interior;
                const testgl::Rgba& a = color.at(x, y);
                const testgl::Rgba& b = multisampled.color.at(x, y);
                interiorDifferences += isNearColor(a, b[0], b[1], b[2], 2 * oneStep) ? 0 : 1;
            }
        }
    }
    EXPECT_GT(interior, color.width * color.height / 2);
    EXPECT_LT(interiorDifferences, interior / 1000) << "of " << interior;
    EXPECT_TRUE(gridMeansAgree(plain.window, multisampled.window, 16, 12, 0.02f));
}

TEST_F(MultisampledSingleTargetFrame, ScreenshotsShowTheEdgesSideBySide) {
    EXPECT_TRUE(
        savePicture(multisampled.window, screenshotPath("single-target-frame-samples.png")));
    // The spout, whose silhouette is slanted and curved: a crop of each attachment at six times
    // its size, without samples left and with them right.
    const Region crop =
        fractionRegion(plain.color.width, plain.color.height, 0.68f, 0.49f, 0.75f, 0.58f);
    constexpr int zoom = 6;
    const Picture both = sideBySide(enlargedCrop(plain.color, crop, zoom),
                                    enlargedCrop(multisampled.color, crop, zoom));
    EXPECT_TRUE(savePicture(both, screenshotPath("multisample-edges.png")));
    EXPECT_TRUE(isLit(both, both.whole()));
}

// ---------------------------------------------------------------------------------------------
// The multiple-render-target frame: the shader writes all four attachments and the stencil pass
// works on the multisample framebuffer. Per-pixel checks are made away from every edge (by the
// resolved depth); on the edges color 3 is a blend of the two planes.

class MultisampledMultipleTargetFrame : public FrameTest {
  protected:
    void SetUp() override {
        prepare(multipleTargetMode, true);
        ASSERT_TRUE(framebuffer.isMultisampled());
        window = readWindowAfter(drawMultipleTargetFrame);
        for (int index = 0; index < 4; ++index) {
            color[index] = readColorAttachment(index);
        }
        depth = readDepthAttachment();
        stencil = readStencilAttachment();
        ASSERT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    static Picture readWindowAfter(void (*frame)()) {
        frame();
        return readWindow();
    }

    Picture window;
    Picture color[4];
    Plane depth;
    Plane stencil;
};

TEST_F(MultisampledMultipleTargetFrame, AllFourAttachmentsAndTheStencilHoldTheirImages) {
    int inside = 0;
    int near = 0;
    int failures[6] = {};
    for (int y = 0; y < depth.height; ++y) {
        for (int x = 0; x < depth.width; ++x) {
            const int where = sideOf(depth, x, y);
            const testgl::Rgba& planes = color[3].at(x, y);
            // Red and blue in any mixture, nothing else.
            failures[0] +=
                std::fabs(planes[0] + planes[2] - 1.0f) <= 2 * oneStep && planes[1] <= oneStep ? 0
                                                                                               : 1;
            if (where < 0) {
                ++near;
                continue;
            }
            const bool teapot = where == 1;
            inside += teapot ? 1 : 0;
            failures[1] += stencil.at(x, y) == (teapot ? 1.0f : 0.0f) ? 0 : 1;
            failures[2] +=
                isNearColor(planes, teapot ? 1.0f : 0.0f, 0.0f, teapot ? 0.0f : 1.0f, oneStep) ? 0
                                                                                               : 1;
            failures[3] += isBlack(color[0].at(x, y)) != teapot ? 0 : 1;
            const testgl::Rgba& coordinates = color[1].at(x, y);
            failures[4] += (teapot ? coordinates[2] <= oneStep : isBlack(coordinates)) ? 0 : 1;
            const testgl::Rgba& position = color[2].at(x, y);
            const bool positionRight =
                teapot ? std::fabs(position[0] - (x + 0.5f) / framebufferWidth) <= oneStep &&
                             std::fabs(position[1] - (y + 0.5f) / framebufferHeight) <= oneStep &&
                             std::fabs(position[2] - depth.at(x, y)) <= 2 * oneStep
                       : isBlack(position);
            failures[5] += positionRight ? 0 : 1;
        }
    }
    const int all = depth.width * depth.height;
    EXPECT_GT(inside, all / 20);
    EXPECT_GT(near, 500);
    const char* names[6] = {"color 3 a blend of red and blue",
                            "stencil",
                            "color 3 plane",
                            "color 0 teapot",
                            "color 1 coordinates",
                            "color 2 position"};
    for (int check = 0; check < 6; ++check) {
        EXPECT_EQ(failures[check], 0) << names[check];
    }
    // Color 0 is the lit teapot.
    EXPECT_TRUE(isLit(color[0], fractionRegion(depth.width, depth.height, 0.4f, 0.4f, 0.6f, 0.6f)));
}

TEST_F(MultisampledMultipleTargetFrame, WindowAgreesWithTheFrameWithoutSamples) {
    prepare("rgba=4x8t depth=24t stencil=t", true);
    const Picture plain = readWindowAfter(drawMultipleTargetFrame);
    EXPECT_TRUE(gridMeansAgree(plain, window, 12, 8, 0.02f));
    EXPECT_EQ(testgl::takeGlError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace framestest
