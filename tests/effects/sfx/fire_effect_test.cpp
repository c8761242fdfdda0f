// Flame emitters and the Fire effect: emission counts, ageing and sprite
// stages, the edge and outline sources, the key, the stream, and the same
// flames for a frame whatever order frames are asked in, and whatever
// pictures the figure showed before.
#include "builtins/builtins.h"
#include "effects/core/effect_registry.h"
#include "effects/sfx/fire_effect.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/argb_image.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A w x h picture: transparent, with an opaque block inside.
CArgbImage Picture(int w, int h, RECT block) {
    // The bounds are centred on the origin while Row and block count from the top left corner. A
    // 40 x 30 picture spans -20..20 by -15..15, which is why the emitters below get the offset
    // (-20, -15). Taking w - w / 2 for the right side keeps the full width when w is odd.
    CArgbImage image(RECT{-w / 2, -h / 2, w - w / 2, h - h / 2});
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool in =
                x >= block.left && x < block.right && y >= block.top && y < block.bottom;
            image.Row(y)[x] = in ? 0xFFFF8020u : 0u;
        }
    }
    // The block's right and bottom are exclusive, so RECT{10, 8, 30, 22} gives 20 x 14 opaque
    // pixels.
    return image;
}

TEST(FlameEmitter, EachFrameAddsOneToFiftyTwoAndNeverPassesTheMaximum) {
    const CArgbImage image = Picture(40, 30, RECT{10, 8, 30, 22});
    CEdgeFlameEmitter emitter;
    emitter.Init(image.Pixels(), 40, 30, CFPoint(-20, -15));
    ASSERT_TRUE(emitter.HasSources());
    CFlameSimulation sim;
    int total = 0;
    // One simulation is carried through all 60 frames, so the size check sees particles piling up
    // as well as dying, not just the first frame's output.
    for (int frame = 0; frame < 60; ++frame) {
        emitter.Update(sim, CTransform2D());
        // Made this frame: aged once, from 20 frames to 19. A draw that
        // falls on an empty cluster makes none.
        const auto made = std::count_if(sim.particles.begin(), sim.particles.end(),
                                        [](const CFlameParticle& p) { return p.life == 19; });
        EXPECT_LE(made, 52);
        EXPECT_LE(sim.particles.size(), 1024u);
        total += int(made);
    }
    // The checks in the loop are upper limits, which an emitter that makes nothing would also
    // meet. More than 180 particles over the run shows that it really burns.
    EXPECT_GT(total, 60 * 3);
}

TEST(FlameEmitter, AParticleLivesItsLifeInFramesAndChangesSpriteByAge) {
    const CArgbImage image = Picture(40, 30, RECT{10, 8, 30, 22});
    CEdgeFlameEmitter emitter;
    emitter.Init(image.Pixels(), 40, 30, CFPoint(-20, -15));
    // With a single particle, index 0 stays the same one for its whole life and can be followed
    // from frame to frame.
    emitter.maximum = 1; // one particle, made in the first frame
    CFlameSimulation sim;
    emitter.Update(sim, CTransform2D());
    ASSERT_EQ(sim.particles.size(), 1u);
    const CFPoint born = sim.particles[0].position;
    EXPECT_GE(sim.particles[0].sprite, 6) << "young: the bright set";
    EXPECT_LT(sim.particles[0].sprite, 12);
    // f = 1 / ((age - 0.5)^2 + 1) at age 1/20.
    EXPECT_FLOAT_EQ(sim.particles[0].alpha, 0.12f / (0.45f * 0.45f + 1));
    // The frame of birth counts as the first one shown. The loop allows up to 40, so a particle
    // that outlived its 20 frames, or a second one made in its place, would push the count past
    // the 20 expected below.
    int shown = 1;
    for (int frame = 1; frame < 40 && !sim.particles.empty(); ++frame) {
        emitter.Update(sim, CTransform2D());
        if (sim.particles.empty())
            break;
        ++shown;
        // Age grows by 1/20 a frame, so the first age above 2/3 is 14/20, in the fourteenth frame
        // shown.
        if (sim.particles[0].age > 2.0f / 3) {
            EXPECT_GE(sim.particles[0].sprite, 12);
        }
        if (shown == 2) {
            EXPECT_FALSE(sim.particles[0].position == born) << "moves from its second frame";
        }
    }
    EXPECT_EQ(shown, 20);
}

TEST(FlameEmitter, AUniformPictureBurnsAlongItsBorderAndClustersAreStable) {
    std::vector<uint32_t> flat(size_t(30 * 20), 0xFF336699u);
    CEdgeFlameEmitter a, b;
    a.Init(flat.data(), 30, 20, CFPoint(0, 0));
    b.Init(flat.data(), 30, 20, CFPoint(0, 0));
    // The border of a 30 x 20 picture has only 96 distinct pixels. The expected 100 is 2 * (30 +
    // 20), which fits each corner being listed once for either side it belongs to.
    EXPECT_EQ(a.edgePoints.size(), 100u);
    for (const POINT& p : a.edgePoints)
        EXPECT_TRUE(p.x == 0 || p.y == 0 || p.x == 29 || p.y == 19) << p.x << ", " << p.y;
    EXPECT_EQ(a.clusterCount, 81);
    ASSERT_EQ(a.clusters.size(), b.clusters.size());
    // The points are compared in order, not as sets: two emitters set up from the same pixels must
    // agree on the order inside each cluster too. The size check before this keeps the index valid
    // for both.
    for (size_t i = 0; i < a.clusters.size(); ++i)
        EXPECT_TRUE(std::equal(a.clusters[i].begin(), a.clusters[i].end(), b.clusters[i].begin(),
                               b.clusters[i].end(), [](POINT p, POINT q) { return p == q; }))
            << "cluster " << i;
}

TEST(FlameEmitter, TheOutlineEmitterSamplesTheTracedOutlineWithOutwardNormals) {
    const CArgbImage image = Picture(40, 30, RECT{10, 10, 30, 20});
    COutlineFlameEmitter emitter;
    // The block is 20 x 10 pixels, so its outline is 2 * (20 + 10) = 60 long, and its centre is at
    // (20, 15).
    emitter.Init(image.Pixels(), 40, 30, CFPoint(0, 0));
    // About one sample a pixel of the 60-pixel outline.
    EXPECT_GT(emitter.samples.size(), 45u);
    EXPECT_LT(emitter.samples.size(), 75u);
    for (const auto& s : emitter.samples) {
        // For a convex block a normal points outward when its dot product with the direction from
        // the centre is positive. This shortcut would not hold for a shape with hollows.
        const CFPoint out = s.position - CFPoint(20, 15);
        EXPECT_GT(out.x * s.normal.x + out.y * s.normal.y, 0.0f)
            << s.position.x << ", " << s.position.y;
    }
    // The 3 x 3 mask is solid but for its middle cell, the smallest shape with a hole.
    const std::vector<std::vector<POINT>> holes =
        TraceFlameMaskContours({255, 255, 255, 255, 0, 255, 255, 255, 255}, 3, 3);
    EXPECT_EQ(holes.size(), 2u) << "the outer edge and the hole";
}

TEST(FlameEmitter, ShadingMakesGreySmokeWithTheVapourFlag) {
    std::vector<uint32_t> pixels = CFlameEmitter::SpritePixels(8);
    std::vector<uint32_t> smoke = pixels;
    // ShadeSprite works in place, so the smoke copy has to be taken before this call.
    CFlameEmitter::ShadeSprite(pixels, 64, false);
    CFlameEmitter::ShadeSprite(smoke, 64, true);
    // Row 48, column 32 of the 64 x 64 sprite: on the middle column, below the centre. For a
    // brightness b between 0 and 1, b^4 is less than b^3, so smoke has the lower alpha there.
    const uint32_t centre = pixels[size_t(48 * 64 + 32)];
    const uint32_t grey = smoke[size_t(48 * 64 + 32)];
    EXPECT_GT(centre >> 24, grey >> 24) << "b^3 against b^4";
    EXPECT_EQ((grey >> 16) & 0xFF, grey & 0xFF);
    EXPECT_EQ(pixels[0] >> 24, 0u) << "the corners fade out";
}

// The built-in effects are registered before each test, as the registry lookup of Fire needs them.
// Tests of one process share the registry, so RegisterBuiltins has to bear being called
// repeatedly.
class FireEffect : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

TEST_F(FireEffect, KeyInterpolatesStoresAndTakesPresets) {
    CFireParam a, b, mid;
    b.number = 2000;
    b.wind = CFPoint(45, 10);
    b.alpha = 55;
    // Key a keeps its defaults, and the expected values follow from them: 1024 + (2000 - 1024) / 4
    // = 1268, 15 + (45 - 15) / 4 = 22.5 for the wind, and 15 + (55 - 15) / 4 = 25 for Alpha.
    mid.Interpolate(a, b, 0.25f);
    EXPECT_EQ(mid.number, 1268);
    EXPECT_FLOAT_EQ(mid.wind.x, 22.5f);
    EXPECT_FLOAT_EQ(mid.alpha, 25.0f);
    EXPECT_FALSE(mid.IsEqual(a));
    mid.SetPreset(kPresetEnter);
    EXPECT_EQ(mid.alpha, 0);
    mid.SetPreset(kPresetFull);
    EXPECT_EQ(mid.alpha, 15);

    const std::vector<uint8_t> bytes = StoreToBytes(b);
    ASSERT_EQ(bytes.size(), 28u);
    CFireParam old;
    // 33 is neither the default 15 nor the stored 55, so a load that reset Alpha or read it anyway
    // would show.
    old.alpha = 33;
    // The scope must be alive while Serialize runs, since the version decides which fields are
    // read. The file below is cut to 24 of the 28 bytes: Alpha is the last four.
    CDocumentVersionScope version(39);
    CMemFile file(bytes.data(), 24);
    CArchive ar(&file, CArchive::load);
    old.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    EXPECT_EQ(old.alpha, 33) << "version 39 has no Alpha";
    EXPECT_EQ(old.number, 2000);
}

TEST_F(FireEffect, StreamKeepsTheOptionsButNotMixAdd) {
    CFireEffect fire;
    fire.mixAdd = 1;
    fire.emitFire = 1;
    fire.vaper = 1;
    fire.emitSourceCount = 12;
    fire.GetParamKey()->SetPreset(kPresetEnter);
    const std::vector<uint8_t> bytes = StoreToBytes(fire);
    // 16 bytes of the effect's own options, then the 28 bytes of its key.
    ASSERT_EQ(bytes.size(), 16u + 28u);
    CFireEffect loaded;
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    loaded.Serialize(ar);
    ASSERT_TRUE(ar.IsOk());
    EXPECT_EQ(loaded.mixAdd, 0);
    EXPECT_EQ(loaded.emitFire, 1);
    EXPECT_EQ(loaded.vaper, 1);
    EXPECT_EQ(loaded.emitSourceCount, 12);
    // The first effect has mixAdd 1 and the loaded one 0, so equal bytes also show that the option
    // leaves no trace in the stream.
    EXPECT_EQ(StoreToBytes(loaded), bytes);
    const CEffectRegInfo* info = GetFormEffectRegistry().Find(kFireEffectId);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "Fire");
    EXPECT_EQ(info->family, EEffectFamily::Special);
}

// A copy of the particles' raw memory, so that a state can be kept while the effect moves on and
// then be compared bit for bit. CFlameParticle must stay trivially copyable and free of pointers
// for this to mean anything. The empty case is skipped because data() may then be null.
std::vector<uint8_t> Bytes(const CFlameSimulation& s) {
    std::vector<uint8_t> out(s.particles.size() * sizeof(CFlameParticle));
    if (!out.empty())
        std::memcpy(out.data(), s.particles.data(), out.size());
    return out;
}

TEST_F(FireEffect, FramesAloneEqualAFullRunWithTheKeyOfEachFrame) {
    const CArgbImage image = Picture(40, 30, RECT{10, 8, 30, 22});
    auto make = [&] {
        auto fire = std::make_unique<CFireEffect>();
        fire->SetSourceImage(const_cast<CArgbImage*>(&image));
        // The timeline callback lives inside the effect, so it holds a plain pointer. That stays
        // valid when the unique_ptr is returned, as the object itself does not move.
        CFireEffect* raw = fire.get();
        // The key's Number and the position run with the frame.
        fire->SetTimeline(5, [raw](int frame) {
            // The callback writes into the live key: number is 100 at frame 5 and 500 at frame 45.
            // A replay therefore has to call it for every frame it simulates.
            static_cast<CFireParam*>(raw->GetParamKey())->number = 50 + 10 * frame;
            CTransform2D t;
            t.position = CFPoint(float(2 * frame), 0);
            return t;
        });
        return fire;
    };
    auto run = make();
    std::vector<std::vector<uint8_t>> full;
    for (int frame = 0; frame <= 45; ++frame)
        full.push_back(Bytes(run->AdvanceTo(frame)));
    EXPECT_TRUE(full[4].empty()) << "before the figure's first frame";
    EXPECT_FALSE(full[45].empty());
    auto alone = make();
    // This effect is first asked for frame 40 and has to work through the frames from 5 on by
    // itself; the following ones continue from there.
    for (int frame = 40; frame <= 45; ++frame)
        EXPECT_EQ(Bytes(alone->AdvanceTo(frame)), full[size_t(frame)]) << "frame " << frame;
    // The run stands at frame 45, so this steps back twice and then jumps forward over 32 frames.
    for (int frame : {41, 12, 45})
        EXPECT_EQ(Bytes(run->AdvanceTo(frame)), full[size_t(frame)]) << "frame " << frame;
    // Replaying to frame 30 goes through the callback, which would leave 350 in the key. The value
    // set by the caller must be restored afterwards.
    static_cast<CFireParam*>(run->GetParamKey())->number = 7;
    run->AdvanceTo(30);
    EXPECT_EQ(static_cast<CFireParam*>(run->GetParamKey())->number, 7)
        << "the replay gives the shown frame's key back";
}

// A picture that changes from frame to frame (a Movie figure's, a group's):
// a frame's flames come from the picture it shows, whatever frames were
// drawn before, and the edge sources move with the block.
TEST_F(FireEffect, APictureThatChangesGivesTheSameFlamesAloneAndInARun) {
    CArgbImage image = Picture(40, 30, RECT{0, 0, 1, 1});
    // The effect holds the address of image, so assigning to it changes what the effect sees. The
    // block's left edge goes from 2 to 21 and starts again every 20 frames; at 21 it ends at 33,
    // still inside the 40 columns.
    auto show = [&image](int frame) {
        const int left = 2 + (frame % 20);
        image = Picture(40, 30, RECT{left, 6, left + 12, 20});
    };
    auto make = [&] {
        auto fire = std::make_unique<CFireEffect>();
        fire->SetSourceImage(&image);
        // The transform is constant, which leaves the picture as the only thing that differs
        // between frames.
        fire->SetTimeline(5, [](int) { return CTransform2D(); });
        return fire;
    };
    // The cases are a frame asked for first, a step back from 40 to 12, and a jump ahead from 11
    // to 30. Frames 10 and 30 show the same picture, as 10 and 30 agree modulo 20, with another
    // one shown between them.
    const struct {
        std::vector<int> before;
        int frame;
    } cases[] = {{{}, 30}, {{}, 12}, {{40}, 12}, {{10, 11}, 30}};
    auto run = make();
    std::vector<std::vector<uint8_t>> full;
    for (int frame = 0; frame <= 40; ++frame) {
        // The picture has to be in place before AdvanceTo, which reads it for the frame.
        show(frame);
        full.push_back(Bytes(run->AdvanceTo(frame)));
    }
    for (const auto& c : cases) {
        auto alone = make();
        for (int frame : c.before) {
            show(frame);
            alone->AdvanceTo(frame);
        }
        show(c.frame);
        // The expected flames come from a run that was shown a picture for every frame, while this
        // effect has seen only those of its case. They can agree only if the result does not
        // depend on the pictures seen earlier.
        EXPECT_EQ(Bytes(alone->AdvanceTo(c.frame)), full[size_t(c.frame)])
            << "frame " << c.frame << " after " << c.before.size() << " others";
    }
}

} // namespace
