// Windows icons and cursors: a 6-byte directory header, 16-byte entries, and
// each entry's picture as a bitmap (height doubled by its mask) or a PNG.
// The first entry is read.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

#include <cstring>

// Only the fields that locate the picture count: width, height, colours and depth are read just to
// reach bytes and offset, and the size recorded in decode comes from the picture's own header.
bool DecodeIco(const uint8_t* data, size_t size, CImageDecode& decode) {
    CImageBytes in(data, size);
    uint16_t reserved = 0, type = 0, count = 0;
    in.Ar() >> reserved >> type >> count;
    uint8_t width = 0, height = 0, colours = 0, zero = 0;
    uint16_t planes = 0, bitCount = 0;
    uint32_t bytes = 0, offset = 0;
    in.Ar() >> width >> height >> colours >> zero >> planes >> bitCount >> bytes >> offset;
    if (!in.IsOk())
        return decode.Fail("ICO: " + in.Error() + " in the directory");
    if (reserved != 0 || (type != 1 && type != 2))
        return decode.Fail("ICO: directory reserved " + std::to_string(reserved) + " and type " +
                           std::to_string(type) + ", expected 0 and 1 (icon) or 2 (cursor)");
    if (count == 0)
        return decode.Fail("ICO: the directory lists no pictures");
    // Once offset is known not to exceed size, size - offset cannot wrap, whereas offset + bytes
    // could in 32 bits: 0xFFFFFFF0 + 0x20 gives 0x10. In a 100-byte file, 20 bytes at offset 90
    // are refused because only 10 remain.
    if (offset > size || bytes > size - offset)
        return decode.Fail("ICO: picture of " + std::to_string(bytes) + " bytes at offset " +
                           std::to_string(offset) + " lies past the end of the " +
                           std::to_string(size) + "-byte file");
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length test keeps the comparison inside the entry; a shorter picture goes on to
    // DecodeDib.
    if (bytes >= 8 && std::memcmp(data + offset, kPngSignature, 8) == 0) {
        if (!DecodePng(data + offset, bytes, decode))
            return false;
        // DecodePng keeps the file's alpha, but icons come out opaque, so 0x80123456 becomes
        // 0xFF123456. A header-only decode has no buffer to touch.
        if (decode.WantsPixels()) {
            for (size_t i = 0, n = decode.PixelCount(); i < n; ++i)
                decode.Pixels()[i] |= 0xFF000000u;
        }
        return true;
    }
    CImageBytes picture(data + offset, bytes);
    return DecodeDib(picture, 0, true, "ICO", decode);
}

void FuzzIco(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodeIco, data, size);
}
