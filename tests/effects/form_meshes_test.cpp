// The meshes of the 2-D form effects: vertex positions, texture coordinates
// and counts, built without a GL context.
#include "effects/block_scale_form.h"
#include "effects/circle_form.h"
#include "effects/fly_effect.h"
#include "effects/lens_grid.h"
#include "effects/librate_form.h"
#include "effects/skew_effect.h"
#include "effects/twirl_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Feeds an effect a rectangle, a texture range and a value, and checks the mesh it builds against
// positions, texture coordinates and counts worked out by hand. MeshOf sets up the effect and
// keeps the built mesh in one shared static, so a second call destroys the mesh that an earlier
// reference points to. Tests that compare two states therefore copy what they need before calling
// it again. Where listing the vertices would be too long, CountMisplacedTexels and TriangleArea
// judge the mesh as a whole: the first that the picture lies undistorted, the second that nothing
// is lacking or doubled.
constexpr float kPi = std::numbers::pi_v<float>;

// The effect's mesh for its picture on rect, showing the whole texture (or
// the given range). It stays valid until the next call.
const CFormMesh2D& MeshOf(CFormEffect& effect, const RECT& rect, float u1 = 1, float v1 = 1) {
    static std::unique_ptr<CFormMesh> built;
    effect.SetRect(rect);
    effect.SetTexCoordRange(0, u1, 0, v1);
    // The new mesh is built before the assignment deletes the old one, and from then on references
    // returned earlier dangle.
    built = effect.CreateRenderer();
    const auto* mesh = dynamic_cast<const CFormMesh2D*>(built.get());
    EXPECT_NE(mesh, nullptr);
    // A failed cast is already recorded by EXPECT_NE, which does not stop the function. The empty
    // mesh gives the caller something valid to read instead of a null dereference.
    static const CFormMesh2D empty;
    return mesh ? *mesh : empty;
}

// An expected vertex: position x, y in picture units, then texture coordinates s, t.
struct CV {
    float x, y, s, t;
};

// Positions may differ by a thousandth of a unit. Texture coordinates get a tighter limit because
// they run over 0 to 1 rather than over a whole rectangle.
void ExpectVertex(const CFormMeshVertex& v, const CV& e, const char* what, int index) {
    EXPECT_NEAR(v.position.x, e.x, 1e-3) << what << " vertex " << index;
    EXPECT_NEAR(v.position.y, e.y, 1e-3) << what << " vertex " << index;
    EXPECT_NEAR(v.texCoord.x, e.s, 1e-5) << what << " vertex " << index;
    EXPECT_NEAR(v.texCoord.y, e.t, 1e-5) << what << " vertex " << index;
}

void ExpectVertices(const CFormMesh2D& mesh, int first, std::initializer_list<CV> expected,
                    const char* what) {
    // Guards the indexing below. It asks only for enough vertices, so a caller that cares about
    // the exact count must check it itself, and a failure here leaves this helper but not the
    // calling test.
    ASSERT_GE(mesh.VertexCount(), first + int(expected.size())) << what;
    int i = first;
    for (const CV& e : expected) {
        ExpectVertex(mesh.Vertices()[size_t(i)], e, what, i);
        ++i;
    }
}

// Every vertex samples the picture where it lies: the picture drawn flat.
int CountMisplacedTexels(const CFormMesh2D& mesh, const RECT& r) {
    // Compares a vertex's share of the rectangle with its texture coordinate: in a rectangle from
    // x = 4 to 92, a vertex at 48 must have s = 44 / 88 = 0.5. The rectangle must have width and
    // height, as both are divisors. A mesh without vertices also gives 0.
    int misplaced = 0;
    const float w = float(r.right - r.left), h = float(r.bottom - r.top);
    for (const CFormMeshVertex& v : mesh.Vertices())
        if (std::fabs(v.texCoord.x - (v.position.x - float(r.left)) / w) > 1e-4f ||
            std::fabs(v.texCoord.y - (v.position.y - float(r.top)) / h) > 1e-4f)
            ++misplaced;
    return misplaced;
}

// Sums unsigned areas, so triangles of opposite winding do not cancel and overlapping ones count
// twice. A result equal to the rectangle's area thus speaks against both gaps and overlaps.
double TriangleArea(const CFormMesh2D& mesh) {
    double area = 0;
    const auto& v = mesh.Vertices();
    const auto& idx = mesh.Indices();
    // Written as i + 2 < size because size() - 2 would wrap to a huge unsigned number for an empty
    // index list.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const CFPoint a = v[idx[i]].position, b = v[idx[i + 1]].position,
                      c = v[idx[i + 2]].position;
        area += std::fabs(double(b.x - a.x) * (c.y - a.y) - double(c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

} // namespace

// --- BlockScale Form ---------------------------------------------------------

TEST(BlockScaleMesh, WholeCellsHalvedCellsAndPoints) {
    CBlockScaleFormEffect effect;
    effect.horizonCount = effect.verticalCount = 1;
    effect.Key().value = 100;
    // The texture range is mapped: the picture fills half the texture's width.
    ExpectVertices(MeshOf(effect, RECT{10, 20, 110, 70}, 0.5f, 0.25f), 0,
                   {{10, 20, 0, 0}, {110, 20, 0.5f, 0}, {110, 70, 0.5f, 0.25f}, {10, 70, 0, 0.25f}},
                   "1 x 1 at 100");

    effect.horizonCount = effect.verticalCount = 2;
    effect.Key().value = 50;
    // The cells are 50 x 30 and shrink to 25 x 15 about their own centres. The first centre is
    // (25, 15), giving x from 12.5 to 37.5 and y from 7.5 to 22.5, while the texture still covers
    // the full quarter.
    const CFormMesh2D& half = MeshOf(effect, RECT{0, 0, 100, 60});
    EXPECT_EQ(half.VertexCount(), 16);
    // Quads share no vertices: the pattern 0 1 2, 2 3 0 repeats with 4 added per cell, so
    // neighbouring cells can draw apart.
    EXPECT_EQ(half.Indices(), (std::vector<uint16_t>{0, 1, 2,  2,  3,  0, 4,  5,  6,  6,  7,  4,
                                                     8, 9, 10, 10, 11, 8, 12, 13, 14, 14, 15, 12}));
    ExpectVertices(half, 0,
                   {{12.5f, 7.5f, 0, 0},
                    {37.5f, 7.5f, 0.5f, 0},
                    {37.5f, 22.5f, 0.5f, 0.5f},
                    {12.5f, 22.5f, 0, 0.5f}},
                   "top left quarter");
    // Vertices 12 to 15 belong to the fourth cell, centred on (75, 45).
    ExpectVertices(half, 12,
                   {{62.5f, 37.5f, 0.5f, 0.5f},
                    {87.5f, 37.5f, 1, 0.5f},
                    {87.5f, 52.5f, 1, 1},
                    {62.5f, 52.5f, 0.5f, 1}},
                   "bottom right quarter");

    // At 0 the cells are points: the bounds shrink to the cell centres.
    CBlockScaleFormEffect points;
    points.horizonCount = points.verticalCount = 2;
    points.Key().value = 0;
    points.SetRect(RECT{0, 0, 100, 60});
    EXPECT_EQ(points.GetBounds(CTransform2D()), (RECT{25, 15, 75, 45}));
}

TEST(BlockScaleMesh, CountsOutsideThePageRangeAreHeldToIt) {
    struct Case {
        int32_t columns, rows;
        int vertices;
    };
    // Counts are held to 1 through 80 a side: 0 x -3 becomes one cell with 4 vertices, 500 x 1
    // becomes 80 cells with 320, and 80 x 80 gives 6400 cells with 25600, which 16-bit indices can
    // still address.
    for (const Case c : {Case{0, -3, 4}, Case{500, 1, 320}, Case{80, 80, 25600}}) {
        CBlockScaleFormEffect effect;
        effect.horizonCount = c.columns;
        effect.verticalCount = c.rows;
        EXPECT_EQ(MeshOf(effect, RECT{0, 0, 64, 64}).VertexCount(), c.vertices) << c.columns;
    }
}

// --- Fly -----------------------------------------------------------------------

TEST(FlyMesh, HalfwayLayouts) {
    CFlyEffect effect;
    effect.Key().value = 50;
    effect.direction = kFlyLeftToRight;
    // Corners run top left, bottom left, bottom right, top right here, unlike the block scale
    // cells. The picture has moved 50 to the right, and the half pushed past the rectangle is cut
    // off rather than drawn outside it.
    ExpectVertices(MeshOf(effect, RECT{0, 0, 100, 40}), 0,
                   {{50, 0, 0, 0}, {50, 40, 0, 1}, {100, 40, 0.5f, 1}, {100, 0, 0.5f, 0}},
                   "left to right: the left half on the right");

    effect.direction = kFlyLeftRightCurtain;
    effect.stripCount = 3;
    // Three strips of height 20 take turns in direction: strips 0 and 2 move right and show s from
    // 0 to 0.5, strip 1 moves left and shows 0.5 to 1.
    const CFormMesh2D& curtain = MeshOf(effect, RECT{0, 0, 90, 60});
    ASSERT_EQ(curtain.VertexCount(), 12);
    ExpectVertices(
        curtain, 0,
        {{45, 0, 0, 0}, {45, 20, 0, 1 / 3.0f}, {90, 20, 0.5f, 1 / 3.0f}, {90, 0, 0.5f, 0}},
        "strip 0");
    ExpectVertices(curtain, 4,
                   {{0, 20, 0.5f, 1 / 3.0f},
                    {0, 40, 0.5f, 2 / 3.0f},
                    {45, 40, 1, 2 / 3.0f},
                    {45, 20, 1, 1 / 3.0f}},
                   "strip 1");
    ExpectVertices(curtain, 8, {{45, 40, 0, 2 / 3.0f}, {45, 60, 0, 1}}, "strip 2");

    effect.direction = kFlyCentreToAround;
    // The four 50 x 40 quarters slide towards their own corners. Halfway, 25 x 20 of a quarter is
    // still inside, so the top left one shows s and t from 0.25 to 0.5 at the rectangle's corner.
    const CFormMesh2D& around = MeshOf(effect, RECT{0, 0, 100, 80});
    ASSERT_EQ(around.VertexCount(), 16);
    ExpectVertices(around, 0, {{0, 0, 0.25f, 0.25f}, {0, 20, 0.25f, 0.5f}, {25, 20, 0.5f, 0.5f}},
                   "top left corner");
    ExpectVertices(around, 12,
                   {{75, 60, 0.5f, 0.5f}, {75, 80, 0.5f, 0.75f}, {100, 80, 0.75f, 0.75f}},
                   "bottom right corner");
}

TEST(FlyMesh, EveryDirectionIsWholeAtZeroAndGoneAtOneHundred) {
    const RECT r{10, 5, 70, 45};
    for (int32_t direction = 0; direction < kFlyDirectionCount; ++direction) {
        CFlyEffect effect;
        effect.direction = direction;
        effect.stripCount = 6;
        effect.Key().value = 0;
        const CFormMesh2D& whole = MeshOf(effect, r);
        // Directions 9 and 11 cut the picture into stripCount strips, here 6; 8 and 10 use two
        // pieces, 12 uses four and the others one. A new direction needs its entry here.
        const int quads = direction == 9 || direction == 11   ? 6
                          : direction == 8 || direction == 10 ? 2
                          : direction == 12                   ? 4
                                                              : 1;
        EXPECT_EQ(whole.VertexCount(), 4 * quads) << direction;
        EXPECT_EQ(whole.TriangleCount(), 2 * quads) << direction;
        EXPECT_EQ(CountMisplacedTexels(whole, r), 0) << direction;
        // Well-placed texels alone would also pass with a piece lacking; the full 60 x 40 area
        // rules that out.
        EXPECT_NEAR(TriangleArea(whole), 60.0 * 40.0, 1e-3) << direction;
        effect.Key().value = 100;
        // Passes for an empty mesh as well as for quads collapsed to no area. This call also ends
        // the life of the mesh behind whole, so it must come after the checks on it.
        EXPECT_NEAR(TriangleArea(MeshOf(effect, r)), 0.0, 1e-3) << direction;
    }
}

TEST(FlyMesh, ADirectionOutsideTheListDrawsNothing) {
    // -1 and 13 lie just outside the valid directions 0 to 12, and 1000 lies far outside.
    for (int32_t direction : {-1, 13, 1000}) {
        CFlyEffect effect;
        effect.direction = direction;
        EXPECT_EQ(MeshOf(effect, RECT{0, 0, 50, 50}).VertexCount(), 0) << direction;
    }
}

// --- Twirl ---------------------------------------------------------------------

TEST(TwirlMesh, SectorsFollowTheLargerSide) {
    // One sector per 10 units of the larger side, rounded down, but at least 5: 40 gives 4 and is
    // raised to 5, 1479 gives 147. The upper end is kMaxSectors.
    EXPECT_EQ(CTwirlMesh::SectorCount(40, 30), 5);
    EXPECT_EQ(CTwirlMesh::SectorCount(30, 400), 40);
    EXPECT_EQ(CTwirlMesh::SectorCount(0, 0), 5);
    EXPECT_EQ(CTwirlMesh::SectorCount(1479, 10), 147);
    EXPECT_EQ(CTwirlMesh::SectorCount(5000, 10), CTwirlMesh::kMaxSectors);
}

TEST(TwirlMesh, AtZeroThePictureLiesFlatWithStraightBorders) {
    for (const RECT r : {RECT{0, 0, 40, 30}, RECT{-7, 12, 113, 45}, RECT{3, 3, 4, 90}}) {
        CTwirlEffect effect;
        // Small but not 0, and the picture must still be flat. The logarithmic scale used in the
        // next test would give 1 - ln(1.01) / ln(21), about 0.997, which shifts the border texels
        // by more than the tolerance.
        effect.Key().value = 0.05f;
        const CFormMesh2D& mesh = MeshOf(effect, r);
        EXPECT_GT(mesh.TriangleCount(), 0);
        EXPECT_EQ(CountMisplacedTexels(mesh, r), 0) << r.right;
        EXPECT_EQ(mesh.GetRect(), r);
        const double area = double(r.right - r.left) * (r.bottom - r.top);
        EXPECT_NEAR(TriangleArea(mesh), area, area * 1e-2) << r.right;
    }
}

TEST(TwirlMesh, TurnsAndShrinksTowardsTheCentre) {
    const RECT r{0, 0, 40, 30};
    CTwirlEffect effect;
    effect.Key().value = 0;
    const auto* flat = dynamic_cast<const CTwirlMesh*>(&MeshOf(effect, r));
    ASSERT_NE(flat, nullptr);
    // Copied, not referenced: the next MeshOf call deletes the mesh that flat points to. The
    // positions are relative to the picture's centre.
    const std::vector<CFPoint> rest = flat->RestPositions();

    // ln(1.05 / 0.05) = ln 21, about 3.045, makes the scale run from 1 at value 0 to 0 at 100. At
    // 50 it is 1 - ln 11 / ln 21, about 0.21, so a vertex 20 from the centre ends some 4.2 from
    // it.
    const double d = std::log(1.05) - std::log(0.05);
    struct Case {
        float degree;
        double scale;
    };
    // 250 must act like 100 and -30 like 0. Without that limit, -30 would take the logarithm of
    // -0.25 and yield no number, which the isfinite check would catch.
    for (const Case c : {Case{50, 1 - (std::log(0.55) - std::log(0.05)) / d}, Case{100, 0},
                         Case{250, 0}, Case{-30, 1}}) {
        effect.Key().value = c.degree;
        const CFormMesh2D& mesh = MeshOf(effect, r);
        ASSERT_EQ(size_t(mesh.VertexCount()), rest.size());
        for (size_t i = 0; i < rest.size(); ++i) {
            // (20, 15) is the centre of the 40 x 30 picture. Only the distance from it is
            // compared, so the angle of the turn is not covered by this test.
            const CFPoint p = mesh.Vertices()[i].position - CFPoint(20, 15);
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << c.degree;
            ASSERT_NEAR(std::hypot(p.x, p.y), std::hypot(rest[i].x, rest[i].y) * c.scale, 1e-3)
                << c.degree << " vertex " << i;
        }
    }
}

TEST(TwirlMesh, FollowsANewRectangle) {
    CTwirlEffect effect;
    effect.Key().value = 0;
    // The result is dropped on purpose: the call makes the effect build for one rectangle first,
    // so that the next one shows whether anything of it lingers.
    MeshOf(effect, RECT{0, 0, 40, 30});
    EXPECT_EQ(MeshOf(effect, RECT{100, 50, 180, 90}).GetRect(), (RECT{100, 50, 180, 90}));
}

TEST(TwirlMesh, LargePicturesStayWithinSixteenBitIndices) {
    CTwirlEffect effect;
    effect.Key().value = 0;
    const RECT r{0, 0, 3000, 2000};
    const CFormMesh2D& mesh = MeshOf(effect, r);
    EXPECT_GT(mesh.TriangleCount(), 0);
    // Indices are uint16_t, so a vertex beyond the limit could not be addressed. The rectangle
    // check below makes sure that the limit does not cost any of the picture's extent.
    EXPECT_LE(size_t(mesh.VertexCount()), CFormMesh2D::kMaxVertices);
    EXPECT_EQ(mesh.GetRect(), r);
}

// --- Circle Form and Rotate Circle ------------------------------------------

TEST(CircleFormMesh, AtOneHundredThePictureIsFlat) {
    CCircleFormEffect effect;
    effect.Key().value = 100;
    const RECT r{0, 0, 300, 50};
    const CFormMesh2D& mesh = MeshOf(effect, r);
    EXPECT_EQ(mesh.VertexCount(), 6);
    EXPECT_EQ(CountMisplacedTexels(mesh, r), 0);
    EXPECT_NEAR(TriangleArea(mesh), 300.0 * 50.0, 1e-2);
}

TEST(CircleFormMesh, AtZeroALongPictureClosesIntoARing) {
    CCircleFormEffect effect;
    effect.Key().value = 0;
    const CFormMesh2D& mesh = MeshOf(effect, RECT{0, 0, 300, 50});
    // The line at half the picture's height keeps its length of 300 as a full circle, so its
    // radius is 300 / (2 pi), about 47.75. Half the height on either side puts the rim at 72.75
    // and the inner edge at 22.75.
    const float outer = 300 / (2 * kPi) + 25;
    // Places the roll centre so that the rim's lowest point is the picture's bottom left corner
    // (0, 50).
    const CFPoint roll(0, 50 - outer);
    // Columns are stored as pairs, inner vertex at 2i and rim vertex at 2i + 1, and two more
    // vertices follow the last pair.
    const int columns = (mesh.VertexCount() - 2) / 2;
    ASSERT_GT(columns, 2);
    for (int i = 0; i < columns; ++i) {
        const CFPoint inner = mesh.Vertices()[size_t(2 * i)].position - roll;
        const CFPoint rim = mesh.Vertices()[size_t(2 * i + 1)].position - roll;
        ASSERT_NEAR(std::hypot(inner.x, inner.y), outer - 50, 1e-3) << i;
        ASSERT_NEAR(std::hypot(rim.x, rim.y), outer, 1e-3) << i;
    }
    // The last column meets the first, showing the picture's right edge.
    const CFormMeshVertex& last = mesh.Vertices()[size_t(2 * columns - 2)];
    EXPECT_NEAR(last.position.x, mesh.Vertices()[0].position.x, 1e-2);
    EXPECT_NEAR(last.position.y, mesh.Vertices()[0].position.y, 1e-2);
    EXPECT_NEAR(last.texCoord.x, 1, 1e-5);
}

TEST(CircleFormMesh, AtZeroASquarePictureBecomesASector) {
    CCircleFormEffect effect;
    effect.Key().value = 0;
    const CFormMesh2D& mesh = MeshOf(effect, RECT{0, 0, 100, 100});
    const int columns = (mesh.VertexCount() - 2) / 2;
    // R = 100: the top edge shrinks to the roll centre (0, 0)...
    for (int i = 0; i < columns; ++i) {
        ASSERT_NEAR(mesh.Vertices()[size_t(2 * i)].position.x, 0, 1e-3);
        ASSERT_NEAR(mesh.Vertices()[size_t(2 * i)].position.y, 0, 1e-3);
    }
    // ... and the bottom edge spans 2 radians from straight down.
    const CFPoint end = mesh.Vertices()[size_t(2 * columns - 1)].position;
    // The middle line, at radius 50, keeps its length of 100 by spanning 100 / 50 = 2 radians. The
    // end lies at about (90.9, -41.6), above the roll centre because y runs down.
    EXPECT_NEAR(end.x, -100 * std::cos(2 + kPi / 2), 1e-2);
    EXPECT_NEAR(end.y, 100 * std::sin(2 + kPi / 2), 1e-2);
}

TEST(CircleFormMesh, PicturesWithoutAreaGiveAnEmptyMesh) {
    for (const RECT r : {RECT{0, 0, 100, 0}, RECT{5, 5, 5, 5}, RECT{0, 0, 0, 40}}) {
        CCircleFormEffect effect;
        EXPECT_EQ(MeshOf(effect, r).VertexCount(), 0) << r.right << "x" << r.bottom;
        CRotateCircleEffect rotate;
        rotate.radius = 0;
        // The rotating circle is asked for an empty mesh only where the height is 0; for the 0 x
        // 40 rectangle the test claims nothing about it.
        if (r.bottom == r.top) {
            EXPECT_EQ(MeshOf(rotate, r).VertexCount(), 0) << r.right << "x" << r.bottom;
        }
    }
}

TEST(RotateCircleMesh, ADiscWhoseSeamTurnsWithTheValue) {
    CRotateCircleEffect effect;
    effect.radius = 0;
    effect.Key().value = 25;
    // H = 100: R = 100 and 223 segments.
    const CFormMesh2D& mesh = MeshOf(effect, RECT{-50, -50, 50, 50});
    // 223 segments need 224 columns: the seam is stored twice, once with s = 0 and once with s =
    // 1, since one vertex cannot carry both.
    ASSERT_EQ(mesh.VertexCount(), 2 * 224);
    EXPECT_EQ(mesh.TriangleCount(), 2 * 223);
    for (int i = 0; i < 224; ++i)
        ASSERT_NEAR(std::hypot(mesh.Vertices()[size_t(2 * i)].position.x,
                               mesh.Vertices()[size_t(2 * i)].position.y),
                    0, 1e-4);
    // The seam at 90 degrees: the top edge's left end straight below the centre.
    ExpectVertices(mesh, 0, {{0, 0, 0, 1}, {0, 100, 0, 0}}, "seam");
    // 446 is 2 * 223, the last column. It lies exactly on the first and differs only in s.
    ExpectVertices(mesh, 446, {{0, 0, 1, 1}, {0, 100, 1, 0}}, "seam closed");

    effect.radius = 5000; // beyond the page: the page's largest
    // Vertex 0 is on the inner edge, so its distance below the centre is the radius in force: 5000
    // is held to 1000.
    EXPECT_NEAR(MeshOf(effect, RECT{-50, -50, 50, 50}).Vertices()[0].position.y, 1000, 1e-2);
}

// --- Sphere Wave and Scale Len -------------------------------------------------

TEST(LensGridMesh, AFixedGridWhateverTheSize) {
    for (const RECT r : {RECT{0, 0, 10, 10}, RECT{0, 0, 900, 40}}) {
        CSphereWaveEffect effect;
        const CFormMesh2D& mesh = MeshOf(effect, r);
        // 44 x 44 vertices make 43 x 43 cells of two triangles: 1936 and 3698.
        EXPECT_EQ(mesh.VertexCount(), 1936);
        EXPECT_EQ(mesh.TriangleCount(), 3698);
        EXPECT_EQ(mesh.GetRect(), r);
    }
}

TEST(LensGridMesh, AtZeroBothShowThePictureUnchanged) {
    const RECT r{4, 8, 92, 52};
    CSphereWaveEffect sphere;
    sphere.Key().value = 0;
    EXPECT_EQ(CountMisplacedTexels(MeshOf(sphere, r), r), 0);
    CScaleLenEffect lens;
    lens.Key().value = 0;
    EXPECT_EQ(CountMisplacedTexels(MeshOf(lens, r), r), 0);
}

TEST(LensGridMesh, SphereWaveFoldsThePictureAroundTheCentre) {
    CSphereWaveEffect effect;
    effect.Key().value = 100;
    const CFormMesh2D& mesh = MeshOf(effect, RECT{0, 0, 430, 430});
    // Row 21, columns 21 and 22: just left and right of the centre, pulled
    // a quarter of the picture across it along the diagonal.
    const CFPoint left = mesh.Vertices()[21 * 44 + 21].texCoord;
    const CFPoint right = mesh.Vertices()[21 * 44 + 22].texCoord;
    // Column 22 lies at 22 / 43 = 0.512. A pull of 0.25 along the diagonal takes 0.177 off s and
    // gives 0.335, on the other side of the centre; column 21 mirrors it at 0.665.
    const float expected = 22.0f / 43 - 0.25f / std::sqrt(2.0f);
    EXPECT_NEAR(right.x, expected, 1e-4);
    EXPECT_NEAR(left.x, 1 - expected, 1e-4);
    for (const CFormMeshVertex& v : mesh.Vertices()) {
        ASSERT_GE(v.texCoord.x, 0);
        ASSERT_LE(v.texCoord.x, 1);
    }
    // The border keeps the picture's edge.
    EXPECT_EQ(mesh.Vertices()[43].texCoord.x, 1);
}

TEST(LensGridMesh, ScaleLenMovesOnlyWhatTheLensCovers) {
    const RECT r{0, 0, 86, 86};
    CScaleLenEffect effect;
    // The default 4 (radius 0.02) takes the four vertices nearest the centre.
    effect.Key().value = 4;
    // Columns and rows 21 and 22 lie 0.5 / 43 from the middle, a distance of 0.016 and inside
    // 0.02. The next ones are at least 1.5 / 43 = 0.035 away.
    EXPECT_EQ(CountMisplacedTexels(MeshOf(effect, r), r), 4);

    effect.Key().value = 100;
    const CFormMesh2D& mesh = MeshOf(effect, r);
    const auto d = [](int c, int row) {
        return std::hypot(float(c) / 43 - 0.5f, float(row) / 43 - 0.5f);
    };
    // Runs over inner vertices only, leaving out rows and columns 0 and 43. Their distances reach
    // 0.67 near the corners, so both branches below are exercised; from 0.5 up to 0.6 nothing is
    // asserted, which leaves the lens's exact edge open.
    for (int row = 1; row < 43; ++row)
        for (int c = 1; c < 43; ++c) {
            const CFormMeshVertex& v = mesh.Vertices()[size_t(row * 44 + c)];
            const CFPoint flat(float(c) / 43, float(row) / 43);
            const bool moved = std::fabs(v.texCoord.x - flat.x) > 1e-5f ||
                               std::fabs(v.texCoord.y - flat.y) > 1e-5f;
            if (d(c, row) >= 0.6f) {
                ASSERT_FALSE(moved) << c << "," << row;
            } else if (d(c, row) < 0.5f) {
                // Magnified: inside the lens the sample lies nearer the
                // centre than the vertex.
                ASSERT_LE(std::hypot(v.texCoord.x - 0.5f, v.texCoord.y - 0.5f), d(c, row) + 1e-5f)
                    << c << "," << row;
            }
        }
}

// --- Librate Form -----------------------------------------------------------

TEST(LibrateMesh, OneColumnAboutEveryThreePixels) {
    struct Case {
        int width, segments;
    };
    // Segments are width / 3 rounded down, plus 1: 300 gives 101, 7 gives 3, and widths 2 and 0
    // still give one. A segment adds a column of two vertices to the first column's two.
    for (const Case c : {Case{300, 101}, Case{2, 1}, Case{0, 1}, Case{7, 3}}) {
        CLibrateFormEffect effect;
        const CFormMesh2D& mesh = MeshOf(effect, RECT{0, 0, c.width, 20});
        EXPECT_EQ(mesh.VertexCount(), 2 * (c.segments + 1)) << c.width;
        EXPECT_EQ(mesh.TriangleCount(), 2 * c.segments) << c.width;
    }
}

TEST(LibrateMesh, FlatAtZeroAndAFullTravellingWaveAtOneHundred) {
    const RECT r{0, 10, 300, 50};
    CLibrateFormEffect effect;
    effect.Key().value = 0;
    EXPECT_EQ(CountMisplacedTexels(MeshOf(effect, r), r), 0);

    effect.Key().value = 100;
    const CFormMesh2D& mesh = MeshOf(effect, r);
    for (int i = 0; i <= 101; ++i) {
        const CFormMeshVertex& top = mesh.Vertices()[size_t(2 * i)];
        const CFormMeshVertex& bottom = mesh.Vertices()[size_t(2 * i + 1)];
        // Taken from the vertex itself, so the height is tested against where the column really
        // stands; the texture check below ties the column to its place in the picture.
        const double x = top.position.x;
        // Ten waves of 30 units with amplitude 5, starting at x = 5. At x = 12.5, a quarter wave
        // on, the shift is 5. The phase of 10 pi is five whole turns and leaves the curve as it
        // is.
        const double shift =
            5 * std::sin(2 * std::numbers::pi * 10 * (x - 5) / 300 + 10 * std::numbers::pi);
        ASSERT_NEAR(top.position.y - 10, shift, 2e-3) << i;
        // Top and bottom move together, so columns keep the full height of 40 and the wave does
        // not squeeze the picture.
        ASSERT_NEAR(bottom.position.y - top.position.y, 40, 1e-3) << i;
        ASSERT_NEAR(top.texCoord.x, float(i) / 101, 1e-6) << i;
    }
}

// --- Skew ----------------------------------------------------------------------

TEST(SkewMesh, ShearsAboutTheOriginOfThePictureFrame) {
    struct Case {
        CFPoint skew;
        CV corners[4]; // (left, top), (left, bottom), (right, bottom), (right, top)
    };
    // A skew of 100 adds the full other coordinate: with (100, 0) the corner (100, 50) moves to x
    // = 100 + 50 = 150, with (0, 100) to y = 50 + 100 = 150. The corner at (0, 0) stays put.
    const Case cases[] = {
        {{0, 0}, {{0, 0, 0, 0}, {0, 50, 0, 1}, {100, 50, 1, 1}, {100, 0, 1, 0}}},
        {{100, 0}, {{0, 0, 0, 0}, {50, 50, 0, 1}, {150, 50, 1, 1}, {100, 0, 1, 0}}},
        {{0, 100}, {{0, 0, 0, 0}, {0, 50, 0, 1}, {100, 150, 1, 1}, {100, 100, 1, 0}}},
    };
    for (const Case& c : cases) {
        CSkewEffect effect;
        effect.Key().skew = c.skew;
        const CFormMesh2D& mesh = MeshOf(effect, RECT{0, 0, 100, 50});
        ASSERT_EQ(mesh.VertexCount(), 4);
        for (int i = 0; i < 4; ++i)
            ExpectVertex(mesh.Vertices()[size_t(i)], c.corners[i], "skew", i);
    }
}
