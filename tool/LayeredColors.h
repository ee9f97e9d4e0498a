// The colors the tour's layered pictures are drawn in (TourTargets.h): the tour draws them and
// the tests look for them, so they live apart from anything GL.
#pragma once

#include <cstdint>

/// Face colors of the cube, in the order setRenderLayer numbers the faces (+X, -X, +Y, -Y, +Z,
/// -Z): a positive axis in its primary, the negative one in its complement.
inline constexpr std::uint8_t cubeFaceColors[6][3] = {{255, 0, 0},   {0, 255, 255}, {0, 255, 0},
                                                      {255, 0, 255}, {0, 0, 255},   {255, 255, 0}};
/// The array's layer colors; layer i also has a black mark on the i-th quarter of its bottom
/// edge (a quarter of the layer's size high), so the strip shows the layers' order.
inline constexpr std::uint8_t arrayLayerColors[4][3] = {
    {255, 128, 0}, {0, 160, 96}, {96, 64, 224}, {255, 128, 192}};
/// Level 0 of the mip chain: its left half, and its right half.
inline constexpr std::uint8_t mipLeftColor[3] = {255, 0, 0};
inline constexpr std::uint8_t mipRightColor[3] = {0, 0, 255};
