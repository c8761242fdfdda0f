// Clipping polygons against an axis-parallel rectangle (pipelined
// Sutherland-Hodgman), and clipping one triangle into triangles; the Twirl
// effect and the 3-D form mesh use them.
#pragma once

#include "foundation/geometry/clip_polygon.h"

#include <vector>

class CRectClipper {
public:
    // Both polygons must outlive the clipper; the destination receives the
    // result of Clip.
    CRectClipper(const CClipPolygon& source, CClipPolygon& destination)
        : m_source(source), m_destination(destination) {}

    void SetRect(const CFRect& rect) { m_rect = rect; }
    // Returns the number of points of the clipped polygon; with none left
    // the destination is untouched. A NaN coordinate counts as inside.
    int Clip();

private:
    void Feed(int stage, const CFPoint& p);
    void Emit(int stage, const CFPoint& p);
    bool Inside(int stage, const CFPoint& p) const;
    CFPoint Crossing(int stage, const CFPoint& from, const CFPoint& to) const;

    const CClipPolygon& m_source;
    CClipPolygon& m_destination;
    CFRect m_rect{};
    // Per stage (x >= left, x <= right, y >= top, y <= bottom): the first
    // point it received and the last one.
    bool m_hasFirst[4] = {};
    CFPoint m_first[4] = {};
    CFPoint m_last[4] = {};
    std::vector<CFPoint> m_output;
};

// Clips the triangle (a, c, b) against the rectangle and appends the
// triangles of what remains to out.
void ClipTriangleToRect(const CFPoint& a, const CFPoint& b, const CFPoint& c, const CFRect& rect,
                        std::vector<CClipPolygon>& out);
