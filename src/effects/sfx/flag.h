// "Flag": the picture waving like a flag fixed to a pole at its left edge.
// A travelling sine wave bends it in depth, its amplitude growing from
// nothing at the left edge to the full strength at the right, and three
// lights shade it. Keyed during its stay alone.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/flag_mesh.h"
#include "effects/core/wave_params.h"
#include "effects/sfx/effect_3d.h"

#include <vector>

// The wave record as a key: linear per value; the wave's time Progress is
// 0 entering, 10 staying and 20 leaving.
// A float of the wave record, blended as the water effects blend it.
template <class TAccess> auto WaveField(TAccess access) {
    return KeyFieldOf<float>(access).Blend(EKeyBlend::Offset);
}

// The four floats of a key's wave record (its member wave) in record order;
// progress is 0 entering, 20 leaving and 10 staying.
inline auto WaveRecordFields() {
    return std::tuple{
        WaveField([](auto& k) -> auto& { return k.wave.strength; }),
        WaveField([](auto& k) -> auto& { return k.wave.frequency; }),
        WaveField([](auto& k) -> auto& { return k.wave.velocity; }),
        WaveField([](auto& k) -> auto& { return k.wave.progress; }).Presets(0, 20, 10)};
}

class CFlagParam : public CEffectKeyT<CFlagParam> {
public:
    CWaveParams wave = DefaultWave();

    // The Flag's own id, so that its key tracks load back through it.
    int GetId() const override { return kFlagEffectId; }
    // The four floats, compared exactly and blended as the water effects
    // blend them.
    static auto Fields() { return WaveRecordFields(); }

    // Strength 100, Frequency 20, Velocity 20, Progress 0.
    static CWaveParams DefaultWave();
};

// Vertical strips bounded by the lines x = k spacing from the picture's
// vertical centre line, each from the top edge to the bottom edge, so that
// the wave is sampled at every strip edge.
class CFlagStripMesh : public CFlagMesh3D {
public:
    CFlagStripMesh(const CGLCamera& frameCamera, float zoom);

    void SetSpacing(float s) { spacing = s; }
    int Build() override;

    // Enough strips for any picture a frame can show.
    static constexpr int kMaxStrips = 65536;
};

class CFlagEffect : public C3DFormEffect<CFlagParam> {
public:
    // Kept in the stream as the water effects keep them; the strips follow
    // the picture size instead.
    float gridSpacing = 0;
    RECT gridRect{0, 0, 0, 0};
    int32_t gridCols = 100;
    int32_t gridRows = 2;
    std::vector<CFPoint> gridPoints;
    float storedA = 68.0f;
    float storedB = 159.0f;
    uint32_t storedColour = 0xFFC0C0C0u;
    int32_t lightOn = 1;
    std::array<CLightParams, 3> lights = DefaultEffectLights();

    CFlagEffect() : C3DFormEffect(kFlagEffectId) {}
    // Progress grows by 1 without limit.
    void Step() override { key.wave.progress += 1; }
    // The grid (spacing, rectangle, counts, points), the four wave values,
    // the two kept floats and colour, the light switch and, from document
    // version 38, the three lights.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;
    // The wave page's ranges: Strength 0..200, Frequency and Velocity
    // 10..100 (tenths).
    CWaveSliderRanges GetSliderRanges() const { return {{0, 200}, {10, 100}, {10, 100}}; }

    // The strip width for a w x h pixel rectangle: floor((w + h) / 102)
    // quarters of an eye unit, at least one quarter.
    static float StripWidth(int w, int h);

protected:
    void BeginDraw(int alpha) override;
};
