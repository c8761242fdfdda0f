/*
 * Checks a track of effect keys: recording live parameters at a frame, blending them between keys,
 * copying and comparing them, and their archive record. The fixture ties one track to one live
 * parameter object, and data passes through that object both ways: recording reads it, evaluating
 * overwrites it. A test therefore has to set the live values again before it records after an
 * evaluation. The record tests compare stored bytes with bytes built by hand, or store, load and
 * store again.
 */
#include "archive_bytes.h"
#include "effect_test_support.h"
#include "figures/animation/effect_key_track.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class EffectKeyTrack : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestEffectKeys(); }

    // Records the live key with its first value set to v at frame.
    void Record(int frame, float v) {
        // The track reads the live object, so the value goes in first. Record mode adds no key
        // when the track already yields this value at the frame.
        live.values[0] = v;
        track.Apply(frame, KeyMode::Record);
    }
    float FirstValueAt(int frame) {
        // A marker no test expects, so an Apply that writes nothing cannot pass on a value left
        // from an earlier call.
        live.values[0] = -999;
        track.Apply(frame, KeyMode::Evaluate);
        return live.values[0];
    }
    // The index must name an existing key that has parameters, since neither pointer is checked.
    // The cast relies on the fixture's track holding form keys of the test class.
    const CFormTestParam& ParamOf(int index) {
        return static_cast<const CFormTestParam&>(*track.GetTypedKey(index)->value.param);
    }

    // Declared before the track, which is given its address: members are built in this order and
    // destroyed in reverse, so the target outlives the track.
    CFormTestParam live;
    CEffectKeyTrack track{EEffectKind::Form, &live};
};

TEST_F(EffectKeyTrack, BlendsTheParametersBetweenKeys) {
    Record(0, 0);
    Record(10, 100);
    EXPECT_EQ(FirstValueAt(5), 50);
    // Two tenths of the way from 0 to 100. Outside the keys, as at -3 and 99 below, the nearest
    // key's value holds.
    EXPECT_EQ(FirstValueAt(2), 20);
    EXPECT_EQ(FirstValueAt(-3), 0);
    EXPECT_EQ(FirstValueAt(99), 100);
}

TEST_F(EffectKeyTrack, InterpolatingAKeyWithItselfYieldsItsParameters) {
    Record(4, 7);
    const CEffectKey& key = *track.GetTypedKey(0);
    const std::unique_ptr<CKeyValue> v = track.Interpolate(key, key, 4);
    const auto& value = dynamic_cast<const CEffectKeyValue&>(*v);
    ASSERT_NE(value.param, nullptr);
    // The result must own a new parameter object with equal contents, not point at the key's.
    EXPECT_NE(value.param.get(), key.value.param.get());
    EXPECT_TRUE(value.param->IsEqual(*key.value.param));
    // Keys on one frame blend at t = 0 whatever the frame.
    EXPECT_TRUE(dynamic_cast<const CEffectKeyValue&>(*track.Interpolate(key, key, 9))
                    .param->IsEqual(*key.value.param));
}

TEST_F(EffectKeyTrack, RecordsOnlyParametersThatDifferFromTheTrack) {
    Record(0, 0);
    Record(10, 100);
    // Halfway between 0 and 100 the track already yields 50, so recording 50 at frame 5 stores
    // nothing and returns 0.
    live.values[0] = 50;
    EXPECT_EQ(track.Apply(5, KeyMode::Record), 0);
    EXPECT_EQ(track.Apply(30, KeyMode::Record), 1); // after the last key 100 answers
    EXPECT_EQ(track.GetKeyCount(), 3);
    EXPECT_EQ(track.Apply(40, KeyMode::Record), 0); // the new last key holds 50
    EXPECT_EQ(track.GetKeyCount(), 3);
}

TEST_F(EffectKeyTrack, KeysHoldCopiesAndHaveNoControlPoints) {
    Record(2, 5);
    live.values[0] = 6;
    EXPECT_EQ(ParamOf(0).values[0], 5);
    EXPECT_EQ(track.HasControlPoints(), 0);
    EXPECT_EQ(track.GetKey(0)->hasControlPoints, 0);
    // The control point's time follows the key even though it carries no parameters.
    EXPECT_EQ(track.GetTypedKey(0)->controlPoints[0].time, 2);
    EXPECT_EQ(track.GetTypedKey(0)->controlPoints[0].param, nullptr);
}

TEST_F(EffectKeyTrack, CloneSharesNoParameterObject) {
    Record(2, 5);
    const std::unique_ptr<CKeyItem> copy = track.GetKey(0)->Clone();
    const auto& clone = dynamic_cast<const CEffectKey&>(*copy);
    ASSERT_NE(clone.value.param, nullptr);
    EXPECT_NE(clone.value.param.get(), track.GetTypedKey(0)->value.param.get());
    EXPECT_TRUE(clone.value.param->IsEqual(*track.GetTypedKey(0)->value.param));
    EXPECT_EQ(clone.GetKind(), EEffectKind::Form);
    EXPECT_EQ(clone.GetTime(), 2);
}

TEST_F(EffectKeyTrack, KeyWithoutParametersStandsForTheDefaults) {
    auto bare = std::make_unique<CEffectKey>(EEffectKind::Form);
    bare->SetTime(10);
    track.InsertKey(std::move(bare));
    live.values[0] = 55;
    track.Apply(10, KeyMode::Evaluate);
    EXPECT_EQ(live.values[0], 1); // the class's default
    // Before the bare key at frame 10 the track yields the default 1, so 41 differs and is
    // recorded. Halfway between them the blend is (41 + 1) / 2 = 21.
    Record(0, 41);
    EXPECT_EQ(FirstValueAt(5), 21);
    CEffectKeyValue none(EEffectKind::Form);
    CEffectKeyValue defaults(EEffectKind::Form);
    defaults.CaptureFrom(CFormTestParam(), nullptr);
    EXPECT_TRUE(none.IsEqual(defaults));
    EXPECT_TRUE(defaults.IsEqual(none));
    EXPECT_TRUE(none.IsEqual(CEffectKeyValue()));
    // The live object now holds 21 from the evaluation above, which differs from the default 1
    // that missing parameters stand for.
    defaults.param->CopyFrom(live);
    EXPECT_FALSE(none.IsEqual(defaults));
}

TEST_F(EffectKeyTrack, RefusesKeysOfTheOtherRegistryOrKind) {
    // A refused key is reported by a null return and leaves the track unchanged, as the count
    // below confirms.
    EXPECT_EQ(track.InsertKey(std::make_unique<CEffectKey>(EEffectKind::Image)), nullptr);
    EXPECT_EQ(track.InsertKey(std::make_unique<CFloatKey>()), nullptr);
    EXPECT_EQ(track.GetKeyCount(), 0);
}

TEST_F(EffectKeyTrack, ArchiveRecordIsTimeIdParametersNodeModeSelected) {
    Record(3, 2.5f);
    // Set so that the last two fields differ, which makes a swap of nodeMode and selected show up
    // in the bytes.
    track.GetKey(0)->selected = 1;
    std::vector<uint8_t> expected;
    AppendInt32(expected, 1);   // key count
    AppendInt32(expected, 3);   // time
    AppendInt32(expected, 200); // effect id
    AppendFloat32(expected, 2.5f);
    AppendInt32(expected, 0); // nodeMode
    AppendInt32(expected, 1); // selected
    EXPECT_EQ(StoreRecord(track), expected);
}

TEST_F(EffectKeyTrack, StoredKeysAreReadFromTheRegistryOfTheTracksKind) {
    // Id 200 is a one-float key in the form registry and a three-float key
    // in the image registry: each track must read its own.
    Record(0, 1.5f);
    Record(8, 4);
    const std::vector<uint8_t> formBytes = StoreRecord(track);
    CFormTestParam formLive;
    CEffectKeyTrack formRead(EEffectKind::Form, &formLive);
    ASSERT_TRUE(LoadRecord(formRead, formBytes));
    ASSERT_EQ(formRead.GetKeyCount(), 2);
    EXPECT_NE(dynamic_cast<const CFormTestParam*>(formRead.GetTypedKey(1)->value.param.get()),
              nullptr);
    // Storing the loaded track again must give the same bytes, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(StoreRecord(formRead), formBytes);

    CImageTestParam imageLive;
    imageLive.values = {1, 2, 3};
    CEffectKeyTrack image(EEffectKind::Image, &imageLive);
    image.Apply(6, KeyMode::Record);
    const std::vector<uint8_t> imageBytes = StoreRecord(image);
    // Key count, time and id take 4 bytes each, three floats 12, nodeMode and selected 8: 32 in
    // total. With one float the record would be 24.
    EXPECT_EQ(imageBytes.size(), 4u + 4 + 4 + 12 + 8);
    CImageTestParam readLive;
    CEffectKeyTrack imageRead(EEffectKind::Image, &readLive);
    ASSERT_TRUE(LoadRecord(imageRead, imageBytes));
    imageRead.Apply(6, KeyMode::Evaluate);
    EXPECT_EQ(readLive.values, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(StoreRecord(imageRead), imageBytes);
}

TEST_F(EffectKeyTrack, UnknownEffectIdFailsTheLoadAndKeepsTheKeysBeforeIt) {
    std::vector<uint8_t> bytes;
    AppendInt32(bytes, 2);
    AppendInt32(bytes, 0);   // first key: time
    AppendInt32(bytes, 200); // id
    AppendFloat32(bytes, 9);
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 0);
    AppendInt32(bytes, 5);    // second key: time
    AppendInt32(bytes, 9999); // an id no registry knows
    // Six zero fields exceed the three floats and two ints that follow the id in the image key's
    // record, so the load fails on the id and not for want of data.
    for (int i = 0; i < 6; ++i)
        AppendInt32(bytes, 0);
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    track.Serialize(ar);
    EXPECT_TRUE(ar.IsBad());
    EXPECT_NE(ar.Error().find("9999"), std::string::npos) << ar.Error();
    // Fatal, because ParamOf(0) below needs the key to exist.
    ASSERT_EQ(track.GetKeyCount(), 1);
    EXPECT_EQ(ParamOf(0).values[0], 9);
}

TEST_F(EffectKeyTrack, StoringAKeyWithoutParametersFailsTheArchive) {
    // The track accepts and evaluates such a key, but storing it has to mark the archive bad.
    track.InsertKey(std::make_unique<CEffectKey>(EEffectKind::Form));
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    track.Serialize(ar);
    EXPECT_TRUE(ar.IsBad());
}

} // namespace
