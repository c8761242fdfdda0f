/*
 * Draws small meshes into the fixture's 64 x 48 off-screen frame and checks what arrives. Filled
 * triangles are read back as pixels; outlines are caught as line vertices in OpenGL's feedback
 * buffer, where nothing is rasterised. The fixture turns texturing and blending off, so a mesh
 * colour should land in the frame bit for bit.
 */
#include "foundation/mesh/form_mesh_2d.h"
#include "gl_fixture.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class FormMeshGL : public HeadlessGL {
protected:
    void SetUp() override {
        // The base class makes the context current; the GL calls below need that.
        HeadlessGL::SetUp();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
    }
    CArgbImage Frame() const { return ReadFrame(kWidth, kHeight); }
};

// Two triangles over (x0, y0) - (x1, y1).
CFormMesh2D Square(float x0, float y0, float x1, float y1) {
    CFormMesh2D mesh;
    // The triangles share the diagonal from vertex 0 to vertex 2: the first holds corner (x0, y1),
    // the second (x1, y0).
    mesh.SetData({{{x0, y0}, {0, 0}, -1},
                  {{x0, y1}, {0, 1}, -1},
                  {{x1, y1}, {1, 1}, -1},
                  {{x1, y0}, {1, 0}, -1}},
                 {0, 1, 2, 2, 3, 0});
    return mesh;
}

int CountPixels(const CArgbImage& frame, uint32_t colour) {
    return int(std::count(frame.Pixels(), frame.Pixels() + frame.PixelCount(), colour));
}

TEST_F(FormMeshGL, DrawsItsTrianglesInTheColour) {
    struct Case {
        uint32_t colour;
    };
    for (const Case c : {Case{0xFFFFFFFF}, Case{0xFF336699}, Case{0x80FF0000}}) {
        renderer.SetupFrame(CFrameRequest::Output(kWidth, kHeight));
        Square(4, 6, 20, 16).Render(c.colour);
        const CArgbImage frame = Frame();
        // 20 - 4 columns by 16 - 6 rows. The far edges are exclusive, so row 15 is the last one
        // lit.
        EXPECT_EQ(CountPixels(frame, c.colour), 16 * 10) << std::hex << c.colour;
        EXPECT_EQ(frame.Row(6)[4], c.colour);
        EXPECT_EQ(frame.Row(15)[19], c.colour);
        EXPECT_EQ(frame.Row(16)[19], 0u);
    }
}

TEST_F(FormMeshGL, MeshWithoutTrianglesDrawsNothing) {
    CFormMesh2D empty;
    empty.Render(0xFFFFFFFF);
    CFormMesh2D points;
    points.AddVertex({{1, 1}, {0, 0}, 0});
    points.Render(0xFFFFFFFF);
    EXPECT_EQ(CountPixels(Frame(), 0), kWidth * kHeight);
}

TEST_F(FormMeshGL, TrianglesLosingAVertexAreLeftOut) {
    CFormMesh2D mesh = Square(0, 0, 10, 10);
    // A caller shrinks the vertices behind the mesh's back: the second
    // triangle names vertex 3, which is gone.
    mesh.Vertices().resize(3);
    mesh.Render(0xFFFFFFFF);
    const CArgbImage frame = Frame();
    // Column 1, row 8 lies in triangle 0-1-2, which keeps its vertices; column 8, row 1 lies in
    // the dropped 2-3-0.
    EXPECT_EQ(frame.Row(8)[1], 0xFFFFFFFFu);
    EXPECT_EQ(frame.Row(1)[8], 0u);
}

TEST_F(FormMeshGL, OutlineFollowsTheTransform) {
    const CFormMesh2D mesh = Square(0, 0, 10, 10);
    CTransform2D t;
    t.position = CFPoint(20, 5);
    const std::vector<CFPoint> lines =
        FeedbackLines([&] { mesh.DrawOutline(0xFFFFFFFF, t, CViewTransform{}); });
    // Two closed strips of three edges each.
    ASSERT_EQ(lines.size(), 12u);
    float left = 1e9f, right = -1e9f;
    for (const CFPoint& p : lines) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_FLOAT_EQ(left, 20);
    EXPECT_FLOAT_EQ(right, 30);
}

} // namespace
