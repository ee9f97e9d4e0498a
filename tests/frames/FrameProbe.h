// Reading back what the viewer's frames drew, on the real GL: the window's back buffer, the
// attachments of the global framebuffer, and probes over regions of them with tolerances.
// Pictures are compared region by region, never pixel for pixel, so a Mesa update that moves an
// edge by a pixel does not break the tests.
#pragma once

#include "GlContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace framestest {

/// One step of an 8-bit channel: the tolerance of "the same value" in a unorm8 attachment.
constexpr float oneStep = 1.0f / 255.0f;

/// A block of pixels, rows counted from the bottom as GL counts them.
struct Region {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The block between fractions (fx0, fy0) and (fx1, fy1) of a width x height picture, shrunk on
/// every side by `inset` of its own size so that it stays clear of the edges.
Region fractionRegion(int width, int height, float fx0, float fy0, float fx1, float fy1,
                      float inset = 0.0f);

/// A picture read back from GL: rows from the bottom, RGBA floats in 0..1.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<testgl::Rgba> pixels;

    const testgl::Rgba& at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    Region whole() const { return {0, 0, width, height}; }
};

/// One float per pixel (depth or stencil), rows from the bottom.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<float> values;

    float at(int x, int y) const {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

/// The window's back buffer at its current drawable size.
Picture readWindow();
/// Color attachment `index` of the global framebuffer.
Picture readColorAttachment(int index);
/// The depth attachment of the global framebuffer, as depth values 0..1.
Plane readDepthAttachment();
/// The stencil attachment of the global framebuffer, as stencil indices.
Plane readStencilAttachment();

/// Mean, extremes and spread of a region.
struct RegionStats {
    testgl::Rgba mean{};
    testgl::Rgba min{};
    testgl::Rgba max{};
    float luminanceDeviation = 0.0f; ///< standard deviation of (r + g + b) / 3
    int count = 0;
};
RegionStats regionStats(const Picture& picture, const Region& region);

using PixelTest = std::function<bool(const testgl::Rgba&)>;
/// Pixels of the region for which `test` holds.
int countPixels(const Picture& picture, const Region& region, const PixelTest& test);

/// Mean position of the matching pixels as fractions 0..1 of the region; (-1, -1) if none.
struct Point {
    double x = -1.0;
    double y = -1.0;
};
Point centroid(const Picture& picture, const Region& region, const PixelTest& test);

/// The smallest block holding every matching pixel of the region; empty if none matches.
Region boundingBox(const Picture& picture, const Region& region, const PixelTest& test);

bool isBlack(const testgl::Rgba& pixel);        ///< every color channel within one step of 0
bool isWhite(const testgl::Rgba& pixel);        ///< every color channel within one step of 1
bool isCaptionGreen(const testgl::Rgba& pixel); ///< the captions' pure green, with a tolerance
bool isNearColor(const testgl::Rgba& pixel, float r, float g, float b, float tolerance);

/// A shaded object: the region's mean is clearly above black and its pixels are not one flat
/// color.
testing::AssertionResult isLit(const Picture& picture, const Region& region);
/// Every pixel of the region is black.
testing::AssertionResult isAllBlack(const Picture& picture, const Region& region);

/// The teapot of the scene, as it stands unrotated, in the picture's region: its knob narrow at
/// the top, its base wide at the bottom, its spout tip on the right above its handle on the left.
/// An image shown upside down or mirrored fails; `isTeapot` tells the teapot from its background.
testing::AssertionResult isUprightTeapot(const Picture& picture, const Region& region,
                                         const PixelTest& isTeapot);

/// Means of a grid of cells over both pictures agree within `tolerance` on every channel.
testing::AssertionResult gridMeansAgree(const Picture& a, const Picture& b, int columns, int rows,
                                        float tolerance);

/// Saves the picture as an 8-bit RGB PNG, top row first.
bool savePicture(const Picture& picture, const std::string& path);

/// Resizes the test window and pumps GLUT events until its drawable has the new size (a bounded
/// number of rounds); true when it got there.
bool resizeWindow(int width, int height);

/// glEnable or glDisable of `capability`, for setting up the state a caller hands a frame.
void setCapability(GLenum capability, bool on);

} // namespace framestest
