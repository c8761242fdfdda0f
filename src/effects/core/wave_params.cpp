/*
 * Blends and archives the wave record. Interpolate leaves the constant alone, and loading must
 * read the floats in the order in which storing wrote them.
 */
#include "effects/core/wave_params.h"

void CWaveParams::Interpolate(const CWaveParams& a, const CWaveParams& b, float t) {
    strength = a.strength + (b.strength - a.strength) * t;
    frequency = a.frequency + (b.frequency - a.frequency) * t;
    velocity = a.velocity + (b.velocity - a.velocity) * t;
    progress = a.progress + (b.progress - a.progress) * t;
}

void CWaveParams::Serialize(CArchive& ar) {
    constant = 3;
    if (ar.IsStoring())
        ar << strength << frequency << velocity << progress;
    else
        ar >> strength >> frequency >> velocity >> progress;
}
