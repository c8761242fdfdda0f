#include "foundation/fill/light_params.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Store(CLightParams& light) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    light.Serialize(ar);
    return file.Detach();
}

// Reads under a document version; returns the bytes left unread, -1 on error.
int64_t Load(const std::vector<uint8_t>& bytes, CLightParams& light, uint16_t version) {
    CDocumentVersionScope scope(version);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    light.Serialize(ar);
    return ar.IsOk() ? int64_t(ar.BytesLeft()) : -1;
}

template <class T> T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

CLightParams SampleLight() {
    CLightParams light;
    light.extraValue = 1;
    light.type = 3;
    light.direction = CVector3(0.5f, -8.0f, 1000.0f);
    light.red = 0.25f;
    light.green = 0.5f;
    light.blue = 1.0f;
    return light;
}

TEST(LightParams, Defaults) {
    const CLightParams light;
    EXPECT_EQ(light.type, 2);
    EXPECT_EQ(light.direction.x, 0.0f);
    EXPECT_EQ(light.direction.y, 0.0f);
    EXPECT_EQ(light.direction.z, 1.0f);
    EXPECT_EQ(light.red, 0.75f);
    EXPECT_EQ(light.green, 0.75f);
    EXPECT_EQ(light.blue, 0.75f);
}

TEST(LightParams, ArchiveLayout) {
    CLightParams light = SampleLight();
    const std::vector<uint8_t> bytes = Store(light);
    ASSERT_EQ(bytes.size(), 32u);
    EXPECT_EQ(At<int32_t>(bytes, 0), 3);
    EXPECT_EQ(At<float>(bytes, 4), 0.5f);
    EXPECT_EQ(At<float>(bytes, 8), -8.0f);
    EXPECT_EQ(At<float>(bytes, 12), 1000.0f);
    EXPECT_EQ(At<float>(bytes, 16), 0.25f);
    EXPECT_EQ(At<float>(bytes, 20), 0.5f);
    EXPECT_EQ(At<float>(bytes, 24), 1.0f);
    EXPECT_EQ(At<int32_t>(bytes, 28), 1);
}

TEST(LightParams, RoundTripsByteForByte) {
    CLightParams light = SampleLight();
    const std::vector<uint8_t> bytes = Store(light);
    CLightParams read;
    ASSERT_EQ(Load(bytes, read, kProgramDocumentVersion), 0);
    EXPECT_EQ(Store(read), bytes);
}

TEST(LightParams, OlderDocumentsCarryNoExtraValue) {
    CLightParams light = SampleLight();
    std::vector<uint8_t> bytes = Store(light);
    bytes.resize(28); // what a version 55 document holds

    CLightParams read;
    read.extraValue = 7;
    ASSERT_EQ(Load(bytes, read, 55), 0);
    EXPECT_EQ(read.extraValue, 7);
    EXPECT_EQ(read.type, 3);
    EXPECT_EQ(read.blue, 1.0f);
    // Still written in full.
    EXPECT_EQ(Store(read).size(), 32u);

    // From 56 on the value is expected: 28 bytes are too short.
    CLightParams strict;
    EXPECT_EQ(Load(bytes, strict, 56), -1);
}

struct ShadeCase {
    const char* name;
    CVector3 point;
    CVector3 normal;
    CVector3 lightDirection;
    float intensity;
    uint32_t pixel;
    uint32_t expected;
};

// Eye at z = -1000. Facing the eye head on, the reflected view ray is the
// normal itself (c = 1): the specular term is intensity x 80.
const ShadeCase kShadeCases[] = {
    // 0.75 x 80 = 60 specular; diffuse 0.75 x (128, 64, 32).
    {"lit head on", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, 0.75f, 0xff804020, 0xff9c6c54},
    // N . L <= 0: only the specular term.
    {"light behind", {0, 0, 0}, {0, 0, 1}, {0, 0, -1}, 0.75f, 0xff804020, 0xff3c3c3c},
    {"grazing light", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.75f, 0x80ffffff, 0x803c3c3c},
    // An unnormalised light doubles the diffuse term; 60 + 1.5 x 255 clamps.
    {"clamped", {0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 0.75f, 0xffffffff, 0xffffffff},
    // Seen at 45 degrees: c = cos 45, s = 2^-7.5, specular 0.33 truncates away.
    {"oblique view", {1000, 0, 0}, {0, 0, 1}, {0, 0, 1}, 0.75f, 0xff646464, 0xff4b4b4b},
    // Normal turned away from the eye: c < 0, d < 0, black; alpha kept.
    {"back face", {0, 0, 0}, {0, 0, -1}, {0, 0, 1}, 1.0f, 0x40ffffff, 0x40000000},
};

class ShadeLitPixelTest : public testing::TestWithParam<ShadeCase> {};

TEST_P(ShadeLitPixelTest, GivesTheWorkedColour) {
    const ShadeCase& c = GetParam();
    CLightParams light;
    light.direction = c.lightDirection;
    light.red = light.green = light.blue = c.intensity;
    EXPECT_EQ(ShadeLitPixel(c.point, c.normal, light, c.pixel), c.expected)
        << std::hex << c.expected;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShadeLitPixelTest, testing::ValuesIn(kShadeCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST(ShadeLitPixel, ChannelsFollowTheLightColour) {
    CLightParams light;
    light.red = 1.0f;
    light.green = 0.5f;
    light.blue = 0.0f;
    // Specular 80, 40, 0; diffuse 1, 0.5, 0 of 100.
    EXPECT_EQ(ShadeLitPixel({0, 0, 0}, {0, 0, 1}, light, 0xff646464), 0xffb45a00u);
}

} // namespace
