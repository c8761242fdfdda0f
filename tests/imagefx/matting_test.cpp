// Matting: the masks of the two outlines, the nearest-point index against
// the search over every segment, the colour normalisation, the matte of
// the band between the outlines, and the Painter's entry that maps canvas
// outlines into its block.
#include "figures/kinds/painter_object.h"
#include "foundation/raster/argb_image.h"
#include "imagefx/matting/matting.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

std::vector<POINT> Square(int left, int top, int right, int bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

CArgbImage Picture(int width, int height, uint32_t fill) {
    CArgbImage image(RECT{0, 0, width, height});
    image.Fill(fill);
    return image;
}

void FillRect(CArgbImage& image, const RECT& r, uint32_t colour) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            image.Row(y)[x] = colour;
}

int AlphaAt(const CArgbImage& image, int x, int y) {
    return int(image.Row(y)[x] >> 24);
}

TEST(Matting, IdenticalOutlinesKeepTheInsideAndClearTheOutside) {
    CArgbImage image = Picture(30, 30, kRed);
    image.Row(12)[12] = 0xC8123456u; // alpha 200 inside
    const std::vector<POINT> square = Square(5, 5, 20, 20);
    ComputeMatting(square, square, image);
    // An opaque pixel of the object stays opaque (no 255 -> 254 loss), a
    // soft one keeps its alpha, and the colours stay.
    EXPECT_EQ(image.Row(10)[10], kRed);
    EXPECT_EQ(image.Row(12)[12], 0xC8123456u);
    // The outline's own pixels belong to the inside.
    EXPECT_EQ(AlphaAt(image, 20, 20), 255);
    EXPECT_EQ(AlphaAt(image, 5, 12), 255);
    // Outside: alpha 0, colour kept.
    EXPECT_EQ(image.Row(2)[2], 0x00FF0000u);
    EXPECT_EQ(image.Row(25)[12], 0x00FF0000u);
}

// A red object (the inner square's area) on blue, with test pixels in the
// band between the inner square (20..40) and the outer one (10..50).
class BandMatte : public ::testing::Test {
protected:
    void SetUp() override { FillRect(image, RECT{20, 20, 41, 41}, kRed); }
    void Run() { ComputeMatting(Square(20, 20, 40, 40), Square(10, 10, 50, 50), image); }
    CArgbImage image = Picture(60, 60, kBlue);
};

TEST_F(BandMatte, ColoursOfTheBandTakeTheirShareOfTheObject) {
    image.Row(30)[15] = 0xFF640064u; // half red, half blue
    image.Row(30)[16] = kRed;
    image.Row(30)[14] = kBlue;
    image.Row(45)[30] = 0xFF640064u;
    Run();
    // Both estimates give 0.5 for (100, 0, 100) between red and blue.
    EXPECT_NEAR(AlphaAt(image, 15, 30), 127, 1);
    EXPECT_NEAR(AlphaAt(image, 30, 45), 127, 1);
    EXPECT_EQ(AlphaAt(image, 16, 30), 255);
    EXPECT_EQ(AlphaAt(image, 14, 30), 0);
    // Sure foreground and sure background.
    EXPECT_EQ(AlphaAt(image, 30, 30), 255);
    EXPECT_EQ(AlphaAt(image, 5, 30), 0);
    EXPECT_EQ(AlphaAt(image, 55, 55), 0);
    // Colours are untouched.
    EXPECT_EQ(image.Row(30)[15] & 0xFFFFFFu, 0x640064u);
}

TEST_F(BandMatte, APixelFarFromBothOutlinesUsesTheWindowsAtTheNearestPoints) {
    // A band 40 wide: the pixel at x = 30 lies 15 from each outline.
    image = Picture(100, 60, kBlue);
    FillRect(image, RECT{45, 20, 56, 41}, kRed);
    image.Row(30)[30] = kRed;
    image.Row(31)[30] = kBlue;
    ComputeMatting(Square(45, 20, 55, 40), Square(15, 5, 85, 55), image);
    EXPECT_EQ(AlphaAt(image, 30, 30), 255);
    EXPECT_EQ(AlphaAt(image, 30, 31), 0);
}

TEST(Matting, WithoutAnInnerOutlineTheForegroundIsPureGreen) {
    CArgbImage image = Picture(40, 40, kBlue);
    FillRect(image, RECT{15, 15, 25, 25}, kGreen);
    ComputeMatting({}, Square(5, 5, 35, 35), image);
    EXPECT_EQ(AlphaAt(image, 20, 20), 255);
    EXPECT_EQ(AlphaAt(image, 10, 20), 0);
    EXPECT_EQ(AlphaAt(image, 1, 1), 0);
}

TEST(Matting, WithoutAnOuterOutlineEverythingOutsideTheInnerIsBackground) {
    CArgbImage image = Picture(40, 40, kRed);
    ComputeMatting(Square(10, 10, 30, 30), {}, image);
    EXPECT_EQ(AlphaAt(image, 20, 20), 255);
    EXPECT_EQ(AlphaAt(image, 5, 20), 0);
    EXPECT_EQ(AlphaAt(image, 31, 20), 0);
}

TEST(Matting, AnInnerOutlineReachingOutsideTheOuterStaysForeground) {
    CArgbImage image = Picture(60, 40, kRed);
    ComputeMatting(Square(30, 10, 55, 30), Square(5, 5, 40, 35), image);
    EXPECT_EQ(AlphaAt(image, 50, 20), 255); // inside the inner, outside the outer
    EXPECT_EQ(AlphaAt(image, 50, 36), 0);
}

TEST(Matting, OutlinesFarOutsideTheBlockKeepTheRules) {
    CArgbImage image = Picture(20, 20, kRed);
    const int far = 10000000;
    // The outer square holds the whole block, its sides far away: the
    // background window at the nearest side misses the block, so every
    // pixel of the band is background; the inner square stays.
    ComputeMatting(Square(5, 5, 12, 12), Square(-far, -far, far, far), image);
    EXPECT_EQ(AlphaAt(image, 8, 8), 255);
    EXPECT_EQ(AlphaAt(image, 16, 16), 0);
    // An inner outline far away leaves no foreground window: a pixel of the
    // band with a background window becomes foreground.
    CArgbImage second = Picture(40, 20, kRed);
    ComputeMatting(Square(far, far, far + 5, far + 5), Square(0, 0, 39, 19), second);
    EXPECT_EQ(AlphaAt(second, 20, 10), 255);
}

TEST(OutlineMask, EvenOddInteriorAndTheOutlinePixels) {
    // A pentagram: its centre is crossed twice, so the even-odd rule leaves
    // it out; its points are inside.
    const std::vector<POINT> star{{50, 5}, {76, 85}, {8, 35}, {92, 35}, {24, 85}};
    const std::vector<uint8_t> mask = RasterizeOutlineMask(star, 100, 100);
    EXPECT_EQ(mask[size_t(50) * 100 + 50], 0);
    EXPECT_EQ(mask[size_t(20) * 100 + 50], 1); // top point
    EXPECT_EQ(mask[size_t(38) * 100 + 15], 1); // left point
    EXPECT_EQ(mask[size_t(5) * 100 + 50], 1);  // the vertex pixel itself
    EXPECT_EQ(mask[size_t(90) * 100 + 50], 0);
    // Two points: only the line between them.
    const std::vector<uint8_t> line = RasterizeOutlineMask({{2, 2}, {12, 7}}, 20, 10);
    int set = 0;
    for (uint8_t v : line)
        set += v;
    EXPECT_EQ(set, 11);
    EXPECT_EQ(line[size_t(2) * 20 + 2], 1);
    EXPECT_EQ(line[size_t(7) * 20 + 12], 1);
}

TEST(ChromaLuminanceWeights, RedLightBlueHeavyAndBlackUnchanged) {
    struct Case {
        float r, g, b, value;
    } cases[] = {{255, 0, 0, 0.114f},
                 {0, 255, 0, 0.588f},
                 {0, 0, 255, 0.298f},
                 {100, 100, 100, 1.0f / 3},
                 {0, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        float r = c.r, g = c.g, b = c.b;
        EXPECT_NEAR(ChromaLuminance(r, g, b), c.value, 1e-5f) << c.r << " " << c.g << " " << c.b;
        const float sum = c.r + c.g + c.b;
        EXPECT_NEAR(r, sum > 0 ? c.r / sum : 0, 1e-6f);
    }
}

// The index gives exactly the search's answer, ties included.
TEST(OutlineIndex, AgreesWithTheSearchOverEverySegment) {
    const uint32_t seed = 69;
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(-50, 350);
    for (int outlineCase = 0; outlineCase < 6; ++outlineCase) {
        std::vector<POINT> outline;
        const int n = 3 + outlineCase * outlineCase * 40;
        for (int i = 0; i < n; ++i)
            outline.push_back(POINT{coordinate(random), coordinate(random)});
        outline.push_back(outline.back()); // a zero-length segment
        const COutlineIndex index(outline);
        for (int q = 0; q < 400; ++q) {
            const CFPoint p(float(coordinate(random)) * 1.5f - 100, float(coordinate(random)));
            CFPoint fast, slow;
            ASSERT_TRUE(index.Nearest(p, fast));
            index.NearestBySearch(p, slow);
            ASSERT_EQ(fast.x, slow.x) << n << " points, query " << p.x << "," << p.y;
            ASSERT_EQ(fast.y, slow.y) << n << " points, query " << p.x << "," << p.y;
        }
    }
    // The centre of a square is equally near to all four sides: the first
    // segment (from the last point to the first, the left side) wins.
    const COutlineIndex square(Square(0, 0, 10, 10));
    CFPoint nearest;
    square.Nearest(CFPoint(5, 5), nearest);
    EXPECT_EQ(nearest.x, 0.0f);
    EXPECT_EQ(nearest.y, 5.0f);
    // No usable segment: (0, 0).
    const COutlineIndex none({{4, 4}, {4, 4}});
    EXPECT_FALSE(none.Nearest(CFPoint(7, 7), nearest));
    EXPECT_EQ(nearest.x, 0.0f);
}

int OpaqueCount(const CArgbImage& block) {
    int count = 0;
    for (int y = 0; y < block.Height(); ++y)
        for (int x = 0; x < block.Width(); ++x)
            count += (block.Row(y)[x] >> 24) == 255;
    return count;
}

TEST(ApplyMattingOnPainter, CanvasOutlinesAreMappedThroughTheFigure) {
    CPainterObject painter;
    std::vector<uint32_t> pixels(40 * 40, kRed);
    ASSERT_TRUE(painter.SetPixels(pixels.data(), 40, 40));
    // The block runs from -20 to 20 about the origin; at (100, 50) and
    // scaled twice, canvas (x, y) shows object ((x - 100) / 2, (y - 50) / 2).
    painter.GetTransform().position = CFPoint(100, 50);
    painter.GetTransform().scale = CFPoint(2, 2);
    // Canvas x 100..130, y 30..50: object 0..15, -10..0, block 20..35, 10..20.
    const std::vector<CFPoint> square{{100, 30}, {130, 30}, {130, 50}, {100, 50}};
    ASSERT_TRUE(ApplyMatting(painter, square, square));
    const CArgbImage& block = *painter.GetBlock();
    EXPECT_EQ(OpaqueCount(block), 16 * 11);
    EXPECT_EQ(block.Row(10)[20] >> 24, 255u);
    EXPECT_EQ(block.Row(20)[35] >> 24, 255u);
    EXPECT_EQ(block.Row(9)[20] >> 24, 0u);
    EXPECT_EQ(block.Row(15)[36] >> 24, 0u);
    EXPECT_TRUE(painter.IsTextureModified());
}

TEST(ApplyMattingOnPainter, TheFiguresTurnIsTakenBack) {
    CPainterObject painter;
    std::vector<uint32_t> pixels(40 * 40, kRed);
    ASSERT_TRUE(painter.SetPixels(pixels.data(), 40, 40));
    painter.GetTransform().position = CFPoint(100, 50);
    painter.GetTransform().angle = 90;
    const std::vector<CFPoint> square{{100, 35}, {115, 35}, {115, 50}, {100, 50}};
    ASSERT_TRUE(ApplyMatting(painter, square, square));
    const CArgbImage& block = *painter.GetBlock();
    // A quarter of the block, give or take the outline's rounding.
    EXPECT_GE(OpaqueCount(block), 15 * 15);
    EXPECT_LE(OpaqueCount(block), 16 * 16);
    CMatrix3 toObject;
    painter.GetTransform().BuildMatrix(toObject);
    toObject.Invert();
    // The block pixel showing canvas (108, 42) stays, the one showing
    // (90, 60) goes.
    for (const auto& [canvas, alpha] :
         {std::pair{CFPoint(108, 42), 255u}, std::pair{CFPoint(90, 60), 0u}}) {
        const CFPoint o = toObject.MapPoint(canvas);
        EXPECT_EQ(block.Row(int(o.y) + 20)[int(o.x) + 20] >> 24, alpha);
    }
}

TEST(ApplyMattingOnPainter, NonFiniteOutlinePointsAreLeftOut) {
    CPainterObject painter;
    std::vector<uint32_t> pixels(20 * 20, kRed);
    ASSERT_TRUE(painter.SetPixels(pixels.data(), 20, 20));
    painter.GetTransform().position = CFPoint(0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<CFPoint> square{{-5, -5}, {nan, 3}, {5, -5}, {5, 5}, {-5, 5}};
    ASSERT_TRUE(ApplyMatting(painter, square, square));
    EXPECT_EQ(painter.GetBlock()->Row(10)[10] >> 24, 255u);
    EXPECT_EQ(painter.GetBlock()->Row(1)[1] >> 24, 0u);
}

} // namespace
