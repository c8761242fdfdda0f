#include "imagefx/light_effect.h"

#include "foundation/io/archive.h"
#include "foundation/raster/pixel_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The longest profile made: the dialog allows 1000 pixels; a stored Width
// beyond this bound would only allocate light that no picture shows.
constexpr int kMaxProfileLength = 1 << 20;

// trunc(v) held to lo..hi; NaN gives lo.
int TruncInto(float v, int lo, int hi) {
    if (!(v > float(lo)))
        return lo;
    if (v >= float(hi))
        return hi;
    return int(v);
}

uint32_t AddLight(uint32_t p, uint32_t light) {
    return WithRgb(p, std::min(ArgbRed(p) + ArgbRed(light), 255u),
                   std::min(ArgbGreen(p) + ArgbGreen(light), 255u),
                   std::min(ArgbBlue(p) + ArgbBlue(light), 255u));
}

} // namespace

void CLightEffectParam::Step() {
    position += 1.0f;
    if (position > 100.0f)
        position = 0.0f;
}

void CLightEffect::Serialize(CArchive& ar) {
    key.Serialize(ar);
    if (ar.IsStoring())
        ar << frequency << style;
    else
        ar >> frequency >> style;
}

const std::vector<uint32_t>& CLightEffect::BuildProfile() {
    const int length = TruncInto(key.width, 0, kMaxProfileLength);
    m_profile.assign(size_t(length), 0u);
    // A Frequency below 1 (only a stored project holds one) counts as 1.
    const int stripes = std::max(frequency, 1);
    const int stripe = length / stripes;
    // A stripe shorter than 3 pixels has no middle to fall from (the
    // formula would divide by 0): such a band adds no light.
    if (stripe < 3)
        return m_profile;
    // A Focus of 0 or below would divide 0 by 0 at the middle; 1 is the
    // dialog's smallest.
    const float c = float(TruncInto(key.focus * 5.0f, 1, kMaxProfileLength));
    const int half = stripe / 2;
    const int values = stripe % 2 == 0 ? half : half + 1;
    const float r = float(ArgbRed(key.colour)), g = float(ArgbGreen(key.colour)),
                b = float(ArgbBlue(key.colour));
    for (int i = 0; i < values; ++i) {
        const float h = float(i) / float(values - 1);
        const float w = c * (1.0f - std::sin(h * 1.5707963f)) / (c + (255.0f - c) * h);
        const uint32_t light =
            MakeArgb(0, TruncToByte(r * w), TruncToByte(g * w), TruncToByte(b * w));
        m_profile[size_t(half + i)] = light;
        m_profile[size_t(stripe % 2 == 0 ? half - 1 - i : half - i)] = light;
    }
    for (int k = 1; k + 1 < stripes; ++k)
        CopyDwords(m_profile.data() + size_t(k) * size_t(stripe), m_profile.data(), size_t(stripe));
    if (stripes > 1) {
        const size_t last = size_t(stripe) * size_t(stripes - 1);
        CopyDwords(m_profile.data() + last, m_profile.data(), size_t(length) - last);
    }
    return m_profile;
}

void CLightEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                           CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    if (count == 0)
        return;
    const int w = sourceSize.cx, h = sourceSize.cy;
    const std::vector<uint32_t>& profile = BuildProfile();
    const int64_t length = int64_t(profile.size());
    int64_t lines = 0;
    switch (style) {
    case kLightLeftToRight:
        lines = w;
        break;
    case kLightTopToBottom:
        lines = h;
        break;
    case kLightLeftTopToRightBottom:
    case kLightLeftBottomToRightTop:
        lines = int64_t(w) + h - 1;
        break;
    default: // a Style outside the four (a stored project): no band
        break;
    }
    // The band's first line s; a Position outside 0..100 (a stored project)
    // is held where the band has just left the picture, so that nothing
    // past it is touched.
    const double reach = double(lines + length) * 2.0;
    const double travel = std::clamp(double(lines) * double(key.position) * -0.01, -reach, reach);
    const int64_t first = -(length / 2) - int64_t(std::isnan(travel) ? 0.0 : travel);
    const int64_t lo = std::max<int64_t>(first, 0);
    const int64_t hi = std::min<int64_t>(lines, first + length);
    for (int y = 0; y < h; ++y) {
        const uint32_t* in = source + size_t(y) * size_t(w);
        uint32_t* out = destination + size_t(y) * size_t(w);
        CopyDwords(out, in, size_t(w));
        if (lo >= hi)
            continue;
        if (style == kLightTopToBottom) {
            if (y >= lo && y < hi) {
                const uint32_t light = profile[size_t(y - first)];
                for (int x = 0; x < w; ++x)
                    out[x] = AddLight(out[x], light);
            }
            continue;
        }
        // The line of (x, y) is x + offset.
        const int64_t offset = style == kLightLeftToRight            ? 0
                               : style == kLightLeftTopToRightBottom ? y
                                                                     : int64_t(h - 1 - y);
        const int64_t x0 = std::max<int64_t>(lo - offset, 0);
        const int64_t x1 = std::min<int64_t>(hi - offset, w);
        for (int64_t x = x0; x < x1; ++x)
            out[x] = AddLight(out[x], profile[size_t(x + offset - first)]);
    }
}
