/*
 * Builds a flat quad whose corners pair the rectangle with the texture range; repeating corners 0
 * and 2 joins both triangles along one diagonal.
 */
#include "effects/core/quad_mesh.h"

int CQuadMesh::Build() {
    const float l = float(rect.left), t = float(rect.top);
    const float r = float(rect.right), b = float(rect.bottom);
    SetData(
        {
            {{l, t}, {texU0, texV0}, 0},
            {{l, b}, {texU0, texV1}, 0},
            {{r, b}, {texU1, texV1}, 0},
            {{r, t}, {texU1, texV0}, 0},
        },
        {0, 1, 2, 2, 3, 0});
    return 1;
}
