/*
 * Checks face order, vertex merging and matrices on small hand-made meshes, then the water grid
 * and the flag under an 800 x 600 perspective camera. The projected tests set up a mesh, call
 * Build for its rest layout and then Update or Wave to place or bend it. Expected positions are
 * worked out here from a copy of the rest vertices and the wave formula. Cover of the picture is
 * checked by adding up triangle areas, which does not depend on how the picture is cut.
 */
#include "effects/core/flag_mesh.h"
#include "effects/core/form_mesh_3d.h"
#include "effects/core/water_grid_mesh.h"
#include "foundation/geometry/matrix.h"
#include "foundation/gl/gl_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

CWaveParams Wave(float strength, float frequency, float velocity, float progress) {
    CWaveParams wave;
    wave.strength = strength;
    wave.frequency = frequency;
    wave.velocity = velocity;
    wave.progress = progress;
    return wave;
}

CMeshVertex Vertex(float x, float y, float z, float u = 0, float v = 0) {
    CMeshVertex m;
    m.position = CVector3(x, y, z);
    m.normal = CVector3(0, 0, 1);
    m.texCoord = CFPoint(u, v);
    return m;
}

// --- CFormMesh3D ----------------------------------------------------------

TEST(FormMesh3D, SortFacesKeepsTheOrderWithinEachSide) {
    // Faces in the plane z = 1: counter-clockwise ones face +z (front),
    // clockwise ones face -z.
    const bool front[] = {false, true, false, true, true, false};
    CFormMesh3D mesh;
    // Each face gets three vertices of its own, so its first index is three times its number and
    // still identifies it after the sort.
    for (int i = 0; i < 6; ++i) {
        const float x = float(i * 10);
        const int a = mesh.AddVertex(Vertex(x, 0, 1));
        const int b = mesh.AddVertex(Vertex(x + 1, 0, 1));
        const int c = mesh.AddVertex(Vertex(x, 1, 1));
        // Swapping the last two corners turns the face round while its first index stays the same.
        ASSERT_TRUE(front[i] ? mesh.AddFace(a, b, c) : mesh.AddFace(a, c, b));
    }
    mesh.SortFaces();
    // The front faces 1, 3 and 4 come first in the order they were added, then the back faces 0, 2
    // and 5 in theirs.
    const int expectedOrder[] = {1, 3, 4, 0, 2, 5};
    ASSERT_EQ(mesh.FaceCount(), 6);
    for (int k = 0; k < 6; ++k) {
        const CMeshFace& face = mesh.Faces()[size_t(k)];
        ASSERT_TRUE(face.indices);
        EXPECT_EQ((*face.indices)[0], expectedOrder[k] * 3) << k;
        EXPECT_FLOAT_EQ(face.normal.z, front[expectedOrder[k]] ? 1.0f : -1.0f) << k;
    }
}

TEST(FormMesh3D, SortFacesFacingOneWayChangesNothing) {
    CFormMesh3D mesh;
    for (int i = 0; i < 5; ++i) {
        const int a = mesh.AddVertex(Vertex(float(i), 0, -1));
        const int b = mesh.AddVertex(Vertex(float(i) + 1, 0, -1));
        const int c = mesh.AddVertex(Vertex(float(i), 1, -1));
        mesh.AddFace(a, b, c);
    }
    // One of the two sides is empty here, and the first indices must still read 0, 3, 6, 9 and 12.
    mesh.SortFaces();
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ((*mesh.Faces()[size_t(k)].indices)[0], k * 3);
}

TEST(FormMesh3D, AddVertexUniqueMergesWithinTolerance) {
    struct Case {
        const char* what;
        CMeshVertex vertex;
        // Where the search begins. A start of 2 passes over the match at index 1, and 9 lies
        // beyond the three vertices, so in both cases the vertex is appended as number 3.
        int start;
        int index;
    };
    // The position tolerance lies between 0.00005, which merges, and 0.0002, which does not.
    // Texture coordinates are held much tighter: a difference of 0.00001 already keeps the
    // vertices apart.
    const Case cases[] = {
        {"same place", Vertex(1.00005f, 2, 3, 0.5f, 0.5f), 0, 1},
        {"search starts past the match", Vertex(1, 2, 3, 0.5f, 0.5f), 2, 3},
        {"start past the end", Vertex(1, 2, 3, 0.5f, 0.5f), 9, 3},
        {"position too far", Vertex(1.0002f, 2, 3, 0.5f, 0.5f), 0, 3},
        {"texture differs", Vertex(1, 2, 3, 0.5f, 0.50001f), 0, 3},
    };
    for (const Case& c : cases) {
        CFormMesh3D mesh;
        mesh.AddVertex(Vertex(0, 0, 0));
        mesh.AddVertex(Vertex(1, 2, 3, 0.5f, 0.5f));
        mesh.AddVertex(Vertex(5, 5, 5));
        EXPECT_EQ(mesh.AddVertexUnique(c.vertex, c.start), c.index) << c.what;
        // A merge adds the new vertex's normal to the kept one without scaling it back to unit
        // length, so z becomes 1 + 1 = 2.
        if (c.index == 1) {
            EXPECT_EQ(mesh.VertexCount(), 3) << c.what;
            EXPECT_FLOAT_EQ(mesh.Vertices()[1].normal.z, 2) << c.what;
        } else {
            EXPECT_EQ(mesh.VertexCount(), 4) << c.what;
        }
    }
}

TEST(FormMesh3D, AddVertexNear) {
    CFormMesh3D mesh;
    mesh.AddVertex(Vertex(0, 0, 0));
    mesh.AddVertex(Vertex(1, 0, 0));
    // These calls build on each other. The first finds vertex 1. The second starts at 1, so it
    // misses the close vertex 0 and appends number 2. The third is 0.002 from vertex 0 and 0.0015
    // from vertex 2, both over the limit, and appends number 3.
    EXPECT_EQ(mesh.AddVertexNear(Vertex(1.0005f, 0, 0), 0, 0.001f), 1);
    EXPECT_EQ(mesh.AddVertexNear(Vertex(0.0005f, 0, 0), 1, 0.001f), 2);
    EXPECT_EQ(mesh.AddVertexNear(Vertex(0.002f, 0, 0), 0, 0.001f), 3);
    EXPECT_EQ(mesh.VertexCount(), 4);
}

TEST(FormMesh3D, ApplyMatrixKeepsDepth) {
    CFormMesh3D mesh;
    mesh.AddVertex(Vertex(1, 2, -7));
    CMatrix3 m;
    m.SetTranslation(CFPoint(10, 20));
    // Setting the matrix moves the stored vertices at once, (1 + 10, 2 + 20). It works on x and y
    // only, so z stays -7.
    mesh.SetMatrix(m);
    EXPECT_EQ(mesh.Vertices()[0].position.x, 11);
    EXPECT_EQ(mesh.Vertices()[0].position.y, 22);
    EXPECT_EQ(mesh.Vertices()[0].position.z, -7);
}

TEST(FormMesh3D, FacesMustNameVertices) {
    CFormMesh3D mesh;
    mesh.AddVertex(Vertex(0, 0, 0));
    // With one vertex the only valid index is 0. A refused face is not stored, which the count at
    // the end confirms.
    EXPECT_FALSE(mesh.AddFace(0, 0, 1));
    EXPECT_FALSE(mesh.AddFace(-1, 0, 0));
    // Repeated indices are accepted although the triangle has no area; only their range matters.
    EXPECT_TRUE(mesh.AddFace(0, 0, 0));
    EXPECT_EQ(mesh.FaceCount(), 1);
}

// --- projected meshes -----------------------------------------------------

// An 800 x 600 frame whose perspective viewport is the whole window.
class ProjectedMesh : public ::testing::Test {
protected:
    void SetUp() override {
        camera.SetPerspectiveParams(45, 1, 10000, 800.0f / 600.0f);
        camera.SetWindowSize(CFPoint(800, 600));
        camera.SetViewport(RECT{0, 0, 800, 600}, 600);
    }

    CFPoint Screen(const CVector3& eye) const {
        CFPoint p;
        camera.EyeToScreen(p, eye);
        return p;
    }

    CGLCamera camera;
};

// Area of the faces projected on the xy plane, and whether every vertex lies
// in the box.
struct CCoverage {
    double area = 0;
    bool inBox = true;
};

CCoverage Coverage(const CFormMesh3D& mesh, float halfWidth, float halfHeight) {
    CCoverage c;
    for (const CMeshFace& face : mesh.Faces()) {
        const CVector3& a = mesh.Vertices()[size_t((*face.indices)[0])].position;
        const CVector3& b = mesh.Vertices()[size_t((*face.indices)[1])].position;
        const CVector3& d = mesh.Vertices()[size_t((*face.indices)[2])].position;
        // Half the absolute cross product of two edges. Without the absolute value, faces of
        // opposite winding would cancel out. Overlapping triangles count twice, so overlaps make
        // the sum too large and gaps make it too small.
        c.area += std::fabs(double(b.x - a.x) * (d.y - a.y) - double(d.x - a.x) * (b.y - a.y)) / 2;
    }
    for (const CMeshVertex& v : mesh.Vertices())
        if (std::fabs(v.position.x) > halfWidth || std::fabs(v.position.y) > halfHeight)
            c.inBox = false;
    return c;
}

TEST_F(ProjectedMesh, BoundsOfTheProjectedVertices) {
    CFormMesh3D mesh;
    mesh.SetCamera(camera);
    // Without vertices the bounds are a zero rectangle, not extreme start values.
    EXPECT_EQ(mesh.GetBounds(CTransform2D()), (RECT{0, 0, 0, 0}));
    // The eye point on the axis lands on the viewport centre; points beside
    // it where the camera puts them.
    CVector3 left(0, 0, -5), right(0, 0, -5);
    camera.ScreenToEye(CFPoint(100.4f, 299.5f), left);
    camera.ScreenToEye(CFPoint(650.6f, 310), right);
    for (const CVector3& p : {CVector3(0, 0, -5), left, right})
        mesh.AddVertex(Vertex(p.x, p.y, p.z));
    // The edges are rounded to the nearest pixel: 100.4 to 100, 650.6 to 651 and 299.5 to 300.
    EXPECT_EQ(mesh.GetBounds(CTransform2D()), (RECT{100, 300, 651, 310}));
    CTransform2D t;
    t.position = CFPoint(-100, 20);
    t.scale = CFPoint(2, 1);
    // The transform comes before the rounding: 100.4 * 2 - 100 = 100.8 gives 101, where doubling
    // the rounded 100 would give 100. The right edge is 650.6 * 2 - 100 = 1201.2, and 299.5 + 20
    // gives 320.
    EXPECT_EQ(mesh.GetBounds(t), (RECT{101, 320, 1201, 330}));
}

TEST_F(ProjectedMesh, CameraDistanceAndEyeSize) {
    CWaterGridMesh3D water(camera);
    EXPECT_EQ(water.GetCameraDistance(), 100);
    CFlagMesh3D flag(camera);
    // 22.5 is half the camera's 45 degree angle and 600 the window height, both from SetUp. The
    // distance comes to about 181.07.
    EXPECT_NEAR(flag.GetCameraDistance(), 600 / std::tan(22.5 * std::numbers::pi / 180) * 0.125,
                0.01);
    water.SetSize(200, 100);
    // Pixel lengths are converted at the mesh's own distance of 100, so the picture keeps its
    // pixel size on screen.
    EXPECT_FLOAT_EQ(water.GetEyeWidth(), camera.ScreenToEyeLength(200, 100));
    EXPECT_FLOAT_EQ(water.GetEyeHeight(), camera.ScreenToEyeLength(100, 100));
}

TEST_F(ProjectedMesh, WaterGridCoversThePictureExactly) {
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{320, 240}, Case{100, 400}, Case{64, 64}}) {
        CWaterGridMesh3D water(camera);
        water.SetSize(c.width, c.height);
        water.SetTexCoordRange(0, 0.625f, 0, 0.9375f);
        ASSERT_EQ(water.Build(), 1);
        const float w = water.GetEyeWidth(), h = water.GetEyeHeight();
        // Cut triangles stay within 0.01 of the picture, far inside the
        // 1.001 the stored layouts allow.
        const CCoverage cover = Coverage(water, w / 2 + 0.0101f, h / 2 + 0.0101f);
        EXPECT_TRUE(cover.inBox) << c.width << "x" << c.height;
        // The grid reaches 0.01 past the picture on each side, which adds 0.02 to both width and
        // height. The box above leaves another 0.0001 for rounding.
        const double expected = double(w + 0.02f) * double(h + 0.02f);
        EXPECT_NEAR(cover.area, expected, expected * 1e-4) << c.width << "x" << c.height;
        for (const CMeshVertex& v : water.Vertices()) {
            // The texture runs evenly over the picture, from 0 at x = -w / 2 to 0.625 at x = w /
            // 2. Its y runs the other way, with 0 at the top edge, y = h / 2.
            EXPECT_NEAR(v.texCoord.x, (v.position.x / w + 0.5f) * 0.625f, 1e-5f);
            EXPECT_NEAR(v.texCoord.y, (0.5f - v.position.y / h) * 0.9375f, 1e-5f);
        }
    }
}

TEST_F(ProjectedMesh, WaterUpdateFollowsTheWave) {
    CWaterGridMesh3D water(camera);
    water.SetSize(200, 200);
    // A figure centred in the frame with no transform keeps its eye-space
    // layout when placed on the canvas.
    water.SetCenter(CFPoint(400, 300));
    water.SetWave(Wave(2, 3, 1, 5));
    ASSERT_EQ(water.Build(), 1);
    // A copy, because Update overwrites the vertices in place.
    const std::vector<CMeshVertex> rest = water.Vertices();
    water.Update();
    // The picture is square, so the square root of 2 times its width is its diagonal, the length
    // the wave number is based on.
    const float d = std::sqrt(2.0f) * water.GetEyeWidth();
    const float k = 4 * std::numbers::pi_v<float> * 3 / d;
    ASSERT_EQ(water.Vertices().size(), rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        const CMeshVertex& v = water.Vertices()[i];
        const float r = std::hypot(rest[i].position.x, rest[i].position.y);
        EXPECT_NEAR(v.position.x, rest[i].position.x, 1e-2f);
        EXPECT_NEAR(v.position.y, rest[i].position.y, 1e-2f);
        // The wave depends only on the distance r from the centre, shifted by progress times
        // velocity, 5 * 1. With strength 2 around the distance 100, z stays between -102 and -98.
        EXPECT_NEAR(v.position.z, std::cos((5 * 1 + r) * k) * 2 - 100, 1e-3f);
        const float length = std::hypot(v.normal.x, v.normal.y, v.normal.z);
        EXPECT_NEAR(length, 1, 1e-4f) << i;
        // However steep the wave, the normals must keep pointing towards +z.
        EXPECT_GT(v.normal.z, 0);
    }
}

TEST_F(ProjectedMesh, PlacementFollowsTheFigure) {
    CWaterGridMesh3D centred(camera), moved(camera);
    for (CWaterGridMesh3D* mesh : {&centred, &moved}) {
        mesh->SetSize(120, 80);
        mesh->Build();
    }
    centred.SetCenter(CFPoint(400, 300));
    moved.SetCenter(CFPoint(430, 280));
    CTransform2D t;
    t.position = CFPoint(5, 7);
    moved.SetTransform(t);
    centred.Update();
    moved.Update();
    // Both meshes are built alike, so equal indices name matching vertices, and every 97th is
    // sample enough.
    for (size_t i = 0; i < centred.Vertices().size(); i += 97) {
        const CFPoint a = Screen(centred.Vertices()[i].position);
        const CFPoint b = Screen(moved.Vertices()[i].position);
        // The centre's shift and the transform's position add up: 30 + 5 = 35 across and -20 + 7 =
        // -13 down.
        EXPECT_NEAR(b.x - a.x, 35, 1e-2f) << i;
        EXPECT_NEAR(b.y - a.y, -13, 1e-2f) << i;
        EXPECT_NEAR(moved.Vertices()[i].position.z, centred.Vertices()[i].position.z, 1e-4f);
    }
}

TEST_F(ProjectedMesh, EmptyPictureBuildsNothing) {
    CWaterGridMesh3D water(camera);
    // One side of zero is enough for Build to return 0 and leave the mesh empty; the flag below
    // has the other side zero.
    water.SetSize(0, 50);
    EXPECT_EQ(water.Build(), 0);
    EXPECT_EQ(water.VertexCount(), 0);
    // Called on the empty mesh on purpose: Update has to cope with having no vertices.
    water.Update();
    CFlagMesh3D flag(camera);
    flag.SetSize(40, 0);
    EXPECT_EQ(flag.Build(), 0);
    EXPECT_EQ(flag.FaceCount(), 0);
}

TEST_F(ProjectedMesh, FlagStripsCoverTheTurnedPicture) {
    for (float direction : {0.0f, 30.0f, 90.0f, 200.0f}) {
        // No size is set, so the flag keeps its default picture, 256 by 256 in eye units.
        CFlagMesh3D flag(camera);
        flag.direction = direction;
        flag.SetTexCoordRange(0.25f, 0.75f, 0, 1);
        ASSERT_EQ(flag.Build(), 1);
        // The huge box switches off the box check, since a turned picture sticks out of its
        // upright one. The loop below checks each vertex after turning it back.
        const CCoverage cover = Coverage(flag, 1e9f, 1e9f);
        EXPECT_NEAR(cover.area, 256.0 * 256.0, 256.0 * 256.0 * 1e-4) << direction;
        const float a = -direction * std::numbers::pi_v<float> / 180;
        float top = -1e9f, bottom = 1e9f;
        for (const CMeshVertex& v : flag.Vertices()) {
            // Turned back, each vertex shows the picture where it lies.
            const float x = v.position.x * std::cos(a) - v.position.y * std::sin(a);
            const float y = v.position.x * std::sin(a) + v.position.y * std::cos(a);
            EXPECT_LE(std::fabs(x), 128.01f);
            EXPECT_LE(std::fabs(y), 128.01f);
            // The range given above is 0.25 to 0.75, so x = -128 must give 0.25 and x = 128 must
            // give 0.75.
            EXPECT_NEAR(v.texCoord.x, 0.25f + (x / 256 + 0.5f) * 0.5f, 1e-4f);
            EXPECT_NEAR(v.texCoord.y, 0.5f - y / 256, 1e-4f);
            EXPECT_FLOAT_EQ(v.position.z, -flag.GetCameraDistance());
            top = std::max(top, v.position.y);
            bottom = std::min(bottom, v.position.y);
        }
        // Strips are at most 12.5 high.
        for (const CMeshFace& face : flag.Faces()) {
            // Height is measured on the vertices as turned, not turned back, so the strips lie
            // level whatever the direction.
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < 3; ++k) {
                const float y = flag.Vertices()[size_t((*face.indices)[size_t(k)])].position.y;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
            EXPECT_LE(hi - lo, 12.5f + 1e-3f);
        }
        // A square of side 256 is at least 256 high at any angle, so the strips must span nearly
        // that much or some are absent.
        EXPECT_GT(top - bottom, 255.9f);
    }
}

TEST_F(ProjectedMesh, FlagWaveGrowsFromTheLeftEdge) {
    CFlagMesh3D flag(camera);
    flag.direction = 0;
    flag.SetCenter(CFPoint(400, 300));
    ASSERT_EQ(flag.Build(), 1);
    const std::vector<CMeshVertex> rest = flag.Vertices();
    const CWaveParams wave = Wave(20, 1.5f, 2, 3);
    flag.Wave(wave);
    const std::vector<CMeshVertex> once = flag.Vertices();
    // The first result was copied beforehand because this call writes the same vertices again. The
    // two are compared exactly below, without a tolerance.
    flag.Wave(wave);
    const float pi = std::numbers::pi_v<float>;
    // A frequency of 1.5 puts one and a half waves across the width of 256.
    const float k = 2 * pi * 1.5f / 256;
    for (size_t i = 0; i < rest.size(); ++i) {
        const float x = rest[i].position.x;
        // The wave is shifted by progress times velocity, 3 * 2. The added 1.5 pi measures the
        // phase from the left edge, since -128 * k is -1.5 pi.
        const float angle = (x - 3 * 2) * k + pi * 1.5f;
        // The factor x / 256 + 0.5 rises from 0 at x = -128 to 1 at x = 128, so only the right
        // edge can swing by the full strength of 20.
        const float expected = rest[i].position.z + std::sin(angle) * (x / 256 + 0.5f) * 20;
        EXPECT_NEAR(once[i].position.z, expected, 1e-3f) << x;
        // The left edge does not move.
        if (x == -128) {
            EXPECT_NEAR(once[i].position.z, rest[i].position.z, 1e-3f);
        }
        // Waving again starts from the rest positions.
        EXPECT_EQ(flag.Vertices()[i].position.z, once[i].position.z);
        const CVector3& n = once[i].normal;
        EXPECT_NEAR(std::hypot(n.x, n.y, n.z), 1, 1e-4f);
    }
}

} // namespace
