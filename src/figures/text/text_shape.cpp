/*
 * Makes the outline of one character and bends it through a warp. The shape holds the outline
 * twice, as editable contours and as a raster, and both must go through the same change to stay in
 * step.
 */
#include "figures/text/text_shape.h"

#include "foundation/geometry/quad_warp.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/text/glyph_font.h"

namespace {

// A warp of pixels applied to a raster kept in another unit.
class CScaledWarp : public CQuadWarp {
public:
    // Keeps a reference, so the wrapped warp must outlive this object.
    CScaledWarp(const CQuadWarp& warp, float pixelsPerUnit)
        : m_warp(warp), m_scale(pixelsPerUnit) {}
    CFPoint& Map(CFPoint& out, const CFPoint& point) const override {
        // With a scale of 2, a raster point at 10 is warped as pixel 20; a result of 30 is stored
        // as 15.
        m_warp.Map(out, point * m_scale);
        out *= 1.0f / m_scale;
        return out;
    }

private:
    const CQuadWarp& m_warp;
    float m_scale;
};

} // namespace

CTextShape::~CTextShape() = default;

int CTextShape::CreateGlyph(char32_t code, const CFont& font, int turned) {
    RemoveAllContours();
    auto glyph = std::make_unique<COutlineRaster>();
    ImportGlyph(*glyph, code, font, metrics, turned);
    for (int i = 0; i < glyph->ContourCount(); ++i) {
        const OutlinePolygon& polygon = glyph->Contour(i).polygon;
        auto c = std::make_unique<CContour>();
        ContourFromPolygon(polygon.Data(), polygon.Size(), *c);
        contours.push_back(std::move(c));
    }
    glyph->GetBounds(bounds);
    // The glyph's raster is in pixels, like the shape's nodes.
    SetRaster(std::move(glyph), 1.0f);
    return 1;
}

void CTextShape::MapPoints(const CQuadWarp& warp) {
    // The warp writes into p, so it reads from a copy.
    ForEachNodePoint([&warp](CFPoint& p) { warp.Map(p, CFPoint(p)); });
    if (!raster || rasterScale <= 0)
        return;
    if (rasterScale == 1.0f) {
        raster->ApplyWarp(warp);
        return;
    }
    raster->ApplyWarp(CScaledWarp(warp, rasterScale));
}
