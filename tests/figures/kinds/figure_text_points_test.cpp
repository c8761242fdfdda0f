/*
 * Checks how text outlines, lists of segments that are lists of points, are stored and blended.
 * The archive tests build outlines with Segment, write them with Store, read them with Load and
 * compare the result field by field, or compare the bytes with a record put together by hand.
 * Damaged records must turn the archive bad and leave the outline empty. The interpolation tests
 * check that positions move between two outlines, that flags stay with the start outline, and that
 * a segment only moves when the structures match.
 */
#include "figures/kinds/figure_text_points.h"
#include "foundation/io/archive.h"
#include "record_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Point i lies at (x0 + i, i * i / 2 - 3.25), so with x0 = 100 point 2 is (102, -1.25). The
// quadratic y gives each point of a segment a different height, which makes swapped or shifted
// points show up in a comparison.
CFigureTextSegment Segment(int points, float x0, int selectedEvery = 0) {
    CFigureTextSegment s;
    for (int i = 0; i < points; ++i) {
        CFigureTextPoint p;
        // The test for zero comes first because the modulo would divide by zero; with
        // selectedEvery = 2 the points 0, 2, 4 and so on are selected.
        p.selected = selectedEvery != 0 && i % selectedEvery == 0 ? 1 : 0;
        p.control = i % 3 == 1 ? 1 : 0;
        p.pos = CFPoint(x0 + float(i), float(i * i) * 0.5f - 3.25f);
        s.push_back(p);
    }
    return s;
}

// The outline comes by value because one serializer both stores and loads and so needs an object
// it may write to. Callers can thus pass temporaries and const outlines.
std::vector<uint8_t> Store(CFigureTextOutline outline) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    SerializeFigureTextOutline(ar, outline);
    EXPECT_TRUE(ar.IsOk()) << ar.Error();
    return file.Detach();
}

// Loads bytes into outline; returns whether the archive stayed good.
bool Load(const std::vector<uint8_t>& bytes, CFigureTextOutline& outline) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    SerializeFigureTextOutline(ar, outline);
    return ar.IsOk();
}

// The size checks are fatal, so the indexing below them stays in range, but they only leave this
// helper and the calling test goes on. Positions are compared exactly, since storing a float must
// not change it.
void ExpectSameOutline(const CFigureTextOutline& a, const CFigureTextOutline& b) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t s = 0; s < a.size(); ++s) {
        ASSERT_EQ(a[s].size(), b[s].size()) << "segment " << s;
        for (size_t i = 0; i < a[s].size(); ++i) {
            EXPECT_EQ(a[s][i].selected, b[s][i].selected) << s << ":" << i;
            EXPECT_EQ(a[s][i].control, b[s][i].control) << s << ":" << i;
            EXPECT_EQ(a[s][i].pos.x, b[s][i].pos.x) << s << ":" << i;
            EXPECT_EQ(a[s][i].pos.y, b[s][i].pos.y) << s << ":" << i;
        }
    }
}

TEST(FigureTextPointsArchive, TwoSegmentsOfFiveAndSevenPointsTake204Bytes) {
    const std::vector<uint8_t> bytes = Store({Segment(5, 0), Segment(7, 100)});
    // One segment count, then per segment a point count and 16 bytes a point: 4 + 84 + 116 = 204.
    EXPECT_EQ(bytes.size(), 4u + (4 + 5 * 16) + (4 + 7 * 16));
}

TEST(FigureTextPointsArchive, WritesCountsThenSelectedControlXYPerPoint) {
    CFigureTextPoint a{1, 0, CFPoint(1.5f, -2.0f)};
    CFigureTextPoint b{0, 1, CFPoint(3.0f, 4.25f)};
    std::vector<uint8_t> expected;
    AppendInt32(expected, 2);
    AppendInt32(expected, 2);
    for (const CFigureTextPoint& p : {a, b}) {
        AppendInt32(expected, p.selected);
        AppendInt32(expected, p.control);
        AppendFloat32(expected, p.pos.x);
        AppendFloat32(expected, p.pos.y);
    }
    // The second segment is empty and adds nothing but its own zero count.
    AppendInt32(expected, 0);
    EXPECT_EQ(Store({{a, b}, {}}), expected);
}

TEST(FigureTextPointsArchive, RoundTripKeepsEveryFieldAndEmptySegments) {
    // The empty segment sits in the middle, so the reader must carry on correctly after a zero
    // point count.
    const CFigureTextOutline outline = {Segment(5, 0, 2), {}, Segment(12, -40, 5), Segment(1, 7)};
    // The target starts filled with other points to show that loading replaces its content and
    // does not append to it.
    CFigureTextOutline back = {Segment(3, 9)};
    ASSERT_TRUE(Load(Store(outline), back));
    ExpectSameOutline(back, outline);
}

TEST(FigureTextPointsArchive, EmptyOutlineIsOneZeroCount) {
    const std::vector<uint8_t> bytes = Store({});
    EXPECT_EQ(bytes, std::vector<uint8_t>(4, 0));
    CFigureTextOutline back = {Segment(2, 0)};
    ASSERT_TRUE(Load(bytes, back));
    EXPECT_TRUE(back.empty());
}

// Stored records whose counts the bytes cannot hold fail the archive before
// anything is allocated for them and leave the outline empty.
TEST(FigureTextPointsArchive, CountsBeyondTheBytesLeftFailCleanly) {
    // Appends n whole points of 16 bytes each, so a case can choose how many points really follow
    // a count.
    auto points = [](std::vector<uint8_t>& b, int n) {
        for (int i = 0; i < n; ++i) {
            AppendInt32(b, 0);
            AppendInt32(b, 0);
            AppendFloat32(b, 1.0f);
            AppendFloat32(b, 2.0f);
        }
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b;
        AppendInt32(b, std::numeric_limits<int32_t>::max());
        cases.push_back({"huge segment count", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, -1);
        cases.push_back({"negative segment count", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, 1);
        // 2^28 points of 16 bytes come to 2^32 bytes, which wraps to 0 in 32-bit arithmetic; a
        // size check done in 32 bits would let this count through.
        AppendInt32(b, 1 << 28);
        points(b, 2);
        cases.push_back({"huge point count", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, 1);
        AppendInt32(b, -5);
        cases.push_back({"negative point count", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, 1);
        AppendInt32(b, 3);
        // Three points need 48 bytes and only 32 follow.
        points(b, 2);
        cases.push_back({"one point short", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, 2);
        AppendInt32(b, 1);
        points(b, 1);
        cases.push_back({"second segment missing", b});
    }
    {
        std::vector<uint8_t> b;
        AppendInt32(b, 1);
        AppendInt32(b, 1);
        points(b, 1);
        // Leaves 13 of the point's 16 bytes, so the cut falls inside the y value.
        b.resize(b.size() - 3);
        cases.push_back({"point cut inside", b});
    }
    {
        std::vector<uint8_t> b = {1, 0};
        cases.push_back({"count cut inside", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with four points, so the final emptiness check proves that the failed load
        // cleared them.
        CFigureTextOutline outline = {Segment(4, 0)};
        // The archive is opened here and not through Load because its error text is examined
        // afterwards.
        CMemFile file(c.bytes);
        CArchive ar(&file, CArchive::load);
        SerializeFigureTextOutline(ar, outline);
        EXPECT_TRUE(ar.IsBad());
        EXPECT_FALSE(ar.Error().empty());
        EXPECT_TRUE(outline.empty());
    }
}

TEST(FigureTextPointsArchive, SegmentAloneReadsWhatItWrites) {
    CFigureTextSegment segment = Segment(6, 3, 2);
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        SerializeFigureTextSegment(ar, segment);
    }
    std::vector<uint8_t> bytes = file.Detach();
    // A segment stored alone has its point count but no segment count in front of it.
    EXPECT_EQ(bytes.size(), 4u + 6 * kFigureTextPointBytes);
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    CFigureTextSegment back;
    SerializeFigureTextSegment(ar, back);
    ASSERT_TRUE(ar.IsOk());
    ExpectSameOutline({back}, {segment});
}

TEST(FigureTextPointsInterpolate, PointTakesFlagsFromTheStart) {
    const CFigureTextPoint from{1, 0, CFPoint(0, 10)};
    const CFigureTextPoint to{0, 1, CFPoint(8, -6)};
    struct Case {
        float t;
        CFPoint pos;
    };
    // At t = 0.25 the point is (0 + 8 * 0.25, 10 - 16 * 0.25) = (2, 6). The ends 0 and 1 must give
    // the exact start and end positions, and the flags stay those of the start even at 1.
    for (const Case& c : {Case{0, CFPoint(0, 10)}, Case{0.25f, CFPoint(2, 6)},
                          Case{0.5f, CFPoint(4, 2)}, Case{1, CFPoint(8, -6)}}) {
        // Filled with values that neither input has, so a field left unwritten would be noticed.
        CFigureTextPoint out{7, 7, CFPoint(99, 99)};
        InterpolateFigureTextPoint(from, to, out, c.t);
        EXPECT_EQ(out.selected, 1) << c.t;
        EXPECT_EQ(out.control, 0) << c.t;
        EXPECT_FLOAT_EQ(out.pos.x, c.pos.x) << c.t;
        EXPECT_FLOAT_EQ(out.pos.y, c.pos.y) << c.t;
    }
}

TEST(FigureTextPointsInterpolate, EqualStructureMovesEveryPointHalfway) {
    const CFigureTextOutline a = {Segment(5, 0, 2), Segment(7, 50)};
    CFigureTextOutline b = {Segment(5, 20), Segment(7, 10, 3)};
    // Flips every control flag in b, so that each differs from its partner in a and the check
    // below can tell which side the flag came from.
    for (CFigureTextSegment& s : b)
        for (CFigureTextPoint& p : s)
            p.control = 1 - p.control;
    CFigureTextOutline out;
    InterpolateFigureTextOutline(a, b, out, 0.5f);
    ASSERT_EQ(out.size(), a.size());
    for (size_t s = 0; s < a.size(); ++s) {
        ASSERT_EQ(out[s].size(), a[s].size());
        for (size_t i = 0; i < a[s].size(); ++i) {
            EXPECT_FLOAT_EQ(out[s][i].pos.x, (a[s][i].pos.x + b[s][i].pos.x) / 2);
            EXPECT_FLOAT_EQ(out[s][i].pos.y, (a[s][i].pos.y + b[s][i].pos.y) / 2);
            EXPECT_EQ(out[s][i].control, a[s][i].control);
            EXPECT_EQ(out[s][i].selected, a[s][i].selected);
        }
    }
}

TEST(FigureTextPointsInterpolate, UnequalStructureKeepsTheStartPoints) {
    const CFigureTextOutline a = {Segment(5, 0), Segment(7, 50), {}};
    struct Case {
        const char* name;
        CFigureTextOutline b;
        std::vector<bool> blended; // per segment of a
    };
    // A different number of segments keeps the whole outline at the start. With equal numbers each
    // segment is judged alone: 7 points against 8 stay put while the 5 against 5 beside them still
    // move.
    const std::vector<Case> cases = {
        {"fewer segments", {Segment(5, 20), Segment(7, 20)}, {false, false, false}},
        {"more segments",
         {Segment(5, 20), Segment(7, 20), {}, Segment(1, 0)},
         {false, false, false}},
        {"second segment longer", {Segment(5, 20), Segment(8, 20), {}}, {true, false, false}},
        {"first segment shorter", {Segment(4, 20), Segment(7, 20), {}}, {false, true, false}},
        {"empty against points",
         {Segment(5, 20), Segment(7, 20), Segment(2, 5)},
         {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFigureTextOutline out = {Segment(1, 1)};
        InterpolateFigureTextOutline(a, c.b, out, 0.5f);
        ASSERT_EQ(out.size(), a.size());
        for (size_t s = 0; s < a.size(); ++s) {
            ASSERT_EQ(out[s].size(), a[s].size()) << s;
            for (size_t i = 0; i < a[s].size(); ++i) {
                // The blended flag is looked at before c.b is indexed, because an unmatched
                // segment of b may have fewer points or be absent.
                const float expected =
                    c.blended[s] ? (a[s][i].pos.x + c.b[s][i].pos.x) / 2 : a[s][i].pos.x;
                EXPECT_FLOAT_EQ(out[s][i].pos.x, expected) << s << ":" << i;
            }
        }
    }
}

TEST(FigureTextPointsInterpolate, OutputMayBeEitherInput) {
    const CFigureTextOutline a = {Segment(3, 0)};
    const CFigureTextOutline b = {Segment(3, 10)};
    CFigureTextOutline intoA = a;
    // The output is also an input here, so each value must be read before it is overwritten.
    // Halfway between x = i and x = 10 + i is 5 + i, whichever side receives the result.
    InterpolateFigureTextOutline(intoA, b, intoA, 0.5f);
    CFigureTextOutline intoB = b;
    InterpolateFigureTextOutline(a, intoB, intoB, 0.5f);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(intoA[0][i].pos.x, 5.0f + float(i));
        EXPECT_FLOAT_EQ(intoB[0][i].pos.x, 5.0f + float(i));
    }
}

} // namespace
