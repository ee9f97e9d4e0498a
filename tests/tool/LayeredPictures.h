// The checks of the tour's layered pictures (tool/TourTargets.h, in the colors of
// tool/LayeredColors.h), shared by the test that draws them in-process and the one that reads
// the tour's files: the cube's six face colors in their places of the cross, the array's layers in
// order with their marks, and the mip chain's levels at their sizes with the colors generateMipmaps
// averages. Pieces are found by their colors, not at computed places, so a face in the wrong place
// or a level of the wrong size is seen as such.
#pragma once

#include "LayeredColors.h"
#include "Pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace layeredtest {

using quorlith::RgbImage;
using Color = std::uint8_t[3];

// Channels of a pixel may differ this much from the color drawn (the clears are exact in 8 bits;
// the mean of the last mip level rounds either way).
constexpr int tolerance = 4;

inline const std::uint8_t* pixelAt(const RgbImage& image, int x, int y) {
    return &image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3];
}

inline bool isColor(const std::uint8_t* pixel, const std::uint8_t* color) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(pixel[c] - color[c]) > tolerance) {
            return false;
        }
    }
    return true;
}

// A rectangle of a picture, from (x0, y0) to (x1, y1) exclusive, and how many of its pixels
// matched what it was found by.
struct Box {
    int x0, y0, x1, y1;
    int matching;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};

inline std::string describe(const Box& box) {
    return std::to_string(box.width()) + " x " + std::to_string(box.height()) + " at (" +
           std::to_string(box.x0) + ", " + std::to_string(box.y0) + ")";
}

// The bounding box of the pixels of `color`; none if there are none.
inline std::optional<Box> boxOf(const RgbImage& image, const std::uint8_t* color) {
    Box box{image.width, image.height, 0, 0, 0};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (isColor(pixelAt(image, x, y), color)) {
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1),
                       std::max(box.y1, y + 1), box.matching + 1};
            }
        }
    }
    return box.matching == 0 ? std::nullopt : std::optional<Box>(box);
}

// Pixels of `color` in the block (x, y, width, height).
inline int countIn(const RgbImage& image, int x, int y, int width, int height,
                   const std::uint8_t* color) {
    int count = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            count += isColor(pixelAt(image, column, row), color) ? 1 : 0;
        }
    }
    return count;
}

// Each face's color fills a square of `size` on its own, and the squares lie as the cross has
// them: -X, +X and -Z in +Z's row (-X left of it, +X right of it, -Z right of +X), +Y above +Z
// and -Y below it in its column.
inline void expectCubeCross(const RgbImage& picture, int size) {
    std::optional<Box> faces[6];
    const char* const names[6] = {"+X", "-X", "+Y", "-Y", "+Z", "-Z"};
    for (int face = 0; face < 6; ++face) {
        faces[face] = boxOf(picture, cubeFaceColors[face]);
        ASSERT_TRUE(faces[face]) << names[face] << " is nowhere in the cross";
        EXPECT_EQ(faces[face]->width(), size) << names[face] << ": " << describe(*faces[face]);
        EXPECT_EQ(faces[face]->height(), size) << names[face] << ": " << describe(*faces[face]);
        EXPECT_EQ(faces[face]->matching, size * size) << names[face] << " is not one square";
    }
    const Box& px = *faces[0];
    const Box& nx = *faces[1];
    const Box& py = *faces[2];
    const Box& ny = *faces[3];
    const Box& pz = *faces[4];
    const Box& nz = *faces[5];
    for (const Box* inRow : {&nx, &px, &nz}) {
        EXPECT_EQ(inRow->y0, pz.y0) << describe(*inRow) << " is not in +Z's row";
    }
    EXPECT_LT(nx.x1, pz.x0) << "-X is not left of +Z";
    EXPECT_GT(px.x0, pz.x1) << "+X is not right of +Z";
    EXPECT_GT(nz.x0, px.x1) << "-Z is not right of +X";
    for (const Box* inColumn : {&py, &ny}) {
        EXPECT_EQ(inColumn->x0, pz.x0) << describe(*inColumn) << " is not in +Z's column";
    }
    EXPECT_LT(py.y1, pz.y0) << "+Y is not above +Z";
    EXPECT_GT(ny.y0, pz.y1) << "-Y is not below +Z";
}

// `layers` squares of `size` left to right in one row, layer i in its color, with the black mark
// of a quarter of its size on the i-th quarter of its bottom edge and nowhere else.
inline void expectArrayStrip(const RgbImage& picture, int size, int layers) {
    static constexpr Color black = {0, 0, 0};
    const int quarter = size / 4;
    std::optional<Box> previous;
    for (int layer = 0; layer < layers; ++layer) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        const std::optional<Box> box = boxOf(picture, arrayLayerColors[layer]);
        ASSERT_TRUE(box) << "the layer is nowhere in the strip";
        EXPECT_EQ(box->width(), size) << describe(*box);
        EXPECT_EQ(box->height(), size) << describe(*box);
        EXPECT_EQ(box->matching, size * size - quarter * quarter);
        if (previous) {
            EXPECT_EQ(box->y0, previous->y0) << "not in the row of the layer before";
            EXPECT_GT(box->x0, previous->x1) << "not right of the layer before";
        }
        for (int place = 0; place < 4; ++place) {
            const int marked = countIn(picture, box->x0 + place * quarter, box->y1 - quarter,
                                       quarter, quarter, black);
            EXPECT_EQ(marked, place == layer ? quarter * quarter : 0) << "quarter " << place;
        }
        previous = box;
    }
}

// The pieces of a picture that are not background, left to right: runs of columns that hold
// some other pixel, each with the rows they span.
inline std::vector<Box> piecesOf(const RgbImage& picture) {
    static constexpr Color background = {pictureBackground, pictureBackground, pictureBackground};
    std::vector<Box> pieces;
    bool inPiece = false;
    for (int x = 0; x < picture.width; ++x) {
        int top = picture.height;
        int bottom = 0;
        for (int y = 0; y < picture.height; ++y) {
            if (!isColor(pixelAt(picture, x, y), background)) {
                top = std::min(top, y);
                bottom = y + 1;
            }
        }
        if (bottom == 0) {
            inPiece = false;
            continue;
        }
        if (!inPiece) {
            pieces.push_back({x, top, x, bottom, 0});
        }
        Box& piece = pieces.back();
        piece = {piece.x0, std::min(piece.y0, top), x + 1, std::max(piece.y1, bottom), 0};
        inPiece = true;
    }
    return pieces;
}

// The levels of a chain of level 0 `size`, left to right with their tops aligned: level k a
// square of size >> k, its left half red and its right half blue as level 0 was drawn while it
// is two pixels wide or more, and the one pixel of the last level their mean.
inline void expectMipChain(const RgbImage& picture, int size) {
    std::vector<int> sizes;
    for (int level = size; level >= 1; level /= 2) {
        sizes.push_back(level);
    }
    const std::vector<Box> levels = piecesOf(picture);
    ASSERT_EQ(levels.size(), sizes.size());
    for (std::size_t level = 0; level < levels.size(); ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Box& box = levels[level];
        EXPECT_EQ(box.width(), sizes[level]) << describe(box);
        EXPECT_EQ(box.height(), sizes[level]) << describe(box);
        EXPECT_EQ(box.y0, levels.front().y0) << "its top is not level 0's";
        const int half = box.width() / 2;
        if (half == 0) {
            static constexpr Color mean = {128, 0, 128};
            const std::uint8_t* pixel = pixelAt(picture, box.x0, box.y0);
            EXPECT_TRUE(isColor(pixel, mean)) << "the last level is (" << int{pixel[0]} << ", "
                                              << int{pixel[1]} << ", " << int{pixel[2]} << ")";
            continue;
        }
        EXPECT_EQ(countIn(picture, box.x0, box.y0, half, box.height(), mipLeftColor),
                  half * box.height());
        EXPECT_EQ(countIn(picture, box.x0 + half, box.y0, half, box.height(), mipRightColor),
                  half * box.height());
    }
}

} // namespace layeredtest
