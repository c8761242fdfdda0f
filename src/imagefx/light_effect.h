// "Light": a band of coloured light laid across the picture along one of
// four directions; the key's Position moves the band, so an animated
// Position sweeps the light over the figure.
#pragma once

#include "imagefx/image_fx_effect.h"

#include <vector>

// Stream: colour, Width, Focus, Position (no id).
class CLightEffectParam final : public CEffectKeyT<CLightEffectParam> {
public:
    float position = 50.0f; // percent of the way along the sweep
    float width = 120.0f;   // pixels: the profile's length
    uint32_t colour = 0xFFF0F0F0;
    float focus = 10.0f; // sharpness of the profile

    int GetId() const override { return kLightEffectId; }
    // Position, Width and Focus linear; the colour's red, green and blue
    // bytes each blended and truncated, its alpha left as this key had it.
    // Position 100 entering and leaving, 0 staying.
    static auto Fields() {
        return std::tuple{KeyField(&CLightEffectParam::colour), KeyField(&CLightEffectParam::width),
                          KeyField(&CLightEffectParam::focus),
                          KeyField(&CLightEffectParam::position).Presets(100.0f, 100.0f, 0.0f)};
    }
    // Position + 1; past 100 it starts again at 0.
    void Step();
};

// The directions of the sweep (the Style).
enum ELightStyle : int32_t {
    kLightLeftToRight = 0,
    kLightTopToBottom = 1,
    kLightLeftTopToRightBottom = 2,
    kLightLeftBottomToRightTop = 3,
};

// Stream: the key, then Frequency and Style.
class CLightEffect final : public CImageFxEffectT<CLightEffectParam> {
public:
    int32_t frequency = 1; // stripes in the band
    int32_t style = kLightLeftTopToRightBottom;

    CLightEffect() : CImageFxEffectT(kLightEffectId) {}
    // The band's Width counts pixels.
    bool MeasuresInPicturePixels() const override { return true; }
    void Serialize(CArchive& ar) override;
    // Adds the band's profile to the red, green and blue of every pixel on a
    // line the band covers, saturating at 255; other pixels are copied.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    // The band's profile for the current key and Frequency: trunc(Width)
    // colours (alpha unused), Frequency stripes each peaking at its middle.
    const std::vector<uint32_t>& BuildProfile();

private:
    std::vector<uint32_t> m_profile;
};
