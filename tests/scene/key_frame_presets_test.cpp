// The 44 predefined key-frame effects: the keys each writes into a figure's
// tracks (a table over the presets, in and out), the lists of the setup
// dialog, and the setup applied over the in, stay and out spans as one
// undo step.
#include "figures/animation/float_key_track.h"
#include "figures/animation/motion_path_track.h"
#include "figures/kinds/elipse_object.h"
#include "scene/key_frame_presets.h"
#include "still_movie_frames.h"
#include "undo_fixture.h"

#include <gtest/gtest.h>

namespace {

// The keys of the four tracks a preset may write, in frame order.
struct CTrackKeys {
    std::vector<CFPoint> position, scale;
    std::vector<float> angle, opacity;
};

struct CPresetRow {
    const char* name;
    CTrackKeys in, out;
};

// The figure below: 100 x 60 at (300, 200) on a 640 x 480 canvas, so the
// places off the canvas are x -50 and 690, y -30 and 510, and the figure's
// edges lie at x 250 and 350, y 170 and 230.
const CFPoint T{300, 200};
const CFPoint kWhole{1, 1};
const CFPoint kDot{0.01f, 0.01f};

CTrackKeys Moves(CFPoint a, CFPoint b) {
    return CTrackKeys{{a, b}, {}, {}, {}};
}
CTrackKeys Scales(CFPoint a, CFPoint b) {
    return CTrackKeys{{}, {a, b}, {}, {}};
}
CTrackKeys Anchored(CFPoint placeA, CFPoint placeB, CFPoint scaleA, CFPoint scaleB) {
    return CTrackKeys{{placeA, placeB}, {scaleA, scaleB}, {}, {}};
}

const CPresetRow kRows[] = {
    {"No Effect", {}, {}},
    {"Fade", {{}, {}, {}, {0, 1}}, {{}, {}, {}, {1, 0}}},
    {"Scale Rotate", {{}, {kDot, kWhole}, {360, 0}, {}}, {{}, {kWhole, kDot}, {0, 360}, {}}},
    {"Left to right move", Moves({-50, 200}, T), Moves(T, {690, 200})},
    {"Right to left move", Moves({690, 200}, T), Moves(T, {-50, 200})},
    {"Top to bottom move", Moves({300, -30}, T), Moves(T, {300, 510})},
    {"Bottom to top move", Moves({300, 510}, T), Moves(T, {300, -30})},
    {"Left top to right bottom move", Moves({-50, -30}, T), Moves(T, {690, 510})},
    {"Right bottom to left top move", Moves({690, 510}, T), Moves(T, {-50, -30})},
    {"Right top to left bottom move", Moves({690, -30}, T), Moves(T, {-50, 510})},
    {"Left bottom to right top move", Moves({-50, 510}, T), Moves(T, {690, -30})},
    // Leaves at 0.01 as it enters, never at scale 0.
    {"Center Scale", Scales(kDot, kWhole), Scales(kWhole, kDot)},
    {"Left to Right Scale", Anchored({250, 200}, T, {0, 1}, kWhole),
     Anchored(T, {250, 200}, kWhole, {0, 1})},
    {"Right to Left Scale", Anchored({350, 200}, T, {0, 1}, kWhole),
     Anchored(T, {350, 200}, kWhole, {0, 1})},
    {"Top to Bottom Scale", Anchored({300, 170}, T, {1, 0}, kWhole),
     Anchored(T, {300, 230}, kWhole, {1, 0})},
    {"Bottom to Top Scale", Anchored({300, 230}, T, {1, 0}, kWhole),
     Anchored(T, {300, 230}, kWhole, {1, 0})},
    {"Left Top to Right Bottom Scale", Anchored({250, 170}, T, {0, 0}, kWhole),
     Anchored(T, {250, 170}, kWhole, {0, 0})},
    {"Right Bottom to Left Top Scale", Anchored({350, 230}, T, {0, 0}, kWhole),
     Anchored(T, {350, 230}, kWhole, {0, 0})},
    {"Right Top to Left Bottom Scale", Anchored({350, 170}, T, {0, 0}, kWhole),
     Anchored(T, {350, 170}, kWhole, {0, 0})},
    // Keeps its left-bottom corner, as its mirrors keep the corner they
    // start from.
    {"Left Bottom to Right Top Scale", Anchored({250, 230}, T, {0, 0}, kWhole),
     Anchored(T, {250, 230}, kWhole, {0, 0})},
    {"Left to Right Center Scale", Scales({0, 1}, kWhole), Scales(kWhole, {0, 1})},
    {"Top to Bottom Center Scale", Scales({1, 0}, kWhole), Scales(kWhole, {1, 0})},
};

std::unique_ptr<CElipseObject> Figure() {
    auto figure = std::make_unique<CElipseObject>();
    // The ellipse's outline reaches 2 units past its rectangle: its
    // bounds are 100 x 60.
    const RECT rect{0, 0, 96, 56};
    figure->RebuildPath(&rect);
    figure->GetTransform().position = T;
    figure->SetSpan(0, 20);
    return figure;
}

std::vector<CFPoint> PointKeys(const CPointKeyTrack* track, int start, int end) {
    std::vector<CFPoint> points;
    for (int i = 0; track && i < track->GetKeyCount(); ++i) {
        const CPointKey* key = track->GetTypedKey(i);
        EXPECT_EQ(key->GetTime(), i == 0 ? start : end);
        // The handles move with the value (by the same change, so to
        // within float rounding).
        for (const CPointKeyValue& handle : key->controlPoints) {
            EXPECT_NEAR(handle.point.x, key->value.point.x, 1e-4f);
            EXPECT_NEAR(handle.point.y, key->value.point.y, 1e-4f);
        }
        points.push_back(key->value.point);
    }
    return points;
}

std::vector<float> FloatKeys(const CFloatKeyTrack* track, int start, int end) {
    std::vector<float> values;
    for (int i = 0; track && i < track->GetKeyCount(); ++i) {
        EXPECT_EQ(track->GetTypedKey(i)->GetTime(), i == 0 ? start : end);
        values.push_back(track->GetTypedKey(i)->value.value);
    }
    return values;
}

TEST(KeyFramePresets, EachPresetWritesTheKeysOfItsRow) {
    const CKeyFramePresetMap& map = GetKeyFramePresetMap();
    ASSERT_EQ(map.Count(), 44);
    const CPresetStage stage{POINT{640, 480}};
    for (size_t row = 0; row < std::size(kRows); ++row) {
        for (EPresetKind kind : {EPresetKind::In, EPresetKind::Out}) {
            const int id = int(row) * 2 + (kind == EPresetKind::Out ? 1 : 0);
            SCOPED_TRACE(std::string(kRows[row].name) + (kind == EPresetKind::In ? " in" : " out"));
            const CKeyFramePreset* preset = map.Find(id);
            ASSERT_NE(preset, nullptr);
            EXPECT_EQ(preset->GetName(), kRows[row].name);
            EXPECT_EQ(preset->GetKind(), kind);
            auto figure = Figure();
            const RECT bounds = figure->outline->CalcBounds();
            ASSERT_EQ(bounds.right - bounds.left, 100);
            ASSERT_EQ(bounds.bottom - bounds.top, 60);
            ASSERT_TRUE(map.Apply(id, *figure, 10, 16, stage));
            // Applied twice at the same frames, the keys are replaced.
            ASSERT_TRUE(map.Apply(id, *figure, 10, 16, stage));
            const CTrackKeys& expected = kind == EPresetKind::In ? kRows[row].in : kRows[row].out;
            CKeyTrackSet& tracks = figure->GetKeyTracks();
            EXPECT_EQ(PointKeys(tracks.GetPositionTrack(), 10, 16), expected.position);
            EXPECT_EQ(PointKeys(tracks.GetScaleTrack(), 10, 16), expected.scale);
            EXPECT_EQ(FloatKeys(tracks.GetAngleTrack(), 10, 16), expected.angle);
            EXPECT_EQ(FloatKeys(tracks.GetOpacityTrack(), 10, 16), expected.opacity);
            EXPECT_EQ(tracks.GetPivotTrack()->GetKeyCount(), 0);
        }
    }
    auto figure = Figure();
    EXPECT_FALSE(map.Apply(-1, *figure, 0, 5, stage));
    EXPECT_FALSE(map.Apply(44, *figure, 0, 5, stage));
}

TEST(KeyFramePresets, ComboListsRunFromTheLastNameToNoEffect) {
    const CKeyFramePresetMap& map = GetKeyFramePresetMap();
    for (EPresetKind kind : {EPresetKind::In, EPresetKind::Out}) {
        const std::vector<CPresetChoice> choices = map.Choices(kind);
        ASSERT_EQ(choices.size(), 22u);
        EXPECT_EQ(choices.front().name, "Top to Bottom Center Scale");
        EXPECT_EQ(choices.back().name, "No Effect");
        EXPECT_EQ(choices[20].name, "Fade");
        EXPECT_EQ(choices[20].id, kind == EPresetKind::In ? 2 : 3);
    }
}

class KeyFramePresetSetup : public UndoScene {};

TEST_F(KeyFramePresetSetup, SpansLayTheKeysAndGrowTheFigureAndProjectAsOneUndoStep) {
    scene->SetCanvasSize(POINT{640, 480});
    scene->SetFrameRange(0, 20);
    scene->AddObject(Figure());
    CGraph& figure = *scene->GetObjectAt(0);
    const std::vector<uint8_t> before = ProjectBytes();

    ApplyKeyFramePresets(*scene, figure, 10, CKeyFramePresetSetup{});
    // Fade in over 10..16, nothing over the stay, fade out over 22..28.
    const CFloatKeyTrack* opacity = figure.GetKeyTracks().GetOpacityTrack();
    ASSERT_EQ(opacity->GetKeyCount(), 4);
    const int frames[] = {10, 16, 22, 28};
    const float values[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(opacity->GetTypedKey(i)->GetTime(), frames[i]);
        EXPECT_EQ(opacity->GetTypedKey(i)->value.value, values[i]);
    }
    EXPECT_EQ(figure.GetEndFrame(), 29);
    EXPECT_EQ(scene->GetFrameCount(), 29);
    const std::vector<uint8_t> after = ProjectBytes();

    ASSERT_TRUE(Undo().CanUndo());
    Undo().Undo();
    EXPECT_EQ(scene->GetFrameCount(), 20);
    EXPECT_EQ(ProjectBytes(), before);
    Undo().Redo();
    EXPECT_EQ(ProjectBytes(), after);
}

// The figure shows the keys just laid at once, at the current frame: no
// stale value stays on it for the next key recorded there to keep.
TEST_F(KeyFramePresetSetup, TheFigureTakesTheNewKeysAtTheCurrentFrame) {
    struct CCase {
        const char* name;
        int inPreset, currentFrame;
        float opacity;
        CFPoint position;
    };
    // Presets from frame 10 over 6 frames in (Fade in, then Left to right
    // move in): the start, the middle of the in span, and its end.
    const CCase cases[] = {
        {"fade at its start", 2, 10, 0.0f, T},
        {"fade half way", 2, 13, 0.5f, T},
        {"move at its start", 6, 10, 1.0f, CFPoint{-50, 200}},
        {"move at its end", 6, 16, 1.0f, T},
    };
    scene->SetCanvasSize(POINT{640, 480});
    scene->SetFrameRange(0, 40);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene->AddObject(Figure());
        CGraph& figure = *scene->GetObjectAt(scene->GetObjectCount() - 1);
        scene->SetCurrentFrame(c.currentFrame, false);
        ASSERT_EQ(figure.GetOpacity(), 1.0f);
        CKeyFramePresetSetup setup;
        setup.inPreset = c.inPreset;
        setup.outPreset = 1; // "No Effect"
        ApplyKeyFramePresets(*scene, figure, 10, setup);
        EXPECT_FLOAT_EQ(figure.GetOpacity(), c.opacity);
        EXPECT_FLOAT_EQ(figure.GetTransform().position.x, c.position.x);
        EXPECT_FLOAT_EQ(figure.GetTransform().position.y, c.position.y);
    }
}

// Applying changes the project, so marks it modified: closing or opening
// another project then offers to save it.
TEST_F(KeyFramePresetSetup, ApplyingMarksTheProjectModified) {
    struct CCase {
        const char* name;
        int inPreset, outPreset;
    };
    const CCase cases[] = {{"fade in and out", 2, 3}, {"no keys, a longer span", -1, 1}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene->SetFrameRange(0, 100);
        scene->AddObject(Figure());
        CGraph& figure = *scene->GetObjectAt(scene->GetObjectCount() - 1);
        figure.SetSpan(0, 20);
        scene->SetModified(0);
        CKeyFramePresetSetup setup;
        setup.inPreset = c.inPreset;
        setup.outPreset = c.outPreset;
        ApplyKeyFramePresets(*scene, figure, 10, setup);
        EXPECT_TRUE(scene->IsModified());
    }
}

class CSoundingStillMovie : public CStillMovieFrames {
public:
    bool HasSound() const override { return true; }
};

// A background movie whose sound the project keeps fixes the project's
// length: the figure's span may run past it, the project's length stays
// the movie's, and taking the step back or doing it again leaves it too.
TEST_F(KeyFramePresetSetup, ABackgroundMovieWithSoundKeepsItsLengthThroughUndo) {
    scene->SetMovieOpener([](const std::string&, std::string&) -> std::unique_ptr<IMovieFrames> {
        return std::make_unique<CSoundingStillMovie>();
    });
    g_stillMovie = CStillMovieShape{};
    ASSERT_TRUE(scene->OpenBackgroundMovie("back.mov"));
    ASSERT_EQ(scene->GetFrameCount(), 40);
    scene->AddObject(Figure());
    CGraph& figure = *scene->GetObjectAt(0);

    ApplyKeyFramePresets(*scene, figure, 30, CKeyFramePresetSetup{});
    EXPECT_EQ(figure.GetEndFrame(), 49);
    EXPECT_EQ(scene->GetFrameCount(), 40);
    ASSERT_TRUE(Undo().CanUndo());
    Undo().Undo();
    EXPECT_EQ(scene->GetFrameCount(), 40);
    Undo().Redo();
    EXPECT_EQ(scene->GetFrameCount(), 40);
    // Undo and Redo put copies of the figure in its place.
    EXPECT_EQ(scene->GetObjectAt(0)->GetEndFrame(), 49);
}

TEST_F(KeyFramePresetSetup, UnknownPresetsWriteNothingButTheSpanStillGrows) {
    scene->SetFrameRange(0, 100);
    scene->AddObject(Figure());
    CGraph& figure = *scene->GetObjectAt(0);
    CKeyFramePresetSetup setup;
    setup.inPreset = -1;
    setup.outPreset = 99;
    ApplyKeyFramePresets(*scene, figure, 30, setup);
    for (int t = 0; t < CKeyTrackSet::kFormEffectTrack; ++t)
        EXPECT_EQ(figure.GetKeyTracks().GetTrack(t)->GetKeyCount(), 0) << t;
    EXPECT_EQ(figure.GetEndFrame(), 49);
    EXPECT_EQ(scene->GetFrameCount(), 100);
}

} // namespace
