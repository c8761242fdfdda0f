// The keys, presets, steps, streams and registrations of the 2-D form
// effects.
#include "builtins/builtins.h"
#include "effects/block_scale_form.h"
#include "effects/circle_form.h"
#include "effects/core/effect_keys.h"
#include "effects/core/effect_registry.h"
#include "effects/fly_effect.h"
#include "effects/lens_grid.h"
#include "effects/librate_form.h"
#include "effects/skew_effect.h"
#include "effects/twirl_effect.h"
#include "foundation/io/archive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// Checks the stored form, key values and registration of nine 2-D form effects without drawing
// anything. A table of expected traits drives the fixture tests, which create each effect through
// the registry, so the built-ins must be registered first; the plain tests build effects and keys
// directly. Effects and keys pass through in-memory archives, and the resulting bytes are compared
// with hand-assembled ones or stored again after loading. The last test follows a key whose stream
// carried a foreign id through a whole key record.
struct CMember {
    int id;
    const char* name;
    // True for a key that compares its value with a small tolerance and also writes a four-byte id
    // ahead of it, which the preset test has to skip.
    bool tolerant;
    bool grows; // grow presets (else shrink, or Skew's own)
    // For Twirl this is 12: four bytes of maximum angle, four of key id and four of key value. Fly
    // has no key id, so its direction and value make 8.
    size_t streamBytes;
};

// Every member: its id, display name, key kind, preset table and the size
// of what the effect writes after its id.
const CMember kMembers[] = {
    {3008, "BlockScale Form", false, true, 4},
    {20, "Fly", false, false, 8},
    {204, "Twirl", true, false, 12},
    {3007, "Circle Form", false, false, 4},
    {3010, "Rotate Circle", false, false, 4},
    {1200, "Sphere Wave", true, false, 8},
    {1201, "Scale Len", true, false, 8},
    {3009, "Librate Form", false, false, 4},
    {36, "Skew", false, false, 8},
};

// The effect's own id is not in these bytes, so whoever reads them back must know it already, as
// Load does through its id argument.
std::vector<uint8_t> Store(CFormEffect& effect) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    effect.Serialize(ar);
    return file.Bytes();
}

// The id picks the class and the same archive then feeds Serialize, so the order of the two calls
// matters. The caller receives the count of unread bytes through left, which must not be null;
// zero shows that reading consumed exactly what was stored.
std::unique_ptr<CFormEffect> Load(int id, const std::vector<uint8_t>& bytes, size_t* left) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CFormEffect> effect = CreateFormEffectForLoad(id, ar);
    effect->Serialize(ar);
    EXPECT_TRUE(ar.IsOk()) << id;
    *left = size_t(ar.BytesLeft());
    return effect;
}

// Copies the float's bit pattern in the machine's own byte order, so expected streams can be put
// together without going through the archive under test.
std::vector<uint8_t> FloatBytes(float v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

std::vector<uint8_t> IntBytes(int32_t v) {
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// Keeps the order of the parts, which is the order of the fields in the stream.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Needed by tests that look effects up by id. Tests that name the effect or key class themselves
// use a plain TEST instead.
class FormFamily : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
};

} // namespace

TEST_F(FormFamily, EveryMemberRegistersItsNameFamilyAndKey) {
    for (const CMember& m : kMembers) {
        const CEffectRegInfo* info = GetFormEffectRegistry().Find(m.id);
        ASSERT_NE(info, nullptr) << m.name;
        EXPECT_EQ(info->name, m.name);
        EXPECT_EQ(info->family, EEffectFamily::Form2D) << m.name;
        const std::unique_ptr<CFormEffect> effect = CreateFormEffect(m.id);
        EXPECT_EQ(effect->GetId(), m.id);
        EXPECT_EQ(effect->GetName(), m.name);
        EXPECT_EQ(effect->IsStayOnly(), 0) << m.name;
        // The registry's key factory and the key inside a fresh effect must agree in id and value,
        // and a key made by CreateNew must start out equal too.
        const std::unique_ptr<CEffectParam> key = info->createKey();
        EXPECT_EQ(key->GetId(), m.id) << m.name;
        EXPECT_EQ(key->IsEqual(*effect->GetParamKey()), 1) << m.name;
        EXPECT_EQ(key->CreateNew()->IsEqual(*key), 1) << m.name;
    }
}

TEST_F(FormFamily, InstallingWithPhasesLaysThePresetTable) {
    const CEffectTiming timing{10, 20, 10};
    for (const CMember& m : kMembers) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(m.id);
        CEffectParam& live = *effect->GetParamKey();
        std::vector<int32_t> frames;
        std::vector<std::string> values;
        // The callback runs once per laid key, while the live key holds that frame's values, so it
        // must be serialized here rather than after the call.
        LayEffectPresetKeys(live, 5, timing, [&](int32_t frame) {
            frames.push_back(frame);
            CMemFile file;
            CArchive ar(&file, CArchive::store);
            live.Serialize(ar);
            std::vector<uint8_t> b = file.Bytes();
            std::string text;
            // The condition groups as (size >= 8 and tolerant) ? 4 : 0. A tolerant key's leading
            // id is skipped, while Skew, also 8 bytes but not tolerant, starts at 0 and yields
            // both of its floats.
            for (size_t i = b.size() >= 8 && m.tolerant ? 4 : 0; i + 4 <= b.size(); i += 4) {
                float v;
                std::memcpy(&v, &b[i], 4);
                text += std::to_string(int(v)) + " ";
            }
            values.push_back(text);
        });
        // The phases add up from the start frame 5: 5 + 10 = 15 ends the entry, 15 + 20 = 35 ends
        // the stay, and 35 + 10 = 45 ends the exit.
        EXPECT_EQ(frames, (std::vector<int32_t>{5, 15, 35, 45})) << m.name;
        std::vector<std::string> expected;
        // Skew goes through zero to the opposite sign, so it leaves on the other side from where
        // it entered. The single-value members return to the value they began with.
        if (m.id == 36)
            expected = {"-80 -80 ", "0 0 ", "0 0 ", "80 80 "};
        else if (m.grows)
            expected = {"0 ", "100 ", "100 ", "0 "};
        else
            expected = {"100 ", "0 ", "0 ", "100 "};
        EXPECT_EQ(values, expected) << m.name;
        // Another kind leaves the key as it is.
        live.SetPreset(kPresetLeave);
        // CreateNew gives a fresh key, not a copy, so CopyFrom is needed to make the snapshot that
        // the unknown preset kind 7 is checked against.
        const std::unique_ptr<CEffectParam> before = live.CreateNew();
        before->CopyFrom(live);
        live.SetPreset(7);
        EXPECT_EQ(live.IsEqual(*before), 1) << m.name;
    }
}

TEST(FormFamilyKeys, TolerantKeysMatchWithinATenThousandth) {
    struct Case {
        float a, b;
        int exact, tolerant;
    };
    // Floats near 50 lie about 0.000004 apart, so 50.00005 stays distinct from 50 and fails the
    // exact match while passing the tolerant one. A difference of 0.001 is ten times the tolerance
    // and fails both.
    const Case cases[] = {{50.00005f, 50.0f, 0, 1}, {50.0f, 50.0f, 1, 1}, {50.001f, 50.0f, 0, 0}};
    for (const Case& c : cases) {
        CFlyParam exactA, exactB;
        exactA.value = c.a;
        exactB.value = c.b;
        CTwirlParam tolerantA, tolerantB;
        tolerantA.value = c.a;
        tolerantB.value = c.b;
        EXPECT_EQ(exactA.IsEqual(exactB), c.exact) << c.a;
        EXPECT_EQ(tolerantA.IsEqual(tolerantB), c.tolerant) << c.a;
    }
    // Keys of different members never match, whatever their values.
    CSphereWaveParam sphere;
    CScaleLenParam lens;
    EXPECT_EQ(sphere.IsEqual(lens), 0);
}

TEST(FormFamilyKeys, InterpolationIsLinearAndCopyingKeepsTheStoredId) {
    CTwirlParam a, b, mid;
    a.value = 10;
    b.value = 30;
    // 10 + (30 - 10) * 0.25 = 15.
    mid.Interpolate(a, b, 0.25f);
    EXPECT_FLOAT_EQ(mid.value, 15);
    // A tolerant key takes its id from the stream and keeps it through copies.
    const std::vector<uint8_t> bytes = Concat({IntBytes(999), FloatBytes(42)});
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CTwirlParam read;
    read.Serialize(ar);
    EXPECT_EQ(read.GetId(), 999);
    EXPECT_FLOAT_EQ(read.value, 42);
    // Only the value is taken over: 42 becomes 10, but the id 999 read from the stream stays.
    read.CopyFrom(a);
    EXPECT_EQ(read.GetId(), 999);
    EXPECT_FLOAT_EQ(read.value, 10);

    CSkewParam s0, s1, skew;
    s1.skew = CFPoint(100, -40);
    // Each axis is interpolated by itself from the default key's zero: 100 * 0.5 = 50 and -40 *
    // 0.5 = -20.
    skew.Interpolate(s0, s1, 0.5f);
    EXPECT_FLOAT_EQ(skew.skew.x, 50);
    EXPECT_FLOAT_EQ(skew.skew.y, -20);
}

TEST(FormFamilyKeys, StepsRunThroughOneHundredBackToZero) {
    CFlyEffect wrap;
    CTwirlEffect hold;
    wrap.Key().value = 99;
    hold.Key().value = 99;
    std::vector<float> wrapped, held;
    for (int i = 0; i < 3; ++i) {
        wrap.Step();
        hold.Step();
        wrapped.push_back(wrap.Key().value);
        held.push_back(hold.Key().value);
    }
    // From 99 the value reaches 100 and stands there for one step before it restarts at 0, so the
    // end position is not skipped.
    EXPECT_EQ(wrapped, (std::vector<float>{100, 0, 1}));
    EXPECT_EQ(held, (std::vector<float>{100, 0, 1}));
    // Only the first kind marks the effect for a new mesh.
    EXPECT_EQ(wrap.IsModified(), 1);
    EXPECT_EQ(hold.IsModified(), 0);
    // A value from a stream beyond 100 falls back to 0 in one step.
    hold.Key().value = 250;
    hold.Step();
    EXPECT_EQ(hold.Key().value, 0);
}

TEST_F(FormFamily, StreamsHoldTheStoredFieldsAndResetTheOthers) {
    for (const CMember& m : kMembers) {
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(m.id);
        effect->GetParamKey()->SetPreset(kPresetEnter);
        // These fields get values unlike their defaults, so that after loading a stored field can
        // be told from a reset one. Each cast gives null for the other members, so a branch
        // touches only its own effect.
        if (auto* block = dynamic_cast<CBlockScaleFormEffect*>(effect.get()))
            block->horizonCount = block->verticalCount = 9;
        if (auto* fly = dynamic_cast<CFlyEffect*>(effect.get())) {
            fly->direction = kFlyTopBottomCurtain;
            fly->stripCount = 40;
        }
        if (auto* twirl = dynamic_cast<CTwirlEffect*>(effect.get()))
            twirl->maxAngle = 90;
        if (auto* rotate = dynamic_cast<CRotateCircleEffect*>(effect.get()))
            rotate->radius = 300;
        if (auto* librate = dynamic_cast<CLibrateFormEffect*>(effect.get()))
            librate->wave.strength = librate->wave.frequency = librate->wave.velocity = 50;

        const std::vector<uint8_t> bytes = Store(*effect);
        EXPECT_EQ(bytes.size(), m.streamBytes) << m.name;
        // Starts at a nonzero value, so the check for zero below passes only if Load has written
        // the count.
        size_t left = 1;
        const std::unique_ptr<CFormEffect> loaded = Load(m.id, bytes, &left);
        EXPECT_EQ(left, 0u) << m.name;
        EXPECT_EQ(loaded->GetParamKey()->IsEqual(*effect->GetParamKey()), 1) << m.name;
        // Storing the loaded effect again must give the same bytes, which also covers stored
        // fields not checked by name below.
        EXPECT_EQ(Store(*loaded), bytes) << m.name;

        if (auto* block = dynamic_cast<CBlockScaleFormEffect*>(loaded.get())) {
            // The 9 set above is not in the four-byte stream, which holds the key value alone, so
            // loading leaves the count at 4.
            EXPECT_EQ(block->horizonCount, 4);
            EXPECT_EQ(block->verticalCount, 4);
        }
        if (auto* fly = dynamic_cast<CFlyEffect*>(loaded.get())) {
            EXPECT_EQ(fly->direction, kFlyTopBottomCurtain);
            // Fly stores its direction but not its strip count, so 40 comes back as 120.
            EXPECT_EQ(fly->stripCount, 120);
        }
        if (auto* twirl = dynamic_cast<CTwirlEffect*>(loaded.get())) {
            EXPECT_EQ(twirl->maxAngle, 90);
        }
        if (auto* rotate = dynamic_cast<CRotateCircleEffect*>(loaded.get())) {
            EXPECT_EQ(rotate->radius, 10);
        }
        if (auto* librate = dynamic_cast<CLibrateFormEffect*>(loaded.get())) {
            EXPECT_TRUE(librate->wave == CLibrateFormEffect::DefaultWave());
        }
    }
}

TEST(FormFamilyStreams, LayoutsByteForByte) {
    CTwirlEffect twirl;
    twirl.maxAngle = 90;
    twirl.Key().value = 12.5f;
    // The effect's own field comes first, then the key with its id and value. Swapping them would
    // keep the length of 12 bytes, so the size check alone would not notice.
    EXPECT_EQ(Store(twirl), Concat({FloatBytes(90), IntBytes(204), FloatBytes(12.5f)}));
    CFlyEffect fly;
    fly.direction = 11;
    fly.Key().value = 30;
    EXPECT_EQ(Store(fly), Concat({IntBytes(11), FloatBytes(30)}));
    CSkewEffect skew;
    skew.Key().skew = CFPoint(-3, 7);
    EXPECT_EQ(Store(skew), Concat({FloatBytes(-3), FloatBytes(7)}));
    CSphereWaveEffect sphere;
    // Nothing is set here, so this also pins the default key value of 4.
    EXPECT_EQ(Store(sphere), Concat({IntBytes(1200), FloatBytes(4)}));
    CBlockScaleFormEffect block;
    block.Key().value = 60;
    EXPECT_EQ(Store(block), FloatBytes(60));
}

// A track's key record begins with the id that picks the key's class when it
// is read. Keys that read an id of their own take whatever their stream
// held; a stray one must not make the record name another class, or the
// project, once saved, cannot be opened again.
TEST_F(FormFamily, AKeyWithAStrayStoredIdStillReadsBackAsItsOwnClass) {
    // Every registered key's fresh copy carries the id it is registered
    // under, in both registries; the water effects share the key of "Water
    // wobble" (id 3).
    for (EEffectKind kind : {EEffectKind::Form, EEffectKind::Image}) {
        const CEffectRegistry& registry =
            kind == EEffectKind::Form ? GetFormEffectRegistry() : GetImageEffectRegistry();
        for (const CEffectRegistry::CEntry& entry : registry.List()) {
            const std::unique_ptr<CEffectParam> key = CreateEffectParam(entry.id, kind);
            ASSERT_TRUE(key) << entry.id;
            const bool water = kind == EEffectKind::Form && (entry.id == kWaterWaveEffectId ||
                                                             entry.id == kCircleWaterWaveEffectId);
            // The id is read from CreateNew's result because a fresh key has no id taken from a
            // stream; that makes it a sound source for naming the class in a record.
            EXPECT_EQ(key->CreateNew()->GetId(), water ? int(kWaterWobbleEffectId) : entry.id);
        }
    }
    struct Case {
        int32_t id;
        int32_t stray;
    };
    // 5 names "Flag", 20 "Fly", 999 nothing.
    for (const Case c : {Case{204, 5}, Case{1200, 20}, Case{1201, 999}}) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<CEffectParam> key = CreateEffectParam(c.id, EEffectKind::Form);
        ASSERT_TRUE(key);
        // A tolerant key's own stream, id then value, with the id replaced by the stray one.
        const std::vector<uint8_t> inner = Concat({IntBytes(c.stray), FloatBytes(42)});
        CMemFile innerFile(inner.data(), inner.size());
        CArchive innerAr(&innerFile, CArchive::load);
        key->Serialize(innerAr);
        ASSERT_EQ(key->GetId(), c.stray);

        CMemFile file;
        CArchive store(&file, CArchive::store);
        // The record wraps the key's own stream, so two ids are involved: the leading one must
        // name the key's real class, while the inner one may still be the stray.
        StoreEffectParam(store, *key);
        const std::vector<uint8_t> bytes = file.Detach();
        CMemFile readFile(bytes.data(), bytes.size());
        CArchive load(&readFile, CArchive::load);
        const std::unique_ptr<CEffectParam> read = LoadEffectParam(load, EEffectKind::Form);
        ASSERT_TRUE(read) << load.Error();
        EXPECT_EQ(load.BytesLeft(), 0u);
        // Binding references first lets typeid name the keys' dynamic classes without evaluating a
        // smart pointer dereference inside it.
        const CEffectParam& readRef = *read;
        const CEffectParam& keyRef = *key;
        EXPECT_EQ(typeid(readRef), typeid(keyRef));
        EXPECT_TRUE(read->IsEqual(*key));
        // The record stores again as it was read.
        CMemFile again;
        CArchive storeAgain(&again, CArchive::store);
        StoreEffectParam(storeAgain, *read);
        EXPECT_EQ(again.Detach(), bytes);
    }
}
