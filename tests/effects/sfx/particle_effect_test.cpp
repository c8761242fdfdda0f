// The Particle effect's simulation in time: one step per project frame from
// the figure's first frame, the same state whatever order the frames are
// asked in, replays bounded by the snapshots; and its stream.
#include "builtins/builtins.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/particle_effect.h"
#include "effects/sfx/particle_replay.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "polygon_outline.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using C = EParticleChannel;

// A busy effect: many short-lived, wandering particles from a moving
// figure, so that any difference in steps, order or transform shows.
std::unique_ptr<CParticleEffect> Busy(int first = 0) {
    auto effect = std::make_unique<CParticleEffect>();
    CParticleSet& set = effect->GetParticleSet();
    set.emitters[0].Channel(C::Number).curve.SetPoints({{0, 40}, {100, 120}});
    set.emitters[0].Channel(C::Life).curve.SetPoints({{0, 12}});
    set.emitters[0].Channel(C::MotionRand).curve.SetPoints({{0, 50}});
    set.emitters[0].Channel(C::MotionOverLife).curve.SetPoints({{0, 30}});
    effect->GetParams().shape = kEmitRectangle;
    effect->SetRect(RECT{-30, -20, 30, 20});
    effect->SetTimeline(first, [](int frame) {
        CTransform2D t;
        t.position = CFPoint(100.0f + 3.0f * float(frame), 80.0f);
        t.angle = float(frame);
        return t;
    });
    return effect;
}

std::vector<uint8_t> Bytes(const CParticleSimulation& s) {
    std::vector<uint8_t> out(s.list.particles.size() * sizeof(CParticle));
    if (!out.empty())
        std::memcpy(out.data(), s.list.particles.data(), out.size());
    const auto* live = reinterpret_cast<const uint8_t*>(s.list.live.data());
    out.insert(out.end(), live, live + s.list.live.size() * sizeof(int32_t));
    out.push_back(uint8_t(s.counter));
    return out;
}

class ParticleEffectTime : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    CTempHome home; // no preset file of the user's
};

TEST_F(ParticleEffectTime, FramesAloneEqualTheSameFramesInAFullRunAndInASecondRun) {
    auto run = Busy();
    std::vector<std::vector<uint8_t>> full;
    for (int frame = 0; frame <= 45; ++frame)
        full.push_back(Bytes(run->AdvanceTo(frame)));
    EXPECT_GT(run->AdvanceTo(45).list.particles.size(), 20u);

    auto alone = Busy();
    auto second = Busy();
    for (int frame = 40; frame <= 45; ++frame) {
        EXPECT_EQ(Bytes(alone->AdvanceTo(frame)), full[size_t(frame)]) << "frame " << frame;
        EXPECT_EQ(Bytes(second->AdvanceTo(frame)), full[size_t(frame)]) << "frame " << frame;
    }
    // Backwards, repeated and shuffled.
    for (int frame : {44, 44, 41, 45, 40, 3, 0, 42})
        EXPECT_EQ(Bytes(run->AdvanceTo(frame)), full[size_t(frame)]) << "frame " << frame;
}

TEST_F(ParticleEffectTime, StepsCountFromTheFiguresFirstFrame) {
    auto late = Busy(30);
    EXPECT_TRUE(late->AdvanceTo(10).list.particles.empty()) << "before the span: no steps";
    const CParticleSimulation& first = late->AdvanceTo(30);
    EXPECT_EQ(first.steps, 1);
    EXPECT_EQ(first.counter, 1);
    auto early = Busy(0);
    // Frame 30 of a figure starting at 0 is its 31st step.
    EXPECT_EQ(early->AdvanceTo(30).steps, 31);
}

TEST_F(ParticleEffectTime, TheCycleRunsThroughThePeriodAndWraps) {
    auto effect = Busy();
    effect->period = 4;
    std::vector<int> counters;
    for (int frame = 0; frame < 6; ++frame)
        counters.push_back(effect->AdvanceTo(frame).counter);
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 0, 1, 2}));
}

TEST_F(ParticleEffectTime, GoingBackReplaysAtMostOneSnapshotInterval) {
    auto effect = Busy();
    effect->AdvanceTo(100);
    const int64_t played = effect->GetStepsRun();
    EXPECT_EQ(played, 101);
    for (int frame : {45, 90, 3, 77}) {
        const int64_t before = effect->GetStepsRun();
        effect->AdvanceTo(frame);
        EXPECT_LE(effect->GetStepsRun() - before, CParticleEffect::kSnapshotInterval)
            << "frame " << frame;
    }
    // A cold effect replays from the first frame.
    auto cold = Busy();
    cold->AdvanceTo(90);
    EXPECT_EQ(cold->GetStepsRun(), 91);
}

// A long span keeps few copies of the state, whatever it holds: every step
// reached has the state a run from the start gives, and going back replays
// at most the interval the copies have spread to.
TEST(FrameReplay, ALongSpanKeepsFewCopiesAndTheSameStates) {
    struct CState {
        int steps = 0;
        uint64_t value = 1;
    };
    using CReplay = CFrameReplay<CState>;
    auto step = [](CState& s) { s.value = s.value * 6364136223846793005ull + uint64_t(++s.steps); };
    auto reset = [](CState& s) { s = CState(); };
    auto fresh = [&](int target) {
        CState s;
        while (s.steps < target)
            step(s);
        return s.value;
    };
    constexpr int kSpan = 100000;
    CReplay replay;
    EXPECT_EQ(replay.AdvanceTo(kSpan, step, reset), kSpan);
    EXPECT_LE(replay.snapshots.size(), CReplay::kMaxSnapshots);
    for (int target : {kSpan - 1, 77777, 50000, 12345, 17, 0, 99999, kSpan}) {
        const int ran = replay.AdvanceTo(target, step, reset);
        EXPECT_EQ(replay.state.value, fresh(target)) << target;
        EXPECT_LE(ran, replay.interval) << target;
    }
    EXPECT_LE(replay.snapshots.size(), CReplay::kMaxSnapshots);
    // Started again, the copies are as close as at first.
    replay.Invalidate(reset);
    EXPECT_EQ(replay.interval, CReplay::kInterval);
}

TEST_F(ParticleEffectTime, AChangedSetIsReplayedFromTheStart) {
    auto effect = Busy();
    const std::vector<uint8_t> before = Bytes(effect->AdvanceTo(20));
    effect->GetParticleSet().emitters[0].Channel(C::Size).curve.SetPoints({{0, 9}});
    auto fresh = Busy();
    fresh->GetParticleSet().emitters[0].Channel(C::Size).curve.SetPoints({{0, 9}});
    const std::vector<uint8_t> after = Bytes(effect->AdvanceTo(20));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Bytes(fresh->AdvanceTo(20)));
}

// Particles sent from the figure's outline: an outline that changed (edited,
// or another at another frame) is the one they leave from, at once and in
// every replayed step, as in a project read afresh.
TEST_F(ParticleEffectTime, AChangedOutlineIsEmittedFromAsInAFreshEffect) {
    // A quadrilateral, one corner pulled out by the amount.
    const auto outline = [](CShape& shape, float grow) {
        shape.contours.clear();
        shape.contours.push_back(
            Polygon({{-30, -20}, {30 + grow, -20}, {30 + grow, 20 + grow}, {-30, 20}}));
    };
    const auto fromOutline = [&](CShape& shape, float grow) {
        outline(shape, grow);
        auto effect = Busy();
        effect->GetParams().shape = kEmitFigure;
        effect->SetShape(&shape);
        return effect;
    };
    const struct {
        std::vector<int> before; // frames shown with the first outline
        int frame;               // then this one with the second
    } cases[] = {{{20}, 20}, {{20}, 10}, {{5}, 30}, {{}, 25}};
    for (const auto& c : cases) {
        CShape first, second, same;
        auto effect = fromOutline(first, 0);
        for (int frame : c.before)
            effect->AdvanceTo(frame);
        outline(second, 25);
        effect->SetShape(&second);
        const std::vector<uint8_t> shown = Bytes(effect->AdvanceTo(c.frame));
        EXPECT_EQ(shown, Bytes(fromOutline(same, 25)->AdvanceTo(c.frame))) << "frame " << c.frame;
    }
    // The outline edited in place, under the same pointer.
    CShape shape, same;
    auto effect = fromOutline(shape, 0);
    const std::vector<uint8_t> before = Bytes(effect->AdvanceTo(20));
    outline(shape, 25);
    const std::vector<uint8_t> after = Bytes(effect->AdvanceTo(20));
    EXPECT_NE(after, before);
    EXPECT_EQ(after, Bytes(fromOutline(same, 25)->AdvanceTo(20)));
}

// A figure's picture lies at 0..60 x 0..40 of its own coordinates, as a
// figure's does, and is drawn from a picture made at pictureScale pixels per
// unit: the shapes send particles from the figure itself, and from the same
// places whatever the scale of its picture.
TEST_F(ParticleEffectTime, ShapesStartOnTheFigureAtAnyPictureScale) {
    constexpr float kW = 60, kH = 40;
    const CFPoint at(100, 50);
    const auto starts = [&](int32_t shape, int scale) {
        CShape outline;
        outline.contours.push_back(Polygon({{0, 0}, {kW, 0}, {kW, kH}, {0, kH}}));
        CParticleEffect effect;
        CParticleEmitter& e = effect.GetParticleSet().emitters[0];
        e.Channel(C::Number).curve.SetPoints({{0, 300}});
        e.Channel(C::Life).curve.SetPoints({{0, 0.5f}});
        e.Channel(C::Velocity).curve.SetPoints({{0, 0}});
        effect.GetParams().shape = shape;
        effect.SetShape(&outline);
        effect.SetRect(RECT{0, 0, int(kW) * scale, int(kH) * scale});
        effect.SetPictureScale(float(scale));
        CTransform2D t;
        t.position = at;
        t.scale = CFPoint(1.0f / float(scale), 1.0f / float(scale));
        effect.SetTransform(t);
        std::vector<CFPoint> out;
        for (const CParticle& p : effect.AdvanceTo(0).list.particles)
            out.push_back(p.spawnPosition - at);
        return out;
    };
    // How far a start lies outside the figure's area: the outline itself
    // for kEmitFigure, the ellipse inside the picture for kEmitEllipse.
    const auto outside = [&](int32_t shape, const CFPoint& q) {
        if (shape == kEmitFigure) {
            const float edge = std::min(
                {std::fabs(q.x), std::fabs(q.x - kW), std::fabs(q.y), std::fabs(q.y - kH)});
            return edge + std::max({0.0f, -q.x, q.x - kW, -q.y, q.y - kH});
        }
        const float dx = (q.x - kW / 2) / (kW / 2), dy = (q.y - kH / 2) / (kH / 2);
        return std::max(dx * dx + dy * dy - 1.0f, 0.0f);
    };
    for (int32_t shape : {kEmitFigure, kEmitEllipse}) {
        const std::vector<CFPoint> plain = starts(shape, 1);
        ASSERT_EQ(plain.size(), 300u);
        for (int scale : {1, 4}) {
            const std::vector<CFPoint> scaled = starts(shape, scale);
            ASSERT_EQ(scaled.size(), plain.size());
            for (size_t i = 0; i < scaled.size(); ++i) {
                const CFPoint& q = scaled[i];
                ASSERT_LT(outside(shape, q), 1e-3f)
                    << "shape " << shape << " scale " << scale << ": " << q.x << ", " << q.y;
                ASSERT_NEAR(q.x, plain[i].x, 1e-3f) << "shape " << shape << " scale " << scale;
                ASSERT_NEAR(q.y, plain[i].y, 1e-3f) << "shape " << shape << " scale " << scale;
            }
        }
    }
}

TEST_F(ParticleEffectTime, StreamRoundTripsAndOldDocumentsHaveNoHideFlag) {
    auto effect = Busy();
    effect->hideObject = 1;
    effect->particlesInFront = 0;
    effect->SetParticleSet(GetParticlePresetRegistry().Create(80));
    effect->GetParticleSet().mixMode = kParticleMixModulate;
    const std::vector<uint8_t> bytes = StoreToBytes(*effect);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], 80);

    CParticleEffect loaded;
    {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        ASSERT_TRUE(ar.IsOk()) << ar.Error();
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
    EXPECT_EQ(loaded.GetParticleSet().GetPresetId(), 80);
    EXPECT_EQ(loaded.GetParticleSet().emitters.size(), 4u);
    EXPECT_EQ(loaded.hideObject, 1);
    EXPECT_EQ(StoreToBytes(loaded), bytes);

    // Version 7: the same without the hide-object word.
    std::vector<uint8_t> old = bytes;
    old.erase(old.begin() + 8, old.begin() + 12);
    CParticleEffect older;
    CDocumentVersionScope version(7);
    CMemFile file(old.data(), old.size());
    CArchive ar(&file, CArchive::load);
    older.Serialize(ar);
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    EXPECT_EQ(older.hideObject, 0);
    EXPECT_EQ(older.particlesInFront, 0);
}

TEST_F(ParticleEffectTime, AnUnknownPresetFailsTheStreamAndKeepsASet) {
    CMemFile out;
    CArchive store(&out, CArchive::store);
    store << int32_t(11) << int32_t(1) << int32_t(0) << int32_t(1) << uint32_t(0) << int32_t(0);
    std::vector<uint8_t> bytes = out.Detach();
    CParticleEffect effect;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    effect.Serialize(ar);
    EXPECT_TRUE(ar.IsBad());
    EXPECT_NE(ar.Error().find("11"), std::string::npos) << ar.Error();
    EXPECT_EQ(effect.GetParticleSet().GetPresetId(), kDefaultParticlePreset);
}

TEST_F(ParticleEffectTime, RegistersAsASpecialEffect) {
    const CEffectRegInfo* info = GetFormEffectRegistry().Find(kParticleEffectId);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "Particle");
    EXPECT_EQ(info->family, EEffectFamily::Special);
    EXPECT_EQ(CreateFormEffect(kParticleEffectId)->GetId(), kParticleEffectId);
}

} // namespace
