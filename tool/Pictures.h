// Pictures the tour composes from what it reads back: GL's rows turned into a picture, a
// picture halved, and one picture pasted into another. No GL call is made here.
#pragma once

#include "Png.h"

#include <cstdint>
#include <vector>

/// The grey around the tour's composed pictures: between the contact sheet's tiles, and around
/// the faces, layers and levels of the layered targets' pictures.
inline constexpr std::uint8_t pictureBackground = 48;

/// Pixels read from GL, bottom row first, `channels` bytes each (the first three, or one grey
/// value repeated), as a picture with rows from the top.
quorlith::RgbImage imageFromGlRows(int width, int height, const std::vector<std::uint8_t>& rows,
                                   int channels);
/// The picture at half its size, each pixel the rounded mean of four.
quorlith::RgbImage halfSize(const quorlith::RgbImage& image);
/// Copies `piece` into `into` with its top left at (left, top); what falls outside is cut off.
void paste(quorlith::RgbImage& into, const quorlith::RgbImage& piece, int left, int top);
/// A picture of `width` x `height` pixels, all pictureBackground.
quorlith::RgbImage backgroundPicture(int width, int height);
