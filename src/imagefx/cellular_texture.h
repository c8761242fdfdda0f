// "Cellular": feature-point cellular noise. Noise space is cut into unit
// cells holding one or more feature points, placed by a draw seeded from the
// cell alone or by a fixed layout jittered by gradient noise; a sample's
// value is its distance to the nearest point plus small terms for the
// direction to it and the closeness to it. The texture only brightens.
#pragma once

#include "imagefx/texture_base.h"

#include <cstdint>

class CCellularTexture : public CTextureFields<CCellularTexture> {
public:
    static constexpr const char* kName = "Cellular";

    enum EShape : int32_t {
        kRandom = 0,
        kSquare = 1,
        kHexagonal = 2,
        kOctagonal = 3,
        kTriangular = 4
    };

    float scale = 4;
    float stretch = 50;
    float direction = 0; // degrees
    float turbulence = 10;
    float random = 50; // jitter in percent
    float strength = 50;
    int32_t shape = kOctagonal;

    // Weights of the direction and closeness terms in percent: fixed, never
    // stored.
    static constexpr float kAngleWeight = 50;
    static constexpr float kEdgeWeight = 10;

    // Stored after the floats, Shape.
    static constexpr float CCellularTexture::*kFields[] = {
        &CCellularTexture::scale,      &CCellularTexture::stretch, &CCellularTexture::direction,
        &CCellularTexture::turbulence, &CCellularTexture::random,  &CCellularTexture::strength};

    void Serialize(CArchive& ar) override;
    void CopyFrom(const CTextureEffect& other) override;
    // The seven fields compared as numbers.
    bool IsEqual(const CTextureEffect& other) const override;

    // C(X, Y) in noise space.
    float Cell(float x, float y) const;

protected:
    void ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const override;
};

// The Poisson point count (mean 2.5) of a uniform 13-bit index, built once.
const uint8_t* CellularCountTable();
