// The concentric ripple of "Circle water wave": rings of vertices around the
// picture's centre, cut to the picture rectangle, their heights and normals
// following a circular wave on every draw.
#pragma once

#include "effects/core/projected_mesh.h"
#include "effects/core/wave_params.h"

class CWaterGridMesh3D : public CProjectedMesh3D {
public:
    // Camera distance 100; wave strength 3, frequency 6, velocity 3.
    explicit CWaterGridMesh3D(const CGLCamera& frameCamera = CGLCamera(), float zoom = 1.0f);

    // Copies the four wave values and the constant.
    void SetWave(const CWaveParams& w) { wave = w; }
    // Sets both grid counts to 30; Build always uses 60.
    void SetGridSize(int columns, int rows);
    // 60 rings of 60 vertices (the first and last of a ring coincide) and a
    // centre vertex, joined ring to ring and by a fan to the centre; the
    // triangles reaching outside the picture rectangle are cut to it, and
    // only the vertices of the kept triangles stay.
    int Build() override;
    // Heights and normals of the wave at its current phase, then every
    // vertex placed on the canvas. Run before each draw.
    void Update();

    CWaveParams wave;
    int spokes = 10;
    int rings = 60;

private:
    float HeightAt(float r) const;
    CVector3 NormalAt(float x, float y, float r) const;
    float WaveNumber() const;

    std::vector<CMeshVertex> m_rest;
};
