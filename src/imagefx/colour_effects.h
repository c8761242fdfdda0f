// The colour effects: each output pixel from the source pixel at the same
// place (and, for Flare, its distance from the centre). "Gray" fades toward
// grey, "Bright Contrast" moves brightness and contrast, "Color Change"
// turns the hue in HSV, "Noise" offsets the channels at random and "Flare"
// lays a coloured glow fading out from the centre. The alpha stays.
#pragma once

#include "foundation/io/random_generator.h"
#include "imagefx/image_fx_effect.h"

inline constexpr CSingleValueRule kGrayRule{kGrayEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};
inline constexpr CSingleValueRule kNoiseRule{kNoiseEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};
inline constexpr CSingleValueRule kFlareRule{kFlareEffectId, 100.0f, 100.0f, 0.0f, 100.0f, -100.0f};

// Degree in percent.
class CGrayParam final : public CSingleValueParamT<CGrayParam, kGrayRule> {};
class CNoiseParam final : public CSingleValueParamT<CNoiseParam, kNoiseRule> {};
class CFlareParam final : public CSingleValueParamT<CFlareParam, kFlareRule> {};

// Light and Contrast in percent, -100..100. Stream: id, Light, Contrast.
class CBrightContrastParam final : public CEffectKeyT<CBrightContrastParam> {
public:
    float light = 0.0f;
    float contrast = 100.0f;

    int GetId() const override { return kBrightContrastEffectId; }
    // Contrast -100 entering, 100 leaving, 0 staying; Light stays.
    static auto Fields() {
        return std::tuple{KeyCheckedId(kBrightContrastEffectId),
                          KeyField(&CBrightContrastParam::light),
                          KeyField(&CBrightContrastParam::contrast).Presets(-100.0f, 100.0f, 0.0f)};
    }
    // Contrast + 1 while below 100, else -100.
    void Step();
};

// Hue in degrees, Saturation and Value in percent. Stream: id, Hue,
// Saturation, Value.
class CColorChangeParam final : public CEffectKeyT<CColorChangeParam> {
public:
    float hue = 0.0f;
    float saturation = 0.0f;
    float value = 0.0f;

    int GetId() const override { return kColorChangeEffectId; }
    // Hue 360 entering and leaving; all three 0 staying.
    static auto Fields() {
        return std::tuple{KeyCheckedId(kColorChangeEffectId),
                          KeyField(&CColorChangeParam::hue).Presets(360.0f, 360.0f, 0.0f),
                          KeyField(&CColorChangeParam::saturation).Presets({}, {}, 0.0f),
                          KeyField(&CColorChangeParam::value).Presets({}, {}, 0.0f)};
    }
    // Hue + 2; above 360 it starts again at 0.
    void Step();
};

class CGrayEffect final : public CImageFxEffectT<CGrayParam> {
public:
    CGrayEffect() : CImageFxEffectT(kGrayEffectId) {}
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;
};

class CBrightContrastEffect final : public CImageFxEffectT<CBrightContrastParam> {
public:
    CBrightContrastEffect() : CImageFxEffectT(kBrightContrastEffectId) {}
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;
};

class CColorChangeEffect final : public CImageFxEffectT<CColorChangeParam> {
public:
    CColorChangeEffect() : CImageFxEffectT(kColorChangeEffectId) {}
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;
};

// The noise is drawn from a generator of the effect's own, seeded on every
// pass from the Degree and the source pixels: the same picture at the same
// Degree gets the same noise, in whatever order frames are rendered.
class CNoiseEffect final : public CImageFxEffectT<CNoiseParam> {
public:
    CNoiseEffect() : CImageFxEffectT(kNoiseEffectId) {}
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

private:
    CRandomGenerator m_random;
};

// Stream: the colour, then the key.
class CFlareEffect final : public CImageFxEffectT<CFlareParam> {
public:
    uint32_t colour = 0xFFFFFFFF;

    CFlareEffect() : CImageFxEffectT(kFlareEffectId) {}
    void Serialize(CArchive& ar) override;
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;
};
