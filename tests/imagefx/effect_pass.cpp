/*
 * Builds the synthetic pictures the image effect tests feed in, and runs an effect over them.
 * MixedPicture starts from FilledPicture and draws its noise from a fixed seed, so equal sizes
 * give equal pictures. RunEffectPass calls Prepare before Process in both runs and hands back the
 * first output.
 */
#include "effect_pass.h"

#include "foundation/io/random_generator.h"
#include "foundation/raster/colour.h"

CTestPicture FilledPicture(int width, int height, uint32_t colour) {
    CTestPicture picture;
    picture.size = CPixelSize{width, height};
    picture.pixels.assign(size_t(width) * size_t(height), colour);
    return picture;
}

CTestPicture MixedPicture(int width, int height) {
    CTestPicture picture = FilledPicture(width, height, 0);
    CRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t r = uint32_t(255 * x / std::max(1, width - 1));
            uint32_t g = uint32_t(255 * y / std::max(1, height - 1));
            uint32_t b = x > width / 2 ? 220u : 30u;
            uint32_t a = 255;
            // The border is two pixels wide and is tested first, so it cuts off the ends of the
            // three-row stripe.
            if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2)
                a = 0;
            else if (y >= height / 2 && y < height / 2 + 3)
                a = 128;
            // Noise replaces red and green but keeps blue and alpha. Reordering the loops or the
            // draws would change stored pictures.
            if (x < width / 4 && y >= 3 * height / 4) {
                r = uint32_t(random.Next() & 0xFF);
                g = uint32_t(random.Next() & 0xFF);
            }
            picture.At(x, y) = MakeArgb(a, r, g, b);
        }
    }
    return picture;
}

CArgbImage ToImage(const CTestPicture& picture) {
    CArgbImage image(RECT{0, 0, picture.size.cx, picture.size.cy});
    std::copy(picture.pixels.begin(), picture.pixels.end(), image.Pixels());
    return image;
}

CTestPicture RunEffectPass(CImageEffect& effect, const CTestPicture& source) {
    CTestPicture outputs[2];
    // An unwritten pixel keeps its fill, and the fills differ, so the comparison below fails.
    const uint32_t fills[2] = {0x00000000u, 0xA5C3E7F1u};
    for (int run = 0; run < 2; ++run) {
        outputs[run] = FilledPicture(source.size.cx, source.size.cy, fills[run]);
        effect.Prepare(source.pixels.data(), source.size, 0);
        effect.Process(source.pixels.data(), source.size, outputs[run].pixels.data(), source.size);
    }
    EXPECT_EQ(outputs[0].pixels, outputs[1].pixels) << "the pass left output pixels unwritten";
    return outputs[0];
}
