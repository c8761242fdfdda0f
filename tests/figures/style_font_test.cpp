/*
 * Checks the path from a text style to a LOGFONT request and on to a font. MakeStyleLogFont is
 * tested on its own for sizes, weight and face, and CreateStyleFont then has to deliver a font
 * with the requested average width.
 */
#include "figures/text/style_font.h"
#include "figures/text/text_attrib.h"

#include <gtest/gtest.h>

namespace {

TEST(StyleFont, RequestFollowsTheStyle) {
    struct Case {
        int32_t width, height, italic, bold;
        int32_t lfWidth, lfHeight, lfWeight;
        uint8_t lfItalic;
    };
    // Sizes below 4 count as 4, then the width is halved with odd values rounded up: 145 gives 73,
    // and -50 gives 4 / 2 = 2. The height is only negated.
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
    // A null style is valid input and gets a fixed request.
    const LOGFONT none = MakeStyleLogFont(nullptr);
    EXPECT_EQ(none.lfWidth, 36);
    EXPECT_EQ(none.lfHeight, -58);
    EXPECT_EQ(none.lfWeight, FW_MEDIUM);
    EXPECT_EQ(none.lfItalic, 0);
    EXPECT_EQ(none.lfFaceName, GetFirstTrueTypeFace());
    CFontStyle unnamed;
    // A new style already names a face, so it must be cleared to reach the fallback.
    unnamed.faceName.clear();
    EXPECT_EQ(MakeStyleLogFont(&unnamed).lfFaceName, GetFirstTrueTypeFace());
    EXPECT_FALSE(GetFirstTrueTypeFace().empty());
}

TEST(StyleFont, DefaultStyleMakesAStretchedArial) {
    const CFontStyle style;
    std::unique_ptr<CFont> font = CreateStyleFont(&style);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetFamilyName(), "Liberation Sans");
    // Half the default width of 144.
    EXPECT_FLOAT_EQ(font->GetAverageWidth(), 72.0f);
    EXPECT_FALSE(font->IsBoldSynthesised());
    // Deleting also empties the caller's pointer.
    DeleteStyleFont(font);
    EXPECT_FALSE(font);
}

} // namespace
