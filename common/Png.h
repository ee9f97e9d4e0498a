// 8-bit RGB pictures and their PNG files: the one PNG writer of the tree, used by the viewer's
// tour and by the tests' window captures, and the reader the tests check those files with.
// Files are written whole or not at all, through OutputFiles.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace quorlith {

/// A picture: rows from the top, three bytes (red, green, blue) per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

/// Encodes an 8-bit RGB PNG into `file`: the contents for writeWholeFile. Returns "" or why it
/// could not (an errno text for a failed write).
std::string writePng(const RgbImage& image, std::FILE* file);
/// Writes an 8-bit RGB PNG at `path`, whole or not at all; false (with a message on standard
/// error) when it cannot.
bool writePng(const RgbImage& image, const std::string& path);
/// Reads a PNG of any color type and depth as 8-bit RGB (alpha dropped, grey expanded); nothing
/// (with a message on standard error) when the file is missing or not a PNG.
std::optional<RgbImage> readPng(const std::string& path);

} // namespace quorlith
