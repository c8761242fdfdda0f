/*
 * Rewrites the work picture in place from the settings Current() returns. Brightness/contrast and
 * the tone curves first reduce their settings to 256-entry tables, so the pixel loop only looks
 * values up; hue/saturation and the fill hand the picture to shared renderers. The relief takes
 * more steps: it turns the picture into grey heights, renders a background fill, then lights the
 * heights over it.
 */
#include "imagefx/filters/adjust_filters.h"

#include "figures/decorations/fill_render.h"
#include "figures/decorations/relief.h"

#include <algorithm>
#include <cmath>

namespace {

// The channels go in unmasked, so each must already be 0..255: a blue of 256 would set the lowest
// bit of green, and a negative value would set the alpha bits.
uint32_t WithColour(uint32_t p, int r, int g, int b) {
    return (p & 0xFF000000u) | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

bool SameLight(const CLightParams& a, const CLightParams& b) {
    return a.extraValue == b.extraValue && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && a.direction == b.direction;
}

// The fill over the whole picture, by our own scaler (never OpenGL: the
// worker has no context, and the window thread's pass must give the same
// pixels as the preview).
void RenderFillOver(const CFillStyle& fill, CArgbImage& image) {
    RenderFill(fill, image, true, nullptr, nullptr);
}

} // namespace

void CBrightContrastPaintFilter::Filter(CArgbImage& work) {
    uint8_t table[256];
    const CBrightContrastParams& p = Current();
    // 0 at contrast -100, 1 at 0 and 2 at 100. Levels spread away from 128, which stays put: at
    // contrast 50, 200 becomes 236 and 28 becomes -22, held at 0.
    const float k = (p.contrast + 100) * 0.01f;
    for (int v = 0; v < 256; ++v) {
        int c = v;
        if (p.contrast != 0)
            c = std::clamp(int(std::trunc(k * float(v - 128) + 128.0f)), 0, 255);
        // Brightness moves two levels per unit and comes after the contrast clamp, so with
        // brightness 10 a level already cut to 0 ends at 20.
        table[v] = uint8_t(std::clamp(c + 2 * p.brightness, 0, 255));
    }
    uint32_t* px = work.Pixels();
    for (size_t i = 0, n = work.PixelCount(); i < n; ++i) {
        const uint32_t q = px[i];
        px[i] = WithColour(q, table[(q >> 16) & 0xFF], table[(q >> 8) & 0xFF], table[q & 0xFF]);
    }
}

void CHueSatPaintFilter::Filter(CArgbImage& work) {
    const CHueSatParams& p = Current();
    const float params[4] = {p.brightness * 0.01f, p.hue * 0.01f, p.saturation * 0.01f,
                             p.contrast * 0.01f};
    CPixelArea area{work.Pixels(), work.Width(), work.Height(), work.Width()};
    AdjustImageHsv(area, area, RECT{0, 0, work.Width(), work.Height()}, params);
}

CToneCurve IdentityToneCurve() {
    CToneCurve curve;
    curve.SetRange(0, 255, 0, 255);
    const CFPoint ends[2] = {CFPoint(0, 0), CFPoint(255, 255)};
    curve.SetPoints(ends, 2);
    return curve;
}

CCurveParams::CCurveParams() {
    curves.fill(IdentityToneCurve());
}

bool CCurveParams::operator==(const CCurveParams& other) const {
    for (size_t i = 0; i < curves.size(); ++i) {
        if (!curves[i].IsEqual(other.curves[i]))
            return false;
    }
    return true;
}

std::array<uint8_t, 256> ToneCurveTable(const CToneCurve& curve) {
    CSplineCurve spline;
    spline = curve;
    spline.Rebuild();
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        // A value of 127.9 gives 127 and 300 gives 255; NaN or infinity gives 0, having no int to
        // convert to.
        const float y = spline.Evaluate(float(v));
        // Kept within 0..255 before it is used as an index.
        table[size_t(v)] = uint8_t(std::isfinite(y) ? std::clamp(int(std::trunc(y)), 0, 255) : 0);
    }
    return table;
}

void CCurvePaintFilter::Filter(CArgbImage& work) {
    // If the red curve takes 100 to 120 and the shared curve takes 120 to 90, red 100 comes out as
    // 90.
    std::array<std::array<uint8_t, 256>, 4> t;
    for (size_t c = 0; c < 4; ++c)
        t[c] = ToneCurveTable(Current().curves[c]);
    uint32_t* px = work.Pixels();
    for (size_t i = 0, n = work.PixelCount(); i < n; ++i) {
        const uint32_t q = px[i];
        // The channel's own curve first, then the curve of all channels.
        px[i] = WithColour(q, t[0][t[1][(q >> 16) & 0xFF]], t[0][t[2][(q >> 8) & 0xFF]],
                           t[0][t[3][q & 0xFF]]);
    }
}

void CFillPaintFilter::Filter(CArgbImage& work) {
    RenderFillOver(Current().fill, work);
}

bool CColorEmbossParams::operator==(const CColorEmbossParams& o) const {
    const CReliefPart& a = relief;
    const CReliefPart& b = o.relief;
    if (a.profile != b.profile || a.reserved != b.reserved || a.softness != b.softness ||
        a.depth != b.depth || a.exponent != b.exponent || a.specularColour != b.specularColour ||
        !(a.eye == b.eye))
        return false;
    for (size_t i = 0; i < a.lights.size(); ++i) {
        if (!SameLight(a.lights[i], b.lights[i]))
            return false;
    }
    return background.IsEqual(o.background);
}

void CColorEmbossPaintFilter::Filter(CArgbImage& work) {
    const int w = work.Width(), h = work.Height();
    CByteMask heights(w, h);
    CByteMask inside(w, h);
    const uint32_t* px = work.Pixels();
    uint8_t* grey = heights.Data();
    // The weights add up to 100, so white stays 255; pure green gives 15045 / 100 = 150.
    for (size_t i = 0, n = work.PixelCount(); i < n; ++i) {
        const uint32_t q = px[i];
        grey[i] =
            uint8_t((((q >> 8) & 0xFF) * 59 + ((q >> 16) & 0xFF) * 30 + (q & 0xFF) * 11) / 100);
    }
    std::fill(inside.Data(), inside.Data() + inside.ByteCount(), uint8_t(255));
    CArgbImage background(work.rect);
    background.Fill(0);
    RenderFillOver(Current().background, background);
    // The source can go now that its grey levels are in heights; cleared before the loop, it would
    // leave a height map of zeros.
    work.Fill(0);
    RenderBevelFromHeights(Current().relief, background, inside, heights, work);
}
