/*
 * Names an image effect from the effect table and runs it over a picture, replacing the picture
 * only once the result is complete.
 */
#include "effects/core/image_effect.h"

#include "effects/core/effect_ids.h"
#include "effects/core/effect_table.h"
#include "foundation/raster/argb_image.h"

std::string CImageEffect::GetName() const {
    return std::string(EffectRowName(EEffectKind::Image, GetId()));
}

RECT GrowRectToSize(const RECT& r, CPixelSize size) {
    const int32_t dx = size.cx - RectWidth(r);
    const int32_t dy = size.cy - RectHeight(r);
    // Taking the rest on the right keeps the size exact for odd growth: from width 10 to 15, dx is
    // 5, left moves out by 2 and right by 3. A smaller size gives negative growth and moves the
    // edges inward.
    return RECT{r.left - dx / 2, r.top - dy / 2, r.right + (dx - dx / 2), r.bottom + (dy - dy / 2)};
}

bool RunImageEffectPass(CImageEffect& effect, CArgbImage& picture) {
    if (effect.GetId() == kNoEffectId || !picture.HasPixels() || picture.PixelCount() == 0)
        return false;
    const CPixelSize sourceSize{picture.Width(), picture.Height()};
    effect.Prepare(picture.Pixels(), sourceSize, 0);
    RECT out = picture.rect;
    const CPixelSize wanted = effect.GetOutputSize();
    // Only a real size changes the picture; (0, 0) and sizes without area
    // keep the source's.
    if (wanted.cx > 0 && wanted.cy > 0)
        out = GrowRectToSize(picture.rect, wanted);
    CArgbImage processed(out);
    // Process reads the old pixels while writing the new ones, so the move must come after it.
    effect.Process(picture.Pixels(), sourceSize, processed.Pixels(),
                   CPixelSize{processed.Width(), processed.Height()});
    picture = std::move(processed);
    return true;
}
