/*
 * Builds the grid of shrunken cells as one mesh. CreateRenderer copies the frame, the key's
 * percentage and the clamped counts into a CBlockScaleMesh, then calls Build, which reads them all
 * and so must come last.
 */
#include "effects/block_scale_form.h"

#include <algorithm>

int CBlockScaleMesh::Build() {
    // The effect's limit of 80 x 80 gives 6400 cells and 25600 vertices, which 16-bit indices can
    // address.
    const int n = columns * rows;
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(size_t(4 * n));
    indices.reserve(size_t(6 * n));
    const float w = frame.width, h = frame.height;
    const float dx = w / float(columns), dy = h / float(rows);
    const float ds = 1.0f / float(columns), dt = 1.0f / float(rows);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            const float x0 = float(j) * w / float(columns) - w / 2 + frame.center.x;
            const float y0 = float(i) * h / float(rows) - h / 2 + frame.center.y;
            const float s0 = float(j) / float(columns), t0 = float(i) / float(rows);
            const CFPoint corners[4] = {{x0, y0}, {x0 + dx, y0}, {x0 + dx, y0 + dy}, {x0, y0 + dy}};
            const CFPoint texture[4] = {{s0, t0}, {s0 + ds, t0}, {s0 + ds, t0 + dt}, {s0, t0 + dt}};
            const CFPoint c = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
            // Cells share no vertices, since neighbours move apart once scale is below 1.
            const int first = int(vertices.size());
            for (int v = 0; v < 4; ++v) {
                // Only the position shrinks: at scale 0.5 a cell from 0 to 10 spans 2.5 to 7.5 but
                // still shows its whole piece of the picture.
                const CFPoint p = (corners[v] - c) * scale + c;
                vertices.push_back(frame.Vertex(p.x, p.y, texture[v].x, texture[v].y));
            }
            AddQuadTriangles(indices, first, first + 1, first + 2, first + 3);
        }
    return Finish(std::move(vertices), std::move(indices));
}

std::unique_ptr<CFormMesh> CBlockScaleFormEffect::CreateRenderer() {
    auto m = std::make_unique<CBlockScaleMesh>();
    m->frame = MeshFrame();
    m->scale = key.value * 0.01f;
    // The counts are set from code as well as from the page.
    m->columns = std::clamp(horizonCount, kMinCount, kMaxCount);
    m->rows = std::clamp(verticalCount, kMinCount, kMaxCount);
    m->Build();
    return m;
}
