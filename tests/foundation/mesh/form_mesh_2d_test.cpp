/*
 * Checks the rounding that turns float positions into pixel rectangles, then the 2D mesh that uses
 * such rectangles for its bounds. A mesh is filled in one go by SetData or grown vertex by vertex,
 * and both ways must keep the indices within 16 bits. Refusals show up as false, -1 or a null
 * slot.
 */
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/matrix.h"
#include "foundation/geometry/transform.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

CFormMeshVertex V(float x, float y) {
    return CFormMeshVertex{{x, y}, {0, 0}, -1};
}

TEST(FormMesh2D, RoundingHalfAwayFromZero) {
    struct Case {
        float in;
        int32_t out;
    };
    // Halves go away from zero, where rounding to even would turn 2.5 into 2. Values beyond the
    // int32 range stop at its ends and NaN gives 0, since a plain cast of these is undefined.
    const Case cases[] = {
        {0.5f, 1},
        {-0.5f, -1},
        {1.49f, 1},
        {-2.5f, -3},
        {2.5f, 3},
        {3e9f, std::numeric_limits<int32_t>::max()},
        {-3e9f, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<float>::infinity(), std::numeric_limits<int32_t>::max()},
        {std::nanf(""), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;
}

TEST(FormMesh2D, BoundsAndRect) {
    CFormMesh2D mesh;
    ASSERT_TRUE(mesh.SetData({V(-0.5f, 1.5f), V(10.4f, -2.5f), V(3, 7.5f)}, {0, 1, 2}));
    // Edges go to the nearest integer, not outwards: the right edge 10.4 becomes 10.
    EXPECT_EQ(mesh.GetRect(), (RECT{-1, -3, 10, 8}));
    CTransform2D t;
    t.position = CFPoint(100, 200);
    t.scale = CFPoint(2, 3);
    // The transform applies before rounding. The top is 200 - 2.5 x 3 = 192.5, rounded to 193;
    // starting from the rounded -3 would give 191.
    EXPECT_EQ(mesh.GetBounds(t), (RECT{99, 193, 121, 223}));
}

TEST(FormMesh2D, EmptyMeshHasEmptyBounds) {
    CFormMesh2D mesh;
    EXPECT_EQ(mesh.GetRect(), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(mesh.GetBounds(CTransform2D()), (RECT{0, 0, 0, 0}));
    EXPECT_EQ(mesh.VertexCount(), 0);
    EXPECT_EQ(mesh.TriangleCount(), 0);
}

TEST(FormMesh2D, SetMatrixMovesEveryVertex) {
    CFormMesh2D mesh;
    ASSERT_TRUE(mesh.SetData({V(1, 0), V(0, 2)}, {}));
    CMatrix3 m;
    m.SetScale(CFPoint(3, 4));
    CMatrix3 shift;
    shift.SetTranslation(CFPoint(10, 20));
    // The scale acts first and the shift second: (1, 0) goes to (3, 0), then (13, 20). The other
    // order would give (33, 80).
    m.Multiply(shift);
    mesh.SetMatrix(m);
    EXPECT_EQ(mesh.Vertices()[0].position, CFPoint(13, 20));
    EXPECT_EQ(mesh.Vertices()[1].position, CFPoint(10, 28));
}

TEST(FormMesh2D, RefusesIndicesItCannotDraw) {
    struct Case {
        const char* what;
        size_t vertices;
        std::vector<uint16_t> indices;
        bool ok;
    };
    const Case cases[] = {
        {"valid", 3, {0, 1, 2, 2, 1, 0}, true},
        {"index past the vertices", 3, {0, 1, 3}, false},
        {"incomplete triple", 3, {0, 1}, false},
        {"no triangles", 3, {}, true},
        {"all 16-bit indices", 65536, {0, 65535, 1}, true},
        {"too many vertices for 16 bits", 65537, {0, 1, 2}, false},
    };
    for (const Case& c : cases) {
        CFormMesh2D mesh;
        // The mesh starts with one valid vertex and triangle, so the zero counts after a refusal
        // prove that the old content is dropped too.
        ASSERT_TRUE(mesh.SetData({V(0, 0)}, {0, 0, 0}));
        const bool ok = mesh.SetData(std::vector<CFormMeshVertex>(c.vertices, V(1, 1)), c.indices);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_EQ(mesh.VertexCount(), ok ? int(c.vertices) : 0) << c.what;
        EXPECT_EQ(mesh.TriangleCount(), ok ? int(c.indices.size() / 3) : 0) << c.what;
    }
}

TEST(FormMesh2D, VertexSlotsAreFilledInPlace) {
    CFormMesh2D mesh;
    mesh.AddVertex(V(1, 1));
    CFormMeshVertex* slot = nullptr;
    ASSERT_EQ(mesh.AddVertexSlot(slot), 1);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->position, CFPoint(0, 0));
    slot->position.x = 7;
    slot->texCoord.x = 0.5f;
    EXPECT_EQ(mesh.Vertices()[1].position.x, 7);
    EXPECT_EQ(mesh.Vertices()[1].texCoord.x, 0.5f);
}

TEST(FormMesh2D, AppendingStopsAtTheIndexLimit) {
    CFormMesh2D mesh;
    for (int i = 0; i < int(CFormMesh2D::kMaxVertices); ++i)
        ASSERT_EQ(mesh.AddVertex(V(float(i), 0)), i);
    EXPECT_EQ(mesh.AddVertex(V(0, 0)), -1);
    // The slot starts out non-null, so the null seen afterwards must come from the refused call.
    CFormMeshVertex* slot = &mesh.Vertices()[0];
    EXPECT_EQ(mesh.AddVertexSlot(slot), -1);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(mesh.VertexCount(), int(CFormMesh2D::kMaxVertices));
    EXPECT_TRUE(mesh.AddTriangle(0, 65535, 7));
    // Cut down to 16 bits, 65536 would become 0 and -1 would become 65535, both of them valid
    // vertices here.
    EXPECT_FALSE(mesh.AddTriangle(0, 65536, 7));
    EXPECT_FALSE(mesh.AddTriangle(-1, 1, 2));
    EXPECT_EQ(mesh.TriangleCount(), 1);
}

} // namespace
