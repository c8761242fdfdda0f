/*
 * Blends packed 32-bit colours one byte lane at a time, alpha included, and converts single
 * colours between RGB and HSV. The functions share no state and can be called in any order. The
 * two blends differ in arithmetic: a single blend scales by a float, a ramp works in integers.
 */
#include "foundation/raster/colour.h"

void LerpColor(uint32_t a, uint32_t b, uint32_t& out, float t) {
    // Written as a negated range test so that a NaN t is rejected too.
    if (!(t >= 0.0f && t <= 1.0f))
        return;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        // The cast drops the fraction toward ca: 10 to 5 at t = 0.5 gives 10 - 2 = 8, while 5 to
        // 10 gives 7.
        const int c = ca + int(t * float(cb - ca));
        result |= uint32_t(c & 0xFF) << shift;
    }
    out = result;
}

void FillColorRamp(uint32_t* destination, uint32_t first, uint32_t last, int n) {
    if (n <= 0)
        return;
    // Without this case the single entry would receive first and then be overwritten by last.
    if (n == 1) {
        uint32_t mean = 0;
        for (int shift = 0; shift < 32; shift += 8)
            mean |= ((((first >> shift) & 0xFF) + ((last >> shift) & 0xFF)) >> 1) << shift;
        destination[0] = mean;
        return;
    }
    destination[0] = first;
    destination[n - 1] = last;
    const int steps = n - 1;
    for (int k = 1; k < steps; ++k) {
        uint32_t colour = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = int((first >> shift) & 0xFF);
            const int b = int((last >> shift) & 0xFF);
            // 255 k leaves the int range for ramps of more than 2^23 entries.
            const int c = a + int(int64_t(b - a) * k / steps);
            // No mask is needed: c lies between a and b, so it fits its byte.
            colour |= uint32_t(c) << shift;
        }
        destination[k] = colour;
    }
}

void HsvToRgb(float h, float s, float v, float& r, float& g, float& b) {
    if (s == 0.0f) {
        r = g = b = v;
        return;
    }
    // 360 would otherwise land in sector 6, which has no case.
    if (h == 360.0f)
        h = 0.0f;
    const float f = h * 0.016666668f;
    const int i = int(f);
    const float d = f - float(i);
    const float p = v * (1 - s);
    // Across a sector q falls from v to p while t rises from p to v. Hue 90 with s = v = 1 gives
    // sector 1, d about 0.5, so r is about 0.5, g 1 and b 0.
    const float q = v * (1 - s * d);
    const float t = v * (1 - s * (1 - d));
    switch (i) {
    case 0:
        r = v;
        g = t;
        b = p;
        break;
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    case 5:
        r = v;
        g = p;
        b = q;
        break;
    default:
        break; // a hue past 360 writes nothing
    }
}

void RgbToHsv(float r, float g, float b, float& h, float& s, float& v) {
    const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    v = mx;
    // Black leaves before the division by mx.
    if (mx == 0.0f) {
        s = 0.0f;
        h = 0.0f;
        return;
    }
    s = (mx - mn) / mx;
    // Greys leave here, since delta would be zero below.
    if (s == 0.0f) {
        h = 0.0f;
        return;
    }
    const float delta = mx - mn;
    // Red wins ties for the maximum: (1, 0, 1) gives -1, then -60, which wraps to 300.
    if (r == mx)
        h = (g - b) / delta;
    else if (g == mx)
        h = 2 + (b - r) / delta;
    else
        h = 4 + (r - g) / delta;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
}
