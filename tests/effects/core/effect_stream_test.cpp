/*
 * Stores effects and effect keys into memory archives, compares the bytes with hand-built ones and
 * loads them back. The figure helpers write both ids ahead of the transform and read them in the
 * same order, so each effect object exists before its own stream is reached. The track helpers do
 * the same for keys, where the kind of the track decides what an id means. The fixture registers
 * the built-in and the test effects before each test, because loading turns ids into objects
 * through the registries.
 */
#include "builtins/builtin_effects.h"
#include "effects/core/effect_registry.h"
#include "effects/core/no_effect.h"
#include "foundation/io/archive.h"
#include "test_effects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Stored last and read last, so an effect that reads too few or too many bytes of its stream shows
// up as a wrong value here.
constexpr int32_t kMarker = 0x5A5A1234;

// The part of a figure record that holds its effects: both ids, the
// transform, then each effect's own stream; a marker follows.
std::vector<uint8_t> StoreFigureEffects(CFormEffect& form, CImageEffect& image,
                                        CTransform2D transform) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The casts fix each id at four bytes, whatever integer type GetId returns.
    ar << int32_t(form.GetId()) << int32_t(image.GetId());
    transform.Serialize(ar);
    form.Serialize(ar);
    image.Serialize(ar);
    ar << kMarker;
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed store is
    // reported and the bytes are still returned.
    EXPECT_TRUE(ar.IsOk());
    return file.Detach();
}

// Keeps the archive's final state along with the effects, since the archive itself is gone when
// the load function returns.
struct CLoadedEffects {
    std::unique_ptr<CFormEffect> form;
    std::unique_ptr<CImageEffect> image;
    int32_t marker = 0;
    bool ok = false;
    std::string error;
};

// Mirrors StoreFigureEffects step by step; a change to the order of the writes there has to be
// made here too.
CLoadedEffects LoadFigureEffects(const std::vector<uint8_t>& bytes) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    int32_t formId = 0, imageId = 0;
    ar >> formId >> imageId;
    CLoadedEffects loaded;
    // Both results are dereferenced below without a check, which relies on the create functions
    // returning a placeholder, not null, for an id they do not know.
    loaded.form = CreateFormEffectForLoad(formId, ar);
    loaded.image = CreateImageEffectForLoad(imageId, ar);
    CTransform2D transform;
    transform.Serialize(ar);
    loaded.form->Serialize(ar);
    loaded.image->Serialize(ar);
    ar >> loaded.marker;
    // Leftover bytes mean that less was read than was stored, even though no single read failed,
    // so both conditions are needed.
    loaded.ok = ar.IsOk() && ar.BytesLeft() == 0;
    loaded.error = ar.Error();
    return loaded;
}

// Copies each word in the machine's own byte order, four bytes apiece. Bytes({-1}) gives four
// bytes of 0xFF.
std::vector<uint8_t> Bytes(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> out;
    for (int32_t w : words) {
        uint8_t b[4];
        std::memcpy(b, &w, 4);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

// Gives the exact bit pattern, so stored floats are compared byte for byte and not within a
// tolerance.
std::vector<uint8_t> FloatBytes(float f) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    return {b, b + 4};
}

class EffectStream : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltinEffects();
        RegisterTestEffects();
    }
    // As a member it exists before SetUp registers anything and is destroyed after the test body,
    // so the registrations fall within its lifetime.
    CScopedRegistries m_scope;
};

TEST_F(EffectStream, PlaceholdersStoreNothingAfterTheIds) {
    CNoFormEffect form;
    CNoImageEffect image;
    const std::vector<uint8_t> bytes = StoreFigureEffects(form, image, CTransform2D());
    // With nothing stored by the two placeholders, the record is 8 bytes of ids, 44 of transform
    // and 4 of marker, 56 in all.
    const size_t transformBytes = 11 * 4;
    ASSERT_EQ(bytes.size(), 8 + transformBytes + 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), Bytes({-1, -1}));
    const CLoadedEffects loaded = LoadFigureEffects(bytes);
    EXPECT_TRUE(loaded.ok) << loaded.error;
    EXPECT_EQ(loaded.form->GetName(), "No Form FX");
    EXPECT_EQ(loaded.image->GetName(), "No Image FX");
    EXPECT_EQ(loaded.marker, kMarker);
}

TEST_F(EffectStream, EffectsReadTheirStreamsAfterTheTransform) {
    CTestFormEffect form;
    form.own = 42;
    form.Key().a = 1.5f;
    form.Key().b = -3.0f;
    CTestImageEffect image;
    dynamic_cast<CTestImageKey&>(*image.GetParamKey()).level = 99;
    CTransform2D transform;
    transform.angle = 30;
    const std::vector<uint8_t> bytes = StoreFigureEffects(form, image, transform);

    // ids, 44 transform bytes, then the form effect's int and two floats,
    // the image key's int and the marker.
    std::vector<uint8_t> tail = Bytes({42});
    for (float f : {1.5f, -3.0f}) {
        const std::vector<uint8_t> fb = FloatBytes(f);
        tail.insert(tail.end(), fb.begin(), fb.end());
    }
    for (int32_t w : {99, kMarker}) {
        const std::vector<uint8_t> wb = Bytes({w});
        tail.insert(tail.end(), wb.begin(), wb.end());
    }
    // The tail is 4 + 8 + 4 + 4 = 20 bytes, so the record has 72. The transform's bytes in the
    // middle are counted but not compared.
    ASSERT_EQ(bytes.size(), 8 + 44 + tail.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8), Bytes({200, 200}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - tail.size(), bytes.end()), tail);

    const CLoadedEffects loaded = LoadFigureEffects(bytes);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    auto* readForm = dynamic_cast<CTestFormEffect*>(loaded.form.get());
    auto* readImage = dynamic_cast<CTestImageEffect*>(loaded.image.get());
    ASSERT_TRUE(readForm);
    ASSERT_TRUE(readImage);
    EXPECT_EQ(readForm->own, 42);
    EXPECT_TRUE(readForm->GetParamKey()->IsEqual(*form.GetParamKey()));
    EXPECT_TRUE(readImage->GetParamKey()->IsEqual(*image.GetParamKey()));
    EXPECT_EQ(loaded.marker, kMarker);
}

TEST_F(EffectStream, UnregisteredEffectIdFailsTheLoadCleanly) {
    struct Case {
        int32_t formId;
        int32_t imageId;
    };
    // Only one id is unknown in each case, the other being the placeholder's -1, so each create
    // function has to fail the archive on its own.
    for (const Case c : {Case{9, -1}, Case{-1, 9}}) {
        CMemFile file;
        CArchive out(&file, CArchive::store);
        // Two more words follow the ids, so the failure cannot come from running out of data.
        out << c.formId << c.imageId << int32_t(1) << int32_t(2);
        const std::vector<uint8_t> bytes = file.Detach();
        CMemFile in(bytes.data(), bytes.size());
        CArchive ar(&in, CArchive::load);
        int32_t formId = 0, imageId = 0;
        ar >> formId >> imageId;
        const std::unique_ptr<CFormEffect> form = CreateFormEffectForLoad(formId, ar);
        const std::unique_ptr<CImageEffect> image = CreateImageEffectForLoad(imageId, ar);
        // The caller still gets usable objects. The failure is carried by the archive, whose
        // message names the id.
        EXPECT_EQ(form->GetId(), -1);
        EXPECT_EQ(image->GetId(), -1);
        EXPECT_TRUE(ar.IsBad());
        EXPECT_NE(ar.Error().find("effect id 9"), std::string::npos) << ar.Error();
    }
}

// The keys of an effect track: frame, key id, key stream.
std::vector<uint8_t> StoreTrack(const std::vector<std::pair<int32_t, CEffectParam*>>& keys) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The count goes first because the keys have no end mark; LoadTrack loops on it.
    ar << int32_t(keys.size());
    for (const auto& [frame, key] : keys) {
        ar << frame;
        StoreEffectParam(ar, *key);
    }
    return file.Detach();
}

// A key record holds an id but not its kind, so the caller has to say which kind of track the
// bytes came from.
std::vector<std::unique_ptr<CEffectParam>> LoadTrack(const std::vector<uint8_t>& bytes,
                                                     EEffectKind kind, std::string* error) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    int32_t count = 0;
    ar >> count;
    std::vector<std::unique_ptr<CEffectParam>> keys;
    // Stops after the first failed read, so a damaged count does not go on adding keys from a bad
    // archive. A key that failed to load is still in the list, as null.
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        int32_t frame = 0;
        ar >> frame;
        keys.push_back(LoadEffectParam(ar, kind));
    }
    *error = ar.IsOk() && ar.BytesLeft() != 0 ? "bytes left over" : ar.Error();
    return keys;
}

// A "Twist"-like form key and a "Gray"-like image key share id 200; a form
// track's keys come back as form keys and the stream stays in step.
TEST_F(EffectStream, TrackKeysLoadAsTheirTracksKind) {
    CTestFormKey f1, f2;
    f1.a = 3;
    f2.b = 8;
    CTestImageKey i1;
    i1.level = -4;
    struct Case {
        EEffectKind kind;
        std::vector<std::pair<int32_t, CEffectParam*>> keys;
    };
    const Case cases[] = {
        {EEffectKind::Form, {{0, &f1}, {10, &f2}}},
        {EEffectKind::Image, {{5, &i1}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = StoreTrack(c.keys);
        std::string error;
        const auto loaded = LoadTrack(bytes, c.kind, &error);
        ASSERT_EQ(error, "");
        // Has to hold before the loop, which uses positions in the loaded list to index the stored
        // one.
        ASSERT_EQ(loaded.size(), c.keys.size());
        for (size_t i = 0; i < loaded.size(); ++i) {
            ASSERT_TRUE(loaded[i]);
            // Through references: typeid of a smart pointer's operator* is
            // an evaluated call, which clang warns of.
            const auto& read = *loaded[i];
            const auto& stored = *c.keys[i].second;
            // Both names are references to the base class, and typeid looks through them to the
            // object itself, so a key of the other kind with the same id fails here.
            EXPECT_EQ(typeid(read), typeid(stored));
            EXPECT_TRUE(loaded[i]->IsEqual(*c.keys[i].second));
        }
    }
}

// A key record is the id followed by the key's own values, 4 + 8 = 12 bytes for the form key. The
// no-effect key is its id alone.
TEST_F(EffectStream, KeyRecordLayout) {
    CTestFormKey key;
    key.a = 0.5f;
    key.b = 2.0f;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    StoreEffectParam(ar, key);
    std::vector<uint8_t> expected = Bytes({200});
    for (float f : {0.5f, 2.0f}) {
        const std::vector<uint8_t> fb = FloatBytes(f);
        expected.insert(expected.end(), fb.begin(), fb.end());
    }
    EXPECT_EQ(file.Bytes(), expected);

    CNoEffectParam none;
    CMemFile noneFile;
    CArchive noneAr(&noneFile, CArchive::store);
    StoreEffectParam(noneAr, none);
    EXPECT_EQ(noneFile.Bytes(), Bytes({-1}));
}

TEST_F(EffectStream, UnknownOrTruncatedKeysFailTheLoad) {
    CEffectRegInfo flare;
    flare.createKey = []() -> std::unique_ptr<CEffectParam> {
        return std::make_unique<CTestImageKey>();
    };
    flare.name = "Flare";
    flare.family = EEffectFamily::Image;
    // The id 205 now exists among the image effects only, so the form track case below shows that
    // the other kind's registry is not consulted.
    GetImageEffectRegistry().Register(205, flare);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        EEffectKind kind;
        const char* message;
    };
    // A known id followed by a single byte, where the key's first float needs four. The id
    // resolves and the failure comes from reading the key.
    std::vector<uint8_t> truncated = Bytes({200});
    truncated.push_back(0);
    const Case cases[] = {
        {"unknown id", Bytes({9, 1, 2}), EEffectKind::Form, "effect id 9"},
        {"image-only id on a form track", Bytes({205, 0}), EEffectKind::Form, "effect id 205"},
        {"truncated key", truncated, EEffectKind::Form, ""},
        {"no id", {1, 2}, EEffectKind::Image, ""},
    };
    for (const Case& c : cases) {
        CMemFile file(c.bytes.data(), c.bytes.size());
        CArchive ar(&file, CArchive::load);
        // Whichever step fails, resolving the id, reading it or reading the values, the result is
        // null and the archive is bad.
        EXPECT_EQ(LoadEffectParam(ar, c.kind), nullptr) << c.what;
        EXPECT_TRUE(ar.IsBad()) << c.what;
        EXPECT_NE(ar.Error().find(c.message), std::string::npos) << c.what << ": " << ar.Error();
    }
}

} // namespace
