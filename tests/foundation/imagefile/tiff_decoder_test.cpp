// TIFF files with an alpha channel: the picture is made opaque, and each
// pixel keeps the colour the file means, whatever its alpha and whatever
// the photometric kind, depth and layout of its samples. And TIFF files of
// every orientation read upright.
#include "foundation/imagefile/image_codecs.h"
#include "image_test_support.h"
#include "test_support.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// One test pixel with its colour not multiplied by its alpha. WriteTiff turns these values into
// stored samples through Sample, and the alpha test compares the decoder's result with the same
// values, so the table is both the input and the expected answer.
struct Straight {
    // The order of the members matters: Sample finds the colour of channel 0, 1 or 2 by counting
    // on from red.
    uint8_t red, green, blue, alpha;
};

// Straight colours at every kind of alpha: none, the faintest, low, a fifth
// (so that colours divisible by 5 survive being stored premultiplied),
// half and full.
const Straight kPixels[] = {
    {200, 100, 50, 0},  {255, 128, 7, 1},   {104, 67, 28, 8},   {250, 125, 60, 51},
    {90, 180, 45, 128}, {13, 240, 99, 255}, {35, 70, 140, 51},  {180, 20, 200, 8},
    {0, 255, 130, 1},   {66, 66, 66, 0},    {120, 60, 30, 200}, {55, 110, 220, 51},
};
// The width and height must multiply to the number of entries in kPixels, 4 x 3 = 12, because the
// writer and the test both index the table row by row.
constexpr int kWidth = 4;
constexpr int kHeight = 3;

// One way to store the table of pixels. The name appears only in failure traces; the other members
// steer both the writer and what the test expects back.
struct TiffKind {
    const char* name;
    bool grey;
    int bits;
    uint16_t alphaKind; // EXTRASAMPLE_UNASSALPHA or EXTRASAMPLE_ASSOCALPHA
    bool planar;
};

// Gives the number to store for one channel, where 3 is the alpha and 0 to 2 are colours. A grey
// file takes the green value as its only colour, the same choice the test makes for its expected
// pixel.
uint32_t Sample(const Straight& p, int channel, const TiffKind& kind) {
    uint32_t v = channel == 3 ? p.alpha : kind.grey ? p.green : (&p.red)[channel];
    // Only colours are multiplied, never the alpha itself. The division rounds down: 250 at alpha
    // 51 is stored as 250 * 51 / 255 = 50, which leads back to 250 exactly, while 104 at alpha 8
    // is stored as 3 and cannot be recovered.
    if (channel < 3 && kind.alphaKind == EXTRASAMPLE_ASSOCALPHA)
        v = v * p.alpha / 255;
    // Multiplying by 257 repeats the byte in both halves of the word, so 255 becomes 65535 and 200
    // (0xC8) becomes 0xC8C8. The high byte is still the 8-bit value the test expects.
    return kind.bits == 16 ? v * 257 : v;
}

// Writes kPixels as a TIFF of the given kind through libtiff and returns the bytes of the file,
// since the decoder under test reads from memory.
std::vector<uint8_t> WriteTiff(const TiffKind& kind) {
    CTempFolder folder;
    const std::string path = folder.File("alpha.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    const int colours = kind.grey ? 1 : 3;
    const int samples = colours + 1;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(kWidth));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(kHeight));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, kind.bits);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, kind.grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
                 kind.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // Declares the one sample beyond the colours as alpha, and whether the colours were multiplied
    // by it. Sample must follow the same alphaKind, or the tag and the stored data would disagree.
    uint16_t extra[1] = {kind.alphaKind};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    // All rows go into a single strip, or one strip for each plane when the samples are in planes.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(kHeight));
    const int bytes = kind.bits / 8;
    // Sized for a contiguous row. A planar row needs only its first kWidth samples, and the rest
    // of the buffer is then not used.
    std::vector<uint8_t> row(size_t(kWidth) * size_t(samples) * size_t(bytes));
    // The position counts samples, not bytes, so callers need not know the depth. A 16-bit word is
    // copied in the machine's own byte order, which is what libtiff expects in a scanline buffer.
    auto put = [&](size_t at, uint32_t v) {
        if (bytes == 2) {
            const uint16_t word = uint16_t(v);
            std::memcpy(&row[at * 2], &word, 2);
        } else {
            row[at] = uint8_t(v);
        }
    };
    // Contiguous files make one pass with every sample in the row; planar files make one pass for
    // each sample, alpha last.
    for (int plane = 0; plane < (kind.planar ? samples : 1); ++plane) {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Straight& p = kPixels[y * kWidth + x];
                for (int s = 0; s < samples; ++s) {
                    if (kind.planar && s != plane)
                        continue;
                    // The last sample is the alpha whatever the number of colours: in a grey file
                    // sample 1 maps to channel 3, not to green.
                    const int channel = s == colours ? 3 : s;
                    put(kind.planar ? size_t(x) : size_t(x) * size_t(samples) + size_t(s),
                        Sample(p, channel, kind));
                }
            }
            TIFFWriteScanline(tiff, row.data(), uint32_t(y), uint16_t(plane));
        }
    }
    // Closing writes out the directory with the tags, so the file can be read back only after
    // this.
    TIFFClose(tiff);
    return ReadFileBytes(path);
}

// Writes each kind, decodes it into a buffer of the picture's size and compares pixels.
// Unassociated kinds are checked at every alpha, including 0, where {200, 100, 50, 0} must give
// 0xFFC86432. Premultiplied kinds are checked only at alpha 51 and 255, which leaves four of the
// twelve pixels.
TEST(TiffDecoder, AlphaFilesKeepTheirStraightColoursAndBecomeOpaque) {
    const TiffKind kinds[] = {
        {"RGBA 8 bits, unassociated", false, 8, EXTRASAMPLE_UNASSALPHA, false},
        {"RGBA 8 bits, unassociated, planes", false, 8, EXTRASAMPLE_UNASSALPHA, true},
        {"RGBA 16 bits, unassociated", false, 16, EXTRASAMPLE_UNASSALPHA, false},
        {"grey and alpha 8 bits, unassociated", true, 8, EXTRASAMPLE_UNASSALPHA, false},
        {"RGBA 8 bits, premultiplied", false, 8, EXTRASAMPLE_ASSOCALPHA, false},
        {"grey and alpha 8 bits, premultiplied", true, 8, EXTRASAMPLE_ASSOCALPHA, false},
    };
    for (const TiffKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<uint8_t> file = WriteTiff(kind);
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        CImageDecode decode(pixels.data(), kWidth, kHeight);
        ASSERT_TRUE(DecodeTiff(file.data(), file.size(), decode)) << decode.Error();
        for (int i = 0; i < kWidth * kHeight; ++i) {
            const Straight& p = kPixels[i];
            // A premultiplied file keeps no colour where nothing covers.
            if (kind.alphaKind == EXTRASAMPLE_ASSOCALPHA && p.alpha == 0)
                continue;
            // Premultiplied colours survive exactly where the alpha divides
            // them: full alpha, and a fifth with colours divisible by 5.
            if (kind.alphaKind == EXTRASAMPLE_ASSOCALPHA && p.alpha != 255 && p.alpha != 51)
                continue;
            // Grey files hold only the green value, so it is expected in all three channels.
            const uint32_t red = kind.grey ? p.green : p.red;
            const uint32_t blue = kind.grey ? p.green : p.blue;
            const uint32_t expected = 0xFF000000u | red << 16 | uint32_t(p.green) << 8 | blue;
            EXPECT_EQ(pixels[size_t(i)], expected)
                << "pixel " << i << " of alpha " << int(p.alpha) << ": got " << std::hex
                << pixels[size_t(i)] << ", expected " << expected;
        }
    }
}

// A small picture: width, height and 0xAARRGGBB pixels, top row first.
struct Grid {
    int width = 0;
    int height = 0;
    // Holds width * height entries; At and the turning functions index it without checking bounds.
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Moves the pixel at (x, y) to column height - 1 - y of row x. In a 3 x 2 picture the top left
// pixel goes to column 1 of row 0 in a 2 x 3 result, its top right corner.
Grid RotateClockwise(const Grid& in) {
    Grid out{in.height, in.width, std::vector<uint32_t>(in.pixels.size())};
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.pixels[size_t(x) * size_t(out.width) + size_t(in.height - 1 - y)] = in.At(x, y);
    return out;
}

// Swaps left and right and keeps the rows in place. It reads from the input and writes to a copy,
// so no pixel is overwritten before it is read.
Grid Mirror(const Grid& in) {
    Grid out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.pixels[size_t(y) * size_t(in.width) + size_t(x)] = in.At(in.width - 1 - x, y);
    return out;
}

// Turns clockwise by the given number of quarters. Three quarters serve as one quarter back, and
// zero returns the picture unchanged.
Grid Turn(Grid picture, int quarters) {
    for (int i = 0; i < quarters; ++i)
        picture = RotateClockwise(picture);
    return picture;
}

// Writes the grid exactly as given, 8 bits a sample and contiguous, and only labels it with the
// orientation. Nothing is turned here: the caller must pass pixels that already match the tag.
std::vector<uint8_t> WriteRgbTiff(const Grid& stored, uint16_t orientation) {
    CTempFolder folder;
    const std::string path = folder.File("turned.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(stored.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(stored.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(stored.height));
    std::vector<uint8_t> row(size_t(stored.width) * 3);
    for (int y = 0; y < stored.height; ++y) {
        for (int x = 0; x < stored.width; ++x) {
            // The file has no alpha sample, so the top byte of the pixel is dropped.
            const uint32_t c = stored.At(x, y);
            row[3 * x] = uint8_t(c >> 16);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c);
        }
        TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
    }
    TIFFClose(tiff);
    return ReadFileBytes(path);
}

// Stores one upright picture in the eight ways the orientation tag can describe and expects the
// same upright pixels from each.
TEST(TiffDecoder, EveryOrientationReadsUpright) {
    // The sides differ so that a decoder which turns the pixels but forgets to swap width and
    // height is caught.
    Grid upright{3, 2, {}};
    // Each pixel gets its own colour, from 0xFF2A1503 for the first to 0xFFFC7E12 for the sixth.
    // No channel overflows into the next, so a misplaced pixel always shows.
    for (int i = 0; i < upright.width * upright.height; ++i)
        upright.pixels.push_back(0xFF000000u | uint32_t(i + 1) * 0x2A1503u);
    // How the viewer turns the stored picture to show it, by the tag's
    // value: the file holds the upright picture turned back.
    const struct {
        uint16_t orientation;
        // The picture as it lies in the file. For the last four orientations it is 2 wide and 3
        // high, while the decoder must report 3 by 2.
        Grid stored;
    } cases[] = {
        {ORIENTATION_TOPLEFT, upright},
        {ORIENTATION_TOPRIGHT, Mirror(upright)},          // mirrored
        {ORIENTATION_BOTRIGHT, Turn(upright, 2)},         // half a turn
        {ORIENTATION_BOTLEFT, Mirror(Turn(upright, 2))},  // upside down
        {ORIENTATION_LEFTTOP, Mirror(Turn(upright, 1))},  // mirrored, a quarter back
        {ORIENTATION_RIGHTTOP, Turn(upright, 3)},         // a quarter clockwise
        {ORIENTATION_RIGHTBOT, Mirror(Turn(upright, 3))}, // mirrored, a quarter on
        {ORIENTATION_LEFTBOT, Turn(upright, 1)},          // a quarter back
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        const std::vector<uint8_t> file = WriteRgbTiff(c.stored, c.orientation);
        // A decode without a pixel buffer is used to ask for the size alone. The size must already
        // be the upright one, because a caller would allocate its buffer from it.
        CImageDecode header;
        ASSERT_TRUE(DecodeTiff(file.data(), file.size(), header)) << header.Error();
        EXPECT_EQ(std::make_pair(header.Width(), header.Height()),
                  std::make_pair(upright.width, upright.height));
        std::vector<uint32_t> pixels(upright.pixels.size());
        CImageDecode decode(pixels.data(), upright.width, upright.height);
        ASSERT_TRUE(DecodeTiff(file.data(), file.size(), decode)) << decode.Error();
        EXPECT_EQ(pixels, upright.pixels);
    }
}

// The picture's samples in strips or in tiles (16 x 16, so the right and
// bottom tiles are cut), contiguous or in planes, compressed or not.
struct TiffLayout {
    const char* name;
    bool grey;
    bool tiled;
    bool planar;
    uint16_t compression;
    // Zero means that no predictor tag is written.
    uint16_t predictor;
};

// Writes the colours of the picture in the given layout, 8 bits a sample and without alpha, and
// returns the bytes of the file.
std::vector<uint8_t> WriteLaidOutTiff(const CArgbImage& picture, const TiffLayout& layout) {
    CTempFolder folder;
    const std::string path = folder.File("layout.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    const int samples = layout.grey ? 1 : 3;
    const int width = picture.Width(), height = picture.Height();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG,
                 layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    // This must come after the compression is set: libtiff knows the predictor tag only once a
    // codec that supports it has been chosen.
    if (layout.predictor)
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, layout.predictor);
    // Sample s of pixel (x, y): red, green, blue, or the green as grey;
    // 0 outside the picture.
    auto sample = [&](int x, int y, int s) -> uint8_t {
        // Tiles are stored whole even where they reach past the picture. At 37 x 23 the last
        // column of tiles covers 5 picture columns and the bottom row 7 picture rows; the rest is
        // filled with zeros.
        if (x >= width || y >= height)
            return 0;
        const uint32_t c = picture.Row(y)[x];
        // The shift is 16, 8 and 0 for red, green and blue, and 8 for grey, which takes the green
        // byte.
        return uint8_t(c >> (layout.grey ? 8 : 16 - 8 * s));
    };
    // In planes, each buffer holds one sample a pixel and the outer loop picks which; otherwise a
    // single pass carries all the samples together.
    const int perPixel = layout.planar ? 1 : samples;
    const int planes = layout.planar ? samples : 1;
    if (layout.tiled) {
        // TIFF requires tile sides to be multiples of 16, so this is the smallest tile allowed.
        constexpr int kTile = 16;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, uint32_t(kTile));
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, uint32_t(kTile));
        std::vector<uint8_t> tile(size_t(kTile) * kTile * size_t(perPixel));
        for (int plane = 0; plane < planes; ++plane)
            for (int ty = 0; ty < height; ty += kTile)
                for (int tx = 0; tx < width; tx += kTile) {
                    // Every byte of the tile is set each time, so nothing of the previous tile
                    // remains in a cut one.
                    for (int y = 0; y < kTile; ++y)
                        for (int x = 0; x < kTile; ++x)
                            for (int s = 0; s < perPixel; ++s)
                                tile[size_t((y * kTile + x) * perPixel + s)] =
                                    sample(tx + x, ty + y, layout.planar ? plane : s);
                    TIFFWriteTile(tiff, tile.data(), uint32_t(tx), uint32_t(ty), 0,
                                  uint16_t(plane));
                }
    } else {
        // Five does not divide 23, so the picture takes five strips and the last has only 3 rows.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(5));
        std::vector<uint8_t> row(size_t(width) * size_t(perPixel));
        // Rows are written in order within each plane, as libtiff needs for compressed strips,
        // which cannot be written at random.
        for (int plane = 0; plane < planes; ++plane)
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    for (int s = 0; s < perPixel; ++s)
                        row[size_t(x * perPixel + s)] = sample(x, y, layout.planar ? plane : s);
                TIFFWriteScanline(tiff, row.data(), uint32_t(y), uint16_t(plane));
            }
    }
    TIFFClose(tiff);
    return ReadFileBytes(path);
}

TEST(TiffDecoder, EveryLayoutOfTheSamplesReadsThePicture) {
    // Neither side is a multiple of the tile side, so tiles are cut on the right and at the
    // bottom.
    const CArgbImage picture = MakePicture(37, 23, false);
    const TiffLayout layouts[] = {
        {"strips", false, false, false, COMPRESSION_NONE, 0},
        {"strips in planes", false, false, true, COMPRESSION_NONE, 0},
        {"LZW strips with differences", false, false, false, COMPRESSION_LZW, PREDICTOR_HORIZONTAL},
        {"PackBits strips", false, false, false, COMPRESSION_PACKBITS, 0},
        {"tiles", false, true, false, COMPRESSION_NONE, 0},
        {"tiles in planes", false, true, true, COMPRESSION_NONE, 0},
        {"grey tiles", true, true, false, COMPRESSION_NONE, 0},
        {"Deflate tiles with differences", false, true, false, COMPRESSION_ADOBE_DEFLATE,
         PREDICTOR_HORIZONTAL},
        {"LZW tiles in planes", false, true, true, COMPRESSION_LZW, 0},
        {"PackBits grey tiles", true, true, false, COMPRESSION_PACKBITS, 0},
    };
    for (const TiffLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<uint8_t> file = WriteLaidOutTiff(picture, layout);
        std::vector<uint32_t> pixels(picture.PixelCount());
        CImageDecode decode(pixels.data(), picture.Width(), picture.Height());
        ASSERT_TRUE(DecodeTiff(file.data(), file.size(), decode)) << decode.Error();
        for (size_t i = 0; i < pixels.size(); ++i) {
            uint32_t expected = picture.Pixels()[i];
            // The expected grey repeats the green byte in each colour: a green of 0x80 gives
            // 0xFF808080.
            if (layout.grey)
                expected = 0xFF000000u | 0x010101u * ((expected >> 8) & 0xFF);
            // Stops at the first wrong pixel, since one layout mistake would otherwise report
            // hundreds.
            ASSERT_EQ(pixels[i], expected) << "pixel " << i;
        }
    }
}

// A refused file's message names the format once, then says why.
TEST(TiffDecoder, RefusedFilesNameTheFormatOnce) {
    CTempFolder folder;
    const std::string path = folder.File("cmyk16.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(2));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(1));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    // Two pixels of four 16-bit samples each, all the same value; only the refusal matters, not
    // the colours.
    std::vector<uint16_t> row(8, 1000);
    TIFFWriteScanline(tiff, row.data(), 0, 0);
    TIFFClose(tiff);
    // A header whose first directory lies past the end of the file.
    const std::vector<uint8_t> cut = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0};
    // One file is complete but of a kind that is refused, the other is broken in its structure, so
    // the message is checked for both sorts of failure.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {{"16-bit CMYK", ReadFileBytes(path)}, {"cut directory", cut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels(2);
        CImageDecode decode(pixels.data(), 2, 1);
        ASSERT_FALSE(DecodeTiff(c.file.data(), c.file.size(), decode));
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the prefix.
        EXPECT_EQ(decode.Error().rfind("TIFF: ", 0), 0u) << decode.Error();
        // Catches a prefix added twice, as when a message that already names the format is wrapped
        // again.
        EXPECT_EQ(decode.Error().find("TIFF: TIFF"), std::string::npos) << decode.Error();
    }
}

} // namespace
