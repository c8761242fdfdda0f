/*
 * Computes a triangle's normal from three indexed positions, checking every index before any
 * position is read.
 */
#include "foundation/mesh/mesh_face.h"

void CMeshFace::ComputeNormal(const CVector3* positions, int vertexCount) {
    if (!indices)
        return;
    for (int32_t i : *indices)
        if (i < 0 || i >= vertexCount)
            return;
    const CVector3& p = positions[(*indices)[0]];
    const CVector3& q = positions[(*indices)[1]];
    const CVector3& r = positions[(*indices)[2]];
    // Swapping two indices flips the normal.
    Vector3Cross(q - p, r - q, normal);
    normal.Normalize();
}
