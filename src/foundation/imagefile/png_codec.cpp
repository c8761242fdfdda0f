// PNG: read through libpng, written by our own encoder on libdeflate.
//
// libpng reports errors by longjmp: the functions that call setjmp hold only
// trivially destructible locals, and everything with a destructor lives in
// their callers.
//
// Exports write PNG frames one after another, so the writer is built for
// speed: rows filtered with the usual smallest-sum heuristic (over None,
// Sub, Up and Average; Paeth costs twice the time for a few per cent) and
// the whole picture deflated at once by libdeflate at level 4. On rendered
// titles and on photographs that is 2-4 % larger than libpng at its
// defaults (zlib level 6, all five filters) in a quarter to an eighth of
// its time. The buffers and the compressor are kept per thread, so a frame
// writer allocates nothing per frame once it runs.
//
// Deflating at once needs the filtered picture and its stream in memory,
// twice the picture's bytes beside the picture itself. Pictures beyond 4K
// (2^23 pixels) are therefore filtered row by row into zlib, whose stream
// goes to the file chunk by chunk as it fills: a 16384 x 16384 frame is
// written in a few megabytes, at zlib's slower pace.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct PngIo {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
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

constexpr int kPngDeflateLevel = 4;
// Large IDAT data is split into chunks of this size, as other writers do.
constexpr size_t kPngIdatChunk = size_t(1) << 20;
// Pictures of more pixels are deflated row by row into the file (3840 x
// 2160 is deflated at once).
constexpr int64_t kPngWholePixels = int64_t(1) << 23;

enum PngFilter : uint8_t { kFilterNone = 0, kFilterSub = 1, kFilterUp = 2, kFilterAverage = 3 };
constexpr int kPngFilterCount = 4;

struct PngEncodeBuffers {
    struct FreeCompressor {
        void operator()(libdeflate_compressor* compressor) const {
            libdeflate_free_compressor(compressor);
        }
    };
    std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
    std::vector<uint8_t> rows[2]; // this row and the one above, as RGBA bytes
    std::array<std::vector<uint8_t>, kPngFilterCount> candidates;
    std::vector<uint8_t> filtered;   // filter byte and row, for every row
    std::vector<uint8_t> compressed; // the zlib stream
};

PngEncodeBuffers& EncodeBuffers() {
    thread_local PngEncodeBuffers buffers;
    return buffers;
}

void ToRgba(const uint32_t* pixels, size_t width, uint8_t* out) {
    for (size_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        out[4 * x] = uint8_t(p >> 16);
        out[4 * x + 1] = uint8_t(p >> 8);
        out[4 * x + 2] = uint8_t(p);
        out[4 * x + 3] = uint8_t(p >> 24);
    }
}

// The sum of the filtered bytes read as signed values: the smaller, the
// better the row usually deflates.
uint32_t FilteredCost(const std::vector<uint8_t>& row) {
    uint32_t sum = 0;
    for (const uint8_t byte : row)
        sum += uint32_t(std::abs(int(int8_t(byte))));
    return sum;
}

// Writes row's best filter byte and filtered bytes to out; above is the row
// before it (zeros for the first row).
void FilterRow(const uint8_t* row, const uint8_t* above, size_t bytes,
               std::array<std::vector<uint8_t>, kPngFilterCount>& candidates, uint8_t* out) {
    constexpr size_t kPixel = 4;
    uint8_t* none = candidates[kFilterNone].data();
    uint8_t* sub = candidates[kFilterSub].data();
    uint8_t* up = candidates[kFilterUp].data();
    uint8_t* average = candidates[kFilterAverage].data();
    std::memcpy(none, row, bytes);
    for (size_t x = 0; x < kPixel; ++x) {
        sub[x] = row[x];
        average[x] = uint8_t(row[x] - (above[x] >> 1));
    }
    for (size_t x = kPixel; x < bytes; ++x) {
        sub[x] = uint8_t(row[x] - row[x - kPixel]);
        average[x] = uint8_t(row[x] - ((row[x - kPixel] + above[x]) >> 1));
    }
    for (size_t x = 0; x < bytes; ++x)
        up[x] = uint8_t(row[x] - above[x]);

    int best = kFilterNone;
    uint32_t bestCost = UINT32_MAX;
    for (int filter = 0; filter < kPngFilterCount; ++filter) {
        const uint32_t cost = FilteredCost(candidates[size_t(filter)]);
        if (cost < bestCost) {
            bestCost = cost;
            best = filter;
        }
    }
    out[0] = uint8_t(best);
    std::memcpy(out + 1, candidates[size_t(best)].data(), bytes);
}

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                              uint8_t(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

void AppendChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data,
                 size_t size) {
    AppendBigEndian(out, uint32_t(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    AppendBigEndian(out, libdeflate_crc32(0, out.data() + typeAt, size + 4));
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

namespace {

// The signature and the header chunk of an 8-bit RGBA picture.
void BeginPng(int width, int height, std::vector<uint8_t>& out) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    AppendBigEndian(header, uint32_t(width));
    AppendBigEndian(header, uint32_t(height));
    // 8 bits per channel, RGBA, deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendChunk(out, "IHDR", header.data(), header.size());
}

// The row buffers for rows of width pixels, the rows above the first zero.
void PrepareRows(PngEncodeBuffers& buffers, int width) {
    const size_t rowBytes = size_t(width) * 4;
    for (auto& row : buffers.rows)
        row.assign(rowBytes, 0);
    for (auto& candidate : buffers.candidates)
        candidate.resize(rowBytes);
}

// Row y of the picture (pixels), filtered against the row before it, to
// out (the filter byte and the row's bytes).
void FilterPictureRow(PngEncodeBuffers& buffers, const uint32_t* pixels, int width, int y,
                      uint8_t* out) {
    std::vector<uint8_t>& row = buffers.rows[y & 1];
    const std::vector<uint8_t>& above = buffers.rows[(y + 1) & 1];
    ToRgba(pixels, size_t(width), row.data());
    FilterRow(row.data(), above.data(), row.size(), buffers.candidates, out);
}

// A large picture's file: the rows filtered one by one into zlib, each full
// MiB of its stream written as an IDAT chunk.
bool WritePngStreaming(const std::string& path, CPictureRows& rows, int width, int height,
                       std::string& error) {
    PngEncodeBuffers& buffers = EncodeBuffers();
    PrepareRows(buffers, width);
    const size_t rowBytes = size_t(width) * 4;
    std::vector<uint8_t> filtered(rowBytes + 1);
    // The chunk's length and type, its data and room for its CRC.
    std::vector<uint8_t> chunk(8 + kPngIdatChunk + 4);
    std::vector<uint8_t> head;
    BeginPng(width, height, head);
    CDiskFile file;
    if (!OpenImageFile(path, file, error) ||
        !WriteImageBytes(path, file, head.data(), head.size(), error))
        return false;
    z_stream stream{};
    if (deflateInit(&stream, kPngDeflateLevel) != Z_OK) {
        file.Abandon();
        error = path + ": PNG: out of memory";
        return false;
    }
    uint8_t* const data = chunk.data() + 8;
    const auto writeChunk = [&](size_t size) {
        std::vector<uint8_t> prefix;
        AppendBigEndian(prefix, uint32_t(size));
        std::memcpy(chunk.data(), prefix.data(), 4);
        std::memcpy(chunk.data() + 4, "IDAT", 4);
        const uint32_t crc = libdeflate_crc32(0, chunk.data() + 4, size + 4);
        const uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8),
                                     uint8_t(crc)};
        std::memcpy(data + size, crcBytes, 4);
        return WriteImageBytes(path, file, chunk.data(), 8 + size + 4, error);
    };
    stream.next_out = data;
    stream.avail_out = uInt(kPngIdatChunk);
    CRowCursor cursor(rows, width, height, CRowCursor::Direction::Down);
    bool ok = true;
    for (int y = 0; y <= height && ok; ++y) {
        const bool last = y == height;
        if (!last) {
            const uint32_t* row = cursor.Row(y);
            if (!row) {
                error = path + ": " + rows.Error();
                ok = false;
                break;
            }
            FilterPictureRow(buffers, row, width, y, filtered.data());
            stream.next_in = filtered.data();
            stream.avail_in = uInt(filtered.size());
        }
        for (;;) {
            const int result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) {
                error = path + ": PNG: the picture could not be compressed";
                ok = false;
                break;
            }
            const bool full = stream.avail_out == 0;
            if (full || (last && result == Z_STREAM_END)) {
                ok = writeChunk(kPngIdatChunk - stream.avail_out);
                stream.next_out = data;
                stream.avail_out = uInt(kPngIdatChunk);
            }
            if (!ok || (last ? result == Z_STREAM_END : stream.avail_in == 0 && !full))
                break;
        }
    }
    deflateEnd(&stream);
    if (!ok) {
        file.Abandon();
        return false;
    }
    std::vector<uint8_t> tail;
    AppendChunk(tail, "IEND", nullptr, 0);
    return WriteImageBytes(path, file, tail.data(), tail.size(), error) &&
           CloseImageFile(path, file, error);
}

} // namespace

bool EncodePng(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out,
               std::string& error) {
    if (!CheckEncodeSize("PNG", width, height, error))
        return false;
    PngEncodeBuffers& buffers = EncodeBuffers();
    if (!buffers.compressor)
        buffers.compressor.reset(libdeflate_alloc_compressor(kPngDeflateLevel));
    if (!buffers.compressor) {
        error = "PNG: out of memory";
        return false;
    }
    const size_t rowBytes = size_t(width) * 4;
    PrepareRows(buffers, width);
    buffers.filtered.resize((rowBytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y)
        FilterPictureRow(buffers, pixels + size_t(y) * size_t(width), width, y,
                         buffers.filtered.data() + size_t(y) * (rowBytes + 1));
    libdeflate_compressor* compressor = buffers.compressor.get();
    buffers.compressed.resize(libdeflate_zlib_compress_bound(compressor, buffers.filtered.size()));
    const size_t compressedSize =
        libdeflate_zlib_compress(compressor, buffers.filtered.data(), buffers.filtered.size(),
                                 buffers.compressed.data(), buffers.compressed.size());
    if (compressedSize == 0) {
        error = "PNG: the picture could not be compressed";
        return false;
    }

    out.clear();
    out.reserve(compressedSize + 128);
    BeginPng(width, height, out);
    for (size_t at = 0; at < compressedSize; at += kPngIdatChunk)
        AppendChunk(out, "IDAT", buffers.compressed.data() + at,
                    std::min(kPngIdatChunk, compressedSize - at));
    AppendChunk(out, "IEND", nullptr, 0);
    return true;
}

int SavePngFile(const std::string& path, const CImageToWrite& picture, std::string& error) {
    CWholePictureRows whole(picture.pixels, picture.width, picture.height);
    CPictureRows& rows = picture.rows ? *picture.rows : whole;
    // Rows handed over in several bands are deflated as they come.
    if (int64_t(picture.width) * picture.height > kPngWholePixels ||
        rows.BandRows() < picture.height) {
        if (!CheckEncodeSize("PNG", picture.width, picture.height, error)) {
            error = path + ": " + error;
            return 0;
        }
        return WritePngStreaming(path, rows, picture.width, picture.height, error) ? 1 : 0;
    }
    const uint32_t* pixels = picture.height > 0 ? rows.Rows(0, picture.height) : picture.pixels;
    if (!pixels && picture.height > 0) {
        error = path + ": " + rows.Error();
        return 0;
    }
    std::vector<uint8_t> bytes;
    const bool encoded = EncodePng(pixels, picture.width, picture.height, bytes, error);
    return SaveEncodedImage(path, encoded, bytes, error);
}

void FuzzPng(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodePng, data, size);
}
