// FreeType's own anti-aliased renderer judges ours on the same outlines:
// glyphs of two fonts and large shapes. Both fill the same pixels (ours in
// sixteenths of a pixel, FreeType exactly), so their totals and their
// pixels agree closely.
#include "foundation/raster/outline_raster.h"
#include "freetype_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Compare adds to these totals rather than replacing them, so one instance can gather a whole set
// of glyphs before ExpectAgreement judges it.
struct Comparison {
    double ours = 0; // sum of the mask bytes
    double theirs = 0;
    double absolute = 0; // sum of |ours - theirs|
    double pixels = 0;
};

// Renders the outline both ways in a mask with a margin of two pixels.
void Compare(const CFreeTypeReference& freetype, CFreeTypeOutline& outline, Comparison& c) {
    const FT_BBox box = outline.ControlBox();
    // FreeType coordinates count 64 units to a pixel, and the shift rounds down for negative
    // values too. With xMin 70, left is 1 - 2 = -1, and the outline moves right by 64 to 134, just
    // past pixel 2. Moving by whole pixels keeps the position within a pixel, on which the edge
    // coverage depends.
    const FT_Pos left = (box.xMin >> 6) - 2, bottom = (box.yMin >> 6) - 2;
    outline.Translate(-left * 64, -bottom * 64);
    // The right side is rounded up and the left side down, then both margins are added: xMin 70
    // and xMax 200 give 4 - 1 + 4 = 7 columns.
    const int width = int(((box.xMax + 63) >> 6) - (box.xMin >> 6)) + 4;
    const int height = int(((box.yMax + 63) >> 6) - (box.yMin >> 6)) + 4;
    COutlineRaster raster;
    AddFreeTypeOutline(raster, outline.Outline(), height);
    CByteMask mask;
    mask.Allocate(width, height, 0);
    raster.RenderAntialiased(mask, 1, 0, 0, 0, 0);
    const std::vector<uint8_t> reference = freetype.Render(outline.Outline(), width, height);
    for (size_t i = 0; i < reference.size(); ++i) {
        c.ours += mask.Data()[i];
        c.theirs += reference[i];
        // Signed differences would let an excess in one pixel cancel a lack in another, which the
        // two plain sums cannot show.
        c.absolute += std::abs(int(mask.Data()[i]) - int(reference[i]));
    }
    c.pixels += double(reference.size());
}

void ExpectAgreement(const Comparison& c, const std::string& what) {
    EXPECT_NEAR(c.ours, c.theirs, c.theirs * 0.01) << what;
    // The limit is 2 of 255 levels, averaged over the empty margin pixels as well. If nothing was
    // compared, 0 / 0 is not a number and this check fails.
    EXPECT_LT(c.absolute / c.pixels, 2.0) << what;
    ::testing::Test::RecordProperty(what + " sum ratio", std::to_string(c.ours / c.theirs));
    ::testing::Test::RecordProperty(what + " mean difference",
                                    std::to_string(c.absolute / c.pixels));
}

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

TEST(OutlineFreeType, GlyphsAgreeWithFreeType) {
    CFreeTypeReference freetype;
    ASSERT_TRUE(freetype.Ok());
    const std::string text = "Quorvane titles: AaBbGgQq&@8%$ 0123 jumpy wolves";
    for (const char* font : kFonts) {
        if (!std::filesystem::exists(font))
            GTEST_SKIP() << font << " is not installed";
        for (int size : {64, 96, 160}) {
            std::vector<CFreeTypeOutline> glyphs = LoadGlyphOutlines(freetype, font, size, text);
            ASSERT_FALSE(glyphs.empty()) << font;
            // A fresh total for each font and size keeps one size from hiding a deviation in
            // another.
            Comparison c;
            for (CFreeTypeOutline& g : glyphs)
                Compare(freetype, g, c);
            ExpectAgreement(c, std::filesystem::path(font).filename().string() + " at " +
                                   std::to_string(size) + " px");
        }
    }
}

TEST(OutlineFreeType, LargeShapesAgreeWithFreeType) {
    CFreeTypeReference freetype;
    ASSERT_TRUE(freetype.Ok());
    const double pi = std::acos(-1.0);
    auto at = [](double x, double y) {
        return FT_Vector{FT_Pos(std::lround(x * 64)), FT_Pos(std::lround(y * 64))};
    };
    // A disc of 96 conic pieces, 900 px across, and a 1500 px star.
    std::vector<FT_Vector> disc, star;
    std::vector<char> discTags, starTags;
    for (int i = 0; i < 96; ++i) {
        const double a0 = 2 * pi * i / 96, am = 2 * pi * (i + 0.5) / 96;
        disc.push_back(at(500 + 450 * std::cos(a0), 500 + 450 * std::sin(a0)));
        // In FreeType tags, 1 marks a point on the curve and 0 a conic control point.
        discTags.push_back(1);
        // Tangents at two neighbouring on-curve points meet at this radius, about 450.24, so the
        // pieces join without corners.
        const double rc = 450 / std::cos(pi / 96);
        disc.push_back(at(500 + rc * std::cos(am), 500 + rc * std::sin(am)));
        discTags.push_back(0);
    }
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart alternate between radius 750 and 290, which gives five
        // tips.
        const double a = pi / 2 + i * pi / 5, r = i % 2 == 0 ? 750 : 290;
        star.push_back(at(800 + r * std::cos(a), 800 + r * std::sin(a)));
        starTags.push_back(1);
    }
    CFreeTypeOutline discOutline(freetype.Library(), disc, discTags);
    CFreeTypeOutline starOutline(freetype.Library(), star, starTags);
    Comparison d, s;
    Compare(freetype, discOutline, d);
    Compare(freetype, starOutline, s);
    ExpectAgreement(d, "disc of 900 px");
    ExpectAgreement(s, "star of 1500 px");
}

} // namespace
