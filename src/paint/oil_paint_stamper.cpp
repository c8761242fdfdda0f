/*
 * Gives a stamp its paint look by mixing in picked-up colour and thinning its alpha at random,
 * more strongly the lower the density.
 */
#include "paint/oil_paint_stamper.h"

#include "foundation/raster/colour.h"

#include <algorithm>

void COilPaintStamper::Init(int width, int height) {
    m_width = width;
    m_height = height;
}

void COilPaintStamper::Apply(CArgbImage& stamp, const CArgbImage& pristine,
                             const std::vector<COilCell>& work, CRandomGenerator& random) const {
    // Starting from the pristine picture keeps the thinning from building up from dab to dab.
    stamp = pristine;
    const size_t n = stamp.PixelCount();
    uint32_t* pixels = stamp.Pixels();
    const float solid = std::clamp(m_density, 0.0f, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t source = pixels[i];
        if ((source >> 24) == 0)
            continue;
        const float jitter = random.NextUnit();
        uint32_t colour = source;
        if (i < work.size() && work[i].loaded) {
            const float mix = (1.0f - solid) * (0.5f + 0.5f * jitter);
            LerpColor(source, work[i].colour, colour, mix);
        }
        // Density 0.5 and jitter 0.5 keep 0.75, so alpha 200 becomes 150; at density 1 alpha is
        // unchanged.
        const float keep = solid + (1.0f - solid) * jitter;
        const uint32_t alpha = uint32_t(float(source >> 24) * keep);
        pixels[i] = (colour & 0x00FFFFFFu) | (std::min<uint32_t>(alpha, 255) << 24);
    }
}
