// The wave record shared by the water effects, "Flag" and "Librate Form",
// and handed to the water and flag meshes.
#pragma once

#include "foundation/io/archive.h"

#include <cstdint>

class CWaveParams : public CObject {
public:
    int32_t constant = 3; // always 3
    float strength = 10.0f;
    float frequency = 1.0f;
    float velocity = 0.1f;
    float progress = 0.0f;

    // The four floats compared exactly.
    bool operator==(const CWaveParams& o) const {
        return strength == o.strength && frequency == o.frequency && velocity == o.velocity &&
               progress == o.progress;
    }
    // this = a + (b - a) t for each of the four floats.
    void Interpolate(const CWaveParams& a, const CWaveParams& b, float t);
    // The four floats as little-endian float32, in field order; the constant
    // is not stored and is set to 3 on every load and store.
    void Serialize(CArchive& ar) override;
};

// The (min, max) of the wave page's Strength, Frequency and Velocity
// sliders, which each effect on the wave record gives.
struct CWaveSliderRanges {
    int strength[2];
    int frequency[2];
    int velocity[2];
};
