// Free form: its registration, the falloff, the nine tools on the control
// grid with their worked values, the Shift drag that sets the tool size,
// the grid spacing and the mesh it selects, the stored bytes, and a keyed
// project that animates and reads back byte for byte.
#include "builtins/builtins.h"
#include "effect_projects.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/free_form.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/kinds/graph.h"
#include "foundation/io/archive.h"
#include "foundation/mesh/warp_mesh2.h"
#include "scripted_canvas_window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr uint32_t kShiftPress = 0x0001 | 0x0004;

std::vector<uint8_t> Stored(CEffectParam& key) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    key.Serialize(ar);
    return file.Detach();
}

// A Free form over a 320 x 320 picture whose grid is the 16 x 16 points
// (20 i, 20 j): round numbers for the worked values.
void RoundGrid(CFreeFormEffect& effect) {
    effect.SetRect(RECT{0, 0, 320, 320});
    std::vector<CFPoint> p;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i)
            p.push_back(CFPoint(20.0f * float(i), 20.0f * float(j)));
    effect.SetGridPoints(p.data(), 16, 16);
}

float Distance(const CFPoint& a, const CFPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

float AngleAbout(const CFPoint& p, const CFPoint& c) {
    return std::atan2(p.y - c.y, p.x - c.x) * 180.0f / std::numbers::pi_v<float>;
}

} // namespace

TEST(FreeForm, IsRegisteredAsTheFirstTwoDFormEffect) {
    RegisterBuiltins();
    const CEffectRegInfo* info = GetFormEffectRegistry().Find(kFreeFormEffectId);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "Free form");
    EXPECT_EQ(info->family, EEffectFamily::Form2D);
    const std::unique_ptr<CFormEffect> effect = CreateFormEffect(kFreeFormEffectId);
    auto* freeForm = dynamic_cast<CFreeFormEffect*>(effect.get());
    ASSERT_NE(freeForm, nullptr);
    EXPECT_EQ(effect->GetId(), 0);
    EXPECT_EQ(effect->IsStayOnly(), 1);
    EXPECT_EQ(effect->GetParamKey(), static_cast<CEffectParam*>(freeForm));
    const std::unique_ptr<CEffectParam> key = CreateEffectParam(0, EEffectKind::Form);
    EXPECT_NE(dynamic_cast<CFreeFormEffect*>(key.get()), nullptr);
    // The tool settings a new effect starts with.
    EXPECT_EQ(freeForm->GetTool(), int(EFreeFormTool::Enlarge));
    EXPECT_FLOAT_EQ(freeForm->GetToolSize(), 50.0f);
    EXPECT_FLOAT_EQ(freeForm->GetInnerRadius(), 10.0f);
    EXPECT_FLOAT_EQ(freeForm->GetStrength(), 25.0f);
    EXPECT_FLOAT_EQ(freeForm->GetSpacing(), 10.0f);
}

TEST(FreeForm, SoftFalloffIsSmoothFromOneToZero) {
    const struct {
        float d, r, expected;
    } cases[] = {
        {0, 50, 1.0f}, {25, 50, 0.5f}, {50, 50, 0.0f}, {80, 50, 0.0f}, {1, 0, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SoftFalloff(c.d, c.r), c.expected, 1e-6f) << c.d << " of " << c.r;
    // Flat at both ends.
    EXPECT_NEAR(SoftFalloff(0.5f, 50), 1.0f, 1e-3f);
    EXPECT_NEAR(SoftFalloff(49.5f, 50), 0.0f, 1e-3f);
}

// Enlarge at 25 %: points within the inner radius of the pointer move
// away from it by 1.05 per tick; points R or more beyond the inner radius
// stay. Shrink mirrors it.
TEST(FreeForm, EnlargeGrowsByOnePointZeroFivePerTick) {
    const struct {
        EFreeFormTool tool;
        float factor;
    } cases[] = {{EFreeFormTool::Enlarge, 1.05f}, {EFreeFormTool::Shrink, 0.95f}};
    for (const auto& c : cases) {
        CFreeFormEffect effect;
        RoundGrid(effect);
        effect.SetTool(int(c.tool));
        const std::vector<CFPoint> before = effect.points;
        const CFPoint at(163, 164); // 5 from the point (160, 160)
        const size_t near = 8 * 16 + 8, far = 2 * 16 + 2;
        ASSERT_EQ(before[near], CFPoint(160, 160));
        // The session's ticks apply the tool at the press point.
        CViewTransform view;
        std::unique_ptr<CEffectDrag> drag = effect.BeginDrag(0x0001, view, POINT{163, 164});
        EXPECT_EQ(drag->TickPeriod(), 20);
        EXPECT_TRUE(drag->EditsFigure());
        drag->Tick();
        EXPECT_NEAR(Distance(effect.points[near], at), 5.0f * c.factor, 1e-4f);
        drag->Tick();
        EXPECT_NEAR(Distance(effect.points[near], at), 5.0f * c.factor * c.factor, 1e-4f);
        // Along the line from the pointer.
        EXPECT_NEAR(AngleAbout(effect.points[near], at), AngleAbout(before[near], at), 1e-3f);
        EXPECT_EQ(effect.points[far], before[far]);
        for (size_t i = 0; i < before.size(); ++i) {
            if (Distance(before[i], at) >= 60.0f) {
                EXPECT_EQ(effect.points[i], before[i]) << i;
            }
        }
    }
}

// At 25 % the rotations turn points at the pointer 1.5 degrees a tick, the
// clockwise one clockwise on the screen (y runs down).
TEST(FreeForm, RotateTurnsOnePointFiveDegreesPerTick) {
    const struct {
        EFreeFormTool tool;
        float turn;
    } cases[] = {{EFreeFormTool::RotateClockwise, 1.5f},
                 {EFreeFormTool::RotateAnticlockwise, -1.5f}};
    for (const auto& c : cases) {
        CFreeFormEffect effect;
        RoundGrid(effect);
        effect.SetTool(int(c.tool));
        const CFPoint at(156, 157);
        const size_t near = 8 * 16 + 8;
        const CFPoint before = effect.points[near];
        effect.ApplyAt(at);
        EXPECT_NEAR(AngleAbout(effect.points[near], at) - AngleAbout(before, at), c.turn, 1e-3f);
        EXPECT_NEAR(Distance(effect.points[near], at), Distance(before, at), 1e-4f);
    }
}

TEST(FreeForm, OffsetMovesOnlyInsideItsSquare) {
    CFreeFormEffect effect;
    RoundGrid(effect);
    effect.SetTool(int(EFreeFormTool::Offset));
    effect.SetToolRadius(40); // the square 60..140 around (100, 100)
    const std::vector<CFPoint> before = effect.points;
    effect.ApplyOffset(CFPoint(100, 100), CFPoint(100, 100));
    EXPECT_EQ(effect.points, before) << "a move without a change of position";
    effect.ApplyOffset(CFPoint(90, 100), CFPoint(100, 100));
    EXPECT_EQ(effect.GetProfile().rect, (RECT{60, 60, 140, 140}));
    EXPECT_FLOAT_EQ(effect.GetProfile().x.amplitude, 0.25f);
    EXPECT_FLOAT_EQ(effect.GetProfile().y.amplitude, 0.0f);
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        const CFPoint& p = before[i];
        const bool inside = p.x > 60 && p.x < 140 && p.y >= 60 && p.y <= 140;
        EXPECT_EQ(effect.points[i].y, p.y) << i;
        if (!inside) {
            EXPECT_EQ(effect.points[i], p) << "on or past the square's edge: " << i;
            continue;
        }
        EXPECT_GT(effect.points[i].x, 60.0f);
        EXPECT_LT(effect.points[i].x, 140.0f);
        moved += effect.points[i].x != p.x;
    }
    EXPECT_GT(moved, 0);
    // The profile's ends stay put whatever the amplitude.
    EXPECT_FLOAT_EQ(effect.GetProfile().x.Map(0), 0.0f);
    EXPECT_FLOAT_EQ(effect.GetProfile().x.Map(1), 1.0f);
}

// Drag at 25 % moves the point under the press by a quarter of the mouse
// motion, nothing beyond R.
TEST(FreeForm, DragCarriesPointsNearTheMouse) {
    CFreeFormEffect effect;
    RoundGrid(effect);
    effect.SetTool(int(EFreeFormTool::Drag));
    const std::vector<CFPoint> before = effect.points;
    CScriptedCanvasWindow window(DragThrough({POINT{100, 100}, POINT{110, 100}}));
    EXPECT_EQ(effect.TrackMouse(0x0001, window, POINT{100, 100}), 1);
    const size_t under = 5 * 16 + 5;
    EXPECT_NEAR(effect.points[under].x, 102.5f, 1e-4f);
    EXPECT_NEAR(effect.points[under].y, 100.0f, 1e-4f);
    for (size_t i = 0; i < before.size(); ++i) {
        if (Distance(before[i], CFPoint(100, 100)) >= 50.0f) {
            EXPECT_EQ(effect.points[i], before[i]) << i;
        }
    }
}

TEST(FreeForm, SpecialToolsSwellFiveLobes) {
    CFreeFormEffect effect;
    RoundGrid(effect);
    effect.SetTool(int(EFreeFormTool::SpecialEnlarge));
    const CFPoint c(160, 160);
    const std::vector<CFPoint> before = effect.points;
    effect.ApplyAt(c);
    const size_t centre = 8 * 16 + 8;
    EXPECT_EQ(effect.points[centre], before[centre]) << "the point at the pointer";
    // Every moved point moved straight away from the pointer, within the
    // widest lobe.
    int moved = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (effect.points[i] == before[i])
            continue;
        ++moved;
        EXPECT_LT(Distance(before[i], c), 75.0f) << i;
        EXPECT_GT(Distance(effect.points[i], c), Distance(before[i], c)) << i;
    }
    EXPECT_GT(moved, 0);
    // (200, 180) lies at 26.6 degrees, near a lobe's tip (R' = 68.4): it
    // moves; (160 + 27, 160 + 37) at 54 degrees, where the lobes pinch to
    // R / 2, does not.
    CFreeFormEffect other;
    RoundGrid(other);
    other.SetTool(int(EFreeFormTool::SpecialEnlarge));
    std::vector<CFPoint> two = {CFPoint(200, 180), CFPoint(187, 197)};
    two.resize(16, CFPoint(0, 0));
    std::vector<CFPoint> p = other.points;
    std::copy(two.begin(), two.begin() + 2, p.begin());
    other.SetGridPoints(p.data(), 16, 16);
    other.ApplyAt(c);
    EXPECT_NE(other.points[0], p[0]);
    EXPECT_EQ(other.points[1], p[1]);
}

TEST(FreeForm, ResumePullsBackTowardsTheRegularGrid) {
    CFreeFormEffect effect;
    effect.SetRect(RECT{0, 0, 320, 320});
    effect.RebuildGrid();
    const std::vector<CFPoint> regular = effect.points;
    std::vector<CFPoint> bent = regular;
    for (CFPoint& p : bent)
        p = p + CFPoint(10, -5);
    effect.SetGridPoints(bent.data(), 16, 16);
    effect.SetTool(int(EFreeFormTool::Resume));
    effect.SetStrength(100);
    const CFPoint c = bent[7 * 16 + 7];
    effect.ApplyAt(c);
    for (size_t i = 0; i < bent.size(); ++i) {
        if (Distance(bent[i], c) < 50.0f) {
            EXPECT_NEAR(effect.points[i].x, bent[i].x - 2.0f, 1e-3f) << i;
            EXPECT_NEAR(effect.points[i].y, bent[i].y + 1.0f, 1e-3f) << i;
        } else {
            EXPECT_EQ(effect.points[i], bent[i]) << i;
        }
    }
}

// Shift with the press: the drag sets the tool size from the outline's
// centre, never the grid, and makes no undo step.
TEST(FreeForm, ShiftDragSetsOnlyTheToolSize) {
    for (const float zoom : {1.0f, 2.0f}) {
        CFreeFormEffect effect;
        RoundGrid(effect);
        const std::vector<CFPoint> before = effect.points;
        CViewTransform view;
        view.SetZoom(zoom);
        std::unique_ptr<CEffectDrag> drag = effect.BeginDrag(kShiftPress, view, POINT{400, 400});
        EXPECT_FALSE(drag->EditsFigure());
        EXPECT_EQ(drag->TickPeriod(), 0);
        // The centre moves up and left by 0.707 R zoom on the first move.
        const int shift = int(0.707f * 50 * zoom);
        drag->MoveTo(POINT{400 - shift + int(60 * zoom), 400 - shift + int(80 * zoom)});
        EXPECT_NEAR(effect.GetToolSize(), 100.0f, 1e-3f) << zoom;
        EXPECT_NEAR(effect.GetInnerRadius(), 13.333334f, 1e-3f) << zoom;
        EXPECT_EQ(effect.OutlinePosition().x, 400 - shift);
        drag->Tick();
        drag.reset();
        EXPECT_EQ(effect.points, before) << zoom;
    }
    // The palette's size keeps the inner radius.
    CFreeFormEffect effect;
    effect.SetToolRadius(200);
    EXPECT_FLOAT_EQ(effect.GetToolSize(), 200.0f);
    EXPECT_FLOAT_EQ(effect.GetInnerRadius(), 10.0f);
    CScriptedCanvasWindow window(DragThrough({POINT{10, 10}}));
    EXPECT_EQ(effect.TrackMouse(kShiftPress, window, POINT{0, 0}), 0);
}

// A new Free form has a 16 x 16 grid; a spacing other than 10 rebuilds it
// with the counts the spacing gives; spacing 0 (or not a number) is
// refused. Below 5 the grid is drawn through the grid-range mesh.
TEST(FreeForm, GridSpacingSetsTheCountsAndTheMesh) {
    CFreeFormEffect effect;
    effect.SetRect(RECT{0, 0, 320, 160});
    EXPECT_EQ(effect.cols, 16);
    EXPECT_EQ(effect.rows, 16);
    effect.SetGridSpacing(10);
    EXPECT_EQ(effect.cols, 16) << "the same spacing rebuilds nothing";
    const struct {
        float spacing;
        int cols, rows;
        bool fine;
    } cases[] = {
        {20, 17, 9, false}, {4, 81, 41, true}, {5, 65, 33, false},           {64, 6, 4, false},
        {0, 6, 4, false},   {-3, 6, 4, false}, {std::nanf(""), 6, 4, false},
    };
    for (const auto& c : cases) {
        effect.SetGridSpacing(c.spacing);
        EXPECT_EQ(effect.cols, c.cols) << c.spacing;
        EXPECT_EQ(effect.rows, c.rows) << c.spacing;
        EXPECT_EQ(effect.points.size(), size_t(c.cols * c.rows)) << c.spacing;
        const std::unique_ptr<CFormMesh> mesh = effect.CreateRenderer();
        const auto* fine = dynamic_cast<const CWarpMesh2*>(mesh.get());
        EXPECT_EQ(fine != nullptr, c.fine) << c.spacing;
        ASSERT_NE(dynamic_cast<const CWarpMesh*>(mesh.get()), nullptr);
        if (fine) {
            EXPECT_EQ(fine->fineTriangulation, 1);
            // The regular grid is straight: one cell.
            EXPECT_EQ(fine->TriangleCount(), 2);
        }
    }
}

// The stored record is the mesh-form base's: spacing, rectangle, counts and
// points; the tool settings are not in it.
TEST(FreeForm, StoresTheGridByteForByte) {
    CFreeFormEffect effect;
    RoundGrid(effect);
    effect.SetTool(int(EFreeFormTool::Drag));
    effect.SetToolRadius(120);
    effect.ApplyDrag(CFPoint(100, 100), CFPoint(130, 90));
    const std::vector<uint8_t> bytes = Stored(effect);
    ASSERT_EQ(bytes.size(), 4u + 16u + 8u + 256u * 8u);
    float spacing = 0;
    int32_t counts[2] = {0, 0};
    std::memcpy(&spacing, bytes.data(), 4);
    std::memcpy(counts, bytes.data() + 20, 8);
    EXPECT_EQ(spacing, 10.0f);
    EXPECT_EQ(counts[0], 16);
    EXPECT_EQ(counts[1], 16);
    CFreeFormEffect loaded;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    ASSERT_FALSE(ar.IsBad());
    EXPECT_EQ(loaded.points, effect.points);
    EXPECT_EQ(loaded.GetTool(), int(EFreeFormTool::Enlarge));
    EXPECT_EQ(Stored(loaded), bytes);
    EXPECT_EQ(loaded.IsEqual(effect), 1);
}

namespace {

class FreeFormProject : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

// Keys at 10 (the regular grid) and 20 (a swelling): the frames between
// blend the grid, and the project reads back byte for byte.
TEST_F(FreeFormProject, KeyedSwellingAnimatesAndRoundTrips) {
    AddEffectStar(scene, CreateFormEffect(kFreeFormEffectId), CFPoint(56, 56));
    CGraph& star = *scene.GetObjectAt(0);
    auto& effect = dynamic_cast<CFreeFormEffect&>(*star.GetFormEffect());
    scene.SetCurrentFrame(0, true);
    effect.SetRect(RECT{0, 0, 64, 64});
    effect.RebuildGrid();
    const std::vector<CFPoint> regular = effect.points;
    CEffectKeyTrack& track = *star.GetKeyTracks().GetFormEffectTrack();
    track.ClearKeys();
    track.AddKeyAt(10);
    effect.SetTool(int(EFreeFormTool::Enlarge));
    effect.SetStrength(100);
    for (int i = 0; i < 5; ++i)
        effect.ApplyAt(CFPoint(32, 32));
    const std::vector<CFPoint> swollen = effect.points;
    ASSERT_NE(swollen, regular);
    track.AddKeyAt(20);
    ASSERT_EQ(track.GetKeyCount(), 2);
    scene.SetCurrentFrame(15, true);
    for (size_t i = 0; i < regular.size(); ++i) {
        const CFPoint half = regular[i] + (swollen[i] - regular[i]) * 0.5f;
        EXPECT_NEAR(effect.points[i].x, half.x, 1e-3f) << i;
        EXPECT_NEAR(effect.points[i].y, half.y, 1e-3f) << i;
    }
    // The first load fits the grid to the star's picture, which this scene
    // has not drawn; from then on the project reads back byte for byte.
    CSceneManager settled(SceneSettingsFiles::Ignore);
    const std::vector<uint8_t> first = SavedProject(scene);
    CMemFile file(first.data(), first.size());
    CArchive ar(&file, CArchive::load);
    std::string error;
    ASSERT_TRUE(settled.SerializeProject(ar, error)) << error;
    const int ids[] = {kFreeFormEffectId};
    ExpectEffectProjectRoundTrip(SavedProject(settled), ids);
}
