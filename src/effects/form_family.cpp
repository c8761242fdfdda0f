/*
 * Holds the non-template helpers of the simple form effects: preset values, the mapping into the
 * texture range, and the triangle indices from which their meshes are put together.
 */
#include "effects/form_family.h"

#include "foundation/io/archive.h"

#include <cmath>

CKeyPresets<float> FloatPresets(EPresetTable table) {
    const bool grow = table == EPresetTable::Grow;
    const float ends = grow ? 0.0f : 100.0f;
    return {ends, ends, grow ? 100.0f : 0.0f};
}

CFPoint CMeshFrame::TexCoord(float s, float t) const {
    // With a range of 0.2 to 0.6, s 0.5 gives 0.4; a range that runs downwards flips the picture.
    return CFPoint(texU0 + s * (texU1 - texU0), texV0 + t * (texV1 - texV0));
}

CFormMeshVertex CMeshFrame::Vertex(float x, float y, float s, float t) const {
    return CFormMeshVertex{CFPoint(x, y), TexCoord(s, t), -1};
}

int CFamilyMesh::Finish(std::vector<CFormMeshVertex> vertices, std::vector<uint16_t> indices) {
    return SetData(std::move(vertices), std::move(indices)) ? 1 : 0;
}

void AddQuadTriangles(std::vector<uint16_t>& indices, int a, int b, int c, int d) {
    for (int i : {a, b, c, c, d, a})
        indices.push_back(uint16_t(i));
}

void AddStripTriangles(std::vector<uint16_t>& indices, int first) {
    for (int i : {first, first + 1, first + 2, first + 2, first + 3, first + 1})
        indices.push_back(uint16_t(i));
}
