#include "effects/core/effect_keys.h"
#include "effects/core/no_effect.h"
#include "test_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// The least track that stores keys the way a figure's effect track does.
class CTrack {
public:
    explicit CTrack(CEffectParam& live) : m_live(live) {}

    // Timing keys: stored as they are, a key at the same frame replaced.
    void Lay(int32_t start, const CEffectTiming& timing) {
        LayEffectPresetKeys(m_live, start, timing, [this](int32_t f) { Put(f); });
    }
    // A key stored after an edit: replaces a key at the frame, else is kept
    // only when it changes the track.
    void Store(int32_t frame) {
        if (m_keys.count(frame) || EffectKeyChangesTrack(Refs(), m_live, frame))
            Put(frame);
    }
    void Evaluate(int32_t frame) { ApplyEffectKeysAt(Refs(), frame, m_live); }
    std::vector<CEffectKeyRef> Refs() const {
        std::vector<CEffectKeyRef> refs;
        for (const auto& [frame, key] : m_keys)
            refs.push_back({frame, key.get()});
        return refs;
    }
    std::vector<int32_t> Frames() const {
        std::vector<int32_t> frames;
        for (const auto& entry : m_keys)
            frames.push_back(entry.first);
        return frames;
    }
    const CEffectParam& At(int32_t frame) const { return *m_keys.at(frame); }

private:
    void Put(int32_t frame) {
        std::unique_ptr<CEffectParam> copy = m_live.CreateNew();
        copy->CopyFrom(m_live);
        m_keys[frame] = std::move(copy);
    }
    CEffectParam& m_live;
    std::map<int32_t, std::unique_ptr<CEffectParam>> m_keys;
};

CTestFormKey Key(float a, float b) {
    CTestFormKey k;
    k.a = a;
    k.b = b;
    return k;
}

TEST(EffectKeys, TimingLaysThePresetKeys) {
    struct Case {
        CEffectTiming timing;
        std::vector<int32_t> frames;
        std::vector<float> a; // the key's first value at each frame
    };
    // Presets: enter 0, leave 10, full 100.
    const Case cases[] = {
        {{0, 0, 0}, {20}, {0}},
        {{0, 5, 0}, {20, 25}, {0, 100}},
        {{3, 0, 0}, {20, 23}, {0, 100}},
        {{0, 0, 6}, {20, 26}, {0, 10}},
        {{3, 4, 5}, {20, 23, 27, 32}, {0, 100, 100, 10}},
        {{-3, 4, 0}, {20, 24}, {0, 100}},
    };
    for (const Case& c : cases) {
        CTestFormKey live;
        CTrack track(live);
        track.Lay(20, c.timing);
        ASSERT_EQ(track.Frames(), c.frames) << c.timing.in << c.timing.stay << c.timing.out;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_EQ(dynamic_cast<const CTestFormKey&>(track.At(c.frames[i])).a, c.a[i]);
    }
}

TEST(EffectKeys, TimingFramesStayInRange) {
    CTestFormKey live;
    std::vector<int32_t> frames;
    LayEffectPresetKeys(live, INT32_MAX - 2, CEffectTiming{5, 5, 5},
                        [&](int32_t f) { frames.push_back(f); });
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], INT32_MAX - 2);
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], INT32_MAX);
}

TEST(EffectKeys, ValueAtFrames) {
    const CTestFormKey k10 = Key(10, 100), k20 = Key(20, 300);
    const std::vector<CEffectKeyRef> keys = {{10, &k10}, {20, &k20}};
    struct Case {
        int32_t frame;
        float a;
        float b;
    };
    const Case cases[] = {
        {INT32_MIN, 10, 100}, {0, 10, 100},  {10, 10, 100},        {15, 15, 200},
        {12, 12, 140},        {20, 20, 300}, {INT32_MAX, 20, 300},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CEffectParam> v = EffectKeysValueAt(keys, c.frame);
        ASSERT_TRUE(v);
        const auto& k = dynamic_cast<const CTestFormKey&>(*v);
        EXPECT_FLOAT_EQ(k.a, c.a) << c.frame;
        EXPECT_FLOAT_EQ(k.b, c.b) << c.frame;
    }
    EXPECT_EQ(EffectKeysValueAt({}, 3), nullptr);
}

TEST(EffectKeys, EvaluationWithoutKeysKeepsTheLiveKey) {
    CTestFormKey live = Key(4, 5);
    ApplyEffectKeysAt({}, 7, live);
    EXPECT_EQ(live.a, 4);
    EXPECT_EQ(live.b, 5);
}

TEST(EffectKeys, StoringDropsKeysThatChangeNothing) {
    CTestFormKey live;
    CTrack track(live);
    live = Key(1, 1);
    track.Store(10); // into an empty track: always
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{10}));
    track.Store(30); // equal to the only key
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{10}));
    live = Key(3, 5);
    track.Store(20); // differs from the only key
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{10, 20}));
    live = Key(2, 3);
    track.Store(15); // the interpolation at 15
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{10, 20}));
    live = Key(3, 5);
    track.Store(25); // equal to the last key, after it
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{10, 20}));
    live = Key(2, 4);
    track.Store(15); // differs from the interpolation
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{10, 15, 20}));
    live = Key(9, 9);
    track.Store(15); // an occupied frame: replaced
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{10, 15, 20}));
    EXPECT_TRUE(track.At(15).IsEqual(Key(9, 9)));

    track.Evaluate(5);
    EXPECT_TRUE(live.IsEqual(Key(1, 1)));
    track.Evaluate(12);
    EXPECT_FLOAT_EQ(live.a, 1 + (9 - 1) * 0.4f);
}

TEST(EffectKeys, NoEffectKeyIsAlwaysEqualAndNeverChanges) {
    CNoEffectParam a, b, c;
    EXPECT_EQ(a.GetId(), -1);
    EXPECT_TRUE(a.IsEqual(b));
    a.Interpolate(b, c, 0.5f);
    a.SetPreset(kPresetFull);
    a.CopyFrom(Key(1, 2));
    EXPECT_EQ(a.GetId(), -1);
    EXPECT_FALSE(a.IsEqual(Key(1, 2)));
    EXPECT_EQ(a.CreateNew()->GetId(), -1);

    // A "No Form FX" installed with a stay time stores its two keys.
    CTrack track(a);
    track.Lay(0, CEffectTiming{0, 8, 0});
    EXPECT_EQ(track.Frames(), (std::vector<int32_t>{0, 8}));
}

} // namespace
