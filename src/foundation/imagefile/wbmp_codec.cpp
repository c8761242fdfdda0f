// Wireless bitmap (type 0): multi-byte header numbers, then rows of one bit
// per pixel, highest bit first, each row padded to whole bytes; 1 is white.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_codecs_p.h"

namespace {

// A number of 7-bit groups, highest first; bit 7 says another group follows.
// Five groups hold any 32-bit value.
bool ReadMultiByte(CImageBytes& in, const char* field, uint32_t& value, CImageDecode& decode) {
    uint64_t v = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = 0;
        in.Ar() >> b;
        if (!in.IsOk())
            return decode.Fail(std::string("WBMP: ") + in.Error() + " in the " + field);
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) {
            if (v > UINT32_MAX)
                break;
            value = uint32_t(v);
            return true;
        }
    }
    return decode.Fail(std::string("WBMP: the ") + field + " does not fit 32 bits");
}

} // namespace

bool DecodeWbmp(const uint8_t* data, size_t size, CImageDecode& decode) {
    CImageBytes in(data, size);
    uint32_t type = 0, width = 0, height = 0;
    if (!ReadMultiByte(in, "type", type, decode))
        return false;
    if (type != 0)
        return decode.Fail("WBMP: type " + std::to_string(type) + ", expected 0");
    uint8_t fixed = 0;
    in.Ar() >> fixed;
    if (!in.IsOk())
        return decode.Fail("WBMP: " + in.Error() + " in the fixed header");
    if (fixed != 0)
        return decode.Fail("WBMP: fixed header " + std::to_string(fixed) + ", expected 0");
    if (!ReadMultiByte(in, "width", width, decode) || !ReadMultiByte(in, "height", height, decode))
        return false;
    if (!decode.SetSize("WBMP", width, height))
        return false;
    const uint64_t rowBytes = (uint64_t(width) + 7) / 8;
    const uint8_t* p = in.Take(rowBytes * height, "WBMP pixel rows");
    if (!p)
        return decode.Fail(std::string("WBMP: ") + in.Error());
    if (!decode.WantsPixels())
        return true;
    for (uint32_t y = 0; y < height; ++y, p += rowBytes) {
        uint32_t* out = decode.Row(int(y));
        for (uint32_t x = 0; x < width; ++x)
            out[x] = (p[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    return true;
}

void FuzzWbmp(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodeWbmp, data, size);
}
