#include "imagefx/emboss_effect.h"

#include "figures/decorations/decoration_compose.h"
#include "foundation/io/archive.h"

#include <algorithm>
#include <cstring>

namespace {

// The relief's reach and softness as the dialog allows them are 1..10 and
// 0..10; a stored project can hold any int, and the shading pads its work
// picture by both, so they are held to bounds that keep that picture's size
// in range.
constexpr int32_t kMaxReliefDepth = 256;
constexpr int32_t kMaxReliefBlur = 64;

// The base colour lightened (shading above 127) or darkened (below) by the
// light colour, by up to two thirds of it.
uint32_t LitPixel(uint32_t base, uint32_t light, int shade) {
    if (shade == 127 || shade == 255)
        return base;
    const int v = shade > 127 ? 4 * (shade - 127) / 3 : 4 * (127 - shade) / 3;
    if (v <= 0)
        return base;
    const auto channel = [&](uint32_t c, uint32_t l) {
        const int delta = int((l * uint32_t(v)) >> 8);
        return shade > 127 ? ClampByte(int(c) + delta) : ClampByte(int(c) - delta);
    };
    return MakeArgb(ArgbAlpha(base), channel(ArgbRed(base), ArgbRed(light)),
                    channel(ArgbGreen(base), ArgbGreen(light)),
                    channel(ArgbBlue(base), ArgbBlue(light)));
}

} // namespace

CEmbossEffect::CEmbossEffect() : CImageFxEffectT(kEmbossEffectId) {
    relief.depth = 5;
    relief.angle = 45;
    relief.blur = 0;
    relief.colour = 0xFFFFFFFF;
}

void CEmbossEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << baseColour;
    else
        ar >> baseColour;
    relief.Serialize(ar);
    key.Serialize(ar);
}

CEmbossEffect::CBuiltFrom CEmbossEffect::Settings(CPixelSize size) const {
    return CBuiltFrom{size,        relief.depth, relief.angle,  relief.blur,
                      relief.kind, relief.mode,  relief.colour, baseColour};
}

int CEmbossEffect::Prepare(const uint32_t* pixels, CPixelSize size, int flag) {
    (void)flag;
    if (size.cx <= 0 || size.cy <= 0 || !pixels) {
        m_embossed.clear();
        m_built = false;
        return 1;
    }
    const size_t count = size_t(size.cx) * size_t(size.cy);
    const CBuiltFrom settings = Settings(size);
    // Nothing changed since the last build: the relief stays.
    if (m_built && settings == m_builtFrom &&
        std::memcmp(m_builtSource.data(), pixels, count * sizeof(uint32_t)) == 0)
        return 1;

    std::vector<uint8_t> grey(count);
    for (size_t i = 0; i < count; ++i)
        grey[i] = uint8_t((ArgbBlue(pixels[i]) + ArgbGreen(pixels[i]) + ArgbRed(pixels[i])) / 3);
    CConcaveConvexPart part = relief;
    part.depth = std::clamp(part.depth, -kMaxReliefDepth, kMaxReliefDepth);
    part.blur = std::clamp(part.blur, 0, kMaxReliefBlur);
    // No map (a Height of 0, or a part kind of 0, from a stored project):
    // the relief is flat base colour.
    const std::unique_ptr<uint8_t[]> shade =
        MakeConcaveConvexMap(part, nullptr, grey.data(), size.cx, size.cy);
    m_embossed.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_embossed[i] = shade ? LitPixel(baseColour, relief.colour, shade[i]) : baseColour;

    m_builtSource.assign(pixels, pixels + count);
    m_builtFrom = settings;
    m_built = true;
    ++m_builds;
    return 1;
}

void CEmbossEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                            CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    if (count == 0)
        return;
    // The figure prepares before every pass; a caller that did not still
    // gets the relief of this picture.
    Prepare(source, sourceSize, 0);
    const float d = key.value * 0.01f;
    const float e = 1.0f - d;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = source[i], q = m_embossed[i];
        destination[i] = WithRgb(p, TruncToByte(e * float(ArgbRed(p)) + d * float(ArgbRed(q))),
                                 TruncToByte(e * float(ArgbGreen(p)) + d * float(ArgbGreen(q))),
                                 TruncToByte(e * float(ArgbBlue(p)) + d * float(ArgbBlue(q))));
    }
}
