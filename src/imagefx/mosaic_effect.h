// "Mosaic": square tiles filled with their mean colour.
#pragma once

#include "imagefx/image_fx_effect.h"

inline constexpr CSingleValueRule kMosaicRule{kMosaicEffectId, 4.0f, 100.0f, 0.0f, 100.0f, 0.0f};

// Degree in percent.
class CMosaicParam final : public CSingleValueParamT<CMosaicParam, kMosaicRule> {};

class CMosaicEffect final : public CImageFxEffectT<CMosaicParam> {
public:
    CMosaicEffect() : CImageFxEffectT(kMosaicEffectId) {}
    // Tiles of n = trunc(c^3 min(W, H)) pixels from the top left, c the
    // Degree as a fraction; the last row and column of tiles take what is
    // left. Below 2 the picture is copied.
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;

    // The tile size for a picture (0 or 1: no tiles).
    int TileSize(CPixelSize size) const;
};
