/*
 * Checks single key tracks for floats and points: how they evaluate between keys, when recording
 * adds a key, and how keys are inserted, moved, scaled, reversed, removed and archived. A track
 * reads and writes its value through a target pointer, so the helpers set the target and then
 * record, or overwrite it and then evaluate. Many tests value a key by its time, which lets them
 * tell which key survived when two met on a frame. The tests for grouped moves and inserts run a
 * second track through single steps and require the same end state.
 */
#include "archive_bytes.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/point_key_track.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records the target at each frame as a key, the way a figure edit does.
void RecordPoint(CPointKeyTrack& track, CFPoint& target, int frame, CFPoint value) {
    // The track takes the value from its target, so the target has to be set before the call.
    target = value;
    track.Apply(frame, KeyMode::Record);
}
void RecordFloat(CFloatKeyTrack& track, float& target, int frame, float value) {
    target = value;
    track.Apply(frame, KeyMode::Record);
}

// Lists the times in index order, so one comparison covers order, count and merged keys.
std::vector<int> Times(const CKeyTrack& track) {
    std::vector<int> times;
    for (int i = 0; i < track.GetKeyCount(); ++i)
        times.push_back(track.GetKey(i)->GetTime());
    return times;
}

// Paired with the times, the values tell which of several keys on one frame was kept.
std::vector<float> FloatValues(const CFloatKeyTrack& track) {
    std::vector<float> values;
    for (int i = 0; i < track.GetKeyCount(); ++i)
        values.push_back(track.GetTypedKey(i)->value.value);
    return values;
}

CFPoint EvaluatePoint(CPointKeyTrack& track, int frame) {
    // The target is filled with -999 first, so a track that writes nothing returns the marker
    // instead of a stale value that might look right. The evaluated result stays in the caller's
    // variable afterwards.
    CFPoint* target = track.GetTarget();
    *target = CFPoint(-999, -999);
    track.Apply(frame, KeyMode::Evaluate);
    return *target;
}

float EvaluateFloat(CFloatKeyTrack& track, int frame) {
    // Same marker as for points: an evaluation that writes nothing comes back as -999.
    float* target = track.GetTarget();
    *target = -999;
    track.Apply(frame, KeyMode::Evaluate);
    return *target;
}

void Load(CKeyTrack& track, const std::vector<uint8_t>& bytes, bool expectOk = true) {
    // Tests of damaged data pass false, so the failure itself is checked and not just the keys
    // left behind.
    EXPECT_EQ(LoadRecord(track, bytes), expectOk);
}

// A float key record without control points: time, value, nodeMode, selected.
void PutBareFloatKey(std::vector<uint8_t>& b, int time, float value) {
    // Four 4-byte fields make 16 bytes. This layout fits only a track built with the control point
    // flag at 0.
    AppendInt32(b, time);
    AppendFloat32(b, value);
    AppendInt32(b, 0);
    AppendInt32(b, 0);
}

TEST(KeyTrack, EmptyTrackLeavesTheTargetAlone) {
    float angle = 7;
    CFloatKeyTrack track(&angle);
    // The result 0 tells the caller that nothing was applied, and the target keeps its 7.
    EXPECT_EQ(track.Apply(3, KeyMode::Evaluate), 0);
    EXPECT_EQ(angle, 7);
    EXPECT_EQ(track.GetKey(0), nullptr);
    // Indexes on both sides of the range give null, so looking up a missing key is harmless.
    EXPECT_EQ(track.GetKey(-1), nullptr);
}

TEST(KeyTrack, HoldsTheNearestKeyOutsideItsKeysAndInterpolatesBetween) {
    CFPoint pos;
    CPointKeyTrack track(&pos);
    RecordPoint(track, pos, 10, CFPoint(0, 0));
    RecordPoint(track, pos, 20, CFPoint(100, 40));
    ASSERT_EQ(Times(track), (std::vector<int>{10, 20}));
    struct Case {
        int frame;
        CFPoint expected;
    };
    // Frame 12 is two tenths of the way from 10 to 20, so (100, 40) gives (20, 8). Frames outside
    // 10 to 20 hold the end keys, even a very distant one.
    for (const Case c : {Case{5, {0, 0}}, Case{10, {0, 0}}, Case{12, {20, 8}}, Case{15, {50, 20}},
                         Case{20, {100, 40}}, Case{25, {100, 40}}, Case{-1000000, {0, 0}}}) {
        const CFPoint p = EvaluatePoint(track, c.frame);
        EXPECT_NEAR(p.x, c.expected.x, 1e-4) << c.frame;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.frame;
    }
}

TEST(KeyTrack, StraightPositionSegmentIsLinearInTime) {
    CFPoint pos;
    CPointKeyTrack track(&pos);
    RecordPoint(track, pos, 0, CFPoint(0, 0));
    RecordPoint(track, pos, 10, CFPoint(100, 0));
    // The comparison is exact: on a straight segment with untouched handles the midpoint may not
    // pick up even a rounding error.
    EXPECT_EQ(EvaluatePoint(track, 5), CFPoint(50, 0));
}

// Length of a cubic from 0 to t, summed over fine steps in double.
double CurveLength(const CFPoint* p, double t) {
    const int steps = 20000;
    double length = 0;
    // The sum of short chords approaches the arc length from below; 20000 steps keep the gap far
    // under the 1 % tolerance used by the caller.
    CFPoint prev = p[0];
    for (int i = 1; i <= steps; ++i) {
        // The product t * i is already a double when it is divided by steps, so no integer
        // division truncates it.
        const CFPoint q = BezierPointAt(p, float(t * i / steps));
        length += std::hypot(double(q.x) - prev.x, double(q.y) - prev.y);
        prev = q;
    }
    return length;
}

TEST(KeyTrack, CurvedPositionSegmentIsTravelledAtConstantSpeed) {
    CFPoint pos;
    CPointKeyTrack track(&pos);
    RecordPoint(track, pos, 0, CFPoint(0, 0));
    RecordPoint(track, pos, 20, CFPoint(300, 0));
    // Pull the handles into a lopsided arch: equal parameter steps would
    // cover very unequal lengths.
    track.GetTypedKey(0)->controlPoints[1].point = CFPoint(0, 250);
    track.GetTypedKey(1)->controlPoints[0].point = CFPoint(60, 200);
    // The curve runs from the first key's value through its control point 1 and the second key's
    // control point 0 to the second key's value. The outer two handles take no part.
    const CFPoint curve[4] = {CFPoint(0, 0), CFPoint(0, 250), CFPoint(60, 200), CFPoint(300, 0)};
    const double total = CurveLength(curve, 1.0);

    std::vector<CFPoint> points;
    for (int frame = 0; frame <= 20; ++frame)
        points.push_back(EvaluatePoint(track, frame));
    EXPECT_EQ(points.front(), CFPoint(0, 0));
    EXPECT_EQ(points.back(), CFPoint(300, 0));
    // Frame 10 sits at half the curve's length.
    const float s = FindBezierParamNearPoint(points[10], curve, 0.05f, 0, 1);
    // A negative parameter means that the point was not found near the curve, and the length up to
    // it would be meaningless.
    ASSERT_GE(s, 0.0f) << "frame 10 is off the curve";
    // Half the time has to give half the length, which differs from the curve's point at parameter
    // 0.5 on a lopsided arch.
    EXPECT_NEAR(CurveLength(curve, s), total / 2, total * 0.01);
    // Every frame covers the same chord within a few percent.
    const double step = total / 20;
    for (int frame = 1; frame <= 20; ++frame) {
        const double chord = std::hypot(double(points[frame].x) - points[frame - 1].x,
                                        double(points[frame].y) - points[frame - 1].y);
        // A chord is a little shorter than the arc it spans, and more so where the arch bends,
        // hence the 3 % allowance.
        EXPECT_NEAR(chord, step, step * 0.03) << "frame " << frame;
    }
}

TEST(KeyTrack, HandlesMovedOnlyInTimeStillInterpolateLinearly) {
    float value = 0;
    CFloatKeyTrack track(&value);
    RecordFloat(track, value, 0, 0);
    RecordFloat(track, value, 10, 1);
    // The handle keeps the key's value of 0 and moves from frame 0 to frame 8. Solving the curve
    // with it would bend the timing, but the expected 0.5 is the plain linear value.
    track.GetTypedKey(0)->controlPoints[1].time = 8;
    EXPECT_EQ(EvaluateFloat(track, 5), 0.5f);
}

TEST(KeyTrack, UntouchedAngleHandlesInterpolateLinearly) {
    float angle = 0;
    CFloatKeyTrack track(&angle);
    RecordFloat(track, angle, 0, 0);
    RecordFloat(track, angle, 10, 90);
    EXPECT_EQ(EvaluateFloat(track, 5), 45);
    // Three tenths of 90 is 27. A cubic eased by handles lying on its ends would give 0.216 of the
    // way, about 19.
    EXPECT_NEAR(EvaluateFloat(track, 3), 27, 1e-5);
}

TEST(KeyTrack, EditedFloatHandlesFollowTheBezierInTheFrameValuePlane) {
    float opacity = 0;
    CFloatKeyTrack track(&opacity);
    RecordFloat(track, opacity, 0, 0);
    RecordFloat(track, opacity, 10, 1);
    // A handle pulled below the first key: the curve dips before it rises.
    CFloatKey& first = *track.GetTypedKey(0);
    first.controlPoints[1].time = 4;
    first.controlPoints[1].value = -0.5f;
    // The second key's handle was not touched, so it lies on its key and (10, 1) appears twice.
    const CFPoint curve[4] = {CFPoint(0, 0), CFPoint(4, -0.5f), CFPoint(10, 1), CFPoint(10, 1)};
    for (int frame : {2, 5, 9}) {
        // x(t) rises with t: bisect it for the frame in double.
        double lo = 0, hi = 1;
        // Sixty halvings narrow the interval far below float precision. Bisection works because
        // the control points' frames 0, 4, 10 and 10 never fall, so a frame belongs to one
        // parameter.
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (BezierPointAt(curve, float(mid)).x < frame ? lo : hi) = mid;
        }
        const float expected = BezierPointAt(curve, float(lo)).y;
        EXPECT_NEAR(EvaluateFloat(track, frame), expected, 2e-3) << frame;
    }
    // At frame 2 the low handle still outweighs the rise to 1, and the value is about -0.1. A
    // result clamped between the two key values would fail here.
    EXPECT_LT(EvaluateFloat(track, 2), 0.0f);
}

TEST(KeyTrack, RecordingTheSameValueAgainAddsNoKey) {
    float angle = 30;
    CFloatKeyTrack track(&angle);
    EXPECT_EQ(track.Apply(5, KeyMode::Record), 1); // an empty track takes any value
    // After its last key the track already answers 30 at frame 12, so recording 30 would change
    // nothing and is skipped.
    EXPECT_EQ(track.Apply(12, KeyMode::Record), 0);
    EXPECT_EQ(track.GetKeyCount(), 1);
    angle = 31;
    EXPECT_EQ(track.Apply(12, KeyMode::Record), 1);
    EXPECT_EQ(Times(track), (std::vector<int>{5, 12}));
    // Before the first and after the last key the nearest key answers.
    angle = 30;
    EXPECT_EQ(track.Apply(0, KeyMode::Record), 0);
    angle = 31;
    EXPECT_EQ(track.Apply(40, KeyMode::Record), 0);
    EXPECT_EQ(track.GetKeyCount(), 2);
}

TEST(KeyTrack, RecordingTheInterpolatedValueBetweenKeysAddsNoKey) {
    CFPoint pos;
    CPointKeyTrack track(&pos);
    RecordPoint(track, pos, 0, CFPoint(0, 0));
    RecordPoint(track, pos, 10, CFPoint(100, 50));
    // Evaluating leaves (40, 20) in the target, four tenths of (100, 50), which is the value the
    // track already gives at frame 4.
    pos = EvaluatePoint(track, 4);
    EXPECT_EQ(track.Apply(4, KeyMode::Record), 0);
    EXPECT_EQ(track.GetKeyCount(), 2);
    // One unit off the interpolated value is enough to make recording add a key between the two.
    pos.x += 1;
    EXPECT_EQ(track.Apply(4, KeyMode::Record), 1);
    EXPECT_EQ(Times(track), (std::vector<int>{0, 4, 10}));
}

TEST(KeyTrack, RecordingOnAKeyOverwritesItAndMovesItsHandles) {
    CFPoint pos;
    CPointKeyTrack track(&pos);
    RecordPoint(track, pos, 0, CFPoint(0, 0));
    RecordPoint(track, pos, 10, CFPoint(100, 0));
    CPointKey& key = *track.GetTypedKey(1);
    key.controlPoints[0].point = CFPoint(80, 10);
    key.controlPoints[1].point = CFPoint(120, -10);
    // The value moves by (10, 5), and both handles move with it: (80, 10) becomes (90, 15) and
    // (120, -10) becomes (130, -5).
    RecordPoint(track, pos, 10, CFPoint(110, 5));
    ASSERT_EQ(track.GetKeyCount(), 2);
    // The key object is changed in place, so pointers and references to it stay valid across a
    // recording on its frame.
    EXPECT_EQ(track.GetTypedKey(1), &key);
    EXPECT_EQ(key.value.point, CFPoint(110, 5));
    EXPECT_EQ(key.controlPoints[0].point, CFPoint(90, 15));
    EXPECT_EQ(key.controlPoints[1].point, CFPoint(130, -5));
}

// Handles that were never edited lie exactly on their key, however the
// value rounds, so the segments between recorded keys stay straight lines
// travelled at an even pace; a first recording and a re-recording on the key
// both keep them there.
TEST(KeyTrack, RecordedValuesKeepUntouchedHandlesExactlyOnTheKey) {
    struct Case {
        CFPoint first, second, again;
    };
    // With floats, adding the difference between the new and the old value can miss the new value
    // by a rounding step. The mixed sizes here would show a handle that was shifted that way and
    // no longer equals its key.
    const Case cases[] = {
        {{121.134f, 62.151f}, {175.943f, 115.139f}, {130.77f, 0.3f}},
        {{0.1f, -0.7f}, {1e-3f, 333.33f}, {-12345.678f, 9.87654f}},
        {{1e7f + 3, -2.2e-5f}, {-0.333f, 77.7f}, {199.99f, 200.01f}},
    };
    for (const Case& c : cases) {
        CFPoint pos;
        CPointKeyTrack points(&pos);
        float angle = 0;
        CFloatKeyTrack floats(&angle);
        RecordPoint(points, pos, 0, c.first);
        RecordPoint(points, pos, 5, c.second);
        RecordFloat(floats, angle, 0, c.first.x);
        RecordFloat(floats, angle, 5, c.second.y);
        // Frame 5 already holds a key, so this takes the overwriting path and the count stays at
        // two.
        RecordPoint(points, pos, 5, c.again);
        RecordFloat(floats, angle, 5, c.again.y);
        ASSERT_EQ(points.GetKeyCount(), 2);
        ASSERT_EQ(floats.GetKeyCount(), 2);
        for (int i = 0; i < 2; ++i) {
            const CPointKey& p = *points.GetTypedKey(i);
            EXPECT_EQ(p.controlPoints[0].point, p.value.point) << c.first.x << " key " << i;
            EXPECT_EQ(p.controlPoints[1].point, p.value.point) << c.first.x << " key " << i;
            const CFloatKey& f = *floats.GetTypedKey(i);
            EXPECT_EQ(f.controlPoints[0].value, f.value.value) << c.first.x << " key " << i;
            EXPECT_EQ(f.controlPoints[1].value, f.value.value) << c.first.x << " key " << i;
        }
        // A fifth of the time is a fifth of the way, not the eased 10.4 %.
        const CFPoint at1 = EvaluatePoint(points, 1);
        // Untouched handles lie on the ends, where a plain cubic follows 3t² - 2t³: at t = 0.2
        // that is 0.12 - 0.016 = 0.104. The expected value uses a straight 0.2 instead.
        const double ex = c.first.x + (double(c.again.x) - c.first.x) / 5;
        const double ey = c.first.y + (double(c.again.y) - c.first.y) / 5;
        // The allowance grows with the value. In the third case x is near 8 million, where
        // neighbouring floats are 0.5 apart, so a fixed 0.001 couldn't be met.
        EXPECT_NEAR(at1.x, ex, 1e-6 * std::max(1.0, std::fabs(ex)) + 1e-3) << c.first.x;
        EXPECT_NEAR(at1.y, ey, 1e-6 * std::max(1.0, std::fabs(ey)) + 1e-3) << c.first.x;
    }
}

TEST(KeyTrack, NewKeysCarryTheTracksControlPointFlagAndHandlesOnTheirValue) {
    float value = 3;
    // The second constructor argument is the control point flag, which the track copies into the
    // keys it makes.
    CFloatKeyTrack with(&value, 1), without(&value, 0);
    with.Apply(4, KeyMode::Record);
    without.Apply(4, KeyMode::Record);
    EXPECT_EQ(with.GetKey(0)->hasControlPoints, 1);
    EXPECT_EQ(without.GetKey(0)->hasControlPoints, 0);
    const CFloatKey& key = *with.GetTypedKey(0);
    EXPECT_EQ(key.controlPoints[0].value, 3);
    EXPECT_EQ(key.controlPoints[1].value, 3);
    // The handles take the key's frame as well as its value, so a new key has no pull in either
    // direction.
    EXPECT_EQ(key.controlPoints[0].time, 4);
    EXPECT_EQ(key.controlPoints[1].time, 4);
}

TEST(KeyTrack, DisabledTrackNeitherEvaluatesNorRecords) {
    float value = 1;
    CFloatKeyTrack track(&value);
    track.Apply(0, KeyMode::Record);
    track.SetEnabled(0);
    // The new value would earn a key on an enabled track, so the refusal below comes from the
    // disabled state alone.
    value = 2;
    EXPECT_EQ(track.Apply(5, KeyMode::Record), 0);
    EXPECT_EQ(track.Apply(0, KeyMode::Evaluate), 0);
    // Evaluating frame 0 would have brought back the recorded 1; the 2 shows that the target was
    // not written.
    EXPECT_EQ(value, 2);
    EXPECT_EQ(track.GetKeyCount(), 1);
    track.SetEnabled(1);
    // Disabling kept the key, so evaluation works again as soon as the track is enabled.
    EXPECT_EQ(track.Apply(0, KeyMode::Evaluate), 1);
    EXPECT_EQ(value, 1);
}

TEST(KeyTrack, TrackWithoutTargetDoesNothing) {
    // Without a target there is no value to read, so recording returns 0 and adding a key returns
    // null.
    CFloatKeyTrack track;
    EXPECT_EQ(track.Apply(0, KeyMode::Record), 0);
    EXPECT_EQ(track.AddKeyAt(0), nullptr);
    EXPECT_EQ(track.GetKeyCount(), 0);
}

TEST(KeyTrack, AddKeyAtAlwaysInserts) {
    float value = 5;
    CFloatKeyTrack track(&value);
    track.AddKeyAt(0);
    // The value is still 5, which recording would skip as unchanged. Adding a key directly makes
    // no such test.
    CKeyItem* key = track.AddKeyAt(10);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(track.GetKey(1), key);
    EXPECT_EQ(Times(track), (std::vector<int>{0, 10}));
}

TEST(KeyTrack, InsertKeyKeepsTimeOrderAndReplacesAKeyAtTheSameTime) {
    float value = 0;
    CFloatKeyTrack track(&value);
    // The order makes the insertions fall into an empty track, before the first key, between two
    // keys and after the last.
    for (int time : {20, 0, 10, 30}) {
        auto key = std::make_unique<CFloatKey>();
        key->SetTime(time);
        key->value.value = float(time);
        track.InsertKey(std::move(key));
    }
    EXPECT_EQ(Times(track), (std::vector<int>{0, 10, 20, 30}));
    auto replacement = std::make_unique<CFloatKey>();
    replacement->SetTime(10);
    replacement->value.value = -1;
    CKeyItem* inserted = track.InsertKey(std::move(replacement));
    // The returned pointer is the key now held by the track; the key it displaced is gone, so
    // older pointers to that one must not be used.
    EXPECT_EQ(track.GetKey(1), inserted);
    EXPECT_EQ(FloatValues(track), (std::vector<float>{0, -1, 20, 30}));
}

TEST(KeyTrack, InsertKeyRefusesAKeyOfAnotherKind) {
    float value = 0;
    CFloatKeyTrack track(&value);
    // A float track holds float keys, and its typed access relies on that. A point key is refused
    // with null, as is a null pointer.
    EXPECT_EQ(track.InsertKey(std::make_unique<CPointKey>()), nullptr);
    EXPECT_EQ(track.InsertKey(nullptr), nullptr);
    EXPECT_EQ(track.GetKeyCount(), 0);
}

// Builds a float track with keys at the times, each valued as its time.
void FillFloatTrack(CFloatKeyTrack& track, std::initializer_list<int> times) {
    // The target is left at the last time in the list, so a test that watches it has to set it
    // again afterwards.
    float* target = track.GetTarget();
    for (int t : times) {
        *target = float(t);
        track.AddKeyAt(t);
    }
}

TEST(KeyTrack, ShiftAndScaleMoveEveryKeyAndMergeKeysThatMeet) {
    struct Case {
        std::vector<int> times;
        // Chooses the operation: a shift uses the delta and ignores the factor, a scale does the
        // reverse.
        bool shift;
        int delta;
        float factor;
        std::vector<int> expectedTimes;
        std::vector<float> expectedValues; // the keys that stay, by their old times
    };
    // Shifting stops at frame 0: {2, 5, 10} by -6 gives 0, 0 and 4, and the later of the two
    // meeting keys stays, the one valued 5. Scaling drops the fraction, so 3 and 7 halved give 1
    // and 3. It doesn't stop at 0: a factor of -1 turns {1, 4} into {-4, -1} and the keys change
    // order. A factor of 0 brings them all to frame 0, where the last one stays.
    const std::vector<Case> cases = {
        {{10, 30}, true, -20, 0, {0, 10}, {10, 30}}, {{5, 10}, true, -20, 0, {0}, {10}},
        {{2, 5, 10}, true, -6, 0, {0, 4}, {5, 10}},  {{3, 7}, false, 0, 0.5f, {1, 3}, {3, 7}},
        {{2, 3, 8}, false, 0, 0.5f, {1, 4}, {3, 8}}, {{1, 4}, false, 0, -1.0f, {-4, -1}, {4, 1}},
        {{1, 4}, false, 0, 0.0f, {0}, {4}},
    };
    for (const Case& c : cases) {
        float value = 0;
        CFloatKeyTrack track(&value);
        for (int t : c.times) {
            value = float(t);
            track.AddKeyAt(t);
        }
        if (c.shift)
            track.ShiftKeys(c.delta);
        else
            track.ScaleKeys(c.factor);
        EXPECT_EQ(Times(track), c.expectedTimes) << c.delta << " " << c.factor;
        EXPECT_EQ(FloatValues(track), c.expectedValues) << c.delta << " " << c.factor;
    }
}

TEST(KeyTrack, ReverseMirrorsTimesAboutTheLatestKey) {
    float value = 0;
    CFloatKeyTrack track(&value);
    FillFloatTrack(track, {10, 20, 50});
    // The new time is the latest time minus the old one: 50 - 50 = 0, 50 - 20 = 30 and 50 - 10 =
    // 40. The empty stretch before the first key is not kept.
    track.ReverseKeys();
    EXPECT_EQ(Times(track), (std::vector<int>{0, 30, 40}));
    EXPECT_EQ(FloatValues(track), (std::vector<float>{50, 20, 10}));
    const CFloatKey& first = *track.GetTypedKey(0);
    // Control points have times of their own, which must be mirrored with the key; a handle left
    // at 50 would distort the first segment.
    EXPECT_EQ(first.controlPoints[0].time, 0);
    EXPECT_EQ(first.controlPoints[1].time, 0);

    CFloatKeyTrack empty(&value);
    // With no keys there is no latest time to mirror about, and the call has to cope with that.
    empty.ReverseKeys();
    EXPECT_EQ(empty.GetKeyCount(), 0);
}

TEST(KeyTrack, RemoveSelectedKeysKeepsTheOthersAndAppliesALoneSurvivor) {
    float value = 0;
    CFloatKeyTrack track(&value);
    FillFloatTrack(track, {0, 10, 20, 30});
    track.GetKey(1)->selected = 1;
    track.GetKey(3)->selected = 1;
    // A value that no key holds, so a write by the removal would be noticed.
    value = -5;
    track.RemoveSelectedKeys();
    EXPECT_EQ(Times(track), (std::vector<int>{0, 20}));
    EXPECT_EQ(value, -5); // two keys left: the target is not touched
    // Removing this key leaves one, and a lone key answers the same at any frame, so its value 20
    // goes straight to the target.
    track.GetKey(0)->selected = 1;
    track.RemoveSelectedKeys();
    EXPECT_EQ(Times(track), (std::vector<int>{20}));
    EXPECT_EQ(value, 20);
}

TEST(KeyTrack, MoveKeyReinsertsAndReplacesTheKeyAtItsNewTime) {
    float value = 0;
    CFloatKeyTrack track(&value);
    FillFloatTrack(track, {0, 10, 20});
    // The argument is an offset, not a destination; it matches the new time here just because the
    // key starts at 0.
    track.MoveKey(track.GetKey(0), 15);
    EXPECT_EQ(Times(track), (std::vector<int>{10, 15, 20}));
    // Index 1 is now the key moved to 15. Adding 5 brings it onto 20, where it replaces the key
    // there and keeps its own value of 0.
    track.MoveKey(track.GetKey(1), 5);
    EXPECT_EQ(Times(track), (std::vector<int>{10, 20}));
    EXPECT_EQ(FloatValues(track), (std::vector<float>{10, 0}));

    CFloatKeyTrack other(&value);
    FillFloatTrack(other, {3});
    // A key that belongs to another track is ignored, and both tracks stay as they were.
    track.MoveKey(other.GetKey(0), 1);
    EXPECT_EQ(Times(track), (std::vector<int>{10, 20}));
    EXPECT_EQ(Times(other), (std::vector<int>{3}));
}

// Moving the selected keys together ends as moving them one by one, the
// key nearest the direction of travel first: keys landing on unselected
// ones replace them, and keys meeting at frame 0 leave the last moved.
TEST(KeyTrack, MovingTheSelectedKeysTogetherEndsAsMovingThemOneByOne) {
    struct CMoveCase {
        std::vector<int> times;
        std::vector<int> selected; // indices
        int delta;
    };
    // In the second case 11 goes to 12 first and replaces the unselected key, then 10 goes to 11.
    // In the fourth, 30, 11 and 0 end at 48, 29 and 18, jumping over 10 and 12. In the sixth, 4, 6
    // and 9 arrive at frame 0 in that order, so the key valued 9 stays beside the one at 2.
    const CMoveCase cases[] = {
        {{0, 10, 20, 30}, {1, 2}, 5},
        {{0, 10, 11, 12, 30}, {1, 2}, 1},     // lands on the unselected 12
        {{0, 10, 11, 12, 30}, {2, 3}, -2},    // lands on the unselected 10
        {{0, 10, 11, 12, 30}, {0, 2, 4}, 18}, // past unselected keys
        {{2, 4, 6, 9}, {0, 1, 2}, -5},        // three meet at frame 0
        {{2, 4, 6, 9}, {1, 2, 3}, -100},      // all but 2 clamp onto frame 0
        {{5, 6}, {0, 1}, 0},
    };
    for (const CMoveCase& c : cases) {
        float value = 0;
        // Both tracks share one target. That does no harm, as a key copies the value when it is
        // added and the two are then compared by their keys.
        CFloatKeyTrack together(&value), oneByOne(&value);
        for (CFloatKeyTrack* track : {&together, &oneByOne}) {
            for (int t : c.times) {
                value = float(t);
                track->AddKeyAt(t);
            }
            for (int i : c.selected)
                track->GetKey(i)->selected = 1;
        }
        together.MoveSelectedKeys(c.delta);
        // The pointers are gathered before any move, because reinserting a key changes the indices
        // of the others.
        std::vector<CKeyItem*> moving;
        for (int i : c.selected)
            moving.push_back(oneByOne.GetKey(i));
        // When moving later, the last key has to go first. With 10 and 11 moved by 1, starting at
        // 10 would replace the key at 11 before its own move and leave its pointer dangling.
        if (c.delta > 0)
            std::reverse(moving.begin(), moving.end());
        for (CKeyItem* key : moving)
            oneByOne.MoveKey(key, c.delta);
        const std::string name = "delta " + std::to_string(c.delta);
        EXPECT_EQ(Times(together), Times(oneByOne)) << name;
        EXPECT_EQ(FloatValues(together), FloatValues(oneByOne)) << name;
        // The selection has to match as well, so a moved key that replaces an unselected one stays
        // selected.
        for (int i = 0; i < together.GetKeyCount(); ++i)
            EXPECT_EQ(together.GetKey(i)->selected, oneByOne.GetKey(i)->selected) << name;
    }
}

// Inserting keys together ends as inserting them one by one: a key
// replaces the track's key at its time, of given keys on one frame the last
// stays, and keys of another kind are dropped.
TEST(KeyTrack, InsertingKeysTogetherEndsAsInsertingThemOneByOne) {
    struct CInsertCase {
        std::vector<int> times;    // the track's keys
        std::vector<int> inserted; // in insertion order
    };
    const CInsertCase cases[] = {
        {{}, {5}},
        {{}, {30, 10, 20}},
        {{0, 10, 20}, {10}},                 // replaces
        {{0, 10, 20}, {15, 15, 15}},         // the last of three stays
        {{0, 10, 20}, {25, 0, 5, 20, 5, 0}}, // before, between, after, on
        {{10, 20}, {}},
    };
    for (const CInsertCase& c : cases) {
        float value = 0;
        CFloatKeyTrack together(&value), oneByOne(&value);
        for (CFloatKeyTrack* track : {&together, &oneByOne}) {
            for (int t : c.times) {
                // The track's own keys hold zero or negative values and the inserted ones hold 100
                // and up, so a replaced key is easy to tell from one that was kept.
                value = float(-t);
                track->AddKeyAt(t);
            }
        }
        std::vector<std::unique_ptr<CKeyItem>> keys;
        for (size_t i = 0; i < c.inserted.size(); ++i) {
            auto key = std::make_unique<CFloatKey>();
            key->SetTime(c.inserted[i]);
            key->value.value = float(100 + i);
            key->selected = 1;
            // The single-step track gets a copy, since the original is about to be handed over to
            // the list and a key has one owner.
            oneByOne.InsertKey(key->Clone());
            keys.push_back(std::move(key));
        }
        // The point key travels in the same list as the float keys; it has to be dropped without
        // stopping the others from being inserted.
        keys.push_back(std::make_unique<CPointKey>()); // another kind
        oneByOne.InsertKey(std::make_unique<CPointKey>());
        together.InsertKeys(std::move(keys));
        const std::string name = "case " + std::to_string(&c - cases);
        EXPECT_EQ(Times(together), Times(oneByOne)) << name;
        EXPECT_EQ(FloatValues(together), FloatValues(oneByOne)) << name;
        for (int i = 0; i < together.GetKeyCount(); ++i)
            EXPECT_EQ(together.GetKey(i)->selected, oneByOne.GetKey(i)->selected) << name;
    }
}

// The motion path follows keys inserted together.
TEST(KeyTrack, InsertingKeysTogetherRebuildsTheMotionPath) {
    CFPoint position;
    CBezierPath together, oneByOne;
    CMotionPathTrack a(&position), b(&position);
    // The tracks have separate paths, so the nodes that one rebuilds can't hide a missed rebuild
    // by the other.
    a.SetPath(&together);
    b.SetPath(&oneByOne);
    for (CMotionPathTrack* track : {&a, &b}) {
        position = CFPoint(1, 2);
        track->AddKeyAt(0);
        position = CFPoint(7, 3);
        track->AddKeyAt(40);
    }
    std::vector<std::unique_ptr<CKeyItem>> keys;
    // Frame 20 falls between the keys, 60 after them and 40 on an existing one, so the paths end
    // with four nodes, for 0, 20, 40 and 60.
    for (int t : {20, 60, 40}) {
        auto key = std::make_unique<CPointKey>();
        // The flag is set by hand because this key isn't made by the track, which would otherwise
        // pass on its own.
        key->hasControlPoints = 1;
        key->SetTime(t);
        key->value.point = CFPoint(float(t), float(-t));
        b.InsertKey(key->Clone());
        keys.push_back(std::move(key));
    }
    a.InsertKeys(std::move(keys));
    CBezierNodeArray nodesA, nodesB;
    together.GetRelativeNodes(nodesA);
    oneByOne.GetRelativeNodes(nodesB);
    ASSERT_EQ(nodesA.size(), 4u);
    ASSERT_EQ(nodesB.size(), 4u);
    for (size_t i = 0; i < nodesA.size(); ++i)
        EXPECT_EQ(nodesA[i].anchor, nodesB[i].anchor) << i;
    EXPECT_EQ(together.segmentTimes.size(), oneByOne.segmentTimes.size());
    // The frames spent on the path's segments have to follow the new keys too; matching anchors
    // alone would miss stale timing.
    for (size_t i = 0; i < together.segmentTimes.size(); ++i)
        EXPECT_EQ(together.segmentTimes[i].frames, oneByOne.segmentTimes[i].frames);
}

TEST(KeyTrack, ArchiveRoundTripIsByteExact) {
    CFPoint pos;
    CPointKeyTrack points(&pos);
    RecordPoint(points, pos, 0, CFPoint(1, 2));
    RecordPoint(points, pos, 7, CFPoint(-3, 4.5f));
    points.GetTypedKey(1)->controlPoints[0].point = CFPoint(9, 9);
    // The selected flag and the node mode are set on different keys, so a loader that swapped the
    // two fields or dropped one would give different bytes.
    points.GetKey(1)->selected = 1;
    points.GetKey(0)->nodeMode = 1;
    float angle = 0;
    CFloatKeyTrack floats(&angle, 0);
    RecordFloat(floats, angle, 3, 0.5f);

    const std::vector<uint8_t> pointBytes = StoreRecord(points);
    // A 4-byte count, then two keys of 44 bytes: three records of a time and a point at 12 bytes,
    // and two ints.
    EXPECT_EQ(pointBytes.size(), 4u + 2 * 44);
    const std::vector<uint8_t> floatBytes = StoreRecord(floats);
    std::vector<uint8_t> expected;
    AppendInt32(expected, 1);
    PutBareFloatKey(expected, 3, 0.5f);
    EXPECT_EQ(floatBytes, expected);

    CFPoint pos2;
    CPointKeyTrack points2(&pos2);
    Load(points2, pointBytes);
    EXPECT_EQ(StoreRecord(points2), pointBytes);
    EXPECT_EQ(points2.GetTypedKey(1)->controlPoints[0].point, CFPoint(9, 9));
    EXPECT_EQ(points2.GetKey(1)->selected, 1);
    float angle2 = 0;
    // The bytes don't say whether keys have control points, so the reading track must be built
    // with the same flag as the one that stored them.
    CFloatKeyTrack floats2(&angle2, 0);
    Load(floats2, floatBytes);
    EXPECT_EQ(StoreRecord(floats2), floatBytes);
}

TEST(KeyTrack, LoadingReplacesTheKeys) {
    float value = 0;
    CFloatKeyTrack track(&value, 0);
    // Three keys are in place beforehand, so a load that appended would end with four.
    FillFloatTrack(track, {1, 2, 3});
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 1);
    PutBareFloatKey(bytes, 9, 4);
    Load(track, bytes);
    EXPECT_EQ(Times(track), (std::vector<int>{9}));
}

TEST(KeyTrack, CountBeyondTheBytesLeftFailsBeforeAllocating) {
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 2);
    PutBareFloatKey(bytes, 1, 1); // one 16-byte key where two are promised
    float value = 0;
    CFloatKeyTrack track(&value, 0);
    Load(track, bytes, false);
    // No key is left behind from the failed load, not even the one whose bytes were complete.
    EXPECT_EQ(track.GetKeyCount(), 0);

    std::vector<uint8_t> huge;
    // The largest 32-bit count with no bytes behind it: the count has to be checked against the
    // remaining data before any memory is set aside for it.
    AppendInt32(huge, 0x7FFFFFFF);
    Load(track, huge, false);
    std::vector<uint8_t> negative;
    // A negative count must fail by itself; turned into an unsigned size it would become enormous.
    AppendInt32(negative, -1);
    Load(track, negative, false);
    EXPECT_EQ(track.GetKeyCount(), 0);
}

TEST(KeyTrack, StoredKeysOutOfOrderAreSortedAndMergedOnLoad) {
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 4);
    PutBareFloatKey(bytes, 20, 2);
    PutBareFloatKey(bytes, 5, 1);
    PutBareFloatKey(bytes, 20, 3);
    PutBareFloatKey(bytes, 30, 4);
    float value = 0;
    CFloatKeyTrack track(&value, 0);
    Load(track, bytes);
    // The times 20, 5, 20, 30 come out sorted, and of the two keys at 20 the one stored later
    // stays, the one valued 3. Evaluation and insertion count on one key per frame in rising
    // order.
    EXPECT_EQ(Times(track), (std::vector<int>{5, 20, 30}));
    EXPECT_EQ(FloatValues(track), (std::vector<float>{1, 3, 4}));
}

TEST(KeyTrack, InterpolatingKeysOfAnotherKindGivesNothing) {
    CFloatKeyTrack track;
    const CPointKey p;
    const CFloatKey f;
    // A mismatch on either side gives null, so a caller has to test the result before using it.
    EXPECT_EQ(track.Interpolate(p, f, 0), nullptr);
    EXPECT_EQ(track.Interpolate(f, p, 0), nullptr);
    // Both ends are the same key here, so the segment spans no time at all and a result is still
    // expected.
    ASSERT_NE(track.Interpolate(f, f, 0), nullptr);
}

} // namespace
