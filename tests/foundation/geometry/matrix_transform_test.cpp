/*
 * Checks the matrix types, the object transform, the canvas view and the perspective warp against
 * points worked out by hand. Transforms and views build a CMatrix3, and most tests judge it by
 * where it sends known points. The drag tests pass window points and a view to an edit, then
 * rebuild the matrix to see what moved and what stayed. Tests that store the view create a
 * CTempHome first, because the data file is looked up under its path.
 */
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

namespace {

// Each test's own canvas view: zoom 1, no pan.
class ViewReset : public ::testing::Test {
protected:
    CViewTransform view;
};

void ExpectPoint(const CFPoint& p, float x, float y, float tolerance = 1e-4f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
}

TEST(Matrix3, RotationByNinetyDegrees) {
    CMatrix3 m;
    // The angle is in degrees and turns the x axis onto the y axis, which looks clockwise where y
    // points down.
    m.SetRotation(90);
    ExpectPoint(m.MapPoint(CFPoint(1, 0)), 0, 1);
    ExpectPoint(m.MapPoint(CFPoint(0, 1)), -1, 0);
}

TEST(Matrix3, MultiplyAppliesHeldTransformFirst) {
    CMatrix3 scale, move;
    scale.SetScale(CFPoint(2, 2));
    move.SetTranslation(CFPoint(10, 0));
    CMatrix3 a;
    // Scaling first takes (1, 1) to (2, 2) and then to (12, 2). With the move first it goes to
    // (11, 1) and then to (22, 2), so the order of the calls shows in x.
    a.Multiply(scale);
    a.Multiply(move);
    ExpectPoint(a.MapPoint(CFPoint(1, 1)), 12, 2);
    CMatrix3 b;
    b.Multiply(move);
    b.Multiply(scale);
    ExpectPoint(b.MapPoint(CFPoint(1, 1)), 22, 2);
}

TEST(Matrix3, ShearMapping) {
    CMatrix3 m;
    // The y shear works on the already sheared x: x' = 1 + 0.5 = 1.5, then y' = 1 + 2 * 1.5 = 4.
    m.SetShear(CFPoint(0.5f, 2));
    // x' = x + hx y, y' = hy x + (1 + hx hy) y
    ExpectPoint(m.MapPoint(CFPoint(1, 1)), 1.5f, 2 + 2);
}

TEST(Matrix3, InvertGuardsZeroScale) {
    CMatrix3 m;
    m.SetScale(CFPoint(0, 2));
    // A zero scale is inverted as if it were 0.001, which gives 1000, and the call still reports
    // success. The result is therefore no true inverse on that axis.
    EXPECT_EQ(m.Invert(), 1);
    EXPECT_NEAR(m.m[0], 1000, 1e-2);
    EXPECT_NEAR(m.m[4], 0.5f, 1e-6);
}

TEST(Matrix3, InvertOfSingularMatrixFailsCleanly) {
    CMatrix3 m;
    m.m[0] = 1;
    m.m[1] = 2;
    m.m[3] = 2;
    m.m[4] = 4; // rows 0 and 1 are parallel
    // The determinant is 1 * 4 - 2 * 2 = 0 although no diagonal element is 0, so the zero scale
    // guard does not apply and the call reports failure. The elements must still be finite
    // afterwards.
    EXPECT_EQ(m.Invert(), 0);
    for (float v : m.m)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(GeneralMatrix, DeterminantAndInverse) {
    const double m[9] = {2, 0, 1, 1, 3, 2, 1, 1, 2};
    // Expanding along the first row gives 2 * (3 * 2 - 2 * 1) + 1 * (1 * 1 - 3 * 1) = 8 - 2 = 6.
    // Elements are stored row by row.
    EXPECT_NEAR(MatrixDeterminant(m, 3), 6.0, 1e-12);
    double inv[9];
    ASSERT_EQ(InvertMatrix(m, inv, 3), 1);
    // m x inv = identity
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += m[i * 3 + k] * inv[k * 3 + j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
        }
    const double m4[16] = {4, 3, 2, 1, 0, 1, 2, 3, 1, 0, 1, 0, 2, 2, 0, 1};
    double inv4[16];
    ASSERT_EQ(InvertMatrix(m4, inv4, 4), 1);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += m4[i * 4 + k] * inv4[k * 4 + j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-9);
        }
}

TEST(GeneralMatrix, TinyDeterminantFails) {
    const double m[4] = {5e-7, 0, 0, 1};
    // The determinant 5e-7 is not zero but counts as too small. The nines show that a failed call
    // overwrites the output with zeros, so a caller cannot keep an earlier value there.
    double out[4] = {9, 9, 9, 9};
    EXPECT_EQ(InvertMatrix(m, out, 2), 0);
    for (double v : out)
        EXPECT_EQ(v, 0.0);
}

TEST(Matrix4, RotateAndTransform) {
    CMatrix4 m;
    // This angle is in radians, unlike CMatrix3::SetRotation. The quarter turn takes (1, 0, 0) to
    // (0, 1, 0), and the translation then gives (1, 3, 3).
    m.Rotate(0, 0, std::numbers::pi_v<float> / 2);
    m.SetTranslation(CVector3(1, 2, 3));
    CVector3 out;
    m.TransformPoint(CVector3(1, 0, 0), out);
    EXPECT_NEAR(out.x, 1, 1e-6);
    EXPECT_NEAR(out.y, 3, 1e-6);
    EXPECT_NEAR(out.z, 3, 1e-6);
    CMatrix4 s;
    s.SetDiagonal(2, 2, 2);
    // The result is scaled to unit length: (3, 0, 4) doubles to (6, 0, 8) with length 10, which
    // gives (0.6, 0, 0.8).
    s.TransformNormal(CVector3(3, 0, 4), out);
    EXPECT_NEAR(out.x, 0.6f, 1e-6);
    EXPECT_NEAR(out.z, 0.8f, 1e-6);
}

TEST_F(ViewReset, TransformMapsWorkedExample) {
    CTransform2D t;
    t.position = CFPoint(10, 20);
    t.pivot = CFPoint(5, 5);
    t.angle = 90;
    CMatrix3 m;
    t.BuildMatrix(m);
    // Relative to the pivot the point is (0, -5). A quarter turn makes it (5, 0), and adding the
    // pivot and the position gives (20, 25).
    ExpectPoint(m.MapPoint(CFPoint(5, 0)), 20, 25);
}

TEST_F(ViewReset, ViewMapsWorkedExample) {
    CViewTransform& v = view;
    v.SetZoom(2);
    v.SetZoomCenter(CFPoint(100, 100));
    v.SetPanOffset(CFPoint(10, 0));
    CMatrix3 m;
    v.BuildMatrix(m);
    // Zoom works around its centre and pan is added afterwards, unscaled: (150 - 100) * 2 + 100 +
    // 10 = 210.
    ExpectPoint(m.MapPoint(CFPoint(150, 100)), 210, 100);
    RECT out;
    // An empty rectangle carries a single point through the inverse mapping, back to (150, 100).
    v.MapRectToScene(out, RECT{210, 100, 210, 100});
    EXPECT_EQ(out, (RECT{150, 100, 150, 100}));
}

// Output frames draw with a default view: it maps every point to itself,
// wherever its zoom centre is.
TEST_F(ViewReset, DefaultViewActsAsIdentity) {
    view.SetZoomCenter(CFPoint(320, 240));
    CMatrix3 m;
    view.BuildMatrix(m);
    for (const CFPoint p : {CFPoint(0, 0), CFPoint(-7.5f, 3), CFPoint(640, 480)})
        EXPECT_EQ(m.MapPoint(p), p);
    RECT out;
    view.MapRectToScreen(out, RECT{1, 2, 640, 480});
    EXPECT_EQ(out, (RECT{1, 2, 640, 480}));
    CTransform2D t;
    t.position = CFPoint(3, 4);
    t.angle = 30;
    CMatrix3 scene, screen;
    t.BuildMatrix(scene);
    t.BuildScreenMatrix(screen, view);
    // Comparing bytes allows no rounding and even tells 0 from -0, so the default view must leave
    // every element as the scene matrix has it.
    EXPECT_EQ(0, std::memcmp(scene.m, screen.m, sizeof scene.m));
}

TEST(Transform2D, InterpolateKeepsReservedPoints) {
    CTransform2D a, b, out;
    a.position = CFPoint(0, 0);
    b.position = CFPoint(10, 20);
    b.angle = 90;
    b.scale = CFPoint(3, 3);
    // Set before the calls so that an overwrite by Interpolate would show.
    out.reserved1 = CFPoint(7, 7);
    out.Interpolate(a, b, 0);
    EXPECT_TRUE(out == a);
    out.Interpolate(a, b, 1);
    EXPECT_TRUE(out == b);
    EXPECT_EQ(out.reserved1, CFPoint(7, 7));
    out.Interpolate(a, b, 0.5f);
    EXPECT_EQ(out.angle, 45);
}

TEST(Transform2D, DefaultArchiveForm) {
    CTransform2D t;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    t.Serialize(ar);
    // 44 bytes are 11 floats. Stopping on another size keeps the copy below from reading past a
    // shorter buffer.
    ASSERT_EQ(file.Bytes().size(), 44u);
    float f[11];
    std::memcpy(f, file.Bytes().data(), 44);
    const float expected[11] = {0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(f[i], expected[i]) << i;
}

TEST_F(ViewReset, DragEditsUnderZoom) {
    view.SetZoom(2);
    CTransform2D t;
    t.position = CFPoint(50, 50);
    // The drag is in window pixels and the position in scene units, so at zoom 2 the move (20, 10)
    // shifts it by (10, 5).
    t.TranslateByDrag(POINT{0, 0}, POINT{20, 10}, view);
    ExpectPoint(t.position, 60, 55);

    // A quarter turn around the position.
    view.SetZoom(1);
    CTransform2D r;
    r.position = CFPoint(100, 100);
    // Seen from the position (100, 100), the drag starts at 0 degrees and ends at 90.
    r.RotateByDrag(POINT{200, 100}, POINT{100, 200}, view);
    EXPECT_NEAR(r.angle, 90, 0.01);
    // Through the centre: no turn, no NaN.
    r.RotateByDrag(POINT{100, 100}, POINT{150, 100}, view);
    EXPECT_NEAR(r.angle, 90, 0.01);
}

TEST_F(ViewReset, MovePivotKeepsFigureInPlace) {
    CTransform2D t;
    t.position = CFPoint(30, 40);
    t.angle = 35;
    t.scale = CFPoint(2, 1.5f);
    CMatrix3 before;
    t.BuildMatrix(before);
    // A new pivot alone would shift a turned or scaled figure, so the edit has to compensate for
    // it. The angle and the uneven scale make a missing correction visible.
    t.MovePivotByDrag(POINT{0, 0}, POINT{12, -7}, view);
    CMatrix3 after;
    t.BuildMatrix(after);
    // Three points that are not on one line determine an affine map, so agreement on them covers
    // the whole matrix.
    for (CFPoint p : {CFPoint(0, 0), CFPoint(10, 5), CFPoint(-3, 8)}) {
        const CFPoint a = before.MapPoint(p), b = after.MapPoint(p);
        EXPECT_NEAR(a.x, b.x, 1e-3);
        EXPECT_NEAR(a.y, b.y, 1e-3);
    }
}

// Corners of a 100 x 50 object frame in scene (= window) coordinates.
void FrameCorners(const CTransform2D& t, CFPoint* corners) {
    CMatrix3 m;
    t.BuildMatrix(m);
    const CFPoint o[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    for (int i = 0; i < 4; ++i)
        corners[i] = m.MapPoint(o[i]);
    // Callers must provide five elements; this last one is not a corner of the frame.
    corners[4] = CFPoint(0, 0);
}

TEST_F(ViewReset, ResizeByCornerKeepsOppositeCorner) {
    CTransform2D t;
    t.position = CFPoint(10, 10);
    CFPoint corners[5];
    FrameCorners(t, corners);
    // Drag corner 2 from (110, 60) to (210, 110): the frame doubles.
    t.ResizeByHandle(corners, 2, POINT{110, 60}, POINT{210, 110}, view);
    EXPECT_NEAR(t.scale.x, 2, 1e-4);
    EXPECT_NEAR(t.scale.y, 2, 1e-4);
    // The corners are rebuilt from the edited transform, since the right factors alone would not
    // show that corner 0 stayed at (10, 10).
    CFPoint after[5];
    FrameCorners(t, after);
    ExpectPoint(after[0], 10, 10, 1e-3f);
    ExpectPoint(after[2], 210, 110, 1e-3f);
}

TEST_F(ViewReset, ResizeBySideHandleChangesOneFactor) {
    CTransform2D t;
    CFPoint corners[5];
    FrameCorners(t, corners);
    const float sx = t.scale.x;
    // Handle 5 is the middle of the top side. Moving it up by 50 turns height 50 into 100, a
    // factor of 2, and the 30 sideways must not change x at all.
    t.ResizeByHandle(corners, 5, POINT{50, 0}, POINT{80, -50}, view);
    EXPECT_EQ(t.scale.x, sx);
    EXPECT_NEAR(t.scale.y, 2, 1e-4);
}

// A side handle of a turned frame moves its side along the frame's own
// axis: only the projection of the drag onto that axis counts, the other
// side, the angle and the opposite side stay.
TEST_F(ViewReset, ResizeBySideHandleFollowsTheTurnedAxis) {
    const auto dot = [](const CFPoint& a, const CFPoint& b) { return a.x * b.x + a.y * b.y; };
    struct Side {
        int handle;
        int first, second;           // the corners of the dragged side
        int fixedFirst, fixedSecond; // the corners of the opposite side
    };
    // Handles 5 to 8 sit on the sides 0-1, 1-2, 2-3 and 3-0 in turn, so odd handles change the
    // height and even ones the width.
    const Side sides[] = {{5, 0, 1, 2, 3}, {6, 1, 2, 3, 0}, {7, 2, 3, 0, 1}, {8, 3, 0, 1, 2}};
    struct Drag {
        const char* what;
        float outward, along; // canvas units along the side's normal and along the side
    };
    const Drag drags[] = {
        {"outward", 30, 0}, {"inward", -20, 0}, {"along the side", 0, 25}, {"both ways", 18, -22}};
    for (const Side& side : sides) {
        for (const Drag& drag : drags) {
            const std::string what = std::to_string(side.handle) + " " + drag.what;
            CTransform2D t;
            t.position = CFPoint(200, 150);
            t.angle = 30;
            t.scale = CFPoint(1.5f, 0.8f);
            CFPoint corners[5];
            FrameCorners(t, corners);
            const CFPoint handle = (corners[side.first] + corners[side.second]) * 0.5f;
            // Points from the fixed side to the dragged one, so a positive outward drag enlarges
            // the frame. Its length before normalizing is the current height or width.
            CFPoint normal = handle - (corners[side.fixedFirst] + corners[side.fixedSecond]) * 0.5f;
            const float length = normal.Length();
            normal.Normalize();
            CFPoint tangent = corners[side.second] - corners[side.first];
            tangent.Normalize();
            const CFPoint aim = handle + normal * drag.outward + tangent * drag.along;
            const POINT from{int(std::lround(handle.x)), int(std::lround(handle.y))};
            const POINT to{int(std::lround(aim.x)), int(std::lround(aim.y))};
            // Mouse points are whole pixels, so the expected size comes from the rounded end
            // point, not from the drag amounts. It is measured from the exact handle position,
            // because the rounding of the start point could exceed the 0.01 tolerance.
            const float expected = length + dot(CFPoint(float(to.x), float(to.y)) - handle, normal);
            // The edge at right angles to the drag direction, which must keep both its length and
            // its direction.
            const CFPoint other =
                side.handle % 2 == 1 ? corners[1] - corners[0] : corners[3] - corners[0];

            t.ResizeByHandle(corners, side.handle, from, to, view);
            EXPECT_FLOAT_EQ(t.angle, 30) << what;
            CFPoint after[5];
            FrameCorners(t, after);
            const CFPoint afterHandle = (after[side.first] + after[side.second]) * 0.5f;
            const CFPoint afterFixed = (after[side.fixedFirst] + after[side.fixedSecond]) * 0.5f;
            EXPECT_NEAR((afterHandle - afterFixed).Length(), expected, 1e-2f) << what;
            // Still a rectangle turned by the same angle.
            EXPECT_NEAR(dot(afterHandle - afterFixed, tangent), 0, 1e-2f) << what;
            const CFPoint afterOther =
                side.handle % 2 == 1 ? after[1] - after[0] : after[3] - after[0];
            EXPECT_NEAR(afterOther.x, other.x, 1e-2f) << what;
            EXPECT_NEAR(afterOther.y, other.y, 1e-2f) << what;
            for (int k : {side.fixedFirst, side.fixedSecond}) {
                EXPECT_NEAR(after[k].x, corners[k].x, 1e-2f) << what << " corner " << k;
                EXPECT_NEAR(after[k].y, corners[k].y, 1e-2f) << what << " corner " << k;
            }
        }
    }
}

TEST_F(ViewReset, ResizeTinyFactorIsGuarded) {
    // A frame 10000 wide dragged to 4 units gives 0.0004, held at 0.001.
    CTransform2D t;
    CFPoint corners[5] = {{0, 0}, {10000, 0}, {10000, 50}, {0, 50}, {0, 0}};
    t.ResizeByHandle(corners, 6, POINT{10000, 25}, POINT{4, 25}, view);
    // A factor of 0 would flatten the frame, and no later multiplication could bring it back.
    EXPECT_FLOAT_EQ(t.scale.x, 0.001f);
}

TEST_F(ViewReset, SceneFormPersistsZoomAndPan) {
    CTempHome home;
    CViewTransform& v = view;
    v.SetZoom(1.5f);
    v.SetPanOffset(CFPoint(-20, 30));
    v.SetScale(2);
    v.SaveSceneForm();
    const std::vector<uint8_t> bytes = ReadFileBytes(home.Path() + "/Data/Scene Form.dat");
    // Four bytes come before the block of four floats: zoom, scale, pan x and pan y. The size
    // check also protects the copy.
    ASSERT_EQ(bytes.size(), 20u);
    float block[4];
    std::memcpy(block, bytes.data() + 4, 16);
    EXPECT_EQ(block[0], 1.5f);
    EXPECT_EQ(block[1], 2.0f);
    EXPECT_EQ(block[2], -20.0f);
    EXPECT_EQ(block[3], 30.0f);

    // Changing the live values first means that the loaded zoom and pan can only come from the
    // file. The stored pan also wins over the default (5, 5).
    v.SetZoom(1);
    v.SetScale(1);
    v.SetPanOffset(CFPoint(0, 0));
    v.LoadSceneForm(CFPoint(5, 5));
    EXPECT_EQ(v.GetZoom(), 1.5f);
    EXPECT_EQ(v.GetPanOffset(), CFPoint(-20, 30));
    EXPECT_EQ(v.GetScale(), 1.0f); // never restored from the block
}

TEST_F(ViewReset, SceneFormMissingOrShortUsesDefaultPan) {
    CTempHome home;
    CViewTransform& v = view;
    v.LoadSceneForm(CFPoint(5, 6));
    EXPECT_EQ(v.GetPanOffset(), CFPoint(5, 6));
    EXPECT_EQ(v.GetZoom(), 1.0f);
    // Eight bytes are less than the four floats of a full block. Not even the part that is there
    // may be used, or the zoom would become 4.
    const float shortBlock[2] = {4, 4};
    ASSERT_TRUE(SaveDataFile("Scene Form", shortBlock, sizeof shortBlock));
    // A default other than the earlier (5, 6) shows that this call set the pan again.
    v.LoadSceneForm(CFPoint(1, 2));
    EXPECT_EQ(v.GetZoom(), 1.0f);
    EXPECT_EQ(v.GetPanOffset(), CFPoint(1, 2));
}

TEST(PerspectiveWarp, TapersTowardsCentreLine) {
    CPerspectiveWarp w;
    // With kx = 0.25 the distance from the centre line x = 50 is multiplied by 1.5 at the top, 1
    // at mid height and 0.5 at the bottom. The left edge is 50 away, so it lands at 50 - 75 = -25
    // and at 50 - 25 = 25.
    w.Init(0.25f, 0, RECT{0, 0, 100, 100});
    CFPoint out;
    // Top edge: away from the vertical centre line by 2 kx times its distance.
    w.MapPoint(out, CFPoint(0, 0));
    ExpectPoint(out, -25, 0);
    // Bottom edge: towards it.
    w.MapPoint(out, CFPoint(0, 100));
    ExpectPoint(out, 25, 100);
    // Mid height stays.
    w.MapPoint(out, CFPoint(10, 50));
    ExpectPoint(out, 10, 50);
}

} // namespace
