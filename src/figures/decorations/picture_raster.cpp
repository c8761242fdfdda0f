/*
 * Maps a figure's stored geometry onto a picture of another scale and grows its decorations to
 * match. AtScale leaves canvasPicture empty, so that rectangle has to be filled in before
 * TextureLayoutOn gives a real layout. ScaledDecorations does not read the raster and needs the
 * same scale passed to it.
 */
#include "figures/decorations/picture_raster.h"

#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/adron_part.h"
#include "foundation/raster/byte_mask.h"

#include <algorithm>
#include <cmath>

CPictureRaster CPictureRaster::AtScale(float scale) {
    CPictureRaster raster;
    raster.transform = ScaleMatrix(CFPoint(scale, scale));
    // Takes effect after the scaling, so the shift is half a picture pixel at any scale: at scale
    // 2, x = 10 lands on 19.5.
    raster.transform.Multiply(TranslationMatrix(CFPoint(-0.5f, -0.5f)));
    raster.scale = scale;
    return raster;
}

bool CPictureRaster::KeepsGeometry() const {
    const CMatrix3 identity;
    // The comparison is exact: AtScale(1) gives false here, because of its half-pixel shift.
    return scale == 1.0f && std::equal(transform.m, transform.m + 9, identity.m);
}

CTextureLayout CPictureRaster::TextureLayoutOn(const RECT& imageRect) const {
    CTextureLayout layout;
    // Written as a negation so that a NaN scale also returns the default layout.
    if (RectWidth(canvasPicture) <= 0 || RectHeight(canvasPicture) <= 0 || !(scale > 0.0f))
        return layout;
    layout.scale = scale;
    // With canvas left 10, scale 2 and image left 15 the origin is 5. Width and height stay
    // unscaled, as the layout carries the scale itself.
    layout.originX = float(canvasPicture.left) * scale - float(imageRect.left);
    layout.originY = float(canvasPicture.top) * scale - float(imageRect.top);
    layout.width = RectWidth(canvasPicture);
    layout.height = RectHeight(canvasPicture);
    return layout;
}

std::unique_ptr<CAdronList> ScaledDecorations(const CAdronList& list, float scale) {
    auto copy = std::make_unique<CAdronList>();
    copy->Copy(list);
    // Whole-number sizes round to the nearest, halves away from zero: 3 at scale 1.5 becomes 5,
    // and 1 at 0.25 becomes 0.
    const auto scaled = [scale](int32_t v) { return int32_t(std::lround(float(v) * scale)); };
    for (const auto& owned : copy->decorations) {
        CAdron& d = *owned;
        d.blur = scaled(d.blur);
        switch (d.kind) {
        case CAdron::kEdge:
            static_cast<CEdgeAdron&>(d).width *= scale;
            break;
        case CAdron::kShadow:
            static_cast<CShadowAdron&>(d).distance *= scale;
            break;
        case CAdron::kFrame: {
            auto& frame = static_cast<CFrameAdron&>(d);
            frame.margins = RECT{scaled(frame.margins.left), scaled(frame.margins.top),
                                 scaled(frame.margins.right), scaled(frame.margins.bottom)};
            frame.thickness = scaled(frame.thickness);
            frame.cornerRadius = scaled(frame.cornerRadius);
            break;
        }
        case CAdron::kBrush:
            static_cast<CBrushAdron&>(d).brush.size *= scale;
            break;
        case CAdron::kPipe:
            static_cast<CPipeAdron&>(d).width *= scale;
            break;
        default:
            break;
        }
        // A border part's depth and blur are pixels too.
        if (!d.part)
            continue;
        // Kinds not listed keep their settings; kDrill and kStyle3D reliefs take the scale when
        // lit, as pixelScale.
        switch (d.part->kind) {
        case CAdronPart::kConcaveConvex:
        case CAdronPart::kConcaveConvexAlt: {
            auto& part = static_cast<CConcaveConvexPart&>(*d.part);
            part.depth = scaled(part.depth);
            part.blur = GaussianRadiusAtScale(part.blur, scale);
            break;
        }
        case CAdronPart::kLight:
            static_cast<CLightPart&>(*d.part).depth *= scale;
            break;
        default:
            break;
        }
    }
    return copy;
}
