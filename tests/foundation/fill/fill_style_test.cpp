/*
 * Round-trips fills through the archive at the current and at an older document version, then
 * checks refused data and blending. Store and Load wrap the byte helpers, and only Load takes a
 * version, so an old document is imitated by cutting bytes off a current record.
 */
#include "foundation/fill/fill_style.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "test_support.h"
#include "test_textures.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Store(CFillStyle& record) {
    return StoreToBytes(record);
}

bool Load(const std::vector<uint8_t>& bytes, CFillStyle& record, uint16_t version) {
    return LoadFromBytes(bytes, record, version);
}

TEST(FillStyle, GradientAndTextureRoundTrip) {
    CFillStyle fill;
    fill.kind = 1;
    auto pair = std::make_unique<CGradientPairFill>();
    pair->first.stopCount = 3;
    pair->first.colours[2] = 0xFF123456;
    fill.typedPart = std::move(pair);
    fill.placedPart = std::make_unique<CPlacedImageFill>();
    COffsetTexture::SetInto(fill.texture, 3.0f);
    const std::vector<uint8_t> bytes = Store(fill);
    CFillStyle read;
    ASSERT_TRUE(Load(bytes, read, kProgramDocumentVersion));
    ASSERT_NE(read.GradientPart(), nullptr);
    EXPECT_EQ(read.GradientPart()->first.stopCount, 3);
    EXPECT_EQ(read.GradientPart()->first.colours[2], 0xFF123456u);
    ASSERT_NE(read.placedPart, nullptr);
    EXPECT_EQ(read.placedPart->transform.position, CFPoint(0.5f, 0.5f));
    EXPECT_TRUE(read.texture.IsEqual(fill.texture));
    // Storing again covers what the checks above leave out, such as the second gradient.
    EXPECT_EQ(Store(read), bytes);
}

TEST(FillStyle, OlderDocumentsCarryNoTextureReference) {
    CFillStyle fill;
    std::vector<uint8_t> bytes = Store(fill);
    bytes.resize(bytes.size() - 9); // without "NoEffect"
    CFillStyle read;
    // A version-60 load must leave the texture alone: the offset of 8 set here survives it, and a
    // fresh fill keeps its default "NoEffect".
    COffsetTexture::SetInto(read.texture, 8.0f);
    EXPECT_TRUE(Load(bytes, read, 60));
    EXPECT_EQ(read.texture.name, COffsetTexture::kName);
    EXPECT_EQ(static_cast<COffsetTexture&>(*read.texture.texture).offset, 8.0f);
    CFillStyle fresh;
    EXPECT_TRUE(Load(bytes, fresh, 60));
    EXPECT_EQ(fresh.texture.name, "NoEffect");
}

TEST(FillStyle, UnknownTextureOrTooManyStopsFailTheLoad) {
    CFillStyle fill;
    fill.texture.name = "Plasma";
    // A name with no known texture can still be stored; the load is what fails.
    EXPECT_FALSE(Load(Store(fill), fill, kProgramDocumentVersion));

    CFillStyle gradient;
    gradient.typedPart = std::make_unique<CGradientPairFill>();
    std::vector<uint8_t> bytes = Store(gradient);
    // kind, colour, two flags, the typed part's flag and kind twice, then the stop count.
    bytes[28] = 0x01;
    // 0x0101 is 257, one past the 256 slots of the arrays.
    bytes[29] = 0x01; // 257 stops
    CFillStyle read;
    EXPECT_FALSE(Load(bytes, read, kProgramDocumentVersion));
}

TEST(FillStyle, InterpolatesColoursAndGradients) {
    CFillStyle red, blue;
    red.SetSolidColour(0xFFFF0000);
    blue.SetSolidColour(0xFF0000FF);
    CFillStyle out;
    // Half way, red is 255 - 127 = 128 (0x80) and blue 0 + 127 = 127 (0x7F), as the 127.5 is cut
    // in both directions.
    InterpolateFillStyle(red, blue, out, 0.5f);
    EXPECT_EQ(out.colour, 0xFF80007Fu); // truncation toward zero both ways

    CFillStyle gradient;
    gradient.kind = 1;
    auto pair = std::make_unique<CGradientPairFill>();
    pair->first.stopCount = 3;
    gradient.typedPart = std::move(pair);
    // Even at t = 0 the result takes the gradient's kind and stop count, with the solid red in
    // each of its three stops.
    InterpolateFillStyle(red, gradient, out, 0.0f);
    EXPECT_EQ(out.kind, 1);
    ASSERT_NE(out.GradientPart(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out.GradientPart()->first.colours[size_t(i)], 0xFFFF0000u);
}

} // namespace
