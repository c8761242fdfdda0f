/*
 * Writes, reads and draws animation packages: typed and named entries followed by a fixed trailer,
 * lying behind a player of playerSize bytes. For writing, CExeAnimAttrib::Encode and
 * MakeAnimationBlock give the entries' data and EncodePackageData joins the entries and adds the
 * trailer. For reading, ReadPackage takes the tail of the file, ParsePackage checks it and splits
 * it into entries, and LoadAnimationPackage decodes these into a CAnimationPackage.
 * ComposePackagePicture then draws one frame of it, while CPackagePlayback counts frames and loops
 * and tells how long to wait. Each reader mirrors its writer's layout, so the two must change
 * together.
 */
#include "media/package_file.h"

#include "foundation/raster/pixel_budget.h"
#include "media/byte_order_p.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char kTrailerMagic[8] = {'Q', 'V', 'P', 'A', 'C', 'K', 'A', 'G'};
// The magic (8 bytes), the package's start and length (8 each), the entry count and the checksum
// (4 each).
constexpr size_t kTrailerSize = 32;
constexpr char kAnimationMagic[4] = {'Q', 'V', 'A', 'N'};
// Everything before the message: 64 bytes of font face, two 16-bit heights, twelve 32-bit values
// and two 32-bit colours, 64 + 4 + 48 + 8 = 124.
constexpr size_t kAttribFixedSize = 124;
constexpr size_t kFontFaceSize = 64;
// The raw size and the packed size, 4 bytes each, and three zero bytes. It follows the 12 bytes of
// width, height and a constant 1.
constexpr size_t kBlobHeaderSize = 11;
// Wider or taller pictures, and larger packages than these are taken as
// damage.
constexpr int kMaxPictureSide = 16384;
// The checksum call takes its length as a uInt; this limit keeps the packages ReadPackage loads
// within 32 bits.
constexpr uint64_t kMaxPackageBytes = uint64_t(1) << 31;
// Faster than any screen shows: the player takes no faster animation.
constexpr int kMaxFramesPerSecond = 1000;

uint64_t ReadLe64(const uint8_t* p) {
    return uint64_t(ReadLe32(p)) | uint64_t(ReadLe32(p + 4)) << 32;
}

// Signed, so that a damaged size such as 0xFFFFFFFF becomes -1 and fails the lower bound of the
// range checks.
int32_t ReadI32(const uint8_t* p) {
    return int32_t(ReadLe32(p));
}

// Stored rows are padded to a multiple of 4 bytes: a width of 5 takes 8, a width of 8 stays 8.
size_t RowBytes(int width) {
    return (size_t(width) + 3) / 4 * 4;
}

} // namespace

// The order of the writes is the layout Decode reads by fixed offsets, so a value added or moved
// here shifts every offset after it there.
std::vector<uint8_t> CExeAnimAttrib::Encode() const {
    CByteWriter out;
    char face[kFontFaceSize] = {};
    // At most 63 bytes are copied, so the zeroed field always ends in a zero.
    std::memcpy(face, fontFace.data(), std::min(fontFace.size(), kFontFaceSize - 1));
    out.Bytes(face, kFontFaceSize);
    out.U16(uint16_t(halfFontHeight));
    out.U16(uint16_t(fontHeight));
    for (int32_t value : {italic, bold, hasBackground, hasSound, soundIsWave, startPosition,
                          endPosition, dimensionMode, width, height, loopMode, loopCount})
        out.U32(uint32_t(value));
    out.U32(textColour);
    out.U32(transparentColour);
    // The length is a 16-bit word: a longer message is cut, at the start of
    // a character so that no character is left half written.
    size_t length = std::min<size_t>(message.size(), 0xFFFF);
    if (length < message.size()) {
        // message[length] is the first byte left out. While it is a UTF-8 continuation byte
        // (10xxxxxx), the cut falls inside a character and moves back. For a three-byte character
        // starting at 65534 the cut goes from 65535 to 65534, before its lead byte.
        while (length > 0 && (uint8_t(message[length]) & 0xC0) == 0x80)
            --length;
    }
    out.U16(uint16_t(length));
    out.Bytes(message.data(), length);
    // A closing zero that the length word does not count; Decode expects it in the total size.
    out.U8(0);
    return std::move(out.data);
}

// The values are checked after they are stored, so a false result can leave the object with values
// out of range; it must not be used then.
bool CExeAnimAttrib::Decode(const uint8_t* data, size_t size, std::string& error) {
    // The 3 bytes are the length word and the closing zero of an empty message; without them the
    // length could not be read.
    if (size < kAttribFixedSize + 3) {
        error = "the animation attributes are " + std::to_string(size) + " bytes, too short";
        return false;
    }
    const size_t length = ReadLe16(data + kAttribFixedSize);
    // The size has to match exactly: a 10-byte message makes 124 + 2 + 10 + 1 = 137 bytes.
    if (size != kAttribFixedSize + 2 + length + 1) {
        error = "the animation attributes hold " + std::to_string(size) +
                " bytes for a message of " + std::to_string(length);
        return false;
    }
    // The search stops after 63 bytes, so a face field without a zero is not read past its end.
    fontFace.assign(reinterpret_cast<const char*>(data),
                    strnlen(reinterpret_cast<const char*>(data), kFontFaceSize - 1));
    halfFontHeight = int16_t(ReadLe16(data + 64));
    fontHeight = int16_t(ReadLe16(data + 66));
    // The same order as the list in Encode, starting at offset 68 behind the face and the two
    // heights.
    int32_t* fields[] = {&italic,      &bold,          &hasBackground, &hasSound,
                         &soundIsWave, &startPosition, &endPosition,   &dimensionMode,
                         &width,       &height,        &loopMode,      &loopCount};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = ReadI32(data + 68 + 4 * i);
    textColour = ReadLe32(data + 116);
    transparentColour = ReadLe32(data + 120);
    message.assign(reinterpret_cast<const char*>(data + kAttribFixedSize + 2), length);
    const auto inRange = [](int32_t value, int32_t low, int32_t high) {
        return value >= low && value <= high;
    };
    if (!inRange(startPosition, 0, kPackagePositionCount - 1) ||
        !inRange(endPosition, 0, kPackagePositionCount - 1) || !inRange(dimensionMode, 0, 1) ||
        !inRange(width, 48, 1000) || !inRange(height, 48, 1000) || !inRange(loopMode, 0, 1) ||
        !inRange(loopCount, 1, 65536) || !inRange(fontHeight, 1, 1000)) {
        error = "the animation attributes hold values out of range";
        return false;
    }
    return true;
}

// Appends one picture to out: sizes in the clear, then a zlib stream of colour count, delay,
// palette and rows. A 5x2 picture of 4 colours packs 8 + 4 * 4 + 2 * 8 = 40 bytes.
void WritePictureBlock(const CPaletteImage& image, int delay, std::vector<uint8_t>& out) {
    const int width = image.Width(), height = image.Height();
    // ReadPictureBlock refuses a picture without colours, so an empty palette is written as one
    // black entry.
    const int colours = std::clamp(int(image.Palette().size()), 1, 256);
    const size_t row = RowBytes(width);
    CByteWriter raw;
    raw.U32(uint32_t(colours));
    raw.U32(uint32_t(delay));
    for (int i = 0; i < colours; ++i) {
        const CPaletteEntry entry = size_t(i) < image.Palette().size() ? image.Palette()[size_t(i)]
                                                                       : CPaletteEntry{0, 0, 0, 0};
        raw.U8(entry.blue);
        raw.U8(entry.green);
        raw.U8(entry.red);
        raw.U8(255);
    }
    // Only the first width bytes are overwritten per row, so the padding stays zero.
    std::vector<uint8_t> line(row, 0);
    // Rows are stored bottom up; ReadPictureBlock turns them round again.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x)
            line[size_t(x)] = image.PixelIndex(x, y);
        raw.Bytes(line.data(), row);
    }
    // packed goes in as the room available and comes back as the bytes used, which are all that
    // enter the block.
    uLongf packed = compressBound(uLong(raw.data.size()));
    std::vector<uint8_t> zipped(packed);
    compress2(zipped.data(), &packed, raw.data.data(), uLong(raw.data.size()), 9);
    CByteWriter block;
    block.U32(uint32_t(width));
    block.U32(uint32_t(height));
    block.U32(1);
    block.U32(uint32_t(raw.data.size()));
    block.U32(uint32_t(packed));
    block.Bytes("\0\0\0", 3);
    block.Bytes(zipped.data(), packed);
    out.insert(out.end(), block.data.begin(), block.data.end());
}

// Reads the picture at offset and moves offset behind it. On failure offset and picture stay as
// they were, because both are set only after the last check.
bool ReadPictureBlock(const uint8_t* data, size_t size, size_t& offset, CPackagePicture& picture,
                      std::string& error) {
    // offset > size is tested first, since the unsigned subtraction would wrap otherwise. Passing
    // this also keeps the subtraction in the packed size check from wrapping.
    if (offset > size || size - offset < 12 + kBlobHeaderSize) {
        error = "a picture is cut short";
        return false;
    }
    const uint8_t* p = data + offset;
    const int32_t width = ReadI32(p), height = ReadI32(p + 4);
    if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
        error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels";
        return false;
    }
    // Checked before anything is allocated, as the sizes come straight from the file.
    if (std::string excess = PictureBudgetExcess("a picture's size", width, height);
        !excess.empty()) {
        error = excess;
        return false;
    }
    const uint32_t rawSize = ReadLe32(p + 12), packedSize = ReadLe32(p + 16);
    if (packedSize > size - offset - 12 - kBlobHeaderSize) {
        error = "a picture's packed data runs past the end";
        return false;
    }
    const size_t row = RowBytes(width);
    const uint64_t pixels = uint64_t(row) * uint64_t(height);
    // The colour count is inside the packed data and not known yet, so the claimed size is first
    // held between one colour and 256 colours plus the pixels. This bounds the buffer allocated
    // next.
    if (rawSize < 8 + 4 || rawSize > 8 + 4 * 256 + pixels) {
        error = "a picture's data size does not fit its " + std::to_string(width) + "x" +
                std::to_string(height) + " pixels";
        return false;
    }
    std::vector<uint8_t> raw(rawSize);
    uLongf unpacked = rawSize;
    // A stream that unpacks to fewer bytes than claimed is refused too; the rest of the buffer
    // would be zeros passing for pixels.
    if (uncompress(raw.data(), &unpacked, p + 12 + kBlobHeaderSize, packedSize) != Z_OK ||
        unpacked != rawSize) {
        error = "a picture's packed data is damaged";
        return false;
    }
    const int32_t colours = ReadI32(raw.data());
    // With the count known, the size must fit exactly, so the palette and row reads below stay
    // inside raw.
    if (colours < 1 || colours > 256 || rawSize != 8 + 4 * uint64_t(colours) + pixels) {
        error = "a picture's palette or pixels do not fit its size";
        return false;
    }
    std::vector<CPaletteEntry> palette(static_cast<size_t>(colours));
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint8_t* entry = raw.data() + 8 + 4 * i;
        // The fourth byte, which WritePictureBlock sets to 255, is not taken over.
        palette[i] = CPaletteEntry{entry[0], entry[1], entry[2], 0};
    }
    auto image = std::make_unique<CPaletteImage>(width, height, 8);
    image->SetPalette(palette.data(), colours);
    const uint8_t* rows = raw.data() + 8 + 4 * size_t(colours);
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = rows + size_t(height - 1 - y) * row;
        for (int x = 0; x < width; ++x) {
            // Refused here so that every pixel of a loaded picture names an entry of its palette.
            if (line[x] >= colours) {
                error = "a picture's pixel names colour " + std::to_string(line[x]) + " of " +
                        std::to_string(colours);
                return false;
            }
            image->SetPixelIndex(x, y, line[x]);
        }
    }
    picture.image = std::move(image);
    picture.delay = ReadI32(raw.data() + 4);
    offset += 12 + kBlobHeaderSize + packedSize;
    return true;
}

// A header of 24 bytes, then one picture block per frame. The size is taken from the first frame,
// and LoadAnimationPackage refuses frames of another size, so all frames must share it.
std::vector<uint8_t> MakeAnimationBlock(const std::vector<const CPaletteImage*>& frames,
                                        int framesPerSecond) {
    CByteWriter header;
    header.Bytes(kAnimationMagic, 4);
    header.U32(1);
    header.U32(uint32_t(frames.empty() ? 0 : frames[0]->Width()));
    header.U32(uint32_t(frames.empty() ? 0 : frames[0]->Height()));
    header.U32(uint32_t(frames.size()));
    // A faster project plays at the fastest rate the player takes.
    header.U32(uint32_t(std::clamp(framesPerSecond, 1, kMaxFramesPerSecond)));
    std::vector<uint8_t> block = std::move(header.data);
    // The delay is written as 0: playback is timed by the header's frames per second.
    for (const CPaletteImage* frame : frames)
        WritePictureBlock(*frame, 0, block);
    return block;
}

// Takes the whole file or just its tail, as long as the trailer's start counts from the given
// pointer. When an entry turns out damaged, entries still holds those before it.
bool ParsePackage(const uint8_t* file, size_t size, std::vector<CPackageEntry>& entries,
                  std::string& error) {
    entries.clear();
    if (size < kTrailerSize ||
        std::memcmp(file + size - kTrailerSize, kTrailerMagic, sizeof kTrailerMagic) != 0) {
        error = "no animation package: the file does not end in a package trailer";
        return false;
    }
    const uint8_t* trailer = file + size - kTrailerSize;
    const uint64_t start = ReadLe64(trailer + 8), length = ReadLe64(trailer + 16);
    const uint32_t count = ReadLe32(trailer + 24), crc = ReadLe32(trailer + 28);
    // The entries must fill the space between start and trailer exactly. The first test keeps the
    // subtraction in the second from wrapping.
    if (start > size - kTrailerSize || length != size - kTrailerSize - start) {
        error = "the package is damaged: its trailer does not match the file's size";
        return false;
    }
    const uint8_t* p = file + start;
    if (crc32(0, p, uInt(length)) != crc) {
        error = "the package is damaged: its data does not match its checksum";
        return false;
    }
    size_t at = 0;
    // Whether that many bytes are left. at moves only past bytes checked this way, so it never
    // passes length and the difference cannot wrap.
    const auto field = [&](size_t bytes) { return length - at >= bytes; };
    // An entry takes at least 8 bytes for its three lengths, so a huge false count ends at the
    // data's end and not after billions of rounds.
    for (uint32_t i = 0; i < count; ++i) {
        CPackageEntry entry;
        for (std::string* text : {&entry.type, &entry.name}) {
            // The length word itself has to be inside before it may be read, hence two checks in
            // this order.
            if (!field(2) || !field(2 + size_t(ReadLe16(p + at)))) {
                error = "the package is damaged: entry " + std::to_string(i) + " is cut short";
                return false;
            }
            const size_t n = ReadLe16(p + at);
            text->assign(reinterpret_cast<const char*>(p + at + 2), n);
            at += 2 + n;
        }
        if (!field(4) || !field(4 + size_t(ReadLe32(p + at)))) {
            error = "the package is damaged: entry \"" + entry.name + "\" is cut short";
            return false;
        }
        const size_t n = ReadLe32(p + at);
        entry.data.assign(p + at + 4, p + at + 4 + n);
        at += 4 + n;
        entries.push_back(std::move(entry));
    }
    if (at != length) {
        error = "the package is damaged: bytes follow its last entry";
        return false;
    }
    return true;
}

// Reads the trailer first and then only the bytes from the package's start on, so the player in
// front is never loaded.
bool ReadPackage(const std::string& path, std::vector<CPackageEntry>& entries, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot be opened: " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> tail;
    uint8_t trailer[kTrailerSize];
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = size >= long(kTrailerSize) && std::fseek(file, size - long(kTrailerSize), SEEK_SET) == 0 &&
         std::fread(trailer, 1, kTrailerSize, file) == kTrailerSize &&
         std::memcmp(trailer, kTrailerMagic, sizeof kTrailerMagic) == 0;
    // Read before any checksum is known to match, so it is compared with the file's size before it
    // is used for a seek or an allocation.
    const uint64_t start = ok ? ReadLe64(trailer + 8) : 0;
    if (ok && start <= uint64_t(size) - kTrailerSize &&
        uint64_t(size) - start <= kMaxPackageBytes) {
        // The entries and the trailer alone, the first entry's offset made
        // relative to them.
        tail.resize(size_t(uint64_t(size) - start));
        ok = std::fseek(file, long(start), SEEK_SET) == 0 &&
             std::fread(tail.data(), 1, tail.size(), file) == tail.size();
        // These are the two halves of the trailer's start field. With 1000000 bytes of player and
        // 5000 of entries, tail holds 5032 bytes; ParsePackage needs a start of 0 there, as
        // 1000000 would lie past the end. The checksum does not cover the trailer, so it still
        // matches.
        WriteLe32(tail.data() + tail.size() - kTrailerSize + 8, 0);
        WriteLe32(tail.data() + tail.size() - kTrailerSize + 12, 0);
    } else if (ok) {
        tail.assign(trailer, trailer + kTrailerSize); // reported as damaged below
    }
    std::fclose(file);
    // Once tail holds something, ParsePackage gives the reason instead.
    if (!ok && tail.empty()) {
        error = path + ": no animation package: the file does not end in a package trailer";
        return false;
    }
    if (!ParsePackage(tail.data(), tail.size(), entries, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Fills package step by step, so after a false result it may be partly filled and should be
// dropped.
bool LoadAnimationPackage(const std::vector<CPackageEntry>& entries, CAnimationPackage& package,
                          std::string& error) {
    // The first entry of that type and name counts; a later duplicate is ignored. The pointer
    // stays valid as long as entries is not changed.
    const auto find = [&](const char* type, const char* name) -> const CPackageEntry* {
        for (const CPackageEntry& entry : entries)
            if (entry.type == type && entry.name == name)
                return &entry;
        return nullptr;
    };
    const CPackageEntry* attrib = find("IMAGE_DATA", "IDR_ANIM_ATTRIB");
    const CPackageEntry* animation = find("IMAGE_DATA", "IDR_IMAGE_DATA1");
    if (!attrib || !animation) {
        error = "the package is damaged: it has no animation or no attributes";
        return false;
    }
    if (!package.attrib.Decode(attrib->data.data(), attrib->data.size(), error))
        return false;
    const std::vector<uint8_t>& block = animation->data;
    // 24 bytes is the header MakeAnimationBlock writes: the magic and five 32-bit numbers. The
    // frames start right behind it.
    if (block.size() < 24 || std::memcmp(block.data(), kAnimationMagic, 4) != 0 ||
        ReadLe32(block.data() + 4) != 1) {
        error = "the package's animation is not an animation block of version 1";
        return false;
    }
    package.width = ReadI32(block.data() + 8);
    package.height = ReadI32(block.data() + 12);
    const int32_t count = ReadI32(block.data() + 16);
    package.framesPerSecond = ReadI32(block.data() + 20);
    if (count < 1 || package.framesPerSecond < 1 || package.framesPerSecond > kMaxFramesPerSecond) {
        error = "the package's animation has " + std::to_string(count) + " frames at " +
                std::to_string(package.framesPerSecond) + " a second";
        return false;
    }
    // Every frame is held decoded while the package plays: their pixels
    // together are held to the animation budget before any is decoded.
    std::string excess = PictureBudgetExcess("frame size", package.width, package.height);
    if (excess.empty())
        excess = FramesBudgetExcess(count, package.width, package.height, kPackagePixelBudget);
    if (!excess.empty()) {
        error = "the package's animation: " + excess;
        return false;
    }
    package.frames.clear();
    size_t offset = 24;
    for (int32_t i = 0; i < count; ++i) {
        CPackagePicture frame;
        // offset runs on from frame to frame, as the blocks have no index and each one's length is
        // known only from its own header.
        if (!ReadPictureBlock(block.data(), block.size(), offset, frame, error)) {
            error = "frame " + std::to_string(i) + " of the animation: " + error;
            return false;
        }
        // The budget was checked with the header's size, so a frame of another size would slip
        // past it.
        if (frame.image->Width() != package.width || frame.image->Height() != package.height) {
            error = "frame " + std::to_string(i) + " of the animation is not " +
                    std::to_string(package.width) + "x" + std::to_string(package.height);
            return false;
        }
        package.frames.push_back(std::move(frame));
    }
    package.background = {};
    if (package.attrib.hasBackground) {
        const CPackageEntry* background = find("IMAGE_DATA", "IDR_IMAGE_DATA2");
        // The background is an entry of its own, read from its first byte, and may differ from the
        // frames in size.
        size_t at = 0;
        if (!background || !ReadPictureBlock(background->data.data(), background->data.size(), at,
                                             package.background, error)) {
            error = "the package's background picture: " +
                    (background ? error : std::string("missing"));
            return false;
        }
    }
    package.sound.clear();
    if (package.attrib.hasSound) {
        const CPackageEntry* sound = find("WAVE", "IDR_WAVE");
        if (!sound) {
            error = "the package's sound is missing";
            return false;
        }
        package.sound = sound->data;
    }
    return true;
}

// Both counts are raised to at least 1: WaitMs divides by the rate, and Step needs a frame to
// return to.
CPackagePlayback::CPackagePlayback(int frames, int framesPerSecond, int loopMode, int loopCount)
    : m_frames(std::max(frames, 1)), m_framesPerSecond(std::max(framesPerSecond, 1)),
      m_loopMode(loopMode), m_loopCount(loopCount) {}

// Moves to the next frame; false ends the playback. Only loopMode 1 counts loops, any other value
// repeats without end. With 3 frames and a loopCount of 2, counted from 0, the sixth Step returns
// false, with m_frame already back at 0.
bool CPackagePlayback::Step() {
    ++m_shown;
    if (++m_frame >= m_frames) {
        m_frame = 0;
        ++m_loopsDone;
        if (m_loopMode == 1 && m_loopsDone >= m_loopCount)
            return false;
    }
    return true;
}

// At 30 frames a second the frames after 1, 2 and 3 steps are due at 33, 66 and 100 ms. A late
// call gets 0 instead of a negative wait, so the playback catches up.
int64_t CPackagePlayback::WaitMs(int64_t elapsedMs) const {
    // Timed from the start, not from the last wake: whole-ms waits would
    // run fast at rates that do not divide 1000, and every slow wake would
    // add up.
    return std::max<int64_t>(m_shown * 1000 / m_framesPerSecond - elapsedMs, 0);
}

// playerSize is recorded as the package's start, so the result has to be placed directly behind
// exactly that many bytes. Types and names must stay below 65536 bytes, as their lengths are
// stored in 16 bits.
std::vector<uint8_t> EncodePackageData(const std::vector<CPackageEntry>& entries,
                                       uint64_t playerSize) {
    CByteWriter out;
    for (const CPackageEntry& entry : entries) {
        out.U16(uint16_t(entry.type.size()));
        out.Bytes(entry.type.data(), entry.type.size());
        out.U16(uint16_t(entry.name.size()));
        out.Bytes(entry.name.data(), entry.name.size());
        out.U32(uint32_t(entry.data.size()));
        out.Bytes(entry.data.data(), entry.data.size());
    }
    // Taken before the trailer is added: length and checksum cover the entries alone, which is how
    // ParsePackage checks them.
    const uint64_t length = out.data.size();
    const uint32_t crc = uint32_t(crc32(0, out.data.data(), uInt(length)));
    out.Bytes(kTrailerMagic, sizeof kTrailerMagic);
    out.U32(uint32_t(playerSize));
    out.U32(uint32_t(playerSize >> 32));
    out.U32(uint32_t(length));
    out.U32(uint32_t(length >> 32));
    out.U32(uint32_t(entries.size()));
    out.U32(crc);
    return std::move(out.data);
}

namespace {

// The picture's palette as 0xAARRGGBB colours; with keyed, its entries of
// the transparent colour (a COLORREF, red in the low byte) are transparent
// black. Indices past the palette are transparent black too.
std::array<uint32_t, 256> PaletteColours(const CPaletteImage& picture, bool keyed,
                                         uint32_t transparent) {
    std::array<uint32_t, 256> colours{};
    const std::vector<CPaletteEntry>& palette = picture.Palette();
    for (size_t i = 0; i < palette.size() && i < colours.size(); ++i) {
        const CPaletteEntry& e = palette[i];
        const uint32_t colorref = uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
        // The top byte of the key is masked off, as a COLORREF has no colour there. Skipping the
        // entry leaves it at the zero it was initialised with.
        if (keyed && colorref == (transparent & 0xFFFFFF))
            continue;
        colours[i] = 0xFF000000u | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    }
    return colours;
}

// The picture stretched over the whole target, each target pixel taking the
// source pixel under its centre.
void DrawStretchedNearest(const CPaletteImage& picture, const std::array<uint32_t, 256>& colours,
                          CArgbImage& target) {
    const int64_t w = picture.Width(), h = picture.Height();
    const int64_t tw = target.Width(), th = target.Height();
    for (int64_t y = 0; y < th; ++y) {
        // (2y + 1) / 2 is the centre of row y, doubled to stay in whole numbers. Stretching 2 rows
        // to 4 gives 2/8, 6/8, 10/8 and 14/8, thus rows 0, 0, 1, 1.
        const int sy = int(std::min(h - 1, (2 * y + 1) * h / (2 * th)));
        uint32_t* row = target.Row(int(y));
        for (int64_t x = 0; x < tw; ++x)
            row[x] =
                colours[picture.PixelIndex(int(std::min(w - 1, (2 * x + 1) * w / (2 * tw))), sy)];
    }
}

// Where a target pixel's centre falls between two source pixels along one
// side: the first pixel, the second and the second's weight of 256, the
// edges held to the outermost pixels.
struct CLinearStep {
    int first;
    int second;
    uint32_t weight;
};

// One entry per target pixel along one side, so the drawing loops need no division.
std::vector<CLinearStep> LinearSteps(int source, int target) {
    std::vector<CLinearStep> steps(size_t(std::max(target, 0)));
    for (int i = 0; i < target; ++i) {
        // The centre in source pixels, in 1/256ths.
        const int64_t at = std::max<int64_t>(
            0, ((2 * int64_t(i) + 1) * source * 256) / (2 * int64_t(target)) - 128);
        const int first = int(std::min<int64_t>(at >> 8, source - 1));
        steps[size_t(i)] = {first, std::min(first + 1, source - 1), uint32_t(at & 0xFF)};
    }
    return steps;
}

// Mixes the four bytes separately, alpha included. The weights add up to 256 and 128 rounds, so a
// byte reaches 255 at most and cannot spill into its neighbour: 100 and 200 at weight 64 give
// (19200 + 12800 + 128) >> 8 = 125.
uint32_t MixChannels(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        mixed |= ((ca * (256 - weight) + cb * weight + 128) >> 8) << shift;
    }
    return mixed;
}

// The picture stretched over the whole target with linear filtering.
void DrawStretchedLinear(const CPaletteImage& picture, const std::array<uint32_t, 256>& colours,
                         CArgbImage& target) {
    const std::vector<CLinearStep> columns = LinearSteps(picture.Width(), target.Width());
    const std::vector<CLinearStep> rows = LinearSteps(picture.Height(), target.Height());
    for (int y = 0; y < target.Height(); ++y) {
        const CLinearStep& r = rows[size_t(y)];
        uint32_t* out = target.Row(y);
        for (int x = 0; x < target.Width(); ++x) {
            const CLinearStep& c = columns[size_t(x)];
            // Mixed along the row first, for the rows above and below the centre, then between
            // these two.
            const uint32_t top =
                MixChannels(colours[picture.PixelIndex(c.first, r.first)],
                            colours[picture.PixelIndex(c.second, r.first)], c.weight);
            const uint32_t bottom =
                MixChannels(colours[picture.PixelIndex(c.first, r.second)],
                            colours[picture.PixelIndex(c.second, r.second)], c.weight);
            out[x] = MixChannels(top, bottom, r.weight);
        }
    }
}

// The picture at its own size with its top left at (left, top) of the
// target, cut to the target.
void DrawAt(const CPaletteImage& picture, const std::array<uint32_t, 256>& colours, int left,
            int top, CArgbImage& target) {
    // left and top are negative for a picture larger than the target. At 300 pixels on a target of
    // 200, left is -50 and drawing starts with the picture's column 50.
    const int x0 = std::max(0, left), x1 = std::min(target.Width(), left + picture.Width());
    const int y0 = std::max(0, top), y1 = std::min(target.Height(), top + picture.Height());
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = target.Row(y);
        for (int x = x0; x < x1; ++x)
            row[x] = colours[picture.PixelIndex(x - left, y - top)];
    }
}

} // namespace

// An explicit size (dimensionMode 1) wins over the background's, and that over the frames'.
// ComposePackagePicture draws at this size, so a window sized by it needs no scaling.
void PackageWindowSize(const CAnimationPackage& package, int& width, int& height) {
    if (package.attrib.dimensionMode == 1) {
        width = package.attrib.width;
        height = package.attrib.height;
    } else if (package.background.image) {
        width = package.background.image->Width();
        height = package.background.image->Height();
    } else {
        width = package.width;
        height = package.height;
    }
}

// A frame number out of range gives the background alone instead of an error.
CArgbImage ComposePackagePicture(const CAnimationPackage& package, int frame) {
    int width = 0, height = 0;
    PackageWindowSize(package, width, height);
    CArgbImage canvas(RECT{0, 0, std::max(width, 0), std::max(height, 0)});
    // Transparent black is what remains around the frame when there is no background.
    canvas.Fill(0);
    if (canvas.PixelCount() == 0)
        return canvas;
    // Taking whole pixels keeps each one either opaque or clear; linear filtering would blend the
    // keyed colour's edges into half-transparent ones.
    if (const CPaletteImage* background = package.background.image.get())
        DrawStretchedNearest(*background,
                             PaletteColours(*background, true, package.attrib.transparentColour),
                             canvas);
    if (frame < 0 || size_t(frame) >= package.frames.size() || !package.frames[size_t(frame)].image)
        return canvas;
    const CPaletteImage& picture = *package.frames[size_t(frame)].image;
    const std::array<uint32_t, 256> colours = PaletteColours(picture, false, 0);
    // Only an explicit size stretches the frame. Otherwise it keeps its own size and is centred,
    // cut where the background is smaller.
    if (package.attrib.dimensionMode == 1)
        DrawStretchedLinear(picture, colours, canvas);
    else
        DrawAt(picture, colours, (width - picture.Width()) / 2, (height - picture.Height()) / 2,
               canvas);
    return canvas;
}

// Runs arbitrary bytes through parsing, loading and drawing. A refusal is a normal result here, so
// the error text is not used.
void FuzzPackage(const uint8_t* data, size_t size) {
    std::vector<CPackageEntry> entries;
    std::string error;
    CAnimationPackage package;
    if (!ParsePackage(data, size, entries, error) || !LoadAnimationPackage(entries, package, error))
        return;
    int width = 0, height = 0;
    PackageWindowSize(package, width, height);
    for (const int frame :
         FuzzFramesToDraw(int(package.frames.size()), int64_t(width) * int64_t(height)))
        ComposePackagePicture(package, frame);
}
