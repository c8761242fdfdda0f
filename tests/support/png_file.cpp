/*
 * Writes and reads 8-bit PNG files through libpng, with rows packed from the top. Both writers
 * share WritePng and differ only in colour type and bytes per pixel, while the reader converts
 * what it finds to RGBA. The file closes itself on each return, but the libpng structs must be
 * destroyed by hand.
 */
#include "png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace {

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, int colourType,
              int bytesPerPixel) {
    if (!pixels || width <= 0 || height <= 0)
        return false;
    FilePtr file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below jumps back here with a nonzero value, so this one branch
    // cleans up after them all.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, pixels + size_t(y) * size_t(width) * size_t(bytesPerPixel));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WriteGrayPng(const std::string& path, const uint8_t* pixels, int width, int height) {
    return WritePng(path, pixels, width, height, PNG_COLOR_TYPE_GRAY, 1);
}

bool WriteRgbaPng(const std::string& path, const uint8_t* rgba, int width, int height) {
    return WritePng(path, rgba, width, height, PNG_COLOR_TYPE_RGB_ALPHA, 4);
}

bool ReadRgbaPng(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height) {
    FilePtr file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // An error can strike after width, height or rgba has been set, so callers may use them only
    // when the result is true.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    // Palette, low-bit gray and transparency entries are expanded, 16-bit channels cut to 8 and
    // gray spread to RGB; opaque alpha is added only where there is none. Each pixel thus takes
    // the four bytes that the buffer below counts on.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Makes the transformations take effect in the row layout before reading starts.
    png_read_update_info(png, info);
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    // png_read_image wants a pointer for each row, as an interlaced file is read in several passes
    // over the whole picture.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = rgba.data() + size_t(y) * size_t(width) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}
