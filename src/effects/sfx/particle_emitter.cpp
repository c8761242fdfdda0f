/*
 * Builds emitters from a table of default curves and runs both halves of a simulation step,
 * creation and per-frame update. Emit works out how many particles each emitter owes, Spawn draws
 * their start values from the emission curves, and UpdateParticle later recomputes each particle
 * from those stored start values and the over-life curves. Emit adds to the list's live counts and
 * nothing here lowers them, so whoever removes a dead particle must do that. The sequence of
 * random draws is part of the result: adding or reordering one changes a replay.
 */
#include "effects/sfx/particle_emitter.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/point_sources.h"
#include "foundation/io/archive.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Rows are found by casting the enumerator to an index, so moving a row without its enumerator
// gives a channel another one's name and range.
struct CChannelInfo {
    const char* name;
    int32_t kind;
    int yMin, yMax;
    float value; // the default curve's one point (0, value)
    int gridX, gridY;
    float pixelsX, pixelsY;
};

constexpr float kDefaultPixelsX = 37.0f;
constexpr float kDefaultPixelsY = 24.0f;

// In EParticleChannel order.
constexpr CChannelInfo kChannels[kParticleChannelCount] = {
    {"Number", kChannelBase, 0, 1000, 10.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"life", kChannelBase, 0, 100, 20.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Weight", kChannelBase, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Size", kChannelBase, 0, 100, 5.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Velocity", kChannelBase, 0, 100, 30.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"spin", kChannelBase, -360, 360, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Emition Angle", kChannelBase, 0, 360, 360.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Tint Strength", kChannelBase, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Number Variation", kChannelVariation, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"life Variation", kChannelVariation, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Weight Variation", kChannelVariation, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Size Variation", kChannelVariation, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Velocity Variation", kChannelVariation, 0, 100, 0.0f, 20, 20, kDefaultPixelsX,
     kDefaultPixelsY},
    {"spin Variation", kChannelVariation, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Emition Range", kChannelVariation, 0, 360, 360.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Motion Rand", kChannelBase, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Motion Variation", kChannelVariation, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Zoom over life", kChannelOverLife, 0, 10, 1.0f, 20, 1, kDefaultPixelsX, kDefaultPixelsY},
    {"Alpha over life", kChannelOverLife, 0, 100, 100.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"Velocity over life", kChannelOverLife, 0, 100, 50.0f, 20, 20, kDefaultPixelsX,
     kDefaultPixelsY},
    {"Weight over life", kChannelOverLife, 0, 100, 60.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
    {"spin over life", kChannelOverLife, -360, 360, 0.0f, 20, 1, 37.0f, 20.0f},
    {"Motion over life", kChannelOverLife, 0, 100, 0.0f, 20, 20, kDefaultPixelsX, kDefaultPixelsY},
};

using C = EParticleChannel;

// The emitter's Serialize walks this table and writes no channel tag, so reordering it changes the
// stream format as well as the listing.
constexpr std::array<EParticleChannel, kParticleChannelCount> kDisplayOrder = {
    C::Number,
    C::EmitAngle,
    C::Velocity,
    C::Life,
    C::Size,
    C::Spin,
    C::Weight,
    C::MotionRand,
    C::TintStrength,
    C::NumberVariation,
    C::EmitRange,
    C::VelocityVariation,
    C::LifeVariation,
    C::SizeVariation,
    C::SpinVariation,
    C::WeightVariation,
    C::MotionVariation,
    C::ZoomOverLife,
    C::VelocityOverLife,
    C::SpinOverLife,
    C::AlphaOverLife,
    C::WeightOverLife,
    C::MotionOverLife,
};

// The over-life curves as the stream stores them first.
constexpr EParticleChannel kStoredOverLife[] = {C::AlphaOverLife,    C::ZoomOverLife,
                                                C::VelocityOverLife, C::SpinOverLife,
                                                C::WeightOverLife,   C::MotionOverLife};

// The horizontal bounds of 0 to 100 suit both readings of x: percent of the cycle for emission
// channels, percent of a particle's life for the others.
CParticleChannel MakeChannel(EParticleChannel c) {
    const CChannelInfo& info = kChannels[int(c)];
    CParticleChannel channel;
    channel.kind = info.kind;
    channel.curve.SetBounds(RECT{0, info.yMin, 100, info.yMax});
    channel.curve.SetGridStep(info.gridX, info.gridY);
    channel.curve.SetPixelScale(CFPoint(info.pixelsX, info.pixelsY));
    channel.curve.SetPoints({CFPoint(0.0f, info.value)});
    return channel;
}

// A base value and the range its variation takes off it: the value drawn is
// r() * range + base, between base (1 - v / 100) and base.
struct CVaried {
    float base;
    float range;
    float Draw(CRandomGenerator& random) const { return random.NextUnit() * range + base; }
};

// With a base of 20 and a variation of 50 the range is -10, so a unit draw of 0 gives 20 and one
// of 0.5 gives 15.
CVaried Varied(const CParticleEmitter& e, C base, C variation, float x) {
    const float b = e.ValueAt(base, x);
    return CVaried{b, -(b * e.ValueAt(variation, x)) * 0.01f};
}

} // namespace

const char* GetParticleChannelName(EParticleChannel channel) {
    return kChannels[int(channel)].name;
}

const std::array<EParticleChannel, kParticleChannelCount>& GetParticleDisplayOrder() {
    return kDisplayOrder;
}

CParticleEmitter::CParticleEmitter() {
    // Reset leaves the over-life channels alone, so their defaults have to be laid down here.
    for (int c = kEmissionChannelCount; c < kParticleChannelCount; ++c)
        channels[size_t(c)] = MakeChannel(EParticleChannel(c));
    Reset();
}

void CParticleEmitter::Reset() {
    for (int c = 0; c < kEmissionChannelCount; ++c)
        channels[size_t(c)] = MakeChannel(EParticleChannel(c));
    version = kVersion;
}

void CParticleEmitter::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kVersion << single;
    } else {
        ar >> version;
        // Streams of other versions have no such field, so single keeps the value it had.
        if (version == kVersion)
            ar >> single;
    }
    // These six come in another order than in kDisplayOrder (alpha before zoom), so the two loops
    // cannot share a table.
    for (EParticleChannel c : kStoredOverLife)
        Channel(c).curve.Serialize(ar);
    for (EParticleChannel c : kDisplayOrder)
        Channel(c).curve.Serialize(ar);
    gradient.Serialize(ar);
    version = kVersion;
}

// The result is 0 in every case; the counts go into list.live. An emitter that is not single takes
// two draws here, for the population and for the fractional particle, even when it makes nothing.
int CParticleParams::Emit(CParticleList& list, float t, float period,
                          CRandomGenerator& random) const {
    (void)period;
    if (!emitters)
        return 0;
    // Existing counts survive, and emitters added since the last step start from 0.
    list.live.resize(emitters->size(), 0);
    const float x = 100.0f * t;
    for (size_t i = 0; i < emitters->size(); ++i) {
        const CParticleEmitter& e = (*emitters)[i];
        int32_t& live = list.live[i];
        if (e.single) {
            if (live == 0)
                live += Spawn(1, list, int(i), e, t, random);
            continue;
        }
        const float n = e.ValueAt(C::Number, x);
        const float v = e.ValueAt(C::NumberVariation, x);
        // The population aimed at is drawn anew each step: a number of 10 with a variation of 20
        // gives between 8 and 10.
        const float population = random.NextUnit() * (-(v * n) * 0.01f) + n;
        float life = e.ValueAt(C::Life, x);
        // The negated test also turns a life that is not a number into 1. The floor keeps the
        // division below from asking for more than the population in one step.
        if (!(life >= 1))
            life = 1;
        // About this many particles die per step once the population is reached: 10 particles
        // living 20 frames need 0.5 new ones per step.
        float rate = population / life;
        // Cuts the rate to the gap that is left. With a population of 10, a life of 4 and 9 alive,
        // 2.5 is cut to 1; with 12 alive it becomes 0.
        if (rate + float(live) > population) {
            rate = population - float(live);
            if (rate < 0)
                rate = 0;
        }
        if (!(rate > 0)) // also a rate that is not a number
            rate = 0;
        // Beyond the cap the count saturates; Spawn cuts it to the room left.
        int k = TruncToInt32(std::min(rate, float(kMaxParticles)));
        // The remaining fraction becomes a chance: a rate of 2.3 makes 2 particles, and a third in
        // about three steps out of ten.
        if (rate - float(k) > random.NextUnit())
            ++k;
        if (k > 0)
            live += Spawn(k, list, int(i), e, t, random);
    }
    return 0;
}

CFPoint CParticleParams::StartPoint(CRandomGenerator& random) const {
    switch (shape) {
    case kEmitFigure:
        if (path && !path->empty() && path->back().end > 0) {
            // Picking a length along the outline spreads points evenly however long the edges are.
            // With rows ending at 10 and 30, s = 15 falls in the second row and g is (15 - 10) /
            // 20 = 0.25. The search needs the ends in ascending order.
            const float s = random.NextUnit() * path->back().end;
            // The first row whose end reaches s.
            const auto row = std::lower_bound(
                path->begin(), path->end(), s,
                [](const CPathSegment& segment, float length) { return segment.end < length; });
            const CPathSegment& seg = row == path->end() ? path->back() : *row;
            const float length = seg.end - seg.start;
            // A row of zero length has its one point.
            const float g = length > 0 ? (s - seg.start) / length : 0.0f;
            return seg.a * (1 - g) + seg.b * g;
        }
        // A figure without an outline emits from its centre.
        break;
    case kEmitLine: {
        const CFPoint start(float(rect.left), float(rect.top + rect.bottom) * 0.5f);
        const CFPoint direction(float(int64_t(rect.right) - rect.left), 0.0f);
        return start + direction * random.NextUnit();
    }
    case kEmitRectangle: {
        CRectPointSource source;
        source.left = rect.left;
        source.top = rect.top;
        source.right = rect.right;
        source.bottom = rect.bottom;
        CFPoint p;
        source.GetRandomPoint(p, random);
        return p;
    }
    case kEmitEllipse: {
        CEllipsePointSource source;
        source.left = rect.left;
        source.top = rect.top;
        source.right = rect.right;
        source.bottom = rect.bottom;
        CFPoint p;
        source.GetRandomPoint(p, random);
        // The source draws round the origin; the ellipse is the one inside
        // the rectangle, wherever the rectangle lies.
        return p + CFPoint((float(rect.left) + float(rect.right)) * 0.5f,
                           (float(rect.top) + float(rect.bottom)) * 0.5f);
    }
    default:
        break;
    }
    // Reached by the point shape, by unknown shape values and by a figure without an outline. The
    // sums are made in 64 bits so they cannot overflow, and halves are cut towards zero: edges 0
    // and 5 give 2.
    CCirclePointSource point;
    point.centre = CFPoint(float((int64_t(rect.left) + rect.right) / 2),
                           float((int64_t(rect.top) + rect.bottom) / 2));
    CFPoint p;
    point.GetRandomPoint(p, random);
    return p;
}

// The curves are read once per call, so particles made together share their ranges and differ only
// by their draws. Those run angle, speed, life, start point, size, weight, motion, spin.
int CParticleParams::Spawn(int count, CParticleList& list, int emitterIndex,
                           const CParticleEmitter& e, float t, CRandomGenerator& random) const {
    // The inner min keeps the unsigned subtraction from wrapping when the list is already past the
    // cap. With 65530 particles present, a request for 10 yields 6.
    const size_t room = kMaxParticles - std::min(kMaxParticles, list.particles.size());
    count = int(std::min<size_t>(size_t(std::max(count, 0)), room));
    if (count == 0)
        return 0;
    CMatrix3 m;
    transform.BuildMatrix(m);
    const float x = 100.0f * t;
    const float range = e.ValueAt(C::EmitRange, x);
    // The range is centred on the angle: 90 with a range of 60 spans 60 to 120 degrees.
    const float low = e.ValueAt(C::EmitAngle, x) - range / 2;
    const CVaried speed = Varied(e, C::Velocity, C::VelocityVariation, x);
    const CVaried size = Varied(e, C::Size, C::SizeVariation, x);
    const CVaried life = Varied(e, C::Life, C::LifeVariation, x);
    const CVaried motion = Varied(e, C::MotionRand, C::MotionVariation, x);
    const CVaried spin = Varied(e, C::Spin, C::SpinVariation, x);
    const float weightBase = e.ValueAt(C::Weight, x) * 0.1f;
    // The extra 0.1 weakens this variation: a weight of 50 and a variation of 100 give a base of 5
    // and a range of -0.5, so draws lie between 4.5 and 5.
    const CVaried weight{weightBase,
                         -(weightBase * e.ValueAt(C::WeightVariation, x) * 0.1f) * 0.01f};
    const int32_t lastIndex = emitters ? int32_t(emitters->size()) - 1 : 0;
    const float tint = e.ValueAt(C::TintStrength, x);

    list.particles.reserve(list.particles.size() + size_t(count));
    for (int i = 0; i < count; ++i) {
        CParticle p;
        p.angle = random.NextUnit() * range + low;
        // A negative speed would send the particle the opposite way, so it stops at 0.
        const float s = std::max(speed.Draw(random), 0.0f);
        p.life = std::max(life.Draw(random), 0.0f);
        p.emitterIndex = emitterIndex;
        p.lastEmitterIndex = lastIndex;
        const float radians = p.angle * kDegToRad;
        p.velocity = CFPoint(std::cos(radians), std::sin(radians)) * s;
        p.initialVelocity = p.velocity;
        const CFPoint start = StartPoint(random);
        // The matrix maps the start point alone; the velocity stays as drawn.
        m.TransformPoint(start, p.position);
        p.spawnPosition = p.position;
        p.initialLife = p.life;
        p.baseSize = size.Draw(random);
        p.halfWidth = p.halfHeight = p.baseSize;
        p.weight = weight.Draw(random);
        p.motion = motion.Draw(random);
        // Added after the velocity was derived from the angle, so spin does not change the
        // direction of travel.
        p.angle += spin.Draw(random);
        p.tintStrength = tint;
        list.particles.push_back(p);
    }
    return count;
}

void CParticleParams::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << trailing << tintColour << shape;
    else
        ar >> trailing >> tintColour >> shape;
}

uint32_t GetGradientColorAt(const CGradientFill& g, float f) {
    const int n = g.StopsInUse();
    if (n == 0)
        return 0xFFFFFFFF;
    if (f <= g.positions[0])
        return g.colours[0];
    if (f >= g.positions[size_t(n - 1)])
        return g.colours[size_t(n - 1)];
    // With stops at 0, 0.5 and 1, an f of 0.75 falls in the second pair and is mixed at 0.5. Where
    // two stops coincide the mix is skipped, as it would divide by zero.
    for (int i = 0; i + 1 < n; ++i) {
        const float a = g.positions[size_t(i)];
        const float b = g.positions[size_t(i + 1)];
        if (a <= f && f <= b) {
            uint32_t out = g.colours[size_t(i)];
            if (b > a)
                LerpColor(g.colours[size_t(i)], g.colours[size_t(i + 1)], out, (f - a) / (b - a));
            return out;
        }
    }
    // An f that is not a number fails every comparison above and ends here.
    return g.colours[0];
}

// Reads the curves at the life fraction the previous frame left, so the first update uses x = 0.
// The move comes before the velocity is recomputed and therefore uses the previous frame's
// velocity.
void UpdateParticle(CParticle& p, const CParticleEmitter& e, uint32_t tint,
                    CRandomGenerator& random) {
    const uint32_t c = GetGradientColorAt(e.gradient, p.lifeFraction);
    const float k = p.tintStrength;
    p.red = (k * float(ArgbRed(tint)) + (1 - k) * float(ArgbRed(c))) / 255.0f;
    p.green = (k * float(ArgbGreen(tint)) + (1 - k) * float(ArgbGreen(c))) / 255.0f;
    p.blue = (k * float(ArgbBlue(tint)) + (1 - k) * float(ArgbBlue(c))) / 255.0f;

    // A particle does not move in the frame it is made.
    if (p.life != p.initialLife)
        p.position += p.velocity;

    const float x = 100.0f * p.lifeFraction;
    // The over-life channels in display order; the emission channels change
    // nothing here.
    const float zoom = e.ValueAt(C::ZoomOverLife, x);
    // Scaled from baseSize and not from the last width, so zoom does not compound.
    p.halfWidth = p.halfHeight = zoom * p.baseSize;
    // Restarted from the initial velocity each frame: a speed of 30 at a curve value of 50 gives
    // 1.5. The weight term added below is therefore not carried over from frame to frame.
    p.velocity = p.initialVelocity * (e.ValueAt(C::VelocityOverLife, x) * 0.001f);
    // Unlike its neighbours this value accumulates: a curve value of 2 adds up to 20 degrees after
    // ten updates.
    p.spin += e.ValueAt(C::SpinOverLife, x);
    p.alpha = e.ValueAt(C::AlphaOverLife, x) * 0.01f;
    p.velocity.y += e.ValueAt(C::WeightOverLife, x) * p.weight * 0.01f;
    const float motion = e.ValueAt(C::MotionOverLife, x);
    // Normalising gives the offset the same length in every direction; a vector close to zero is
    // left alone because it has no usable direction. The draws are taken even when the motion is
    // 0, so the curve's value does not shift the sequence.
    CFPoint u(random.NextUnit() - 0.5f, random.NextUnit() - 0.5f);
    if (u.x * u.x + u.y * u.y > 1e-16f)
        u.Normalize();
    p.position += u * (motion * p.motion * 0.01f);

    p.life -= 1;
    // A life of 20 drops to 19 in the first update, which gives 1 / 20 = 0.05.
    p.lifeFraction = (p.initialLife - p.life) / p.initialLife;
}
