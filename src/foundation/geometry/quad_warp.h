// Point mappers that bend points laid out in a rectangle onto another shape;
// text layout and the outline rasteriser warp glyph outlines through them.
#pragma once

#include "foundation/geometry/geometry.h"

// Maps a rectangle onto a quadrilateral (a bilinear warp).
class CQuadWarp {
public:
    virtual ~CQuadWarp() = default;
    // corners: the images of the rectangle's top-left, bottom-left,
    // bottom-right and top-right corners.
    virtual void Init(const RECT& rect, const CFPoint* corners);
    // Returns out, the image of point.
    virtual CFPoint& Map(CFPoint& out, const CFPoint& point) const;

    RECT source{0, 0, 0, 0};
    CFPoint corners[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
};
