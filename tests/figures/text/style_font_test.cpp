/*
 * Checks how a style's sizes and flags become a LOGFONT request, and that the font made from it
 * keeps sensible metrics even at the largest int. The request is checked field by field, while the
 * font is judged by its ascent, descent and an imported glyph.
 */
#include "figures/text/style_font.h"
#include "figures/text/text_attrib.h"
#include "foundation/raster/outline_raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(StyleFont, RequestFollowsTheStyle) {
    struct Case {
        int32_t width, height, italic, bold;
        int32_t lfWidth, lfHeight, lfWeight;
        uint8_t lfItalic;
    };
    // A width of 5 gives 3 and one of 3 gives 2, because the minimum of 4 applies before the
    // halving that rounds up. Flags need not be 1: a bold of 5 still asks for FW_HEAVY.
    const Case cases[] = {
        {144, 144, 0, 0, 72, -144, FW_MEDIUM, 0}, {145, 30, 1, 1, 73, -30, FW_HEAVY, 1},
        {3, 3, 0, 0, 2, -4, FW_MEDIUM, 0},        {-50, -7, 0x101, 5, 2, -4, FW_HEAVY, 1},
        {4, 4, 0, 0, 2, -4, FW_MEDIUM, 0},        {5, 5, 0, 0, 3, -5, FW_MEDIUM, 0},
    };
    for (const Case& c : cases) {
        CFontStyle style;
        style.faceName = "Liberation Serif";
        style.width = c.width;
        style.height = c.height;
        style.italic = c.italic;
        style.bold = c.bold;
        const LOGFONT lf = MakeStyleLogFont(&style);
        EXPECT_EQ(lf.lfWidth, c.lfWidth) << c.width;
        EXPECT_EQ(lf.lfHeight, c.lfHeight) << c.height;
        EXPECT_EQ(lf.lfWeight, c.lfWeight) << c.bold;
        EXPECT_EQ(lf.lfItalic, c.lfItalic) << c.italic;
        EXPECT_EQ(lf.lfFaceName, "Liberation Serif");
    }
}

TEST(StyleFont, WithoutStyleOrFaceTheFirstFamilyServes) {
    const LOGFONT none = MakeStyleLogFont(nullptr);
    EXPECT_EQ(none.lfWidth, 36);
    EXPECT_EQ(none.lfHeight, -58);
    EXPECT_EQ(none.lfWeight, FW_MEDIUM);
    EXPECT_EQ(none.lfItalic, 0);
    EXPECT_EQ(none.lfFaceName, GetFirstTrueTypeFace());
    // The default face name would hide the fallback, hence the clear.
    CFontStyle unnamed;
    unnamed.faceName.clear();
    EXPECT_EQ(MakeStyleLogFont(&unnamed).lfFaceName, GetFirstTrueTypeFace());
    EXPECT_FALSE(GetFirstTrueTypeFace().empty());
}

// A size read from a damaged or foreign record, up to the largest int,
// still makes a font whose ascent lies above the baseline and whose
// descent lies below it, growing with the size.
TEST(StyleFont, HugeSizesKeepTheAscentAboveAndTheDescentBelow) {
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    int32_t lastAscent = 0;
    // The largest int is odd: adding 1 to round its half up would overflow, and the width could
    // turn negative. The even value before it halves exactly.
    for (const int32_t size : {1024, 1 << 24, kLargest - 1, kLargest}) {
        CFontStyle style;
        style.faceName = "Liberation Sans";
        style.width = style.height = size;
        const LOGFONT lf = MakeStyleLogFont(&style);
        EXPECT_LT(lf.lfHeight, 0) << size;
        EXPECT_GT(lf.lfWidth, 0) << size;
        std::unique_ptr<CFont> font = CreateStyleFont(&style);
        ASSERT_TRUE(font) << size;
        // Equal is allowed, so the ascent may level off at huge sizes but must not fall.
        EXPECT_GE(font->GetAscent(), lastAscent) << size;
        EXPECT_GT(font->GetDescent(), 0) << size;
        lastAscent = font->GetAscent();
        COutlineRaster raster;
        RECT metrics{};
        ASSERT_TRUE(ImportGlyph(raster, U'A', *font, metrics, 0)) << size;
        // Y grows downwards from the baseline, so the top is negative. An A has no descender, so a
        // positive bottom shows that the box spans more than the ink.
        EXPECT_LT(metrics.top, 0) << size;
        EXPECT_GT(metrics.bottom, 0) << size;
        EXPECT_GT(metrics.right, metrics.left) << size;
    }
}

TEST(StyleFont, DefaultStyleMakesAStretchedArial) {
    const CFontStyle style;
    std::unique_ptr<CFont> font = CreateStyleFont(&style);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFamilyName(), "Liberation Sans");
    EXPECT_FLOAT_EQ(font->GetAverageWidth(), 72.0f);
    EXPECT_FALSE(font->IsBoldSynthesised());
    // The pointer is passed by reference and comes back empty.
    DeleteStyleFont(font);
    EXPECT_FALSE(font);
}

} // namespace
