// The tour's picture operations (see Pictures.h).
#include "Pictures.h"

#include <algorithm>

using quorlith::RgbImage;

// Expects rows tightly packed, width * channels bytes each with no padding, so the read must use a
// pack alignment that adds none.
RgbImage imageFromGlRows(int width, int height, const std::vector<std::uint8_t>& rows,
                         int channels) {
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // Flips vertically: with height 4, picture row 0 comes from GL row 3 and row 3 from GL row
        // 0.
        const std::size_t source = static_cast<std::size_t>(height - 1 - y) * width * channels;
        const std::size_t target = static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // With one channel c % channels stays 0, which repeats the grey; with four it
                // gives 0, 1, 2 and the alpha is dropped.
                image.rgb[target + x * 3 + c] = rows[source + x * channels + c % channels];
            }
        }
    }
    return image;
}

// An odd last column or row is dropped: 5 x 3 becomes 2 x 1.
RgbImage halfSize(const RgbImage& image) {
    RgbImage half;
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.rgb.resize(static_cast<std::size_t>(half.width) * half.height * 3);
    const auto at = [&](int x, int y, int c) {
        return image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
    };
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 rounds to nearest: a sum of 7 gives 2, and four times 255 still gives
                // 255.
                half.rgb[(static_cast<std::size_t>(y) * half.width + x) * 3 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Clips at the right and bottom edges only, so left and top must not be negative.
void paste(RgbImage& into, const RgbImage& piece, int left, int top) {
    for (int y = 0; y < piece.height && top + y < into.height; ++y) {
        const int width = std::min(piece.width, into.width - left);
        std::copy_n(&piece.rgb[static_cast<std::size_t>(y) * piece.width * 3], width * 3,
                    &into.rgb[(static_cast<std::size_t>(top + y) * into.width + left) * 3]);
    }
}

RgbImage backgroundPicture(int width, int height) {
    RgbImage picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(static_cast<std::size_t>(width) * height * 3, pictureBackground);
    return picture;
}
