// "Particle": a special form effect that draws its figure and a cloud of
// textured particle sprites around it, run by a particle set.
//
// The simulation advances once per project frame, counted from the first
// frame of the figure's span, with a generator seeded from stable values:
// frame F shows the state after F - first + 1 steps, whoever asks for it
// and in whatever order. Playing forward steps once per frame; a frame asked
// out of order is replayed from the nearest earlier state, and a copy of the
// state is kept every kSnapshotInterval steps (further apart on long spans,
// so that the copies stay few), so that going back replays few steps. Each
// replayed step emits with the figure's transform at that step's frame (its
// key tracks), as a run does.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/effect_key_fields.h"
#include "effects/core/form_effect.h"
#include "effects/sfx/particle_replay.h"
#include "effects/sfx/particle_set.h"

#include <memory>
#include <tuple>
#include <vector>

// The document version from which the stream holds the hide-object flag.
constexpr uint16_t kParticleHideObjectSince = 8;

// The effect's key holds nothing but its id: nothing of the effect is keyed.
class CParticleParam : public CEffectKeyT<CParticleParam> {
public:
    int GetId() const override { return kParticleEffectId; }
    static std::tuple<> Fields() { return {}; }
};

// One simulation state: what a step reads and writes.
struct CParticleSimulation {
    CParticleList list;
    int32_t counter = 0; // position in the cycle, 0 .. period - 1
    CRandomGenerator random;
    int steps = 0; // steps taken from the figure's first frame
};

class CParticleEffect : public CFormEffect {
public:
    static constexpr int kSnapshotInterval = CFrameReplay<CParticleSimulation>::kInterval;
    static constexpr int32_t kMinPeriod = 2;
    static constexpr int32_t kMaxPeriod = 10000;

    CParticleEffect();
    ~CParticleEffect() override;

    int GetId() const override { return kParticleEffectId; }
    int IsStayOnly() const override { return 1; }
    // The particles leave from the outline.
    bool ReadsOutline() const override { return true; }
    void Render(int alpha, const CFrameRequest& frame) override;
    // Sets the mouse-tracking timer to 30 ms and nothing else.
    void Step() override { trackPeriod = 30; }
    // int32 preset id, particles in front, hide object (document version 8
    // on), the emission parameters, then the set's stream.
    void Serialize(CArchive& ar) override;
    CEffectParam* GetParamKey() override { return &m_key; }
    CEffectParamDlg* CreateParamDialog(void* parent) override;
    CEffectDialogSlot* ParamDialogSlot() override { return &m_paramDlg; }
    std::unique_ptr<CFormMesh> CreateRenderer() override { return CreateQuadMesh(); }

    // Replaces the set (the library dialog's choice): the particles go, the
    // new set is bound to the parameters and reads its preset file.
    void SetParticleSet(std::unique_ptr<CParticleSet> set);
    CParticleSet& GetParticleSet() { return *m_set; }
    CParticleParams& GetParams() { return m_params; }
    // Forgets every state and snapshot: the next frame is replayed from the
    // first frame. AdvanceTo does it by itself when the set's stream, the
    // period, the rectangle, the first frame, the keys or the outline
    // changed since the states were made.
    void InvalidateSimulation();
    // Drops the emission shape's outline table; AdvanceTo builds it again
    // from the outline as it stands.
    void RefreshPath() { m_path.clear(); }

    // Brings the simulation to the state of the project frame (without
    // drawing) and returns it.
    const CParticleSimulation& AdvanceTo(int frame);
    // Steps run since construction: what replays cost.
    int64_t GetStepsRun() const { return m_stepsRun; }
    const std::vector<CPathSegment>& GetPathTable() const { return m_path; }

    int32_t period = 100;
    int32_t particlesInFront = 1;
    int32_t hideObject = 0;

private:
    void ResetSimulation(CParticleSimulation& sim) const;
    std::vector<uint8_t> SimulationInputs();
    void StepSimulation(CParticleSimulation& sim);
    void BuildPathTable();
    void DrawParticles(int alpha);

    CParticleParam m_key;
    CParticleParams m_params;
    std::unique_ptr<CParticleSet> m_set;
    std::vector<CPathSegment> m_path;
    CFrameReplay<CParticleSimulation> m_replay;
    // What the states were computed with: a change makes them stale.
    std::vector<uint8_t> m_simInputs;
    int64_t m_stepsRun = 0;
    CEffectDialogSlot m_paramDlg;
};

// Registers "Particle", "Spray Light" and "Fire".
void RegisterParticleEffects();
