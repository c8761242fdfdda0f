/*
 * Tests what figures share through CGraph: life span, keys, effects, stored record, copying,
 * tweening and hit testing, using CGraph itself and the Curver, star and Elipse kinds. Figures
 * take their defaults from the fixture's scene, so tests set its fields before the constructor or
 * call that reads them. Values go into a figure's current attributes, recording turns these into
 * keys, and evaluating a frame writes key values back over them. The record tests rely on byte
 * layouts that depend on the document version in force, and the hit tests on exact pixel distances
 * around a box of known place.
 */
#include "archive_bytes.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "effects/core/no_effect.h"
#include "figure_test_support.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/motion_path_track.h"
#include "figures/animation/timeline_item.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GraphTest : public ::testing::Test {
protected:
    // Hit tests map through the canvas view they are given: a default one
    // maps nothing.
    void SetUp() override { RegisterFigureTestEffects(); }

    // Figures reach this scene without being handed it. Its current frame and default length count
    // when a figure is made, its frame count when the figure is asked how many frames to append.
    CTestScene scene;
};

// A Curver whose outline is the rectangle (l, t) - (r, b).
std::unique_ptr<CCurverObject> RectangleFigure(float l, float t, float r, float b) {
    CBezierPath path;
    // Nodes run left-top, right-top, right-bottom, left-bottom. Node 2 is therefore the
    // right-bottom corner, which the tween test reads.
    path.AddNode(l, t);
    path.AddNode(r, t);
    path.AddNode(r, b);
    path.AddNode(l, b);
    path.SetClosed(1);
    return std::make_unique<CCurverObject>(path, 1);
}

// Sets the attributes first and then records them as keys. For a frame outside the life span no
// key is made, yet the attributes keep the new values.
void RecordAt(CGraph& figure, int frame, CFPoint position, float angle, float opacity) {
    figure.GetTransform().position = position;
    figure.GetTransform().angle = angle;
    figure.GetOpacity() = opacity;
    figure.ApplyKeys(frame, KeyMode::Record);
}

TEST(FramesToAppend, GrowsTheProjectOnlyWhenTheEffectOutlastsSpanAndProject) {
    struct Case {
        int start, end;
        CEffectTiming durations;
        int frameCount;
        int expected;
    };
    // The frames needed are the start plus the three phases plus one: 10 + 30 + 1 = 41, and 41 -
    // 35 = 6 are missing in the first case. There the last key falls on the span's end, 40, which
    // already counts as outlasting it. In the negative case the sum is 10 + 0 + 40 + 0 + 1 = 51,
    // so 16 are missing.
    for (const Case c : {
             Case{10, 40, {10, 10, 10}, 35, 6}, // needs 41 frames
             Case{10, 40, {10, 10, 10}, 50, 0},
             Case{10, 40, {5, 5, 5}, 20, 0},     // needs 26: inside the span
             Case{10, 20, {5, 5, 5}, 20, 6},     // past the span and the project
             Case{10, 20, {5, 5, 5}, 26, 0},     // the project already has them
             Case{0, 0, {0, 0, 0}, 0, 1},        // one frame for the first key
             Case{10, 40, {-50, 40, 0}, 35, 16}, // a negative phase adds nothing
             Case{2000000000,
                  2000000001,
                  {2000000000, 2000000000, 2000000000},
                  1,
                  2147483647}, // held at the int32 range
         }) {
        EXPECT_EQ(FramesToAppend(c.start, c.end, c.durations, c.frameCount), c.expected)
            << c.start << "-" << c.end << " in " << c.frameCount;
    }
}

TEST_F(GraphTest, FramesToAppendAsksTheProjectForItsFrameCount) {
    CGraph figure;
    figure.SetSpan(10, 40);
    // Set after the figure was made and changed again below: the count is read at each call and
    // not kept by the figure.
    scene.frameCount = 35;
    EXPECT_EQ(figure.GetFramesToAppend({10, 10, 10}), 6);
    scene.frameCount = 50;
    EXPECT_EQ(figure.GetFramesToAppend({10, 10, 10}), 0);
}

TEST_F(GraphTest, NewFigureTakesItsSpanEffectsAndDecorationsFromTheScene) {
    CAdronList current;
    current.decorations.push_back(std::make_unique<CFaceAdron>());
    current.decorations.push_back(std::make_unique<CEdgeAdron>());
    scene.currentAdrons = &current;
    scene.currentFrame = 12;
    // The end frame is the current frame plus this length, 12 + 30 = 42.
    scene.defaultLength = 30;
    CGraph figure;
    EXPECT_EQ(figure.GetTypeName(), "Graph");
    EXPECT_EQ(figure.GetStartFrame(), 12);
    EXPECT_EQ(figure.GetEndFrame(), 42);
    EXPECT_EQ(figure.GetOpacity(), 1.0f);
    EXPECT_EQ(figure.IsVisible(), 1);
    EXPECT_EQ(figure.IsModified(), 1);
    EXPECT_EQ(figure.IsTextureModified(), 1);
    EXPECT_EQ(figure.IsPrepared(), 0);
    ASSERT_NE(figure.GetFormEffect(), nullptr);
    ASSERT_NE(figure.GetImageEffect(), nullptr);
    EXPECT_EQ(figure.GetFormEffect()->GetName(), "No Form FX");
    EXPECT_EQ(figure.GetImageEffect()->GetName(), "No Image FX");
    ASSERT_EQ(figure.decorations->decorations.size(), 2u);
    // Checks the second entry because its kind shows that the order of the scene's list was kept.
    EXPECT_EQ(figure.decorations->decorations[1]->kind, CAdron::kEdge);
    // The tracks are bound to the figure, the position track to the edit
    // state's motion path.
    ASSERT_EQ(figure.GetKeyTracks().GetTrackCount(), CKeyTrackSet::kTrackCount);
    EXPECT_EQ(figure.GetKeyTracks().GetPositionTrack()->GetPath(), figure.GetMotionPath());
    EXPECT_EQ(figure.GetKeyTracks().GetOpacityTrack()->GetTarget(), &figure.GetOpacity());
    EXPECT_EQ(figure.GetFormEffect()->GetChangeCallback(), &CFigureEditState::NotifyEffectChanged);
}

TEST_F(GraphTest, KeysOutsideTheLifeSpanChangeNothing) {
    CGraph figure;
    figure.SetSpan(10, 20);
    RecordAt(figure, 15, {5, 5}, 30, 0.5f);
    // 9 and 21 are the frames just outside the span on either side, and -1 is a negative frame.
    for (int frame : {9, 21, -1}) {
        RecordAt(figure, frame, {80, 80}, 60, 0.25f);
        EXPECT_EQ(figure.GetKeyTracks().GetPositionTrack()->GetKeyCount(), 1) << frame;
        EXPECT_EQ(figure.GetKeyTracks().GetAngleTrack()->GetKeyCount(), 1) << frame;
        // Evaluating out here must not bring back the key of frame 15, so the attributes still
        // hold what RecordAt put in them.
        figure.ApplyKeys(frame, KeyMode::Evaluate);
        EXPECT_EQ(figure.GetTransform().position, CFPoint(80, 80)) << frame;
        EXPECT_EQ(figure.GetOpacity(), 0.25f) << frame;
    }
    // The span's ends are inside.
    figure.GetTransform().position = CFPoint(1, 2);
    // Only frame 15 has a key, and its value holds for later frames too, so evaluating at the last
    // frame of the span replaces (1, 2) with (5, 5).
    figure.ApplyKeys(20, KeyMode::Evaluate);
    EXPECT_EQ(figure.GetTransform().position, CFPoint(5, 5));
}

TEST_F(GraphTest, RecordedKeysEvaluateAndRebuildTheMotionPath) {
    CGraph figure;
    figure.SetSpan(0, 20);
    figure.GetTransform().pivot = CFPoint(3, 4);
    RecordAt(figure, 0, {0, 0}, 0, 1.0f);
    RecordAt(figure, 20, {100, 40}, 90, 0.0f);
    const CBezierPath* path = figure.GetMotionPath();
    ASSERT_EQ(path->GetNodeCount(), 2);
    // The motion path runs through the pivot and not the bare position: (100, 40) plus the pivot
    // (3, 4) is (103, 44).
    EXPECT_EQ(path->nodes[1].anchor, CFPoint(103, 44));
    // Frame 10 is the middle of the keys at 0 and 20, so each value must be the mean of its two
    // keys, such as 45 degrees between 0 and 90.
    figure.ApplyKeys(10, KeyMode::Evaluate);
    EXPECT_NEAR(figure.GetTransform().position.x, 50.0f, 1e-3f);
    EXPECT_NEAR(figure.GetTransform().position.y, 20.0f, 1e-3f);
    EXPECT_NEAR(figure.GetTransform().angle, 45.0f, 1e-3f);
    EXPECT_NEAR(figure.GetOpacity(), 0.5f, 1e-4f);
}

TEST_F(GraphTest, GoToFrameKeepsToTheSpanOnlyWhileThePictureWaits) {
    CGraph figure;
    figure.SetSpan(0, 10);
    RecordAt(figure, 0, {0, 0}, 0, 1.0f);
    RecordAt(figure, 10, {50, 0}, 0, 1.0f);
    // A position that no key holds, so it is plain to see whether GoToFrame evaluated anything.
    figure.GetTransform().position = CFPoint(-7, -7);
    ASSERT_EQ(figure.IsModified(), 1);
    // The figure is still marked modified and frame 15 lies past the span's end, so the call
    // leaves the position alone.
    figure.GoToFrame(15);
    EXPECT_EQ(figure.GetTransform().position, CFPoint(-7, -7));
    figure.GoToFrame(5);
    EXPECT_EQ(figure.GetTransform().position, CFPoint(25, 0));
    // Once the picture is done, frames outside the span evaluate as well.
    figure.UpdateTexture(scene.Request());
    ASSERT_EQ(figure.IsModified(), 0);
    figure.GoToFrame(15);
    // Past the last key the value of that key, at frame 10, holds.
    EXPECT_EQ(figure.GetTransform().position, CFPoint(50, 0));
}

// UpdateTexture returns 1 when it did the work and -1 when there was nothing to do. Either
// modified flag is reason enough to work, and doing the work clears both.
TEST_F(GraphTest, TheTextureIsUpdatedAfterChangesOrForARealImageEffect) {
    CGraph figure;
    EXPECT_EQ(figure.UpdateTexture(scene.Request()), 1);
    EXPECT_EQ(figure.IsModified(), 0);
    EXPECT_EQ(figure.IsTextureModified(), 0);
    // Nothing changed and "No Image FX": nothing to do.
    EXPECT_EQ(figure.UpdateTexture(scene.Request()), -1);
    figure.SetTextureModified(1);
    EXPECT_EQ(figure.UpdateTexture(scene.Request()), 1);
    const int marks = scene.modifiedMarks;
    // Clearing the picture's flag does not settle the texture: this call sets the texture flag,
    // which the update above had cleared, and marks the scene as modified.
    figure.SetModified(0);
    EXPECT_EQ(figure.IsModified(), 0);
    EXPECT_EQ(figure.IsTextureModified(), 1);
    EXPECT_GT(scene.modifiedMarks, marks);
}

// The form effect smooths the texture as the frame's request says, with
// the texture's own smoothing (its mipmaps) beside it.
TEST_F(GraphTest, TheRequestsSmoothingReachesTheFormEffect) {
    for (const bool smoothing : {false, true}) {
        CGraph figure;
        CFrameRequest request = scene.Request();
        request.smoothing = smoothing;
        figure.SetEffectRenderFlags(request);
        // Bit 0 follows the smoothing of the request and bit 1 the mipmaps of the figure's own
        // texture, so the two are set independently.
        const int flags = figure.GetFormEffect()->RenderFlagBits();
        EXPECT_EQ((flags & 1) != 0, smoothing);
        EXPECT_EQ((flags & 2) != 0, figure.texture.GetMipmaps() != 0);
    }
}

TEST_F(GraphTest, InstallingEffectsKeysThemOverTheirPhasesAndRelabelsTheRows) {
    CGraph figure;
    figure.SetSpan(10, 100);
    // The row is fetched before any effect is installed, so the labels checked below must have
    // been changed on an existing row. Child 2 shows the form effect and child 3 the image effect.
    CTCItem* row = figure.GetTimelineItem();
    ASSERT_NE(row, nullptr);
    // Three phases have four boundaries, hence four keys. From the span's start at 10 they fall on
    // 10, 10 + 5 = 15, 15 + 10 = 25 and 25 + 20 = 45.
    const CEffectTiming durations{5, 10, 20};
    EXPECT_EQ(figure.SetFormEffect(std::make_unique<CRampFormEffect>(), &durations), 0);
    ASSERT_EQ(figure.GetFormEffect()->GetId(), kRampFormId);
    EXPECT_EQ(row->GetChildAt(2)->label, "Ramp Form");
    CEffectKeyTrack* track = figure.GetKeyTracks().GetFormEffectTrack();
    ASSERT_EQ(track->GetKeyCount(), 4);
    const int frames[4] = {10, 15, 25, 45};
    const float presets[4] = {0, 20, 20, 10};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(track->GetKey(i)->GetTime(), frames[i]) << i;
        const auto& key = static_cast<const CEffectKey&>(*track->GetKey(i));
        EXPECT_EQ(static_cast<const CRampParam&>(*key.value.param).values[0], presets[i]) << i;
    }
    // The track drives the new effect's key.
    figure.ApplyKeys(20, KeyMode::Evaluate);
    // Frame 20 lies between the keys at 15 and 25, which both hold 20, so the result does not
    // depend on how the track blends.
    EXPECT_EQ(static_cast<CRampParam*>(figure.GetFormEffect()->GetParamKey())->values[0], 20.0f);

    // Clears the texture flag first; otherwise the check after the installation would pass without
    // the new effect having set it.
    figure.UpdateTexture(scene.Request());
    EXPECT_EQ(figure.SetImageEffect(std::make_unique<CRampImageEffect>(), nullptr), 0);
    EXPECT_EQ(figure.IsTextureModified(), 1);
    EXPECT_EQ(row->GetChildAt(3)->label, "Ramp Image");
    // No durations were given, so the effect is installed without any keys.
    EXPECT_EQ(figure.GetKeyTracks().GetImageEffectTrack()->GetKeyCount(), 0);
}

TEST_F(GraphTest, TimelineRowIsMadeOnceWithTheFiguresSwitch) {
    auto figure = RectangleFigure(0, 0, 10, 10);
    // Hidden before the row exists, because the row takes over the figure's visibility at the
    // moment it is made.
    figure->SetVisible(0);
    CTCItem* row = figure->GetTimelineItem();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(figure->GetTimelineItem(), row);
    EXPECT_EQ(row->label, "Curver");
    EXPECT_EQ(row->kind, 1);
    EXPECT_EQ(row->visible, 0);
    EXPECT_EQ(row->figure, figure.get());
    // Once there is a row, its switch decides the figure's visibility, so changing the row alone
    // is enough to show the figure.
    row->visible = 1;
    EXPECT_EQ(figure->IsVisible(), 1);
}

// A figure with something in every part of its base record.
std::unique_ptr<CCurverObject> RichFigure() {
    auto figure = RectangleFigure(-20, -10, 20, 10);
    figure->SetSpan(3, 60);
    figure->SetSelected(1);
    figure->perspective = CFPoint(12, -4);
    figure->shear = CFPoint(3, 5);
    figure->renderMode = 1;
    figure->GetObjectAttr().feather = 7;
    figure->GetObjectAttr().name = "mask";
    figure->GetObjectAttr().maskPath.AddNode(1, 2);
    figure->decorations->decorations.push_back(std::make_unique<CFaceAdron>());
    // Counted from the start frame 3, phases of 2, 3 and 4 frames put effect keys at 3, 5, 8 and
    // 12, all inside the span.
    const CEffectTiming durations{2, 3, 4};
    figure->SetFormEffect(std::make_unique<CRampFormEffect>(), &durations);
    figure->SetImageEffect(std::make_unique<CRampImageEffect>(), &durations);
    // Both frames must lie inside the span of 3 to 60, or no keys would be recorded and the record
    // would lack them.
    RecordAt(*figure, 3, {10, 20}, 5, 0.75f);
    RecordAt(*figure, 30, {110, 60}, 45, 0.5f);
    return figure;
}

TEST_F(GraphTest, BaseRecordRoundTripsByteForByte) {
    auto figure = RichFigure();
    const std::vector<uint8_t> bytes = StoreRecord(*figure);
    CCurverObject copy;
    ASSERT_TRUE(LoadRecord(copy, bytes));
    // Storing the copy again and comparing all the bytes covers stored fields that have no check
    // of their own below.
    EXPECT_EQ(StoreRecord(copy), bytes);
    EXPECT_EQ(copy.GetStartFrame(), 3);
    EXPECT_EQ(copy.GetEndFrame(), 60);
    EXPECT_EQ(copy.IsSelected(), 1);
    EXPECT_EQ(copy.perspective, CFPoint(12, -4));
    EXPECT_EQ(copy.GetObjectAttr().feather, 7);
    EXPECT_EQ(copy.GetFormEffect()->GetId(), kRampFormId);
    EXPECT_EQ(copy.GetImageEffect()->GetId(), kRampImageId);
    EXPECT_EQ(copy.GetKeyTracks().GetPositionTrack()->GetKeyCount(), 2);
    // Loading replaces the effect, so the track must be bound to the parameter key of the new one;
    // a target left from before would no longer belong to the figure.
    EXPECT_EQ(copy.GetKeyTracks().GetFormEffectTrack()->GetTarget(),
              copy.GetFormEffect()->GetParamKey());
    // The motion path of the new edit state follows the loaded keys.
    ASSERT_EQ(copy.GetMotionPath()->GetNodeCount(), 2);
    EXPECT_EQ(copy.GetMotionPath()->nodes[1].anchor, CFPoint(110, 60));
    // A loaded figure has no picture of its new content yet, so both flags must ask for one.
    EXPECT_EQ(copy.IsModified(), 1);
    EXPECT_EQ(copy.IsTextureModified(), 1);
}

// The bytes of a base record as an older program wrote it: no effects, an
// empty outline, no decorations, no keys.
std::vector<uint8_t> OldBaseRecord(uint16_t version, const std::string& typeName) {
    // Each version test below decides whether a field is in the record. The loader must use the
    // same limits, because a field read or skipped wrongly shifts everything after it.
    CRecordWriter w;
    w << typeName << int32_t(0) << int32_t(4) << int32_t(40) << 0.5f;
    // The mask starts with its feather, 9. Records before version 10 have no mask, and the figure
    // then keeps a feather of 20.
    if (version >= 10) {
        w << int32_t(9) << int32_t(1) << std::string("old mask");
        w << int32_t(10) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(1); // empty path
    }
    // The words are visible, render mode and the two effect ids, where -1 stands for no effect.
    w << int32_t(1) << int32_t(0) << int32_t(-1) << int32_t(-1);
    // The first pair, (6, 7), is the perspective that the test looks for from version 30 on.
    if (version >= 30)
        w << 6.0f << 7.0f << 8.0f << 9.0f;
    // These eleven values begin with the position, (15, 25).
    for (float f : {15.0f, 25.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
        w << f;
    w << int32_t(0); // shape: no contours
    // Eleven values again, with ones at indices 6 and 7, the same places as in the list of floats
    // above.
    for (int i = 0; i < 11; ++i)
        w << (i == 6 || i == 7 ? 1.0f : 0.0f);
    w << int32_t(0);                                                          // no decorations
    w << int32_t(0) << uint32_t(0) << int32_t(0) << int32_t(0) << int32_t(0); // list fill
    if (version >= 61)
        w << std::string("NoEffect");
    if (version > 43)
        w << int32_t(3);
    // Both records grew in steps. Version 50 already has the third value but not the last word, so
    // the limits >= 50 and > 50 are not interchangeable.
    for (int record = 0; record < 2; ++record) { // mask and material
        if (version > 28)
            w << 0.5f << std::string();
        if (version >= 50)
            w << 100.0f;
        if (version > 50)
            w << int32_t(1);
    }
    // A zero key count for each track; without one of them the loader would run out of bytes.
    for (int track = 0; track < CKeyTrackSet::kTrackCount; ++track)
        w << int32_t(0);
    return w.Bytes();
}

TEST_F(GraphTest, OlderDocumentsLeaveOutTheMaskAndTheDistortion) {
    struct Case {
        uint16_t version;
        int32_t feather;
        CFPoint perspective;
    };
    // 9 and 10 lie on either side of the mask's arrival, 29 and 30 on either side of the
    // distortion's. 61 is the first version that also stores the effect name.
    for (const Case c : {Case{9, 20, {0, 0}}, Case{10, 9, {0, 0}}, Case{29, 9, {0, 0}},
                         Case{30, 9, {6, 7}}, Case{47, 9, {6, 7}}, Case{61, 9, {6, 7}}}) {
        const std::vector<uint8_t> bytes = OldBaseRecord(c.version, "Graph");
        CGraph figure;
        {
            // The version holds for this block only, so it is in force while the figure loads and
            // gone before the checks.
            CDocumentVersionScope scope(c.version);
            CMemFile file(bytes);
            CArchive ar(&file, CArchive::load);
            figure.Serialize(ar);
            ASSERT_TRUE(ar.IsOk()) << c.version << ": " << ar.Error();
            // No bytes left over means the loader read just the fields this version has, not
            // merely enough of them to succeed.
            EXPECT_EQ(ar.BytesLeft(), 0u) << c.version;
        }
        EXPECT_EQ(figure.GetObjectAttr().feather, c.feather) << c.version;
        EXPECT_EQ(figure.perspective, c.perspective) << c.version;
        EXPECT_EQ(figure.GetTransform().position, CFPoint(15, 25)) << c.version;
        EXPECT_EQ(figure.GetEndFrame(), 40) << c.version;
        EXPECT_EQ(figure.GetFormEffect()->GetId(), -1) << c.version;
    }
}

TEST_F(GraphTest, UnknownEffectIdsFailTheLoadAndLeaveAWorkingFigure) {
    for (bool formSide : {true, false}) {
        CGraph source;
        std::vector<uint8_t> bytes = StoreRecord(source);
        // Patch the effect id: type name "Graph" (6 bytes), 4 words, the
        // empty mask (4 + 4 + 1 + 20 bytes), visible and render mode.
        const size_t formAt = 6 + 16 + 29 + 8;
        const size_t at = formSide ? formAt : formAt + 4;
        ASSERT_EQ(bytes[at], 0xFF);
        // The id -1 is stored as four 0xFF bytes, lowest first. Changing the lowest to 0xE7 gives
        // 0xFFFFFFE7, which is -25, an id that no effect is registered under.
        bytes[at] = 0xE7; // -25
        CGraph figure;
        // Gives the figure a key and a motion path before the load, so the failure hits a figure
        // that already has content.
        RecordAt(figure, figure.GetStartFrame(), {1, 1}, 0, 1);
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        figure.Serialize(ar);
        EXPECT_TRUE(ar.IsBad());
        EXPECT_NE(ar.Error().find("-25"), std::string::npos) << ar.Error();
        ASSERT_NE(figure.GetFormEffect(), nullptr);
        ASSERT_NE(figure.GetImageEffect(), nullptr);
        // After the failure both sides must hold the effect with id -1, even when only one of the
        // two ids was bad.
        EXPECT_EQ(figure.GetFormEffect()->GetId(), -1);
        EXPECT_EQ(figure.GetImageEffect()->GetId(), -1);
        EXPECT_EQ(figure.GetKeyTracks().GetTrackCount(), CKeyTrackSet::kTrackCount);
        EXPECT_NE(figure.GetEditState(), nullptr);
        EXPECT_EQ(figure.GetKeyTracks().GetPositionTrack()->GetPath(), figure.GetMotionPath());
        // Still usable: it stores, evaluates and tweens.
        StoreRecord(figure);
        figure.ApplyKeys(figure.GetStartFrame(), KeyMode::Record);
    }
}

TEST_F(GraphTest, EveryTruncationOfARecordFailsCleanly) {
    auto figure = RichFigure();
    const std::vector<uint8_t> bytes = StoreRecord(*figure);
    // Tries every length up to 64, where the short fields at the front lie, and then each seventh
    // to keep the test quick. It begins with no bytes at all and stops before the full record,
    // which would load.
    for (size_t cut = 0; cut < bytes.size(); cut += (cut < 64 ? 1 : 7)) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
        CCurverObject target;
        EXPECT_FALSE(LoadRecord(target, part)) << cut;
        EXPECT_NE(target.GetFormEffect(), nullptr) << cut;
        EXPECT_NE(target.GetEditState(), nullptr) << cut;
    }
}

TEST_F(GraphTest, HiddenFiguresStayHiddenThroughTheirRecord) {
    // A figure can be hidden by its own flag or, once it has a row, by the row's switch. The
    // record must carry the state from whichever is in force.
    for (bool withRow : {false, true}) {
        CGraph figure;
        if (withRow) {
            figure.GetTimelineItem()->visible = 0;
        } else {
            figure.SetVisible(0);
        }
        CGraph copy;
        ASSERT_TRUE(LoadRecord(copy, StoreRecord(figure)));
        EXPECT_EQ(copy.IsVisible(), 0) << withRow;
        EXPECT_EQ(copy.GetTimelineItem()->visible, 0) << withRow;
    }
}

TEST_F(GraphTest, CopyFromTakesTheBaseRecordAndKeepsTheKind) {
    auto source = RichFigure();
    CStarObject star;
    // These belong to the star alone and are not part of the base record, so copying from a Curver
    // must leave them as they are.
    star.SetStarParams(0.5f, 7, 0.25f, 10.0f, 0);
    star.CopyFrom(*source);
    EXPECT_EQ(star.GetTypeName(), "star");
    EXPECT_EQ(star.edgeCount, 7);
    EXPECT_EQ(star.ratio, 0.5f);
    EXPECT_EQ(star.GetStartFrame(), 3);
    EXPECT_EQ(star.GetFormEffect()->GetId(), kRampFormId);
    EXPECT_EQ(star.GetKeyTracks().GetAngleTrack()->GetKeyCount(), 2);
    ASSERT_NE(star.outline, nullptr);
    // The star still has an outline of one contour after the copy.
    EXPECT_EQ(star.outline->contours.size(), 1u);
    // The copy is read in this program's layout even while an old document
    // is being read around it, and that document's version stays in force.
    CDocumentVersionScope scope(9);
    CGraph plain;
    EXPECT_TRUE(plain.CopyFrom(*source));
    // A version 9 record has neither the feather nor the perspective. Had the copy been read in
    // that layout, these values could not have arrived.
    EXPECT_EQ(plain.GetObjectAttr().feather, 7);
    EXPECT_EQ(plain.perspective, CFPoint(12, -4));
    EXPECT_EQ(GetDocumentVersion(), 9);
}

TEST_F(GraphTest, TweenBlendsTheFigureOntoOneFrameAndRecordsIt) {
    auto from = RectangleFigure(0, 0, 10, 10);
    auto to = RectangleFigure(0, 0, 30, 30);
    from->GetOpacity() = 0.2f;
    to->GetOpacity() = 0.8f;
    from->GetTransform().position = CFPoint(0, 100);
    to->GetTransform().position = CFPoint(40, 20);
    to->perspective = CFPoint(40, 0);
    auto tween = RectangleFigure(0, 0, 1, 1);
    // A quarter of the way: opacity 0.2 + 0.6 * 0.25 = 0.35, position (40 * 0.25, 100 - 80 * 0.25)
    // = (10, 80) and perspective 40 * 0.25 = 10. The last argument is the frame, which becomes a
    // span from 7 to 8.
    tween->Tween(*from, *to, 0.25f, 7);
    EXPECT_NEAR(tween->GetOpacity(), 0.35f, 1e-6f);
    EXPECT_EQ(tween->GetTransform().position, CFPoint(10, 80));
    EXPECT_EQ(tween->GetStartFrame(), 7);
    EXPECT_EQ(tween->GetEndFrame(), 8);
    EXPECT_EQ(tween->perspective, CFPoint(10, 0));
    // The outline is the blend of the two rectangles.
    EXPECT_EQ(tween->outline->contours[0]->nodes[2].anchor, CFPoint(15, 15));
    const CFloatKeyTrack* opacity = tween->GetKeyTracks().GetOpacityTrack();
    // The blended values are also recorded as a key at the tween's frame; without it a later
    // evaluation would have nothing to restore them from.
    ASSERT_EQ(opacity->GetKeyCount(), 1);
    EXPECT_EQ(opacity->GetKey(0)->GetTime(), 7);

    // Different kinds blend only the figure's own attributes.
    CElipseObject other;
    other.perspective = CFPoint(80, 80);
    auto plain = RectangleFigure(0, 0, 1, 1);
    plain->Tween(*from, other, 0.5f, 3);
    // Blending would have given (40, 40). The perspective and the outline both stay as the target
    // had them when the kinds differ.
    EXPECT_EQ(plain->perspective, CFPoint(0, 0));
    EXPECT_EQ(plain->outline->contours[0]->nodes[2].anchor, CFPoint(1, 1));
}

TEST_F(GraphTest, HandleHitsFollowTheTransformedOutline) {
    // Outline bounds (-50, -25) - (50, 25) after the 2-pixel widening.
    auto figure = RectangleFigure(-48, -23, 48, 23);
    // Moves the box to (150, 125) - (250, 175), with the pivot in its middle at (200, 150).
    figure->GetTransform().position = CFPoint(200, 150);
    struct Case {
        POINT p;
        int code;
        int index;
    };
    // Handles reach one pixel less to the right and down than to the left and up. The pivot takes
    // x from 192 to 207, 8 before and 7 after, and a corner at 150 takes 148 to 151. The pivot
    // lies inside the body and must win there. The rotation lever sits 15 pixels to the right of
    // the box.
    const Case cases[] = {
        {{200, 150}, kFigureHitHandle, kPivotHandle},
        {{192, 142}, kFigureHitHandle, kPivotHandle},
        {{207, 157}, kFigureHitHandle, kPivotHandle},
        {{191, 150}, kFigureHitBody, -1},
        {{208, 150}, kFigureHitBody, -1},
        {{200, 158}, kFigureHitBody, -1},
        {{150, 125}, kFigureHitHandle, 0}, // left-top corner
        {{148, 123}, kFigureHitHandle, 0},
        {{151, 126}, kFigureHitHandle, 0},
        {{147, 125}, kFigureHitOutside, -1},
        {{152, 127}, kFigureHitBody, -1},
        {{250, 175}, kFigureHitHandle, 2},
        {{200, 175}, kFigureHitHandle, 7}, // middle of the bottom edge
        {{265, 150}, kFigureHitHandle, 4}, // rotation lever
        {{400, 400}, kFigureHitOutside, -1},
    };
    for (const Case& c : cases) {
        // Starts at a value that is no handle, which shows that a miss writes -1 and does not
        // leave the index alone.
        int index = 99;
        EXPECT_EQ(figure->HitTestHandles(c.p, CViewTransform{}, index), c.code)
            << c.p.x << ", " << c.p.y;
        EXPECT_EQ(index, c.index) << c.p.x << ", " << c.p.y;
    }
    struct BodyCase {
        POINT p;
        bool inside;
    };
    // HitTest asks about the body only, so (151, 126), which is a corner handle above, simply
    // counts as inside here.
    for (const BodyCase c :
         {BodyCase{{210, 150}, true}, BodyCase{{151, 126}, true}, BodyCase{{249, 174}, true},
          BodyCase{{147, 125}, false}, BodyCase{{200, 177}, false}, BodyCase{{400, 400}, false},
          // On the diagonal from the left-top to the right-bottom corner,
          // which the two halves of the box share.
          BodyCase{{200, 150}, true}, BodyCase{{170, 135}, true}, BodyCase{{230, 165}, true}})
        EXPECT_EQ(figure->HitTest(c.p, CViewTransform{}), c.inside) << c.p.x << ", " << c.p.y;
}

TEST_F(GraphTest, HandleHitReachFollowsTheHandleScale) {
    // Outline bounds (-50, -25) - (50, 25) about (200, 150), as above.
    auto figure = RectangleFigure(-48, -23, 48, 23);
    figure->GetTransform().position = CFPoint(200, 150);
    struct Case {
        double scale;
        POINT p;
        int code;
        int index;
    };
    // At scale 2 the reaches double: the pivot takes x from 184 to 215 and a corner 4 pixels to
    // the left and up, so 146 hits and 145 misses. The lever moves out as well, from 250 + 15 =
    // 265 to 250 + 30 = 280, and its old place becomes empty canvas.
    const Case cases[] = {
        {1, {147, 125}, kFigureHitOutside, -1},
        {2, {147, 125}, kFigureHitHandle, 0},
        {2, {146, 121}, kFigureHitHandle, 0},
        {2, {145, 125}, kFigureHitOutside, -1},
        {1, {191, 150}, kFigureHitBody, -1},
        {2, {184, 134}, kFigureHitHandle, kPivotHandle},
        {2, {215, 150}, kFigureHitHandle, kPivotHandle},
        {2, {216, 150}, kFigureHitBody, -1},
        {2, {183, 150}, kFigureHitBody, -1},
        {1, {265, 150}, kFigureHitHandle, 4},
        {2, {280, 150}, kFigureHitHandle, 4},
        {2, {265, 150}, kFigureHitOutside, -1},
    };
    for (const Case& c : cases) {
        SetHandleScale(c.scale);
        int index = 99;
        const int code = figure->HitTestHandles(c.p, CViewTransform{}, index);
        // The scale is shared by the whole program. It is put back before the results are checked,
        // so neither the checks nor later tests run under the changed value.
        SetHandleScale(1);
        EXPECT_EQ(code, c.code) << c.scale << ": " << c.p.x << ", " << c.p.y;
        EXPECT_EQ(index, c.index) << c.scale << ": " << c.p.x << ", " << c.p.y;
    }
}

TEST_F(GraphTest, HandleHitsTurnWithTheFigure) {
    auto figure = RectangleFigure(-48, -23, 48, 23);
    figure->GetTransform().position = CFPoint(200, 150);
    // A quarter turn takes an offset (x, y) from the pivot to (-y, x). The left-top corner at
    // (-50, -25) goes to (25, -50), which is (225, 100) on the canvas. The index stays 0 because
    // handles are numbered on the unturned box.
    figure->GetTransform().angle = 90;
    int index = -1;
    // Turned a quarter (clockwise on the canvas), the left-top corner lies
    // at the right-top.
    EXPECT_EQ(figure->HitTestHandles(POINT{225, 100}, CViewTransform{}, index), kFigureHitHandle);
    EXPECT_EQ(index, 0);
    // The turned box covers (175, 100) - (225, 200). This point was outside the unturned box, and
    // the one below was inside it.
    EXPECT_TRUE(figure->HitTest(POINT{210, 190}, CViewTransform{}));
    EXPECT_FALSE(figure->HitTest(POINT{240, 150}, CViewTransform{}));
}

TEST_F(GraphTest, MotionPathNodesComeBeforeTheHandles) {
    auto figure = RectangleFigure(-48, -23, 48, 23);
    figure->SetSpan(0, 10);
    RecordAt(*figure, 0, {200, 150}, 0, 1);
    RecordAt(*figure, 10, {400, 300}, 0, 1);
    // Recording left the figure at (400, 300). Evaluating frame 0 brings it back to (200, 150), so
    // its pivot handle lies right on the first path node.
    figure->ApplyKeys(0, KeyMode::Evaluate);
    int index = -1;
    EXPECT_EQ(figure->HitTestHandles(POINT{200, 150}, CViewTransform{}, index),
              kFigureHitMotionAnchor);
    // Pivot and node share this spot, and the node wins.
    EXPECT_EQ(index, 0);
    // A click 2 pixels right of and 3 above the second node still counts, although the figure
    // itself is far away.
    EXPECT_EQ(figure->HitTestHandles(POINT{402, 297}, CViewTransform{}, index),
              kFigureHitMotionAnchor);
    EXPECT_EQ(index, 1);
    // Zoomed views map the path to the canvas.
    CViewTransform zoomed;
    zoomed.SetZoom(2.0f);
    CMatrix3 toWindow;
    zoomed.BuildMatrix(toWindow);
    // The point to click is worked out with the view's own matrix, so the test holds wherever the
    // zoom puts the node.
    const POINT onCanvas = FPointToPoint(toWindow.MapPoint(CFPoint(400, 300)));
    EXPECT_EQ(figure->HitTestHandles(onCanvas, zoomed, index), kFigureHitMotionAnchor);
    EXPECT_EQ(index, 1);
    // The path must keep its own coordinates; if the mapped ones were written back, each hit test
    // in a zoomed view would move the motion.
    EXPECT_EQ(figure->GetMotionPath()->nodes[1].anchor, CFPoint(400, 300));
}

TEST_F(GraphTest, FactoryMakesTheRegisteredKinds) {
    // The kinds must be registered before the factory can make them by name.
    RegisterBuiltinFigures();
    for (const char* name : {"Graph", "Curver", "Elipse", "star"}) {
        std::unique_ptr<CGraph> figure = CreateObjectByType(name);
        ASSERT_NE(figure, nullptr) << name;
        EXPECT_EQ(figure->GetTypeName(), name);
    }
    EXPECT_NE(dynamic_cast<CStarObject*>(CreateObjectByType("star").get()), nullptr);
    // Names must match exactly, including case and spaces: "star" is known, "Star" is not, and
    // neither is "Elipse " with a blank at the end. The answer to an unknown name is null.
    for (const char* name : {"Star", "", "text", "Elipse "})
        EXPECT_EQ(CreateObjectByType(name), nullptr) << name;
}

} // namespace
