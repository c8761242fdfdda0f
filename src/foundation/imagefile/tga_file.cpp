/*
 * Reads and writes Targa pictures. DecodeTga reads in file order, header, ID, colour map, then
 * pixels, and its anyKind flag separates two sets of rules: without it, uncompressed types with
 * the file's alpha kept; with it, run-length types as well and opaque results. DecodeTgaFile tries
 * the first set and falls back on the second. CTgaFile reads the header alone, or the pixels under
 * the first set, and writes 32-bit pictures, top row first, a band of rows at a time.
 */
#include "foundation/imagefile/tga_file.h"

#include "foundation/imagefile/image_codecs_p.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr uint8_t kTopRowFirst = 0x20;
constexpr uint8_t kRightToLeft = 0x10;

// The fields are extracted in file order, and the width of each read comes from the type of its
// TgaHeader member, so changing a member's type shifts what follows. The state is tested once,
// after the chain.
bool ReadTgaHeader(CImageBytes& in, TgaHeader& h) {
    CArchive& ar = in.Ar();
    ar >> h.idLength >> h.colourMapType >> h.imageType >> h.firstIndex >> h.mapLength >>
        h.entrySize >> h.x >> h.y >> h.width >> h.height >> h.depth >> h.descriptor;
    return ar.IsOk();
}

std::string Field(const char* name, int value) {
    return std::string("TGA: ") + name + " " + std::to_string(value);
}

// The colour map: 256 entries, those outside first..first+length-1 zero.
// Only entries an 8-bit index can reach are kept; the rest are skipped.
bool ReadColourMap(CImageBytes& in, const TgaHeader& h, bool anyEntrySize, uint32_t map[256],
                   CImageDecode& decode) {
    // Cleared even when there is no map, so an index outside the stored entries gives 0 and not
    // leftover stack contents.
    std::memset(map, 0, 256 * sizeof(uint32_t));
    if (h.colourMapType == 0)
        return true;
    if (h.colourMapType != 1)
        return decode.Fail(Field("colour-map type", h.colourMapType) + ", expected 0 or 1");
    const int entry = h.entrySize;
    const bool known = entry == 24 || entry == 32 || (anyEntrySize && (entry == 15 || entry == 16));
    if (!known)
        return decode.Fail(
            Field("colour-map entry size", entry) +
            (anyEntrySize ? " bits, expected 15, 16, 24 or 32" : " bits, expected 24 or 32"));
    if (!anyEntrySize && h.firstIndex + h.mapLength > 256)
        return decode.Fail(Field("colour-map end", h.firstIndex + h.mapLength) +
                           ", expected at most 256 entries");
    const int bytes = (entry + 7) / 8;
    // The whole map is taken at once, so breaking out of the loop below still leaves the position
    // at the pixel data.
    const uint8_t* p = in.Take(uint64_t(h.mapLength) * bytes, "TGA colour map");
    if (!p)
        return decode.Fail(in.Error());
    for (int i = 0; i < h.mapLength; ++i, p += bytes) {
        const int index = h.firstIndex + i;
        if (index > 255)
            break;
        if (bytes == 2) {
            const unsigned v = p[0] | (p[1] << 8);
            // Five bits are moved to the top of a byte without filling the low three, so a full 31
            // becomes 248, not 255.
            map[index] = OpaqueRgb(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
        } else if (bytes == 3) {
            map[index] = OpaqueRgb(p[2], p[1], p[0]);
        } else {
            map[index] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                         (uint32_t(p[3]) << 24);
        }
    }
    return true;
}

// One stored pixel of depth 8, 15, 16, 24 or 32 as 0xAARRGGBB.
uint32_t TgaPixel(const uint8_t* p, int bytes, const uint32_t map[256], bool mapped) {
    switch (bytes) {
    case 1:
        return mapped ? map[p[0]] : OpaqueRgb(p[0], p[0], p[0]);
    case 2: {
        // Bits 0-4 blue, 5-9 green, 10-14 red; bit 15 is not alpha here.
        const unsigned v = p[0] | (p[1] << 8);
        return OpaqueRgb(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3);
    }
    case 3:
        return OpaqueRgb(p[2], p[1], p[0]);
    default:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
               (uint32_t(p[3]) << 24);
    }
}

// Where stored pixel i (in file order) lands in the top-down output.
struct TgaPlacement {
    int width, height;
    bool topFirst, rightToLeft;
    // In a 4 x 3 picture stored bottom row first, pixel 1 is row 0, column 1, and lands at y = 2,
    // x = 1, index 9; stored right to left as well, it lands at x = 2, index 10. Working from i
    // alone lets a run-length packet cross a row end.
    size_t Index(size_t i) const {
        const int row = int(i / size_t(width));
        const int col = int(i % size_t(width));
        const int y = topFirst ? row : height - 1 - row;
        const int x = rightToLeft ? width - 1 - col : col;
        return size_t(y) * size_t(width) + size_t(x);
    }
};

bool DecodeOneBit(CImageBytes& in, const TgaHeader& h, CImageDecode& decode) {
    // Rows of ceil(width / 8) bytes padded to 4, highest bit first, taken
    // in file order as the top-down rows.
    const uint64_t rowBytes = ((uint64_t(h.width) + 7) / 8 + 3) & ~uint64_t(3);
    // A width of 10 needs 2 bytes of bits, padded to 4 a row. The descriptor's order flags are not
    // consulted on this path.
    const uint8_t* p = in.Take(rowBytes * h.height, "TGA pixel data");
    if (!p)
        return decode.Fail(in.Error());
    if (!decode.WantsPixels())
        return true;
    for (int y = 0; y < h.height; ++y, p += rowBytes) {
        uint32_t* out = decode.Row(y);
        for (int x = 0; x < h.width; ++x)
            out[x] = (p[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return true;
}

// The file fixes the order of the steps: the ID and the colour map have to be passed before the
// pixel data begins, even for a picture that does not use its map.
bool DecodeTga(const uint8_t* data, size_t size, CImageDecode& decode, bool anyKind) {
    CImageBytes in(data, size);
    TgaHeader h;
    if (!ReadTgaHeader(in, h))
        return decode.Fail("TGA: " + in.Error() + " in the 18-byte header");
    const int type = h.imageType;
    const bool runLength = type == 9 || type == 10 || type == 11;
    if (!(type >= 1 && type <= 3) && !(anyKind && runLength))
        return decode.Fail(
            Field("image type", type) +
            (anyKind ? ", expected 1, 2, 3, 9, 10 or 11" : ", expected 1, 2 or 3 (uncompressed)"));
    const int depth = h.depth;
    const bool depthKnown =
        anyKind ? (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32)
                : (depth == 1 || depth == 8 || depth == 16 || depth == 24 || depth == 32);
    if (!depthKnown)
        return decode.Fail(Field("pixel depth", depth) + (anyKind
                                                              ? ", expected 8, 15, 16, 24 or 32"
                                                              : ", expected 1, 8, 16, 24 or 32"));
    if (!in.Skip(h.idLength, "TGA image ID"))
        return decode.Fail(in.Error());
    uint32_t map[256];
    if (!ReadColourMap(in, h, anyKind, map, decode))
        return false;
    if (!decode.SetSize("TGA", h.width, h.height))
        return false;
    if (depth == 1)
        return DecodeOneBit(in, h, decode);

    const int bytes = (depth + 7) / 8;
    // Without anyKind an 8-bit picture with a map uses it whatever its type; with anyKind only
    // types 1 and 9 do, the accepted ones that leave 1 modulo 8.
    const bool mapped = h.colourMapType == 1 && bytes == 1 && (!anyKind || type % 8 == 1);
    const size_t count = decode.PixelCount();
    const TgaPlacement place{h.width, h.height, (h.descriptor & kTopRowFirst) != 0,
                             (h.descriptor & kRightToLeft) != 0};
    // The pre-built decoder keeps the file's alpha; every other path is
    // opaque, as the general codec delivers 24-bit pictures.
    const uint32_t alphaOr = anyKind ? 0xFF000000u : 0;

    if (!runLength) {
        const uint8_t* p = in.Take(uint64_t(count) * bytes, "TGA pixel data");
        if (!p)
            return decode.Fail(in.Error());
        if (!decode.WantsPixels())
            return true;
        uint32_t* out = decode.Pixels();
        for (size_t i = 0; i < count; ++i, p += bytes)
            out[place.Index(i)] = TgaPixel(p, bytes, map, mapped) | alphaOr;
        return true;
    }

    // A packet of 1 + bytes file bytes gives at most 128 pixels: a file too
    // short for the picture is refused before any work.
    if (uint64_t(count) > in.Left() * 128)
        return decode.Fail("TGA: " + std::to_string(count) + " pixels cannot come from the " +
                           std::to_string(in.Left()) + " bytes of run-length data left");
    if (!decode.WantsPixels())
        return true;
    uint32_t* out = decode.Pixels();
    size_t i = 0;
    while (i < count) {
        uint8_t packet = 0;
        in.Ar() >> packet;
        // The low seven bits hold the count minus one: 0x83 is a run of 4, 0x03 is 4 raw pixels.
        // The minimum trims a last packet that reaches past the picture, so no index leaves the
        // output.
        const size_t n = std::min<size_t>((packet & 0x7F) + 1, count - i);
        if (packet & 0x80) {
            const uint8_t* p = in.Take(bytes, "TGA run-length packet");
            if (!p)
                return decode.Fail(in.Error());
            const uint32_t colour = TgaPixel(p, bytes, map, mapped) | alphaOr;
            for (size_t k = 0; k < n; ++k)
                out[place.Index(i++)] = colour;
        } else {
            // The full packet is taken, not the trimmed n, so its bytes must be in the file even
            // when some are not used.
            const uint8_t* p = in.Take(uint64_t((packet & 0x7F) + 1) * bytes, "TGA raw packet");
            if (!p)
                return decode.Fail(in.Error());
            for (size_t k = 0; k < n; ++k, p += bytes)
                out[place.Index(i++)] = TgaPixel(p, bytes, map, mapped) | alphaOr;
        }
        if (!in.IsOk())
            return decode.Fail(in.Error());
    }
    return true;
}

} // namespace

bool DecodeTgaStrict(const uint8_t* data, size_t size, CImageDecode& decode) {
    return DecodeTga(data, size, decode, false);
}

bool DecodeTgaAnyKind(const uint8_t* data, size_t size, CImageDecode& decode) {
    return DecodeTga(data, size, decode, true);
}

bool DecodeTgaFile(const uint8_t* data, size_t size, CImageDecode& decode) {
    // The strict attempt works on a copy, so the error or size it leaves behind is dropped with it
    // and the fallback starts from the caller's object. If both fail, the message is the
    // fallback's.
    CImageDecode strict(decode);
    if (DecodeTgaStrict(data, size, strict)) {
        decode = strict;
        return true;
    }
    return DecodeTgaAnyKind(data, size, decode);
}

int ReadTgaInfo(const std::string& path, ImageFileInfo& info, std::string& error) {
    CTgaFile tga;
    const int ok = tga.ReadHeader(path, info);
    error = tga.GetError();
    return ok;
}

int CTgaFile::ReadHeader(const std::string& path, ImageFileInfo& info) {
    m_error.clear();
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        m_error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return 0;
    }
    uint8_t head[18];
    // The stream gets the count that Read returned, so a shorter file fails in ReadTgaHeader
    // instead of using unset bytes of head.
    CImageBytes in(head, file.Read(head, sizeof head));
    if (!ReadTgaHeader(in, m_header)) {
        m_error = path + ": TGA: " + in.Error() + " in the 18-byte header";
        return 0;
    }
    CImageDecode size;
    size.SetSourceBytes(size_t(file.GetLength()));
    if (!size.SetSize("TGA", m_header.width, m_header.height)) {
        m_error = path + ": " + size.Error();
        return 0;
    }
    // info is written after the checks and stays untouched on failure. The type and depth are not
    // judged here, so a header can be accepted and ReadPixels still refuse the picture.
    info.x = m_header.x;
    info.y = m_header.y;
    info.width = m_header.width;
    info.height = m_header.height;
    info.bits = m_header.depth;
    return 1;
}

int CTgaFile::ReadPixels(const std::string& path, uint32_t* pixels, int width, int height) {
    m_error.clear();
    // Strict rules: a run-length file fails here, although DecodeTgaFile accepts that kind.
    return ReadImagePixels(path, DecodeTgaStrict, pixels, width, height, m_error);
}

namespace {

// The 18-byte header of a 32-bit picture, top row first.
bool EncodeTgaHeader(int x, int y, int width, int height, std::vector<uint8_t>& out,
                     std::string& error) {
    // Negative origins and sides above 65535 are refused because the casts below would cut them to
    // other 16-bit values without notice.
    if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF || x < 0 || x > 0xFFFF ||
        y < 0 || y > 0xFFFF) {
        error = "TGA: size " + std::to_string(width) + "x" + std::to_string(height) +
                " or origin does not fit the header's 16-bit fields";
        return false;
    }
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // No ID, no colour map, type 2 for uncompressed colour. With the zeroed map fields that makes
    // 8 bytes; 10 more follow for origin, size, depth and descriptor.
    ar << uint8_t(0) << uint8_t(0) << uint8_t(2);
    ar << uint16_t(0) << uint16_t(0);
    ar << uint8_t(0);
    ar << uint16_t(x) << uint16_t(y) << uint16_t(width) << uint16_t(height);
    ar << uint8_t(32) << uint8_t(kTopRowFirst | 8);
    out = file.Detach();
    return true;
}

} // namespace

bool EncodeTga32(const uint32_t* pixels, int x, int y, int width, int height,
                 std::vector<uint8_t>& out, std::string& error) {
    // The header replaces what out held, and the pixels are appended behind it. Sides are limited
    // to 65535 here, but 65535 x 65535 x 4 would still overflow an int, so the byte count below is
    // formed in size_t.
    if (!EncodeTgaHeader(x, y, width, height, out, error))
        return false;
    // 0xAARRGGBB words are blue, green, red, alpha in memory: the TGA order.
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    out.insert(out.end(), bytes, bytes + size_t(width) * size_t(height) * 4);
    return true;
}

int CTgaFile::Write(const std::string& path, int x, int y, int width, int height, int bits,
                    const uint32_t* pixels) {
    CWholePictureRows rows(pixels, width, height);
    return Write(path, x, y, width, height, bits, rows);
}

int CTgaFile::Write(const std::string& path, int x, int y, int width, int height, int bits,
                    CPictureRows& rows) {
    m_error.clear();
    if (bits != 32) {
        m_error = path + ": TGA: " + std::to_string(bits) + " bits per pixel, only 32 are written";
        return 0;
    }
    std::vector<uint8_t> header;
    // Done before the file is opened, so a size that does not fit leaves the path untouched.
    if (!EncodeTgaHeader(x, y, width, height, header, m_error)) {
        m_error = path + ": " + m_error;
        return 0;
    }
    // The pixels go to the file as they are, a band at a time, without a
    // copy.
    CDiskFile file;
    if (!OpenImageFile(path, file, m_error) ||
        !WriteImageBytes(path, file, header.data(), header.size(), m_error))
        return 0;
    // At least one row a band, since a BandRows of 0 would keep the loop from advancing. With 100
    // rows and bands of 32 the counts are 32, 32, 32 and 4.
    const int band = std::max(1, rows.BandRows());
    for (int top = 0; top < height; top += band) {
        const int count = std::min(band, height - top);
        const uint32_t* pixels = rows.Rows(top, count);
        if (!pixels) {
            file.Abandon();
            m_error = path + ": " + rows.Error();
            return 0;
        }
        if (!WriteImageBytes(path, file, pixels, size_t(width) * size_t(count) * 4, m_error))
            return 0;
    }
    // Closing can fail too, so success is reported from its result and not from the last write.
    return CloseImageFile(path, file, m_error) ? 1 : 0;
}

int SaveTgaFile(const std::string& path, const CImageToWrite& picture, std::string& error) {
    CTgaFile tga;
    CWholePictureRows whole(picture.pixels, picture.width, picture.height);
    const int ok = tga.Write(path, picture.x, picture.y, picture.width, picture.height, 32,
                             picture.rows ? *picture.rows : whole);
    error = tga.GetError();
    return ok;
}

void FuzzTga(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodeTgaStrict, data, size);
    FuzzDecoder(DecodeTgaAnyKind, data, size);
}
