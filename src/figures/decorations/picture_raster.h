// How a figure's picture lies over its geometry while it is rasterised:
// the map from object coordinates to picture pixels and the scale that
// line widths and decoration sizes grow by. It travels with the render as
// a value, so that the figure's own geometry (which is stored) is only read
// while its picture is drawn.
#pragma once

#include "foundation/fill/texture_ref.h"
#include "foundation/geometry/geometry.h"
#include "foundation/geometry/matrix.h"

#include <memory>
#include <vector>

class CAdronList;

struct CPictureRaster {
    // Object coordinates to picture pixels; identity draws the geometry as
    // it is stored.
    CMatrix3 transform;
    // Picture pixels per canvas unit. Line widths, the mask's feather, the
    // brush and the decoration sizes are pixels of the picture: they grow
    // with it, so that a picture rasterised larger shows the same figure.
    float scale = 1.0f;
    // The rectangle of the picture at scale 1, on which textures and tiles
    // are laid; empty for the picture itself.
    RECT canvasPicture{0, 0, 0, 0};
    // Each decoration's cast shadow source rectangle at scale 1 (empty for
    // the other decorations), which a cast shadow lays down at the scale.
    std::vector<RECT> canvasShadowSources;

    // The raster of a picture at scale (output pixels per canvas unit):
    // the geometry scaled by it, so that an output larger than the canvas
    // is rasterised at its own size rather than magnified, and moved half a
    // picture pixel up and to the left: the outline rasteriser samples a
    // pixel at its integer coordinate (pixel p covers p - 0.5 .. p + 0.5),
    // while a picture's pixel p is drawn over frame units p .. p + 1.
    static CPictureRaster AtScale(float scale);

    // True for the default raster: the geometry drawn as it is stored.
    bool KeepsGeometry() const;

    // The texture layout of an image on the picture's rectangle imageRect.
    CTextureLayout TextureLayoutOn(const RECT& imageRect) const;
};

// A copy of the list with every size that counts pixels of the picture (blur,
// widths, distances, margins, brush sizes, border depths) grown by scale.
std::unique_ptr<CAdronList> ScaledDecorations(const CAdronList& list, float scale);
