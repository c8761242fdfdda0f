// The hard even-odd fill and the contour tracer. The strongest check is the
// round trip: tracing a mask and filling the traced boundaries under the
// even-odd rule must give the mask back, for any mask.
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/mask_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Points = std::vector<POINT>;

std::string Describe(const Points& points) {
    std::string text;
    for (const POINT& p : points)
        text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return text;
}

// A mask from rows of '#' (set) and '.' (clear).
std::vector<uint8_t> Picture(const std::vector<std::string>& rows) {
    // Set pixels are 200 rather than 255, so the tracer has to accept a byte below full as set.
    // Rows are joined without padding and must all be equally long, since callers take the width
    // from the first.
    std::vector<uint8_t> bytes;
    for (const std::string& row : rows)
        for (char c : row)
            bytes.push_back(c == '#' ? 200 : 0);
    return bytes;
}

// Turns traced corners into the input of FillRegionsHard, one region for each polygon in the same
// order. Keeping a hole as its own region lets the even-odd rule cut it out again. Floats hold
// these small integers exactly, so nothing is lost on the way.
std::vector<std::vector<CFPoint>> AsRegions(const CIntPolygonList& polygons) {
    std::vector<std::vector<CFPoint>> regions;
    for (const CIntPolygon& polygon : polygons) {
        regions.emplace_back();
        for (const POINT& p : polygon)
            regions.back().push_back(CFPoint{float(p.x), float(p.y)});
    }
    return regions;
}

// The outlines are compared exactly, so the order of polygons, the starting corner and the
// direction all count.
struct TraceCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Points> expected;
};

// Worked outlines: the first polygon runs the other way round from the
// rest, and only corners where the outline turns are kept.
TEST(MaskContours, TraceGivesTheWorkedOutlines) {
    // Corners lie on the grid lines between pixels, with y growing downwards. The pixel at (3, 2)
    // spans x 3 to 4 and y 2 to 3, and its outline starts at the lower left corner (3, 3).
    const TraceCase cases[] = {
        {"one pixel at (3, 2)",
         {"......", "......", "...#..", "......"},
         {{{3, 3}, {4, 3}, {4, 2}, {3, 2}}}},
        {"a 3 x 1 run keeps its four real corners",
         {"....", ".###"},
         {{{1, 2}, {4, 2}, {4, 1}, {1, 1}}}},
        {"a ring is the outer boundary and the hole's",
         {"###", "#.#", "###"},
         {{{0, 3}, {3, 3}, {3, 0}, {0, 0}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
        {"pixels touching at a corner are one area, passing the pinch twice",
         {"#.", ".#"},
         {{{0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}, {0, 0}}}},
        {"two separate areas, only the first reversed",
         {"#.#"},
         {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{2, 0}, {3, 0}, {3, 1}, {2, 1}}}},
    };
    for (const TraceCase& c : cases) {
        // Each case gets its own bytes because tracing clears the mask it is given.
        std::vector<uint8_t> bytes = Picture(c.rows);
        CIntPolygonList polygons;
        EXPECT_EQ(
            TraceMaskContours(bytes.data(), int(c.rows[0].size()), int(c.rows.size()), polygons),
            1);
        // This has to stop the test on a mismatch, as the loop below indexes the expected list by
        // polygon.
        ASSERT_EQ(polygons.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < polygons.size(); ++i)
            EXPECT_EQ(polygons[i], c.expected[i])
                << c.name << ": polygon " << i << " is " << Describe(polygons[i]);
    }
}

// Random masks, sparse to dense, with blobs, holes, pinches and pixels on
// the border: the traced boundaries fill back to exactly the set pixels,
// the mask is consumed, every corner turns and every edge runs along a
// pixel edge.
TEST(MaskContours, TracedBoundariesFillBackToTheMask) {
    // The fixed seed gives the same masks on every run, and the label carries it into each failure
    // message.
    const unsigned seed = 20261217;
    std::mt19937 random(seed);
    const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {3, 3}, {11, 13}, {40, 31}};
    for (const auto& size : sizes) {
        for (int density : {10, 45, 80}) {
            const int w = size[0], h = size[1];
            std::vector<uint8_t> bytes(size_t(w) * h);
            // Density is a percentage of set pixels. Set bytes take any value from 1 to 255, so a
            // tracer that looked for one particular value would fail.
            for (uint8_t& b : bytes)
                b = int(random() % 100) < density ? uint8_t(1 + random() % 255) : 0;
            // The trace works on a copy; the untouched bytes are needed for the comparison at the
            // end.
            std::vector<uint8_t> consumed = bytes;
            CIntPolygonList polygons;
            TraceMaskContours(consumed.data(), w, h, polygons);
            const std::string label = "seed " + std::to_string(seed) + ", " + std::to_string(w) +
                                      " x " + std::to_string(h) + ", density " +
                                      std::to_string(density);
            for (uint8_t b : consumed)
                ASSERT_EQ(b, 0) << label;
            for (const CIntPolygon& polygon : polygons) {
                // A closed outline of horizontal and vertical edges has at least four corners.
                ASSERT_GE(polygon.size(), 4u) << label;
                for (size_t i = 0; i < polygon.size(); ++i) {
                    const POINT& a = polygon[i];
                    // The index wraps round, so the closing edge and the turns at the last and
                    // first corners are checked too.
                    const POINT& b = polygon[(i + 1) % polygon.size()];
                    const POINT& c = polygon[(i + 2) % polygon.size()];
                    // Exactly one coordinate may change along an edge, which rules out both
                    // diagonal steps and repeated points.
                    EXPECT_TRUE((a.x == b.x) != (a.y == b.y)) << label << Describe(polygon);
                    // Three corners in one line would mean that the middle one does not turn and
                    // should have been dropped.
                    const bool straight = (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y);
                    EXPECT_FALSE(straight) << label << Describe(polygon);
                }
            }
            // The origin is (0, 0) and the size is the source's, so byte i of both masks is the
            // same pixel. Any nonzero source byte must come back as 255.
            CByteMask filled(0, 0, w, h);
            FillRegionsHard(AsRegions(polygons), filled);
            for (size_t i = 0; i < bytes.size(); ++i)
                ASSERT_EQ(filled.Data()[i], bytes[i] ? 255 : 0) << label << " at " << i;
        }
    }
}

// The target is given as left, top, right and bottom in the coordinates of the regions, while the
// expected rows count from the target's own top left corner.
struct FillCase {
    const char* name;
    std::vector<std::vector<CFPoint>> regions;
    RECT target;
    std::vector<std::string> expected; // '#' 255, '.' 0
};

TEST(MaskFill, HardFillTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first case x runs from 1.9 to 3.99 and y from 0.7 to 2.9, which truncate to 1 to 3
    // and 0 to 2. The right and bottom edges are exclusive, so columns 1 and 2 of rows 0 and 1 are
    // set. In the case with a moved origin, x = 8 in a target starting at 7 is column 1, and y =
    // 18 in one starting at 17 is row 1.
    const FillCase cases[] = {
        {"fractions truncate toward zero",
         {{{1.9f, 0.7f}, {1.9f, 2.9f}, {3.99f, 2.9f}, {3.99f, 0.7f}}},
         {0, 0, 5, 3},
         {".##..", ".##..", "....."}},
        {"overlapping regions leave their overlap clear",
         {{{0, 0}, {0, 2}, {3, 2}, {3, 0}}, {{2, 0}, {2, 2}, {5, 2}, {5, 0}}},
         {0, 0, 5, 2},
         {"##.##", "##.##"}},
        {"a polygon of one row fills nothing",
         {{{0, 1}, {4, 1}, {2, 1}}},
         {0, 0, 4, 2},
         {"....", "...."}},
        {"a row whose crossings fall inside one pixel fills one pixel",
         {{{1, 0}, {3, 3}, {2, 3}}},
         {0, 0, 3, 3},
         {"...", "..#", "..."}},
        {"the target's origin places the fill, and clips it",
         {{{8, 18}, {8, 30}, {30, 30}, {30, 18}}},
         {7, 17, 11, 20},
         {"....", ".###", ".###"}},
        {"a region with a point that is not finite is left out",
         {{{0, 0}, {0, 2}, {nan, 2}, {2, 0}}, {{2, 0}, {2, 1}, {3, 1}, {3, 0}}},
         {0, 0, 3, 2},
         {"..#", "..."}},
        {"coordinates far outside stay exact inside the target",
         {{{-1e30f, -1e30f}, {-1e30f, 1e30f}, {1.5f, 1e30f}, {1.5f, -1e30f}}},
         {0, 0, 3, 1},
         {"#.."}},
    };
    for (const FillCase& c : cases) {
        CByteMask mask(c.target.left, c.target.top, c.target.right, c.target.bottom);
        mask.Fill(7); // cleared first: stale bytes must not survive
        FillRegionsHard(c.regions, mask);
        std::vector<std::string> got;
        for (int y = 0; y < mask.height; ++y) {
            got.emplace_back();
            for (int x = 0; x < mask.width; ++x) {
                const uint8_t b = mask.Data()[size_t(y) * mask.width + x];
                // A byte other than 0 or 255 becomes '?', which no expected row contains, so
                // partial coverage or a leftover 7 fails the comparison.
                got.back() += b == 255 ? '#' : b == 0 ? '.' : '?';
            }
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(MaskFill, SpansOfAnLShape) {
    // Rows 0 and 1 cross only the upright, from x = 0 to 1, giving length 1. Row 2 crosses the
    // foot, from 0 to 3, giving length 3. The bottom edge at y = 3 is exclusive and yields no
    // span.
    const CIntPolygon shape{{0, 0}, {0, 3}, {3, 3}, {3, 2}, {1, 2}, {1, 0}};
    std::vector<CMaskSpan> spans;
    PolygonToSpans(shape, spans);
    // Spans are copied into plain vectors of first, row and length, which compare directly and
    // print readably on failure.
    std::vector<std::vector<int>> got;
    for (const CMaskSpan& s : spans)
        got.push_back({s.first, s.row, s.length});
    EXPECT_EQ(got, (std::vector<std::vector<int>>{{0, 0, 1}, {0, 1, 1}, {0, 2, 3}}));
}

} // namespace
