// One brush dab as a textured quad: brush previews and brush painting draw
// the dab texture through it, turned and squashed as the brush says.
#pragma once

#include "foundation/mesh/form_mesh_2d.h"
#include "paint/paint_brush.h"

#include <vector>

class CBrushQuadMesh : public CFormMesh2D {
public:
    CPaintBrush brush; // its dab size, aspect and angle shape the quad
    float texU0 = 0;
    float texU1 = 1;
    float texV0 = 0;
    float texV1 = 1;

    // A square of the dab size plus a 3-pixel margin each side around the
    // origin, squashed by the aspect and turned by the angle; the texture's
    // v runs upwards. Returns 1.
    int Build() override;
    // Places the built dab with its centre on the point.
    void MoveTo(const CFPoint& point);

private:
    std::vector<CFPoint> m_untransformed; // the built positions, before MoveTo
};
