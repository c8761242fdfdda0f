// PNG through libpng. libpng reports errors by longjmp: the functions that
// call setjmp hold only trivially destructible locals, and everything with a
// destructor lives in their callers.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>

namespace {

struct PngIo {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
    std::vector<uint8_t>* out = nullptr;
    char message[200] = {};
};

[[noreturn]] void PngError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->message, sizeof io->message, "%s", message);
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep target, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (length > io->size - io->position)
        png_error(png, "the file ends early");
    std::memcpy(target, io->data + io->position, length);
    io->position += length;
}

void PngWrite(png_structp png, png_bytep source, size_t length) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    io->out->insert(io->out->end(), source, source + length);
}

void PngFlush(png_structp) {}

// Walks the chunks from the signature to IEND and refuses one that declares
// more bytes than the file has left, before libpng sees it: libpng would
// allocate and zero a text chunk's declared length (up to 2 GiB) first.
bool CheckPngChunks(const uint8_t* data, size_t size, std::string& error) {
    size_t at = 8;
    while (size - at >= 8) {
        const uint32_t length = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                                uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        const std::string type(reinterpret_cast<const char*>(data + at + 4), 4);
        const size_t left = size - at - 8;
        // The chunk's data and its 4-byte CRC.
        if (length > left || left - length < 4) {
            error = "PNG: chunk \"" + type + "\" at byte " + std::to_string(at) + " declares " +
                    std::to_string(length) + " bytes, but only " + std::to_string(left) +
                    " are left";
            return false;
        }
        if (type == "IEND")
            return true;
        at += 12 + size_t(length);
    }
    // The file ends between chunks: libpng reports where the pixels stop.
    return true;
}

// Reads the header into the decode's size, then, when the decode wants
// pixels, the picture as blue, green, red, alpha bytes into its rows. rows
// belongs to the caller, so a longjmp skips no destructor.
bool ReadPng(png_structp png, png_infop info, PngIo& io, CImageDecode& decode,
             std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_malloc_max(png, 64u << 20);
    png_set_read_fn(png, &io, PngRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    if (!decode.SetSize("PNG", width, height) || !decode.WantsPixels())
        return true;

    if (depth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Adds an opaque alpha byte where the file has none; a no-op otherwise.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        png_error(png, "unexpected row size after conversion");
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(decode.Row(int(y)));
    png_read_image(png, rows.data());
    return true;
}

bool WritePng(png_structp png, png_infop info, PngIo& io, const uint32_t* pixels, int width,
              int height, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &io, PngWrite, PngFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(pixels) + size_t(y) * width);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, CImageDecode& decode) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return decode.Fail("PNG: the file does not begin with the 8-byte PNG signature");
    if (std::string error; !CheckPngChunks(data, size, error))
        return decode.Fail(error);
    PngIo io;
    io.data = data;
    io.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return decode.Fail("PNG: out of memory");
    }
    std::vector<png_bytep> rows;
    const bool ok = ReadPng(png, info, io, decode, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return decode.Fail(std::string("PNG: ") + io.message);
    return decode.Error().empty();
}

bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out,
               std::string& error) {
    CImageDecode limits;
    if (!limits.SetSize("PNG", width, height)) {
        error = limits.Error();
        return false;
    }
    out.clear();
    PngIo io;
    io.out = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "PNG: out of memory";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    const bool ok = WritePng(png, info, io, pixels, width, height, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok)
        error = std::string("PNG: ") + io.message;
    return ok;
}

int SavePngFile(const std::string& path, const CImageToWrite& picture, std::string& error) {
    std::vector<uint8_t> bytes;
    const bool encoded = EncodePng(picture.pixels, picture.width, picture.height, bytes, error);
    return SaveEncodedImage(path, encoded, bytes, error);
}

void FuzzPng(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodePng, data, size);
}
