// Closed straight-edged contours for the effects that work on a figure's
// outline.
#pragma once

#include "foundation/raster/shape.h"

#include <memory>
#include <vector>

// A closed contour through the corners with straight handles.
inline std::unique_ptr<CContour> Polygon(const std::vector<CFPoint>& corners) {
    auto contour = std::make_unique<CContour>();
    for (const CFPoint& p : corners) {
        CBezierNode node{};
        node.anchor = node.inHandle = node.outHandle = p;
        contour->nodes.push_back(node);
    }
    return contour;
}

inline std::vector<CFPoint> RectCorners(const RECT& r) {
    const float l = float(r.left), t = float(r.top), rt = float(r.right), b = float(r.bottom);
    return {{l, t}, {rt, t}, {rt, b}, {l, b}};
}
