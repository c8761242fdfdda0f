/*
 * Decodes Windows bitmaps into opaque 32-bit pixels and writes 24-bit ones. DecodeBmp reads the
 * 14-byte file header and passes on to DecodeDib, which also takes icon pictures and reads the
 * bitmap header, the palette and then the rows, plain or run-length. Decoding works on bytes in
 * memory and leaves its result or its error in a CImageDecode. CBmpFile works on files instead: it
 * reads a header alone, or writes rows bottom up in blocks drawn from a row source. Wireless
 * bitmaps share the extension, so DecodeWbmpOrBmp and ReadBmpInfo turn to their decoder too.
 */
#include "foundation/imagefile/bmp_file.h"

#include "foundation/imagefile/image_codecs_p.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t kBmpSignature = 0x4D42; // "BM"
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

enum BmpCompression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Both header forms are brought to these fields. The 64-bit sides hold the short form's unsigned
// 16-bit values as well as the long form's signed 32-bit ones. The 12-byte form leaves
// compression, coloursUsed and masks at their defaults, which read as uncompressed with a full
// palette.
struct DibHeader {
    uint32_t size = 0;
    int64_t width = 0;
    int64_t height = 0; // negative: rows stored top down
    uint16_t bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t coloursUsed = 0;
    uint32_t masks[3] = {0, 0, 0};
};

// Starts an error message: "BMP", "bit count" and 7 give "BMP: bit count 7".
std::string Field(const char* format, const char* name, int64_t value) {
    return std::string(format) + ": " + name + " " + std::to_string(value);
}

// Reads from the current position and stops after the last field it needs, so a longer header is
// left partly unread; DecodeDib seeks past the rest. CBmpFile::ReadHeader uses it too, on the
// first bytes of a file.
bool ReadDibHeader(CImageBytes& in, DibHeader& h, const char* format, CImageDecode& decode) {
    CArchive& ar = in.Ar();
    ar >> h.size;
    if (h.size == kCoreHeaderSize) {
        uint16_t w = 0, hh = 0, planes = 0;
        ar >> w >> hh >> planes >> h.bitCount;
        h.width = w;
        h.height = hh;
    } else if (h.size >= kInfoHeaderSize) {
        int32_t w = 0, hh = 0;
        uint16_t planes = 0;
        uint32_t imageSize = 0, xRes = 0, yRes = 0, important = 0;
        ar >> w >> hh >> planes >> h.bitCount >> h.compression >> imageSize >> xRes >> yRes >>
            h.coloursUsed >> important;
        h.width = w;
        h.height = hh;
        // Version 4 and 5 headers hold the colour masks; a 40-byte header
        // with bit fields is followed by them.
        if (h.size < kInfoHeaderSize + 12 && h.size != kInfoHeaderSize &&
            h.compression == kBitFields)
            return decode.Fail(Field(format, "header size", h.size) +
                               " is too short for the colour masks, expected 40 or at least 52");
        // The masks lie 40 bytes from the header's start in both cases, inside a long header or
        // just after a 40-byte one, so one read serves both.
        if (h.compression == kBitFields || h.size >= kInfoHeaderSize + 12)
            ar >> h.masks[0] >> h.masks[1] >> h.masks[2];
    } else {
        return decode.Fail(Field(format, "header size", h.size) + ", expected 12 or at least 40");
    }
    if (!in.IsOk())
        return decode.Fail(std::string(format) + ": " + in.Error() + " in the bitmap header");
    return true;
}

// A colour mask's shift and width, and the channel scaled to 8 bits.
struct MaskChannel {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // 0x07E0 gives shift 5 and 6 bits. A zero mask leaves both at 0, and Get then returns 0 before
    // using them.
    explicit MaskChannel(uint32_t m) : mask(m) {
        if (m) {
            shift = std::countr_zero(m);
            bits = std::min(8, std::popcount(m >> shift));
        }
    }
    uint32_t Get(uint32_t v) const {
        if (!mask)
            return 0;
        const uint32_t c = (v & mask) >> shift;
        const int width = std::popcount(mask >> shift);
        // Keep the top 8 bits of wide channels, widen narrow ones by repeating
        // their high bits (31 -> 255 for 5 bits).
        uint32_t top = width > 8 ? c >> (width - 8) : c;
        // Five bits holding 16 become 128, and the loop adds 128 >> 5 = 4 to give 132. A three-bit
        // channel needs two rounds to fill the byte, which is why k advances by bits.
        uint32_t out = top << (8 - bits);
        for (int k = bits; k < 8; k += bits)
            out |= out >> bits;
        return out & 0xFF;
    }
};

// Handles both run-length forms, which differ only in how an index is cut from a byte. The row
// counter follows the file's order. Decoding ends at the end-of-bitmap mark or once row reaches
// height; data that runs out before either is an error.
bool DecodeRunLength(CImageBytes& in, const DibHeader& h, int width, int height, bool topDown,
                     const uint32_t* palette, const char* format, CImageDecode& decode) {
    // Pixels a delta or an early end skips keep palette entry 0.
    uint32_t* out = decode.Pixels();
    std::fill(out, out + decode.PixelCount(), palette[0]);
    const bool four = h.compression == kRle4;
    int x = 0, row = 0;
    // Cuts a run at the right edge instead of wrapping it: x goes on counting past width, and the
    // pixels are dropped until an end of line or a new row position. This test is what keeps
    // writes inside the picture, since runs and deltas move x and row unchecked.
    auto put = [&](uint8_t index) {
        if (x < width && row < height) {
            const int y = topDown ? row : height - 1 - row;
            out[size_t(y) * size_t(width) + size_t(x)] = palette[index];
        }
        ++x;
    };
    CArchive& ar = in.Ar();
    while (row < height) {
        uint8_t count = 0, value = 0;
        ar >> count >> value;
        if (!in.IsOk())
            return decode.Fail(std::string(format) + ": " + in.Error() + " in the run-length data");
        if (count > 0) {
            // In the 4-bit form the two halves of the byte alternate, high one first: count 5 with
            // value 0x12 gives 1, 2, 1, 2, 1.
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++row;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) {
            // The move is relative and in file order, so in a bottom-up bitmap dy goes up the
            // picture.
            uint8_t dx = 0, dy = 0;
            ar >> dx >> dy;
            x += dx;
            row += dy;
        } else { // a run of `value` literal pixels, padded to 16 bits
            // Five literals take 5 bytes and one of padding in the 8-bit form, 3 bytes and one of
            // padding in the 4-bit form. The padding has to be taken too, or the next pair would
            // be read one byte off.
            const size_t bytes = four ? (value + 1) / 2 : value;
            const uint8_t* p = in.Take(bytes + (bytes & 1), "bitmap literal run");
            if (!p)
                return decode.Fail(std::string(format) + ": " + in.Error());
            for (int k = 0; k < value; ++k)
                put(four ? ((k & 1) ? p[k / 2] & 0x0F : p[k / 2] >> 4) : p[k]);
        }
        if (!in.IsOk())
            return decode.Fail(std::string(format) + ": " + in.Error() + " in the run-length data");
    }
    return true;
}

} // namespace

// Expects in to stand at the bitmap header. A pixelOffset of 0 means that the pixels follow the
// palette directly; otherwise it counts from the start of in. With icon set, only the colour half
// of the stored height is decoded.
bool DecodeDib(CImageBytes& in, uint64_t pixelOffset, bool icon, const char* format,
               CImageDecode& decode) {
    const uint64_t start = in.Position();
    DibHeader h;
    if (!ReadDibHeader(in, h, format, decode))
        return false;
    // Counted from the header's stated size, so that fields ReadDibHeader did not read are
    // skipped. A 40-byte header with bit fields has its 12 bytes of masks in between, which puts
    // the palette at start + 52.
    const uint64_t paletteStart =
        start + h.size + (h.size == kInfoHeaderSize && h.compression == kBitFields ? 12 : 0);
    if (!in.SeekTo(paletteStart, "bitmap palette"))
        return decode.Fail(std::string(format) + ": " + in.Error());
    const bool topDown = h.height < 0;
    // In 64 bits even the lowest 32-bit height can be negated without overflow.
    int64_t height = topDown ? -h.height : h.height;
    // An icon's header counts the colour rows and the mask rows together: 64 stands for a picture
    // 32 high.
    if (icon)
        height /= 2;
    const int bits = h.bitCount;
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (h.compression == kRle8 && bits != 8)
        return decode.Fail(Field(format, "bit count", bits) + " with run-length 8, expected 8");
    if (h.compression == kRle4 && bits != 4)
        return decode.Fail(Field(format, "bit count", bits) + " with run-length 4, expected 4");
    if (h.compression == kBitFields && bits != 16 && bits != 32)
        return decode.Fail(Field(format, "bit count", bits) +
                           " with bit fields, expected 16 or 32");
    if (h.compression > kBitFields)
        return decode.Fail(Field(format, "compression", h.compression) + ", expected 0 to 3");
    // The row loop relies on this check: its default case is taken to mean 32 bits, and the
    // indexed cases divide 8 by the bit count.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return decode.Fail(Field(format, "bit count", bits) + ", expected 1, 4, 8, 16, 24 or 32");
    if (!decode.SetSize(format, h.width, height, rle))
        return false;

    uint32_t palette[256];
    // Indices beyond the stored entries come out opaque black: with 16 colours used in an 8-bit
    // bitmap, index 200 is still defined.
    std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        // Zero stands for the full palette, 16 entries at 4 bits. A count above that is accepted
        // up to 256, the size of the array, because the entries must be passed over to reach
        // pixels that follow directly.
        const uint32_t used = h.coloursUsed ? h.coloursUsed : most;
        if (used > 256)
            return decode.Fail(Field(format, "colours used", used) + ", expected at most 256");
        // The 12-byte header goes with B, G, R entries; the longer ones add a fourth byte, which
        // is not used.
        const int entry = h.size == kCoreHeaderSize ? 3 : 4;
        const uint8_t* p = in.Take(uint64_t(used) * entry, "bitmap palette");
        if (!p)
            return decode.Fail(std::string(format) + ": " + in.Error());
        for (uint32_t i = 0; i < used; ++i, p += entry)
            palette[i] = OpaqueRgb(p[2], p[1], p[0]);
    }
    if (pixelOffset && !in.SeekTo(pixelOffset, "bitmap pixel data"))
        return decode.Fail(std::string(format) + ": " + in.Error());

    const int width = decode.Width();
    const int rows = decode.Height();
    if (rle) {
        // Deltas and an early end may leave most pixels unwritten, so a short
        // stream can rightly describe a large picture: no ratio check here.
        if (!decode.WantsPixels())
            return true;
        return DecodeRunLength(in, h, width, rows, topDown, palette, format, decode);
    }
    // Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, hence 8 words or
    // 32 bytes. The 64-bit type keeps the product from overflowing.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    // Taken before asking whether pixels are wanted, so that a decode for the size alone also
    // refuses a file too short for its rows.
    const uint8_t* data = in.Take(stride * uint64_t(rows), "bitmap pixel rows");
    if (!data)
        return decode.Fail(std::string(format) + ": " + in.Error());
    if (!decode.WantsPixels())
        return true;

    uint32_t masks[3] = {h.masks[0], h.masks[1], h.masks[2]};
    // Masks in a long header count only with bit fields. Otherwise 16-bit pixels are 5-5-5 and
    // 32-bit ones 8-8-8 with the top byte ignored; the 24-bit case does not use masks.
    if (h.compression != kBitFields) {
        if (bits == 16) {
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
        }
    }
    const MaskChannel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* p = data + stride * uint64_t(r);
        uint32_t* out = decode.Row(topDown ? r : rows - 1 - r);
        switch (bits) {
        case 1:
        case 4:
        case 8: {
            const int perByte = 8 / bits;
            const unsigned valueMask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel sits in the highest bits: at 4 bits x = 0 shifts by 4 and x =
                // 1 by 0; at 1 bit x = 9 shifts byte 1 by 6.
                const int shift = 8 - bits * (x % perByte + 1);
                out[x] = palette[(p[x / perByte] >> shift) & valueMask];
            }
            break;
        }
        case 16:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = p[2 * x] | (p[2 * x + 1] << 8);
                out[x] = OpaqueRgb(red.Get(v), green.Get(v), blue.Get(v));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                out[x] = OpaqueRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
            break;
        default:
            for (int x = 0; x < width; ++x) {
                uint32_t v;
                // Copied rather than read through a cast pointer, because the rows may start at an
                // unaligned address.
                std::memcpy(&v, p + 4 * x, 4);
                out[x] = OpaqueRgb(red.Get(v), green.Get(v), blue.Get(v));
            }
            break;
        }
    }
    return true;
}

// The stored file size and the reserved fields are read only to reach the offset and are not
// checked. The offset counts from the file's start, which is also where in starts.
bool DecodeBmp(const uint8_t* data, size_t size, CImageDecode& decode) {
    CImageBytes in(data, size);
    uint16_t type = 0, reserved1 = 0, reserved2 = 0;
    uint32_t fileSize = 0, offset = 0;
    in.Ar() >> type >> fileSize >> reserved1 >> reserved2 >> offset;
    if (!in.IsOk())
        return decode.Fail("BMP: " + in.Error() + " in the 14-byte file header");
    if (type != kBmpSignature)
        return decode.Fail("BMP: file type " + std::to_string(type) + ", expected \"BM\" (" +
                           std::to_string(kBmpSignature) + ")");
    return DecodeDib(in, offset, false, "BMP", decode);
}

// Each attempt works on its own copy, so a failed one leaves no partial result in decode; only a
// success is copied back.
bool DecodeWbmpOrBmp(const uint8_t* data, size_t size, CImageDecode& decode) {
    CImageDecode wireless(decode);
    if (DecodeWbmp(data, size, wireless)) {
        decode = wireless;
        return true;
    }
    CImageDecode windows(decode);
    if (DecodeBmp(data, size, windows)) {
        decode = windows;
        return true;
    }
    // Both decoders refused the data; the first two bytes decide whose message tells the user
    // more.
    const bool looksWindows = size >= 2 && data[0] == 'B' && data[1] == 'M';
    return decode.Fail(looksWindows ? windows.Error() : wireless.Error());
}

namespace {

// Whether the file at path does not start as a Windows bitmap ("BM"), and
// so may be a wireless one.
bool IsWireless(const std::string& path) {
    CDiskFile file;
    uint8_t head[2] = {};
    // A file that cannot be opened or has fewer than two bytes also counts as wireless, so
    // ReadBmpInfo leaves it to ReadImageInfo to report.
    return !file.Open(path, CDiskFile::Mode::Read) || file.Read(head, 2) != 2 || head[0] != 'B' ||
           head[1] != 'M';
}

} // namespace

// Tries the Windows header first, which needs only the first bytes of the file. ReadHeader's
// message is kept only for files that start with "BM"; for others it is dropped, and ReadImageInfo
// gives the result and the error.
int ReadBmpInfo(const std::string& path, ImageFileInfo& info, std::string& error) {
    CBmpFile bmp;
    if (bmp.ReadHeader(path, info)) {
        // Rows stored top down give a negative height.
        info.height = std::abs(info.height);
        return 1;
    }
    // A Windows bitmap whose header is refused (a size beyond the budget
    // among them) is not read further.
    if (!IsWireless(path)) {
        error = bmp.GetError();
        return 0;
    }
    // Not a Windows bitmap: a wireless bitmap (".wbmp") is read through the
    // same extension.
    return ReadImageInfo(path, DecodeWbmpOrBmp, info, error);
}

int CBmpFile::ReadHeader(const std::string& path, ImageFileInfo& info) {
    m_error.clear();
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        m_error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return 0;
    }
    // The 14-byte file header and the most that ReadDibHeader reads: 40 bytes of fields and 12 of
    // masks.
    uint8_t head[14 + 52] = {};
    const size_t got = file.Read(head, sizeof head);
    // Limited to the bytes got, so a short file is seen as cut off instead of being read on into
    // the zeros.
    CImageBytes in(head, got);
    uint16_t type = 0;
    in.Ar() >> type;
    if (in.IsOk() && type != kBmpSignature) {
        m_error = path + ": BMP: file type " + std::to_string(type) + ", expected \"BM\"";
        return 0;
    }
    in.Skip(12, "bitmap file header");
    DibHeader h;
    // Serves only to check the size and carry the error text; no pixels are decoded.
    CImageDecode decode;
    if (!ReadDibHeader(in, h, "BMP", decode)) {
        m_error = path + ": " + decode.Error();
        return 0;
    }
    // The length of the whole file, not of the 66 bytes read, and set before SetSize is asked.
    decode.SetSourceBytes(size_t(file.GetLength()));
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (!decode.SetSize("BMP", h.width, h.height < 0 ? -h.height : h.height, rle)) {
        m_error = path + ": " + decode.Error();
        return 0;
    }
    info.x = 0;
    info.y = 0;
    info.width = int32_t(h.width);
    // Keeps the sign, negative for rows stored top down, although the size check took the height
    // without it. ReadBmpInfo removes it for its callers.
    info.height = int32_t(h.height);
    info.bits = h.bitCount;
    info.compression = int32_t(h.compression);
    return 1;
}

namespace {

// Three bytes a pixel, rounded up to a multiple of 4: width 5 gives 15, then 16. The arithmetic is
// 32-bit, so both writers call CheckEncodeSize first.
uint32_t Bmp24Stride(int width) {
    return (uint32_t(width) * 3 + 3) & ~3u;
}

// The file and info headers of a 24-bit bitmap, bottom row first.
std::vector<uint8_t> EncodeBmp24Header(int width, int height) {
    const uint32_t imageBytes = Bmp24Stride(width) * uint32_t(height);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels.
    ar << kBmpSignature << uint32_t(54 + imageBytes) << uint16_t(0) << uint16_t(0) << uint32_t(54);
    ar << kInfoHeaderSize << int32_t(width) << int32_t(height) << uint16_t(1) << uint16_t(24)
       << uint32_t(kRgb);
    // Image size, the two resolutions, colours used and important colours; zero is allowed in each
    // for an uncompressed bitmap.
    for (int i = 0; i < 5; ++i)
        ar << uint32_t(0);
    return file.Detach();
}

// Row y of the picture as the file holds it, padded to the stride.
void EncodeBmp24Row(const uint32_t* pixels, int width, int y, uint8_t* row) {
    // Writes 3 * width bytes, blue first, and drops the alpha. The padding bytes are not touched,
    // so the caller's buffer must start out zeroed.
    const uint32_t* in = pixels + size_t(y) * size_t(width);
    for (int x = 0; x < width; ++x) {
        row[3 * x] = uint8_t(in[x]);
        row[3 * x + 1] = uint8_t(in[x] >> 8);
        row[3 * x + 2] = uint8_t(in[x] >> 16);
    }
}

// Rows gathered before they go to the file.
constexpr size_t kBmpWriteBytes = size_t(1) << 20;

} // namespace

bool EncodeBmp24(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out,
                 std::string& error) {
    if (!CheckEncodeSize("BMP", width, height, error))
        return false;
    const size_t stride = Bmp24Stride(width);
    out = EncodeBmp24Header(width, height);
    const size_t start = out.size();
    out.resize(start + stride * size_t(height), 0);
    // The bottom row goes first: of three rows, y = 2 lands directly after the header and y = 0
    // last.
    for (int y = height - 1; y >= 0; --y)
        EncodeBmp24Row(pixels, width, y, out.data() + start + size_t(height - 1 - y) * stride);
    return true;
}

int CBmpFile::Write(const std::string& path, int width, int height, int bits,
                    const uint32_t* pixels) {
    CWholePictureRows rows(pixels, width, height);
    return Write(path, width, height, bits, rows);
}

int CBmpFile::Write(const std::string& path, int width, int height, int bits, CPictureRows& rows) {
    m_error.clear();
    if (bits != 24) {
        m_error = path + ": BMP: " + std::to_string(bits) + " bits per pixel, only 24 are written";
        return 0;
    }
    if (!CheckEncodeSize("BMP", width, height, m_error)) {
        m_error = path + ": " + m_error;
        return 0;
    }
    // The rows go to the file a megabyte at a time.
    const size_t stride = Bmp24Stride(width);
    // At width 1000 the stride is 3000 and 349 rows go at once. A row longer than the block size
    // still goes by itself.
    const size_t rowsAtOnce = std::max<size_t>(1, kBmpWriteBytes / stride);
    // Zeroed once and reused for each block: EncodeBmp24Row leaves the padding alone, so it stays
    // zero.
    std::vector<uint8_t> encoded(stride * std::min(rowsAtOnce, size_t(height)), 0);
    const std::vector<uint8_t> header = EncodeBmp24Header(width, height);
    CDiskFile file;
    if (!OpenImageFile(path, file, m_error) ||
        !WriteImageBytes(path, file, header.data(), header.size(), m_error))
        return 0;
    // The direction must match the loop below, which asks for rows from height - 1 down to 0.
    CRowCursor cursor(rows, width, height, CRowCursor::Direction::Up);
    for (int y = height - 1; y >= 0;) {
        size_t gathered = 0;
        for (; y >= 0 && gathered < rowsAtOnce; --y, ++gathered) {
            const uint32_t* row = cursor.Row(y);
            // The row source failed: the file is abandoned rather than closed, and the message
            // comes from the source.
            if (!row) {
                file.Abandon();
                m_error = path + ": " + rows.Error();
                return 0;
            }
            // The cursor already points at the wanted row, hence y = 0 here.
            EncodeBmp24Row(row, width, 0, encoded.data() + gathered * stride);
        }
        if (!WriteImageBytes(path, file, encoded.data(), gathered * stride, m_error))
            return 0;
    }
    // Success depends on the close as well, so a failure there is reported like a failed write.
    return CloseImageFile(path, file, m_error) ? 1 : 0;
}

int SaveBmpFile(const std::string& path, const CImageToWrite& picture, std::string& error) {
    CBmpFile bmp;
    CWholePictureRows whole(picture.pixels, picture.width, picture.height);
    // Rows from picture.rows take precedence; picture.pixels is the source only when there are
    // none.
    const int ok =
        bmp.Write(path, picture.width, picture.height, 24, picture.rows ? *picture.rows : whole);
    error = bmp.GetError();
    return ok;
}

void FuzzBmp(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodeBmp, data, size);
}
