/*
 * Checks how position keys on a motion track, the direction of travel and an editable Bezier path
 * depend on each other. Recording stores the position the track points at under a frame, and a
 * track that has a path refreshes its nodes as keys change. RebuildMotionPath carries keys into
 * nodes and ApplyMotionPath carries nodes back. Nodes are shifted by the pivot and keys are not,
 * so the fixture's pivot of (10, 20) exposes a missing or doubled shift.
 */
#include "figures/animation/motion_path_track.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The track receives the addresses of the other members, so they are declared before it: members
// are destroyed in reverse order, and the track goes first.
struct CMotionFixture {
    CFPoint position{0, 0};
    CFPoint pivot{10, 20};
    CBezierPath path;
    CMotionPathTrack track{&position, &pivot};

    CMotionFixture() { track.SetPath(&path); }
    // Apply reads the position through the pointer given to the track, so it has to be set before
    // the call.
    void Record(int frame, CFPoint p) {
        position = p;
        track.Apply(frame, KeyMode::Record);
    }
};

TEST(MotionPathTrack, DirectionWithoutASegmentIsTheFixedDiagonal) {
    CMotionFixture f;
    // Both an empty track and one with a single key lack a segment, and both give the same
    // diagonal.
    EXPECT_EQ(f.track.GetDirectionAt(0), CFPoint(-1, 1));
    f.Record(5, CFPoint(3, 4));
    EXPECT_EQ(f.track.GetDirectionAt(5), CFPoint(-1, 1));
}

TEST(MotionPathTrack, StraightSegmentsPointAlongTheirChord) {
    struct Case {
        CFPoint from, to;
        CFPoint expected;
    };
    // A chord without x extent gives (0, 1) whether it runs down or up. Other chords give the
    // plain difference, not scaled to unit length: (20, 90) - (50, 50) = (-30, 40).
    for (const Case c : {Case{{0, 0}, {0, 100}, {0, 1}}, Case{{0, 100}, {0, 0}, {0, 1}},
                         Case{{0, 0}, {100, 0}, {100, 0}}, Case{{50, 50}, {20, 90}, {-30, 40}}}) {
        CMotionFixture f;
        f.Record(0, c.from);
        f.Record(10, c.to);
        // Inside the segment, before its first key and after its last.
        for (int frame : {5, -10, 30})
            EXPECT_EQ(f.track.GetDirectionAt(frame), c.expected) << frame;
    }
}

TEST(MotionPathTrack, CurvedSegmentPointsAlongTheMotion) {
    CMotionFixture f;
    f.Record(0, CFPoint(0, 0));
    f.Record(20, CFPoint(200, 0));
    // Control point 1 leaves a key and control point 0 arrives at it. Both hold absolute
    // positions, so this curve is an arch from (0, 0) to (200, 0) by way of y = 150.
    f.track.GetTypedKey(0)->controlPoints[1].point = CFPoint(0, 150);
    f.track.GetTypedKey(1)->controlPoints[0].point = CFPoint(200, 150);
    // The expected direction is the step between the positions one frame before and after. The
    // frames stay within 2 to 18 so that both neighbours lie inside the segment. A cosine above
    // 0.995 allows an angle of about 5.7 degrees.
    for (int frame : {2, 7, 10, 15, 18}) {
        f.track.Apply(frame - 1, KeyMode::Evaluate);
        const CFPoint before = f.position;
        f.track.Apply(frame + 1, KeyMode::Evaluate);
        const CFPoint step = f.position - before;
        const CFPoint d = f.track.GetDirectionAt(frame);
        const float cosine = FPointDot(step, d) / (step.Length() * d.Length());
        EXPECT_GT(cosine, 0.995f) << "frame " << frame;
    }
    // Past the ends the tangent at the nearest key: straight down (y grows)
    // at the first, straight up at the last, up to the length table's
    // resolution.
    const CFPoint start = f.track.GetDirectionAt(-5);
    // The length of the tangent is not fixed, so the ratio tests the slope and the sign of y tests
    // the way it points.
    EXPECT_NEAR(start.x / start.y, 0, 1e-3);
    EXPECT_GT(start.y, 0);
    const CFPoint end = f.track.GetDirectionAt(99);
    EXPECT_NEAR(end.x / end.y, 0, 1e-3);
    EXPECT_LT(end.y, 0);
}

TEST(MotionPathTrack, BezierTangentAndDerivative) {
    // Evenly spaced values change at the constant rate 3. For 0, 0, 1, 1 the derivative is 6t(1 -
    // t), which is 1.5 at one half and 0 at the start.
    EXPECT_FLOAT_EQ(BezierDerivative(0, 1, 2, 3, 0.3f), 3);
    EXPECT_FLOAT_EQ(BezierDerivative(0, 0, 1, 1, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ(BezierDerivative(0, 0, 1, 1, 0), 0);
    const CFPoint curve[4] = {CFPoint(0, 0), CFPoint(0, 10), CFPoint(10, 10), CFPoint(10, 0)};
    EXPECT_EQ(BezierTangentAt(curve, 0), CFPoint(0, 30));
    EXPECT_EQ(BezierTangentAt(curve, 0.5f), CFPoint(15, 0));
    // With both handles on their anchors the result is the chord (4, 5) - (1, 1), not the true
    // derivative, which would be 1.26 times as long at 0.7.
    const CFPoint line[4] = {CFPoint(1, 1), CFPoint(1, 1), CFPoint(4, 5), CFPoint(4, 5)};
    EXPECT_EQ(BezierTangentAt(line, 0.7f), CFPoint(3, 4));
}

TEST(MotionPathTrack, PathShowsTheKeysMovedByThePivot) {
    CMotionFixture f;
    f.Record(0, CFPoint(0, 0));
    f.Record(12, CFPoint(100, 50));
    f.Record(30, CFPoint(40, 80));
    f.track.GetTypedKey(1)->nodeMode = 1;
    f.track.GetTypedKey(1)->controlPoints[0].point = CFPoint(90, 40);
    RebuildMotionPath(f.track, f.path, f.pivot);
    ASSERT_EQ(f.path.GetNodeCount(), 3);
    EXPECT_EQ(f.path.shapeType, kShapeMotionPath);
    const CBezierNode& n = f.path.nodes[1];
    // The key at (100, 50) moves by the pivot to (110, 70). Its untouched outgoing handle still
    // lies on the anchor.
    EXPECT_EQ(n.anchor, CFPoint(110, 70));
    EXPECT_EQ(n.inHandle, CFPoint(100, 60));
    EXPECT_EQ(n.outHandle, CFPoint(110, 70));
    EXPECT_EQ(n.smooth, 1);
    EXPECT_EQ(f.path.nodes[0].smooth, 0);
    ASSERT_EQ(f.path.segmentTimes.size(), 3u);
    // Each entry holds the frames up to the next key, 12 - 0 and 30 - 12; the last key has none
    // after it and gets 0.
    EXPECT_EQ(f.path.segmentTimes[0].frames, 12);
    EXPECT_EQ(f.path.segmentTimes[1].frames, 18);
    EXPECT_EQ(f.path.segmentTimes[2].frames, 0);
    EXPECT_EQ(f.path.segmentTimes[0].values[0], 0.0f);
}

TEST(MotionPathTrack, DraggedPathIsWrittenBackIntoTheKeys) {
    CMotionFixture f;
    f.Record(0, CFPoint(0, 0));
    f.Record(10, CFPoint(100, 0));
    // Recording has already filled the path, so its nodes can be dragged without a rebuild.
    // Writing back subtracts the pivot, (60, 70) - (10, 20) = (50, 50), and leaves the key's time
    // alone.
    f.path.nodes[1].anchor = CFPoint(60, 70);
    f.path.nodes[1].inHandle = CFPoint(50, 60);
    f.path.nodes[1].smooth = 1;
    ApplyMotionPath(f.track, f.path, f.pivot);
    const CPointKey& key = *f.track.GetTypedKey(1);
    EXPECT_EQ(key.value.point, CFPoint(50, 50));
    EXPECT_EQ(key.controlPoints[0].point, CFPoint(40, 40));
    EXPECT_EQ(key.nodeMode, 1);
    EXPECT_EQ(key.GetTime(), 10);
}

TEST(MotionPathTrack, PathShorterThanTheTrackLeavesTheExtraKeysAlone) {
    CMotionFixture f;
    f.Record(0, CFPoint(0, 0));
    f.Record(10, CFPoint(100, 0));
    f.Record(20, CFPoint(100, 100));
    CBezierPath shorter;
    shorter.AddNode(1, 2);
    ApplyMotionPath(f.track, shorter, CFPoint(0, 0));
    EXPECT_EQ(f.track.GetTypedKey(0)->value.point, CFPoint(1, 2));
    EXPECT_EQ(f.track.GetTypedKey(1)->value.point, CFPoint(100, 0));
    EXPECT_EQ(f.track.GetTypedKey(2)->value.point, CFPoint(100, 100));
}

TEST(MotionPathTrack, EveryKeyChangeKeepsOneNodePerKey) {
    CMotionFixture f;
    f.Record(0, CFPoint(0, 0));
    EXPECT_EQ(f.path.GetNodeCount(), 1);
    f.Record(10, CFPoint(5, 5));
    f.Record(20, CFPoint(9, 9));
    EXPECT_EQ(f.path.GetNodeCount(), 3);
    f.Record(10, CFPoint(7, 7)); // overwrite: the node follows
    EXPECT_EQ(f.path.nodes[1].anchor, CFPoint(17, 27));
    f.track.GetKey(0)->selected = 1;
    f.track.RemoveSelectedKeys();
    EXPECT_EQ(f.path.GetNodeCount(), 2);
    // Frame 10 would land on -5 and is held at 0, while 20 lands on 5.
    f.track.ShiftKeys(-15); // 10 and 20 meet at 0 and 5
    EXPECT_EQ(f.path.segmentTimes[0].frames, 5);
    f.track.ShiftKeys(-10); // now both at 0: merged
    EXPECT_EQ(f.track.GetKeyCount(), 1);
    EXPECT_EQ(f.path.GetNodeCount(), 1);
    // Of two keys merged at frame 0 the later one survives: (9, 9) plus the pivot is (19, 29).
    EXPECT_EQ(f.path.nodes[0].anchor, CFPoint(19, 29));
    f.Record(8, CFPoint(0, 0));
    // Reversing brings the key recorded at frame 8 to the front, so the first node is the bare
    // pivot. Scaling by 2 then stretches the 8 frames to 16.
    f.track.ReverseKeys();
    EXPECT_EQ(f.path.nodes[0].anchor, CFPoint(10, 20));
    f.track.ScaleKeys(2);
    EXPECT_EQ(f.path.segmentTimes[0].frames, 16);
}

TEST(MotionPathTrack, WithoutAPathTheKeysChangeAlone) {
    CFPoint position{1, 1};
    // Neither a pivot nor a path is set, so each key operation has to work without them. The key
    // at 5 survives the removal and moves to 8.
    CMotionPathTrack track(&position, nullptr);
    track.Apply(0, KeyMode::Record);
    position = CFPoint(5, 5);
    track.Apply(5, KeyMode::Record);
    track.GetKey(0)->selected = 1;
    track.RemoveSelectedKeys();
    track.ShiftKeys(3);
    EXPECT_EQ(track.GetKeyCount(), 1);
    EXPECT_EQ(track.GetKey(0)->GetTime(), 8);
}

} // namespace
