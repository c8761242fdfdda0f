// A triangle of the 3-D form meshes: three vertex indices and the face
// normal.
#pragma once

#include "foundation/geometry/geometry.h"

#include <array>
#include <cstdint>
#include <optional>

class CMeshFace {
public:
    std::optional<std::array<int32_t, 3>> indices; // none in a new face
    CVector3 normal{0, 0, 0};

    // normal = normalised (Q - P) x (R - Q) for the positions P, Q, R of the
    // indices in order. A face without indices, or with an index outside
    // the vertexCount positions, keeps its normal.
    void ComputeNormal(const CVector3* positions, int vertexCount);
};
