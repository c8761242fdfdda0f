/*
 * Checks how a decoration list is read from documents of different versions and written in the
 * newest form. COldListWriter builds the bytes by hand, so a mistake shared by the program's
 * reader and writer cannot hide in a round trip. The version tests load those bytes and expect
 * either the stored value or the default, depending on the version. Further tests cover byte
 * equality, all decoration kinds, the lookup of picture files, and damaged or shortened input.
 */
#include "figures/decorations/adron_list.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Writes a decoration list field by field in the form a document of
// version v holds, independently of the records' own writers.
class COldListWriter {
public:
    // The archive writes into file, so file has to be declared before ar: members are built in
    // declaration order, whatever order the initialisers have.
    explicit COldListWriter(uint16_t version) : v(version), ar(&file, CArchive::store) {}

    // The order of the writes is the format itself. A field that came with a later version is
    // guarded by a version check at its own place, and older versions simply leave it out, so the
    // following fields move up.
    std::vector<uint8_t> Write() {
        ar << int32_t(3);

        // A shadow with a concave-convex border.
        ar << int32_t(2);
        Base(2, 4, 1, 1);
        // The part's record likewise starts with its own kind, the same number that Base gave as
        // the last value.
        ar << int32_t(1) << int32_t(7);
        if (v > 45)
            ar << int32_t(9);
        ar << int32_t(30) << int32_t(2) << uint32_t(0xff112233);
        Fill(0xff445566);
        ar << int32_t(1) << 5.5f << 200.0f;
        if (v > 30)
            ar << 0.25f << 0.75f << 20.0f;

        // A face with a "Drill" bevel.
        ar << int32_t(0);
        Base(0, 0, 0, 3);
        ar << int32_t(3) << int32_t(2) << int32_t(0) << 80.0f << 40.0f << 0.1f << 0.2f << 50.0f
           << 20.0f << uint32_t(0xff010203);
        // Only the third light's switch is on, which differs from the defaults for each of the
        // three, so a switch that was not read is noticed.
        for (int i = 0; i < 3; ++i) {
            ar << int32_t(5) << 0.5f << float(i) << 900.0f << 0.1f << 0.2f << 0.3f;
            if (v >= 56)
                ar << int32_t(i == 2 ? 1 : 0);
        }
        Fill(0xff000000);

        // An edge with an outline gradient.
        ar << int32_t(1);
        Base(1, 0, 1, 5);
        ar << int32_t(5) << int32_t(1) << int32_t(4) << 2.5f;
        // Two stops follow the count, each with a colour and a position. The 0.3 between them is
        // the midpoint, which the last stop does not have.
        ar << uint16_t(2) << uint32_t(0xffff0000) << 0.0f << 0.3f << uint32_t(0xff0000ff) << 1.0f;
        ar << int32_t(2) << 30.0f << int32_t(1) << int32_t(0);
        for (int i = 0; i < 8; ++i)
            ar << float(i);
        ar << int32_t(0);
        Fill(0xff000000);
        ar << int32_t(2) << 6.0f;

        // After the decorations come the list's own fill, the raster mode, and then the mask and
        // the material in the same form.
        Fill(0xff808080);
        if (v > 43)
            ar << int32_t(1);
        Blend(0.3f, "m.png", 50.0f, 0);
        Blend(0.7f, "t.png", 25.0f, 2);
        return file.Detach();
    }

private:
    void Base(int32_t kind, int32_t blur, int32_t enabled, int32_t partKind) {
        ar << kind << blur << enabled << partKind;
    }
    void Fill(uint32_t colour) {
        ar << int32_t(0) << colour << int32_t(0) << int32_t(0) << int32_t(0);
        if (v >= 61)
            ar << std::string("NoEffect");
    }
    // The fields came in three steps: amount and path with version 29, scale with 50 and mode with
    // 51. A version 28 list holds nothing at all here.
    void Blend(float amount, const char* path, float scale, int32_t mode) {
        if (v >= 29)
            ar << amount << std::string(path);
        if (v >= 50)
            ar << scale;
        if (v >= 51)
            ar << mode;
    }

    uint16_t v;
    CMemFile file;
    CArchive ar;
};

class AdronListVersionTest : public testing::TestWithParam<uint16_t> {};

TEST_P(AdronListVersionTest, ReadsTheFieldsOfItsVersion) {
    CTempHome home;
    const uint16_t v = GetParam();
    const std::vector<uint8_t> bytes = COldListWriter(v).Write();
    CAdronList list;
    ASSERT_TRUE(LoadFromBytes(bytes, list, v));
    ASSERT_EQ(list.decorations.size(), 3u);

    // A cast to a reference throws when the type does not match, so these casts also check which
    // class was created for each tag.
    auto& shadow = dynamic_cast<CShadowAdron&>(*list.decorations[0]);
    EXPECT_EQ(shadow.blur, 4);
    EXPECT_EQ(shadow.fill.colour, 0xff445566u);
    EXPECT_EQ(shadow.distance, 5.5f);
    EXPECT_EQ(shadow.angle, 200.0f);
    // Where the version lacks a field, the expected value is the constructor's default, which
    // differs from the written one so that the two cases can be told apart.
    EXPECT_EQ(shadow.castPoint.x, v > 30 ? 0.25f : 0.5f);
    EXPECT_EQ(shadow.castPoint.z, v > 30 ? 20.0f : 10.0f);
    auto& cc = dynamic_cast<CConcaveConvexPart&>(*shadow.part);
    EXPECT_EQ(cc.depth, 7);
    EXPECT_EQ(cc.mode, v > 45 ? 9 : 0);
    EXPECT_EQ(cc.angle, 30);
    EXPECT_EQ(cc.colour, 0xff112233u);

    auto& face = *list.decorations[1];
    EXPECT_EQ(face.enabled, 0);
    auto& relief = dynamic_cast<CReliefPart&>(*face.part);
    EXPECT_EQ(relief.kind, 3);
    EXPECT_EQ(relief.profile, 2);
    EXPECT_EQ(relief.softness, 80.0f);
    EXPECT_EQ(relief.eye.y, 0.2f);
    EXPECT_EQ(relief.specularColour, 0xff010203u);
    // Before version 56 the switches keep the defaults of kind 2.
    const int32_t on[3] = {v >= 56 ? 0 : 1, v >= 56 ? 0 : 1, v >= 56 ? 1 : 0};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(relief.lights[i].type, 5);
        EXPECT_EQ(relief.lights[i].direction.y, float(i));
        EXPECT_EQ(relief.lights[i].green, 0.2f);
        EXPECT_EQ(relief.lights[i].extraValue, on[i]) << i;
    }

    auto& edge = dynamic_cast<CEdgeAdron&>(*list.decorations[2]);
    EXPECT_EQ(edge.mode, 2);
    EXPECT_EQ(edge.width, 6.0f);
    auto& gradient = dynamic_cast<CGradientPart&>(*edge.part);
    EXPECT_EQ(gradient.profile, 1);
    EXPECT_EQ(gradient.extraFloat, 2.5f);
    EXPECT_EQ(gradient.gradient.stopCount, 2);
    EXPECT_EQ(gradient.gradient.colours[1], 0xff0000ffu);
    EXPECT_EQ(gradient.gradient.midPoints[0], 0.3f);
    EXPECT_EQ(gradient.gradient.repeatCount, 2);

    EXPECT_EQ(list.fill.colour, 0xff808080u);
    // The default raster mode is 3, so a 1 can only come from the bytes.
    EXPECT_EQ(list.rasterMode, v > 43 ? 1 : 3);
    EXPECT_EQ(list.mask.amount, v >= 29 ? 0.3f : 0.5f);
    EXPECT_EQ(list.mask.path, v >= 29 ? "m.png" : "");
    EXPECT_EQ(list.mask.scale, v >= 50 ? 50.0f : 100.0f);
    EXPECT_EQ(list.material.mode, v >= 51 ? 2 : 1);
    EXPECT_EQ(list.material.path, v >= 29 ? "t.png" : "");
}

// The values stand on both sides of each version check in the writer, such as 30 and 31 for the
// cast point or 55 and 56 for the light switches. A new check needs its own pair here.
INSTANTIATE_TEST_SUITE_P(Versions, AdronListVersionTest,
                         testing::Values(28, 29, 30, 31, 43, 44, 45, 46, 49, 50, 51, 55, 56, 60, 61,
                                         kProgramDocumentVersion));

TEST(AdronListArchive, CurrentFormIsWrittenByteForByte) {
    // Our writers produce exactly the independently written newest form.
    CTempHome home;
    const std::vector<uint8_t> bytes = COldListWriter(kProgramDocumentVersion).Write();
    CAdronList list;
    ASSERT_TRUE(LoadFromBytes(bytes, list, kProgramDocumentVersion));
    // Equality also depends on the picture names: m.png and t.png are not found in the temporary
    // home, so they are written back as they were read.
    EXPECT_EQ(StoreToBytes(list), bytes);
}

TEST(AdronListArchive, EveryKindRoundTrips) {
    CTempHome home;
    CAdronList list;
    // Pairing kind with 7 - kind covers six decorations and the part kinds 7 down to 2 in one
    // list, and no decoration has a part of its own number.
    for (int32_t kind = 0; kind <= 5; ++kind) {
        list.decorations.push_back(CreateAdron(kind));
        list.decorations.back()->part = CreateAdronPartForLoad(7 - kind);
    }
    dynamic_cast<CBrushAdron&>(*list.decorations[4]).brush.size = 21.0f;
    list.decorations[3]->fill.SetGradient(CGradientFill());
    list.decorations[3]->fill.kind = 1;
    list.rasterMode = 0;
    list.mask.amount = 0.25f;
    list.material.scale = 3.0f;
    const std::vector<uint8_t> bytes = StoreToBytes(list);

    CAdronList read;
    ASSERT_TRUE(LoadFromBytes(bytes, read, kProgramDocumentVersion));
    ASSERT_EQ(read.decorations.size(), 6u);
    for (int32_t kind = 0; kind <= 5; ++kind) {
        EXPECT_EQ(read.decorations[size_t(kind)]->kind, kind);
        EXPECT_EQ(read.decorations[size_t(kind)]->part->kind, 7 - kind);
    }
    EXPECT_EQ(dynamic_cast<CBrushAdron&>(*read.decorations[4]).brush.size, 21.0f);
    EXPECT_EQ(read.rasterMode, 0);
    EXPECT_EQ(read.mask.amount, 0.25f);
    // Storing the loaded list again compares every written field, including those not checked one
    // by one above.
    EXPECT_EQ(StoreToBytes(read), bytes);
}

TEST(AdronListArchive, PicturePathsResolveInTheirFolders) {
    CTempHome home;
    // A picture in the program's "Mask" folder is found by its file name; a
    // missing one keeps the stored path, so saving again loses nothing.
    const std::string folder = home.Path() + "/Mask/";
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "cut.tga", {0});
    CAdronList list;
    // The folder in the stored path does not exist here. Only the last component, cut.tga, leads
    // to the file, although backslashes separate it.
    list.mask.path = "C:\\Old\\Mask\\cut.tga";
    list.material.path = "C:\\Old\\Material\\gone.tga";
    CAdronList read;
    ASSERT_TRUE(LoadFromBytes(StoreToBytes(list), read, kProgramDocumentVersion));
    EXPECT_EQ(read.mask.path, folder + "cut.tga");
    EXPECT_EQ(read.material.path, "C:\\Old\\Material\\gone.tga");
}

TEST(AdronListArchive, DamagedListsFailCleanly) {
    CTempHome home;
    const std::vector<uint8_t> good = COldListWriter(kProgramDocumentVersion).Write();
    struct Case {
        const char* name;
        size_t offset;
        int32_t value;
    };
    // The offsets follow the writer's layout: the count at 0, the first tag at 4, then the record
    // with kind at 8, blur at 12, enabled at 16 and part kind at 20. Decoration kinds end at 5 and
    // part kinds at 7.
    const Case cases[] = {
        {"negative count", 0, -1},         {"count beyond the bytes", 0, 1000000},
        {"unknown decoration kind", 4, 6}, {"negative decoration kind", 4, -2},
        {"tag and record disagree", 4, 0}, {"part kind above 7", 20, 9},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        // This copies the host's byte order, which has to match the little-endian archive.
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        CAdronList read;
        EXPECT_FALSE(LoadFromBytes(bytes, read, kProgramDocumentVersion)) << c.name;
        // A failed load must leave no half-read decorations behind, even when the damage lies
        // inside the first record.
        EXPECT_TRUE(read.decorations.empty()) << c.name;
    }
    // Each proper prefix, from no bytes up to one byte short, has to fail, so no trailing field
    // may be treated as optional in the newest version.
    for (size_t length = 0; length < good.size(); ++length) {
        CAdronList read;
        EXPECT_FALSE(LoadFromBytes(std::vector<uint8_t>(good.begin(), good.begin() + length), read,
                                   kProgramDocumentVersion))
            << length;
    }
}

} // namespace
