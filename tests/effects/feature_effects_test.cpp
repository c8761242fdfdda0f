// Feature Form and the Morpher: their keys, line bookkeeping, meshes,
// streams, pictures and a project carrying both.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "effect_pictures.h"
#include "effect_projects.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/feature_form.h"
#include "effects/morpher.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/kinds/graph.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/mesh/form_mesh_2d.h"
#include "foundation/raster/argb_image.h"
#include "golden_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The bytes serve as the measure of equality in the round-trip tests: two effects that store the
// same stream count as the same. The effect is not const because Serialize() handles both
// directions.
std::vector<uint8_t> Stored(CFormEffect& effect) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    effect.Serialize(ar);
    return file.Detach();
}

CFeatureLine Line(std::initializer_list<CFPoint> points, int closed = 0) {
    CFeatureLine line;
    line.points = points;
    line.closed = closed;
    return line;
}

// Vertex positions of a mesh, sorted.
std::vector<std::pair<float, float>> Positions(const CFormMesh2D& mesh) {
    std::vector<std::pair<float, float>> out;
    for (const CFormMeshVertex& v : mesh.Vertices())
        out.push_back({v.position.x, v.position.y});
    // Makes the result independent of the order in which the mesh was built. Pairs sort by x and
    // then by y, so an expected list has to be written in that order.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(MorpherKey, PresetsBlendAndStream) {
    CMorpherKey key;
    EXPECT_EQ(key.progress, 4.0f);
    // Kinds 0 and 1 both set progress to 0 and kind 2 sets it to 100. The 4 of a new key is none
    // of these, so each preset has to write the value.
    const std::pair<int, float> presets[] = {{0, 0.0f}, {1, 0.0f}, {2, 100.0f}};
    for (const auto& [kind, value] : presets) {
        key.SetPreset(kind);
        EXPECT_EQ(key.progress, value) << kind;
    }
    CMorpherKey a, b;
    a.progress = 0;
    b.progress = 100;
    key.Interpolate(a, b, 0.5f);
    EXPECT_EQ(key.progress, 50.0f);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    key.Serialize(ar);
    const std::vector<uint8_t> bytes = file.Detach();
    // The 32-bit effect id comes first with its lowest byte leading, followed by progress as a
    // 4-byte float.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 2); // the effect id
}

TEST(Morpher, NoLinesGiveTheFlatBorderMesh) {
    CMorpherEffect morpher;
    morpher.SetRect(RECT{10, 20, 110, 70});
    // With both line sets empty there is nothing to blend, so a progress of 0.3 leaves just the
    // corners of the rectangle. They keep its offset: the right edge is at 110, not at the width
    // of 100.
    const auto mesh = morpher.BuildMorphMesh(morpher.FigureLines(), 0.3f, 0, 1, 0, 1);
    const std::vector<std::pair<float, float>> expected = {
        {10, 20}, {10, 70}, {110, 20}, {110, 70}};
    EXPECT_EQ(Positions(*mesh), expected);
    EXPECT_EQ(mesh->TriangleCount(), 2);
}

TEST(Morpher, LinesMoveTowardsTheDestinationWithProgress) {
    CMorpherEffect morpher;
    morpher.SetRect(RECT{0, 0, 100, 100});
    morpher.FigureLines().lines.push_back(Line({{20, 50}, {40, 50}}));
    morpher.DestinationLines().lines.push_back(Line({{60, 50}, {80, 50}}));
    // t = 0.5: the figure's line drawn halfway, its texture from the figure.
    const auto mesh = morpher.BuildMorphMesh(morpher.FigureLines(), 0.5f, 0, 1, 0, 1);
    // Guards the check inside the loop, which would pass unnoticed if no vertex lay at the
    // expected place.
    bool found = false;
    for (const CFormMeshVertex& v : mesh->Vertices())
        if (v.position.x == 40.0f && v.position.y == 50.0f) {
            found = true;
            EXPECT_NEAR(v.texCoord.x, 0.2f, 1e-5);
        }
    EXPECT_TRUE(found);
}

TEST(Morpher, ResizingThePictureStretchesTheLines) {
    CMorpherEffect morpher;
    morpher.SetRect(RECT{0, 0, 100, 50});
    morpher.FigureLines().lines.push_back(Line({{10, 10}, {30, 40}}));
    morpher.DestinationLines().lines.push_back(Line({{20, 10}, {50, 40}}));
    // The width goes from 100 to 200 and the height stays 50, so x doubles (30 to 60) and y is
    // kept. The new offset of 5 does not enter the points, as they are relative to the rectangle.
    morpher.SetRect(RECT{5, 5, 205, 55}); // twice as wide
    EXPECT_NEAR(morpher.FigureLines().lines[0].points[1].x, 60.0f, 1e-4);
    EXPECT_NEAR(morpher.FigureLines().lines[0].points[1].y, 40.0f, 1e-4);
    EXPECT_NEAR(morpher.DestinationLines().lines[0].points[0].x, 40.0f, 1e-4);
}

TEST(Morpher, ALineDrawnInOneSetAppearsInTheOther) {
    CMorpherEffect morpher;
    morpher.SetLineMode(CFeatureLines::kNewLines);
    auto drag = FeatureLinesPress(morpher.FigureLines(), 0, POINT{10, 10}, CFeatureEditSpace{});
    drag->MoveTo(POINT{50, 10});
    // This line is kept after a move, a second press and Finish(false); the drag further down,
    // finished right after its first press, is dropped.
    drag->Press(POINT{50, 10});
    drag->Finish(false);
    ASSERT_EQ(morpher.DestinationLines().lines.size(), 1u);
    // The other set gets a line with equal contents, not just an empty line at the same index.
    EXPECT_EQ(morpher.DestinationLines().lines[0].IsEqual(morpher.FigureLines().lines[0]), 1);
    // A dropped line leaves neither set with it.
    drag = FeatureLinesPress(morpher.FigureLines(), 0, POINT{80, 80}, CFeatureEditSpace{});
    drag->Finish(false);
    EXPECT_EQ(morpher.FigureLines().lines.size(), 1u);
    EXPECT_EQ(morpher.DestinationLines().lines.size(), 1u);
}

TEST(Morpher, StreamRoundTripsAndAMissingPictureIsToldOnce) {
    // Has to exist before SetDestinationImage(), because the missing file is reported during that
    // call.
    CCapturingReportSink reports;
    CMorpherEffect morpher;
    morpher.Key().progress = 30;
    morpher.SetWarp(1);
    morpher.FigureLines().lines.push_back(Line({{1, 2}, {3, 4}}, 1));
    morpher.DestinationLines().lines.push_back(Line({{5, 6}, {7, 8}}, 1));
    morpher.SetDestinationImage("/nonexistent/destination.png");
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find("destination.png"), std::string::npos);
    // Asked again for every frame: no further message.
    morpher.SetModified(1);
    morpher.SetSourceImage(nullptr);
    morpher.GetDestinationPicture();
    morpher.GetDestinationPicture();
    EXPECT_EQ(reports.entries.size(), 1u);

    const std::vector<uint8_t> bytes = Stored(morpher);
    CMorpherEffect back;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    // Loading has to consume exactly what storing wrote. Inside a project other data follows the
    // effect, and a wrong length would shift everything read after it.
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(back.Key().progress, 30.0f);
    EXPECT_EQ(back.GetWarp(), 1);
    EXPECT_EQ(back.DestinationLines().lines[0].points[1].y, 8.0f);
    // The path is stored even though its file could not be read, so saving the project again does
    // not lose it.
    EXPECT_EQ(back.GetDestinationPath(), "/nonexistent/destination.png");
    // Storing the loaded effect once more also covers the values that are not compared one by one
    // above.
    EXPECT_EQ(Stored(back), bytes);
}

TEST(Morpher, BoundsAreKnownBeforeTheFirstDraw) {
    CMorpherEffect morpher;
    morpher.SetRect(RECT{0, 0, 40, 30});
    // No mesh has been built yet, so the bounds can come only from the rectangle given to
    // SetRect().
    const RECT r = morpher.GetBounds(CTransform2D());
    EXPECT_EQ(r.right, 40);
    EXPECT_EQ(r.bottom, 30);
}

namespace {

// A Feature Form effect on a 100 x 100 rectangle with two keys that belong to no track. The effect
// reaches them through the callback set in SetUp(), so a test can edit lines in one set and look
// for the change in the other set and in the keys.
class FeatureFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.SetRect(RECT{0, 0, 100, 100});
        keys.resize(2);
        // Collects the addresses afresh on every call. They point into the keys vector, so a list
        // kept across a resize of that vector would dangle.
        form.SetKeyFrames([this] {
            std::vector<CFeatureLines*> out;
            for (CFeatureFormKey& k : keys)
                out.push_back(&k);
            return out;
        });
    }
    // Target and mode have to be set before BeginDrag(), which takes neither as an argument. If a
    // and b are the same point, no line remains.
    void DrawLine(int target, POINT a, POINT b) {
        form.SetEditTarget(target);
        form.SetEditMode(CFeatureLines::kNewLines);
        CViewTransform view;
        auto drag = form.BeginDrag(0, view, a);
        drag->MoveTo(b);
        // Destroying the drag ends the gesture, so the line is complete in all sets by the time
        // this returns.
        drag.reset();
    }

    CFeatureFormEffect form;
    std::vector<CFeatureFormKey> keys;
};

} // namespace

TEST_F(FeatureFormTest, ALineAppearsInBothSetsAndEveryKey) {
    DrawLine(CFeatureFormEffect::kFeatureTarget, POINT{10, 10}, POINT{60, 10});
    ASSERT_EQ(form.FeatureLines().lines.size(), 1u);
    ASSERT_EQ(form.FormLines().lines.size(), 1u);
    for (CFeatureFormKey& k : keys) {
        ASSERT_EQ(k.lines.size(), 1u);
        // The sets and the keys are matched by line index, so the line at index 0 must be the same
        // one everywhere.
        EXPECT_EQ(k.lines[0].IsEqual(form.FeatureLines().lines[0]), 1);
    }
    // A line drawn in the form set goes the same way.
    DrawLine(CFeatureFormEffect::kFormTarget, POINT{10, 80}, POINT{60, 80});
    EXPECT_EQ(form.FeatureLines().lines.size(), 2u);
    for (CFeatureFormKey& k : keys)
        EXPECT_EQ(k.lines.size(), 2u);
    // A click without a move is dropped in every set.
    DrawLine(CFeatureFormEffect::kFeatureTarget, POINT{90, 90}, POINT{90, 90});
    // Still the two lines drawn before. A remnant in just one set or key would put the line
    // indices out of step.
    EXPECT_EQ(form.FeatureLines().lines.size(), 2u);
    EXPECT_EQ(form.FormLines().lines.size(), 2u);
    for (CFeatureFormKey& k : keys)
        EXPECT_EQ(k.lines.size(), 2u);
}

TEST_F(FeatureFormTest, InsertingClosingAndMaskingReachTheKeys) {
    DrawLine(CFeatureFormEffect::kFeatureTarget, POINT{10, 10}, POINT{90, 10});
    form.SetEditMode(CFeatureLines::kModifyLines);
    CViewTransform view;
    // (50, 10) lies on the line between its ends at 10 and 90, so a press there in modify mode
    // takes it from two points to three.
    form.BeginDrag(0, view, POINT{50, 10}).reset(); // inserts a point
    for (CFeatureLines* set :
         {static_cast<CFeatureLines*>(&form.FormLines()), static_cast<CFeatureLines*>(&keys[0])})
        EXPECT_EQ(set->lines[0].points.size(), 3u);
    // The first argument says which key goes with the press: at a point of a line, kFeatureTab
    // closes the line and kFeatureMaskKey marks it as a mask. Closing is done in the feature set
    // and checked in the form set, masking the other way round, so both directions are covered.
    form.BeginDrag(kFeatureTab, view, POINT{90, 10}).reset();
    EXPECT_EQ(form.FormLines().lines[0].closed, 1);
    EXPECT_EQ(keys[1].lines[0].closed, 1);
    form.SetEditTarget(CFeatureFormEffect::kFormTarget);
    form.BeginDrag(kFeatureMaskKey, view, POINT{10, 10}).reset();
    EXPECT_EQ(form.FeatureLines().lines[0].mask, 1);
    EXPECT_EQ(keys[0].lines[0].mask, 1);
}

TEST_F(FeatureFormTest, DeletingPointsKeepsKeysInStep) {
    DrawLine(CFeatureFormEffect::kFeatureTarget, POINT{10, 10}, POINT{90, 10});
    // Picks the first point of the only line. Deleting it leaves a line with one point; the line
    // itself is not removed.
    form.Selection().picks = {{0, 0}};
    form.DeleteSelected();
    EXPECT_EQ(form.FeatureLines().lines[0].points.size(), 1u);
    EXPECT_EQ(form.FormLines().lines[0].points.size(), 1u);
    EXPECT_EQ(keys[0].lines[0].points.size(), 1u);
    // Picks are indices, and after the deletion they would name a different point, so they are
    // cleared.
    EXPECT_TRUE(form.Selection().picks.empty());
}

TEST_F(FeatureFormTest, TheMeshFollowsTheFormLines) {
    auto flat = form.CreateRenderer();
    const auto* mesh = dynamic_cast<const CFormMesh2D*>(flat.get());
    ASSERT_NE(mesh, nullptr);
    // Without lines the mesh consists of the four corners of the rectangle.
    EXPECT_EQ(mesh->VertexCount(), 4);
    DrawLine(CFeatureFormEffect::kFeatureTarget, POINT{30, 50}, POINT{70, 50});
    // Moves the point in the form set only, from (30, 50) to (30, 20). The feature set still has
    // it at y = 50, so the moved vertex must keep the texture coordinate 50 / 100 = 0.5.
    form.FormLines().lines[0].points[0] = CFPoint(30, 20);
    auto bent = form.CreateRenderer();
    mesh = dynamic_cast<const CFormMesh2D*>(bent.get());
    bool moved = false;
    for (const CFormMeshVertex& v : mesh->Vertices())
        moved |=
            v.position.x == 30.0f && v.position.y == 20.0f && std::abs(v.texCoord.y - 0.5f) < 1e-5f;
    EXPECT_TRUE(moved);
}

TEST_F(FeatureFormTest, StreamsOfVersion25HaveNoEdgeSize) {
    DrawLine(CFeatureFormEffect::kFeatureTarget, POINT{10, 10}, POINT{90, 10});
    form.SetMaskEdgeSize(10);
    const std::vector<uint8_t> bytes = Stored(form);
    CFeatureFormEffect back;
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        back.Serialize(ar);
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(back.GetMaskEdgeSize(), 10);
    EXPECT_EQ(Stored(back), bytes);
    // Stays in force to the end of the test, so the reads and writes of the current version have
    // to be done before this line.
    CDocumentVersionScope version(25);
    CFeatureFormEffect old;
    // The edge size is the last 4 bytes of the stream, so cutting them off gives the layout of
    // version 25. Loading must succeed without them and leave the edge size at -1.
    CMemFile file(bytes.data(), bytes.size() - 4);
    CArchive ar(&file, CArchive::load);
    old.Serialize(ar);
    EXPECT_TRUE(ar.IsOk());
    EXPECT_EQ(old.GetMaskEdgeSize(), -1);
}

TEST_F(FeatureFormTest, TheMaskCutsTheFigureWithASoftEdge) {
    CArgbImage picture(RECT{0, 0, 100, 100});
    // Opaque white, so that any transparency in the mask picture comes from the mask and not from
    // the source.
    picture.Fill(0xFFFFFFFF);
    form.SetSourceImage(&picture);
    // Added directly to the feature set, so it is not mirrored into the form set as a drawn line
    // would be. The mask must therefore follow the feature lines.
    form.FeatureLines().lines.push_back(Line({{20, 20}, {80, 20}, {80, 80}, {20, 80}}, 1));
    form.FeatureLines().lines[0].mask = 1;
    form.SetMaskEdgeSize(0);
    form.BuildMask();
    const CArgbImage& hard = form.MaskPicture();
    ASSERT_TRUE(hard.HasPixels());
    // The top byte is the alpha. With an edge size of 0 it is 0 outside the square, which spans 20
    // to 80, and already the full 255 at x = 21.
    EXPECT_EQ(hard.Row(50)[50] >> 24, 255u);
    EXPECT_EQ(hard.Row(50)[10] >> 24, 0u);
    EXPECT_EQ(hard.Row(50)[21] >> 24, 255u);
    form.SetMaskEdgeSize(10);
    form.BuildMask();
    const CArgbImage& soft = form.MaskPicture();
    // x = 20 is on the side of the square, where a soft edge must be partly transparent; the wide
    // limits leave the exact falloff open. The pixels at 50 and 2 are 30 inside and 18 outside,
    // beyond the reach of an edge of 10.
    const uint32_t edge = soft.Row(50)[20] >> 24;
    EXPECT_GT(edge, 40u);
    EXPECT_LT(edge, 215u);
    EXPECT_EQ(soft.Row(50)[50] >> 24, 255u);
    EXPECT_EQ(soft.Row(50)[2] >> 24, 0u);
}

// --- A project carrying both ---------------------------------------------

namespace {

// A scene with one star per effect, the Morpher's being object 1. The figures are not added in
// SetUp(), because the rendering test first sets the canvas size and attaches a window.
class FeatureEffectProject : public ::testing::Test {
protected:
    // Loading a project makes its effects from their ids, and an id that is not registered would
    // give only a placeholder.
    void SetUp() override { RegisterBuiltins(); }
    void AddFigures() {
        auto form = std::make_unique<CFeatureFormEffect>();
        // About the star's centre, its own origin.
        form->FeatureLines().lines.push_back(Line({{-10, 0}, {10, 0}}));
        // Has the same x values as the feature line, but its ends are 8 up and 8 down, so the
        // picture is tilted between them.
        form->FormLines().lines.push_back(Line({{-10, -8}, {10, 8}}));
        AddEffectStar(scene, std::move(form), CFPoint(30, 56));
        auto morpher = std::make_unique<CMorpherEffect>();
        morpher->FigureLines().lines.push_back(Line({{4, 4}, {28, 4}}));
        morpher->DestinationLines().lines.push_back(Line({{4, 28}, {28, 20}}));
        AddEffectStar(scene, std::move(morpher), CFPoint(80, 56));
    }

    // Declared before the scene, so it is created first and removed last.
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

constexpr int kProjectIds[] = {kFeatureFormEffectId, kMorpherEffectId};

} // namespace

// The first load fits the lines to the stars' pictures, which the scene
// built here has not drawn yet; from then on the project reads back byte
// for byte.
TEST_F(FeatureEffectProject, BothRoundTripByteForByte) {
    AddFigures();
    scene.SetCurrentFrame(15, false);
    CSceneManager settled(SceneSettingsFiles::Ignore);
    const std::vector<uint8_t> first = SavedProject(scene);
    CMemFile file(first.data(), first.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    ASSERT_TRUE(settled.SerializeProject(ar, error)) << error;
    ExpectEffectProjectRoundTrip(SavedProject(settled), kProjectIds);
    // Index 1 is the second figure added. If another effect had been loaded there, the cast would
    // give null and the ASSERT would stop the test before the access.
    auto* morpher = dynamic_cast<CMorpherEffect*>(settled.GetObjectAt(1)->GetFormEffect());
    ASSERT_NE(morpher, nullptr);
    EXPECT_EQ(morpher->DestinationLines().lines.size(), 1u);
}

TEST_F(FeatureEffectProject, KeysOfZeroAndHundredGiveFiftyBetween) {
    AddFigures();
    CGraph& star = *scene.GetObjectAt(1);
    // A cast to a reference throws std::bad_cast for another effect type, so no null check is
    // needed.
    auto& morpher = dynamic_cast<CMorpherEffect&>(*star.GetFormEffect());
    CEffectKeyTrack& track = *star.GetKeyTracks().GetFormEffectTrack();
    // Starts from an empty track, so only the two keys below determine the blend.
    track.ClearKeys();
    // AddKeyAt() takes over the values the effect has at that moment, so progress has to be set
    // before each call.
    morpher.Key().progress = 0;
    track.AddKeyAt(10);
    morpher.Key().progress = 100;
    track.AddKeyAt(20);
    // Frame 15 is midway between the keys at 10 and 20, which gives 0 + (100 - 0) * 0.5 = 50.
    scene.SetCurrentFrame(15, true);
    EXPECT_NEAR(morpher.Key().progress, 50.0f, 1e-4);
}

TEST_F(FeatureEffectProject, TheHeadlessRendererDrawsTheSameFrame) {
    scene.SetCanvasSize(POINT{112, 112});
    // A machine that cannot provide a context skips the test instead of failing it.
    if (!scene.AttachWindow(nullptr, 112, 112))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddFigures();
    const std::string project = home.Path() + "/feature.qrv";
    // Saved before the frame is drawn, so the headless run loads the figures as they were added.
    ASSERT_TRUE(scene.SaveFile(project));
    CArgbImage here(RECT{0, 0, 112, 112});
    ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(15, here));
    EXPECT_TRUE(MatchesGolden("feature_effects_project_15", here,
                              {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}));

    // The golden picture is matched with tolerances, but this comparison has none: the frame drawn
    // from the saved file must show a difference of 0 from the one drawn here.
    EXPECT_EQ(HeadlessFrameDifference(project, home.Path(), 15, here), 0);
}
