/*
 * Checks single keys apart from any track: their defaults, how their times move, how a new value
 * carries the control points along, and the bytes they are stored as. A key joins one value with
 * an incoming control point at index 0 and an outgoing one at index 1, each with its own time. The
 * hasControlPoints flag decides whether the control points are stored and cloned. The flag is not
 * part of the record, so whoever loads a key has to set it beforehand to match the stored bytes.
 */
#include "archive_bytes.h"
#include "figures/animation/key_item.h"
#include "figures/animation/morpher_key_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// SetTime gives the control points the key's time as well, which the record and clone tests rely
// on. The flag stays 0, so the handles set here are neither stored nor cloned until a test raises
// it.
CPointKey MakePointKey(int time, CFPoint p, CFPoint in, CFPoint out) {
    CPointKey key;
    key.SetTime(time);
    key.value.point = p;
    key.controlPoints[0].point = in;
    key.controlPoints[1].point = out;
    return key;
}

TEST(KeyRecords, NewKeysHoldTheDefaults) {
    const CPointKey p;
    EXPECT_EQ(p.value.point, CFPoint(200, 200));
    EXPECT_EQ(p.controlPoints[0].point, CFPoint(200, 200));
    EXPECT_EQ(p.controlPoints[1].point, CFPoint(200, 200));
    EXPECT_EQ(p.selected, 0);
    EXPECT_EQ(p.hasControlPoints, 0);
    EXPECT_EQ(p.nodeMode, 0);
    const CFloatKey f;
    EXPECT_EQ(f.value.value, 0.0f);
    EXPECT_EQ(f.GetTime(), 0);
}

struct TimeCase {
    int value, in, out; // the three times before
    bool shift;         // ShiftTime(amount) or ScaleTime(factor)
    int amount;
    float factor;
    int expectedValue, expectedIn, expectedOut;
};

class KeyTimeCases : public ::testing::TestWithParam<TimeCase> {};

TEST_P(KeyTimeCases, MoveEachOfTheThreeTimes) {
    const TimeCase c = GetParam();
    CFloatKey key;
    key.value.time = c.value;
    key.controlPoints[0].time = c.in;
    key.controlPoints[1].time = c.out;
    if (c.shift)
        key.ShiftTime(c.amount);
    else
        key.ScaleTime(c.factor);
    EXPECT_EQ(key.value.time, c.expectedValue);
    // GetTime has to agree with the time in the value, which was set directly here and not through
    // SetTime.
    EXPECT_EQ(key.GetTime(), c.expectedValue);
    EXPECT_EQ(key.controlPoints[0].time, c.expectedIn);
    EXPECT_EQ(key.controlPoints[1].time, c.expectedOut);
}

constexpr int kMax = std::numeric_limits<int32_t>::max();
constexpr int kMin = std::numeric_limits<int32_t>::min();

// Results are held within 0 and kMax: 3 shifted by -5 gives 0, kMax plus kMin would be -1 and
// gives 0, and 2^30 times 8 gives kMax. Scaling drops the fraction, so 3 * 1.5 = 4.5 becomes 4 and
// 7 * 0.5 = 3.5 becomes 3. A NaN factor gives 0.
INSTANTIATE_TEST_SUITE_P(
    Times, KeyTimeCases,
    ::testing::Values(
        TimeCase{3, 3, 10, true, -5, 0, 0, 0, 5}, TimeCase{3, 1, 8, true, 4, 0, 7, 5, 12},
        TimeCase{3, 3, 3, false, 0, 1.5f, 4, 4, 4}, TimeCase{7, 7, 7, false, 0, 0.5f, 3, 3, 3},
        TimeCase{kMax, kMax - 1, 0, true, kMax, 0, kMax, kMax, kMax},
        TimeCase{kMax, 1, 0, true, kMin, 0, 0, 0, 0},
        TimeCase{1 << 30, 1, 0, false, 0, 8.0f, kMax, 8, 0},
        TimeCase{5, 5, 5, false, 0, std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}));

TEST(KeyRecords, CaptureMovesTheControlPointsByTheChange) {
    CPointKeyValue value;
    value.point = CFPoint(10, 10);
    CPointKeyValue control[2];
    control[0].point = CFPoint(0, 0);
    control[1].point = CFPoint(20, 20);
    // The value moves by (40, 50), and both handles move by the same amount, so the shape around
    // the key is kept: (0, 0) becomes (40, 50) and (20, 20) becomes (60, 70).
    value.CaptureFrom(CFPoint(50, 60), control);
    EXPECT_EQ(value.point, CFPoint(50, 60));
    EXPECT_EQ(control[0].point, CFPoint(40, 50));
    EXPECT_EQ(control[1].point, CFPoint(60, 70));

    CFloatKeyValue f;
    f.value = 1.5f;
    CFloatKeyValue fc[2];
    fc[0].value = 1.0f;
    fc[1].value = 3.0f;
    // The change is 4 - 1.5 = 2.5, taking the handles from 1 to 3.5 and from 3 to 5.5.
    f.CaptureFrom(4.0f, fc);
    EXPECT_EQ(f.value, 4.0f);
    EXPECT_EQ(fc[0].value, 3.5f);
    EXPECT_EQ(fc[1].value, 5.5f);

    // Without control points only the value changes.
    f.CaptureFrom(-2.0f, nullptr);
    EXPECT_EQ(f.value, -2.0f);
}

TEST(KeyRecords, ValuesCompareTheirPayloadExactlyAndOnlyWithTheirOwnKind) {
    CPointKeyValue a, b;
    a.time = 1;
    b.time = 9;
    EXPECT_TRUE(a.IsEqual(b)); // times are not compared
    // The next float above 200, the smallest possible difference, shows that the comparison has no
    // tolerance.
    b.point.x = std::nextafter(200.0f, 300.0f);
    EXPECT_FALSE(a.IsEqual(b));
    CFloatKeyValue f, g;
    g.value = 1e-30f;
    EXPECT_FALSE(f.IsEqual(g));
    // Comparing values of different kinds must answer false in both directions.
    EXPECT_FALSE(f.IsEqual(a));
    EXPECT_FALSE(a.IsEqual(f));
}

TEST(KeyRecords, PointKeyRecordHoldsControlPointsOnlyWhenFlagged) {
    CPointKey key = MakePointKey(7, CFPoint(1.5f, -2), CFPoint(3, 4), CFPoint(5, 6));
    key.nodeMode = 1;
    key.selected = 1;

    std::vector<uint8_t> bare;
    AppendInt32(bare, 7);
    AppendFloat32(bare, 1.5f);
    AppendFloat32(bare, -2);
    AppendInt32(bare, 1);
    AppendInt32(bare, 1);
    EXPECT_EQ(StoreRecord(key), bare);
    // Time 4, point 8, nodeMode 4 and selected 4 make 20 bytes. The handles set above leave no
    // trace, and neither does the flag.
    EXPECT_EQ(bare.size(), 4u + 8 + 4 + 4);

    key.hasControlPoints = 1;
    std::vector<uint8_t> full;
    AppendInt32(full, 7);
    AppendFloat32(full, 1.5f);
    AppendFloat32(full, -2);
    AppendInt32(full, 7); // incoming control point
    AppendFloat32(full, 3);
    AppendFloat32(full, 4);
    AppendInt32(full, 7); // outgoing control point
    AppendFloat32(full, 5);
    AppendFloat32(full, 6);
    AppendInt32(full, 1);
    AppendInt32(full, 1);
    EXPECT_EQ(StoreRecord(key), full);
    // Each control point adds its time and two floats, 12 bytes, so the flagged record is 44 bytes
    // long.
    EXPECT_EQ(full.size(), bare.size() + 24);
}

TEST(KeyRecords, FloatKeyRecordRoundTrips) {
    CFloatKey key;
    key.hasControlPoints = 1;
    key.value.time = 4;
    key.value.value = 0.25f;
    key.controlPoints[0].time = 2;
    key.controlPoints[0].value = 0.5f;
    key.controlPoints[1].time = 6;
    key.controlPoints[1].value = -1;
    key.nodeMode = 3;
    const std::vector<uint8_t> bytes = StoreRecord(key);
    // Three pairs of time and value at 8 bytes each, then nodeMode and selected: 32 bytes.
    ASSERT_EQ(bytes.size(), 8u * 3 + 8);

    CFloatKey read;
    // Must be set before loading, because the bytes do not tell whether control points follow.
    // With the flag at 0 the first control point's time would be read as nodeMode.
    read.hasControlPoints = 1;
    ASSERT_TRUE(LoadRecord(read, bytes));
    EXPECT_EQ(read.value.value, 0.25f);
    EXPECT_EQ(read.controlPoints[0].time, 2);
    EXPECT_EQ(read.controlPoints[1].value, -1.0f);
    EXPECT_EQ(read.nodeMode, 3);
    EXPECT_EQ(StoreRecord(read), bytes);
}

TEST(KeyRecords, TruncatedKeyFailsTheArchive) {
    CPointKey key;
    const std::vector<uint8_t> bytes = StoreRecord(key);
    CPointKey read;
    // One byte short cuts into selected, the last field, so even a record that is nearly whole
    // must be refused.
    EXPECT_FALSE(LoadRecord(read, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)));
}

TEST(KeyRecords, CloneCopiesControlPointsOnlyWhenTheyAreArchived) {
    CPointKey key = MakePointKey(12, CFPoint(1, 2), CFPoint(3, 4), CFPoint(5, 6));
    key.selected = 1;
    key.nodeMode = 2;
    // With the flag at 0 the clone's handles keep the defaults of a new key, point (200, 200) and
    // time 0. With it at 1 they are copied, time 12 included.
    for (int flag : {0, 1}) {
        key.hasControlPoints = flag;
        const std::unique_ptr<CKeyItem> copy = key.Clone();
        const auto* c = dynamic_cast<const CPointKey*>(copy.get());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetTime(), 12);
        EXPECT_EQ(c->value.point, CFPoint(1, 2));
        EXPECT_EQ(c->selected, 1);
        EXPECT_EQ(c->nodeMode, 2);
        EXPECT_EQ(c->hasControlPoints, flag);
        EXPECT_EQ(c->controlPoints[0].point, flag ? CFPoint(3, 4) : CFPoint(200, 200));
        EXPECT_EQ(c->controlPoints[1].time, flag ? 12 : 0);
    }
    CFloatKey f;
    f.value.value = 9;
    // Clone returns a base pointer, so the cast checks that the concrete type survives. The
    // temporary copy lives until the end of this statement, long enough for the null check.
    EXPECT_NE(dynamic_cast<CFloatKey*>(f.Clone().get()), nullptr);
}

TEST(KeyRecords, MorpherValuesStartAtFourPercentAndStoreIdThenProgress) {
    CMorpherKeyValues values;
    EXPECT_EQ(values.id, 2);
    EXPECT_EQ(values.progress, 4.0f);
    std::vector<uint8_t> expected;
    AppendInt32(expected, 2);
    AppendFloat32(expected, 4.0f);
    EXPECT_EQ(StoreRecord(values), expected);
    values.progress = 75;
    CMorpherKeyValues read;
    ASSERT_TRUE(LoadRecord(read, StoreRecord(values)));
    EXPECT_EQ(read.progress, 75);
    // A full record is 8 bytes, a 4-byte id and a 4-byte float, so 7 bytes end inside the
    // progress.
    EXPECT_FALSE(LoadRecord(read, std::vector<uint8_t>(7, 0)));
}

} // namespace
