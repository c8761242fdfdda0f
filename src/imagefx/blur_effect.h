// "Blur": a separable box blur whose horizontal and vertical extents come
// from a direction and a distance, like a motion blur along the direction.
#pragma once

#include "imagefx/image_fx_effect.h"

inline constexpr CSingleValueRule kBlurRule{kBlurEffectId, 4.0f, 60.0f, 0.0f, 100.0f, 0.0f};

// Degree: the distance in pixels.
class CBlurParam final : public CSingleValueParamT<CBlurParam, kBlurRule> {};

// Stream: Direction, then the key. The step limit is not stored.
class CBlurEffect final : public CImageFxEffectT<CBlurParam> {
public:
    float direction = 0.0f; // degrees
    int32_t stepLimit = 100;

    CBlurEffect() : CImageFxEffectT(kBlurEffectId) {}
    // Degree counts pixels.
    bool MeasuresInPicturePixels() const override { return true; }
    void Step() override { key.Step(float(stepLimit)); }
    void Serialize(CArchive& ar) override;
    // Away from the borders each output pixel is the mean of the 2 bx
    // pixels q[i - bx] .. q[i + bx - 1] along the row, then of 2 by along
    // the column; pixels past the leading border count as transparent
    // black, so the picture fades out toward its borders. All four channels
    // are averaged.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    // The extents for a picture: |trunc(cos(a) Degree)| held to W - 1 and
    // |trunc(sin(a) Degree)| held to H - 1.
    CPixelSize Extents(CPixelSize size) const;
};
