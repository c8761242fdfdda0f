// The water effects: the picture seen through moving water. "Water wobble"
// and "Water wave" displace the control grid of a mesh-form effect and draw
// it through a warp mesh; "Circle water wave" draws the picture on a lit
// ripple surface in perspective. All three share the wave record as their
// key (stored under the id of "Water wobble"), one page and three lights.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/mesh_form_effect.h"
#include "effects/core/wave_params.h"
#include "effects/sfx/flag.h"
#include "foundation/fill/light_params.h"

#include <array>
#include <cstdint>
#include <memory>

// The key of the three water effects: the wave record, its floats blended
// a + (b - a) t. Progress is 0 entering, 20 leaving and 10 staying.
class CWaterEffectParam : public CEffectKeyT<CWaterEffectParam> {
public:
    CWaveParams wave;

    // Always the id of "Water wobble": key tracks of every water effect
    // load back through its registry entry.
    int GetId() const override { return kWaterWobbleEffectId; }
    static auto Fields() { return WaveRecordFields(); }
};

class CWaterWobbleEffect : public CMeshFormEffect {
public:
    CWaterEffectParam wave;
    // Stored and loaded; nothing reads them.
    float storedValueA = 68.0f;
    float storedValueB = 159.0f;
    uint32_t storedColor = 0xFFC0C0C0u;
    // The lights of "Circle water wave"; stored by all three.
    std::array<CLightParams, 3> lights = DefaultEffectLights();
    int32_t lightOn = 1;
    // 1: the page hides "Enable Light" and "Modify Light".
    int32_t hideLightControls = 1;

    CWaterWobbleEffect();

    CEffectParam* GetParamKey() override { return &wave; }
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CWaterEffectParam>();
    }
    void OnStateRestored() override {}
    // Progress grows by 1 on every tick of a held button.
    void Step() override;
    // The displaced grid through a warp mesh; the kept grid is unchanged.
    std::unique_ptr<CFormMesh> CreateRenderer() override;
    // The grid stream, the four wave floats, the two kept floats, the kept
    // colour, the light switch, then (from document version 38) the lights.
    void Serialize(CArchive& ar) override;

    virtual CWaveSliderRanges GetSliderRanges() const;
    // Moves the grid points by the effect's displacement (lengths in the
    // picture's pixels).
    virtual void ApplyDisplacement();

protected:
    explicit CWaterWobbleEffect(int effectId);
    // Picture pixels per tenth of a pixel of strength.
    float StrengthScale() const;
};

class CWaterWaveEffect : public CWaterWobbleEffect {
public:
    CWaterWaveEffect();
    CWaveSliderRanges GetSliderRanges() const override;
    // A radial ripple and two plane waves turned by progress (radians);
    // velocity does not enter.
    void ApplyDisplacement() override;
};

class CCircleWaterWaveEffect : public CWaterWobbleEffect {
public:
    CCircleWaterWaveEffect();
    CWaveSliderRanges GetSliderRanges() const override;
    // The ripple lives in the mesh, not in the grid.
    void ApplyDisplacement() override {}
    // The picture on the ripple surface under the frame's perspective, lit
    // when the switch is on; every GL state it changes is put back.
    void Render(int alpha, const CFrameRequest& frame) override;
    // A new ripple mesh for the frame being drawn, at the key's phase.
    std::unique_ptr<CFormMesh> CreateRenderer() override;

private:
    bool UsesCanvasRect() const;
};

// Registers the three water effects, their key under id 3.
void RegisterWaterEffects();
