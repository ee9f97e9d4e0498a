// Read-back and region probes for the frame tests (see FrameProbe.h).
#include "FrameProbe.h"

#include "Viewer.h"
#include "X11Driver.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace framestest {

// Edges are rounded separately and the size is their difference, so cells that share a fraction
// meet without gap or overlap. At width 640, 0 to 0.333 gives x 0 to 213, and 0.333 to 0.666 gives
// 213 to 426. With an inset of 0.4 the first becomes 85 to 128, the middle fifth.
Region fractionRegion(int width, int height, float fx0, float fy0, float fx1, float fy1,
                      float inset) {
    const float insetX = (fx1 - fx0) * inset;
    const float insetY = (fy1 - fy0) * inset;
    const int x0 = static_cast<int>(std::lround((fx0 + insetX) * static_cast<float>(width)));
    const int y0 = static_cast<int>(std::lround((fy0 + insetY) * static_cast<float>(height)));
    const int x1 = static_cast<int>(std::lround((fx1 - insetX) * static_cast<float>(width)));
    const int y1 = static_cast<int>(std::lround((fy1 - insetY) * static_cast<float>(height)));
    // An inset above one half makes the edges cross; the clamp turns that into an empty region
    // instead of a negative size.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

namespace {

// The caller must have bound the framebuffer and chosen its read buffer, since this selects
// neither.
Picture readCurrentBuffer(int width, int height) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels = testgl::readPixels(0, 0, width, height);
    return picture;
}

// GL converts both formats to float, so a stencil index of 1 arrives as exactly 1.0f and can be
// compared with ==.
Plane readPlane(GLenum format) {
    Plane plane;
    plane.width = static_cast<int>(framebuffer.width());
    plane.height = static_cast<int>(framebuffer.height());
    plane.values.resize(static_cast<std::size_t>(plane.width) *
                        static_cast<std::size_t>(plane.height));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer.framebufferId);
    // Rows are packed without padding, which the vector's size and the y * width + x lookup in
    // Plane::at rely on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, plane.width, plane.height, format, GL_FLOAT, plane.values.data());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return plane;
}

// Nothing is checked against the picture's bounds, so the region must lie inside it: an x past the
// width would land in the next row. An empty region visits nothing.
template <typename Visit>
void forEachPixel(const Picture& picture, const Region& region, Visit visit) {
    for (int y = region.y; y < region.y + region.height; ++y) {
        for (int x = region.x; x < region.x + region.width; ++x) {
            visit(x, y, picture.at(x, y));
        }
    }
}

} // namespace

// Must run before the frame is swapped, because a swap leaves the back buffer's contents
// undefined.
Picture readWindow() {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    return readCurrentBuffer(glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
}

Picture readColorAttachment(int index) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer.framebufferId);
    // The color attachment enums are consecutive, so adding the index selects the right one.
    glReadBuffer(GL_COLOR_ATTACHMENT0_EXT + static_cast<GLenum>(index));
    Picture picture = readCurrentBuffer(static_cast<int>(framebuffer.width()),
                                        static_cast<int>(framebuffer.height()));
    // GL_BACK belongs to the window's framebuffer, not to a framebuffer object, so the unbinding
    // has to come before the glReadBuffer call.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glReadBuffer(GL_BACK);
    return picture;
}

Plane readDepthAttachment() {
    return readPlane(GL_DEPTH_COMPONENT);
}

Plane readStencilAttachment() {
    return readPlane(GL_STENCIL_INDEX);
}

RegionStats regionStats(const Picture& picture, const Region& region) {
    RegionStats stats;
    // These starting extremes lie far outside the color range, so the first pixel visited replaces
    // them.
    stats.min = {1e9f, 1e9f, 1e9f, 1e9f};
    stats.max = {-1e9f, -1e9f, -1e9f, -1e9f};
    double luminanceSum = 0.0;
    double luminanceSquares = 0.0;
    forEachPixel(picture, region, [&](int, int, const testgl::Rgba& pixel) {
        for (std::size_t c = 0; c < 4; ++c) {
            stats.mean[c] += pixel[c];
            stats.min[c] = std::min(stats.min[c], pixel[c]);
            stats.max[c] = std::max(stats.max[c], pixel[c]);
        }
        const double luminance = (pixel[0] + pixel[1] + pixel[2]) / 3.0;
        luminanceSum += luminance;
        luminanceSquares += luminance * luminance;
        ++stats.count;
    });
    // Avoids dividing by zero. An empty region keeps a zero mean but also the starting extremes,
    // with min above max, so callers should look at count first.
    if (stats.count == 0) {
        return stats;
    }
    for (float& channel : stats.mean) {
        channel /= static_cast<float>(stats.count);
    }
    const double meanLuminance = luminanceSum / stats.count;
    // The variance is the mean of the squares minus the square of the mean: luminances 0 and 1
    // give 0.5 - 0.25 = 0.25, a deviation of 0.5. On a flat region rounding can push the
    // difference just below zero, and the max keeps sqrt from returning NaN.
    stats.luminanceDeviation = static_cast<float>(
        std::sqrt(std::max(0.0, luminanceSquares / stats.count - meanLuminance * meanLuminance)));
    return stats;
}

int countPixels(const Picture& picture, const Region& region, const PixelTest& test) {
    int count = 0;
    forEachPixel(picture, region, [&](int, int, const testgl::Rgba& pixel) {
        if (test(pixel)) {
            ++count;
        }
    });
    return count;
}

Point centroid(const Picture& picture, const Region& region, const PixelTest& test) {
    double sumX = 0.0;
    double sumY = 0.0;
    int count = 0;
    forEachPixel(picture, region, [&](int x, int y, const testgl::Rgba& pixel) {
        if (test(pixel)) {
            // Half a pixel is added to measure from pixel centres: one match in the first column
            // of a region 10 wide gives x = 0.05.
            sumX += x - region.x + 0.5;
            sumY += y - region.y + 0.5;
            ++count;
        }
    });
    // Also covers a region of zero width or height, which has no matches, so the divisions below
    // never see a zero size.
    if (count == 0) {
        return {};
    }
    return {sumX / count / region.width, sumY / count / region.height};
}

Region boundingBox(const Picture& picture, const Region& region, const PixelTest& test) {
    // The box starts inside out, so the first match sets all four edges at once.
    int x0 = region.x + region.width;
    int y0 = region.y + region.height;
    int x1 = region.x - 1;
    int y1 = region.y - 1;
    forEachPixel(picture, region, [&](int x, int y, const testgl::Rgba& pixel) {
        if (test(pixel)) {
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
        }
    });
    // Checking x alone is enough because x and y are updated together; the box is still inside out
    // only if nothing matched.
    if (x1 < x0) {
        return {};
    }
    // Both edges are inclusive, hence the + 1: matches in columns 3 to 7 make a width of 5.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

testing::AssertionResult isUprightTeapot(const Picture& picture, const Region& region,
                                         const PixelTest& isTeapot) {
    const Region teapot = boundingBox(picture, region, isTeapot);
    // The minimum size also keeps the bands below from being empty: 20 pixels give a band height
    // of 2 and a band width of 1.
    if (teapot.width < 20 || teapot.height < 20) {
        return testing::AssertionFailure() << "no teapot in the region";
    }
    // Bands of a tenth of the teapot's height at its top and bottom (rows count from the
    // bottom), and of a twentieth of its width at its left and right.
    const int bandHeight = teapot.height / 10;
    const int bandWidth = teapot.width / 20;
    const Region top{teapot.x, teapot.y + teapot.height - bandHeight, teapot.width, bandHeight};
    const Region bottom{teapot.x, teapot.y, teapot.width, bandHeight};
    const Region left{teapot.x, teapot.y, bandWidth, teapot.height};
    const Region right{teapot.x + teapot.width - bandWidth, teapot.y, bandWidth, teapot.height};
    // The share is the extent from the first to the last match in the band, not a pixel count, so
    // holes in between do not lower it.
    const double topShare = boundingBox(picture, top, isTeapot).width / double(teapot.width);
    const double bottomShare = boundingBox(picture, bottom, isTeapot).width / double(teapot.width);
    // The box is tight, so each side band holds at least one match and centroid cannot return its
    // -1 here. Both bands span the full height, which makes the two results comparable fractions
    // of it.
    const double handleHeight = centroid(picture, left, isTeapot).y;
    const double spoutHeight = centroid(picture, right, isTeapot).y;
    // Turning the image upside down swaps the two shares, and mirroring it swaps the two side
    // heights. Shares of 0.15 at the top and 0.5 at the bottom pass, but fail once exchanged.
    if (topShare < 0.3 && bottomShare > 0.35 && spoutHeight > handleHeight + 0.1) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "not upright: top " << topShare << " and bottom " << bottomShare
           << " of the teapot's width; handle at " << handleHeight << ", spout tip at "
           << spoutHeight << " of its height";
}

// Alpha is ignored, so transparent and opaque black both count as black; callers that care must
// test pixel[3] themselves.
bool isNearColor(const testgl::Rgba& pixel, float r, float g, float b, float tolerance) {
    return std::fabs(pixel[0] - r) <= tolerance && std::fabs(pixel[1] - g) <= tolerance &&
           std::fabs(pixel[2] - b) <= tolerance;
}

bool isBlack(const testgl::Rgba& pixel) {
    return isNearColor(pixel, 0.0f, 0.0f, 0.0f, oneStep);
}

bool isWhite(const testgl::Rgba& pixel) {
    return isNearColor(pixel, 1.0f, 1.0f, 1.0f, oneStep);
}

bool isCaptionGreen(const testgl::Rgba& pixel) {
    return isNearColor(pixel, 0.0f, 1.0f, 0.0f, 0.2f);
}

testing::AssertionResult isLit(const Picture& picture, const Region& region) {
    const RegionStats stats = regionStats(picture, region);
    const float meanLuminance = (stats.mean[0] + stats.mean[1] + stats.mean[2]) / 3.0f;
    // Lighting gives a shaded surface: brighter than the ambient floor and far from flat.
    if (stats.count > 0 && meanLuminance > 0.1f && stats.luminanceDeviation > 0.02f) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "region at (" << region.x << ", " << region.y << ") " << region.width << "x"
           << region.height << " is not lit: mean luminance " << meanLuminance << ", deviation "
           << stats.luminanceDeviation;
}

testing::AssertionResult isAllBlack(const Picture& picture, const Region& region) {
    const int notBlack =
        countPixels(picture, region, [](const testgl::Rgba& pixel) { return !isBlack(pixel); });
    // Without the size checks an empty region would pass, having no pixel that is not black.
    if (region.width > 0 && region.height > 0 && notBlack == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << notBlack << " pixels not black in region at (" << region.x << ", " << region.y << ") "
           << region.width << "x" << region.height;
}

// Averaging hides small edge shifts. On a 640-pixel width, 12 columns are 53 or 54 pixels wide, so
// one pixel column turning from black to white moves a mean by about 1/53 = 0.019, just within a
// tolerance of 0.02.
testing::AssertionResult gridMeansAgree(const Picture& a, const Picture& b, int columns, int rows,
                                        float tolerance) {
    if (a.width != b.width || a.height != b.height) {
        return testing::AssertionFailure() << "sizes differ";
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const float step = 1.0f / static_cast<float>(columns);
            const float rowStep = 1.0f / static_cast<float>(rows);
            const Region cell = fractionRegion(a.width, a.height, column * step, row * rowStep,
                                               (column + 1) * step, (row + 1) * rowStep);
            const testgl::Rgba meanA = regionStats(a, cell).mean;
            const testgl::Rgba meanB = regionStats(b, cell).mean;
            for (std::size_t c = 0; c < 4; ++c) {
                if (std::fabs(meanA[c] - meanB[c]) > tolerance) {
                    return testing::AssertionFailure()
                           << "cell " << column << ", " << row << " channel " << c << ": "
                           << meanA[c] << " vs " << meanB[c];
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

bool savePicture(const Picture& picture, const std::string& path) {
    x11test::Image image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgb.reserve(static_cast<std::size_t>(picture.width) * picture.height * 3);
    // Walks the rows backwards because GL counts them from the bottom while a PNG starts at the
    // top.
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                // Clamping comes before the conversion because a value above 1 would wrap in eight
                // bits: 1.2 scales to 306 and would be stored as 50 instead of 255.
                const float value = std::clamp(picture.at(x, y)[c], 0.0f, 1.0f);
                image.rgb.push_back(static_cast<std::uint8_t>(std::lround(value * 255.0f)));
            }
        }
    }
    return quorlith::writePng(image, path);
}

bool resizeWindow(int width, int height) {
    // This only requests the size; the change shows up once events are processed, hence the loop.
    glutReshapeWindow(width, height);
    // The X server answers asynchronously; a few hundred rounds are far more than it needs.
    constexpr int maxRounds = 500;
    // Each unsuccessful round sleeps 2 ms, so giving up takes at least a second. A window that
    // already has the size returns in the first round, still after a swap, so draw only after
    // resizing.
    for (int round = 0; round < maxRounds; ++round) {
        glutMainLoopEvent();
        if (glutGet(GLUT_WINDOW_WIDTH) == width && glutGet(GLUT_WINDOW_HEIGHT) == height) {
            // Mesa takes the drawable's new size at a swap, as the viewer's next frame would
            // after its reshape; without one the back buffer keeps its old size.
            glutSwapBuffers();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

void setCapability(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

} // namespace framestest
