// Whole project files as older versions of the program wrote them, made
// field by field by a writer of their own (not the program's writers), opened
// through the scene manager, saved again and reopened. The header's version
// is not checked: a file of a later version reads every versioned field.
#include "builtins/builtins.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/adron_part.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the stream of a project of version v.
class COldProjectWriter {
public:
    explicit COldProjectWriter(uint16_t version) : v(version) {}

    // Puts out one whole project: header, setup block, frame and figure count, then four figures.
    // A field newer than v is left out and the bytes after it move up, so a reader that disagrees
    // about one threshold goes out of step from there on.
    std::vector<uint8_t> Write() {
        // The version fills the upper half of the second word: 45 becomes 0x002D0000, which lands
        // in bytes 6 and 7 of the little-endian stream, where the round trip test looks for it.
        ar << uint32_t(1) << uint32_t(v) * 0x10000u << uint32_t(0) << uint32_t(0)
           << uint32_t(0x00010000u);
        if (v >= 39) {
            ar << int32_t(300) << int32_t(200);
            // words 4, 5, 6, 7, [2, 3], 11, 8, 9, 10, 12
            ar << int32_t(0xff102030) << int32_t(2) << int32_t(1) << int32_t(12);
            if (v >= 41)
                ar << int32_t(150) << int32_t(100);
            ar << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(0) << int32_t(30);
        } else {
            // since[i] is the first version that stores words[i]. Version 22 passes the test for
            // indexes 0 to 15 and writes 16 words; version 38 writes all 20.
            const uint16_t since[20] = {0, 0, 0, 0, 0, 0,  0,  0,  0,  0,
                                        3, 3, 4, 4, 4, 11, 23, 34, 34, 37};
            const int32_t words[20] = {300, 200, int32_t(0xff102030),
                                       2,   1,   1,
                                       5,   1,   256,
                                       0,   300, 200,
                                       20,  20,  20,
                                       10,  0,   0,
                                       0,   1};
            for (int i = 0; i < 20; ++i)
                if (v >= since[i])
                    ar << words[i];
        }
        if (v >= 13)
            ar << std::string();
        // Current frame 3, an empty string, then the figure count, which must match the four
        // writers called below.
        ar << int32_t(3) << std::string() << int32_t(4);
        // The order here fixes the object indexes. End frames run 20 to 23 and opacities 0.9 down
        // to 0.6 in the same order, so ExpectFiguresOf can work both out from the index.
        WriteElipse();
        WriteStar();
        WriteText();
        WritePainter();
        return file.Detach();
    }

private:
    void Fill(uint32_t colour) {
        ar << int32_t(0) << colour << int32_t(0) << int32_t(0) << int32_t(0);
        if (v >= 61)
            ar << std::string("NoEffect");
    }
    // Base calls this twice in a row. Below version 29 it writes nothing at all, and the two later
    // fields joined one version apart, at 50 and 51.
    void Blend(float amount) {
        if (v >= 29)
            ar << amount << std::string();
        if (v >= 50)
            ar << 100.0f;
        if (v >= 51)
            ar << int32_t(1);
    }
    // Eleven floats: the position first, and ones at indexes 6 and 7 with zeros elsewhere.
    void Transform(float x, float y) {
        for (float f : {x, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
            ar << f;
    }
    // The same point goes out three times, so the node's three stored points coincide.
    void Node(float x, float y) {
        ar << int32_t(0) << x << y << x << y << x << y;
        if (v >= 57)
            ar << int32_t(0);
    }
    // The base record: a square outline, a shadow with a concave-convex
    // border and an edge.
    void Base(const std::string& type, int32_t endFrame, float opacity) {
        // The type name goes out a second time here, since each figure writer has already put it
        // before its own fields.
        ar << type << int32_t(0) << int32_t(0) << endFrame << opacity;
        if (v >= 10) {
            ar << int32_t(0) << int32_t(0) << std::string("mask") << int32_t(10) << int32_t(0)
               << int32_t(0) << int32_t(0) << int32_t(1);
        }
        ar << int32_t(1) << int32_t(0) << int32_t(-1) << int32_t(-1);
        // The first two floats are the perspective point. Files below version 30 lack it and must
        // read as (0, 0).
        if (v >= 30)
            ar << 0.25f << 0.5f << 0.0f << 0.0f;
        Transform(100, 90);
        ar << int32_t(1) << int32_t(1) << 1.0f << int32_t(4); // one closed contour
        Node(-20, -20);
        Node(20, -20);
        Node(20, 20);
        Node(-20, 20);
        Transform(0, 0);
        ar << int32_t(2); // decorations
        // A decoration's kind is stored twice, then its own fields. For the shadow 4 is the blur.
        ar << int32_t(CAdron::kShadow) << int32_t(CAdron::kShadow) << int32_t(4) << int32_t(1)
           << int32_t(1);
        // 7 is the border's depth. Its mode follows from version 46 on, and an older file must
        // come back with mode 0.
        ar << int32_t(1) << int32_t(7);
        if (v > 45)
            ar << int32_t(1);
        ar << int32_t(60) << int32_t(2) << uint32_t(0xff112233);
        Fill(0xff445566);
        ar << int32_t(1) << 5.0f << 200.0f;
        // The third float is the height of the cast point, 12. The field begins at version 31, so
        // a file of version 30 has the perspective above but still gets the default height of 10.
        if (v > 30)
            ar << 0.2f << 0.3f << 12.0f;
        ar << int32_t(CAdron::kEdge) << int32_t(CAdron::kEdge) << int32_t(0) << int32_t(1)
           << int32_t(0) << int32_t(0);
        Fill(0xff778899);
        ar << int32_t(2) << 6.0f;
        Fill(0xffaabbcc); // list fill
        // Files up to version 43 have no raster mode and must read as 3, which differs from the 1
        // written here, so a wrong threshold shows in the checks.
        if (v > 43)
            ar << int32_t(1);
        Blend(0.25f);
        Blend(0.75f);
        // Seven empty animation tracks, a zero count for each.
        for (int track = 0; track < 7; ++track)
            ar << int32_t(0);
    }
    void WriteElipse() {
        // The figure's own fields come before the base record here, as they do for the star and
        // the text; the Painter stores its own after it.
        ar << std::string("Elipse") << 10.0f << 300.0f << int32_t(1) << int32_t(120) << int32_t(80);
        if (v >= 62)
            ar << int32_t(0);
        Base("Elipse", 20, 0.9f);
    }
    void WriteStar() {
        ar << std::string("star") << 0.0f << 0.0f << 40.0f << 0.5f;
        // 7 is the edge count. A star from before version 48 must open with 5 edges instead.
        if (v >= 48)
            ar << int32_t(7) << 0.1f << 15.0f;
        Base("star", 21, 0.8f);
    }
    void WriteText() {
        ar << std::string("Text") << std::string("Old") << 3.0f << 2.0f << int32_t(0) << int32_t(0)
           << std::string("DejaVu Sans") << int32_t(40) << int32_t(60) << int32_t(0) << int32_t(1);
        if (v > 6)
            ar << int32_t(0);
        if (v > 21)
            ar << int32_t(1) << int32_t(0) << int32_t(0) << int32_t(0);
        Base("Text", 22, 0.7f);
    }
    void WritePainter() {
        ar << std::string("Painter");
        Base("Painter", 23, 0.6f);
        ar << int32_t(10) << int32_t(20) << int32_t(14) << int32_t(23); // 4 x 3
        std::vector<uint32_t> pixels(12);
        // The largest index gives 11 * 0x111111 = 0xBBBBBB, which stays below the alpha byte, so
        // the twelve pixels are opaque and all different.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xff000000u | uint32_t(i * 0x111111u);
        // compressBound gives the room for the worst case; compress2 then sets size to the bytes
        // really used, and just those are stored after their count.
        uLongf size = compressBound(uLong(pixels.size() * 4));
        std::vector<Bytef> packed(size);
        compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(pixels.data()),
                  uLong(pixels.size() * 4), 9);
        // From version 11 the packed flag stands before the pixels; below that it comes after
        // them. One of the two branches runs for any version.
        if (v >= 11)
            ar << int32_t(1);
        ar << int32_t(size);
        ar.Write(packed.data(), size);
        if (v < 11)
            ar << int32_t(1);
        if (v >= 32)
            ar << std::string("old paint");
    }

    uint16_t v;
    // Declared before the archive that points to it, so that it is destroyed after the archive.
    CMemFile file;
    CArchive ar{&file, CArchive::store};
};

// The figures of COldProjectWriter's file of version v, with the defaults
// of the fields that version lacks.
void ExpectFiguresOf(const CSceneManager& scene, uint16_t v) {
    // A failed ASSERT leaves just this function; the calling test carries on with its own steps.
    ASSERT_EQ(scene.GetObjectCount(), 4);
    EXPECT_EQ(scene.GetCurrentFrame(), 3);
    EXPECT_EQ(uint32_t(scene.GetBackgroundColor()), 0xff102030u);

    for (int i = 0; i < 4; ++i) {
        CGraph* figure = scene.GetObjectAt(i);
        EXPECT_EQ(figure->GetEndFrame(), 20 + i) << i;
        EXPECT_FLOAT_EQ(figure->GetOpacity(), 0.9f - 0.1f * float(i)) << i;
        EXPECT_EQ(figure->GetTransform().position, CFPoint(100, 90)) << i;
        // Each expected value that depends on v pairs the number the writer stored with the
        // default a reader must supply. The thresholds have to stay the same as those in Base and
        // the figure writers.
        EXPECT_EQ(figure->perspective, v >= 30 ? CFPoint(0.25f, 0.5f) : CFPoint(0, 0)) << i;
        const CAdronList& list = *figure->decorations;
        ASSERT_EQ(list.decorations.size(), 2u) << i;
        const auto* shadow = dynamic_cast<const CShadowAdron*>(list.decorations[0].get());
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->blur, 4);
        EXPECT_EQ(shadow->mode, 1);
        EXPECT_FLOAT_EQ(shadow->distance, 5.0f);
        EXPECT_FLOAT_EQ(shadow->castPoint.z, v > 30 ? 12.0f : 10.0f);
        const auto* part = dynamic_cast<const CConcaveConvexPart*>(shadow->part.get());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->depth, 7);
        EXPECT_EQ(part->mode, v > 45 ? 1 : 0);
        EXPECT_EQ(part->angle, 60);
        EXPECT_EQ(part->colour, 0xff112233u);
        EXPECT_EQ(shadow->fill.colour, 0xff445566u);
        const auto* edge = dynamic_cast<const CEdgeAdron*>(list.decorations[1].get());
        ASSERT_NE(edge, nullptr);
        EXPECT_FLOAT_EQ(edge->width, 6.0f);
        EXPECT_EQ(list.fill.colour, 0xffaabbccu);
        EXPECT_EQ(list.rasterMode, v > 43 ? 1 : 3);
    }
    const auto* elipse = dynamic_cast<const CElipseObject*>(scene.GetObjectAt(0));
    ASSERT_NE(elipse, nullptr);
    EXPECT_EQ(elipse->width, 120);
    EXPECT_EQ(elipse->height, 80);
    EXPECT_EQ(elipse->arcFlag, 1);
    const auto* star = dynamic_cast<const CStarObject*>(scene.GetObjectAt(1));
    ASSERT_NE(star, nullptr);
    EXPECT_FLOAT_EQ(star->radius, 40.0f);
    EXPECT_EQ(star->edgeCount, v >= 48 ? 7 : 5);
    const auto* text = dynamic_cast<const CTextObject*>(scene.GetObjectAt(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextAttrib().text, "Old");
    EXPECT_EQ(text->GetTextAttrib().fontStyle.bold, 1);
    auto* painter = dynamic_cast<CPainterObject*>(scene.GetObjectAt(3));
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->GetName(), v >= 32 ? "old paint" : "");
    const RECT block = painter->GetBlockRect();
    EXPECT_EQ(block.right - block.left, 4);
    EXPECT_EQ(block.bottom - block.top, 3);
}

class OldProject : public testing::TestWithParam<uint16_t> {
protected:
    void SetUp() override { RegisterBuiltins(); }
    CTempHome home;
};

TEST_P(OldProject, OpensSavesAsTheCurrentVersionAndReopensTheSame) {
    const uint16_t v = GetParam();
    const std::string path = home.Path() + "/old.QRV";
    WriteFileBytes(path, COldProjectWriter(v).Write());
    CSceneManager scene(SceneSettingsFiles::Ignore);
    ASSERT_TRUE(scene.OpenFile(path, RECT{0, 0, 0, 0}));
    // The version is asked for without naming a scene, so it is shared state: reading an old file
    // has to put the program's own version back.
    EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion);
    ExpectFiguresOf(scene, v);

    // Saved again, the file is of the current version and reads back the
    // same: a second save gives the same bytes.
    const std::string again = home.Path() + "/again.QRV";
    ASSERT_TRUE(scene.SaveFile(again));
    const std::vector<uint8_t> first = ReadFileBytes(again);
    ASSERT_GE(first.size(), 8u);
    EXPECT_EQ(first[6] | first[7] << 8, kProgramDocumentVersion);
    CSceneManager reopened(SceneSettingsFiles::Ignore);
    ASSERT_TRUE(reopened.OpenFile(again, RECT{0, 0, 0, 0}));
    // Still called with the old v: the defaults filled in on the first read were saved as ordinary
    // values, so a version 20 star keeps 5 edges in the new file too.
    ExpectFiguresOf(reopened, v);
    const std::string third = home.Path() + "/third.QRV";
    ASSERT_TRUE(reopened.SaveFile(third));
    EXPECT_EQ(ReadFileBytes(third), first);
}

// Every shortened copy of an older file is refused and leaves no older
// version in force.
TEST_P(OldProject, EveryTruncationIsRefused) {
    const uint16_t v = GetParam();
    const std::vector<uint8_t> bytes = COldProjectWriter(v).Write();
    const std::string path = home.Path() + "/cut.QRV";
    CSceneManager scene(SceneSettingsFiles::Ignore);
    CCapturingReportSink reports;
    // Steps of 7 share no factor with the 4-byte fields, so the cuts fall at varying offsets
    // inside them. The first length is 0, an empty file, and the full length is not reached.
    for (size_t length = 0; length < bytes.size(); length += 7) {
        WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + length));
        EXPECT_FALSE(scene.OpenFile(path, RECT{0, 0, 0, 0})) << v << " " << length;
        EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion);
        EXPECT_EQ(scene.GetObjectCount(), 0) << v << " " << length;
    }
}

// The values stand on both sides of the writer's thresholds, such as 38 and 39 for the setup block
// or 30 and 31 for the cast point. 65535 is the largest version the 16-bit field can hold.
INSTANTIATE_TEST_SUITE_P(Versions, OldProject,
                         testing::Values(0, 2, 3, 6, 7, 9, 10, 12, 13, 21, 22, 28, 29, 30, 31, 32,
                                         38, 39, 40, 41, 43, 44, 45, 46, 47, 48, 56, 57, 60, 61, 62,
                                         63, 65535));

} // namespace
