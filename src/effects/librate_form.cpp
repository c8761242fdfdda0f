/*
 * Builds a strip of narrow columns over the picture and moves each one vertically by a travelling
 * sine. CreateRenderer turns the key's percent into a progress that drives both the travel and the
 * height of the wave, so the picture is flat at 0.
 */
#include "effects/librate_form.h"

#include <algorithm>
#include <cmath>
#include <numbers>

int CLibrateMesh::BuildFrom(const CWaveParams& wave) {
    constexpr float kPi = std::numbers::pi_v<float>;
    // Two vertices per column; wider pictures get columns further apart.
    constexpr int kMaxSegments = int(kMaxVertices / 2) - 1;
    const float w = frame.width, h = frame.height;
    const CFPoint c = frame.center;
    const float columnWidth = 3 * (pixelScale > 0 ? pixelScale : 1.0f);
    // At least one segment, even without width; a width of 300 at scale 1 gives 101 segments and
    // 204 vertices.
    const int m = 1 + std::clamp(int(w / columnWidth), 0, kMaxSegments - 1);
    // A picture without width has no wave to run across it.
    const float k = w > 0 ? 2 * kPi * wave.frequency / w : 0;
    // With k this makes the angle at mid-width 2 * pi * frequency, so at progress 0 a whole number
    // of waves leaves the middle column unmoved.
    const float phase = wave.frequency * kPi;
    std::vector<CFormMeshVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(size_t(2 * (m + 1)));
    indices.reserve(size_t(6 * m));
    for (int i = 0; i <= m; ++i) {
        const float x = float(i) * w / float(m);
        const float y = std::sin((x - wave.progress * wave.velocity * pixelScale) * k + phase) *
                            wave.strength * pixelScale -
                        h / 2 + c.y;
        const float s = float(i) / float(m);
        vertices.push_back(frame.Vertex(x - w / 2 + c.x, y, s, 0));
        vertices.push_back(frame.Vertex(x - w / 2 + c.x, y + h, s, 1));
    }
    for (int j = 0; j < m; ++j)
        AddStripTriangles(indices, 2 * j);
    return Finish(std::move(vertices), std::move(indices));
}

CWaveParams CLibrateFormEffect::DefaultWave() {
    CWaveParams w;
    w.strength = 5.0f;
    w.frequency = 10.0f;
    w.velocity = 5.0f;
    w.progress = 0.0f;
    return w;
}

std::unique_ptr<CFormMesh> CLibrateFormEffect::CreateRenderer() {
    auto m = std::make_unique<CLibrateMesh>();
    m->frame = MeshFrame();
    m->pixelScale = pictureScale;
    const float progress = key.value * 0.01f;
    wave.progress = progress;
    // The strength is scaled in a copy, since scaling the member would shrink it again with each
    // renderer. At key value 50 the default 5 becomes 2.5.
    CWaveParams scaled = wave;
    scaled.strength = wave.strength * progress;
    m->BuildFrom(scaled);
    return m;
}
