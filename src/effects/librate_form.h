// "Librate Form": every column of the picture shifted up or down by a sine
// of its horizontal position, like a flag seen edge-on; the wave grows and
// travels sideways as the progress rises.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/wave_params.h"
#include "effects/form_family.h"

inline constexpr CFloatKeyTraits kLibrateKey{kLibrateFormEffectId, EKeyCompare::Exact,
                                             EPresetTable::Shrink, 0};
using CLibrateFormParam = CFormFloatParam<kLibrateKey>;

class CLibrateMesh : public CFamilyMesh {
public:
    // One column about every 3 pixels; strength in pixels, frequency in
    // waves across the width, velocity in pixels of travel at progress 1.
    // Pixels are canvas units times pixelScale (the picture's raster scale).
    int BuildFrom(const CWaveParams& wave);

    float pixelScale = 1.0f;
};

class CLibrateFormEffect : public CFormFamilyEffect<CLibrateFormParam, EStepKind::Wrap> {
public:
    // Shown on the page but not stored: the defaults again after every load.
    CWaveParams wave = DefaultWave();

    CLibrateFormEffect() : CFormFamilyEffect(kLibrateKey.id) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;

    static CWaveParams DefaultWave();
};
