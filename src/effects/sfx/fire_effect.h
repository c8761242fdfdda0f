// "Fire": a special form effect that draws its figure as a plain textured
// quad and burns flames on it, particles of a flame emitter spawned from
// the figure's picture. The key (wind, number, size, velocity, life, alpha)
// animates; three options choose and shape the emitter.
//
// The flames advance once per project frame from the figure's first frame,
// with a generator seeded from stable values, and are replayed as the
// Particle effect's are (particle_replay.h): each replayed step takes the
// key and transform the figure has at that step's frame. The emitter's
// sources come from the picture the frame shows: when it changes they are
// made again and the flames replayed.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/effect_key_fields.h"
#include "effects/core/form_effect.h"
#include "effects/sfx/flame_emitter.h"
#include "effects/sfx/particle_replay.h"

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

// The document version from which the key stores Alpha.
constexpr uint16_t kFireAlphaSince = 40;

class CFireParam : public CEffectKeyT<CFireParam> {
public:
    int GetId() const override { return kFireEffectId; }
    // Wind X, Wind Y, Number (int32), Size, Life, Velocity, Alpha (from
    // document version 40), compared exactly; every float and the wind
    // blended linearly, Number truncated. In and out: Alpha 0; stay: Alpha
    // 15.
    static auto Fields() {
        return std::tuple{
            KeyField(&CFireParam::wind),
            KeyField(&CFireParam::number),
            KeyField(&CFireParam::size),
            KeyField(&CFireParam::life),
            KeyField(&CFireParam::velocity),
            KeyField(&CFireParam::alpha).Presets(0.0f, 0.0f, 15.0f).Since(kFireAlphaSince)};
    }

    int32_t number = 1024;
    float velocity = 21; // 1/10 pixel per frame
    CFPoint wind{15, 0};
    float life = 20;  // frames
    float size = 280; // 1/10 pixel
    float alpha = 15; // per cent
};

class CFireEffect : public CFormEffectT<CFireParam> {
public:
    CFireEffect() : CFormEffectT(kFireEffectId) {}
    ~CFireEffect() override;

    int IsStayOnly() const override { return 0; }
    void Render(int alpha, const CFrameRequest& frame) override;
    void Step() override {}
    // Emit Source Count, reserved, Vaper, Emit Fire (int32), then the key.
    // Mix Add is not stored.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override { return CreateQuadMesh(); }

    // A new emitter of the options from the source image: the flames start
    // again. The Fire page calls it when an option changes.
    void CreateEmitter();
    CFlameEmitter* GetEmitter() const { return m_emitter.get(); }
    // Brings the flames to the state of the project frame and returns it.
    const CFlameSimulation& AdvanceTo(int frame);

    CFireParam& Key() { return key; }

    int32_t mixAdd = 0;
    int32_t emitFire = 0;
    int32_t emitSourceCount = 80;
    int32_t reserved = 1;
    int32_t vaper = 0;

private:
    void ResetFlames(CFlameSimulation& sim) const;
    void StepFlames(CFlameSimulation& sim);
    // The key's values as the emitter takes them.
    void ApplyKey(const CFireParam& values);
    // A digest of the source image's rectangle and pixels (0 without one).
    uint64_t SourceImageStamp() const;

    std::unique_ptr<CFlameEmitter> m_emitter;
    CFrameReplay<CFlameSimulation> m_replay;
    int m_replayStart = 0;
    // The source image the emitter was made from (SourceImageStamp).
    uint64_t m_sourceStamp = 0;
    // The owner's keys the replay ran with.
    std::vector<uint8_t> m_replayKeys;
};
