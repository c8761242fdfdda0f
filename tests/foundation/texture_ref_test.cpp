/*
 * Checks CTextureRef, a texture name paired with an object holding that texture's parameters,
 * through archive round trips and assignment. The name is stored first, and loading needs it to
 * find the registered texture that can read the bytes after it. Tests that use COffsetTexture
 * therefore register it before anything else.
 */
#include "archive.h"
#include "argb_image.h"
#include "test_textures.h"
#include "texture_ref.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const char* const kTestName = COffsetTexture::kName;

std::vector<uint8_t> Store(CTextureRef& ref) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ref.Serialize(ar);
    return file.Detach();
}

// True only if the archive reports no error and every byte was consumed, so a reader that stops
// early fails as well as one that runs out. The error text is copied out in either case.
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
    // A length byte of 8 and the eight letters, with no parameter bytes after them.
    const std::vector<uint8_t> expected = {8, 'N', 'o', 'E', 'f', 'f', 'e', 'c', 't'};
    EXPECT_EQ(bytes, expected);
    CTextureRef read;
    read.name = "something else";
    ASSERT_TRUE(Load(bytes, read));
    EXPECT_EQ(read.name, "NoEffect");
    EXPECT_TRUE(read.IsEqual(ref));
}

TEST(TextureRef, UnknownNameFailsTheLoad) {
    // "Wood" stores 32 bytes of parameters; without its texture they could
    // not be skipped, and the rest of the record would be misread.
    std::vector<uint8_t> bytes = {4, 'W', 'o', 'o', 'd'};
    bytes.resize(bytes.size() + 32, 0);
    CTextureRef ref;
    std::string error;
    EXPECT_FALSE(Load(bytes, ref, &error));
    EXPECT_NE(error.find("\"Wood\""), std::string::npos) << error;
    // The name that was read must not stay behind without its object.
    EXPECT_EQ(ref.name, "NoEffect");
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
    // One length byte, the name, then 8 bytes for offset and shape.
    EXPECT_EQ(bytes.size(), 1 + std::string(kTestName).size() + 8);
    CTextureRef read;
    ASSERT_TRUE(Load(bytes, read));
    EXPECT_EQ(read.name, kTestName);
    ASSERT_NE(read.texture, nullptr);
    EXPECT_TRUE(read.IsEqual(ref));
    // Storing the copy again also catches a field that IsEqual might leave out.
    EXPECT_EQ(Store(read), bytes);
}

TEST(TextureRef, AssignmentMakesItsOwnObject) {
    // Registered here too, so that the test does not depend on another having run first.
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

    // Changing the source afterwards shows that the two objects share no state.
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
    // Only the last parameter byte is missing; the name is still whole and known, so the failure
    // has to come from reading the parameters.
    bytes.pop_back();
    CTextureRef read;
    EXPECT_FALSE(Load(bytes, read));
}

} // namespace
