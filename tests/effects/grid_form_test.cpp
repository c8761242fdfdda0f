// The mesh-form base and Grid Form: the regular grid, its keys and stream,
// editing on the canvas, a project carrying the effect, and its picture.
#include "builtins/builtins.h"
#include "effect_pictures.h"
#include "effect_projects.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/grid_form.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_mode.h"
#include "figures/animation/key_track.h"
#include "figures/animation/key_track_set.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/graph.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/io/archive.h"
#include "foundation/mesh/warp_mesh.h"
#include "foundation/raster/argb_image.h"
#include "golden_image.h"
#include "scene/frame_renderer.h"
#include "scripted_canvas_window.h"
#include "test_support.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A mesh effect of the base's own layout (Free form's, Lens Form's): both
// axes extended past the rectangle.
class CPlainMeshEffect : public CMeshFormEffect {
public:
    CPlainMeshEffect() : CMeshFormEffect(900) {}
    std::string GetName() const override { return "Plain mesh"; }
    void OnStateRestored() override {}
    std::unique_ptr<CFormMesh> CreateRenderer() override { return CreateWarpMesh(); }
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CPlainMeshEffect>();
    }
};

std::vector<uint8_t> Stored(CEffectParam& key) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    key.Serialize(ar);
    return file.Detach();
}

// The corner vertices of the warp mesh, which lie on the surface.
const CWarpMesh& WarpOf(CFormEffect& effect) {
    effect.GetBounds(CTransform2D());
    const auto* warp = dynamic_cast<const CWarpMesh*>(effect.GetMesh());
    EXPECT_NE(warp, nullptr);
    return *warp;
}

} // namespace

TEST(MeshFormGrid, RegularGridsSpanTheRectangle) {
    // The worked example: 4 x 4 over 300 x 200, extended by a whole step on
    // each side, comes back with its corners on the rectangle's and its
    // inner points at thirds.
    const std::vector<CFPoint> plain = RegularControlGrid(RECT{0, 0, 300, 200}, 4, 4, true);
    EXPECT_EQ(plain[0], CFPoint(0, 0));
    EXPECT_EQ(plain[3], CFPoint(300, 0));
    EXPECT_EQ(plain[12], CFPoint(0, 200));
    EXPECT_EQ(plain[15], CFPoint(300, 200));
    EXPECT_FLOAT_EQ(plain[1].x, 100);
    EXPECT_FLOAT_EQ(plain[2].x, 200);
    EXPECT_FLOAT_EQ(plain[4].y, 200.0f / 3);
    // Grid Form's 4 x 4 is spread over the rectangle itself.
    const std::vector<CFPoint> grid = RegularControlGrid(RECT{10, 20, 310, 320}, 4, 4, false);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(grid[size_t(i)], CFPoint(float(10 + 100 * i), 20)) << i;

    // Whatever the counts, the surface the warp mesh draws spans exactly the
    // rectangle, and a regular grid draws it flat: every vertex inside it.
    struct Case {
        int columns, rows;
        bool gridForm;
    };
    for (const Case& c :
         {Case{4, 4, false}, Case{6, 5, false}, Case{9, 4, true}, Case{5, 7, true}}) {
        std::unique_ptr<CMeshFormEffect> effect;
        if (c.gridForm)
            effect = std::make_unique<CGridFormEffect>();
        else
            effect = std::make_unique<CPlainMeshEffect>();
        effect->SetRect(RECT{-40, 10, 260, 210});
        effect->cols = c.columns;
        effect->rows = c.rows;
        effect->RebuildGrid();
        const CWarpMesh& warp = WarpOf(*effect);
        const std::string what = std::to_string(c.columns) + " x " + std::to_string(c.rows);
        EXPECT_EQ(warp.GetRect(), (RECT{-40, 10, 260, 210})) << what;
        const std::vector<CFormMeshVertex>& v = warp.BuildVertices();
        const int n = c.columns - 3; // patches per row
        EXPECT_NEAR(v[0].position.x, -40, 1e-3f) << what;
        EXPECT_NEAR(v[0].position.y, 10, 1e-3f) << what;
        EXPECT_NEAR(v[size_t(n)].position.x, 260, 1e-3f) << what;
        EXPECT_EQ(warp.TotalTriangleCount(), 2 * int(warp.Cells().size())) << what;
    }
}

TEST(MeshFormGrid, SpacingAndSizeHaveDefinedResults) {
    struct Case {
        const char* what;
        RECT rect;
        float spacing;
        int columns, rows;
    };
    const Case cases[] = {
        {"spacing above the rectangle", {0, 0, 50, 30}, 400, 4, 4},
        {"ordinary", {0, 0, 100, 50}, 12.5f, 9, 5},
        {"zero spacing is ignored", {0, 0, 100, 50}, 0, 4, 4},
        {"NaN spacing is ignored", {0, 0, 100, 50}, std::numeric_limits<float>::quiet_NaN(), 4, 4},
        {"tiny spacing is held to the most points",
         {0, 0, 100, 50},
         1e-6f,
         CControlGrid::kMaxCount,
         CControlGrid::kMaxCount},
    };
    for (const Case& c : cases) {
        CPlainMeshEffect effect;
        effect.SetRect(c.rect);
        effect.SetGridSpacing(c.spacing);
        EXPECT_EQ(effect.cols, c.columns) << c.what;
        EXPECT_EQ(effect.rows, c.rows) << c.what;
        EXPECT_EQ(effect.points.size(), size_t(c.columns) * size_t(c.rows)) << c.what;
        for (const CFPoint& p : effect.points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.what;
    }
    // The same counts again change nothing, not even edited points.
    CPlainMeshEffect effect;
    effect.SetRect(RECT{0, 0, 100, 100});
    effect.points[5] = CFPoint(7, 7);
    effect.SetGridSize(4, 4);
    EXPECT_EQ(effect.points[5], CFPoint(7, 7));
}

TEST(MeshFormGrid, KeysCompareBlendAndCopy) {
    CPlainMeshEffect a, b;
    a.SetRect(RECT{0, 0, 90, 90});
    b.SetRect(RECT{0, 0, 90, 90});
    b.points[5].x += 0.00005f;
    EXPECT_EQ(a.IsEqual(b), 1);
    b.points[5].x += 0.001f;
    EXPECT_EQ(a.IsEqual(b), 0);
    b.points[5].x += 10;

    CPlainMeshEffect mid;
    mid.Interpolate(a, b, 0.5f);
    EXPECT_NEAR(mid.points[5].x, (a.points[5].x + b.points[5].x) / 2, 1e-4f);
    EXPECT_EQ(mid.IsModified(), 1);
    // Keys of different shapes: the second as it is.
    CPlainMeshEffect wide;
    wide.SetRect(RECT{0, 0, 90, 90});
    wide.cols = 6;
    wide.RebuildGrid();
    mid.Interpolate(a, wide, 0.5f);
    EXPECT_EQ(mid.IsEqual(wide), 1);
    // A key without points stands for the regular grid of its counts.
    CPlainMeshEffect fresh;
    mid.CopyFrom(fresh);
    EXPECT_EQ(mid.cols, 4);
    EXPECT_EQ(mid.points, RegularControlGrid(mid.GetRect(), 4, 4, true));
    // Another effect's key changes nothing.
    CGridFormEffect other;
    mid.CopyFrom(other);
    EXPECT_EQ(mid.points, RegularControlGrid(mid.GetRect(), 4, 4, true));
}

TEST(MeshFormGrid, StreamRoundTripsAndDistrustsItsCounts) {
    // A never-drawn effect stores a full grid: spacing, rect, counts, points.
    CPlainMeshEffect effect;
    const std::vector<uint8_t> bytes = Stored(effect);
    ASSERT_EQ(bytes.size(), 4u + 16 + 8 + 16 * 8);
    CPlainMeshEffect back;
    back.SetRect(RECT{0, 0, 10, 10});
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(back.IsEqual(effect), 1);
    EXPECT_EQ(back.GetRect(), effect.GetRect());
    EXPECT_EQ(Stored(back), bytes);

    struct Case {
        const char* what;
        int32_t columns, rows;
    };
    for (const Case& c : {Case{"no columns", 0, 4}, Case{"negative rows", 4, -2},
                          Case{"too many", 5000, 4}, Case{"more than the bytes", 100, 100}}) {
        std::vector<uint8_t> bad = bytes;
        std::memcpy(&bad[20], &c.columns, 4);
        std::memcpy(&bad[24], &c.rows, 4);
        CPlainMeshEffect target;
        target.SetRect(RECT{0, 0, 10, 10});
        CMemFile badFile(bad.data(), bad.size());
        CArchive badAr(&badFile, CArchive::load);
        target.Serialize(badAr);
        EXPECT_TRUE(badAr.IsBad()) << c.what;
        EXPECT_FALSE(badAr.Error().empty()) << c.what;
        EXPECT_EQ(target.points.size(), 16u) << c.what;
        EXPECT_EQ(target.GetRect(), (RECT{0, 0, 10, 10})) << c.what;
    }
}

TEST(GridForm, GridSizeRebuildsAndDiscardsEdits) {
    CGridFormEffect effect;
    effect.SetRect(RECT{0, 0, 300, 300});
    int c = 0, r = 0;
    effect.GetGridSize(c, r);
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 4);
    CScriptedCanvasWindow drag(DragThrough({POINT{130, 110}}));
    effect.TrackMouse(0, drag, POINT{100, 100});
    ASSERT_EQ(effect.points[5], CFPoint(130, 110));

    struct Case {
        int columns, rows, expectedColumns, expectedRows;
    };
    for (const Case& s : {Case{6, 4, 6, 4}, Case{2, 50, 4, 10}, Case{10, 10, 10, 10}}) {
        effect.SetGridSize(s.columns, s.rows);
        effect.GetGridSize(c, r);
        EXPECT_EQ(c, s.expectedColumns);
        EXPECT_EQ(r, s.expectedRows);
        EXPECT_EQ(effect.points, RegularControlGrid(effect.GetRect(), c, r, false));
        // Both point grids take the new grid.
        std::vector<CFPoint> p;
        int gc = 0, gr = 0;
        effect.ModifyGrid().GetPoints(p, gc, gr);
        EXPECT_EQ(p, effect.points);
        EXPECT_EQ(effect.BaseGrid().Columns(), c);
    }
}

TEST(GridForm, DraggingEditsTheControlGrid) {
    struct Case {
        const char* what;
        EGridTool tool;
        POINT press, to;
        int index; // the control point dragged
        CFPoint expected;
    };
    const Case cases[] = {
        {"an inner point", EGridTool::Move, {100, 100}, {120, 85}, 5, {120, 85}},
        {"a corner leaves the picture", EGridTool::Move, {0, 0}, {-30, -20}, 0, {-30, -20}},
        {"a border point moves both ways", EGridTool::Move, {100, 0}, {110, 25}, 1, {110, 25}},
        {"scaled about the centre", EGridTool::Scale, {300, 300}, {450, 450}, 15, {450, 450}},
    };
    for (const Case& c : cases) {
        CGridFormEffect effect;
        effect.SetRect(RECT{0, 0, 300, 300});
        effect.SetTool(c.tool);
        CScriptedCanvasWindow window(DragThrough({c.to}));
        effect.SetModified(0);
        EXPECT_EQ(effect.TrackMouse(0, window, c.press), 1) << c.what;
        EXPECT_NEAR(effect.points[size_t(c.index)].x, c.expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(effect.points[size_t(c.index)].y, c.expected.y, 1e-3f) << c.what;
        EXPECT_EQ(effect.IsModified(), 1) << c.what;
        // The rest of the grid stays where it was.
        EXPECT_EQ(effect.points[10], CFPoint(200, 200)) << c.what;
        // The regular grid comes back on request.
        effect.RebuildGrid();
        EXPECT_EQ(effect.points, RegularControlGrid(effect.GetRect(), 4, 4, false)) << c.what;
    }
}

TEST(GridForm, ResizingScalesTheEditedGrid) {
    CGridFormEffect effect;
    effect.SetRect(RECT{0, 0, 300, 300});
    CScriptedCanvasWindow window(DragThrough({POINT{120, 90}}));
    effect.TrackMouse(0, window, POINT{100, 100});
    effect.SetRect(RECT{0, 0, 600, 150});
    EXPECT_EQ(effect.points[5], CFPoint(240, 45));
    std::vector<CFPoint> p;
    int c = 0, r = 0;
    effect.ModifyGrid().GetPoints(p, c, r);
    EXPECT_EQ(p[5], CFPoint(240, 45));
    // An empty rectangle (a figure not drawn yet) leaves the grid alone; an
    // effect first placed over one builds its grid when a real one comes.
    effect.SetRect(RECT{0, 0, 0, 0});
    EXPECT_EQ(effect.points[5], CFPoint(240, 45));
    EXPECT_EQ(effect.GetRect(), (RECT{0, 0, 600, 150}));
    CGridFormEffect late;
    late.SetRect(RECT{0, 0, 0, 0});
    EXPECT_FALSE(late.HasPoints());
    late.SetRect(RECT{0, 0, 30, 30});
    EXPECT_EQ(late.points, RegularControlGrid(RECT{0, 0, 30, 30}, 4, 4, false));
}

TEST(GridForm, KeyHoldsTheWholeEffect) {
    CGridFormEffect a, b;
    a.SetRect(RECT{0, 0, 300, 300});
    b.SetRect(RECT{0, 0, 300, 300});
    CScriptedCanvasWindow window(DragThrough({POINT{140, 60}}));
    b.TrackMouse(0, window, POINT{100, 100});
    EXPECT_EQ(a.IsEqual(b), 0);

    std::unique_ptr<CEffectParam> key = a.CreateNew();
    key->Interpolate(a, b, 0.5f);
    auto& mid = dynamic_cast<CGridFormEffect&>(*key);
    EXPECT_EQ(mid.points[5], CFPoint(120, 80));
    std::vector<CFPoint> p;
    int c = 0, r = 0;
    mid.ModifyGrid().GetPoints(p, c, r);
    EXPECT_EQ(p[5], CFPoint(120, 80));

    // The stream: the base's grid, then the two point grids.
    CGridFormEffect copy;
    copy.CopyFrom(b);
    EXPECT_EQ(copy.IsEqual(b), 1);
    const std::vector<uint8_t> bytes = Stored(b);
    CGridFormEffect loaded;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_EQ(loaded.IsEqual(b), 1);
    EXPECT_EQ(Stored(loaded), bytes);
}

// A frame between two keys: the grid the mouse edits is the grid drawn,
// also for keys of different counts (the second key is taken whole) and
// keys taken over different rectangles (blended in the second one's).
TEST(GridForm, BlendedKeysEditTheGridTheyDraw) {
    struct Case {
        const char* what;
        RECT secondRect;
        int columns, rows;
    };
    const Case cases[] = {
        {"different counts", {0, 0, 300, 300}, 6, 5},
        {"different rectangles", {0, 0, 600, 150}, 4, 4},
        {"both", {-20, 10, 100, 400}, 10, 4},
    };
    for (const Case& k : cases) {
        CGridFormEffect first, second;
        first.SetRect(RECT{0, 0, 300, 300});
        CScriptedCanvasWindow window(DragThrough({POINT{130, 120}}));
        first.TrackMouse(0, window, POINT{100, 100});
        second.SetRect(k.secondRect);
        second.SetGridSize(k.columns, k.rows);
        for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            for (const bool forwards : {true, false}) {
                const CGridFormEffect& from = forwards ? first : second;
                const CGridFormEffect& to = forwards ? second : first;
                CGridFormEffect mid;
                mid.SetRect(RECT{0, 0, 300, 300});
                mid.Interpolate(from, to, t);
                const std::string what =
                    std::string(k.what) + " " + std::to_string(t) + (forwards ? "" : " back");
                std::vector<CFPoint> p;
                int c = 0, r = 0;
                mid.ModifyGrid().GetPoints(p, c, r);
                EXPECT_EQ(c, mid.cols) << what;
                EXPECT_EQ(r, mid.rows) << what;
                if (p.size() != mid.points.size())
                    continue;
                for (size_t i = 0; i < p.size(); ++i) {
                    EXPECT_NEAR(p[i].x, mid.points[i].x, 1e-3f) << what << " point " << i;
                    EXPECT_NEAR(p[i].y, mid.points[i].y, 1e-3f) << what << " point " << i;
                }
                if (t == 1.0f || k.columns != 4) {
                    EXPECT_EQ(mid.IsEqual(to), 1) << what;
                }
            }
        }
    }
}

namespace {

class GridFormProject : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }

    // A star with Grid Form whose inner point is pulled right and down at
    // frame 20. The first frame is shown (or drawn) before the keys are
    // taken, so that the grid lies over the star's picture.
    CGraph& AddBentStar(CFrameRenderer* renderer) {
        AddEffectStar(scene, CreateFormEffect(kGridFormEffectId), CFPoint(56, 56));
        CGraph& star = *scene.GetObjectAt(scene.GetObjectCount() - 1);
        auto& effect = dynamic_cast<CGridFormEffect&>(*star.GetFormEffect());
        if (renderer) {
            CArgbImage first(RECT{0, 0, 112, 112});
            EXPECT_TRUE(renderer->RenderFrame(0, first));
        } else {
            scene.SetCurrentFrame(0, false);
        }
        std::vector<CFPoint> p = effect.points;
        star.GetKeyTracks().GetFormEffectTrack()->AddKeyAt(10);
        p[5] = p[5] + CFPoint(12, 6);
        effect.SetGridPoints(p.data(), 4, 4);
        star.GetKeyTracks().GetFormEffectTrack()->AddKeyAt(20);
        return star;
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

// The first load fits the grid to the star's picture, which the scene built
// here has not drawn yet; from then on the project reads back byte for byte.
TEST_F(GridFormProject, KeyedGridRoundTripsByteForByte) {
    CGraph& star = AddBentStar(nullptr);
    auto& effect = dynamic_cast<CGridFormEffect&>(*star.GetFormEffect());
    const CFPoint start = RegularControlGrid(effect.GetRect(), 4, 4, false)[5];
    scene.SetCurrentFrame(20, false);
    EXPECT_NEAR(effect.points[5].x, start.x + 12, 1e-3f);
    EXPECT_NEAR(effect.points[5].y, start.y + 6, 1e-3f);

    const auto reload = [](const std::vector<uint8_t>& bytes, CSceneManager& into) {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        std::string error;
        EXPECT_TRUE(into.SerializeProject(ar, error)) << error;
        EXPECT_EQ(ar.BytesLeft(), 0u);
    };
    CSceneManager settled(SceneSettingsFiles::Ignore), again(SceneSettingsFiles::Ignore);
    reload(SavedProject(scene), settled);
    ASSERT_EQ(settled.GetObjectCount(), 1);
    auto* loaded = dynamic_cast<CGridFormEffect*>(settled.GetObjectAt(0)->GetFormEffect());
    ASSERT_NE(loaded, nullptr);
    // The bend survives, fitted to the picture.
    const CFPoint regular = RegularControlGrid(loaded->GetRect(), 4, 4, false)[5];
    EXPECT_GT(loaded->points[5].x, regular.x);
    EXPECT_GT(loaded->points[5].y, regular.y);
    const std::vector<uint8_t> first = SavedProject(settled);
    reload(first, again);
    EXPECT_EQ(SavedProject(again), first);
}

TEST_F(GridFormProject, RendersTheBentFigureHeadless) {
    scene.SetCanvasSize(POINT{112, 112});
    if (!scene.AttachWindow(nullptr, 112, 112))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddBentStar(scene.GetFrameRenderer());
    CArgbImage picture(RECT{0, 0, 112, 112});
    ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(20, picture));
    EXPECT_TRUE(MatchesGolden("grid_form_bent_20", picture,
                              {.channel = 2, .neighbourhood = 1, .differingShare = 0.002}));
    const CArgbImage bent = picture;
    ASSERT_TRUE(scene.GetFrameRenderer()->RenderFrame(10, picture));
    EXPECT_FALSE(
        std::equal(picture.Pixels(), picture.Pixels() + picture.PixelCount(), bent.Pixels()))
        << "the keyed bend shows";
}

// Keys at 0 and 10, the second bending one point: the scene moved to any
// frame between them shows the bend in proportion to the frame's place.
TEST_F(GridFormProject, FramesBetweenKeysBlendTheBend) {
    AddEffectStar(scene, CreateFormEffect(kGridFormEffectId), CFPoint(56, 56));
    CGraph& star = *scene.GetObjectAt(scene.GetObjectCount() - 1);
    auto& effect = dynamic_cast<CGridFormEffect&>(*star.GetFormEffect());
    scene.SetCurrentFrame(0, true);
    CEffectKeyTrack& track = *star.GetKeyTracks().GetFormEffectTrack();
    track.ClearKeys();
    const std::vector<CFPoint> regular = effect.points;
    track.AddKeyAt(0);
    std::vector<CFPoint> bent = regular;
    bent[5] = bent[5] + CFPoint(12, 6);
    effect.SetGridPoints(bent.data(), 4, 4);
    track.AddKeyAt(10);
    ASSERT_EQ(track.GetKeyCount(), 2);

    struct Case {
        int frame;
        float share; // of the bend
    };
    for (const Case c :
         {Case{5, 0.5f}, Case{2, 0.2f}, Case{9, 0.9f}, Case{0, 0}, Case{10, 1}, Case{25, 1}}) {
        scene.SetCurrentFrame(c.frame, true);
        EXPECT_NEAR(effect.points[5].x, regular[5].x + 12 * c.share, 1e-3f) << c.frame;
        EXPECT_NEAR(effect.points[5].y, regular[5].y + 6 * c.share, 1e-3f) << c.frame;
        EXPECT_EQ(effect.points[6], regular[6]) << c.frame;
    }
}

// Keys taken before the figure is first drawn hold their grid over the
// effect's starting rectangle; the picture drawn later has another. A frame
// between the keys must not depend on which frames were drawn before it.
TEST_F(GridFormProject, AFrameBetweenKeysTakenBeforeDrawingIsTheSameInAnyOrder) {
    scene.SetCanvasSize(POINT{112, 112});
    if (!scene.AttachWindow(nullptr, 112, 112))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddEffectStar(scene, CreateFormEffect(kGridFormEffectId), CFPoint(56, 56));
    CGraph& star = *scene.GetObjectAt(scene.GetObjectCount() - 1);
    auto& effect = dynamic_cast<CGridFormEffect&>(*star.GetFormEffect());
    scene.SetCurrentFrame(0, false);
    CEffectKeyTrack& track = *star.GetKeyTracks().GetFormEffectTrack();
    track.AddKeyAt(10);
    std::vector<CFPoint> p = effect.points;
    // Far enough that half the bend is beyond the warp's flatness tolerance.
    p[5] = p[5] + CFPoint(300, 150);
    effect.SetGridPoints(p.data(), 4, 4);
    track.AddKeyAt(20);

    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    const auto same = [](const CArgbImage& a, const CArgbImage& b) {
        return std::equal(a.Pixels(), a.Pixels() + a.PixelCount(), b.Pixels());
    };
    CArgbImage first(RECT{0, 0, 112, 112}), again(RECT{0, 0, 112, 112}),
        plain(RECT{0, 0, 112, 112}), bent(RECT{0, 0, 112, 112});
    ASSERT_TRUE(renderer.RenderFrame(15, first));
    ASSERT_TRUE(renderer.RenderFrame(10, plain));
    ASSERT_TRUE(renderer.RenderFrame(20, bent));
    ASSERT_TRUE(renderer.RenderFrame(15, again));
    EXPECT_TRUE(same(first, again)) << "frame 15 drawn first differs from frame 15 drawn later";
    EXPECT_FALSE(same(again, plain)) << "half the bend shows";
    EXPECT_FALSE(same(again, bent)) << "only half the bend shows";
}

// Keys hold their grid over the rectangle they were taken over; the live
// effect maps its grid onto each picture it draws. The same bend over two
// rectangles compares equal, so that recording an unchanged effect at a
// frame between its keys adds no key, whatever the picture's size.
TEST(GridForm, KeysOverDifferentRectanglesCompareByTheirBend) {
    CGridFormEffect a;
    a.SetRect(RECT{0, 0, 300, 300});
    CScriptedCanvasWindow window(DragThrough({POINT{140, 60}}));
    a.TrackMouse(0, window, POINT{100, 100});
    CGridFormEffect plain;
    plain.SetRect(RECT{0, 0, 300, 300});
    ASSERT_EQ(a.IsEqual(plain), 0);

    struct Case {
        const char* name;
        RECT other;
    };
    const Case cases[] = {
        {"grown evenly", RECT{-7, -5, 307, 305}},
        {"moved and stretched", RECT{40, -20, 640, 130}},
        {"shrunk", RECT{10, 10, 47, 29}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGridFormEffect mapped;
        mapped.CopyFrom(a);
        mapped.SetRect(c.other);
        EXPECT_EQ(a.IsEqual(mapped), 1);
        EXPECT_EQ(mapped.IsEqual(a), 1);
        CGridFormEffect other;
        other.CopyFrom(plain);
        other.SetRect(c.other);
        EXPECT_EQ(a.IsEqual(other), 0);
        EXPECT_EQ(other.IsEqual(a), 0);
    }
}

TEST_F(GridFormProject, RecordingTheUnchangedEffectOverAnotherPictureAddsNoKey) {
    AddEffectStar(scene, CreateFormEffect(kGridFormEffectId), CFPoint(56, 56));
    CGraph& star = *scene.GetObjectAt(scene.GetObjectCount() - 1);
    CEffectKeyTrack& track = *star.GetKeyTracks().GetFormEffectTrack();
    const int keys = track.GetKeyCount();
    ASSERT_GE(keys, 2);
    scene.SetCurrentFrame(15, false);
    // Drawing maps the grid onto the picture, here a larger one.
    const RECT drawn = star.GetFormEffect()->GetRect();
    star.GetFormEffect()->SetRect(
        RECT{drawn.left - 9, drawn.top - 4, drawn.right + 11, drawn.bottom + 6});
    star.ApplyKeys(15, KeyMode::Record);
    EXPECT_EQ(track.GetKeyCount(), keys);
}

namespace {

// How far right and down the lit pixels of a frame of side out reach, in
// canvas units of a page of side page, the frame read at side at: each
// pixel the mean brightness of its block when at is smaller.
CFPoint LitReach(const CArgbImage& frame, int out, int at, int page) {
    const int block = std::max(1, out / at);
    int right = 0, bottom = 0;
    for (int y = 0; y < at; ++y)
        for (int x = 0; x < at; ++x) {
            int sum = 0;
            for (int j = 0; j < block; ++j)
                for (int i = 0; i < block; ++i)
                    sum += int(frame.Row(y * block + j)[x * block + i] & 0xff);
            if (sum / (block * block) > 128) {
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    return CFPoint(float(right) * float(page) / float(at), float(bottom) * float(page) / float(at));
}

} // namespace

// A frame written at another size rasterises the picture at that size, with
// margins of a few of its own pixels; the grid is drawn over the picture as
// it lies on the canvas, so that a bend keeps its canvas lengths: the bent
// figure reaches as far as on the page read at the frame's size, and its
// bounds stay those on the page. The grid kept for editing is left as it
// was.
TEST_F(GridFormProject, FramesOfAnotherSizeKeepTheBend) {
    constexpr int kPage = 112;
    scene.SetCanvasSize(POINT{kPage, kPage});
    if (!scene.AttachWindow(nullptr, kPage, kPage))
        GTEST_SKIP() << "no off-screen OpenGL context";
    AddEffectStar(scene, CreateFormEffect(kGridFormEffectId), CFPoint(56, 56), 30);
    CGraph& star = *scene.GetObjectAt(0);
    auto& effect = dynamic_cast<CGridFormEffect&>(*star.GetFormEffect());
    CFrameRenderer& renderer = *scene.GetFrameRenderer();
    CArgbImage page(RECT{0, 0, kPage, kPage});
    ASSERT_TRUE(renderer.RenderFrame(0, page));
    // The right column and the bottom row pulled out at frame 20.
    CEffectKeyTrack& track = *star.GetKeyTracks().GetFormEffectTrack();
    std::vector<CFPoint> p = effect.points;
    ASSERT_EQ(p.size(), 16u);
    track.AddKeyAt(10);
    for (int i = 0; i < 4; ++i) {
        p[size_t(i * 4 + 3)] = p[size_t(i * 4 + 3)] + CFPoint(24, 0);
        p[size_t(12 + i)] = p[size_t(12 + i)] + CFPoint(0, 18);
    }
    effect.SetGridPoints(p.data(), 4, 4);
    track.AddKeyAt(20);

    ASSERT_TRUE(renderer.RenderFrame(20, page));
    const RECT pageBounds = GetSceneBounds(star);
    const RECT keptRect = effect.GetRect();
    const std::vector<CFPoint> keptPoints = effect.points;
    ASSERT_GT(LitReach(page, kPage, kPage, kPage).x, 56 + 30 + 10) << "the bend shows";
    for (int side : {kPage * 2, kPage / 2, kPage / 4}) {
        SCOPED_TRACE(side);
        CArgbImage frame(RECT{0, 0, side, side});
        ASSERT_TRUE(renderer.RenderFrame(20, frame));
        const int at = std::min(side, kPage);
        // Within a pixel of the smaller frame; a quarter-size picture is
        // too coarse for the bent tips to land that close.
        if (side >= kPage / 2) {
            const CFPoint reach = LitReach(frame, side, at, kPage);
            const CFPoint onPage = LitReach(page, kPage, at, kPage);
            const float pixel = float(kPage) / float(at);
            EXPECT_NEAR(reach.x, onPage.x, pixel);
            EXPECT_NEAR(reach.y, onPage.y, pixel);
        }
        const RECT bounds = GetSceneBounds(star);
        EXPECT_NEAR(bounds.left, pageBounds.left, 2);
        EXPECT_NEAR(bounds.top, pageBounds.top, 2);
        EXPECT_NEAR(bounds.right, pageBounds.right, 2);
        EXPECT_NEAR(bounds.bottom, pageBounds.bottom, 2);
    }
    ASSERT_TRUE(renderer.RenderFrame(20, page));
    EXPECT_EQ(effect.GetRect(), keptRect);
    ASSERT_EQ(effect.points.size(), keptPoints.size());
    for (size_t i = 0; i < keptPoints.size(); ++i) {
        EXPECT_NEAR(effect.points[i].x, keptPoints[i].x, 1e-3f) << i;
        EXPECT_NEAR(effect.points[i].y, keptPoints[i].y, 1e-3f) << i;
    }
}
