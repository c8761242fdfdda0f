// A flat picture cut into horizontal strips and waved like a flag.
#pragma once

#include "effects/core/projected_mesh.h"
#include "effects/core/wave_params.h"

class CFlagMesh3D : public CProjectedMesh3D {
public:
    // The picture is 256 x 256 eye units, cut into strips 12.5 high.
    explicit CFlagMesh3D(const CGLCamera& frameCamera = CGLCamera(), float zoom = 1.0f);

    // The picture quad at z = -cameraDistance, turned by direction degrees
    // about z and cut into horizontal strips of height spacing, each strip
    // a triangle fan; its positions are the rest positions of Wave.
    int Build() override;
    // Displaces the rest positions: z grows by sin(angle) (x / W + 0.5)
    // strength with angle = (x - progress velocity) 2 pi frequency / W + pi
    // frequency, so the amplitude grows from the left edge to the right;
    // then every vertex is placed on the canvas.
    void Wave(const CWaveParams& wave);

    float direction = 90; // degrees

protected:
    // Takes the built vertices as the rest positions that Wave displaces,
    // for builders of other strip layouts.
    void KeepRestPositions() { m_rest = vertices; }

private:
    std::vector<CMeshVertex> m_rest;
};
