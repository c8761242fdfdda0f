/*
 * Checks a set of seven key tracks that records and plays back one figure's properties over
 * frames. A fixture binds the set to a test figure. The tests change the figure, record it at a
 * frame, evaluate another frame and read the figure back, since the tracks work directly on its
 * fields. Other tests compare archive bytes with records built by hand, reload them into a second
 * set, and look at the timeline rows built from the tracks. The tracks must be built before the
 * set is used or archived.
 */
#include "archive_bytes.h"
#include "effect_test_support.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/timeline_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// GoogleTest makes a new fixture object for each test, so keys recorded in one test can't leak
// into another.
class KeyTrackSet : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestEffectKeys();
        // The order matters: the position track is fetched from the set once its tracks are built,
        // and then gets the path that the transform test reads back.
        set.BuildTracks(&figure);
        set.GetPositionTrack()->SetPath(&figure.path);
    }

    CTestFigure figure;
    CKeyTrackSet set;
};

// A key record whose two control points lie on its value at its time:
// value, control point 0, control point 1 (each time and payload), nodeMode
// 0, selected 0.
void PutKeyWithHandlesOnIt(std::vector<uint8_t>& b, int time, std::vector<float> payload) {
    // One float of payload gives three 8-byte records plus two ints, 32 bytes a key; a point gives
    // three 12-byte records plus two ints, 44 bytes.
    for (int record = 0; record < 3; ++record) {
        AppendInt32(b, time);
        for (float v : payload)
            AppendFloat32(b, v);
    }
    AppendInt32(b, 0);
    AppendInt32(b, 0);
}

// Reads the key times in index order, so a comparison checks the sorting and the key count
// together.
std::vector<int> Times(const CKeyTrack& track) {
    std::vector<int> times;
    for (int i = 0; i < track.GetKeyCount(); ++i)
        times.push_back(track.GetKey(i)->GetTime());
    return times;
}

TEST_F(KeyTrackSet, BuildsTheSevenTracksInArchiveOrder) {
    ASSERT_EQ(set.GetTrackCount(), 7);
    EXPECT_EQ(set.GetTrack(0), set.GetPositionTrack());
    EXPECT_EQ(set.GetTrack(1), set.GetPivotTrack());
    EXPECT_EQ(set.GetTrack(2), set.GetScaleTrack());
    EXPECT_EQ(set.GetTrack(3), set.GetAngleTrack());
    EXPECT_EQ(set.GetTrack(4), set.GetOpacityTrack());
    EXPECT_EQ(set.GetTrack(5), set.GetFormEffectTrack());
    EXPECT_EQ(set.GetTrack(6), set.GetImageEffectTrack());
    // One past the last index gives null instead of reading beyond the tracks.
    EXPECT_EQ(set.GetTrack(7), nullptr);
    // The two effect tracks carry no control points, so their archived keys have no handle
    // records. The flag is part of what fixes the byte layout of a key.
    const int controlPoints[7] = {1, 1, 1, 1, 1, 0, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(set.GetTrack(i)->HasControlPoints(), controlPoints[i]) << i;
        EXPECT_EQ(set.GetTrack(i)->IsEnabled(), 1) << i;
    }
    // Comparing addresses shows that the tracks point into the figure itself, so evaluating a
    // track changes the figure with no copying step in between.
    EXPECT_EQ(set.GetPivotTrack()->GetTarget(), &figure.transform.pivot);
    EXPECT_EQ(set.GetScaleTrack()->GetTarget(), &figure.transform.scale);
    EXPECT_EQ(set.GetAngleTrack()->GetTarget(), &figure.transform.angle);
    EXPECT_EQ(set.GetOpacityTrack()->GetTarget(), &figure.opacity);
    EXPECT_EQ(set.GetFormEffectTrack()->GetTarget(), figure.form->GetParamKey());
    EXPECT_EQ(set.GetFormEffectTrack()->GetKind(), EEffectKind::Form);
    EXPECT_EQ(set.GetImageEffectTrack()->GetTarget(), figure.image->GetParamKey());
    EXPECT_EQ(set.GetImageEffectTrack()->GetKind(), EEffectKind::Image);
    EXPECT_EQ(set.GetOwner(), &figure);
}

TEST_F(KeyTrackSet, RecordingAndEvaluatingTheTransform) {
    figure.transform.position = CFPoint(0, 0);
    figure.transform.pivot = CFPoint(5, 5);
    figure.transform.angle = 0;
    // The scale isn't set before this call, so the first key takes the figure's starting scale of
    // (1, 1).
    set.ApplyTransform(0, KeyMode::Record);
    figure.transform.position = CFPoint(100, 0);
    figure.transform.scale = CFPoint(2, 2);
    figure.transform.angle = 90;
    set.ApplyTransform(10, KeyMode::Record);
    // The owner's motion path follows the keys, shown at position + pivot.
    ASSERT_EQ(figure.path.GetNodeCount(), 2);
    // Position (100, 0) plus pivot (5, 5) gives (105, 5).
    EXPECT_EQ(figure.path.nodes[1].anchor, CFPoint(105, 5));

    // This pivot is a marker: it differs from the recorded (5, 5), so a write to the pivot during
    // evaluation would show.
    figure.transform.pivot = CFPoint(-1, -1);
    set.ApplyTransform(5, KeyMode::Evaluate);
    // Frame 5 is halfway between the keys at 0 and 10: position 0 to 100 gives 50, scale 1 to 2
    // gives 1.5 and angle 0 to 90 gives 45.
    EXPECT_EQ(figure.transform.position, CFPoint(50, 0));
    EXPECT_EQ(figure.transform.scale, CFPoint(1.5f, 1.5f));
    EXPECT_EQ(figure.transform.angle, 45);
    EXPECT_EQ(figure.transform.pivot, CFPoint(-1, -1)); // not evaluated
    // Recording the transform adds no pivot key either; a test that wants one has to add it on the
    // pivot track itself.
    EXPECT_EQ(set.GetPivotTrack()->GetKeyCount(), 0);
}

TEST_F(KeyTrackSet, OpacityAndEffectTracksApplyAlone) {
    figure.opacity = 0;
    figure.FormKey().values[0] = 0;
    figure.ImageKey().values[2] = 0;
    set.ApplyOpacity(0, KeyMode::Record);
    set.ApplyFormEffect(0, KeyMode::Record);
    set.ApplyImageEffect(0, KeyMode::Record);
    figure.opacity = 1;
    figure.FormKey().values[0] = 10;
    figure.ImageKey().values[2] = 20;
    set.ApplyOpacity(10, KeyMode::Record);
    set.ApplyFormEffect(10, KeyMode::Record);
    set.ApplyImageEffect(10, KeyMode::Record);
    // Four tenths of the way from 0 to 1 is 0.4. The form value still holds the 10 set above,
    // which shows that applying opacity leaves the effect tracks alone.
    set.ApplyOpacity(4, KeyMode::Evaluate);
    EXPECT_FLOAT_EQ(figure.opacity, 0.4f);
    EXPECT_EQ(figure.FormKey().values[0], 10);
    set.ApplyFormEffect(4, KeyMode::Evaluate);
    EXPECT_FLOAT_EQ(figure.FormKey().values[0], 4);
    // Four tenths of the way from 0 to 20 is 8.
    set.ApplyImageEffect(4, KeyMode::Evaluate);
    EXPECT_FLOAT_EQ(figure.ImageKey().values[2], 8);
}

TEST_F(KeyTrackSet, ResetLaysThePresetKeysFromTheFirstFrame) {
    CModifiedCounter modified;
    figure.start = 3;
    // The effect object is replaced, so the track's old target belongs to a destroyed effect until
    // the reset binds it to the new one's parameters.
    figure.form = std::make_unique<CTestFormEffect>();
    const CEffectTiming timing{5, 10, 5};
    // The timing is laid end to end from the figure's start: 3, then 3 + 5 = 8, 8 + 10 = 18 and 18
    // + 5 = 23.
    set.ResetFormEffectTrack(&timing);
    CEffectKeyTrack& track = *set.GetFormEffectTrack();
    EXPECT_EQ(track.GetTarget(), figure.form->GetParamKey());
    EXPECT_EQ(Times(track), (std::vector<int>{3, 8, 18, 23}));
    std::vector<float> presets;
    for (int i = 0; i < track.GetKeyCount(); ++i)
        presets.push_back(
            static_cast<const CFormTestParam&>(*track.GetTypedKey(i)->value.param).values[0]);
    // The two middle keys hold the same preset value, so the effect stays still between frames 8
    // and 18.
    EXPECT_EQ(presets, (std::vector<float>{0, 20, 20, 10}));
    // The whole reset marks the project once, however many keys it lays.
    EXPECT_EQ(modified.marks, 1);
    EXPECT_EQ(modified.last, 1);

    // With all three spans zero the preset keys fall on the start frame, and one key per frame
    // leaves a single key at 3.
    const CEffectTiming stayOnly{0, 0, 0};
    set.ResetFormEffectTrack(&stayOnly);
    EXPECT_EQ(Times(track), (std::vector<int>{3}));
    // A null timing empties the track and still counts as a change, which brings the marks to
    // three.
    set.ResetFormEffectTrack(nullptr);
    EXPECT_EQ(track.GetKeyCount(), 0);
    EXPECT_EQ(modified.marks, 3);
}

TEST_F(KeyTrackSet, ResetImageTrackRebindsToTheNewEffect) {
    // This key belongs to the old effect. The reset has to drop it as well as point the track at
    // the new effect's parameters.
    figure.ImageKey().values[0] = 4;
    set.ApplyImageEffect(0, KeyMode::Record);
    figure.image = std::make_unique<CTestImageEffect>();
    const CEffectTiming timing{0, 6, 0};
    set.ResetImageEffectTrack(&timing);
    CEffectKeyTrack& track = *set.GetImageEffectTrack();
    EXPECT_EQ(track.GetTarget(), figure.image->GetParamKey());
    // Spans of 0, 6 and 0 give the times 0, 0, 6 and 6, which merge into two keys.
    EXPECT_EQ(Times(track), (std::vector<int>{0, 6}));
}

TEST_F(KeyTrackSet, ShiftAndScaleMoveEveryTrackAndMarkTheProject) {
    CModifiedCounter modified;
    set.ApplyTransform(10, KeyMode::Record);
    set.ApplyOpacity(20, KeyMode::Record);
    set.ApplyImageEffect(30, KeyMode::Record);
    // The pivot key is added directly because recording the transform makes none, and the shift
    // has to be seen on the pivot track too.
    set.GetPivotTrack()->AddKeyAt(40);
    set.ShiftKeys(-5);
    EXPECT_EQ(Times(*set.GetPositionTrack()), (std::vector<int>{5}));
    EXPECT_EQ(Times(*set.GetPivotTrack()), (std::vector<int>{35}));
    EXPECT_EQ(Times(*set.GetImageEffectTrack()), (std::vector<int>{25}));
    // Scaling works on the shifted times: opacity goes from 20 to 15 to 30, and angle from 10 to 5
    // to 10.
    set.ScaleKeys(2);
    EXPECT_EQ(Times(*set.GetOpacityTrack()), (std::vector<int>{30}));
    EXPECT_EQ(Times(*set.GetAngleTrack()), (std::vector<int>{10}));
    // One mark for the shift and one for the scale, although several tracks moved in both.
    EXPECT_EQ(modified.marks, 2);
    set.NotifyChanged();
    EXPECT_EQ(modified.marks, 3);
}

TEST_F(KeyTrackSet, EmptySetIsSevenZeroCounts) {
    // Seven 4-byte counts of zero make 28 bytes; no header or track name is written around them.
    EXPECT_EQ(StoreRecord(set), std::vector<uint8_t>(28, 0));
}

TEST_F(KeyTrackSet, ArchiveHoldsTheSevenTrackRecordsInOrder) {
    figure.transform.position = CFPoint(10, 20);
    set.ApplyTransform(0, KeyMode::Record); // position, scale (1, 1) and angle 0 at frame 0
    figure.FormKey().values[0] = 7;
    set.ApplyFormEffect(5, KeyMode::Record);
    std::vector<uint8_t> expected;
    AppendInt32(expected, 1); // position
    PutKeyWithHandlesOnIt(expected, 0, {10, 20});
    AppendInt32(expected, 0); // pivot: no keys
    AppendInt32(expected, 1); // scale
    PutKeyWithHandlesOnIt(expected, 0, {1, 1});
    AppendInt32(expected, 1); // angle
    PutKeyWithHandlesOnIt(expected, 0, {0});
    AppendInt32(expected, 0); // opacity: no keys
    AppendInt32(expected, 1); // form effect: time, id, parameters, no control points
    AppendInt32(expected, 5);
    AppendInt32(expected, 200);
    AppendFloat32(expected, 7);
    // The node mode and the selected flag close an effect key as they do the others.
    AppendInt32(expected, 0);
    AppendInt32(expected, 0);
    AppendInt32(expected, 0); // image effect: no keys
    EXPECT_EQ(StoreRecord(set), expected);
}

TEST_F(KeyTrackSet, ArchiveRoundTripIsByteExact) {
    // The three frames give the tracks different values; for example position is (0, 0), (36, 5)
    // and (90, 2).
    for (int frame : {0, 12, 30}) {
        figure.transform.position = CFPoint(float(frame * 3), float(frame % 7));
        figure.transform.scale = CFPoint(1 + frame / 10.0f, 1);
        figure.transform.angle = float(frame * 2);
        figure.opacity = 1 - frame / 60.0f;
        figure.FormKey().values[0] = float(frame);
        figure.ImageKey().values = {float(frame), 2, float(-frame)};
        set.ApplyTransform(frame, KeyMode::Record);
        set.ApplyOpacity(frame, KeyMode::Record);
        set.ApplyFormEffect(frame, KeyMode::Record);
        set.ApplyImageEffect(frame, KeyMode::Record);
    }
    // The extra pivot key, the dragged handle and the selected flag put data into parts of the
    // record that plain recording leaves at their defaults.
    set.GetPivotTrack()->AddKeyAt(3);
    set.GetPositionTrack()->GetTypedKey(1)->controlPoints[0].point = CFPoint(5, 50);
    set.GetPositionTrack()->GetKey(2)->selected = 1;
    const std::vector<uint8_t> bytes = StoreRecord(set);

    // The second set gets its own figure, so evaluating both sets at a frame can't overwrite one
    // result with the other.
    CTestFigure other;
    CKeyTrackSet read;
    read.BuildTracks(&other);
    ASSERT_TRUE(LoadRecord(read, bytes));
    EXPECT_EQ(StoreRecord(read), bytes);
    // The frames lie before the first key, on keys, between keys and after the last key. Equal
    // bytes alone wouldn't show that the loaded keys also evaluate alike.
    for (int frame : {-4, 0, 7, 12, 21, 30, 44}) {
        set.ApplyTransform(frame, KeyMode::Evaluate);
        set.ApplyOpacity(frame, KeyMode::Evaluate);
        set.ApplyFormEffect(frame, KeyMode::Evaluate);
        set.ApplyImageEffect(frame, KeyMode::Evaluate);
        read.ApplyTransform(frame, KeyMode::Evaluate);
        read.ApplyOpacity(frame, KeyMode::Evaluate);
        read.ApplyFormEffect(frame, KeyMode::Evaluate);
        read.ApplyImageEffect(frame, KeyMode::Evaluate);
        EXPECT_EQ(other.transform, figure.transform) << frame;
        EXPECT_EQ(other.opacity, figure.opacity) << frame;
        EXPECT_TRUE(other.FormKey().IsEqual(figure.FormKey())) << frame;
        EXPECT_TRUE(other.ImageKey().IsEqual(figure.ImageKey())) << frame;
    }
}

TEST_F(KeyTrackSet, TruncatedOrUnbuiltSetsFailTheArchive) {
    figure.opacity = 0.5f;
    set.ApplyOpacity(2, KeyMode::Record);
    std::vector<uint8_t> bytes = StoreRecord(set);
    // The image track has no keys, so the lost byte is the last one of its count, and even that
    // must fail the load.
    bytes.pop_back();
    CTestFigure other;
    CKeyTrackSet read;
    read.BuildTracks(&other);
    EXPECT_FALSE(LoadRecord(read, bytes));

    CKeyTrackSet unbuilt;
    // The same 28 zero bytes are what an empty built set stores, so the failure here comes from
    // the missing tracks and not from the data.
    EXPECT_FALSE(LoadRecord(unbuilt, std::vector<uint8_t>(28, 0)));
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // Storing reports the same problem through the archive's bad state, which callers have to
    // check because this call returns nothing here.
    unbuilt.Serialize(ar);
    EXPECT_TRUE(ar.IsBad());
}

TEST_F(KeyTrackSet, TimelineRowsShowTheTracksUnderTheFiguresRow) {
    const std::unique_ptr<CTCItem> row = set.BuildTimelineItem(&figure);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->label, "Elipse");
    EXPECT_EQ(row->kind, 2);
    EXPECT_EQ(row->figure, &figure);
    // The figure's own row names the figure and no track; the rows below it carry the tracks.
    EXPECT_EQ(row->track, nullptr);
    struct Expected {
        const char* label;
        CKeyTrack* track;
        int flag, kind;
    };
    // "Transform" is a group row without a track, hence its null pointer and different flag and
    // kind.
    const Expected children[] = {{"Transform", nullptr, 0, 4},
                                 {"Transparency", set.GetOpacityTrack(), 1, 3},
                                 {"Form Test", set.GetFormEffectTrack(), 1, 3},
                                 {"Image Test", set.GetImageEffectTrack(), 1, 3}};
    ASSERT_EQ(row->GetChildCount(), 4);
    for (int i = 0; i < 4; ++i) {
        const CTCItem& child = *row->GetChildAt(i);
        EXPECT_EQ(child.label, children[i].label);
        EXPECT_EQ(child.track, children[i].track) << child.label;
        EXPECT_EQ(child.flag, children[i].flag) << child.label;
        EXPECT_EQ(child.kind, children[i].kind) << child.label;
        EXPECT_EQ(child.GetParent(), row.get());
    }
    // The rows run position, rotate, scale, unlike the archive order, and the pivot track has no
    // row.
    const Expected transform[] = {{"Position", set.GetPositionTrack(), 1, 3},
                                  {"Rotate", set.GetAngleTrack(), 1, 3},
                                  {"Scale", set.GetScaleTrack(), 1, 3}};
    const CTCItem& group = *row->GetChildAt(0);
    ASSERT_EQ(group.GetChildCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(group.GetChildAt(i)->label, transform[i].label);
        EXPECT_EQ(group.GetChildAt(i)->track, transform[i].track);
    }
    // The set hands back the very row inside the tree, which the returned root owns, so the
    // pointer is good only while that tree lives.
    EXPECT_EQ(set.GetFormEffectRow(), row->GetChildAt(2));
}

} // namespace
