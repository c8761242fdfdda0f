// A few layouts whose look no property says fully, against stored pictures.
// A pixel counts as different when it lies more than kPixelTolerance outside
// the range of the other picture's 3 x 3 neighbourhood around it (either
// way round), so that a glyph edge landing a rounding step away in another
// build does not count; up to kDifferentShare of the pixels may differ. On
// failure the actual and expected pictures are written to the test's
// temporary folder. Set QUORVANE_UPDATE_GOLDEN=1 to write the stored
// pictures anew.
#include "figures/text/text_model.h"
#include "foundation/imagefile/image_io.h"
#include "foundation/raster/byte_mask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kPixelTolerance = 24;
constexpr double kDifferentShare = 0.005;

CBezierNode Corner(float x, float y) {
    return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0};
}

// The model's mask over its bounds as grey pixels, ink white on black.
std::vector<uint32_t> Render(CTextModel& model, int& width, int& height) {
    const RECT b = model.GetBounds();
    CByteMask mask(RectWidth(b), RectHeight(b));
    mask.left = b.left;
    mask.top = b.top;
    model.RasterizeToMask(mask, 1, 0, 0, 0);
    width = mask.width;
    height = mask.height;
    std::vector<uint32_t> pixels(mask.ByteCount());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(mask.Data()[i]) * 0x010101u;
    return pixels;
}

// Whether pixel (x, y) of one grey picture lies more than the tolerance
// outside the range of the other's pixels around it.
bool Outside(const std::vector<uint32_t>& one, const std::vector<uint32_t>& other, int width,
             int height, int x, int y) {
    int low = 255, high = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                continue;
            const int v = int(other[size_t(ny) * size_t(width) + size_t(nx)] & 0xFF);
            low = std::min(low, v);
            high = std::max(high, v);
        }
    const int v = int(one[size_t(y) * size_t(width) + size_t(x)] & 0xFF);
    return v < low - kPixelTolerance || v > high + kPixelTolerance;
}

void CompareWithGolden(const std::string& name, CTextModel& model) {
    int width = 0, height = 0;
    const std::vector<uint32_t> actual = Render(model, width, height);
    const std::string stored = std::string(QUORVANE_TEST_SOURCE_DIR) + "/golden/" + name + ".png";
    CImageIO io;
    const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
        ASSERT_TRUE(io.SaveByExtension(stored, width, height, actual.data())) << io.GetError();
        GTEST_SKIP() << "wrote " << stored;
    }
    const std::string out = ::testing::TempDir() + name;
    auto keep = [&](const std::vector<uint32_t>& expected, int ew, int eh) {
        io.SaveByExtension(out + "_actual.png", width, height, actual.data());
        if (!expected.empty())
            io.SaveByExtension(out + "_expected.png", ew, eh, expected.data());
        return " (pictures in " + out + "_actual.png and _expected.png)";
    };
    ImageFileInfo info{};
    ASSERT_TRUE(io.GetInfoByExtension(stored, info)) << io.GetError() << keep({}, 0, 0);
    std::vector<uint32_t> expected(size_t(info.width) * size_t(info.height));
    ASSERT_TRUE(io.LoadByExtension(stored, expected.data(), info.width, info.height));
    ASSERT_EQ(info.width, width) << keep(expected, info.width, info.height);
    ASSERT_EQ(info.height, height) << keep(expected, info.width, info.height);
    size_t different = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            different += Outside(actual, expected, width, height, x, y) ||
                         Outside(expected, actual, width, height, x, y);
    EXPECT_LE(double(different), kDifferentShare * double(actual.size()))
        << different << " of " << actual.size() << " pixels differ"
        << keep(expected, info.width, info.height);
}

TEST(TextGolden, MotionOnACircle) {
    CTextAttrib a;
    a.fontStyle.height = 48;
    a.fontStyle.width = 48;
    a.arrangement = kArrangeCircle;
    a.reverseCharOrder = 1;
    a.baseline = {Corner(-120, 0), Corner(0, -120), Corner(120, 0)};
    CTextModel model;
    model.SetTextAttrib(a);
    model.Rebuild();
    CompareWithGolden("text_circle_motion", model);
}

TEST(TextGolden, MotionInTwoVerticalColumns) {
    CTextAttrib a;
    a.text = "Motion\n\xCE\xA9\xCE\xB1!";
    a.fontStyle.height = 48;
    a.fontStyle.width = 48;
    a.vertical = 1;
    a.alignment = kAlignCenter;
    CTextModel model;
    model.SetTextAttrib(a);
    model.Rebuild();
    CompareWithGolden("text_vertical_motion", model);
}

} // namespace
