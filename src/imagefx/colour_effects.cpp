/*
 * Computes five per-pixel colour passes and the key steps of two of them. Each pass takes its
 * count from SameSizePixelCount and writes new channels with WithRgb; a count of 0 leaves the
 * destination untouched. Keys can hold values outside their usual range, so results are wrapped or
 * held before they become bytes. Only the noise pass changes a member, its generator, which it
 * reseeds on each call.
 */
#include "imagefx/colour_effects.h"

#include "foundation/io/archive.h"

#include <cmath>
#include <cstring>

namespace {

// Hue, saturation and value moved past their range come back in by one
// period; values that a stored project could hold further out are reduced
// the whole way, so the colour conversion always gets values in range.
float WrapInto(float x, float period) {
    if (x < 0.0f)
        x += period;
    else if (x > period)
        x -= period;
    // The period itself counts as in range: a value of 1 stays 1, where wrapping it to 0 would
    // turn white into black.
    if (x >= 0.0f && x <= period)
        return x;
    if (!std::isfinite(x))
        return 0.0f;
    // For example -800 with period 360 was raised to -440 above; fmod leaves -80, and the last
    // line returns 280.
    x = std::fmod(x, period);
    return x < 0.0f ? x + period : x;
}

// FNV-1a over the words: the seed of a pass's noise.
uint64_t HashWords(uint64_t h, const uint32_t* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        h ^= words[i];
        h *= 0x100000001B3ull;
    }
    return h;
}

} // namespace

void CBrightContrastParam::Step() {
    contrast = contrast < 100.0f ? contrast + 1.0f : -100.0f;
}

void CColorChangeParam::Step() {
    hue += 2.0f;
    if (hue > 360.0f)
        hue = 0.0f;
}

void CGrayEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                          CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    // The grey share is truncated once and added to all three channels. At Degree 50 a pixel of
    // 200, 100, 0 has sum 300 and g = 50, and becomes 150, 100, 50.
    const float a = key.value * 0.01f;
    const float b = 1.0f - a;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        const float sum = float(ArgbRed(p) + ArgbGreen(p) + ArgbBlue(p));
        // A Degree beyond 0..100 from a stored project would leave the byte
        // range; the grey and the channels are held to it.
        const float g = float(TruncToByte(sum * a * 0.33333334f));
        destination[i] = WithRgb(p, TruncToByte(b * float(ArgbRed(p)) + g),
                                 TruncToByte(b * float(ArgbGreen(p)) + g),
                                 TruncToByte(b * float(ArgbBlue(p)) + g));
    }
}

void CBrightContrastEffect::Process(const uint32_t* source, CPixelSize sourceSize,
                                    uint32_t* destination, CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    // Contrast scales the distance from 128. At contrast 100 and light 0, f is 2 and e is 128: a
    // channel of 100 becomes -28 * 2 + 128 = 72, and 192 gives 256, held to 255.
    const float e = key.light * 1.28f + 128.0f;
    const float f = (key.contrast + 100.0f) * 0.01f;
    // The result depends on the channel value alone.
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = uint8_t(TruncToByte(float(c - 128) * f + e));
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        destination[i] = WithRgb(p, table[ArgbRed(p)], table[ArgbGreen(p)], table[ArgbBlue(p)]);
    }
}

void CColorChangeEffect::Process(const uint32_t* source, CPixelSize sourceSize,
                                 uint32_t* destination, CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        float h = 0, s = 0, v = 0;
        RgbToHsv(float(ArgbRed(p)) * 0.003921569f, float(ArgbGreen(p)) * 0.003921569f,
                 float(ArgbBlue(p)) * 0.003921569f, h, s, v);
        h = WrapInto(h + key.hue, 360.0f);
        s = WrapInto(s + key.saturation * 0.01f, 1.0f);
        v = WrapInto(v + key.value * 0.01f, 1.0f);
        float r = 0, g = 0, b = 0;
        HsvToRgb(h, s, v, r, g, b);
        destination[i] =
            WithRgb(p, uint32_t(int(r * 255.0f)) & 0xFF, uint32_t(int(g * 255.0f)) & 0xFF,
                    uint32_t(int(b * 255.0f)) & 0xFF);
    }
}

void CNoiseEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                           CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    uint32_t head[3] = {uint32_t(sourceSize.cx), uint32_t(sourceSize.cy), 0};
    std::memcpy(&head[2], &key.value, sizeof(float));
    m_random.Seed(HashWords(HashWords(0xCBF29CE484222325ull, head, 3), source, count));
    const float d = key.value * 2.55f;
    const auto offset = [&]() {
        // A draw counts as a fraction of 32767, so n is centred on 0 and reaches half of d either
        // way: Degree 100 gives d = 255 and offsets of -127 to 127.
        const float n = (float(m_random.Next()) * 3.0518509e-5f - 0.5f) * d;
        // Held before the conversion: a stored Degree can be far out of
        // range, or not a number, which adds nothing.
        if (std::isnan(n))
            return 0;
        return int(std::clamp(n, -255.0f, 255.0f));
    };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        // One statement per channel fixes the order of the draws. As arguments of a single call
        // they could be evaluated in any order, and the noise would depend on the compiler.
        const uint32_t r = ClampByte(int(ArgbRed(p)) + offset());
        const uint32_t g = ClampByte(int(ArgbGreen(p)) + offset());
        const uint32_t b = ClampByte(int(ArgbBlue(p)) + offset());
        destination[i] = WithRgb(p, r, g, b);
    }
}

void CFlareEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << colour;
    else
        ar >> colour;
    key.Serialize(ar);
}

void CFlareEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                           CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    const float cx = float(sourceSize.cx) * 0.5f;
    const float cy = float(sourceSize.cy) * 0.5f;
    // Half the diagonal times Degree / 50: an 80 x 60 picture has a half diagonal of 50, so Degree
    // 50 just reaches the corners and 100 gives a radius of 100.
    const float r0 = std::sqrt(cx * cx + cy * cy) * key.value * 0.02f;
    if (count == 0)
        return;
    // Written as a negation to catch NaN as well as zero and negative radii; the division by r0
    // below needs it positive.
    if (!(r0 > 0.0f)) {
        std::memcpy(destination, source, count * sizeof(uint32_t));
        return;
    }
    const float lr = float(ArgbRed(colour)), lg = float(ArgbGreen(colour)),
                lb = float(ArgbBlue(colour));
    for (int i = 0; i < sourceSize.cy; ++i) {
        const uint32_t* in = source + size_t(i) * size_t(sourceSize.cx);
        uint32_t* out = destination + size_t(i) * size_t(sourceSize.cx);
        const float dy = float(i) - cy;
        for (int j = 0; j < sourceSize.cx; ++j) {
            const uint32_t p = in[j];
            const float dx = float(j) - cx;
            const float d = std::sqrt(dy * dy + dx * dx);
            if (!(d < r0) || ArgbAlpha(p) == 0) {
                out[j] = p;
                continue;
            }
            const float t = d / r0;
            // The weight falls from 1 at the centre to 0 at r0. Halfway, t = 0.5 gives (1 - 0.707)
            // * 1.5, about 0.44, so a white flare adds 112 to each channel.
            const float w = (1.0f - std::sin(1.5707963f * t)) * (t + 1.0f);
            out[j] = WithRgb(p, TruncToByte(w * lr + float(ArgbRed(p))),
                             TruncToByte(w * lg + float(ArgbGreen(p))),
                             TruncToByte(w * lb + float(ArgbBlue(p))));
        }
    }
}
