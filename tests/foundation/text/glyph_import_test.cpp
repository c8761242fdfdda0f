/*
 * Checks that ImportGlyph turns a font's outline into closed raster contours plus a cell
 * rectangle. Expected metrics are not fixed numbers: they come from the same CFont through
 * GetGlyphOutline, GetAscent and GetDescent, so the two paths are compared with each other.
 * Contours are read back record by record with ParseOutlineRecords. The tests of CellFromWidths
 * and UncrossGlyphPolylines use hand-made numbers instead and need no font.
 */
#include "foundation/raster/outline_raster.h"
#include "foundation/text/glyph_font.h"
#include "outline_blocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<CFont> Arial(int height) {
    LOGFONT lf;
    lf.lfFaceName = "Arial";
    // By the Win32 convention a negative lfHeight asks for the character height without internal
    // leading; a positive one would ask for the cell height and give a smaller glyph.
    lf.lfHeight = -height;
    lf.lfWeight = FW_MEDIUM;
    std::unique_ptr<CFont> font = CFont::CreateFontIndirect(lf);
    EXPECT_TRUE(font);
    return font;
}

TEST(GlyphImport, OutlineAndMetrics) {
    const auto font = Arial(144);
    struct Case {
        char32_t code;
        int contours;
    };
    // Counters and detached parts count as contours of their own: O is a ring of two, j a stem and
    // a dot, and the percent sign two rings and a bar, 2 + 2 + 1 = 5.
    const Case cases[] = {{U'O', 2}, {U'H', 1}, {U'j', 2}, {U'%', 5}};
    for (const Case& c : cases) {
        COutlineRaster raster;
        // Seeded with 9 so that a field ImportGlyph failed to write would show up in the
        // comparisons below.
        RECT metrics{9, 9, 9, 9};
        ASSERT_TRUE(ImportGlyph(raster, c.code, *font, metrics, 0));
        EXPECT_EQ(raster.ContourCount(), c.contours) << char(c.code);
        CGlyphOutline glyph;
        font->GetGlyphOutline(c.code, 0, glyph);
        EXPECT_EQ(metrics.top, -font->GetAscent());
        EXPECT_EQ(metrics.bottom, font->GetDescent());
        EXPECT_EQ(metrics.right, int(std::lround(glyph.advance)));
        // Left: how far the outline reaches left of the origin.
        RECT bounds;
        raster.GetBounds(bounds);
        // Left is a distance, so an overhang to the left is positive: an abcA of -3.2 gives 3. An
        // abcA of -0.5 or more gives 0, which also keeps glyphs that start right of the origin
        // from getting a negative left.
        EXPECT_EQ(metrics.left, glyph.abcA < -0.5f ? int(std::lround(-glyph.abcA)) : 0)
            << char(c.code);
        EXPECT_NEAR(bounds.left, glyph.abcA, 0.5f);
        EXPECT_NEAR(bounds.right, glyph.abcA + glyph.abcB, 0.5f);
        // Every contour is closed and its rows span its points.
        for (int i = 0; i < raster.ContourCount(); ++i) {
            const OutlineContourEntry& e = raster.Contour(i);
            const std::vector<COutlineTestRecord> records =
                ParseOutlineRecords(e.polygon.Data(), e.polygon.Size());
            ASSERT_FALSE(records.empty());
            // The start point is held apart from the records, so a contour is closed only when the
            // last point of its last record equals it.
            EXPECT_EQ(records.back().points.back(), e.polygon.Start());
            EXPECT_LE(e.topRow, e.bottomRow);
            EXPECT_GE(e.topRow, bounds.top);
            EXPECT_LE(e.bottomRow, bounds.bottom);
        }
    }
    // Arial's j hangs left of its origin.
    COutlineRaster raster;
    RECT metrics;
    ImportGlyph(raster, U'j', *font, metrics, 0);
    EXPECT_GT(metrics.left, 0);
}

// A contour that ends on its start needs no closing piece; one that does not
// gets a one-point polyline record back to the start.
TEST(GlyphImport, ClosingRecords) {
    const auto font = Arial(100);
    COutlineRaster h;
    RECT metrics;
    ImportGlyph(h, U'H', *font, metrics, 0);
    const OutlineContourEntry& straight = h.Contour(0);
    std::vector<COutlineTestRecord> records =
        ParseOutlineRecords(straight.polygon.Data(), straight.polygon.Size());
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.back().type, 1);
    EXPECT_EQ(records.back().points.size(), 1u);
    CGlyphOutline glyph;
    font->GetGlyphOutline(U'H', 0, glyph);
    // The 12 bytes beyond the font's own contour are the closing record with its single point; a
    // larger difference would mean that other records had changed too.
    EXPECT_EQ(straight.polygon.Size(), glyph.contours[0].size() + 12);

    COutlineRaster o;
    ImportGlyph(o, U'O', *font, metrics, 0);
    font->GetGlyphOutline(U'O', 0, glyph);
    for (int i = 0; i < o.ContourCount(); ++i) {
        records = ParseOutlineRecords(o.Contour(i).polygon.Data(), o.Contour(i).polygon.Size());
        // The O ends on a spline that already reaches the start, so the last record keeps type 2
        // and the size equals the font's own.
        EXPECT_EQ(records.back().type, 2);
        EXPECT_EQ(o.Contour(i).polygon.Size(), glyph.contours[size_t(i)].size());
    }
}

TEST(GlyphImport, CharactersWithoutOutlineKeepTheirWidth) {
    const auto font = Arial(144);
    COutlineRaster raster;
    RECT metrics{};
    // False here means only that there is no outline. The metrics must still be filled in, or a
    // space would lose its advance in a line of text.
    EXPECT_FALSE(ImportGlyph(raster, U' ', *font, metrics, 0));
    EXPECT_EQ(raster.ContourCount(), 0);
    RECT bounds;
    raster.GetBounds(bounds);
    EXPECT_EQ(bounds, (RECT{0, 0, 0, 0}));
    CGlyphOutline space;
    font->GetGlyphOutline(U' ', 0, space);
    EXPECT_EQ(metrics.left, 0);
    EXPECT_EQ(metrics.right, int(std::lround(space.advance)));
    EXPECT_EQ(metrics.top, -font->GetAscent());
    EXPECT_EQ(metrics.bottom, font->GetDescent());

    // The contours of an earlier glyph are left as they were.
    ASSERT_TRUE(ImportGlyph(raster, U'I', *font, metrics, 0));
    EXPECT_FALSE(ImportGlyph(raster, 0xA0, *font, metrics, 0)); // no-break space
    EXPECT_EQ(raster.ContourCount(), 1);
}

TEST(GlyphImport, CellsFromWidths) {
    struct Case {
        float a, b, c;
        int left, right;
    };
    // The three widths are the Win32 ABC widths. A negative a moves its rounded size into left,
    // and right makes room for it: -1.3, 4 and 2 give left 1 and right 6, although the plain sum
    // of 4.7 would round to 5. An a of -0.4 rounds away and leaves left at 0.
    const Case cases[] = {
        {-1.3f, 4.0f, 2.0f, 1, 6}, {0.0f, 0.0f, 9.5f, 0, 10},   {2.0f, 3.0f, 1.4f, 0, 6},
        {-0.4f, 5.0f, 0.2f, 0, 5}, {-2.6f, 10.0f, -1.0f, 3, 9},
    };
    for (const Case& c : cases) {
        RECT cell{7, 7, 7, 7};
        CellFromWidths(c.a, c.b, c.c, cell);
        EXPECT_EQ(cell.left, c.left) << c.a;
        EXPECT_EQ(cell.right, c.right) << c.a;
        // Top keeps its seed, since the widths say nothing about the vertical extent.
        EXPECT_EQ(cell.top, 7);
    }
}

TEST(GlyphImport, TurnedGlyphsExchangeAdvanceAndAscent) {
    const auto font = Arial(100);
    COutlineRaster upright, turned;
    RECT m{}, t{};
    ImportGlyph(upright, U'L', *font, m, 0);
    ImportGlyph(turned, U'L', *font, t, 1);
    // In the turned cell left is a signed edge, not the distance it is for upright glyphs: the
    // descent now lies left of the origin and the ascent right of it, while the advance runs
    // downwards.
    EXPECT_EQ(t.left, -font->GetDescent());
    EXPECT_EQ(t.right, font->GetAscent());
    EXPECT_EQ(t.bottom, m.right);
    // The L's stem starts right of its origin, so nothing reaches above it.
    EXPECT_EQ(t.top, 0);
    RECT a, b;
    upright.GetBounds(a);
    turned.GetBounds(b);
    // A quarter turn clockwise with y pointing down takes (x, y) to (-y, x), so (3, -70) lands on
    // (70, 3). Negating y swaps the order of the edges, which is why left comes from bottom and
    // right from top.
    EXPECT_EQ(b.left, -a.bottom);
    EXPECT_EQ(b.right, -a.top);
    EXPECT_EQ(b.top, a.left);
    EXPECT_EQ(b.bottom, a.right);
}

TEST(GlyphImport, CrossedPolylinePointsTradePlaces) {
    // The middle points of a square in the wrong order: the first and third
    // pieces cross.
    std::vector<uint8_t> block =
        BuildOutlineBlock({0, 0}, {{1, {{10, 0}, {0, 10}, {10, 10}, {0, 0}}}});
    UncrossGlyphPolylines(block);
    std::vector<COutlineTestRecord> records = ParseOutlineRecords(block.data(), block.size());
    // The pieces (10, 0)-(0, 10) and (10, 10)-(0, 0) meet at (5, 5). Exchanging the two points
    // between them, (0, 10) and (10, 10), gives the plain square.
    EXPECT_EQ(records[0].points, (std::vector<CFPoint>{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(OutlineBlockStart(block.data()), CFPoint(0, 0));

    // Crossing across the closing point: the start follows the point that
    // moved into the last place.
    block = BuildOutlineBlock({10, 0}, {{1, {{0, 0}, {20, 5}, {10, 10}, {0, 10}, {10, 0}}}});
    UncrossGlyphPolylines(block);
    records = ParseOutlineRecords(block.data(), block.size());
    // Here (0, 0)-(20, 5) and (0, 10)-(10, 0) meet at (8, 2), and the points between them are the
    // first and the last. The last is also the start, so both copies must change or the contour
    // would no longer be closed.
    EXPECT_EQ(records[0].points,
              (std::vector<CFPoint>{{10, 0}, {20, 5}, {10, 10}, {0, 10}, {0, 0}}));
    EXPECT_EQ(OutlineBlockStart(block.data()), CFPoint(0, 0));

    // Spline points stay where they are; so do contours of three points.
    for (const std::vector<COutlineTestRecord>& r :
         {std::vector<COutlineTestRecord>{{2, {{10, 0}, {0, 10}}}, {1, {{10, 10}, {0, 0}}}},
          std::vector<COutlineTestRecord>{{1, {{10, 0}, {0, 10}, {0, 0}}}}}) {
        // The first block has the corners of the crossed square, but two of them belong to a
        // spline record. In the second, each piece of the triangle touches both others, so no two
        // can cross.
        block = BuildOutlineBlock({0, 0}, r);
        const std::vector<uint8_t> before = block;
        UncrossGlyphPolylines(block);
        EXPECT_EQ(block, before);
    }
}

} // namespace
