// ZSoft PCX. 128-byte little-endian header; the rows follow, each row holding
// every plane's bytesPerLine bytes in turn, run-length coded: a byte with
// its two high bits set repeats the next byte (its low six bits) times.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

namespace {

constexpr size_t kPcxHeaderSize = 128;
constexpr size_t kVgaPaletteSize = 1 + 768; // marker 0x0C, then 256 RGB triples

std::string Field(const char* name, int64_t value) {
    return std::string("PCX: ") + name + " " + std::to_string(value);
}

// Where the rows coded from p on end: after total bytes of rows, coded or
// not. Null when the data ends before them.
const uint8_t* RowsEnd(const uint8_t* p, const uint8_t* end, bool coded, uint64_t total) {
    if (!coded)
        return uint64_t(end - p) < total ? nullptr : p + total;
    uint64_t got = 0;
    while (got < total) {
        if (p == end)
            return nullptr;
        const uint8_t c = *p++;
        if ((c & 0xC0) == 0xC0) {
            if (p == end)
                return nullptr;
            ++p;
            got += c & 0x3F;
        } else {
            ++got;
        }
    }
    return p;
}

} // namespace

bool DecodePcx(const uint8_t* data, size_t size, CImageDecode& decode) {
    CImageBytes in(data, size);
    CArchive& ar = in.Ar();
    uint8_t maker = 0, version = 0, encoding = 0, bits = 0;
    uint16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0, dpiX = 0, dpiY = 0;
    ar >> maker >> version >> encoding >> bits >> xMin >> yMin >> xMax >> yMax >> dpiX >> dpiY;
    const uint8_t* egaPalette = in.Take(48, "PCX header palette");
    uint8_t reserved = 0, planes = 0;
    uint16_t bytesPerLine = 0;
    ar >> reserved >> planes >> bytesPerLine;
    if (!in.SeekTo(kPcxHeaderSize, "PCX header") || !egaPalette)
        return decode.Fail("PCX: " + in.Error() + " in the 128-byte header");
    if (maker != 0x0A)
        return decode.Fail(Field("manufacturer byte", maker) + ", expected 10");
    if (encoding > 1)
        return decode.Fail(Field("encoding", encoding) + ", expected 0 or 1");
    const bool packed = planes == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8);
    const bool planar = bits == 1 && planes >= 2 && planes <= 4;
    const bool rgb = bits == 8 && (planes == 3 || planes == 4);
    if (!packed && !planar && !rgb)
        return decode.Fail("PCX: " + std::to_string(bits) + " bits in " + std::to_string(planes) +
                           " planes, expected 1, 2, 4 or 8 bits in 1 plane, 1 bit in 2 to 4 "
                           "planes, or 8 bits in 3 or 4 planes");
    if (xMax < xMin || yMax < yMin)
        return decode.Fail("PCX: window " + std::to_string(xMin) + "," + std::to_string(yMin) +
                           " to " + std::to_string(xMax) + "," + std::to_string(yMax) +
                           " is inverted");
    const int64_t width = int64_t(xMax) - xMin + 1, height = int64_t(yMax) - yMin + 1;
    if (!decode.SetSize("PCX", width, height))
        return false;
    const uint64_t needed = (uint64_t(width) * bits + 7) / 8;
    if (bytesPerLine < needed)
        return decode.Fail(Field("bytes per line", bytesPerLine) + ", expected at least " +
                           std::to_string(needed) + " for width " + std::to_string(width));
    const uint64_t lineBytes = uint64_t(bytesPerLine) * planes;
    const uint64_t total = lineBytes * uint64_t(height);
    // One coded byte gives at most 63 bytes of rows.
    const uint64_t most = encoding ? in.Left() * 63 : in.Left();
    if (total > most)
        return decode.Fail("PCX: " + std::to_string(total) +
                           " bytes of rows cannot come from the " + std::to_string(in.Left()) +
                           " bytes left");
    if (!decode.WantsPixels())
        return true;

    bool vgaPalette = false;
    uint32_t palette[256];
    for (int i = 0; i < 16; ++i)
        palette[i] = OpaqueRgb(egaPalette[3 * i], egaPalette[3 * i + 1], egaPalette[3 * i + 2]);
    for (int i = 16; i < 256; ++i)
        palette[i] = 0xFF000000u;
    if (packed && bits == 1) {
        palette[0] = 0xFF000000u;
        palette[1] = 0xFFFFFFFFu;
    }
    if (packed && bits == 8) {
        // Version 5 files keep their 256-colour palette at the end behind a
        // 0x0C byte; older ones have none and hold grey levels.
        bool vga = size >= kPcxHeaderSize + kVgaPaletteSize && data[size - kVgaPaletteSize] == 0x0C;
        // An older file's rows may run to its end: a 0x0C byte of them
        // where the palette's marker would be is no palette.
        if (vga && version < 5) {
            const uint8_t* rowsEnd =
                RowsEnd(data + in.Position(), data + size, encoding != 0, total);
            vga = rowsEnd && size_t(rowsEnd - data) <= size - kVgaPaletteSize;
        }
        vgaPalette = vga;
        if (version >= 5 && !vga)
            return decode.Fail(
                "PCX: no 256-colour palette (a 0x0C byte " + std::to_string(kVgaPaletteSize) +
                " bytes before the end) in a version " + std::to_string(version) + " file");
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = data + size - 768 + 3 * i;
            palette[i] = vga ? OpaqueRgb(p[0], p[1], p[2]) : OpaqueRgb(i, i, i);
        }
    }

    std::vector<uint8_t> line(static_cast<size_t>(lineBytes));
    const uint8_t* p = data + in.Position();
    const uint8_t* end = data + size;
    uint8_t runValue = 0;
    unsigned runLeft = 0;
    const int w = decode.Width();
    for (int y = 0; y < decode.Height(); ++y) {
        for (size_t i = 0; i < line.size(); ++i) {
            if (!encoding) {
                line[i] = *p++;
                continue;
            }
            // Runs may carry over from one row into the next.
            while (runLeft == 0) {
                if (p == end)
                    return decode.Fail("PCX: the run-length data ends in row " + std::to_string(y));
                const uint8_t c = *p++;
                if ((c & 0xC0) == 0xC0) {
                    if (p == end)
                        return decode.Fail("PCX: a run has no value byte in row " +
                                           std::to_string(y));
                    runLeft = c & 0x3F;
                    runValue = *p++;
                } else {
                    runLeft = 1;
                    runValue = c;
                }
            }
            line[i] = runValue;
            --runLeft;
        }
        uint32_t* out = decode.Row(y);
        if (rgb) {
            const uint8_t* r = line.data();
            for (int x = 0; x < w; ++x)
                out[x] = OpaqueRgb(r[x], r[x + bytesPerLine], r[x + 2 * bytesPerLine]);
        } else if (planar) {
            for (int x = 0; x < w; ++x) {
                unsigned index = 0;
                for (int plane = 0; plane < planes; ++plane)
                    if (line[size_t(plane) * bytesPerLine + size_t(x >> 3)] & (0x80 >> (x & 7)))
                        index |= 1u << plane;
                out[x] = palette[index];
            }
        } else {
            const int perByte = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (int x = 0; x < w; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);
                out[x] = palette[(line[size_t(x / perByte)] >> shift) & mask];
            }
        }
    }
    // The 256-colour palette follows the rows: rows that reach into its
    // bytes mean the file was cut short and a byte of the rows was taken
    // for the palette's marker.
    if (vgaPalette && size_t(p - data) > size - kVgaPaletteSize)
        return decode.Fail("PCX: the rows end at byte " + std::to_string(p - data) +
                           ", inside the 256-colour palette of the last " +
                           std::to_string(kVgaPaletteSize) + " bytes: the file is cut short");
    return true;
}

void FuzzPcx(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodePcx, data, size);
}
