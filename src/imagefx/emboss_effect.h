// "Emboss": the picture turned into a relief lit from one direction, by
// the shading of the figures' concave-convex decoration part, and blended
// over the picture.
#pragma once

#include "figures/decorations/adron_part.h"
#include "imagefx/image_fx_effect.h"

#include <vector>

inline constexpr CSingleValueRule kEmbossRule{kEmbossEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};

// Degree in percent: how much of the relief shows.
class CEmbossParam final : public CSingleValueParamT<CEmbossParam, kEmbossRule> {};

// Stream: the base colour, the relief part's record, the key.
class CEmbossEffect final : public CImageFxEffectT<CEmbossParam> {
public:
    // Height (depth), Direction (angle), Softness (blur) and the light
    // colour of the relief; the part's own defaults differ.
    CConcaveConvexPart relief;
    uint32_t baseColour = 0xFF808080;

    CEmbossEffect();
    // The relief's Height and Softness count pixels.
    bool MeasuresInPicturePixels() const override { return true; }
    void Serialize(CArchive& ar) override;
    // Builds the embossed picture for the source, unless the one built last
    // was made from the same pixels and settings.
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override;
    // Red, green and blue become trunc((1 - d) source + d embossed) with d
    // the Degree as a fraction; the alpha is the source's.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    // The relief lit over the base colour (alpha the base colour's), for
    // the last prepared picture; how many times it was built.
    const std::vector<uint32_t>& Embossed() const { return m_embossed; }
    int BuildCount() const { return m_builds; }

private:
    // What the embossed picture was made from.
    struct CBuiltFrom {
        CPixelSize size{0, 0};
        int32_t depth = 0, angle = 0, blur = 0, kind = 0, mode = 0;
        uint32_t light = 0, base = 0;
        bool operator==(const CBuiltFrom&) const = default;
    };
    CBuiltFrom Settings(CPixelSize size) const;

    std::vector<uint32_t> m_embossed;
    std::vector<uint32_t> m_builtSource;
    CBuiltFrom m_builtFrom;
    bool m_built = false;
    int m_builds = 0;
};
