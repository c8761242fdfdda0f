// JPEG photographs larger than the picture budget are decoded scaled down,
// with a warning, the size asked from the header matching the pixels; what
// scaling cannot bring within the budget is still refused.
#include "command_runner.h"
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/imagefile/picture_file.h"
#include "foundation/raster/argb_image.h"
#include "image_test_support.h"
#include "sanitizers.h"
#include "test_support.h"

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// A colour picture of width x height, written by libjpeg a row at a time so
// the test never holds it whole: red rises left to right, green top to
// bottom, and blue checks of 64 pixels give edges a scaled decode must keep.
void WritePatternJpeg(const std::string& path, int width, int height, bool progressive = false) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[size_t(x) * 3] = JSAMPLE(int64_t(x) * 255 / width);
            row[size_t(x) * 3 + 1] = JSAMPLE(int64_t(y) * 255 / height);
            row[size_t(x) * 3 + 2] = ((x / 64 + y / 64) & 1) ? 200 : 40;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Which size a header decodes to: the picture's own within the budget; past
// it the half, quarter or eighth that fits (its sides rounded up); past
// eight times the budget, refused.
TEST(JpegScaling, APictureBeyondTheBudgetDecodesAtTheLargestScaleThatFits) {
    const struct {
        int width, height;
        int decodedWidth, decodedHeight; // 0: refused
    } cases[] = {
        {8192, 4096, 8192, 4096},   // the budget itself: as it is
        {7680, 4320, 7680, 4320},   // an 8K UHD frame
        {8193, 4096, 4097, 2048},   // a column more: halved, rounded up
        {8200, 4200, 4100, 2100},   // a 34-megapixel photograph
        {9504, 6336, 4752, 3168},   // a 60-megapixel one
        {16384, 8192, 8192, 4096},  // four times the budget: halved just fits
        {16384, 8194, 4096, 2049},  // a row pair more: a quarter
        {16384, 16384, 4096, 4096}, // eight times the budget: a quarter
        {60000, 100, 30000, 50},    // a side past 32768, halved
        {16385, 16384, 0, 0},       // past eight times the budget
        {65000, 65000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<uint8_t> jpeg = JpegDeclaringForTest(c.width, c.height);
        CImageDecode header;
        const bool read = DecodeJpeg(jpeg.data(), jpeg.size(), header);
        ASSERT_EQ(read, c.decodedWidth != 0) << header.Error();
        if (!read) {
            EXPECT_TRUE(header.OverBudget());
            EXPECT_TRUE(
                Contains(header.Error(), std::to_string(c.width) + "x" + std::to_string(c.height)))
                << header.Error();
            // The rule that refused it: the photographs' limit, which a
            // picture past the pictures' own is read scaled down within.
            EXPECT_TRUE(Contains(header.Error(), "more than the " +
                                                     std::to_string(kMaxScaledJpegPixels) +
                                                     " pixels of the largest photograph"))
                << header.Error();
            continue;
        }
        EXPECT_EQ(header.Width(), c.decodedWidth);
        EXPECT_EQ(header.Height(), c.decodedHeight);
        const bool scaled = c.decodedWidth != c.width;
        EXPECT_EQ(header.Notice().empty(), !scaled) << header.Notice();
        if (scaled) {
            const std::string to =
                std::to_string(c.decodedWidth) + "x" + std::to_string(c.decodedHeight);
            EXPECT_TRUE(Contains(header.Notice(), "scaled down to " + to)) << header.Notice();
            EXPECT_TRUE(Contains(header.Notice(), std::to_string(kPicturePixelBudget)));
        }
    }
}

// The file's bytes must still be able to code the whole picture: a few
// hundred bytes declaring 9000 x 9000 are refused, not scaled.
TEST(JpegScaling, TheFilesBytesBoundThePictureBeforeItIsScaled) {
    const std::vector<uint8_t> jpeg = JpegDeclaringForTest(9000, 9000);
    CImageDecode header;
    header.SetSourceBytes(jpeg.size());
    EXPECT_FALSE(DecodeJpeg(jpeg.data(), jpeg.size(), header));
    EXPECT_TRUE(Contains(header.Error(), "9000x9000 is more than its")) << header.Error();
    EXPECT_TRUE(header.Notice().empty());
}

// A progressive file keeps the coefficients of the whole picture: one whose
// coefficients would take gigabytes is refused when its decode starts,
// saying why, before they are allocated.
TEST(JpegScaling, AProgressivePictureTooLargeToHoldIsRefusedBeforeItsCoefficients) {
    const std::vector<uint8_t> jpeg = JpegDeclaringForTest(16384, 16384, true);
    CImageDecode header;
    ASSERT_TRUE(DecodeJpeg(jpeg.data(), jpeg.size(), header)) << header.Error();
    ASSERT_EQ(header.Width(), 4096);
    std::vector<uint32_t> pixels(size_t(4096) * 4096);
    CImageDecode decode(pixels.data(), 4096, 4096);
    const long before = PeakKilobytes();
    EXPECT_FALSE(DecodeJpeg(jpeg.data(), jpeg.size(), decode));
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024);
    EXPECT_TRUE(Contains(decode.Error(), "progressive picture of 16384x16384 needs more than"))
        << decode.Error();
}

class JpegScalingFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HaveImageMagick()) << "ImageMagick judges the scaled pixels";
        WritePatternJpeg(m_path, 8200, 4200);
    }
    CTempFolder m_folder;
    const std::string m_path = m_folder.File("photo.jpg");
};

// The reader gives the halved size from the header and then the pixels
// libjpeg's own scaled decode makes of the file (ImageMagick asked for
// half the size), with one warning that names both sizes. A progressive
// file, whose coefficients the decode holds whole, reads the same way.
TEST_F(JpegScalingFile, ReadsHalvedAsImageMagicksScaledDecodeWithOneWarning) {
    const std::string progressive = m_folder.File("progressive.jpg");
    WritePatternJpeg(progressive, 8200, 4200, true);
    for (const std::string& path : {m_path, progressive}) {
        SCOPED_TRACE(path);
        CCapturingReportSink reports;
        CImageFileReader reader;
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(reader.Open(path) && reader.GetInfo(x, y, width, height)) << reader.GetError();
        ASSERT_EQ(width, 4100);
        ASSERT_EQ(height, 2100);
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        ASSERT_EQ(reader.ReadPixels(pixels.data(), width, height), 1) << reader.GetError();

        ASSERT_EQ(reports.entries.size(), 1u);
        const CCapturingReportSink::Entry& warning = reports.entries[0];
        EXPECT_EQ(warning.kind, ReportKind::Warning);
        EXPECT_TRUE(Contains(warning.text, path)) << warning.text;
        EXPECT_TRUE(Contains(warning.detail, "8200x4200")) << warning.detail;
        EXPECT_TRUE(Contains(warning.detail, "scaled down to 4100x2100")) << warning.detail;

        // Read again, as each draw of a figure may: the warning is not
        // repeated.
        ASSERT_EQ(reader.ReadPixels(pixels.data(), width, height), 1) << reader.GetError();
        EXPECT_EQ(reports.entries.size(), 1u);

        const CCommandResult judged = RunCommand(
            {"convert", "-define", "jpeg:size=4100x2100", path, "-depth", "8", "rgba:-"});
        ASSERT_EQ(judged.status, 0) << judged.err;
        ASSERT_EQ(judged.out.size(), pixels.size() * 4);
        std::vector<uint32_t> theirs(pixels.size());
        for (size_t i = 0; i < theirs.size(); ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(judged.out.data()) + 4 * i;
            theirs[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
        EXPECT_LE(MaxChannelDifference(pixels.data(), theirs.data(), pixels.size()), 1);
    }
}

// The decode holds the halved picture and no more: its peak stays well
// under the full size's bytes (8200 x 4200 x 4, 131 MiB). Measured in a
// child of its own, whose peak starts where the test stands. AddressSanitizer
// keeps freed blocks in quarantine and adds its own shadow, so the peak
// there says nothing about the decoder: the test is built without them.
#if !QUORVANE_ADDRESS_SANITIZER && !QUORVANE_THREAD_SANITIZER
TEST_F(JpegScalingFile, PeakMemoryStaysWellUnderTheFullSize) {
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        CCapturingReportSink reports;
        CArgbImage picture;
        long grown = -1;
        if (ReadPictureFile(m_path, picture) && picture.Width() == 4100 &&
            picture.Height() == 2100) {
            getrusage(RUSAGE_SELF, &after);
            grown = after.ru_maxrss - before.ru_maxrss;
        }
        const ssize_t written = write(channel[1], &grown, sizeof grown);
        _exit(written == ssize_t(sizeof grown) ? 0 : 1);
    }
    close(channel[1]);
    long grown = -2;
    const ssize_t got = read(channel[0], &grown, sizeof grown);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(sizeof grown));
    ASSERT_GE(grown, 0) << "the child could not read the picture";
    const long fullKilobytes = 8200L * 4200L * 4 / 1024;
    // The halved picture is a quarter of the full size.
    EXPECT_LT(grown, fullKilobytes / 2) << grown << " KiB";
}
#endif

} // namespace
