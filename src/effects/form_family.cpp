#include "effects/form_family.h"

#include "foundation/io/archive.h"

#include <cmath>

bool FloatKeysEqual(EKeyCompare compare, float a, float b) {
    if (compare == EKeyCompare::Exact)
        return a == b;
    return std::fabs(a - b) < 0.0001f;
}

float FloatPresetValue(EPresetTable table, int kind, float current) {
    const bool grow = table == EPresetTable::Grow;
    switch (kind) {
    case kPresetEnter:
    case kPresetLeave:
        return grow ? 0.0f : 100.0f;
    case kPresetFull:
        return grow ? 100.0f : 0.0f;
    default:
        return current;
    }
}

void SerializeFloatKey(CArchive& ar, EKeyCompare compare, int32_t& id, float& value) {
    if (ar.IsStoring()) {
        if (compare == EKeyCompare::Tolerant)
            ar << id;
        ar << value;
        return;
    }
    if (compare == EKeyCompare::Tolerant)
        ar >> id;
    ar >> value;
}

CFPoint CMeshFrame::TexCoord(float s, float t) const {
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
