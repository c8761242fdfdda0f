/*
 * Draws the figure's picture and burns simulated flames over it. Render brings the simulation to
 * the requested frame, draws the picture, then the particles. AdvanceTo decides whether the
 * emitter must be remade, the flames replayed from the start, or the existing state continued;
 * StepFlames then feeds the emitter the key and transform of each step's own frame. The fixed seed
 * and the replay make a frame's flames independent of the order in which frames are drawn.
 */
#include "effects/sfx/fire_effect.h"

#include "effects/core/view_matrix.h"
#include "effects/sfx/particle_view.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/argb_image.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {
constexpr uint64_t kFireSeed = 0x4649524546495245ull;
} // namespace

CFireEffect::~CFireEffect() = default;

void CFireEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << emitSourceCount << reserved << vaper << emitFire;
    else
        ar >> emitSourceCount >> reserved >> vaper >> emitFire;
    key.Serialize(ar);
    if (ar.IsLoading())
        m_emitter.reset(); // made again from the loaded options
}

void CFireEffect::CreateEmitter() {
    if (emitFire) {
        m_emitter = std::make_unique<COutlineFlameEmitter>();
    } else {
        auto edge = std::make_unique<CEdgeFlameEmitter>();
        // The build replaces it by the number of clusters it makes.
        edge->clusterCount = emitSourceCount;
        m_emitter = std::move(edge);
    }
    m_emitter->vapour = vaper;
    // Without pixels the emitter still exists, but Init is not run on it.
    if (sourceImage && sourceImage->HasPixels()) {
        const RECT& r = sourceImage->rect;
        m_emitter->Init(sourceImage->Pixels(), sourceImage->Width(), sourceImage->Height(),
                        CFPoint(float(r.left), float(r.top)));
    }
    // States simulated with the previous emitter no longer apply, so the replay starts over.
    m_replay.Invalidate([this](CFlameSimulation& sim) { ResetFlames(sim); });
}

void CFireEffect::ResetFlames(CFlameSimulation& sim) const {
    sim = CFlameSimulation();
    sim.random.Seed(kFireSeed);
}

void CFireEffect::ApplyKey(const CFireParam& values) {
    m_emitter->wind = values.wind;
    m_emitter->maximum = std::clamp<int32_t>(values.number, 0, kMaxFlameParticles);
    m_emitter->size = 0.1f * values.size;
    m_emitter->life = values.life;
    m_emitter->speed = 0.1f * values.velocity;
    m_emitter->alpha = 0.01f * values.alpha;
}

void CFireEffect::StepFlames(CFlameSimulation& sim) {
    // A simulation with no steps yet takes the figure's first frame.
    const int frameOfStep = m_replayStart + sim.steps;
    CTransform2D at = transform;
    if (timelineTransform)
        at = timelineTransform(frameOfStep); // also sets the key to that frame's
    ApplyKey(key);
    m_emitter->Update(sim, at);
}

uint64_t CFireEffect::SourceImageStamp() const {
    if (!sourceImage || !sourceImage->HasPixels())
        return 0;
    // FNV-1a over the rectangle and the pixels.
    uint64_t h = 0xCBF29CE484222325ull;
    const auto mix = [&h](uint32_t word) {
        h ^= word;
        h *= 0x100000001B3ull;
    };
    // The rectangle counts too: moving the same pixels also moves the emitter's sources.
    const RECT& r = sourceImage->rect;
    for (int32_t v : {r.left, r.top, r.right, r.bottom})
        mix(uint32_t(v));
    const uint32_t* pixels = sourceImage->Pixels();
    for (size_t i = 0, n = sourceImage->PixelCount(); i < n; ++i)
        mix(pixels[i]);
    return h;
}

const CFlameSimulation& CFireEffect::AdvanceTo(int frame) {
    std::vector<uint8_t> keys = timelineKeys ? timelineKeys() : std::vector<uint8_t>();
    // The sources come from the picture the frame shows: a picture that
    // changes (a movie's, a group's) makes them again and replays the
    // flames, so that a frame does not depend on the frames drawn before.
    const uint64_t picture = SourceImageStamp();
    // A missing emitter, a new start or another picture remakes the emitter; changed keys alone
    // need just a replay with the one there is.
    if (!m_emitter || m_replayStart != timelineStart || picture != m_sourceStamp) {
        m_replayStart = timelineStart;
        m_sourceStamp = picture;
        CreateEmitter();
    } else if (keys != m_replayKeys) {
        m_replay.Invalidate([this](CFlameSimulation& sim) { ResetFlames(sim); });
    }
    m_replayKeys = std::move(keys);
    // Stepping may overwrite the key with that of earlier frames, so the shown frame's key is
    // saved here and put back afterwards.
    const CFireParam shown = key;
    m_replay.AdvanceTo(
        std::max(0, frame - timelineStart + 1), [this](CFlameSimulation& sim) { StepFlames(sim); },
        [this](CFlameSimulation& sim) { ResetFlames(sim); });
    key = shown;
    return m_replay.state;
}

void CFireEffect::Render(int alpha, const CFrameRequest& request) {
    frame = request;
    // Must come first, as it makes the emitter that is drawn below.
    AdvanceTo(request.frame);
    RenderMeshList(alpha, request);
    EnableScissor(true, frame);
    LoadViewMatrix(frame.view);
    m_emitter->Draw(m_replay.state, mixAdd != 0, 255);
    EnableScissor(false, frame);
}
