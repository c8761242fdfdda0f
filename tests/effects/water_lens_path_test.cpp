// The water effects, Lens Form, Illusion and PathForm as a figure uses them:
// their displacements and meshes at worked values, their keys and streams,
// and the lens and path edits on the canvas.
#include "builtins/builtins.h"
#include "effects/core/effect_registry.h"
#include "effects/illusion_effect.h"
#include "effects/lens_form.h"
#include "effects/path_form.h"
#include "effects/sfx/water_effects.h"
#include "figures/editing/path_editor.h"
#include "figures/editing/path_node_edit.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Serialize takes a non-const record because the same method also loads. The check is an EXPECT,
// as a fatal ASSERT can't be used in a function that returns a value; after a failed store the
// bytes are still returned.
template <class T> std::vector<uint8_t> Store(T& record) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
    EXPECT_TRUE(ar.IsOk()) << ar.Error();
    return file.Detach();
}

// Reads the record; whether the archive stayed good and was read through.
template <class T> bool Load(T& record, const std::vector<uint8_t>& bytes) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    record.Serialize(ar);
    // Both conditions matter: a record that reads too much breaks the archive, while one that
    // reads too little leaves it good and shows up only in the bytes left over.
    return ar.IsOk() && ar.BytesLeft() == 0;
}

// The copy through memcpy works at unaligned offsets. There is no bounds check, so the caller must
// know that offset + 4 bytes lie within the buffer.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

const RECT kRect{0, 0, 140, 140};

class FormEffectsTest : public ::testing::Test {
protected:
    // CreateFormEffect looks effects up by id, so the registry has to be filled first. This runs
    // before each test in the same process, so registering has to bear repetition.
    void SetUp() override { RegisterBuiltins(); }
};

} // namespace

// --- Water effects ---------------------------------------------------------------

TEST_F(FormEffectsTest, WaterEffectsRegisterWithTheirNamesGridsAndDefaults) {
    struct Case {
        int id;
        const char* name;
        int cols, rows;
        float strength, frequency, velocity;
        int lightOn, hide;
    };
    const Case cases[] = {
        {3, "Water wobble", 15, 15, 40, 40, 180, 1, 1},
        {7, "Water wave", 16, 16, 40, 330, 180, 1, 1},
        {6, "Circle water wave", 10, 60, 30, 20, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(c.id);
        // One cast serves all three ids, which holds only as long as the wave and the circle wave
        // derive from the wobble effect.
        auto* water = dynamic_cast<CWaterWobbleEffect*>(effect.get());
        // Fatal, because the lines below dereference the pointer.
        ASSERT_NE(water, nullptr);
        EXPECT_EQ(effect->GetName(), c.name);
        EXPECT_EQ(water->cols, c.cols);
        EXPECT_EQ(water->rows, c.rows);
        EXPECT_EQ(water->wave.wave.strength, c.strength);
        EXPECT_EQ(water->wave.wave.frequency, c.frequency);
        EXPECT_EQ(water->wave.wave.velocity, c.velocity);
        EXPECT_EQ(water->lightOn, c.lightOn);
        EXPECT_EQ(water->hideLightControls, c.hide);
        EXPECT_EQ(effect->IsStayOnly(), 1);
    }
}

TEST_F(FormEffectsTest, StrengthZeroLeavesTheGridFlat) {
    for (int id : {3, 7}) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        auto& water = dynamic_cast<CWaterWobbleEffect&>(*effect);
        water.SetRect(kRect);
        water.wave.wave.strength = 0;
        // A progress other than 0 puts the wave in mid-motion, so only the zero strength can keep
        // the points still.
        water.wave.wave.progress = 37;
        const std::vector<CFPoint> flat = water.points;
        water.ApplyDisplacement();
        // Compared exactly: an offset of zero strength has to be zero, not merely small.
        EXPECT_EQ(water.points, flat) << id;
    }
}

TEST_F(FormEffectsTest, WobbleMovesTheCornerByTheWorkedValue) {
    CWaterWobbleEffect wobble;
    wobble.SetRect(kRect);
    // Copied before the displacement, which writes into points in place.
    const CFPoint corner = wobble.points[0];
    wobble.ApplyDisplacement();
    // a = b = -0.5: x moves by cos(-40 x 0.31415924) x 4 = 4 (four whole
    // turns), y by sin(...) x 4 = 0.
    EXPECT_NEAR(wobble.points[0].x - corner.x, 4.0f, 1e-4f);
    // Near a zero of the sine an error in the phase reaches the result in full, while at the peak
    // of the cosine it hardly counts, so y gets the looser tolerance.
    EXPECT_NEAR(wobble.points[0].y - corner.y, 0.0f, 1e-3f);
}

TEST_F(FormEffectsTest, WobbleWithoutVelocityKeepsItsXAsProgressRuns) {
    CWaterWobbleEffect wobble;
    wobble.SetRect(kRect);
    wobble.wave.wave.velocity = 0;
    const std::vector<CFPoint> rest = wobble.points;
    wobble.ApplyDisplacement();
    const std::vector<CFPoint> first = wobble.points;
    // Back to the resting grid, so the two runs start alike and differ in nothing but progress.
    wobble.points = rest;
    wobble.wave.wave.progress = 250;
    wobble.ApplyDisplacement();
    // Whole points are compared, so y has to stay the same along with x.
    EXPECT_EQ(wobble.points, first);
}

TEST_F(FormEffectsTest, WaveMovesTheCornerByTheWorkedValueAndIgnoresVelocity) {
    // Both expected shifts have the same length, sqrt(0.91143² + 0.47891²) = 1.0296. One step of
    // progress only turns the direction, from about 152.3 to 209.6 degrees, which is one radian.
    struct Case {
        float progress;
        float dx, dy;
    };
    // c = e = -0.5, r = sqrt(0.5), h = 33, l = 80, turned by progress.
    for (const Case& c : {Case{0, -0.91143f, 0.47891f}, Case{1, -0.89543f, -0.50819f}}) {
        // Two velocities far apart are held to the same expected shift; that is what shows the
        // wave doesn't use it.
        for (float velocity : {10.0f, 500.0f}) {
            CWaterWaveEffect wave;
            wave.SetRect(kRect);
            wave.wave.wave.progress = c.progress;
            wave.wave.wave.velocity = velocity;
            const CFPoint corner = wave.points[0];
            wave.ApplyDisplacement();
            EXPECT_NEAR(wave.points[0].x - corner.x, c.dx, 1e-4f) << c.progress;
            EXPECT_NEAR(wave.points[0].y - corner.y, c.dy, 1e-4f) << c.progress;
        }
    }
}

TEST_F(FormEffectsTest, WaterRendererKeepsTheStoredGrid) {
    CWaterWaveEffect wave;
    wave.SetRect(kRect);
    // The renderer has to displace a copy. If it wrote into points, each frame would start from
    // the grid the last one had bent.
    const std::vector<CFPoint> kept = wave.points;
    EXPECT_NE(wave.CreateRenderer(), nullptr);
    EXPECT_EQ(wave.points, kept);
}

TEST_F(FormEffectsTest, WaterKeysStoreId3AndLoadBackAsTheWaterKey) {
    // Ids 6 and 7 write key id 3 as well, so the id in the stream tells the type of the key and
    // not which effect it came from.
    for (int id : {3, 6, 7}) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        auto& key = dynamic_cast<CWaterEffectParam&>(*effect->GetParamKey());
        key.wave.strength = 12.5f;
        key.wave.progress = 7;
        CMemFile file;
        {
            // The inner scope destroys the archive before Detach takes the bytes, so writing is
            // finished by then.
            CArchive ar(&file, CArchive::store);
            StoreEffectParam(ar, key);
        }
        const std::vector<uint8_t> bytes = file.Detach();
        // The leading id takes 4 of the 20 bytes, which leaves 16 for the key's own values.
        ASSERT_EQ(bytes.size(), 20u);
        EXPECT_EQ(Int32At(bytes, 0), 3);
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        std::unique_ptr<CEffectParam> back = LoadEffectParam(ar, EEffectKind::Form);
        auto* water = dynamic_cast<CWaterEffectParam*>(back.get());
        ASSERT_NE(water, nullptr) << id;
        EXPECT_EQ(water->IsEqual(key), 1);
    }
}

TEST_F(FormEffectsTest, WaterKeyPresetsAndBlending) {
    CWaterEffectParam key, a, b;
    for (auto [kind, progress] : {std::pair{0, 0.0f}, {1, 20.0f}, {2, 10.0f}}) {
        // The key is reused, so each preset has to overwrite the progress left by the one before.
        key.SetPreset(kind);
        EXPECT_EQ(key.wave.progress, progress);
    }
    a.wave.strength = 10;
    b.wave.strength = 30;
    // A quarter of the way from 10 to 30: 10 + 20 x 0.25 = 15.
    key.Interpolate(a, b, 0.25f);
    EXPECT_FLOAT_EQ(key.wave.strength, 15.0f);
}

TEST_F(FormEffectsTest, Version37LoadsWithoutLightsAndKeepsTheDefaults) {
    CWaterWobbleEffect stored;
    stored.SetRect(kRect);
    // The changes sit on two different lights, so the reload also shows that each record returns
    // to its own slot.
    stored.lights[2].type = 1;
    stored.lights[0].red = 0.25f;
    const std::vector<uint8_t> bytes = Store(stored);
    {
        CWaterWobbleEffect back;
        ASSERT_TRUE(Load(back, bytes));
        EXPECT_EQ(back.lights[2].type, 1);
        EXPECT_EQ(back.lights[0].red, 0.25f);
        EXPECT_EQ(Store(back), bytes);
    }
    // Three light records of 32 bytes each end the stream.
    const std::vector<uint8_t> old(bytes.begin(), bytes.end() - 96);
    // From here to the end of the test, archives read as version 37. The loader must then stop
    // before the lights: Load fails if it asks for the 96 bytes cut off above.
    CDocumentVersionScope version(37);
    CWaterWobbleEffect back;
    ASSERT_TRUE(Load(back, old));
    const std::array<CLightParams, 3> defaults = DefaultEffectLights();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.lights[i].type, defaults[i].type);
        EXPECT_EQ(back.lights[i].direction, defaults[i].direction);
        EXPECT_EQ(back.lights[i].red, defaults[i].red);
    }
}

TEST_F(FormEffectsTest, StepAdvancesTheProgress) {
    CWaterWobbleEffect wobble;
    wobble.Step();
    wobble.Step();
    EXPECT_EQ(wobble.wave.wave.progress, 2.0f);
}

// --- Lens Form ---------------------------------------------------------------------

namespace {

// Many checks use this only for its rect, to state an expected rectangle; the mode doesn't matter
// there.
CLensTracker Lens(float l, float t, float r, float b, int mode = kLensEnlarge) {
    CLensTracker lens;
    lens.rect.SetRect(l, t, r, b);
    lens.mode = mode;
    return lens;
}

} // namespace

TEST_F(FormEffectsTest, LensBendsByTheWorkedValues) {
    // A 100-unit circle about (50, 50); the point halfway out.
    struct Case {
        int mode;
        float x;
    };
    // The point lies 25 from the centre, half the radius. Enlarging moves it out to two thirds of
    // the radius (50 + 33.333), shrinking draws it in to one third (50 + 16.667).
    for (const Case c : {Case{kLensEnlarge, 50 + 50 * 0.6366198f * std::acos(0.5f)},
                         Case{kLensShrink, 50 + 50 * 0.6366198f * std::asin(0.5f)}}) {
        // Built anew for each mode, because ApplyLens bends the points in place.
        std::vector<CFPoint> p{{75, 50}, {100, 50}, {50, 50}, {120, 50}};
        CLensFormEffect::ApplyLens(p, Lens(0, 0, 100, 100).rect, c.mode);
        EXPECT_NEAR(p[0].x, c.x, 1e-3f);
        EXPECT_EQ(p[0].y, 50);
        // On the ellipse, at the centre and outside nothing moves.
        EXPECT_EQ(p[1], CFPoint(100, 50));
        EXPECT_EQ(p[2], CFPoint(50, 50));
        EXPECT_EQ(p[3], CFPoint(120, 50));
    }
    // Ties the formulas used above to plain numbers, so a slip in the formula itself would be
    // noticed.
    EXPECT_NEAR(50 + 50 * 0.6366198f * std::acos(0.5f), 83.333f, 1e-3f);
    EXPECT_NEAR(50 + 50 * 0.6366198f * std::asin(0.5f), 66.667f, 1e-3f);
}

TEST_F(FormEffectsTest, APressOutsideCreatesALensThatFollowsTheMouseBothWays) {
    CLensFormEffect lens;
    lens.SetRect(kRect);
    const CViewTransform view;
    std::unique_ptr<CEffectDrag> drag = lens.BeginDrag(1, view, POINT{40, 50});
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(lens.lenses.lenses.size(), 1u);
    // The press alone already adds a lens, of no size. Each later move then sets the corner
    // opposite the press point.
    EXPECT_EQ(lens.lenses.lenses[0].rect, Lens(40, 50, 40, 50).rect);
    drag->MoveTo(POINT{70, 90});
    EXPECT_EQ(lens.lenses.lenses[0].rect, Lens(40, 50, 70, 90).rect);
    // Back past the press point: the press point stays a corner.
    drag->MoveTo(POINT{20, 30});
    // The rectangle stays ordered: the press point (40, 50) was left-top and is now right-bottom.
    EXPECT_EQ(lens.lenses.lenses[0].rect, Lens(20, 30, 40, 50).rect);
    drag.reset();
    // Ending the drag leaves the new lens unselected, unlike a press on an existing lens, which
    // selects it.
    EXPECT_EQ(lens.selected, -1);
}

TEST_F(FormEffectsTest, PressesOnALensMoveItOrDragItsCorner) {
    CLensFormEffect lens;
    lens.SetRect(kRect);
    lens.lenses.lenses = {Lens(10, 10, 50, 50), Lens(60, 60, 100, 100, kLensShrink)};
    const CViewTransform view;
    // Inside the second: moved, and selected.
    std::unique_ptr<CEffectDrag> drag = lens.BeginDrag(1, view, POINT{80, 80});
    // A move keeps the grip: the mouse went by (+5, -10), so every edge shifts by that much, 60 to
    // 65 and 60 to 50.
    drag->MoveTo(POINT{85, 70});
    EXPECT_EQ(lens.lenses.lenses[1].rect, Lens(65, 50, 105, 90).rect);
    EXPECT_EQ(lens.selected, 1);
    EXPECT_EQ(lens.GetSelectedMode(), kLensShrink);
    // The first's right-bottom corner, within the handle's reach.
    drag = lens.BeginDrag(1, view, POINT{52, 48});
    drag->MoveTo(POINT{30, 40});
    // A corner jumps to the mouse itself. The 2-unit gap between the press and the corner isn't
    // kept, or the corner would end at (28, 42).
    EXPECT_EQ(lens.lenses.lenses[0].rect, Lens(10, 10, 30, 40).rect);
    EXPECT_EQ(lens.selected, 0);
    // Neither press may have added a lens, as a press on empty canvas does.
    EXPECT_EQ(lens.lenses.lenses.size(), 2u);
}

TEST_F(FormEffectsTest, HitTestOrdersCornersBeforeTheInside) {
    const CLensTracker lens = Lens(10, 20, 50, 60);
    EXPECT_EQ(lens.HitTest(POINT{10, 20}, 1), kLensCornerLeftTop);
    // Four units off the corner on both axes and outside the rectangle, yet still the corner's
    // handle.
    EXPECT_EQ(lens.HitTest(POINT{54, 16}, 1), kLensCornerRightTop);
    EXPECT_EQ(lens.HitTest(POINT{6, 64}, 1), kLensCornerLeftBottom);
    EXPECT_EQ(lens.HitTest(POINT{50, 60}, 1), kLensCornerRightBottom);
    EXPECT_EQ(lens.HitTest(POINT{30, 40}, 1), kLensInside);
    // Five units past the right edge and 20 from the nearest corner, so no handle is in reach.
    EXPECT_EQ(lens.HitTest(POINT{55, 40}, 1), kLensOutside);
    // At zoom 4 the handle reaches one unit.
    EXPECT_EQ(lens.HitTest(POINT{12, 20}, 4), kLensInside);
}

TEST_F(FormEffectsTest, DeletingTheSelectedLensLeavesNoneSelected) {
    CLensFormEffect lens;
    lens.lenses.lenses = {Lens(0, 0, 10, 10), Lens(20, 0, 30, 10),
                          Lens(40, 0, 50, 10, kLensShrink)};
    lens.selected = 2;
    EXPECT_EQ(lens.GetSelectedMode(), kLensShrink);
    lens.DeleteSelected();
    EXPECT_EQ(lens.lenses.lenses.size(), 2u);
    EXPECT_EQ(lens.SelectedLens(), nullptr);
    // Without a selection the mode falls back to enlarge, whatever the deleted lens had.
    EXPECT_EQ(lens.GetSelectedMode(), kLensEnlarge);
    // Nothing selected: the mode changes nothing; new lenses enlarge.
    lens.SetSelectedMode(kLensShrink);
    EXPECT_EQ(lens.lenses.lenses[0].mode, kLensEnlarge);
    EXPECT_EQ(lens.lenses.lenses[1].mode, kLensEnlarge);
    // Deleting the first of the rest leaves no index on another lens.
    lens.selected = 0;
    lens.DeleteSelected();
    EXPECT_EQ(lens.SelectedLens(), nullptr);
    lens.DeleteAll();
    EXPECT_TRUE(lens.lenses.lenses.empty());
}

TEST_F(FormEffectsTest, LensKeysBlendTheirRectanglesAndToleratePartialKeys) {
    CLensKey a, b, mid;
    a.lenses = {Lens(0, 0, 10, 10)};
    b.lenses = {Lens(10, 20, 30, 50)};
    // The result starts without lenses and takes their number from the first key. Halfway, the
    // edges are (0+10)/2, (0+20)/2, (10+30)/2 and (10+50)/2.
    mid.Interpolate(a, b, 0.5f);
    ASSERT_EQ(mid.lenses.size(), 1u);
    EXPECT_EQ(mid.lenses[0].rect, Lens(5, 10, 20, 30).rect);
    EXPECT_EQ(mid.IsEqual(a), 0);
    // A key with more lenses than the other: the shared ones blend, the
    // rest stay as the first key has them; none is read past the end.
    a.lenses.push_back(Lens(60, 60, 80, 80));
    mid.Interpolate(a, b, 0.5f);
    ASSERT_EQ(mid.lenses.size(), 2u);
    EXPECT_EQ(mid.lenses[1].rect, Lens(60, 60, 80, 80).rect);
    // With the keys swapped the first has one lens, so the result has to drop the second one it
    // still holds from the last blend.
    mid.Interpolate(b, a, 0.5f);
    ASSERT_EQ(mid.lenses.size(), 1u);
}

TEST_F(FormEffectsTest, LensStreamsRoundTripAndRefuseUntrustedCounts) {
    CLensFormEffect lens;
    lens.SetRect(kRect);
    lens.lenses.lenses = {Lens(1, 2, 3, 4, kLensShrink), Lens(5, 6, 70, 80)};
    const std::vector<uint8_t> bytes = Store(lens);
    CLensFormEffect back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.lenses.IsEqual(lens.lenses), 1);
    EXPECT_EQ(back.lenses.lenses[0].mode, kLensShrink);
    EXPECT_EQ(Store(back), bytes);
    // The key alone: the count and 20 bytes per lens.
    EXPECT_EQ(Store(lens.lenses).size(), 4u + 2 * 20u);
    // Three ways for a count to be wrong: negative; so large that 2^30 x 20 bytes is a multiple of
    // 2^32 and would wrap to 0 in 32 bits; and just too large, as 3 lenses need 60 bytes where 20
    // follow the count.
    for (int32_t count : {-1, 1 << 30, 3}) {
        std::vector<uint8_t> bad(4 + 20);
        std::memcpy(bad.data(), &count, 4);
        CLensKey key;
        EXPECT_FALSE(Load(key, bad)) << count;
        // A refused count must leave no half-read lenses behind in the key.
        EXPECT_TRUE(key.lenses.empty());
    }
}

TEST_F(FormEffectsTest, ANarrowLensStillBendsTheGrid) {
    CLensFormEffect plain, narrow;
    for (CLensFormEffect* e : {&plain, &narrow})
        e->SetRect(kRect);
    // A zero-width lens over a column of grid points bends as 1 unit wide.
    const CFPoint p = narrow.points[size_t(12 * 25 + 12)];
    // Left and right are equal, half a unit left of the column. Widened by 1, the lens runs from
    // p.x - 0.5 to p.x + 0.5 and is centred on p. That point stays put, so the change has to come
    // from its neighbours above and below.
    narrow.lenses.lenses = {Lens(p.x - 0.5f, p.y - 20, p.x - 0.5f, p.y + 20)};
    std::vector<CFPoint> points = narrow.points;
    CFRect r = narrow.lenses.lenses[0].rect;
    r.right = r.left + 1;
    CLensFormEffect::ApplyLens(points, r, kLensEnlarge);
    EXPECT_NE(points, narrow.points);
    EXPECT_NE(narrow.CreateRenderer(), nullptr);
    // Building the renderer mustn't write the bend into the stored grid, which still equals that
    // of an effect without lenses.
    EXPECT_EQ(narrow.points, plain.points);
}

// --- Illusion ------------------------------------------------------------------------

namespace {

// The frame spans 100 to 120 across and 200 to 210 down, from its centre and size. The direction
// (ax, ay) is the way the picture travels; the copies lie behind it.
CIllusionMesh IllusionMesh(float count, float ax, float ay) {
    CIllusionMesh mesh;
    mesh.frame.width = 20;
    mesh.frame.height = 10;
    mesh.frame.center = CFPoint(110, 205);
    mesh.BuildFrom(count, ax, ay);
    return mesh;
}

} // namespace

TEST_F(FormEffectsTest, IllusionCopiesTrailAgainstTheDirection) {
    const CIllusionMesh mesh = IllusionMesh(100, 1, 0);
    ASSERT_EQ(mesh.VertexCount(), 400);
    ASSERT_EQ(mesh.TriangleCount(), 200);
    // Copy 0 lies 99 pixels to the left, copy 98 one, copy 99 on the
    // picture (left edge 100).
    EXPECT_EQ(mesh.Vertices()[0].position, CFPoint(1, 200));
    EXPECT_EQ(mesh.Vertices()[4 * 98].position, CFPoint(99, 200));
    EXPECT_EQ(mesh.Vertices()[4 * 99].position, CFPoint(100, 200));
    // Each copy has four vertices: number 0 is its left-top corner and number 2 its right-bottom.
    EXPECT_EQ(mesh.Vertices()[4 * 99 + 2].position, CFPoint(120, 210));
}

TEST_F(FormEffectsTest, IllusionOpacitiesFollowTheWorkedValues) {
    // The last copy is the picture and keeps the figure's full opacity. The one before it drops at
    // once to about a fifth (50 of 255) with a trail value of 100, and the farthest fades to 0.
    EXPECT_EQ(CIllusionMesh::CopyAlpha(99, 100, 255, 100), 255);
    EXPECT_EQ(CIllusionMesh::CopyAlpha(98, 100, 255, 100), 50);
    EXPECT_EQ(CIllusionMesh::CopyAlpha(0, 100, 255, 100), 0);
    // At the default the brightest tail copy has 5 % of the figure's.
    EXPECT_EQ(CIllusionMesh::CopyAlpha(98, 100, 200, 25), 9);
}

TEST_F(FormEffectsTest, IllusionShortLongAndDirectionlessTails) {
    // Staying (length 0): the plain picture.
    EXPECT_EQ(IllusionMesh(0, 1, 0).VertexCount(), 4);
    // A length below one still yields the picture, not an empty mesh.
    EXPECT_EQ(IllusionMesh(0.4f, 1, 0).VertexCount(), 4);
    // No direction: every copy on the picture, no undefined position.
    const CIllusionMesh still = IllusionMesh(5, 0, 0);
    ASSERT_EQ(still.VertexCount(), 20);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(still.Vertices()[size_t(4 * c)].position, CFPoint(100, 200));
    // A damaged length: only the copies within sight are built, the
    // picture still last and on its place.
    const CIllusionMesh huge = IllusionMesh(1e12f, 0, -1);
    EXPECT_EQ(huge.VertexCount(), 4 * CIllusionMesh::kMaxDrawnCopies);
    EXPECT_EQ(huge.Vertices()[size_t(huge.VertexCount() - 4)].position, CFPoint(100, 200));
    // NaN fails every ordered comparison, so a plain upper and lower limit may let it through. It
    // has to end as the single picture.
    EXPECT_EQ(IllusionMesh(NAN, 1, 1).VertexCount(), 4);
}

TEST_F(FormEffectsTest, IllusionStoresTwelveBytes) {
    CIllusionEffect illusion;
    illusion.trailAlpha = 40;
    illusion.Key().value = 64;
    const std::vector<uint8_t> bytes = Store(illusion);
    ASSERT_EQ(bytes.size(), 12u);
    // Neither value set above is 1000, so this word is one the effect writes by itself.
    EXPECT_EQ(Int32At(bytes, 4), 1000);
    CIllusionEffect back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.trailAlpha, 40);
    EXPECT_EQ(back.Key().value, 64);
    EXPECT_EQ(back.IsStayOnly(), 0);
}

// --- PathForm ------------------------------------------------------------------------

namespace {

// Handles lying on the anchor make the segments between such nodes straight, so path lengths can
// be read off the coordinates. The other members start at zero, so the node isn't selected.
CBezierNode Node(float x, float y) {
    CBezierNode n{};
    n.anchor = n.inHandle = n.outHandle = CFPoint(x, y);
    n.smooth = 1;
    return n;
}

// The smallest and largest x of the mesh's vertices.
std::pair<float, float> XRange(const CFormMesh& mesh) {
    const auto& m = dynamic_cast<const CFormMesh2D&>(mesh);
    // With no vertices the range stays inverted (1e9, -1e9), which no expected range matches.
    float lo = 1e9f, hi = -1e9f;
    for (const CFormMeshVertex& v : m.Vertices()) {
        lo = std::min(lo, v.position.x);
        hi = std::max(hi, v.position.x);
    }
    return {lo, hi};
}

} // namespace

TEST_F(FormEffectsTest, PathFormStartsOnTheDefaultLine) {
    CPathFormEffect path;
    // The odd height of 41 puts the middle at 40.5, so a middle rounded to whole pixels would be
    // caught.
    path.SetRect(RECT{10, 20, 110, 61});
    ASSERT_EQ(path.Key().nodes.size(), 2u);
    EXPECT_EQ(path.Key().nodes[0].anchor, CFPoint(10, 40.5f));
    EXPECT_EQ(path.Key().nodes[1].anchor, CFPoint(110, 40.5f));
    EXPECT_EQ(path.Key().position, 100);
    EXPECT_EQ(path.IsStayOnly(), 0);
}

TEST_F(FormEffectsTest, TheDefaultLineLeavesThePictureUnchanged) {
    CPathFormEffect path;
    const RECT r{10, 20, 110, 60};
    path.SetRect(r);
    path.SetTexCoordRange(0, 0.5f, 0, 0.25f);
    const std::unique_ptr<CFormMesh> mesh = path.CreateRenderer();
    ASSERT_NE(mesh, nullptr);
    const auto& m = dynamic_cast<const CFormMesh2D&>(*mesh);
    // Without triangles the loop below could pass with nothing checked.
    ASSERT_GT(m.TriangleCount(), 0);
    for (const CFormMeshVertex& v : m.Vertices()) {
        // Only part of the texture is in use, so positions scale to that range: x = 60 is halfway
        // across and gives 0.25, y = 40 is halfway down and gives 0.125.
        EXPECT_NEAR(v.texCoord.x, (v.position.x - 10) / 100 * 0.5f, 1e-3f);
        EXPECT_NEAR(v.texCoord.y, (v.position.y - 20) / 40 * 0.25f, 1e-3f);
    }
    EXPECT_EQ(m.GetRect(), r);
}

TEST_F(FormEffectsTest, APathThreeTimesAsLongIsCoveredInThirds) {
    struct Case {
        float position;
        float from, to;
    };
    // The figure covers 100 of 300 units, so its window can slide over the other 200. Position 50
    // starts it at 100.
    for (const Case c : {Case{0, 0, 100}, Case{50, 100, 200}, Case{100, 200, 300}}) {
        CPathFormEffect path;
        path.SetRect(RECT{0, 0, 100, 20});
        path.Key().nodes = {Node(0, 10), Node(300, 10)};
        path.Key().position = c.position;
        const std::unique_ptr<CFormMesh> mesh = path.CreateRenderer();
        ASSERT_NE(mesh, nullptr);
        const auto [lo, hi] = XRange(*mesh);
        EXPECT_NEAR(lo, c.from, 0.5f) << c.position;
        EXPECT_NEAR(hi, c.to, 0.5f) << c.position;
    }
    // The first argument is path length over figure length, the second the position as a share.
    // The window is 1/3 long and starts at (1 - 1/3) x 0.5 = 1/3.
    const CPathWindow third = ChoosePathWindow(3, 0.5f, false);
    EXPECT_NEAR(third.a, 1 / 3.0f, 1e-6f);
    EXPECT_NEAR(third.b, 2 / 3.0f, 1e-6f);
    EXPECT_FALSE(third.wrap);
}

TEST_F(FormEffectsTest, AClosedPathWrapsTheWindowOverTheClosingPoint) {
    // On a closed path the position marks the window's end: b = 0.2, and a = 0.2 - 1/3 = -0.1333,
    // which wraps round to 0.8667.
    const CPathWindow w = ChoosePathWindow(3, 0.2f, true);
    EXPECT_TRUE(w.wrap);
    EXPECT_NEAR(w.a, 0.8667f, 1e-4f);
    EXPECT_NEAR(w.b, 0.2f, 1e-6f);
    // A closed square of side 100 (length 400) under a figure 400/3 wide.
    CPathFormEffect path;
    path.closed = 1;
    path.SetRect(RECT{0, 0, 133, 10});
    path.Key().nodes = {Node(0, 0), Node(100, 0), Node(100, 100), Node(0, 100)};
    path.Key().position = 20;
    path.SetTexCoordRange(0, 1, 0, 1);
    const std::unique_ptr<CFormMesh> mesh = path.CreateRenderer();
    ASSERT_NE(mesh, nullptr);
    const auto& m = dynamic_cast<const CFormMesh2D&>(*mesh);
    // Two ribbons meeting at the closing point (0, 0) at the share of the
    // figure before it: 0.4 of it for a figure exactly a third as long.
    const CPathWindow drawn = ChoosePathWindow(400 / 133.0f, 0.2f, true);
    // The part before the closing point over the whole window. For 400/133 that is about 0.1325 /
    // 0.3325 = 0.3985, as the width is rounded to 133.
    const float share = (1 - drawn.a) / (1 - drawn.a + drawn.b);
    EXPECT_NEAR(share, 0.4f, 0.002f);
    // The figure is 10 high, so a ribbon's edge lies 5 from the path; a reach of 6 leaves some
    // slack. One vertex must match in both texture and place.
    bool meets = false;
    for (const CFormMeshVertex& v : m.Vertices())
        meets = meets || (std::fabs(v.texCoord.x - share) < 1e-4f &&
                          std::hypot(v.position.x, v.position.y) < 6);
    EXPECT_TRUE(meets);
    float sMin = 1, sMax = 0;
    for (const CFormMeshVertex& v : m.Vertices()) {
        sMin = std::min(sMin, v.texCoord.x);
        sMax = std::max(sMax, v.texCoord.x);
    }
    // The two ribbons together have to show the whole picture, from 0 to 1.
    EXPECT_NEAR(sMin, 0, 1e-4f);
    EXPECT_NEAR(sMax, 1, 1e-4f);
}

TEST_F(FormEffectsTest, FullFillAndShortPathsCoverTheWholePath) {
    // A path of 300 is covered whole only because fullFill stretches the figure. One of 60 is
    // shorter than the figure and is covered whole without it. Position 30 must have no effect in
    // either case.
    for (const auto& [length, fullFill] : {std::pair{300.0f, 1}, {60.0f, 0}}) {
        CPathFormEffect path;
        path.fullFill = fullFill;
        path.SetRect(RECT{0, 0, 100, 20});
        path.Key().nodes = {Node(0, 10), Node(length, 10)};
        path.Key().position = 30;
        // The temporary mesh lives until XRange has returned, and the pair holds copies, so
        // nothing refers to the mesh afterwards.
        const auto [lo, hi] = XRange(*path.CreateRenderer());
        EXPECT_NEAR(lo, 0, 0.5f);
        EXPECT_NEAR(hi, length, 0.5f);
    }
}

TEST_F(FormEffectsTest, DegeneratePathsAndPicturesDrawNoUndefinedPositions) {
    CPathFormEffect point;
    point.SetRect(RECT{0, 0, 100, 20});
    // Three nodes on one spot give a path of length 0, with no direction to follow. The picture
    // then stays in the figure's own rectangle.
    point.Key().nodes = {Node(5, 5), Node(5, 5), Node(5, 5)};
    const std::unique_ptr<CFormMesh> mesh = point.CreateRenderer();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetBounds(CTransform2D()), (RECT{0, 0, 100, 20}));
    CPathFormEffect flat;
    flat.SetRect(RECT{0, 0, 0, 20});
    // A figure without width gets no renderer at all, so callers have to expect null.
    EXPECT_EQ(flat.CreateRenderer(), nullptr);
    const CPathWindow w = ChoosePathWindow(NAN, NAN, false);
    EXPECT_TRUE(w.whole);
}

TEST_F(FormEffectsTest, PathKeysBlendNodesOnlyWithEqualCounts) {
    CPathFormKey a, b, out;
    a.nodes = {Node(0, 0), Node(10, 0)};
    b.nodes = {Node(20, 10), Node(30, 10)};
    a.position = 0;
    b.position = 100;
    // A quarter of the way: the position goes from 0 to 25, the first anchor from (0, 0) to (5,
    // 2.5).
    out.Interpolate(a, b, 0.25f);
    EXPECT_EQ(out.position, 25);
    ASSERT_EQ(out.nodes.size(), 2u);
    EXPECT_EQ(out.nodes[0].anchor, CFPoint(5, 2.5f));
    b.nodes.push_back(Node(40, 10));
    CPathFormKey kept;
    kept.nodes = {Node(1, 1)};
    // With 2 nodes against 3 there is no pairing to blend. The position still goes halfway to 50,
    // while the target keeps the nodes it had.
    kept.Interpolate(a, b, 0.5f);
    EXPECT_EQ(kept.position, 50);
    ASSERT_EQ(kept.nodes.size(), 1u);
    EXPECT_EQ(kept.nodes[0].anchor, CFPoint(1, 1));
    EXPECT_EQ(a.IsEqual(b), 0);
    kept.SetPreset(kPresetEnter);
    EXPECT_EQ(kept.position, 100);
}

TEST_F(FormEffectsTest, PathFormStreamsRoundTripAcrossVersions) {
    CPathFormEffect path;
    path.closed = 1;
    path.editMode = 2;
    path.SetRect(RECT{0, 0, 50, 50});
    // SetRect has already laid the default line, so this is the third node.
    path.Key().nodes.push_back(Node(25, 60));
    path.Key().nodes[1].selected = 1;
    path.Key().position = 42;
    const std::vector<uint8_t> bytes = Store(path);
    // Three ints, the position, the count and 32 bytes per node.
    ASSERT_EQ(bytes.size(), 12u + 8u + 3 * 32u);
    CPathFormEffect back;
    ASSERT_TRUE(Load(back, bytes));
    EXPECT_EQ(back.closed, 1);
    EXPECT_EQ(back.editMode, 2);
    EXPECT_EQ(back.Key().IsEqual(path.Key()), 1);
    EXPECT_EQ(Store(back), bytes);
    // Before version 57 a node has no selected word.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 20);
    // The selected word is the last 4 of a node's 32 bytes, so the older layout keeps the first
    // 28. The 20 bytes copied above are the three ints, the position and the count.
    for (size_t n = 0; n < 3; ++n)
        old.insert(old.end(), bytes.begin() + 20 + 32 * n, bytes.begin() + 20 + 32 * n + 28);
    CDocumentVersionScope version(56);
    CPathFormEffect older;
    ASSERT_TRUE(Load(older, old));
    EXPECT_EQ(older.Key().nodes.size(), 3u);
    EXPECT_EQ(older.Key().nodes[2].anchor, CFPoint(25, 60));
    // A count past the stream fails the archive.
    std::vector<uint8_t> bad = bytes;
    const int32_t many = 1 << 20;
    // The count stands at offset 16, after the three ints and the position. The version is still
    // 56 here, so 2^20 nodes would need 28 bytes each, while 96 bytes follow.
    std::memcpy(bad.data() + 16, &many, 4);
    CPathFormEffect refused;
    EXPECT_FALSE(Load(refused, bad));
}

TEST_F(FormEffectsTest, DragingANodeOnTheCanvasMovesThePathNode) {
    CPathFormEffect path;
    path.SetRect(RECT{0, 0, 100, 20});
    CViewTransform view;
    // The right end node at (100, 10), dragged down by 30.
    std::unique_ptr<CEffectDrag> drag = path.BeginDrag(1, view, POINT{100, 10});
    drag->MoveTo(POINT{100, 25});
    // Two moves of 15 come to 30. If each move were added in full from the press point, the node
    // would go 15 + 30 = 45 down and end at 55.
    drag->MoveTo(POINT{100, 40});
    drag.reset();
    ASSERT_EQ(path.Key().nodes.size(), 2u);
    EXPECT_EQ(path.Key().nodes[1].anchor, CFPoint(100, 40));
    EXPECT_EQ(path.Key().nodes[0].anchor, CFPoint(0, 10));
}

TEST_F(FormEffectsTest, DeletingNodesNeverLeavesFewerThanTwo) {
    CPathFormEffect path;
    path.SetRect(RECT{0, 0, 100, 20});
    // Inserted between the two ends of the default line, so that deleting it must bring (100, 10)
    // back to index 1.
    path.Key().nodes.insert(path.Key().nodes.begin() + 1, Node(50, 0));
    path.Key().nodes[1].selected = 1;
    EXPECT_TRUE(path.DeleteActiveNode());
    EXPECT_EQ(path.Key().nodes[1].anchor, CFPoint(100, 10));
    EXPECT_EQ(path.Key().nodes.size(), 2u);
    // With every node selected, deleting them all would leave no path, so the call refuses,
    // returns false and removes neither.
    for (CBezierNode& n : path.Key().nodes)
        n.selected = 1;
    EXPECT_FALSE(path.DeleteActiveNode());
    EXPECT_EQ(path.Key().nodes.size(), 2u);
}
