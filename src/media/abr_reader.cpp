/*
 * Reads the sampled brushes of a Photoshop brush file and saves each as a grey GIF.
 * ImportPhotoshopBrushes loads the whole file into memory, ReadAbrBrushes picks the layout by
 * version, and each decoded brush goes straight to a callback that writes its picture and reports
 * it. The bytes are read through CAbrBytes, whose bounds checks turn a short file into an error
 * text. Each brush gets a stretch of its own, so a bad brush is listed as refused and reading goes
 * on with the next, while a failure in the outer stretch ends the reading.
 */
#include "media/abr_reader.h"

#include "foundation/raster/palette_image.h"
#include "media/gif_animation.h"
#include "media/input_file_p.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

std::string Num(int64_t value) {
    return std::to_string(value);
}

// Big-endian fields of one stretch of the file. Every read checks the bytes
// left; the first failure names the field and makes the stretch bad, after
// which reads give zero.
class CAbrBytes {
public:
    // The bytes are not copied, so they must outlive this object and the stretches that Sub cuts
    // from it.
    CAbrBytes(const uint8_t* begin, size_t size) : m_begin(begin), m_size(size) {}

    // An empty text is the mark of a good stretch, so Fail must be given a text that is not empty.
    bool IsOk() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }
    size_t Position() const { return m_at; }
    size_t Left() const { return m_size - m_at; }
    const uint8_t* Here() const { return m_begin + m_at; }

    const uint8_t* Take(uint64_t count, const char* what) {
        if (!IsOk())
            return nullptr;
        // The count is compared with the bytes left, not added to the position, so a huge count
        // from the file cannot wrap around. This keeps m_at from passing m_size.
        if (count > Left()) {
            Fail(std::string(what) + ": " + Num(int64_t(std::min<uint64_t>(count, INT64_MAX))) +
                 " bytes needed, " + Num(int64_t(Left())) + " left");
            return nullptr;
        }
        const uint8_t* p = Here();
        m_at += size_t(count);
        return p;
    }
    uint8_t U8(const char* what) {
        const uint8_t* p = Take(1, what);
        return p ? p[0] : 0;
    }
    uint16_t U16(const char* what) {
        const uint8_t* p = Take(2, what);
        return p ? uint16_t(p[0] << 8 | p[1]) : 0;
    }
    uint32_t U32(const char* what) {
        const uint8_t* p = Take(4, what);
        return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3] : 0;
    }
    int32_t I32(const char* what) { return int32_t(U32(what)); }
    // Groups of 7 bits, lowest first; a set top bit means another byte
    // follows. A value needing more than five bytes reads as 0.
    uint64_t VarLength(const char* what) {
        uint64_t value = 0;
        for (int i = 0; i < 5; ++i) {
            const uint8_t byte = U8(what);
            value |= uint64_t(byte & 0x7F) << (7 * i);
            if (!(byte & 0x80))
                return value;
        }
        return 0;
    }
    void Fail(std::string why) {
        if (m_error.empty())
            m_error = std::move(why);
        // Moving to the end leaves zero bytes, so loops that watch Left or Position stop as well.
        m_at = m_size;
    }
    // The next count bytes as a stretch of their own.
    CAbrBytes Sub(uint64_t count, const char* what) {
        const uint8_t* p = Take(count, what);
        return p ? CAbrBytes(p, size_t(count)) : CAbrBytes(m_begin, 0);
    }

private:
    const uint8_t* m_begin;
    size_t m_size;
    size_t m_at = 0;
    std::string m_error;
};

// The picture of a sampled brush after its bounds: depth, compression, row
// lengths and pixels, all within the brush's own bytes. False with why.
bool ReadBrushPicture(CAbrBytes& in, CAbrBrush& brush, std::string& why) {
    // The bounds are signed 32-bit values whose difference may not fit 32 bits, so the arithmetic
    // is done in 64.
    const int64_t top = in.I32("top"), left = in.I32("left");
    const int64_t bottom = in.I32("bottom"), right = in.I32("right");
    const uint16_t depth = in.U16("depth");
    const uint8_t compression = in.U8("compression");
    if (!in.IsOk()) {
        why = in.Error();
        return false;
    }
    const int64_t width = right - left, height = bottom - top;
    // The sides are limited before they are multiplied, which keeps the product from overflowing.
    if (width < 1 || height < 1 || width > kAbrMaxSide || height > kAbrMaxSide ||
        width * height > kAbrMaxPixels) {
        why = "bounds of " + Num(width) + " x " + Num(height) + " pixels (1 to " +
              Num(kAbrMaxSide) + " a side and " + Num(kAbrMaxPixels) + " pixels are read)";
        return false;
    }
    if (depth != 8) {
        why = "its pixels have " + Num(depth) + " bits; only 8-bit brushes are read";
        return false;
    }
    brush.width = int(width);
    brush.height = int(height);
    const size_t rowBytes = size_t(width);
    // Zero means plain bytes, one per pixel; other values are read as rows packed with PackBits.
    if (compression == 0) {
        const uint8_t* pixels = in.Take(uint64_t(width * height), "pixels");
        if (!pixels) {
            why = in.Error();
            return false;
        }
        brush.pixels.assign(pixels, pixels + size_t(width * height));
        return true;
    }
    // A table of 16-bit packed lengths, one per row, comes before the packed rows.
    const uint8_t* lengths = in.Take(uint64_t(height) * 2, "row lengths");
    if (!lengths) {
        why = in.Error();
        return false;
    }
    uint64_t packedBytes = uint64_t(height) * 2;
    for (int64_t row = 0; row < height; ++row)
        packedBytes += uint16_t(lengths[2 * row] << 8 | lengths[2 * row + 1]);
    // Checked before the pixels are allocated, so that large bounds backed by few packed bytes do
    // not claim memory for a picture they cannot fill.
    if (uint64_t(width * height) > packedBytes * uint64_t(kAbrPixelsPerPackedByte)) {
        why = "bounds of " + Num(width) + " x " + Num(height) + " pixels from " +
              Num(int64_t(packedBytes)) +
              " bytes of row lengths and packed rows (PackBits gives at most " +
              Num(kAbrPixelsPerPackedByte) + " pixels a byte)";
        return false;
    }
    brush.pixels.assign(size_t(width * height), 0);
    for (int64_t row = 0; row < height; ++row) {
        const uint16_t length = uint16_t(lengths[2 * row] << 8 | lengths[2 * row + 1]);
        const uint8_t* packed = in.Take(length, "packed row");
        if (!packed) {
            why = "row " + Num(row) + ": " + in.Error();
            return false;
        }
        // A row that unpacks short keeps no paint in the rest; one that
        // unpacks long is cut at the width.
        const std::vector<uint8_t> unpacked = UnpackBitsRle(packed, length);
        std::copy_n(unpacked.begin(), std::min(unpacked.size(), rowBytes),
                    brush.pixels.begin() + ptrdiff_t(size_t(row) * rowBytes));
    }
    return true;
}

void ReadVersion1Or2(CAbrBytes& in, int version, CAbrReadResult& result,
                     const std::function<void(CAbrBrush&)>& take) {
    // The count is signed: a negative one reads no brushes and is no error.
    const int count = int16_t(in.U16("brush count"));
    for (int n = 0; n < count && in.IsOk(); ++n) {
        const int type = int16_t(in.U16("brush type"));
        // The length covers the whole brush, so taking it as one stretch puts the outer position
        // at the next brush, whatever becomes of this one.
        const uint32_t length = in.U32("brush length");
        CAbrBytes data = in.Sub(length, "brush data");
        if (!in.IsOk()) {
            result.error = "brush " + Num(n) + ": " + in.Error();
            return;
        }
        // Computed brushes hold no picture and are passed over without an entry in refused. They
        // still use up a number, so brush numbers are places in the file.
        if (type == 1)
            continue;
        if (type != 2) {
            result.refused.push_back("brush " + Num(n) + ": type " + Num(type) +
                                     " is neither computed (1) nor sampled (2)");
            continue;
        }
        data.U32("misc");
        data.U16("spacing");
        if (version == 2) {
            const uint32_t nameLength = data.U32("name length");
            // The name takes two bytes a character. The count is widened first, as doubling a
            // large 32-bit length would wrap.
            data.Take(uint64_t(nameLength) * 2, "name");
        }
        data.U8("anti-aliasing");
        // These bounds are skipped; ReadBrushPicture reads the 32-bit ones that follow.
        data.Take(8, "short bounds");
        CAbrBrush brush;
        brush.number = n;
        std::string why;
        if (!data.IsOk() || !ReadBrushPicture(data, brush, why)) {
            // The text in why is empty when the fields before the picture already failed; the
            // stretch has the reason then.
            result.refused.push_back("brush " + Num(n) + ": " + (why.empty() ? data.Error() : why));
            continue;
        }
        take(brush);
    }
    if (!in.IsOk())
        result.error = in.Error();
}

void ReadVersion6(CAbrBytes& in, CAbrReadResult& result,
                  const std::function<void(CAbrBrush&)>& take) {
    const uint16_t subVersion = in.U16("sub-version");
    in.Take(8, "section signature");
    const uint64_t sectionLength = in.U32("section length");
    if (!in.IsOk()) {
        result.error = in.Error();
        return;
    }
    if (subVersion != 1 && subVersion != 2) {
        result.error = "sub-version " + Num(subVersion) + " (1 and 2 are read)";
        return;
    }
    // The brushes end five bytes before the section does.
    const uint64_t end = sectionLength + 11;
    for (int n = 0; in.IsOk() && in.Position() < end; ++n) {
        const uint32_t length = in.U32("brush length");
        CAbrBytes data = in.Sub(length, "brush data");
        if (!in.IsOk()) {
            result.error = "brush " + Num(n) + ": " + in.Error();
            return;
        }
        const uint64_t key = data.VarLength("key length");
        data.Take(key, "key");
        // The size of the skipped header is the one difference between the two sub-versions here.
        data.Take(subVersion == 1 ? 10 : 264, "brush header");
        CAbrBrush brush;
        brush.number = n;
        std::string why;
        if (data.IsOk() && ReadBrushPicture(data, brush, why))
            take(brush);
        else
            result.refused.push_back("brush " + Num(n) + ": " + (why.empty() ? data.Error() : why));
        // The padding may be missing after the last brush.
        in.Take(std::min<uint64_t>((4 - length % 4) % 4, in.Left()), "padding");
    }
}

// A file name as part of one folder name: no separators, no control
// characters. Behind the folder's prefix even ".." names a plain folder.
std::string FolderSafe(const std::string& name) {
    std::string safe = name;
    for (char& c : safe)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return safe;
}

} // namespace

// A control byte from 128 up repeats the next byte 257 - c times; a lower one is followed by c + 1
// bytes to copy. The bytes FE 07 01 0A 14 unpack to 7 7 7 10 20.
std::vector<uint8_t> UnpackBitsRle(const uint8_t* packed, size_t count) {
    std::vector<uint8_t> out;
    if (!packed || count < 2)
        return out;
    size_t i = 0;
    // A control byte needs at least one byte after it, so a lone last byte is ignored.
    while (i + 1 < count) {
        const uint8_t c = packed[i];
        if (c >= 128) {
            out.insert(out.end(), size_t(257 - c), packed[i + 1]);
            i += 2;
            continue;
        }
        // A copy that asks for more than is left takes what there is; i then passes count and the
        // loop ends.
        const size_t copy = std::min(size_t(c) + 1, count - i - 1);
        out.insert(out.end(), packed + i + 1, packed + i + 1 + copy);
        i += size_t(c) + 2;
    }
    return out;
}

// The callback runs during the reading, in file order, and the brush it gets lives only for that
// call. Brushes handed over before an error stay handed over, so a result can have an error and
// still have given brushes. Null data is read as an empty file and fails at the version.
CAbrReadResult ReadAbrBrushes(const uint8_t* data, size_t size,
                              const std::function<void(CAbrBrush&)>& take) {
    CAbrReadResult result;
    CAbrBytes in(data, data ? size : 0);
    result.version = in.U16("version");
    if (!in.IsOk()) {
        result.error = in.Error();
        return result;
    }
    switch (result.version) {
    case 1:
    case 2:
        ReadVersion1Or2(in, result.version, result, take);
        break;
    case 6:
        ReadVersion6(in, result, take);
        break;
    default:
        result.error = "version " + Num(result.version) + " (1, 2 and 6 are read)";
        break;
    }
    return result;
}

bool WriteGreyGif(const std::string& path, const uint8_t* bytes, int width, int height,
                  std::string& error) {
    if (!bytes || width < 1 || height < 1) {
        error = path + ": no pixels to write";
        return false;
    }
    CPaletteImage image(width, height, 8);
    CPaletteEntry greys[256];
    for (int i = 0; i < 256; ++i)
        greys[i] = CPaletteEntry{uint8_t(i), uint8_t(i), uint8_t(i), 0};
    image.SetPalette(greys, 256);
    // With a palette of every grey in order, each byte is its own index.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetPixelIndex(x, y, bytes[size_t(y) * size_t(width) + size_t(x)]);
    CGifAnimationWriter writer;
    // Close is part of the test, so a picture counts as written only once the file was finished
    // without error.
    if (!writer.Open(path, width, height, false) || !writer.AddFrame(image, 0, 0, 0) ||
        !writer.Close()) {
        error = writer.GetError();
        return false;
    }
    return true;
}

// The root is joined without a separator and has to end in one: root "T/" and file "a/Oil.abr"
// give "T/Photoshop_Brush_Oil.abr". Both kinds of slash end the path part.
std::string AbrOutputFolder(const std::string& textureRoot, const std::string& abrPath) {
    const size_t slash = abrPath.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? abrPath : abrPath.substr(slash + 1);
    return textureRoot + "Photoshop_Brush_" + FolderSafe(name);
}

CAbrImportResult ImportPhotoshopBrushes(const std::string& abrPath, const std::string& textureRoot,
                                        const std::function<void(int, const std::string&)>& add) {
    CAbrImportResult result;
    uint64_t length = 0;
    std::string why;
    std::FILE* file = OpenInputFile(abrPath, length, why);
    if (!file) {
        result.problems.push_back(abrPath + ": " + why);
        return result;
    }
    std::vector<uint8_t> bytes;
    if (length > uint64_t(SIZE_MAX) / 2) {
        std::fclose(file);
        result.problems.push_back(abrPath + ": too large to read");
        return result;
    }
    bytes.resize(size_t(length));
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // A short read cuts the buffer to the bytes that arrived; otherwise the zeros behind them
    // would be read as file content.
    bytes.resize(got);
    // Set once the bytes are in memory, so it stays true when the format is refused afterwards.
    result.opened = true;

    const std::string folder = AbrOutputFolder(textureRoot, abrPath);
    std::error_code made;
    // The error code form does not throw when the folder cannot be made, so reading goes on.
    std::filesystem::create_directories(folder, made);
    const CAbrReadResult read =
        ReadAbrBrushes(bytes.data(), bytes.size(), [&](const CAbrBrush& brush) {
            const std::string picture = folder + "/Brush_" + Num(brush.number) + ".gif";
            std::string error;
            if (!WriteGreyGif(picture, brush.pixels.data(), brush.width, brush.height, error))
                result.problems.push_back("brush " + Num(brush.number) + ": " + error);
            add(brush.number, picture);
            ++result.added;
        });
    result.version = read.version;
    // Problems with writing pictures were added during the reading and come first, then the
    // refused brushes, then the error that ended the reading.
    for (const std::string& line : read.refused)
        result.problems.push_back(line);
    if (!read.error.empty())
        result.problems.push_back(read.error);
    return result;
}

// Drives the reader alone over bytes in memory: the callback only adds up pixel counts, so no
// folder or picture is made.
void FuzzAbr(const uint8_t* data, size_t size) {
    size_t pixels = 0;
    ReadAbrBrushes(data, size, [&](const CAbrBrush& brush) { pixels += brush.pixels.size(); });
}
