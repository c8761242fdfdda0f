/*
 * Builds a flat grid over the picture's rectangle and bends only its texture coordinates. Each
 * CreateRenderer sets the frame, calls Build and runs one warp. Build leaves the coordinates in
 * 0..1; WarpInner hands the inner ones to the warp, then maps all of them into the picture's
 * texture range, so a second warp needs a new Build.
 */
#include "effects/lens_grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int CLensGridMesh::Build() {
    const int cols = std::max(gridColumns, 2), rows = std::max(gridRows, 2);
    const float w = frame.width, h = frame.height;
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(size_t(cols * rows));
    indices.reserve(size_t(6 * (cols - 1) * (rows - 1)));
    // Running sums, as the positions have always been laid.
    float y = -h / 2;
    for (int r = 0; r < rows; ++r, y += h / float(rows - 1)) {
        float x = -w / 2;
        for (int c = 0; c < cols; ++c, x += w / float(cols - 1))
            // Texture coordinates stay normalised until a warp maps them.
            vertices.push_back(CFormMeshVertex{
                CFPoint(x + frame.center.x, y + frame.center.y),
                CFPoint(float(c) / float(cols - 1), float(r) / float(rows - 1)), -1});
    }
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            // a is one corner of the cell and b its neighbour in the next row. With 44 columns the
            // first cell of row 1 has a = 44, b = 88 and gives triangles 44, 88, 89 and 44, 89,
            // 45.
            const int a = r * cols + c, b = (r + 1) * cols + c;
            indices.insert(indices.end(), {uint16_t(a), uint16_t(b), uint16_t(b + 1), uint16_t(a),
                                           uint16_t(b + 1), uint16_t(a + 1)});
        }
    // WarpInner indexes by these counts, so they must be the ones really built, raised to 2 where
    // smaller.
    gridColumns = cols;
    gridRows = rows;
    return Finish(std::move(vertices), std::move(indices));
}

template <class TWarp> void CLensGridMesh::WarpInner(TWarp warp) {
    std::vector<CFormMeshVertex>& vertices = Vertices();
    const int cols = gridColumns, rows = gridRows;
    if (vertices.size() != size_t(cols) * size_t(rows))
        return;
    for (int r = 1; r + 1 < rows; ++r)
        for (int c = 1; c + 1 < cols; ++c) {
            CFPoint& st = vertices[size_t(r * cols + c)].texCoord;
            const float fx = float(c) / float(cols - 1) - 0.5f;
            const float fy = float(r) / float(rows - 1) - 0.5f;
            // Never 0 on a grid of even size; an odd one's centre stays put.
            const float d = std::sqrt(fx * fx + fy * fy);
            if (d > 0)
                warp(st, fx, fy, d);
        }
    for (CFormMeshVertex& v : vertices)
        v.texCoord = frame.TexCoord(v.texCoord.x, v.texCoord.y);
}

void CLensGridMesh::ApplySphereWave(float a) {
    WarpInner([a](CFPoint& st, float fx, float fy, float d) {
        // The shift is a / 4 at any distance: with a = 1 a sample 0.4 out lands at 0.15, while one
        // 0.1 out crosses the centre to 0.15 on the far side, which makes the fold.
        st.x = std::clamp(st.x - fx / d * a * 0.25f, 0.0f, 1.0f);
        st.y = std::clamp(st.y - fy / d * a * 0.25f, 0.0f, 1.0f);
    });
}

void CLensGridMesh::ApplyLens(float a) {
    const float r0 = a * 0.5f;
    WarpInner([r0](CFPoint& st, float fx, float fy, float d) {
        if (!(d < 1.2f * r0))
            return;
        // The sample seen through a hemisphere over the inscribed circle.
        const float lens = 2 / std::numbers::pi_v<float> *
                           std::acos(std::sqrt(std::max(1 - fx * fx - fy * fy, 0.0f)));
        // lens is the sample's new distance from the centre: about 0.16 at d = 0.25, so the middle
        // looks enlarged.
        const CFPoint p(lens * fx / d + 0.5f, lens * fy / d + 0.5f);
        if (d < r0) {
            st = p;
            return;
        }
        // The weight runs from 0 at r0 to 1 at 1.2 * r0, joining the lens to the unbent picture
        // without a step: a = 1 and d = 0.55 give an even mix.
        const float wgt = (d - r0) / (0.2f * r0);
        st = st * wgt + p * (1 - wgt);
    });
}

std::unique_ptr<CFormMesh> CSphereWaveEffect::CreateRenderer() {
    auto m = std::make_unique<CLensGridMesh>();
    m->frame = MeshFrame();
    m->Build();
    m->ApplySphereWave(key.value * 0.01f);
    return m;
}

std::unique_ptr<CFormMesh> CScaleLenEffect::CreateRenderer() {
    auto m = std::make_unique<CLensGridMesh>();
    m->frame = MeshFrame();
    m->Build();
    m->ApplyLens(key.value * 0.01f);
    return m;
}
