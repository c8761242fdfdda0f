// Particle emitters: the emission rate, the start values and shapes, the
// per-frame update and its over-life channels, with worked values.
#include "effects/sfx/particle_emitter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using C = EParticleChannel;

void Set(CParticleEmitter& e, C channel, float value) {
    e.Channel(channel).curve.SetPoints({CFPoint(0, value)});
}

// One step as the Particle effect runs it: emit, then update the living
// from the head and remove the dead.
struct CRun {
    std::vector<CParticleEmitter> emitters{1};
    CParticleParams params;
    CParticleList list;
    // The fixed seed makes each run draw the same numbers, so a bound on random values either
    // holds on every run or fails on every run.
    CRandomGenerator random{7};
    std::vector<CPathSegment> path;

    // params keeps pointers to this object's own emitters and path. A copied CRun would still
    // point into the one it was copied from, so build each run in place.
    CRun() {
        params.emitters = &emitters;
        params.path = &path;
        params.rect = RECT{-20, -10, 20, 10};
    }
    // Returns how many particles Emit added, counted before the removal below. A particle that is
    // born and removed in the same step therefore still counts as made.
    int Step(float t = 0.5f) {
        const size_t before = list.particles.size();
        params.Emit(list, t, 100, random);
        const int made = int(list.particles.size() - before);
        std::vector<CParticle> kept;
        // Runs from the back, where the newest particles are, and puts each survivor at the front
        // of kept, so the list keeps its order. UpdateParticle is handed the shared generator, so
        // another visiting order could change the results.
        for (size_t i = list.particles.size(); i-- > 0;) {
            CParticle p = list.particles[i];
            // Life is tested before the update: a life of 0.5 still gets one update, a life of 0
            // gets none.
            if (p.life > 0) {
                UpdateParticle(p, emitters[size_t(p.emitterIndex)], params.tintColour, random);
                kept.insert(kept.begin(), p);
            } else {
                // The count per emitter has to fall with each removal, or it would no longer match
                // the list.
                --list.live[size_t(p.emitterIndex)];
            }
        }
        list.particles = kept;
        return made;
    }
};

TEST(ParticleEmitter, PopulationClimbsTowardsNumberAndNeverPassesIt) {
    CRun run; // Number 10, life 20: half a particle per frame
    int most = 0;
    for (int frame = 0; frame < 200; ++frame) {
        const int made = run.Step();
        EXPECT_LE(made, 1);
        EXPECT_LE(run.list.particles.size(), 10u) << "frame " << frame;
        EXPECT_EQ(run.list.live[0], int(run.list.particles.size()));
        most = std::max(most, int(run.list.particles.size()));
    }
    // The upper limit alone would also hold for an emitter that made nothing; reaching 8 of 10
    // shows that the population really climbs.
    EXPECT_GE(most, 8);
}

TEST(ParticleEmitter, LifeBelowOneEmitsTheWholeNumberAtOnce) {
    CRun run;
    // The plain rate would be 10 / 0.5 = 20 a frame, yet the expected count is Number itself, 10.
    // Later tests use this life to get a full batch in one step.
    Set(run.emitters[0], C::Life, 0.5f);
    EXPECT_EQ(run.Step(), 10);
}

TEST(ParticleEmitter, AParticleOfLifeZeroIsRemovedWithoutAnUpdate) {
    CRun run;
    Set(run.emitters[0], C::Life, 0);
    run.Step();
    EXPECT_TRUE(run.list.particles.empty());
    EXPECT_EQ(run.list.live[0], 0);
}

TEST(ParticleEmitter, ASingleEmitterKeepsExactlyOneParticle) {
    CRun run;
    run.emitters[0].single = 1;
    Set(run.emitters[0], C::Life, 3);
    std::vector<size_t> counts;
    for (int frame = 0; frame < 9; ++frame) {
        // With life 3 the updates fall in steps 1 to 3. In step 4 Emit runs while the spent
        // particle is still listed, so nothing is born and the removal leaves 0; step 5 fills the
        // place.
        run.Step();
        counts.push_back(run.list.particles.size());
    }
    // Born, lives three updates, is removed in the fourth step; the next is
    // born in the step after.
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 1, 0, 1, 1, 1, 0, 1}));
}

TEST(ParticleEmitter, DefaultCurvesKeepSizeAndAlphaAndMoveAtOneTwentiethOfTheStartSpeed) {
    CRun run;
    Set(run.emitters[0], C::Life, 0.5f);
    run.Step();
    ASSERT_FALSE(run.list.particles.empty());
    // Step has already updated this particle once, so the values below are those after its first
    // update, not the raw start values.
    const CParticle born = run.list.particles.back();
    EXPECT_EQ(born.position, born.spawnPosition) << "no move in the frame of birth";
    EXPECT_FLOAT_EQ(born.halfWidth, 5.0f);
    EXPECT_FLOAT_EQ(born.alpha, 1.0f);
    // The direction is random, so only the length of the velocity can be compared.
    EXPECT_NEAR(std::hypot(born.initialVelocity.x, born.initialVelocity.y), 30.0f, 1e-3f);
    // Velocity over life 50 x 0.001, plus the weight's constant offset (0).
    EXPECT_NEAR(std::hypot(born.velocity.x, born.velocity.y), 1.5f, 1e-4f);
}

TEST(ParticleEmitter, DefaultGradientTurnsFromBlueToCyanOverLife) {
    CRun run;
    run.emitters[0].single = 1;
    Set(run.emitters[0], C::Life, 10);
    run.Step();
    const CParticle first = run.list.particles.back();
    EXPECT_EQ(first.blue, 1.0f);
    EXPECT_EQ(first.red, 0.0f);
    // Nine more steps make ten updates in all, at f = 0, 0.1 and so on up to 0.9. An eleventh step
    // would remove the particle and leave back() without an element.
    for (int i = 0; i < 9; ++i)
        run.Step();
    const CParticle last = run.list.particles.back(); // f = 0.9 at its last update
    EXPECT_EQ(last.red, 0.0f);
    EXPECT_EQ(last.green, 1.0f);
    EXPECT_EQ(last.blue, 1.0f);
    // This is a default fill of its own, not the emitter's gradient. 7F and 80 add up to FF, so
    // the exact value also pins which channel rounds down.
    EXPECT_EQ(GetGradientColorAt(CGradientFill(), 0.375f), 0xFF7F8000u);
}

TEST(ParticleEmitter, VariationSpreadsBelowTheBaseValue) {
    CRun run;
    Set(run.emitters[0], C::Life, 0.5f);
    // Many particles are needed for the lower bound: if speeds were spread evenly from 0 to 30,
    // one in ten would fall below 3, and 400 draws would hardly miss them all.
    Set(run.emitters[0], C::Number, 400);
    Set(run.emitters[0], C::VelocityVariation, 100);
    run.Step();
    float low = 1e9f, high = 0;
    for (const CParticle& p : run.list.particles) {
        const float speed = std::hypot(p.initialVelocity.x, p.initialVelocity.y);
        low = std::min(low, speed);
        high = std::max(high, speed);
    }
    EXPECT_LE(high, 30.0f + 1e-3f);
    EXPECT_LT(low, 3.0f);
}

TEST(ParticleEmitter, ShapesStartParticlesInsideTheirAreaThroughTheObjectMatrix) {
    struct {
        int32_t shape;
        float left, top, right, bottom; // before the transform's offset (100, 50)
    } cases[] = {{kEmitPoint, 0, 0, 0, 0},
                 {kEmitLine, -20, 0, 20, 0},
                 {kEmitRectangle, -20, -10, 20, 10},
                 {kEmitEllipse, -20, -10, 20, 10},
                 {kEmitFigure, 0, 0, 0, 0}}; // no outline: the centre
    for (const auto& c : cases) {
        CRun run;
        run.params.shape = c.shape;
        run.params.transform.position = CFPoint(100, 50);
        Set(run.emitters[0], C::Life, 0.5f);
        Set(run.emitters[0], C::Number, 200);
        // Emit is called without the update, since only the start positions matter here.
        run.params.Emit(run.list, 0.5f, 100, run.random);
        // Without this check an empty list would pass the loop below.
        ASSERT_EQ(run.list.particles.size(), 200u);
        for (const CParticle& p : run.list.particles) {
            // Taking the offset off again brings the point back to the coordinates of the table
            // above.
            const CFPoint q = p.spawnPosition - CFPoint(100, 50);
            EXPECT_GE(q.x, c.left - 1e-3f) << c.shape;
            EXPECT_LE(q.x, c.right + 1e-3f) << c.shape;
            EXPECT_GE(q.y, c.top - 1e-3f) << c.shape;
            EXPECT_LE(q.y, c.bottom + 1e-3f) << c.shape;
        }
    }
}

TEST(ParticleEmitter, FigureShapeStartsOnTheOutlineAndCopesWithRowsOfNoLength) {
    CRun run;
    run.params.shape = kEmitFigure;
    // A row of no length between two rows along y = 0 and x = 10.
    run.path = {{0, 10, {0, 0}, {10, 0}}, {10, 10, {10, 0}, {10, 0}}, {10, 20, {10, 0}, {10, 10}}};
    Set(run.emitters[0], C::Life, 0.5f);
    Set(run.emitters[0], C::Number, 300);
    run.params.Emit(run.list, 0.5f, 100, run.random);
    for (const CParticle& p : run.list.particles) {
        const CFPoint& q = p.spawnPosition;
        // Dividing by the length of the middle row would give NaN or infinity, which this catches
        // before the place is compared.
        ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y));
        EXPECT_TRUE((std::fabs(q.y) < 1e-4f && q.x >= 0 && q.x <= 10) ||
                    (std::fabs(q.x - 10) < 1e-4f && q.y >= 0 && q.y <= 10))
            << q.x << ", " << q.y;
    }
}

TEST(ParticleEmitter, CountsFromDamagedCurvesAreCappedOrIgnored) {
    CRun huge;
    Set(huge.emitters[0], C::Number, 1e30f);
    Set(huge.emitters[0], C::Life, 0.5f);
    // 1e30 is far beyond any int, so converting it uncapped would be undefined. Step is avoided
    // because its insertion at the front takes quadratic time on a list this long.
    huge.params.Emit(huge.list, 0.5f, 100, huge.random);
    EXPECT_EQ(huge.list.particles.size(), CParticleParams::kMaxParticles);

    CRun broken;
    // NaN makes every ordered comparison false, so a plain range check can let it through; the
    // expected result is that no particle remains.
    Set(broken.emitters[0], C::Number, NAN);
    Set(broken.emitters[0], C::Life, NAN);
    broken.Step();
    EXPECT_TRUE(broken.list.particles.empty());
}

} // namespace
