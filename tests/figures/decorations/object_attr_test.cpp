/*
 * Checks the stored bytes of an attribute record, the blend of two such records, and the geometry
 * of a four-cornered brush quad. The record goes to bytes and back, and then a cut copy must be
 * refused. The quad is built again after its brush changes, and its moves start from the built
 * positions.
 */
#include "figures/decorations/brush_quad_mesh.h"
#include "figures/decorations/object_attr.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(CObjectAttr, ArchiveFormAndRoundTrip) {
    CObjectAttr attr;
    attr.feather = 7;
    attr.secondValue = -3;
    attr.name = "Oval";
    attr.maskPath.AddNode(1.0f, 2.0f);
    const std::vector<uint8_t> bytes = StoreToBytes(attr);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 7);
    // The second value, -3, follows the four bytes of the first with its low byte first: FD FF FF
    // FF in bytes 4 to 7.
    EXPECT_EQ(bytes[4], 0xFD);
    EXPECT_EQ(bytes[7], 0xFF);
    EXPECT_EQ(bytes[8], 4); // the name's length byte, then its text
    EXPECT_EQ(std::string(bytes.begin() + 9, bytes.begin() + 13), "Oval");

    CObjectAttr read;
    ASSERT_TRUE(LoadFromBytes(bytes, read, 62));
    EXPECT_EQ(read.feather, 7);
    EXPECT_EQ(read.secondValue, -3);
    EXPECT_EQ(read.name, "Oval");
    EXPECT_TRUE(read.maskPath == attr.maskPath);

    // Ten bytes hold both integers, the length 4 and one letter, so the text ends three letters
    // short and the load has to fail.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 10);
    CObjectAttr damaged;
    EXPECT_FALSE(LoadFromBytes(cut, damaged, 62));
}

TEST(CObjectAttr, InterpolationTruncatesEachShare) {
    CObjectAttr from, to, out;
    from.feather = 20;
    to.feather = 0;
    out.name = "kept";
    out.secondValue = 5;
    // At 0.25 the shares are 20 * 0.75 = 15 and 0 * 0.25 = 0.
    const std::pair<float, int> cases[] = {{0.5f, 10}, {0.25f, 15}, {0.0f, 20}, {1.0f, 0}};
    for (const auto& [t, feather] : cases) {
        out.Interpolate(from, to, t);
        EXPECT_EQ(out.feather, feather) << t;
    }
    EXPECT_EQ(out.name, "kept");
    EXPECT_EQ(out.secondValue, 5);

    // 7 and 8 at one half: 4 + 3, each share cut before adding.
    from.feather = 7;
    to.feather = 8;
    out.Interpolate(from, to, 0.5f);
    EXPECT_EQ(out.feather, 7);
}

TEST(CBrushQuadMesh, DabSquareWithMarginTurnedAndSquashed) {
    CBrushQuadMesh quad;
    EXPECT_EQ(quad.Build(), 1);
    ASSERT_EQ(quad.VertexCount(), 4);
    ASSERT_EQ(quad.TriangleCount(), 2);
    EXPECT_EQ(quad.GetRect(), (RECT{-11, -11, 11, 11}));
    const auto& v = quad.Vertices();
    EXPECT_EQ(v[0].position, CFPoint(-11, -11));
    EXPECT_EQ(v[0].texCoord, CFPoint(0, 1));
    EXPECT_EQ(v[2].texCoord, CFPoint(1, 0));
    EXPECT_EQ(quad.Indices(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));

    quad.brush.aspect = 0.5f;
    quad.brush.angle = 90.0f;
    quad.Build();
    // Squashed to half height first, then turned a quarter: tall and thin.
    const RECT r = quad.GetRect();
    EXPECT_EQ(RectWidth(r), 12); // 5.5 rounds away from zero
    EXPECT_EQ(RectHeight(r), 22);

    const CFPoint corner = quad.Vertices()[0].position;
    quad.MoveTo(CFPoint(100, 50));
    EXPECT_EQ(quad.Vertices()[0].position, corner + CFPoint(100, 50));
    quad.MoveTo(CFPoint(0, 0)); // from the built positions, not cumulative
    EXPECT_EQ(quad.GetRect(), r);
}

} // namespace
