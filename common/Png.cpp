// PNG writing and reading through libpng's classic and simplified interfaces (see Png.h).
#include "Png.h"

#include "OutputFiles.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quorlith {

namespace {

// libpng's own handler would print its message on standard error; the caller names the file.
struct PngFailure {
    std::string message;
    int error = 0; ///< errno when libpng gave up, which a failed write leaves set
};

void onPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    // Read errno first: the string assignment below may allocate and change it.
    failure->error = errno;
    failure->message = message;
    // libpng requires an error handler never to return; this jump lands in the setjmp branch of
    // writePng, which frees both structs.
    png_longjmp(png, 1);
}

// Warnings are dropped and encoding goes on. A null handler would bring libpng's own printing
// back.
void onPngWarning(png_structp, png_const_charp) {}

} // namespace

std::string writePng(const RgbImage& image, std::FILE* file) {
    PngFailure failure;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        // Reached with either struct missing; libpng accepts a null png here.
        png_destroy_write_struct(&png, &info);
        return "libpng could not start";
    }
    // Must come before the calls below, since an error in any of them, such as png_set_IHDR
    // refusing a zero width or height, returns here. png and info are not assigned after this
    // point, so they are still valid to destroy.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // A failed write is named by its errno; anything else by libpng's own words.
        return std::ferror(file) && failure.error != 0 ? std::strerror(failure.error)
                                                       : "libpng: " + failure.message;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < image.height; ++row) {
        // rgb must hold width * height * 3 bytes, which is not checked. The cast makes the product
        // std::size_t, so large pictures do not overflow int; at width 160, row 2 starts at byte
        // 960.
        png_write_row(png, &image.rgb[static_cast<std::size_t>(row) * image.width * 3]);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Bytes may still sit in the stdio buffer, so "" does not yet mean they reached the disk.
    return std::ferror(file) ? std::strerror(errno) : "";
}

bool writePng(const RgbImage& image, const std::string& path) {
    const std::string failure =
        writeWholeFile(path, [&image](std::FILE* file) { return writePng(image, file); });
    if (!failure.empty()) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), failure.c_str());
        return false;
    }
    return true;
}

std::optional<RgbImage> readPng(const std::string& path) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), png.message);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which computes from it: 160 by 120 in RGB gives 57600 bytes.
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // Stride 0 means packed rows, top first. With no background given, transparent pixels are
    // blended onto the buffer's zeros, that is, black.
    if (png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

} // namespace quorlith
