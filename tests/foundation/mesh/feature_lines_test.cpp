// Feature line sets: selection, deletion, scaling, normalising, copying
// out, interpolation and the stream layout.
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/mesh/feature_lines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a line from a braced list of points, open and with mask 0 unless told otherwise.
CFeatureLine Line(std::initializer_list<CFPoint> points, int closed = 0, int mask = 0) {
    CFeatureLine line;
    line.closed = closed;
    line.mask = mask;
    line.points = points;
    return line;
}

// The set is not const because the same Serialize also loads, and the archive's mode picks the
// direction.
std::vector<uint8_t> Store(CFeatureLines& set) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    set.Serialize(ar);
    return file.Detach();
}

// Copying the bytes allows a read at an offset of any alignment. Nothing checks the range, so the
// caller must know that at + 4 lies within the buffer.
int32_t IntAt(const std::vector<uint8_t>& b, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

float FloatAt(const std::vector<uint8_t>& b, size_t at) {
    float v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

} // namespace

TEST(FeatureLines, StreamLayoutIsExact) {
    CFeatureLines set;
    // The scale is set while the set is empty. Setting it after the line was added would double
    // the points, and 1.5 would be stored as 3.
    set.SetScale(2.0f);
    set.SetOffset(POINT{3, 4});
    set.SetRect(RECT{1, 2, 30, 40});
    set.lines.push_back(Line({{1.5f, 2.5f}, {7, 8}}, 1, 1));
    const std::vector<uint8_t> b = Store(set);
    // The header takes 32 bytes: scale, offset, rectangle and line count. The line adds 12 for
    // closed, mask and point count, and its two points add 8 each, 60 in total.
    ASSERT_EQ(b.size(), 32u + 12u + 16u);
    EXPECT_EQ(FloatAt(b, 0), 2.0f);
    EXPECT_EQ(IntAt(b, 4), 3);
    EXPECT_EQ(IntAt(b, 8), 4);
    EXPECT_EQ(IntAt(b, 12), 1);
    EXPECT_EQ(IntAt(b, 16), 2);
    EXPECT_EQ(IntAt(b, 20), 30);
    EXPECT_EQ(IntAt(b, 24), 40);
    EXPECT_EQ(IntAt(b, 28), 1); // lines
    EXPECT_EQ(IntAt(b, 32), 1); // closed
    EXPECT_EQ(IntAt(b, 36), 1); // mask
    EXPECT_EQ(IntAt(b, 40), 2); // points
    EXPECT_EQ(FloatAt(b, 44), 1.5f);
    // Points start at 44, so the second one's y is at 44 + 8 + 4 = 56.
    EXPECT_EQ(FloatAt(b, 56), 8.0f);

    CFeatureLines back;
    CMemFile file(b.data(), b.size());
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    EXPECT_TRUE(ar.IsOk());
    EXPECT_EQ(back.IsEqual(set), 1);
    // Storing the loaded set again compares the whole stream, including parts that IsEqual might
    // not look at.
    EXPECT_EQ(Store(back), b);
}

TEST(FeatureLines, VersionTwentyStreamsHaveNoMask) {
    // A set as version 20 wrote it: no mask word in the line record.
    std::vector<uint8_t> b(32 + 8 + 8, 0);
    const float one = 1.0f, x = 5.0f, y = 6.0f;
    const int32_t lines = 1, closed = 1, points = 1;
    // The words not filled in here stay zero. The point count sits at 36, where the newer layout
    // keeps the mask, and the single point follows at 40.
    std::memcpy(b.data(), &one, 4);
    std::memcpy(b.data() + 28, &lines, 4);
    std::memcpy(b.data() + 32, &closed, 4);
    std::memcpy(b.data() + 36, &points, 4);
    std::memcpy(b.data() + 40, &x, 4);
    std::memcpy(b.data() + 44, &y, 4);
    // The scope has to be alive while Serialize runs. Read with the newer layout, the point count
    // would become the mask, and the bits of 5.0f would be taken as the number of points.
    CDocumentVersionScope version(20);
    CFeatureLines set;
    CMemFile file(b.data(), b.size());
    CArchive ar(&file, CArchive::load);
    set.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ASSERT_EQ(set.lines.size(), 1u);
    EXPECT_EQ(set.lines[0].mask, 0);
    EXPECT_EQ(set.lines[0].closed, 1);
    EXPECT_EQ(set.lines[0].points[0].x, 5.0f);
}

TEST(FeatureLines, UntrustedCountsAndScalesAreRefused) {
    struct Case {
        int32_t lines;
        int32_t points;
    };
    // The counts are negative or far beyond what 44 bytes can hold. At 8 bytes a point, 0x40000000
    // points come to 2^33 bytes, which wraps to 0 in 32-bit arithmetic, so a size check done that
    // way would let them through.
    for (const Case c : {Case{-1, 0}, Case{0x7FFFFFFF, 0}, Case{1, 0x40000000}, Case{1, -5}}) {
        std::vector<uint8_t> b(32 + 12, 0);
        std::memcpy(b.data() + 28, &c.lines, 4);
        std::memcpy(b.data() + 40, &c.points, 4);
        CFeatureLines set;
        CMemFile file(b.data(), b.size());
        CArchive ar(&file, CArchive::load);
        set.Serialize(ar);
        EXPECT_TRUE(ar.IsBad()) << c.lines << " " << c.points;
        EXPECT_TRUE(set.lines.empty());
        // A stored scale of 0 would divide the points into infinity.
        EXPECT_EQ(set.GetScale(), 1.0f);
    }
}

TEST(FeatureLines, ScaleTwoThenOneRoundTrips) {
    CFeatureLines set;
    set.lines.push_back(Line({{3, 5}, {10.5f, -2}}));
    // SetScale multiplies the points by new scale over old: 3 becomes 6 at scale 2, and going back
    // to 1 halves it again.
    set.SetScale(2.0f);
    EXPECT_EQ(set.lines[0].points[0].x, 6.0f);
    EXPECT_EQ(set.lines[0].points[1].y, -4.0f);
    set.SetScale(1.0f);
    EXPECT_EQ(set.lines[0].points[0].x, 3.0f);
    EXPECT_EQ(set.lines[0].points[1].x, 10.5f);
    // Scale 0 is refused: nothing could come back from it.
    set.SetScale(0.0f);
    EXPECT_EQ(set.GetScale(), 1.0f);
    EXPECT_EQ(set.lines[0].points[0].x, 3.0f);
}

TEST(FeatureLines, SelectionKeepsPairsOnceAndTheBoxForOnePoint) {
    // The set is given a pointer to the selection, which is declared first so that it outlives the
    // set.
    CFeatureLineSelection selection;
    CFeatureLines set;
    set.SetSelection(&selection);
    set.lines.push_back(Line({{0, 0}, {10, 0}, {10, 20}}));
    // This box touches none of the line's points, so it shows whether a selection has moved the
    // handles.
    set.Handles().SetRect(CFRect(RECT{100, 100, 110, 110}));
    set.Select(0, 1, true);
    set.Select(0, 1, true);
    EXPECT_EQ(selection.picks.size(), 1u);
    EXPECT_EQ(set.Handles().rect.left, 100.0f); // one point: the box stays
    // Point -1 selects the whole line. Point 1 is already picked, so points 0 and 2 bring the
    // count to 3, and the box now spans the points from (0, 0) to (10, 20).
    set.Select(0, -1, true);
    EXPECT_EQ(selection.picks.size(), 3u);
    EXPECT_EQ(set.Handles().rect.left, 0.0f);
    EXPECT_EQ(set.Handles().rect.bottom, 20.0f);
}

TEST(FeatureLines, DeletingEveryPointRemovesTheLineButOnePointStays) {
    CFeatureLineSelection selection;
    CFeatureLines set;
    set.SetSelection(&selection);
    set.lines.push_back(Line({{0, 0}, {1, 1}}));
    set.lines.push_back(Line({{5, 5}, {6, 6}, {7, 7}}, 1));
    selection.picks = {{0, 0}, {0, 1}, {1, 0}, {1, 2}};
    set.DeleteSelectedPoints();
    ASSERT_EQ(set.lines.size(), 1u);
    ASSERT_EQ(set.lines[0].points.size(), 1u);
    EXPECT_EQ(set.lines[0].points[0].x, 6.0f);
    EXPECT_EQ(set.lines[0].closed, 1);
}

TEST(FeatureLines, OpeningABCDAtCGivesCDAB) {
    CFeatureLine line = Line({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1); // A B C D
    // The points rotate so that index 2 comes first. None is dropped or repeated, and the line
    // ends up open.
    CFeatureLines::OpenAt(line, 2);
    EXPECT_EQ(line.closed, 0);
    const float expected[] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(line.points[size_t(i)].x, expected[i]);
}

TEST(FeatureLines, InterpolationTakesClosedFromAAndCopesWithMismatches) {
    CFeatureLines a, b, out;
    a.lines.push_back(Line({{0, 0}, {10, 0}}, 1));
    b.lines.push_back(Line({{10, 10}, {20, 10}}, 0));
    // The output starts empty, so Interpolate has to create its lines and points.
    out.Interpolate(a, b, 0.0f);
    EXPECT_EQ(out.IsEqual(a), 1);
    out.Interpolate(a, b, 1.0f);
    EXPECT_EQ(out.lines[0].closed, 1);
    EXPECT_EQ(out.lines[0].points[1].x, 20.0f);
    // b with a line and a point a lacks: the missing entries take b's values.
    b.lines[0].points.push_back({30, 30});
    b.lines.push_back(Line({{7, 7}}));
    // Halfway between 10 and 20 gives 15 for the shared point. The third point and the second line
    // exist in b alone and are taken as they are, not blended towards zero.
    out.Interpolate(a, b, 0.5f);
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[0].points[1].x, 15.0f);
    EXPECT_EQ(out.lines[0].points[2].x, 30.0f);
    EXPECT_EQ(out.lines[1].points[0].x, 7.0f);
}

TEST(FeatureLines, EqualityToleranceAndFlags) {
    const CFeatureLine a = Line({{1, 1}});
    // A difference of 0.001 in a coordinate counts as equal and 0.01 does not. The closed flag and
    // the mask must match.
    EXPECT_EQ(a.IsEqual(Line({{1.001f, 1.001f}})), 1);
    EXPECT_EQ(a.IsEqual(Line({{1.01f, 1}})), 0);
    EXPECT_EQ(a.IsEqual(Line({{1, 1}}, 1)), 0);
    EXPECT_EQ(a.IsEqual(Line({{1, 1}}, 0, 1)), 0);
}

TEST(FeatureLines, NormaliseAndCopyOut) {
    CFeatureLines set;
    set.lines.push_back(Line({{10, 20}, {30, 60}}));
    // The rectangle maps to the range 0 to 1 on both axes: (30 - 10) / 20 and (60 - 20) / 40 both
    // give 1.
    set.NormalizeToRect(RECT{10, 20, 30, 60});
    EXPECT_EQ(set.lines[0].points[1].x, 1.0f);
    EXPECT_EQ(set.lines[0].points[1].y, 1.0f);
    set.DenormalizeFromRect(RECT{0, 0, 40, 40}); // twice as wide
    EXPECT_EQ(set.lines[0].points[1].x, 40.0f);
    // An empty rectangle leaves the points alone.
    set.NormalizeToRect(RECT{5, 5, 5, 9});
    EXPECT_EQ(set.lines[0].points[1].x, 40.0f);
    // The points are now (80, 80) in the set. Copying out divides the scale away and adds the
    // rectangle's corner: 100 + 80 / 2 = 140 and 200 + 80 / 2 = 240. The empty right and bottom
    // edges do not affect the result.
    set.SetScale(2.0f);
    std::vector<CFeatureLine> out;
    set.CopyLinesOutAt(out, RECT{100, 200, 0, 0});
    EXPECT_EQ(out[0].points[1].x, 140.0f);
    EXPECT_EQ(out[0].points[1].y, 240.0f);
}
