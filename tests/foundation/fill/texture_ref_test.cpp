/*
 * Checks how a texture reference, a name plus an optional parameter object, is stored, loaded,
 * copied and compared. Store and Load run the same Serialize in both directions over a memory
 * file, and the tests compare the resulting bytes. Three sorts of name are covered: the default
 * without parameters, known kinds whose parameters are kept though no class is registered for
 * them, and a registered test texture that becomes a real object. Tests that use the registered
 * texture call Register first, since loading needs it to create the object.
 */
#include "foundation/fill/texture_ref.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "test_textures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const char* const kTestName = COffsetTexture::kName;

std::vector<uint8_t> Store(CTextureRef& ref) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ref.Serialize(ar);
    return file.Detach();
}

// Succeeds only if the archive is good and every byte was used, so a load that stops early counts
// as a failure. The error text is copied out in either case.
bool Load(const std::vector<uint8_t>& bytes, CTextureRef& ref, std::string* error = nullptr) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ref.Serialize(ar);
    if (error)
        *error = ar.Error();
    return ar.IsOk() && ar.BytesLeft() == 0;
}

TEST(TextureRef, DefaultIsNoEffectAndStoresOnlyTheName) {
    CTextureRef ref;
    EXPECT_EQ(ref.name, "NoEffect");
    const std::vector<uint8_t> bytes = Store(ref);
    // The name is stored as a length byte, 8, followed by its characters without a terminating
    // zero.
    const std::vector<uint8_t> expected = {8, 'N', 'o', 'E', 'f', 'f', 'e', 'c', 't'};
    EXPECT_EQ(bytes, expected);
    CTextureRef read;
    // Starting from another name shows that loading really sets it and does not just leave the
    // default in place.
    read.name = "something else";
    ASSERT_TRUE(Load(bytes, read));
    EXPECT_EQ(read.name, "NoEffect");
    EXPECT_TRUE(read.IsEqual(ref));
}

TEST(TextureRef, UnknownNameFailsTheLoad) {
    // A name that is no texture kind has parameters of unknown length: the
    // rest of the record would be misread.
    std::vector<uint8_t> bytes = {6, 'P', 'l', 'a', 's', 'm', 'a'};
    // 32 bytes are as many as the longest known kind, Wood with 8 words, takes, so the load fails
    // because of the name and not for lack of data.
    bytes.resize(bytes.size() + 32, 0);
    CTextureRef ref;
    std::string error;
    EXPECT_FALSE(Load(bytes, ref, &error));
    EXPECT_NE(error.find("\"Plasma\""), std::string::npos) << error;
    EXPECT_EQ(ref.name, "NoEffect");
}

TEST(TextureRef, UnregisteredTextureKindKeepsItsStoredParameters) {
    struct Case {
        const char* name;
        size_t words;
    };
    // Each kind has a fixed parameter length in four-byte words. The names must match the stored
    // bytes exactly, "Scaratch" included. A Wood record is 1 + 4 + 32 = 37 bytes.
    const Case cases[] = {{"Cellular", 7}, {"Marble", 5}, {"Metal", 3},
                          {"Scaratch", 6}, {"Stone", 7},  {"Wood", 8}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = {uint8_t(std::strlen(c.name))};
        bytes.insert(bytes.end(), c.name, c.name + std::strlen(c.name));
        for (size_t i = 0; i < c.words * 4; ++i)
            bytes.push_back(uint8_t(i * 7 + 1));
        const size_t recordSize = bytes.size();
        bytes.push_back(0xAB); // the next field of the record
        CMemFile in(bytes);
        CArchive load(&in, CArchive::load);
        CTextureRef ref;
        ref.Serialize(load);
        ASSERT_TRUE(load.IsOk()) << c.name;
        // Just the 0xAB marker may remain: a wrong word count would either swallow it or leave
        // more behind.
        EXPECT_EQ(load.BytesLeft(), 1u) << c.name;
        EXPECT_EQ(ref.name, c.name);
        CMemFile out;
        CArchive store(&out, CArchive::store);
        ref.Serialize(store);
        EXPECT_EQ(out.Bytes(),
                  std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(recordSize)))
            << c.name;
        CTextureRef copy;
        copy = ref;
        EXPECT_TRUE(copy.IsEqual(ref)) << c.name;
    }
}

TEST(TextureRef, RegisteredTextureKeepsItsParameters) {
    COffsetTexture::Register();
    CTextureRef ref;
    ref.name = kTestName;
    auto texture = std::make_unique<COffsetTexture>();
    texture->offset = -2.5f;
    texture->shape = 3;
    ref.texture = std::move(texture);

    const std::vector<uint8_t> bytes = Store(ref);
    // One length byte, the name, then eight bytes of parameters.
    EXPECT_EQ(bytes.size(), 1 + std::string(kTestName).size() + 8);
    CTextureRef read;
    ASSERT_TRUE(Load(bytes, read));
    EXPECT_EQ(read.name, kTestName);
    ASSERT_NE(read.texture, nullptr);
    EXPECT_TRUE(read.IsEqual(ref));
    EXPECT_EQ(Store(read), bytes);
}

TEST(TextureRef, AssignmentMakesItsOwnObject) {
    COffsetTexture::Register();
    CTextureRef source;
    source.name = kTestName;
    source.texture = std::make_unique<COffsetTexture>();
    static_cast<COffsetTexture&>(*source.texture).offset = 9.0f;

    CTextureRef target;
    target = source;
    ASSERT_NE(target.texture, nullptr);
    EXPECT_NE(target.texture.get(), source.texture.get());
    EXPECT_TRUE(target.IsEqual(source));

    // Changing the source after the copy shows whether the two share an object: the target must
    // keep 9.
    static_cast<COffsetTexture&>(*source.texture).offset = 1.0f;
    EXPECT_FALSE(target.IsEqual(source));
    EXPECT_EQ(static_cast<COffsetTexture&>(*target.texture).offset, 9.0f);

    // Back to the default: the name and object go together.
    target = CTextureRef();
    EXPECT_EQ(target.name, "NoEffect");
    EXPECT_FALSE(target.IsEqual(source));
}

TEST(TextureRef, TruncatedParametersFail) {
    COffsetTexture::Register();
    CTextureRef ref;
    ref.name = kTestName;
    ref.texture = std::make_unique<COffsetTexture>();
    std::vector<uint8_t> bytes = Store(ref);
    // The name stays whole and its kind is registered, so the missing byte falls in the
    // parameters.
    bytes.pop_back();
    CTextureRef read;
    EXPECT_FALSE(Load(bytes, read));
}

} // namespace
