#include "effects/sfx/particle_effect.h"

#include "effects/core/effect_registry.h"
#include "effects/core/view_matrix.h"
#include "effects/sfx/bezier_nodes.h"
#include "effects/sfx/fire_effect.h"
#include "effects/sfx/particle_view.h"
#include "effects/sfx/spray_light.h"
#include "foundation/geometry/angles.h"
#include "foundation/gl/gl_texture.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The generator's seed: the same for every run of the project.
constexpr uint64_t kParticleSeed = 0x50415449434C45ull;

CFPoint Rotate(const CFPoint& p, float c, float s) {
    return CFPoint(p.x * c - p.y * s, p.x * s + p.y * c);
}

float Clamp01(float v) {
    return v > 0 ? (v < 1 ? v : 1.0f) : 0.0f; // NaN gives 0
}

} // namespace

CParticleEffect::CParticleEffect() {
    m_set = GetParticlePresetRegistry().Create(kDefaultParticlePreset);
    m_set->SetParams(&m_params, true);
    InvalidateSimulation();
}

CParticleEffect::~CParticleEffect() = default;

CEffectParamDlg* CParticleEffect::CreateParamDialog(void* parent) {
    CEffectParamDlg* dlg = CreateEffectDialog(EEffectKind::Form, GetId(), parent);
    if (dlg)
        m_paramDlg.Bind(*dlg, this, nullptr, GetId());
    return dlg;
}

void CParticleEffect::SetParticleSet(std::unique_ptr<CParticleSet> set) {
    if (!set)
        return;
    m_set = std::move(set);
    m_set->SetParams(&m_params, true);
    InvalidateSimulation();
}

void CParticleEffect::ResetSimulation(CParticleSimulation& sim) const {
    sim = CParticleSimulation();
    sim.random.Seed(kParticleSeed ^ uint64_t(uint32_t(m_set->GetPresetId())));
    sim.list.live.assign(m_set->emitters.size(), 0);
}

void CParticleEffect::InvalidateSimulation() {
    m_replay.Invalidate([this](CParticleSimulation& sim) { ResetSimulation(sim); });
    m_simInputs.clear();
}

std::vector<uint8_t> CParticleEffect::SimulationInputs() {
    std::vector<uint8_t> inputs = m_set->Write();
    const int32_t extra[] = {m_set->GetPresetId(), period,     timelineStart, rect.left, rect.top,
                             rect.right,           rect.bottom};
    const auto* bytes = reinterpret_cast<const uint8_t*>(extra);
    inputs.insert(inputs.end(), bytes, bytes + sizeof extra);
    if (timelineKeys) {
        const std::vector<uint8_t> keys = timelineKeys();
        inputs.insert(inputs.end(), keys.begin(), keys.end());
    }
    // The outline the particles leave from, as it stands.
    const auto* path = reinterpret_cast<const uint8_t*>(m_path.data());
    inputs.insert(inputs.end(), path, path + m_path.size() * sizeof(CPathSegment));
    return inputs;
}

void CParticleEffect::BuildPathTable() {
    m_path.clear();
    if (!shape)
        return;
    // The outline is in figure units; the particles start in the picture's
    // pixels, which the transform maps back down by the picture's scale.
    const float scale = pictureScale;
    float length = 0;
    std::vector<CFPoint> points;
    for (const auto& contour : shape->contours) {
        points.clear();
        FlattenBezierNodes(contour->nodes, points);
        for (CFPoint& p : points)
            p = p * scale;
        const size_t n = points.size();
        for (size_t e = 0; e < n; ++e) {
            CPathSegment row;
            row.a = points[e];
            row.b = points[(e + 1) % n];
            row.start = length;
            length += FPointDistance(row.a, row.b);
            row.end = length;
            m_path.push_back(row);
        }
    }
}

void CParticleEffect::StepSimulation(CParticleSimulation& sim) {
    // The frame this step shows: step k belongs to the k-th frame of the span.
    const int frameOfStep = timelineStart + sim.steps;
    ++sim.steps;
    ++m_stepsRun;
    const int32_t cycle = std::clamp(period, kMinPeriod, kMaxPeriod);
    sim.counter = (sim.counter + 1) % cycle;
    m_params.emitters = &m_set->emitters;
    m_params.path = &m_path;
    m_params.transform = timelineTransform ? timelineTransform(frameOfStep) : transform;
    m_params.rect = rect;
    m_params.Emit(sim.list, float(sim.counter) / float(cycle - 1), float(cycle), sim.random);

    // From the head (the newest, at the back) to the tail: the living are
    // updated, the dead removed; the survivors keep their order.
    std::vector<CParticle>& particles = sim.list.particles;
    std::vector<int32_t>& live = sim.list.live;
    const std::vector<CParticleEmitter>& emitters = m_set->emitters;
    bool removed = false;
    for (size_t i = particles.size(); i-- > 0;) {
        CParticle& p = particles[i];
        const size_t e = size_t(p.emitterIndex);
        if (p.life > 0) {
            UpdateParticle(p, emitters[e], m_params.tintColour, sim.random);
            continue;
        }
        --live[e];
        p.emitterIndex = -1; // marks the removed
        removed = true;
    }
    if (removed)
        std::erase_if(particles, [](const CParticle& p) { return p.emitterIndex < 0; });
}

const CParticleSimulation& CParticleEffect::AdvanceTo(int frame) {
    // An outline that changed (edited, or another at this frame) replays
    // the particles from it: a frame does not depend on the outlines of the
    // frames drawn before.
    BuildPathTable();
    std::vector<uint8_t> inputs = SimulationInputs();
    if (inputs != m_simInputs) {
        InvalidateSimulation();
        m_simInputs = std::move(inputs);
    }
    m_replay.AdvanceTo(
        std::max(0, frame - timelineStart + 1),
        [this](CParticleSimulation& sim) { StepSimulation(sim); },
        [this](CParticleSimulation& sim) { ResetSimulation(sim); });
    return m_replay.state;
}

void CParticleEffect::Render(int alpha, const CFrameRequest& request) {
    frame = request;
    AdvanceTo(request.frame);
    EnableScissor(true, frame);
    if (!particlesInFront)
        DrawParticles(alpha);
    if (!hideObject)
        RenderMeshList(alpha, request);
    if (particlesInFront)
        DrawParticles(alpha);
    EnableScissor(false, frame);
}

void CParticleEffect::DrawParticles(int alpha) {
    const std::vector<CParticle>& particles = m_replay.state.list.particles;
    if (particles.empty())
        return;
    m_set->LoadTextures();
    glDisable(GL_NORMALIZE);
    // The frame holds premultiplied colour: "Modulate" is the over operator,
    // "Add" adds the sprite's premultiplied colour.
    glBlendFunc(GL_ONE, m_set->mixMode == kParticleMixModulate ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
    LoadViewMatrix(frame.view);
    const float opacity = float(alpha & 0xFF) / 255.0f;
    int bound = -2;
    CFPoint u(0, 1), v(0, 1);
    bool open = false;
    for (size_t i = particles.size(); i-- > 0;) {
        const CParticle& p = particles[i];
        if (p.emitterIndex != bound) {
            if (open)
                glEnd();
            bound = p.emitterIndex;
            BindSpriteTexture(m_set->GetTextureName(bound));
            if (const CGLTexture* texture = m_set->GetTexture(bound))
                texture->GetTexCoordRange(u, v);
            glBegin(GL_QUADS);
            open = true;
        }
        const float a = Clamp01(opacity * p.alpha);
        glColor4f(Clamp01(p.red) * a, Clamp01(p.green) * a, Clamp01(p.blue) * a, a);
        // The sprite turns by its angle less 45 degrees, then circles its
        // spawn point by the spin; neither while both are 0 or less.
        const bool turned = p.angle > 0 || p.spin > 0;
        const float turn = (p.angle - 45.0f) * kDegToRad;
        const float spin = p.spin * kDegToRad;
        const float ct = std::cos(turn), st = std::sin(turn);
        const float cs = std::cos(spin), ss = std::sin(spin);
        const CFPoint corners[4] = {{-p.halfWidth, -p.halfHeight},
                                    {p.halfWidth, -p.halfHeight},
                                    {p.halfWidth, p.halfHeight},
                                    {-p.halfWidth, p.halfHeight}};
        // Texture rows run top first: the top corners take the picture's
        // first row.
        const CFPoint texture[4] = {{u.x, v.x}, {u.y, v.x}, {u.y, v.y}, {u.x, v.y}};
        for (int k = 0; k < 4; ++k) {
            CFPoint at = p.position + corners[k];
            if (turned) {
                const CFPoint local = p.position + Rotate(corners[k], ct, st);
                at = p.spawnPosition + Rotate(local - p.spawnPosition, cs, ss);
            }
            glTexCoord2f(texture[k].x, texture[k].y);
            glVertex2f(at.x, at.y);
        }
    }
    if (open)
        glEnd();
    FinishSpriteDrawing();
}

void CParticleEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_set->GetPresetId() << particlesInFront << hideObject;
        m_params.Serialize(ar);
        m_key.Serialize(ar);
        m_set->Serialize(ar);
        return;
    }
    int32_t presetId = 0;
    ar >> presetId >> particlesInFront;
    if (GetDocumentVersion() >= kParticleHideObjectSince)
        ar >> hideObject;
    m_params.Serialize(ar);
    if (ar.IsBad())
        return;
    std::unique_ptr<CParticleSet> set = GetParticlePresetRegistry().Create(presetId);
    if (!set) {
        // The emitter count comes from the preset: the rest cannot be read.
        ar.Fail("Particle: preset id " + std::to_string(presetId) + " is not a known preset");
        return;
    }
    m_set = std::move(set);
    m_set->SetParams(&m_params, false);
    m_path.clear();
    m_key.Serialize(ar);
    m_set->Serialize(ar);
    InvalidateSimulation();
}

void RegisterParticleEffects() {
    RegisterFormEffect<CParticleEffect, CParticleParam>();
    RegisterFormEffect<CFireEffect, CFireParam>();
    RegisterSprayLightEffect();
}
