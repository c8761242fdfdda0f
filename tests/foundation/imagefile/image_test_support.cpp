/*
 * Computes test pictures from fixed formulas and turns them into file bytes, so a test can decode
 * the bytes and compare the result with pixels it already knows. GIF and TIFF output goes through
 * giflib and libtiff, PNG and JPEG through the project's own codecs, and PCX, ICO and WBMP are
 * laid down byte by byte. The palette encoders first pass the picture through PaletteOf, which
 * fixes the index of each colour; the rows and the stored palette must both follow that numbering.
 * Pixels are 32-bit values with alpha in the top byte, then red, green and blue. The rest compares
 * pixels and handles temporary files and ImageMagick.
 */
#include "image_test_support.h"

#include "command_runner.h"
#include "foundation/imagefile/image_codecs.h"
#include "test_support.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

// Each argument must already lie in 0..255: nothing is masked here, so a larger value would spill
// into the channel above it.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Low byte first, as PCX and ICO store their numbers; bits above the sixteenth are dropped.
void Put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The distinct colours of a palette picture, in order of first use.
std::vector<uint32_t> PaletteOf(const CArgbImage& picture, std::map<uint32_t, int>& index) {
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < picture.PixelCount(); ++i) {
        const uint32_t c = picture.Pixels()[i];
        // emplace leaves a known colour's entry alone, so a colour keeps the index of its first
        // use, and that index equals its position in colours. Pixels A, B, A give A=0, B=1.
        if (index.emplace(c, int(colours.size())).second)
            colours.push_back(c);
    }
    // The callers store each index in one byte, so a 257th colour could not be told from the
    // first.
    if (colours.size() > 256)
        throw std::runtime_error("picture has more than 256 colours");
    return colours;
}

// The output callback giflib calls with each block of bytes. UserData is the vector given to
// EGifOpen, and returning the full length tells giflib that the write succeeded.
int GifWrite(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Codes one scan line as PCX runs: a count byte with its two top bits set, then the value. Five
// bytes of 0x07 become C5 07, and a lone 0x12 stays 12. Six bits remain for the count, hence the
// limit of 63; a stretch of 70 equal bytes becomes runs of 63 and 7.
void AppendPcxRun(std::vector<uint8_t>& out, const uint8_t* line, size_t length) {
    for (size_t i = 0; i < length;) {
        size_t run = 1;
        while (i + run < length && run < 63 && line[i + run] == line[i])
            ++run;
        // A single byte with both top bits set would read as a count, so it too goes out as a run
        // of one: 0xC8 becomes C1 C8.
        if (run > 1 || (line[i] & 0xC0) == 0xC0)
            out.push_back(uint8_t(0xC0 | run));
        out.push_back(line[i]);
        i += run;
    }
}

// Builds the fixed 128-byte header, 8 bits per plane and run-length coded. The order of the pushes
// is the layout, so adding or removing one shifts every later field.
std::vector<uint8_t> PcxHeader(const CArgbImage& picture, int planes, int bytesPerLine) {
    std::vector<uint8_t> out;
    out.push_back(0x0A);
    out.push_back(5);
    out.push_back(1);
    out.push_back(8);
    Put16(out, 0);
    Put16(out, 0);
    // PCX stores the last column and row, not the size: a width of 10 is written as 9.
    Put16(out, unsigned(picture.Width() - 1));
    Put16(out, unsigned(picture.Height() - 1));
    Put16(out, 72);
    Put16(out, 72);
    // Leaves the 16-colour palette area zero, filling offsets 16 to 63, so that the plane count
    // lands at offset 65 and the bytes per line at 66.
    out.resize(out.size() + 48, 0);
    out.push_back(0);
    out.push_back(uint8_t(planes));
    Put16(out, unsigned(bytesPerLine));
    Put16(out, 1);
    out.resize(128, 0);
    return out;
}

} // namespace

// The channels use different factors and offsets, so swapped channels or a swapped x and y change
// the values. With alpha, pixel (0,0) is 0x05010203 and pixel (1,0) is 0x220E0722.
CArgbImage MakePicture(int width, int height, bool withAlpha) {
    CArgbImage picture(RECT{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Row(y)[x] =
                Argb(withAlpha ? uint32_t(x * 29 + y * 7 + 5) & 0xFF : 255,
                     uint32_t(x * 13 + y * 3 + 1) & 0xFF, uint32_t(x * 5 + y * 17 + 2) & 0xFF,
                     uint32_t(x * 31 + y * 11 + 3) & 0xFF);
    return picture;
}

CArgbImage MakePalettePicture(int width, int height) {
    CArgbImage picture(RECT{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // k runs from 0 to 63, which keeps red within 0..252 and green within 66..255 without
            // masking. Red alone differs for each k, so two values of k never share a colour.
            const uint32_t k = uint32_t(x * 7 + y * 3) % 64;
            picture.Row(y)[x] = Argb(255, k * 4, 255 - k * 3, (k * 37) & 0xFF);
        }
    return picture;
}

CArgbImage MakeSmoothPicture(int width, int height) {
    CArgbImage picture(RECT{0, 0, width, height});
    // The divisor is at least 64, so a small picture gets a gentle slope rather than the whole
    // range: at width 16 red only goes from 40 to 75.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Row(y)[x] = Argb(255, uint32_t(40 + 150 * x / std::max(64, width)),
                                     uint32_t(60 + 120 * y / std::max(64, height)), 128);
    return picture;
}

CArgbImage MakeTwoColourPicture(int width, int height) {
    CArgbImage picture(RECT{0, 0, width, height});
    // Along a row the pattern repeats every seven pixels, out of step with the eight pixels of a
    // packed byte, so a wrong bit order or row padding shows.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Row(y)[x] = ((x * 3 + y * 5) % 7 < 3) ? 0xFFFFFFFFu : 0xFF000000u;
    return picture;
}

CArgbImage Opaque(const CArgbImage& picture) {
    CArgbImage out(picture);
    for (size_t i = 0; i < out.PixelCount(); ++i)
        out.Pixels()[i] |= 0xFF000000u;
    return out;
}

std::vector<uint32_t> PixelsOf(const CArgbImage& picture) {
    return std::vector<uint32_t>(picture.Pixels(), picture.Pixels() + picture.PixelCount());
}

// Alpha counts like the colours. The channels become int before the subtraction, since unsigned 10
// - 12 would wrap. Both arrays must hold count pixels; a count of zero gives 0.
int MaxChannelDifference(const uint32_t* a, const uint32_t* b, size_t count) {
    int most = 0;
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            most =
                std::max(most, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return most;
}

// Averages over four channels per pixel: one channel off by 8 in a two-pixel picture gives 8 / 8 =
// 1. The test on count avoids dividing zero by zero.
double MeanChannelDifference(const uint32_t* a, const uint32_t* b, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            sum += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
    return count ? sum / double(count * 4) : 0;
}

// transparentIndex counts colours in order of first use, so 0 names the colour of the top left
// pixel; a negative value writes no transparency.
std::vector<uint8_t> EncodeGifForTest(const CArgbImage& picture, int transparentIndex,
                                      bool interlaced, const GifPlacement& placement) {
    std::map<uint32_t, int> index;
    std::vector<uint32_t> colours = PaletteOf(picture, index);
    // giflib wants a power-of-two colour count.
    int size = 2;
    // Five colours give a table of 8, whose unused entries stay black; PaletteOf's limit keeps the
    // size at 256 or below.
    while (size < int(colours.size()))
        size *= 2;
    std::vector<GifColorType> entries(size_t(size), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colours.size(); ++i)
        entries[i] =
            GifColorType{uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i])};
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    ColorMapObject* map = GifMakeMapObject(size, entries.data());
    // The version stamp goes out with the screen descriptor, so it has to be chosen first.
    // Transparency needs the GIF89 form.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, placement.width < 0 ? picture.Width() : placement.width,
                      placement.height < 0 ? picture.Height() : placement.height, 8,
                      placement.background, map);
    // A graphics control block applies to the image that follows it, so it must precede the image
    // descriptor.
    if (transparentIndex >= 0) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSAL_UNSPECIFIED;
        control.TransparentColor = transparentIndex;
        GifByteType block[4];
        const size_t length = EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block);
    }
    // With no colour map of its own, the image uses the screen's. The interlaced flag only marks
    // the image; giflib writes lines in the order it gets them.
    EGifPutImageDesc(gif, placement.left, placement.top, picture.Width(), picture.Height(),
                     interlaced, nullptr);
    std::vector<GifPixelType> line(size_t(picture.Width()));
    std::vector<int> order;
    if (interlaced) {
        // The four interlace passes. For eight rows the order is 0, 4, 2, 6, 1, 3, 5, 7.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < picture.Height(); y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < picture.Height(); ++y)
            order.push_back(y);
    }
    for (int y : order) {
        for (int x = 0; x < picture.Width(); ++x)
            line[size_t(x)] = GifPixelType(index[picture.Row(y)[x]]);
        EGifPutLine(gif, line.data(), picture.Width());
    }
    // Closing writes the trailer into out, so it must come before the return. giflib made its own
    // copy of the map, which is why ours is freed separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::vector<uint8_t> EncodeTiffForTest(const CArgbImage& picture) {
    CTempFolder folder;
    const std::string path = folder.File("picture.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.Width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.Height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Strips of four rows make a reader cross strip boundaries: ten rows become strips of 4, 4 and
    // 2.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 4);
    std::vector<uint8_t> row(size_t(picture.Width()) * 3);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t c = picture.Row(y)[x];
            row[3 * x] = uint8_t(c >> 16);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c);
        }
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    // The file is complete only after TIFFClose, and it is read before folder's destructor deletes
    // it.
    return ReadFileBytes(path);
}

std::vector<uint8_t> EncodePaletteTiffForTest(const CArgbImage& picture) {
    std::map<uint32_t, int> index;
    const std::vector<uint32_t> colours = PaletteOf(picture, index);
    // 16-bit colour-map entries: each 8-bit level repeated in both bytes.
    std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
    for (size_t i = 0; i < colours.size(); ++i) {
        // Multiplying by 257 maps 0x80 to 0x8080 and 255 to 65535, so full intensity stays full.
        red[i] = uint16_t(((colours[i] >> 16) & 0xFF) * 257);
        green[i] = uint16_t(((colours[i] >> 8) & 0xFF) * 257);
        blue[i] = uint16_t((colours[i] & 0xFF) * 257);
    }
    CTempFolder folder;
    const std::string path = folder.File("palette.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.Width()));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.Height()));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    // libtiff takes as many entries from each array as the bit depth allows, so BITSPERSAMPLE is
    // set first and the arrays hold 256 entries however few colours there are.
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(picture.Height()));
    std::vector<uint8_t> row(size_t(picture.Width()));
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x)
            row[size_t(x)] = uint8_t(index[picture.Row(y)[x]]);
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return ReadFileBytes(path);
}

std::vector<uint8_t> EncodePcx24ForTest(const CArgbImage& picture) {
    // PCX lines take an even number of bytes: width 5 gives 6, width 6 stays 6. The padding byte
    // keeps the zero that line starts with.
    const int bytesPerLine = (picture.Width() + 1) & ~1;
    std::vector<uint8_t> out = PcxHeader(picture, 3, bytesPerLine);
    std::vector<uint8_t> line(size_t(bytesPerLine) * 3, 0);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const uint32_t c = picture.Row(y)[x];
            line[size_t(x)] = uint8_t(c >> 16);
            line[size_t(bytesPerLine + x)] = uint8_t(c >> 8);
            line[size_t(2 * bytesPerLine + x)] = uint8_t(c);
        }
        // The line holds all red, then all green, then all blue. It is coded in one go, so a run
        // may cross from one plane into the next but never from one row into another.
        AppendPcxRun(out, line.data(), line.size());
    }
    return out;
}

std::vector<uint8_t> EncodePcx8ForTest(const CArgbImage& picture) {
    std::map<uint32_t, int> index;
    std::vector<uint32_t> colours = PaletteOf(picture, index);
    const int bytesPerLine = (picture.Width() + 1) & ~1;
    std::vector<uint8_t> out = PcxHeader(picture, 1, bytesPerLine);
    std::vector<uint8_t> line(size_t(bytesPerLine), 0);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x)
            line[size_t(x)] = uint8_t(index[picture.Row(y)[x]]);
        AppendPcxRun(out, line.data(), line.size());
    }
    // This marker and 256 colours of three bytes end the file. Unused colours are written as
    // black, so the marker sits 769 bytes from the end, where readers look for it.
    out.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        const uint32_t c = i < int(colours.size()) ? colours[size_t(i)] : 0;
        out.push_back(uint8_t(c >> 16));
        out.push_back(uint8_t(c >> 8));
        out.push_back(uint8_t(c));
    }
    return out;
}

std::vector<uint8_t> EncodeIcoForTest(const CArgbImage& picture) {
    const int w = picture.Width(), h = picture.Height();
    // The mask has one bit per pixel, its rows padded to four bytes: width 16 takes 4 bytes and
    // width 33 takes 8. A 16 x 16 icon's data is then 40 + 1024 + 64 = 1128 bytes.
    const uint32_t maskStride = uint32_t((w + 31) / 32 * 4);
    const uint32_t dibBytes = 40 + uint32_t(w * h * 4) + maskStride * uint32_t(h);
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    // The directory has one byte per side, and a side of 256 is stored as 0 by the format's
    // convention.
    out.push_back(uint8_t(w & 0xFF));
    out.push_back(uint8_t(h & 0xFF));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, dibBytes);
    // The data begins right after the 6-byte directory header and its single 16-byte entry.
    Put32(out, 6 + 16);
    Put32(out, 40);
    Put32(out, uint32_t(w));
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // height.
    Put32(out, uint32_t(2 * h));
    Put16(out, 1);
    Put16(out, 32);
    for (int i = 0; i < 6; ++i)
        Put32(out, 0);
    // Bitmap rows run bottom to top. Writing the pixel low byte first gives the order blue, green,
    // red, alpha.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x)
            Put32(out, picture.Row(y)[x]);
    out.resize(out.size() + maskStride * uint32_t(h), 0);
    return out;
}

// The directory is that of EncodeIcoForTest, but the data is a whole PNG file with its own header,
// so no bitmap header or mask follows.
std::vector<uint8_t> EncodePngIcoForTest(const CArgbImage& picture) {
    const std::vector<uint8_t> png = EncodePngForTest(picture);
    std::vector<uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.push_back(uint8_t(picture.Width() & 0xFF));
    out.push_back(uint8_t(picture.Height() & 0xFF));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, uint32_t(png.size()));
    Put32(out, 6 + 16);
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

std::vector<uint8_t> EncodeWbmpForTest(const CArgbImage& picture) {
    std::vector<uint8_t> out = {0, 0};
    // Writes seven bits per byte, highest group first, with the top bit set on all but the last
    // byte: 300 becomes 82 2C. The do loop lets zero still produce one byte, and five groups cover
    // 32 bits.
    auto putNumber = [&](uint32_t v) {
        uint8_t groups[5];
        int n = 0;
        do {
            groups[n++] = uint8_t(v & 0x7F);
            v >>= 7;
        } while (v);
        while (n > 1)
            out.push_back(uint8_t(groups[--n] | 0x80));
        out.push_back(groups[0]);
    };
    putNumber(uint32_t(picture.Width()));
    putNumber(uint32_t(picture.Height()));
    const size_t rowBytes = size_t(picture.Width() + 7) / 8;
    for (int y = 0; y < picture.Height(); ++y) {
        // The leftmost pixel is the highest bit, and a set bit is white: x = 10 sets 0x20 in the
        // second byte. Any colour other than black counts as white; alpha is ignored.
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Row(y)[x] & 0xFFFFFF)
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<uint8_t> JpegDeclaringForTest(int width, int height, bool progressive) {
    const CArgbImage picture = MakeSmoothPicture(16, 16);
    std::vector<uint8_t> jpeg;
    std::string error;
    if (!EncodeJpeg(picture.Pixels(), 16, 16, 75, jpeg, error))
        throw std::runtime_error(error);
    // Finds the baseline frame header. After the marker come a two-byte length and a precision
    // byte, so height starts at i + 5 and width at i + 7, high byte first: 8200 x 4200 is written
    // as 10 68 20 08. Each side must fit in 16 bits.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            if (progressive)
                jpeg[i + 1] = 0xC2;
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            break;
        }
    }
    return jpeg;
}

std::vector<uint8_t> EncodePngForTest(const CArgbImage& picture) {
    std::vector<uint8_t> out;
    std::string error;
    if (!EncodePng(picture.Pixels(), picture.Width(), picture.Height(), out, error))
        throw std::runtime_error(error);
    return out;
}

CTempFolder::CTempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-image-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X's in place, so pattern holds the real name
    // only after the call.
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_path = pattern;
}

CTempFolder::~CTempFolder() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, as an exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(m_path, ec);
}

void SetModificationTime(const std::string& path, int64_t seconds, long nanoseconds) {
    // utimensat takes the access time first, then the modification time; both get the same value.
    const timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

bool HaveImageMagick() {
    // The three tools are run once per process and the answer is kept, so later calls start no
    // commands.
    static const bool have = [] {
        return CommandSucceeds({"identify", "-version"}) &&
               CommandSucceeds({"compare", "-version"}) && CommandSucceeds({"convert", "-version"});
    }();
    return have;
}

void WritePam(const std::string& path, const CArgbImage& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << picture.Width() << "\nHEIGHT " << picture.Height()
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (size_t i = 0; i < picture.PixelCount(); ++i) {
        const uint32_t c = picture.Pixels()[i];
        // PAM wants alpha last, so 0x80102030 goes out as 10 20 30 80.
        const char rgba[4] = {char(c >> 16), char(c >> 8), char(c), char(c >> 24)};
        out.write(rgba, 4);
    }
}
