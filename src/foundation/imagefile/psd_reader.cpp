/*
 * Turns the bytes of a Photoshop file into opaque pixels of its merged picture. DecodePsdPicture
 * walks the sections in file order, since each begins where the one before it ends, and checks
 * header, palette size, resource layout and data size before a pixel is written. It then points a
 * CPsdPlanes at the raw channel bytes, or at a buffer that UnpackRuns fills, and Convert picks the
 * colour arithmetic for the mode. CPsdReader::Load runs this decoder twice over the same bytes,
 * first without a pixel buffer to learn the size, then into a buffer of that size.
 */
#include "foundation/imagefile/psd_reader.h"

#include "foundation/imagefile/image_codecs_p.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 26;
// Photoshop's own limits for version 1 files.
constexpr int64_t kMaxPsdSide = 30000;
constexpr int kMaxChannels = 56;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

enum PsdMode : uint16_t {
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
    kLab = 9,
};

uint16_t Be16(const uint8_t* p) {
    return uint16_t((p[0] << 8) | p[1]);
}

uint32_t Be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Records the reason and gives the code back.
int Fail(CImageDecode& decode, int code, std::string why) {
    decode.Fail("PSD: " + std::move(why));
    return code;
}

std::string Num(uint64_t value) {
    return std::to_string(value);
}

// A section of the file behind a 4-byte big-endian length; null when the
// length or the section runs past the end.
const uint8_t* TakeSection(CImageBytes& in, uint32_t& length) {
    const uint8_t* size = in.Take(4, "section length");
    if (!size)
        return nullptr;
    // Assigned as soon as the four bytes are read, so a caller can report the claimed length even
    // when the section does not fit. If those bytes are missing, length keeps the caller's value,
    // 0 in DecodePsdPicture.
    length = Be32(size);
    return in.Take(length, "section");
}

// The channels the merged picture of the mode is built from.
int ChannelsUsed(uint16_t mode, int channels) {
    switch (mode) {
    case kBitmap:
    case kGrey:
    case kDuotone:
    case kIndexed:
        return 1;
    case kRgb:
    case kLab:
        return 3;
    case kCmyk:
        return 4;
    case kMultichannel:
        // Fewer than three channels make no colour: the picture stays white.
        return channels < 3 ? 0 : std::min(channels, 4);
    default:
        // Negative means an unknown mode; 0 is already taken by multichannel pictures that decode
        // to white.
        return -1;
    }
}

// Image resources: "8BIM" blocks of an id, a padded Pascal name and padded
// data. Only their layout is checked; none changes the picture.
bool CheckResources(const uint8_t* p, uint32_t length, std::string& why) {
    // 64 bits wide, so that sums with a 32-bit data size from the file cannot wrap. An empty
    // section skips the loop and passes.
    uint64_t at = 0;
    while (at < length) {
        // Twelve bytes are the smallest block: 4 of signature, 2 of id, 2 for an empty padded name
        // and 4 of data size. The check also keeps the reads of the id and the name length inside
        // the section.
        if (length - at < 4 + 2 + 2 + 4) {
            why = "image resource at byte " + Num(at) + " needs 12 bytes, " + Num(length - at) +
                  " are left of the section";
            return false;
        }
        const uint8_t nameLength = p[at + 6];
        // The length byte and the name together are padded to an even size.
        const uint64_t nameBytes = (uint64_t(nameLength) + 2) & ~uint64_t(1);
        // A name of 3 characters takes 4 bytes with its length byte, one of 4 takes 6; the data
        // size follows at once.
        const uint64_t sizeAt = at + 6 + nameBytes;
        if (sizeAt + 4 > length) {
            why = "image resource " + Num(Be16(p + at + 4)) + ": its name runs past the section";
            return false;
        }
        const uint64_t dataSize = Be32(p + sizeAt);
        const uint64_t next = sizeAt + 4 + ((dataSize + 1) & ~uint64_t(1));
        // Some writers leave out the pad byte of the last block.
        if (next > length + 1) {
            why = "image resource " + Num(Be16(p + at + 4)) + ": " + Num(dataSize) +
                  " bytes of data run past the " + Num(length) + "-byte section";
            return false;
        }
        // next is at least 12 past at, so the walk ends. When the last pad byte is absent it lands
        // on length + 1, and the loop condition still stops it.
        at = next;
    }
    return true;
}

// Unpacks PackBits runs until out is full: n = 0..127 copies n + 1 bytes,
// 129..255 repeats the next byte 257 - n times, 128 does nothing.
bool UnpackRuns(const uint8_t*& p, const uint8_t* end, uint8_t* out, uint64_t count, int channel,
                std::string& why) {
    // The caller's p is advanced past the bytes used, so the next channel's runs start where this
    // one's end. Runs may cross row ends, because the loop counts the bytes of the whole channel,
    // not of a row.
    uint64_t done = 0;
    while (done < count) {
        // Tested before each control byte, so input made of nothing but 128s, which produce no
        // output, still ends here.
        if (p == end) {
            why = "run-length data of channel " + Num(channel) + " ends after " + Num(done) +
                  " of its " + Num(count) + " bytes";
            return false;
        }
        const uint8_t n = *p++;
        if (n == 128)
            continue;
        if (n < 128) {
            const uint64_t length = uint64_t(n) + 1;
            if (length > count - done || length > uint64_t(end - p)) {
                why = "channel " + Num(channel) + ": a copy of " + Num(length) + " bytes at byte " +
                      Num(done) + " passes the end of the channel or the file";
                return false;
            }
            std::memcpy(out + done, p, length);
            p += length;
            done += length;
            continue;
        }
        // n = 255 gives a run of 2 and n = 129 the longest, 128.
        const uint64_t length = 257 - uint64_t(n);
        // A run reads one more input byte, so a control byte at the very end of the file is
        // refused here.
        if (length > count - done || p == end) {
            why = "channel " + Num(channel) + ": a run of " + Num(length) + " bytes at byte " +
                  Num(done) + " passes the end of the channel or the file";
            return false;
        }
        std::memset(out + done, *p++, length);
        done += length;
    }
    return true;
}

// Lab to sRGB through XYZ under the D65 white. l in 0..100, a and b in
// -128..127. Each channel x 256, truncated, limited to 0..255.
uint32_t LabToRgb(double l, double a, double b) {
    // L = 100 with a = b = 0 gives 1 for fx, fy and fz, so x, y and z are the white itself and the
    // three channels come out near 1.0, limited to 255. L = 0 gives 16/116, which inverse turns
    // into 0: black.
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    const auto inverse = [](double t) {
        const double cube = t * t * t;
        return cube > 0.008856 ? cube : (t - 16.0 / 116.0) / 7.787;
    };
    const double x = 0.95047 * inverse(fx);
    const double y = 1.00000 * inverse(fy);
    const double z = 1.08883 * inverse(fz);
    const double linear[3] = {3.2406 * x - 1.5372 * y - 0.4986 * z,
                              -0.9689 * x + 1.8758 * y + 0.0415 * z,
                              0.0557 * x - 0.2040 * y + 1.0570 * z};
    uint32_t rgb[3];
    for (int i = 0; i < 3; ++i) {
        // A colour outside sRGB can make v negative; it then takes the linear branch, so pow gets
        // no negative base.
        const double v = linear[i];
        const double companded =
            v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
        // The cast to a signed type comes before the clamp, so that a negative value becomes 0
        // instead of wrapping; 1.0 x 256 = 256 is brought down to 255.
        rgb[i] = uint32_t(std::clamp(int64_t(companded * 256.0), int64_t(0), int64_t(255)));
    }
    return OpaqueRgb(rgb[0], rgb[1], rgb[2]);
}

// The merged picture's channel planes, as the file stores them (big-endian
// samples of depth bits, each row rowBytes long).
struct CPsdPlanes {
    // Borrowed: either the file's own bytes or the buffer DecodePsdPicture unpacked, which must
    // outlive the conversion.
    const uint8_t* bytes = nullptr;
    uint64_t channelBytes = 0;
    int depth = 8;

    const uint8_t* Plane(int channel) const { return bytes + channel * channelBytes; }
    // The sample scaled to 8 bits: 16-bit samples divided by 257, so that
    // 65535 is 255 (the high byte alone takes 0xFF00 for 255 too).
    uint32_t Byte(int channel, size_t i) const {
        if (depth != 16)
            return Plane(channel)[i];
        return uint32_t(Be16(Plane(channel) + 2 * i)) / 257;
    }
    // The whole sample.
    uint32_t Full(int channel, size_t i) const {
        // Keeps the 16-bit range for arithmetic that does its own scaling, in ConvertInks and the
        // Lab branch of Convert, so precision is not lost before the last step.
        const uint8_t* p = Plane(channel);
        return depth == 16 ? Be16(p + 2 * i) : p[i];
    }
};

// Ink channels: CMYK and multichannel files store 2^depth - 1 for no ink.
// red = (1 - c)(1 - k) x 255, rounded, and likewise green and blue.
void ConvertInks(const CPsdPlanes& planes, int inks, CImageDecode& decode) {
    const uint64_t most = planes.depth == 16 ? 65535 : 255;
    // Both factors go up to most, so their product is divided by its square. 65535 x 65535 x 255
    // is about 1.1e12 and needs the 64-bit types. In 8 bits a sample of 128 with k = 128 gives
    // (16384 x 255 + 32512) / 65025 = 64.
    const uint64_t scale = most * most;
    const size_t count = decode.PixelCount();
    uint32_t* out = decode.Pixels();
    for (size_t i = 0; i < count; ++i) {
        // With three inks there is no black channel; k = most stands for no black and leaves the
        // colour unchanged.
        const uint64_t k = inks > 3 ? planes.Full(3, i) : most;
        uint32_t rgb[3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = uint32_t((planes.Full(c, i) * k * 255 + scale / 2) / scale);
        out[i] = OpaqueRgb(rgb[0], rgb[1], rgb[2]);
    }
}

// Pictures of 8 and 16 bits have no row padding, so pixel i is simply sample i of a plane; bitmaps
// do, and need rowBytes to find each row. DecodePsdPicture has to refuse unsuitable pairs of mode
// and depth first, as nothing is checked here.
void Convert(const CPsdPlanes& planes, uint16_t mode, int used, uint64_t rowBytes,
             const uint8_t* palette, CImageDecode& decode) {
    const int width = decode.Width();
    const size_t count = decode.PixelCount();
    uint32_t* out = decode.Pixels();
    switch (mode) {
    case kBitmap:
        // One bit a pixel, rows padded to whole bytes; a set bit is black.
        for (int y = 0; y < decode.Height(); ++y) {
            const uint8_t* row = planes.Plane(0) + uint64_t(y) * rowBytes;
            uint32_t* line = decode.Row(y);
            for (int x = 0; x < width; ++x)
                line[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFF000000u : kWhite;
        }
        return;
    case kGrey:
    case kDuotone:
        for (size_t i = 0; i < count; ++i) {
            const uint32_t g = planes.Byte(0, i);
            out[i] = OpaqueRgb(g, g, g);
        }
        return;
    case kIndexed:
        for (size_t i = 0; i < count; ++i) {
            // The palette stores 256 reds, then 256 greens, then 256 blues. An 8-bit index cannot
            // leave a table, and the 768-byte length was checked for this mode.
            const uint8_t index = planes.Plane(0)[i];
            out[i] = OpaqueRgb(palette[index], palette[256 + index], palette[512 + index]);
        }
        return;
    case kRgb:
        for (size_t i = 0; i < count; ++i)
            out[i] = OpaqueRgb(planes.Byte(0, i), planes.Byte(1, i), planes.Byte(2, i));
        return;
    case kCmyk:
    case kMultichannel:
        if (used == 0) {
            std::fill_n(out, count, kWhite);
            return;
        }
        ConvertInks(planes, used, decode);
        return;
    case kLab: {
        // L from 0 to 100 over the whole range; a and b centred on 128, or on
        // 32768 in 16 bits (their high byte).
        const double most = planes.depth == 16 ? 65535.0 : 255.0;
        // Brings a 16-bit a or b to the 8-bit scale: 32768 / 256 - 128 = 0. The division is in
        // floating point, so the low byte survives as a fraction.
        const double step = planes.depth == 16 ? 256.0 : 1.0;
        for (size_t i = 0; i < count; ++i)
            out[i] = LabToRgb(planes.Full(0, i) * 100.0 / most, planes.Full(1, i) / step - 128.0,
                              planes.Full(2, i) / step - 128.0);
        return;
    }
    default:
        return;
    }
}

} // namespace

int DecodePsdPicture(const uint8_t* data, size_t size, CImageDecode& decode) {
    if (size < 4 || std::memcmp(data, "8BPS", 4) != 0)
        return Fail(decode, CPsdReader::kBadHeader,
                    "the file does not begin with the signature \"8BPS\"");
    CImageBytes in(data, size);
    const uint8_t* header = in.Take(kHeaderSize, "PSD header");
    if (!header)
        return Fail(decode, CPsdReader::kBadHeader,
                    "the file holds " + Num(size) + " bytes, fewer than the 26-byte header");
    const uint16_t version = Be16(header + 4);
    if (version != 1)
        return Fail(decode, CPsdReader::kBadHeader,
                    "version " + Num(version) + ", expected 1 (large documents are not read)");
    for (int i = 6; i < 12; ++i)
        if (header[i] != 0)
            return Fail(decode, CPsdReader::kBadHeader,
                        "reserved header byte " + Num(i) + " is " + Num(header[i]) +
                            ", expected 0");
    const int channels = Be16(header + 12);
    // int64_t holds the 32-bit fields without a sign change, so the limit test below also catches
    // values from 0x80000000 up.
    const int64_t height = Be32(header + 14);
    const int64_t width = Be32(header + 18);
    const int depth = Be16(header + 22);
    const uint16_t mode = Be16(header + 24);
    if (channels < 1 || channels > kMaxChannels)
        return Fail(decode, CPsdReader::kBadHeader,
                    "channel count " + Num(channels) + ", expected 1 to " + Num(kMaxChannels));
    if (width > kMaxPsdSide || height > kMaxPsdSide)
        return Fail(decode, CPsdReader::kBadHeader,
                    "size " + Num(uint64_t(width)) + "x" + Num(uint64_t(height)) +
                        " exceeds Photoshop's " + Num(kMaxPsdSide) + " pixels a side");
    const int used = ChannelsUsed(mode, channels);
    if (used < 0)
        return Fail(decode, CPsdReader::kUnsupported,
                    "colour mode " + Num(mode) +
                        ", expected 0 bitmap, 1 greyscale, 2 indexed, 3 RGB, 4 CMYK, 7 "
                        "multichannel, 8 duotone or 9 Lab");
    const bool depthFits = mode == kBitmap    ? depth == 1
                           : mode == kIndexed ? depth == 8
                                              : depth == 8 || depth == 16;
    if (!depthFits)
        return Fail(decode, CPsdReader::kUnsupported,
                    Num(depth) + " bits a channel in colour mode " + Num(mode) + ", expected " +
                        (mode == kBitmap    ? "1"
                         : mode == kIndexed ? "8"
                                            : "8 or 16"));
    if (channels < used)
        return Fail(decode, CPsdReader::kBadHeader,
                    Num(channels) + " channels in colour mode " + Num(mode) + ", which needs " +
                        Num(used));
    if (!decode.SetSize("PSD", width, height))
        return CPsdReader::kBadHeader;

    uint32_t modeLength = 0;
    const uint8_t* modeData = TakeSection(in, modeLength);
    if (!modeData)
        return Fail(decode, CPsdReader::kBadColourModeData,
                    "colour mode data of " + Num(modeLength) + " bytes runs past the end of the " +
                        Num(size) + "-byte file");
    if (mode == kIndexed && modeLength != 768)
        return Fail(decode, CPsdReader::kBadColourModeData,
                    "an indexed picture with " + Num(modeLength) +
                        " bytes of colour mode data, expected its 768-byte palette");

    uint32_t resourceLength = 0;
    const uint8_t* resources = TakeSection(in, resourceLength);
    std::string why;
    if (!resources)
        return Fail(decode, CPsdReader::kBadResources,
                    "image resources of " + Num(resourceLength) +
                        " bytes run past the end of the " + Num(size) + "-byte file");
    if (!CheckResources(resources, resourceLength, why))
        return Fail(decode, CPsdReader::kBadResources, why);

    uint32_t layerLength = 0;
    if (!TakeSection(in, layerLength))
        return Fail(decode, CPsdReader::kBadImageData,
                    "layer and mask information of " + Num(layerLength) +
                        " bytes runs past the end of the " + Num(size) + "-byte file");

    const uint8_t* method = in.Take(2, "compression");
    if (!method)
        return Fail(decode, CPsdReader::kBadImageData,
                    "the file ends before the merged picture's compression");
    const uint16_t compression = Be16(method);
    if (compression > 1)
        return Fail(decode, CPsdReader::kUnsupported,
                    "compression " + Num(compression) +
                        " of the merged picture, expected 0 raw or 1 run-length");
    const uint64_t rowBytes =
        depth == 1 ? (uint64_t(width) + 7) / 8 : uint64_t(width) * uint64_t(depth / 8);
    const uint64_t channelBytes = rowBytes * uint64_t(height);
    // At the 30000 limit four 16-bit channels need 7.2e9 bytes, more than 32 bits hold, so these
    // sizes are uint64_t.
    const uint64_t needed = channelBytes * uint64_t(used);
    if (compression == 1) {
        // The table has a 2-byte entry for each row of each stored channel, unused ones included,
        // so channels counts here and not used. Its entries are skipped: UnpackRuns finds the end
        // of a channel by its unpacked size.
        const uint64_t table = uint64_t(channels) * uint64_t(height) * 2;
        if (!in.Skip(table, "row length table"))
            return Fail(decode, CPsdReader::kBadImageData,
                        "the table of " + Num(table / 2) +
                            " row lengths runs past the end of the " + Num(size) + "-byte file");
        // Two bytes of PackBits make at most 128.
        if (needed > in.Left() * 64)
            return Fail(decode, CPsdReader::kBadImageData,
                        Num(needed) + " bytes of channels cannot come from the " + Num(in.Left()) +
                            " run-length bytes left");
    } else if (needed > in.Left()) {
        return Fail(decode, CPsdReader::kBadImageData,
                    Num(used) + " channels of " + Num(channelBytes) + " bytes need " + Num(needed) +
                        ", " + Num(in.Left()) + " are left");
    }
    // A caller without a pixel buffer stops here, after the checks that need no unpacking; broken
    // runs show up only when pixels are wanted.
    if (!decode.WantsPixels())
        return CPsdReader::kOk;

    const uint8_t* p = data + in.Position();
    if (compression == 0) {
        // The file's own bytes serve as the planes.
        Convert(CPsdPlanes{p, channelBytes, depth}, mode, used, rowBytes, modeData, decode);
        return CPsdReader::kOk;
    }
    std::vector<uint8_t> unpacked;
    try {
        // Holds just the used channels, one after another. They come first in the file, so the
        // channels behind them are left packed.
        unpacked.resize(size_t(needed));
    } catch (const std::bad_alloc&) {
        return Fail(decode, CPsdReader::kNoMemory,
                    "no memory for " + Num(needed) + " bytes of channels");
    }
    const uint8_t* end = data + size;
    // Each channel lands c x channelBytes into the buffer, where CPsdPlanes::Plane looks for it.
    // The order must be the file's, because p moves on with each call.
    for (int c = 0; c < used; ++c)
        if (!UnpackRuns(p, end, unpacked.data() + c * channelBytes, channelBytes, c, why))
            return Fail(decode, CPsdReader::kBadImageData, why);
    Convert(CPsdPlanes{unpacked.data(), channelBytes, depth}, mode, used, rowBytes, modeData,
            decode);
    return CPsdReader::kOk;
}

bool DecodePsd(const uint8_t* data, size_t size, CImageDecode& decode) {
    return DecodePsdPicture(data, size, decode) == CPsdReader::kOk;
}

void FuzzPsd(const uint8_t* data, size_t size) {
    FuzzDecoder(DecodePsd, data, size);
}

int CPsdReader::Load(const std::string& path) {
    // The results of an earlier load are cleared first, so a failure leaves a size of -1 x -1, no
    // pixels and the reason in m_error.
    m_error.clear();
    m_pixels.reset();
    m_width = m_height = -1;
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes, m_error))
        return kCannotOpen;
    CImageDecode header;
    header.SetSourceBytes(bytes.size());
    int result = DecodePsdPicture(bytes.data(), bytes.size(), header);
    if (result != kOk) {
        m_error = path + ": " + header.Error();
        return result;
    }
    try {
        m_pixels = std::make_unique<uint32_t[]>(header.PixelCount());
    } catch (const std::bad_alloc&) {
        m_error = path + ": PSD: no memory for " + Num(header.PixelCount()) + " pixels";
        return kNoMemory;
    }
    CImageDecode decode(m_pixels.get(), header.Width(), header.Height());
    decode.SetSourceBytes(bytes.size());
    // The second pass can fail where the first did not, on broken runs or on memory for the
    // unpacked channels, so the result is tested again and half-filled pixels are dropped.
    result = DecodePsdPicture(bytes.data(), bytes.size(), decode);
    if (result != kOk) {
        m_pixels.reset();
        m_error = path + ": " + decode.Error();
        return result;
    }
    // Set last, so the size becomes valid together with the finished pixels.
    m_width = header.Width();
    m_height = header.Height();
    return kOk;
}
