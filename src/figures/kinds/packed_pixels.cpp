#include "figures/kinds/packed_pixels.h"

#include "foundation/raster/argb_image.h"

#include <zlib.h>

#include <algorithm>

namespace {

// The window the bytes are checked through.
constexpr size_t kCheckWindow = size_t(1) << 18;

} // namespace

bool CPackedPixels::Take(std::vector<uint8_t> packed, uint64_t pixelCount) {
    m_bytes.clear();
    const uint64_t expected = pixelCount * 4;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    std::vector<Bytef> window(
        size_t(std::min<uint64_t>(kCheckWindow, std::max<uint64_t>(expected, 1))));
    stream.next_in = packed.data();
    stream.avail_in = uInt(packed.size());
    int result = Z_OK;
    // The unpacked bytes are counted and dropped; one byte more than the
    // picture's is already too many.
    while (result == Z_OK && stream.total_out <= expected) {
        stream.next_out = window.data();
        stream.avail_out = uInt(window.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR && stream.avail_out != 0)
            break; // the input ended before the stream did
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    const bool whole = result == Z_STREAM_END && stream.total_out == expected;
    inflateEnd(&stream);
    if (whole)
        m_bytes = std::move(packed);
    return whole;
}

bool CPackedPixels::UnpackInto(CArgbImage& image) const {
    const RECT rect = image.rect;
    if (!image.TryAllocate(rect))
        return false;
    const uint64_t size = uint64_t(image.PixelCount()) * 4;
    if (size == 0)
        return true;
    uLongf unpacked = uLongf(size);
    if (uncompress(reinterpret_cast<Bytef*>(image.Pixels()), &unpacked, m_bytes.data(),
                   uLong(m_bytes.size())) != Z_OK ||
        unpacked != size) {
        // Take checked the bytes; they cannot fail here but for memory.
        image.FreePixels();
        return false;
    }
    return true;
}
