// ImageMagick judges the files we write (size, type and pixels), and makes
// files of the kinds we read with another program's idea of each format.
#include "command_runner.h"
#include "foundation/imagefile/image_file_reader.h"
#include "image_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the codec in both directions against an independent program, and runs only where
// ImageMagick is installed. One test saves pictures through CImageFileReader and has identify and
// compare examine them; the other has convert write files that CImageFileReader opens and decodes.
// The reference reaches ImageMagick as a PAM from WritePam, so the format being tested is not also
// its own yardstick.
class ImageMagickJudge : public testing::Test {
protected:
    // GTEST_SKIP in SetUp also keeps the test body from running, so the tests below may start the
    // tools without checking again.
    void SetUp() override {
        if (!HaveImageMagick())
            GTEST_SKIP() << "ImageMagick (identify, compare, convert) is not installed";
    }
    CTempFolder m_folder;
};

TEST_F(ImageMagickJudge, ReadsOurFilesAtTheirSizeAndType) {
    const struct {
        const char* name;
        const char* type;
        // Picks both the source picture and the yardstick: no differing pixel at all, or a PSNR
        // above 30 dB.
        bool lossless;
        bool keepsAlpha;
    } cases[] = {{"out.tga", "TGA", true, true},
                 {"out.bmp", "BMP3", true, false},
                 {"out.png", "PNG", true, true},
                 {"odd.png", "PNG", true, true},
                 {"out.jpg", "JPEG", false, false}};
    for (const auto& c : cases) {
        const bool odd = std::string(c.name) == "odd.png";
        const int width = odd ? 101 : 37, height = 23;
        const CArgbImage picture = c.lossless ? MakePicture(width, height, c.keepsAlpha)
                                              : MakeSmoothPicture(width, height);
        const std::string path = m_folder.File(c.name);
        CImageFileReader writer;
        // Only the path differs between formats here, so the extension in the table decides what
        // Save writes. A failed save ends the whole test, later formats included.
        ASSERT_EQ(writer.Save(path, 0, 0, width, height, picture.Pixels(), 0), 1)
            << writer.GetError();

        const CCommandResult identify = RunCommand({"identify", "-format", "%m %w %h", path});
        ASSERT_EQ(identify.status, 0) << identify.err;
        std::ostringstream expected;
        expected << c.type << " " << width << " " << height;
        // The whole output must match, for example "PNG 101 23" for odd.png.
        EXPECT_EQ(identify.out, expected.str()) << c.name;

        const std::string reference = m_folder.File(std::string(c.name) + ".pam");
        WritePam(reference, c.keepsAlpha ? picture : Opaque(picture));
        if (c.lossless) {
            // compare prints the count of differing pixels on its standard
            // error; exit code 1 means "different", 2 an error.
            const CCommandResult ae =
                RunCommand({"compare", "-metric", "AE", reference, path, "null:"});
            EXPECT_NE(ae.status, 2) << ae.err;
            // Three differing pixels would exit with 1 and print "3": the status check lets that
            // pass and this one catches it.
            EXPECT_EQ(ae.err, "0") << c.name;
        } else {
            const CCommandResult psnr =
                RunCommand({"compare", "-metric", "PSNR", reference, path, "null:"});
            // 30 dB is a root mean square error of about 8 levels in 255. Identical pictures print
            // "inf", which stod reads as infinity and which passes; text without a number makes it
            // throw, failing the test.
            EXPECT_GT(std::stod(psnr.err), 30.0) << c.name << ": " << psnr.err;
        }
    }
}

// Files ImageMagick writes from a reference picture, read by our readers.
TEST_F(ImageMagickJudge, OurReadersDecodeItsFiles) {
    // Each source must fit the format it is paired with: a picture with more colours than a
    // palette or one-bit file holds would be reduced by convert and fail the exact comparison.
    const CArgbImage alpha = MakePicture(29, 17, true);
    const CArgbImage opaque = MakePicture(29, 17, false);
    const CArgbImage palette = MakePalettePicture(29, 17);
    const CArgbImage twoColour = MakeTwoColourPicture(29, 17);
    // Alpha of at least 128, so colours divided back out of premultiplied
    // alpha stay within one step.
    CArgbImage halfAlpha = alpha;
    // Setting the top bit lifts alpha 0x05 to 0x85 and leaves 0xC0 alone; the colour bits are
    // untouched.
    for (size_t i = 0; i < halfAlpha.PixelCount(); ++i)
        halfAlpha.Pixels()[i] |= 0x80000000u;
    const struct {
        const char* name;
        std::vector<std::string> convertOptions; // before the output name
        // Empty leaves the choice to the file's extension; "PNG8:" overrides it.
        const char* outputFormat;                // prefixed to the output name
        const CArgbImage* source;
        // States what the reader must return, not what the source held: rle.tga, v5.bmp, rgba.tif
        // and icon.ico start from pictures with alpha yet are expected opaque.
        bool keepsAlpha;
    } cases[] = {
        {"rgba.png", {}, "", &alpha, true},
        {"deep.png", {"-depth", "16"}, "PNG64:", &alpha, true},
        {"grey.png", {"-colorspace", "Gray", "-depth", "8"}, "PNG:", &opaque, false},
        {"palette.png", {}, "PNG8:", &palette, false},
        // ImageMagick 6 keeps its rows in memory order and only records a
        // bottom-left origin, so its default TGA files are upside down to
        // every other reader: ask it for top-left files.
        {"rgb.tga",
         {"-orient", "TopLeft", "-compress", "None", "-alpha", "off"},
         "",
         &opaque,
         false},
        {"rle.tga", {"-orient", "TopLeft", "-compress", "RLE"}, "", &alpha, false},
        {"rgba.tga", {"-orient", "TopLeft", "-compress", "None"}, "", &alpha, true},
        {"rgb.bmp", {"-alpha", "off"}, "BMP3:", &opaque, false},
        {"palette.bmp", {"-type", "Palette"}, "BMP3:", &palette, false},
        {"rle8.bmp", {"-type", "Palette", "-compress", "RLE"}, "BMP3:", &palette, false},
        {"v5.bmp", {}, "BMP:", &alpha, false},
        {"rgb.tif", {"-alpha", "off", "-compress", "LZW"}, "", &opaque, false},
        {"rgba.tif", {"-compress", "Zip"}, "", &halfAlpha, false},
        {"rgb.pcx", {"-alpha", "off"}, "", &opaque, false},
        {"palette.pcx", {"-type", "Palette"}, "", &palette, false},
        {"palette.gif", {}, "", &palette, false},
        {"icon.ico", {}, "", &alpha, false},
        {"two.wbmp", {}, "WBMP:", &twoColour, false},
        {"photo.jpg", {"-quality", "95"}, "", &opaque, false},
    };
    const std::string reference = m_folder.File("reference.pam");
    for (const auto& c : cases) {
        WritePam(reference, *c.source);
        const std::string path = m_folder.File(c.name);
        // convert takes its arguments in order: the input, the options that act on it, then the
        // output last.
        std::vector<std::string> convert{"convert", reference};
        convert.insert(convert.end(), c.convertOptions.begin(), c.convertOptions.end());
        convert.push_back(c.outputFormat + path);
        const CCommandResult converted = RunCommand(convert);
        ASSERT_EQ(converted.status, 0) << c.name << ": " << converted.err;

        CImageFileReader reader;
        int x, y, w, h;
        // GetInfo runs only once Open has succeeded, and the four values are unset until it fills
        // them.
        ASSERT_TRUE(reader.Open(path) && reader.GetInfo(x, y, w, h))
            << c.name << ": " << reader.GetError();
        // The size must be settled first: the comparisons below run over w * h pixels of an
        // expected picture that holds 29 x 17 = 493.
        ASSERT_EQ(w, 29) << c.name;
        ASSERT_EQ(h, 17) << c.name;
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        ASSERT_EQ(reader.ReadPixels(pixels.data(), w, h), 1) << c.name << ": " << reader.GetError();
        const CArgbImage expected = c.keepsAlpha ? *c.source : Opaque(*c.source);
        // At alpha 128 a colour of 101 is stored as 51 and comes back as 102, hence the one step
        // allowed.
        if (c.source == &halfAlpha) {
            EXPECT_LE(MaxChannelDifference(pixels.data(), expected.Pixels(), pixels.size()), 1)
                << c.name;
            continue;
        }
        if (std::string(c.name) == "photo.jpg") {
            // A mean, so single pixels may stray further than 6 where JPEG blurs an edge.
            EXPECT_LE(MeanChannelDifference(pixels.data(), expected.Pixels(), pixels.size()), 6.0);
            continue;
        }
        // ImageMagick's grey levels are its own: compare with what it reads.
        if (std::string(c.name) == "grey.png") {
            // "gray:-" sends bare samples to standard output, one byte a pixel with no header, so
            // the length must equal the pixel count.
            const CCommandResult greyRun = RunCommand({"convert", path, "-depth", "8", "gray:-"});
            ASSERT_EQ(greyRun.status, 0) << greyRun.err;
            const std::string& grey = greyRun.out;
            ASSERT_EQ(grey.size(), pixels.size());
            // A grey of 0x7F becomes 0xFF7F7F7F. The cast to uint8_t matters where char is signed:
            // 0xC8 would otherwise turn negative and spoil the product.
            for (size_t i = 0; i < pixels.size(); ++i)
                EXPECT_EQ(pixels[i], 0xFF000000u + 0x010101u * uint8_t(grey[i])) << i;
            continue;
        }
        EXPECT_EQ(pixels, PixelsOf(expected)) << c.name;
    }
}

} // namespace
