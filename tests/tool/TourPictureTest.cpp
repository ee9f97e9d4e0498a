// The tour's window pictures, on the real GL: the frame-rate label shows the fixed placeholder,
// whatever rate the overlay would print, so two tours' pictures of a layout are the same.
#include "ViewerGlFixture.h"

#include "Tour.h"
#include "Viewer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using quorlith::RgbImage;
using viewertest::ViewerGlTest;

// The bottom right of the window, where the overlay draws its label (from x 180/200 and y
// 5/200 of the window, ten-pixel text): rows counted from the top, as the picture holds them.
struct Region {
    int x0, x1, y0, y1;
};

Region labelRegion(const RgbImage& image) {
    const int width = static_cast<int>(image.width);
    const int height = static_cast<int>(image.height);
    return {width * 180 / 200 - 2, width, height - height * 5 / 200 - 16, height};
}

const std::uint8_t* pixel(const RgbImage& image, int x, int y) {
    return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

class TourPictureTest : public ViewerGlTest {};

TEST_F(TourPictureTest, TheLabelShowsThePlaceholderWhateverTheRate) {
    const auto capture = [](const char* liveText) {
        std::snprintf(fpsText, sizeof fpsText, "%s", liveText);
        const RgbImage image = captureTourFrame();
        // The overlay keeps its own text for the frames after the picture.
        EXPECT_STREQ(fpsText, liveText);
        return image;
    };
    const RgbImage fast = capture("fps: 173.08");
    const RgbImage slow = capture("fps: 9.50");
    ASSERT_EQ(fast.width, slow.width);
    ASSERT_EQ(fast.height, slow.height);
    const Region region = labelRegion(fast);
    int green = 0;
    int differing = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const std::uint8_t* a = pixel(fast, x, y);
            const std::uint8_t* b = pixel(slow, x, y);
            green += a[1] > 200 && a[0] < 60 && a[2] < 60 ? 1 : 0;
            for (int c = 0; c < 3; ++c) {
                differing += std::abs(a[c] - b[c]) > 2 ? 1 : 0;
            }
        }
    }
    // The label is drawn (green text), and the same in both pictures.
    EXPECT_GT(green, 10);
    EXPECT_EQ(differing, 0);
}

} // namespace
