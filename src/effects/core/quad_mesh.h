// One textured quad over a rectangle, showing a texture range unchanged:
// the mesh of "No Form FX" and of the effects that draw the picture flat.
#pragma once

#include "foundation/mesh/form_mesh_2d.h"

class CQuadMesh : public CFormMesh2D {
public:
    RECT rect{0, 0, 0, 0};
    float texU0 = 0;
    float texU1 = 1;
    float texV0 = 0;
    float texV1 = 1;

    // Corners (left, top), (left, bottom), (right, bottom), (right, top) with
    // the texture range's corners; triangles (0, 1, 2) and (2, 3, 0).
    int Build() override;
};
