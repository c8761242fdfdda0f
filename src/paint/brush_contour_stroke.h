// Stroking figure outlines with a brush: the dab stamped at even arc-length
// steps along each contour, the "brush" render mode of figures.
#pragma once

#include "foundation/fill/fill_style.h"
#include "foundation/geometry/bezier_node.h"
#include "foundation/raster/argb_image.h"
#include "paint/paint_brush.h"

#include <vector>

// One contour: a run of cubic Bezier nodes; a closed one also has the
// segment from its last node back to the first.
struct CBrushContour {
    const CBezierNodeArray* nodes;
    int closed;
};

// The target becomes the contours stroked with the brush over transparent
// black, in the target's pixel coordinates. Each contour gets
// trunc(L / spacing) dabs at steps of L / count from its first node (none
// when it is shorter than the spacing). The fill handed in takes the colour
// 0xFF00FF00, as the figure's brush mode expects of this call.
void RenderBrushStroke(const std::vector<CBrushContour>& contours, CPaintBrush& brush,
                       CFillStyle& fill, CArgbImage& target);
