/*
 * Builds the four corners of a brush dab once and then moves them from place to place. Build must
 * run before MoveTo, which does nothing while there are no stored corners.
 */
#include "figures/decorations/brush_quad_mesh.h"

#include "foundation/geometry/matrix.h"

int CBrushQuadMesh::Build() {
    // Half the side: size 20 gives 13, a 26-pixel square before the aspect.
    const float h = brush.size * 0.5f + 3.0f;
    CMatrix3 m = ScaleMatrix(CFPoint(1.0f, brush.aspect));
    m.Multiply(RotationMatrix(brush.angle));
    const CFPoint corners[4] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    const CFPoint tex[4] = {{texU0, texV1}, {texU1, texV1}, {texU1, texV0}, {texU0, texV0}};
    std::vector<CFormMeshVertex> vertices;
    m_untransformed.clear();
    for (int i = 0; i < 4; ++i) {
        const CFPoint p = m.MapPoint(corners[i]);
        m_untransformed.push_back(p);
        // The vertex word carries the quad's colour, opaque white.
        vertices.push_back(CFormMeshVertex{p, tex[i], int32_t(0xFFFFFFFF)});
    }
    SetData(std::move(vertices), {0, 1, 2, 2, 3, 0});
    return 1;
}

void CBrushQuadMesh::MoveTo(const CFPoint& point) {
    // Offsets the built positions, not the current ones, so repeated moves do not add up.
    for (size_t i = 0; i < m_untransformed.size() && i < m_vertices.size(); ++i)
        m_vertices[i].position = m_untransformed[i] + point;
}
