// Selected-pixel kernels: the floating layer's composite, the masked copy
// and erase, and the resampling that carries masks and pixels into a turned
// or scaled space.
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/masked_pixels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// Worked composites of a layer pixel over a backdrop pixel. The layer's
// coverage is its alpha times the layer-mask byte over 255, so a full byte
// over full alpha is the layer pixel itself.
TEST(MaskedPixels, LayerCompositeTable) {
    struct Case {
        const char* name;
        uint32_t layer;
        uint8_t mask;
        uint32_t backdrop;
        uint32_t expected;
    };
    const Case cases[] = {
        // Coverage 255 x 128 / 255 = 128.
        {"half over transparent: the layer pixel at alpha 128", 0xFFC86410, 128, 0x00283C50,
         0x80C86410},
        // Each channel d + ((s - d) x 128 >> 8): 40 + 80, 60 + 20, 80 - 32.
        {"half over opaque", 0xFFC86410, 128, 0xFF283C50, 0xFF785030},
        // Alpha 255 - (155 x 127 >> 8) = 179; weight 128 x 256 / 179 = 183;
        // 40 + 114, 60 + 28, 80 - 46.
        {"half over alpha 100", 0xFFC86410, 128, 0x64283C50, 0xB39A5822},
        {"a full byte over full alpha is the layer pixel", 0xFFC86410, 255, 0x64283C50, 0xFFC86410},
        {"a zero byte leaves the backdrop", 0xFFC86410, 0, 0x64283C50, 0x64283C50},
        {"a transparent layer pixel leaves the backdrop", 0x00C86410, 255, 0x64283C50, 0x64283C50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(CompositeLayerPixel(c.layer, c.mask, c.backdrop)), Hex(c.expected)) << c.name;
}

// Masks and images that only partly overlap: nothing outside the overlap is
// read or written (the sanitizer build catches a stray read).
TEST(MaskedPixels, MaskedCopyAndEraseKeepToTheOverlap) {
    CArgbImage image(RECT{10, 20, 14, 22}); // 4 x 2
    for (size_t i = 0; i < image.PixelCount(); ++i)
        image.Pixels()[i] = 0xC8000000u | uint32_t(i);
    CByteMask mask(12, 21, 20, 30); // overlaps columns 12..13 of row 21 only
    mask.Fill(255);
    mask.Data()[1] = 51; // (13, 21)
    mask.Data()[0] = 0;  // (12, 21)

    const std::unique_ptr<CArgbImage> cut = ExtractMaskedPixels(image, mask);
    ASSERT_TRUE(cut);
    EXPECT_TRUE((cut->rect == RECT{12, 21, 14, 22}));
    // 0 under a zero byte; the alpha 200 x 51 / 255 = 40 under 51.
    EXPECT_EQ(Hex(cut->Pixels()[0]), Hex(0));
    EXPECT_EQ(Hex(cut->Pixels()[1]), Hex(0x28000007));

    EraseUnderMask(image, mask);
    // Alpha 200 x (255 - 51) / 255 = 160; the zero byte and the pixels
    // outside the mask stay.
    EXPECT_EQ(Hex(image.Pixels()[7]), Hex(0xA0000007));
    EXPECT_EQ(Hex(image.Pixels()[6]), Hex(0xC8000006));
    EXPECT_EQ(Hex(image.Pixels()[3]), Hex(0xC8000003));

    CByteMask far(100, 100, 110, 110);
    EXPECT_EQ(ExtractMaskedPixels(image, far), nullptr);
}

// Resampling halfway between an opaque red pixel and a transparent green
// one gives red at half alpha: the transparent pixel's colour must not
// bleed in as a fringe.
TEST(MaskedPixels, ResamplingWeighsColoursByAlpha) {
    CArgbImage image(RECT{0, 0, 2, 1});
    image.Pixels()[0] = 0xFFFF0000;
    image.Pixels()[1] = 0x0000FF00;
    CArgbImage target(RECT{0, 0, 1, 1});
    CMatrix3 shift;
    shift.SetIdentity();
    shift.SetTranslation(CFPoint{0.5f, 0}); // target centre 0.5 -> image x 1.0
    ResampleArgbPremultiplied(image, shift, target);
    EXPECT_EQ(Hex(target.Pixels()[0]), Hex(0x80FF0000));

    // The same place in a mask: the mean of the two bytes.
    CByteMask mask(0, 0, 2, 1);
    mask.Data()[0] = 255;
    mask.Data()[1] = 0;
    CByteMask sampled(0, 0, 1, 1);
    ResampleMask(mask, shift, sampled);
    EXPECT_EQ(sampled.Data()[0], 128);
}

} // namespace
