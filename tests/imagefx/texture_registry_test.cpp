// The texture registry with the program's textures, the references fills
// hold (stored bytes, copies, comparisons) and the rules every texture
// shares: the rotation by Direction and the writing of an offset.
#include "foundation/io/archive.h"
#include "imagefx/cellular_texture.h"
#include "imagefx/metal_texture.h"
#include "imagefx/noise_textures.h"
#include "imagefx/scaratch_texture.h"
#include "imagefx/texture_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The registry is shared by the whole process, so with several tests in one run the textures are
// registered again for each of them. This relies on repeated registration adding nothing.
class TextureRegistry : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltinTextures(); }
};

// Takes a non-const reference because the same Serialize both reads and writes, as the archive's
// mode decides.
std::vector<uint8_t> Store(CTextureRef& ref) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ref.Serialize(ar);
    return file.Detach();
}

// True only when the archive reports no error and every byte was used, so a load that reads too
// little fails as well.
bool Load(const std::vector<uint8_t>& bytes, CTextureRef& ref) {
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    ref.Serialize(ar);
    return ar.IsOk() && ar.BytesLeft() == 0;
}

void SetByName(CTextureRef& ref, const std::string& name) {
    ref.name = name;
    ref.texture = GetTextureRegistry().Create(name);
}

TEST_F(TextureRegistry, HoldsTheTexturesInComboBoxOrderOnceHoweverOftenRegistered) {
    // SetUp has already registered them, so this is at least the second time and the count must
    // still be 7.
    RegisterBuiltinTextures();
    const CTextureRegistry& registry = GetTextureRegistry();
    const char* const names[] = {"NoEffect", "Cellular", "Marble", "Metal",
                                 "Scaratch", "Stone",    "Wood"};
    ASSERT_EQ(registry.Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(registry.GetName(i), names[i]);
        EXPECT_EQ(registry.IndexOf(names[i]), i);
        ASSERT_NE(registry.CreateAt(i), nullptr) << names[i];
    }
    EXPECT_EQ(registry.IndexOf("Stone"), 5);
    // Names are matched with their case, and an unknown one gives -1.
    EXPECT_EQ(registry.IndexOf("stone"), -1);
    // Indexes on either side of 0 to 6 give a null texture or an empty name, not a failure.
    EXPECT_EQ(registry.CreateAt(-1), nullptr);
    EXPECT_EQ(registry.CreateAt(7), nullptr);
    EXPECT_EQ(registry.GetName(7), "");
}

TEST_F(TextureRegistry, EachKindStoresItsFieldsAfterTheNameAndLoadsBackEqual) {
    struct Case {
        const char* name;
        // Bytes stored after the name, in fields of four: Wood's 32 are eight floats.
        size_t parameterBytes;
    } cases[] = {{"NoEffect", 0},  {"Cellular", 28}, {"Marble", 20}, {"Metal", 12},
                 {"Scaratch", 24}, {"Stone", 28},    {"Wood", 32}};
    for (const Case& c : cases) {
        CTextureRef ref;
        SetByName(ref, c.name);
        const std::vector<uint8_t> bytes = Store(ref);
        const size_t length = std::strlen(c.name);
        // One length byte, the name without a terminator, then the parameters: Wood takes 1 + 4 +
        // 32 = 37 bytes.
        ASSERT_EQ(bytes.size(), 1 + length + c.parameterBytes) << c.name;
        EXPECT_EQ(bytes[0], length) << c.name;
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 1 + long(length)), c.name);
        CTextureRef read;
        ASSERT_TRUE(Load(bytes, read)) << c.name;
        EXPECT_EQ(read.name, c.name);
        EXPECT_TRUE(read.IsEqual(ref)) << c.name;
        // Storing again also catches a field that is lost in loading but not looked at by IsEqual.
        EXPECT_EQ(Store(read), bytes) << c.name;
    }
}

TEST_F(TextureRegistry, StoredFieldsKeepTheirExactBytesAndOrder) {
    // Wood stores Gain before Fibres; Cellular ends with its int Shape.
    CTextureRef wood;
    SetByName(wood, "Wood");
    auto& w = static_cast<CWoodTexture&>(*wood.texture);
    // Two different values, so that swapping the two fields in the stream would be noticed.
    w.gain = 3.0f;
    w.fibres = 7.0f;
    std::vector<uint8_t> bytes = Store(wood);
    float stored[8];
    // The floats begin after the length byte and the four letters of the name, at offset 5. That
    // is not aligned for a float, so they are copied out.
    std::memcpy(stored, bytes.data() + 5, sizeof stored);
    EXPECT_EQ(stored[5], 3.0f);
    EXPECT_EQ(stored[6], 7.0f);
    EXPECT_EQ(stored[1], 55.0f); // Stretch default
    CTextureRef woodRead;
    ASSERT_TRUE(Load(bytes, woodRead));
    EXPECT_EQ(static_cast<CWoodTexture&>(*woodRead.texture).gain, 3.0f);
    EXPECT_EQ(static_cast<CWoodTexture&>(*woodRead.texture).fibres, 7.0f);

    // A not-a-number word read from a file is written back as it came.
    CTextureRef cellular;
    SetByName(cellular, "Cellular");
    bytes = Store(cellular);
    const uint32_t oddNaN = 0x7FC01234u;
    // Offset 9 is the first parameter, after the length byte and the eight letters of Cellular.
    // The stored bytes are patched, not the object, so the value arrives through a load.
    std::memcpy(bytes.data() + 9, &oddNaN, 4);
    const int32_t shape = 4;
    // Six four-byte fields come before the shape, hence 24.
    std::memcpy(bytes.data() + 9 + 24, &shape, 4);
    CTextureRef read;
    ASSERT_TRUE(Load(bytes, read));
    EXPECT_EQ(static_cast<CCellularTexture&>(*read.texture).shape, 4);
    // Compared as bytes because a NaN is unequal even to itself.
    EXPECT_EQ(Store(read), bytes);
}

TEST_F(TextureRegistry, AssignmentMakesTheOtherKindWithEqualParameters) {
    CTextureRef wood, target;
    SetByName(wood, "Wood");
    static_cast<CWoodTexture&>(*wood.texture).rings = 12;
    SetByName(target, "Marble");
    target = wood;
    EXPECT_EQ(target.name, "Wood");
    ASSERT_NE(dynamic_cast<CWoodTexture*>(target.texture.get()), nullptr);
    // The copy owns a texture of its own, so the change of strength below reaches the target and
    // leaves the source as it was.
    EXPECT_NE(target.texture.get(), wood.texture.get());
    EXPECT_TRUE(target.IsEqual(wood));

    // One field apart: unequal. Another name: unequal.
    static_cast<CWoodTexture&>(*target.texture).strength = 51;
    EXPECT_FALSE(target.IsEqual(wood));
    CTextureRef stone, renamed;
    SetByName(stone, "Stone");
    SetByName(renamed, "Stone");
    // Only the name changes and the parameters stay equal, so the comparison has to look at the
    // name too.
    renamed.name = "Marble";
    EXPECT_FALSE(renamed.IsEqual(stone));
}

TEST_F(TextureRegistry, FreshReferenceIsNoEffectAndLeavesPixelsAlone) {
    CTextureRef ref;
    EXPECT_EQ(ref.name, "NoEffect");
    ASSERT_NE(ref.texture, nullptr);
    CArgbImage image(RECT{0, 0, 3, 2});
    // Each pixel gets its own colour, from 0x80102030 to 0x80152535, so pixels that were moved
    // would show as well as pixels that were recoloured.
    for (size_t i = 0; i < 6; ++i)
        image.Pixels()[i] = 0x80102030u + uint32_t(i * 0x010101);
    const CArgbImage before = image;
    ref.texture->Apply(image);
    EXPECT_TRUE(image.ComparePixels(before));
}

TEST(TextureBase, RotationTurnsByDirectionDegrees) {
    // The expected values fit u = x cos + y sin and v = y cos - x sin. At 90 degrees the cosine is
    // not exactly zero in floating point, so those checks allow a small error.
    const CTextureRotation none(0), quarter(90);
    EXPECT_FLOAT_EQ(none.U(3, 5), 3);
    EXPECT_FLOAT_EQ(none.V(3, 5), 5);
    // Direction 90: u = y, v = -x.
    EXPECT_NEAR(quarter.U(3, 5), 5, 1e-5);
    EXPECT_NEAR(quarter.V(3, 5), -3, 1e-5);
}

// It is the sum that is truncated, not the offset: 100 - 2.9 = 97.1 gives 97, where cutting the
// offset to -2 first would give 98. Infinities end at 0 or 255, and a NaN offset leaves the byte
// as it is. In the pixel at the end, 3.5 turns 0x0A into 0x0D and 0x14 into 0x17, while 0xFE stops
// at 0xFF.
TEST(TextureBase, OffsetIsTruncatedTowardZeroAndClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        uint32_t byte;
        float offset;
        uint32_t expected;
    } cases[] = {{100, 2.9f, 102}, {100, -2.9f, 97},
                 {0, -0.5f, 0},    {250, 10, 255},
                 {5, -10, 0},      {7, inf, 255},
                 {7, -inf, 0},     {7, std::numeric_limits<float>::quiet_NaN(), 7}};
    for (const Case& c : cases)
        EXPECT_EQ(OffsetTextureByte(c.byte, c.offset), c.expected) << c.byte << " " << c.offset;
    // Red, green and blue take the offset; alpha stays.
    EXPECT_EQ(OffsetTexturePixel(0x7F0A14FEu, 3.5f), 0x7F0D17FFu);
}

} // namespace
