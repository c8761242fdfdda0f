// Particle emitters: the record of one sprite's particles as a bundle of
// curves. Seventeen emission channels, read against the effect's cycle
// (x = 100 t), say how many particles live and with which start values; six
// over-life channels and a colour gradient, read against each particle's
// life fraction (x = 100 f), change every live particle once per frame.
// This file also holds the particle record, the emission step, the creation
// of particles, the emission shapes and the per-frame update.
//
// Random numbers come from the caller's generator, in a fixed order per
// particle, so that a simulation seeded alike replays alike.
#pragma once

#include "effects/sfx/over_life_curve.h"
#include "foundation/fill/fill_style.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/random_generator.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CArchive;

// The channels of an emitter. The seventeen emission channels first, then
// the six over-life ones.
enum class EParticleChannel : int {
    Number,
    Life,
    Weight,
    Size,
    Velocity,
    Spin,
    EmitAngle,
    TintStrength,
    NumberVariation,
    LifeVariation,
    WeightVariation,
    SizeVariation,
    VelocityVariation,
    SpinVariation,
    EmitRange,
    MotionRand,
    MotionVariation,
    ZoomOverLife,
    AlphaOverLife,
    VelocityOverLife,
    WeightOverLife,
    SpinOverLife,
    MotionOverLife,
};
constexpr int kParticleChannelCount = 23;
constexpr int kEmissionChannelCount = 17;

// Channel kinds: the picture index of the library tree.
enum EParticleChannelKind : int32_t {
    kChannelOverLife = 0,
    kChannelBase = 1,
    kChannelVariation = 2,
};

struct CParticleChannel {
    int32_t kind = kChannelBase;
    CCurve curve;
};

// The display name of a channel ("Number", "Zoom over life", ...).
const char* GetParticleChannelName(EParticleChannel channel);
// The order in which the library tree lists the channels and the stream
// stores them.
const std::array<EParticleChannel, kParticleChannelCount>& GetParticleDisplayOrder();

class CParticleEmitter {
public:
    static constexpr int32_t kVersion = 2;

    // "Main Paticle", the over-life defaults, the default gradient, then
    // Reset.
    CParticleEmitter();

    // The emission channels back to their defaults; the over-life curves
    // and the gradient keep their values.
    void Reset();
    // int32 version; int32 single when the version is 2; the six over-life
    // curves; the 23 curves in display order (the second copy of an
    // over-life curve is the one kept); the gradient. Names, the sprite and
    // the live count are not stored.
    void Serialize(CArchive& ar);

    CParticleChannel& Channel(EParticleChannel c) { return channels[size_t(c)]; }
    const CParticleChannel& Channel(EParticleChannel c) const { return channels[size_t(c)]; }
    float ValueAt(EParticleChannel c, float x) const { return Channel(c).curve.ValueAt(x); }

    std::string name = "Main Paticle";
    std::string spriteFile;
    CGradientFill gradient;
    // Nonzero: the emitter keeps exactly one particle alive.
    int32_t single = 0;
    std::array<CParticleChannel, kParticleChannelCount> channels;
    int32_t version = kVersion;
};

struct CParticle {
    CFPoint position{0, 0}; // scene coordinates
    CFPoint velocity{0, 0}; // per frame
    float red = 1, green = 1, blue = 1;
    float alpha = 1;
    float halfWidth = 0, halfHeight = 0;
    float angle = 0; // degrees
    float spin = 0;  // degrees
    float life = 0;  // frames left
    float motion = 0;
    float weight = 0;
    int32_t lastEmitterIndex = -1;
    int32_t emitterIndex = 0;
    float tintStrength = 0;
    float initialLife = 0;
    float lifeFraction = 0;
    float baseSize = 0;
    CFPoint initialVelocity{0, 0};
    CFPoint spawnPosition{0, 0};
};

// The live particles of one effect, oldest first: the newest particle (the
// head of the drawing order) is the last element. live counts each
// emitter's particles.
struct CParticleList {
    std::vector<CParticle> particles;
    std::vector<int32_t> live;
};

// A row of the figure's outline table: cumulative arc lengths and the edge.
struct CPathSegment {
    float start = 0;
    float end = 0;
    CFPoint a{0, 0};
    CFPoint b{0, 0};
};

enum EParticleShape : int32_t {
    kEmitPoint = 0,
    kEmitFigure = 1,
    kEmitLine = 2,
    kEmitRectangle = 3,
    kEmitEllipse = 4,
};

// The emission parameters the effect fills before every step.
class CParticleParams {
public:
    // More live particles than this are never made: counts come from curves
    // that files and the clipboard set.
    static constexpr size_t kMaxParticles = 65536;

    // For each emitter in order: a single emitter keeps one particle alive;
    // the others make particles towards the population their "Number"
    // curve gives at x = 100 t. period is the cycle length in frames.
    int Emit(CParticleList& list, float t, float period, CRandomGenerator& random) const;
    // Makes count particles of the emitter at cycle position t at the head
    // of the list; returns how many were made (fewer at the cap).
    int Spawn(int count, CParticleList& list, int emitterIndex, const CParticleEmitter& emitter,
              float t, CRandomGenerator& random) const;
    // int32 trailing int, tint colour, shape.
    void Serialize(CArchive& ar);

    int32_t shape = kEmitPoint;
    uint32_t tintColour = 0xFFFFFFFF;
    RECT rect{0, 0, 0, 0};
    const std::vector<CParticleEmitter>* emitters = nullptr;
    const std::vector<CPathSegment>* path = nullptr;
    CTransform2D transform;
    int32_t trailing = 1;

private:
    // The start point by shape, in the coordinates the object matrix maps.
    CFPoint StartPoint(CRandomGenerator& random) const;
};

// One frame of a live particle: colour from the gradient and tint, the
// move, the over-life channels in display order, the ageing.
void UpdateParticle(CParticle& p, const CParticleEmitter& emitter, uint32_t tintColour,
                    CRandomGenerator& random);

// The gradient's stop colours at f (mid-points not used); opaque white for a
// gradient without stops.
uint32_t GetGradientColorAt(const CGradientFill& gradient, float f);
