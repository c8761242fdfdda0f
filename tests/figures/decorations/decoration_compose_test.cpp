#include "figures/decorations/byte_map_blur.h"
#include "figures/decorations/decoration_compose.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

CArgbImage Image(int width, int height, uint32_t colour) {
    CArgbImage image(RECT{0, 0, width, height});
    image.Fill(colour);
    return image;
}

CByteMask Mask(int width, int height, std::vector<uint8_t> bytes) {
    CByteMask mask(width, height);
    std::copy(bytes.begin(), bytes.end(), mask.Data());
    return mask;
}

struct MaterialCase {
    uint8_t texture;
    uint32_t in;
    uint32_t out;
};

TEST(ApplyMaterial, LightensAboveAndDarkensBelowTheMiddle) {
    const MaterialCase cases[] = {
        {0, 0x80FFFFFF, 0x80808080},   {255, 0x40000000, 0x407E7E7E}, {128, 0xFF123456, 0xFF123456},
        {192, 0xFF00FF80, 0xFF3FFF9F}, {64, 0xFF00FF80, 0xFF00C060},
    };
    for (const MaterialCase& c : cases) {
        CArgbImage image = Image(3, 2, c.in);
        const CByteMask texture = Mask(1, 1, {c.texture});
        EXPECT_EQ(ApplyMaterial(image, texture), 1);
        for (size_t i = 0; i < image.PixelCount(); ++i)
            EXPECT_EQ(image.Pixels()[i], c.out) << int(c.texture) << " pixel " << i;
    }
}

TEST(ApplyMaskImage, ScalesAlphaAndStretchesTheTextureUpsideDown) {
    CArgbImage image = Image(2, 2, 0xFF336699);
    // First texture row 0, second 255: the picture's top row reads the
    // texture's last row.
    ASSERT_EQ(ApplyMaskImage(image, Mask(1, 2, {0, 255})), 1);
    EXPECT_EQ(image.Row(0)[0], 0xFE336699u);
    EXPECT_EQ(image.Row(0)[1], 0xFE336699u);
    EXPECT_EQ(image.Row(1)[0], 0x00336699u);
    EXPECT_EQ(image.Row(1)[1], 0x00336699u);

    // A texture wider than the picture is sampled, not averaged.
    CArgbImage wide = Image(2, 1, 0xFFFFFFFF);
    ApplyMaskImage(wide, Mask(4, 1, {0, 255, 128, 0}));
    EXPECT_EQ(wide.Row(0)[0] >> 24, 0u);
    EXPECT_EQ(wide.Row(0)[1] >> 24, 127u);
    // An empty texture changes nothing.
    CArgbImage same = Image(2, 1, 0x80FFFFFF);
    EXPECT_EQ(ApplyMaskImage(same, CByteMask()), 1);
    EXPECT_EQ(same.Row(0)[1], 0x80FFFFFFu);
}

TEST(ComposeLayerUnder, FirstLayerStaysOnTop) {
    CArgbImage result(RECT{0, 0, 3, 1});
    result.Row(0)[0] = 0xFF0000FF; // opaque: hides the layer
    result.Row(0)[1] = 0x00000000; // clear: takes the layer
    result.Row(0)[2] = 0x00000000;
    CArgbImage layer = Image(3, 1, 0xFFFF0000);
    const CByteMask mask = Mask(3, 1, {255, 128, 0});
    ComposeLayerUnder(mask, layer, result);
    EXPECT_EQ(result.Row(0)[0], 0xFF0000FFu);
    EXPECT_EQ(result.Row(0)[1], 0x80FF0000u); // opaque layer pixel takes the mask byte
    EXPECT_EQ(result.Row(0)[2], 0u);
    EXPECT_EQ(layer.Row(0)[2], 0xFFFF0000u); // untouched where the mask is 0

    // A half-transparent layer pixel is scaled by the mask.
    CArgbImage half = Image(1, 1, 0x80FF0000);
    CArgbImage clear = Image(1, 1, 0);
    ComposeLayerUnder(Mask(1, 1, {128}), half, clear);
    EXPECT_EQ(clear.Row(0)[0], 0x40FF0000u);
}

struct ShadeCase {
    uint8_t map;
    uint32_t layer;
    uint32_t shaded; // before the mask scaling
};

TEST(ComposeConcaveConvex, ShadeLightensAndDarkensByTheMap) {
    const ShadeCase cases[] = {
        {254, 0xFF101010, 0xFFB8B810}, // + 168 on red and green, none on blue
        {0, 0xFFC0C0C0, 0xFF1818C0},   // - 168
        {127, 0xFF505050, 0xFF505050}, // flat
        {255, 0xFF505050, 0xFF505050}, // no shading
        {130, 0xFFF0F0F0, 0xFFF3F3F0}, // s = 4: + 3 on red and green
    };
    for (const ShadeCase& c : cases) {
        CArgbImage layer = Image(1, 1, c.layer);
        CArgbImage result = Image(1, 1, 0);
        const uint8_t map[1] = {c.map};
        ComposeConcaveConvexShade(layer, Mask(1, 1, {255}), map, 0xFFFFFF00, result);
        EXPECT_EQ(result.Row(0)[0], c.shaded) << int(c.map);
    }
}

TEST(ComposeConcaveConvex, BrightAddsTheColourTimesTheMap) {
    CArgbImage layer = Image(2, 1, 0xFF102030);
    CArgbImage result = Image(2, 1, 0);
    const uint8_t map[2] = {128, 0};
    ComposeConcaveConvexBright(layer, Mask(2, 1, {255, 255}), map, 0xFF80FF00, result);
    EXPECT_EQ(result.Row(0)[0], 0xFF509F30u);
    EXPECT_EQ(result.Row(0)[1], 0xFF102030u);
    // Outside the mask nothing happens, whatever the map says.
    CArgbImage outside = Image(1, 1, 0);
    CArgbImage lay = Image(1, 1, 0xFF102030);
    ComposeConcaveConvexBright(lay, Mask(1, 1, {0}), map, 0xFF80FF00, outside);
    EXPECT_EQ(outside.Row(0)[0], 0u);
    // Without a map there is nothing to draw.
    ComposeConcaveConvexShade(lay, Mask(1, 1, {255}), nullptr, 0xFF80FF00, outside);
    EXPECT_EQ(outside.Row(0)[0], 0u);
}

TEST(BoxBlurBytesInPlace, WindowRunsFromRadiusBeforeToRadiusAfterExclusive) {
    std::vector<uint8_t> row{0, 0, 255, 0, 0};
    BoxBlurBytesInPlace(row.data(), CByteSize{5, 1}, 1, 0);
    EXPECT_EQ(row, (std::vector<uint8_t>{0, 0, 127, 127, 0}));

    // Columns alone, with the divisor kept at the ends.
    std::vector<uint8_t> column{200, 200, 200, 200};
    BoxBlurBytesInPlace(column.data(), CByteSize{1, 4}, 0, 2);
    EXPECT_EQ(column, (std::vector<uint8_t>{100, 150, 200, 150}));

    std::vector<uint8_t> same{1, 2, 3};
    BoxBlurBytesInPlace(same.data(), CByteSize{3, 1}, 0, 0);
    EXPECT_EQ(same, (std::vector<uint8_t>{1, 2, 3}));
}

TEST(SmoothBytes3x3, MeansInsideAndKeepsTheBorder) {
    std::vector<uint8_t> bytes(4 * 4, 0);
    bytes[5] = 90;
    bytes[0] = 9;
    SmoothBytes3x3(bytes.data(), CByteSize{4, 4});
    EXPECT_EQ(bytes[5], (90 + 9) / 9);
    EXPECT_EQ(bytes[6], 90 / 9); // from the values before the pass
    EXPECT_EQ(bytes[10], 90 / 9);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[1], 0);
}

} // namespace
