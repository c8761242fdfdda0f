// Float polygons: the triangulator's and rectangle clipper's CClipPolygon,
// and CFloatPolygon, one polygon of a Painter selection area, with the
// clean-up operations the selection code runs before the booleans.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CClipPolygon {
public:
    // The polygon closes from the last point back to the first.
    std::vector<CFPoint> points;
    // Further polygons belonging to this one (holes or pieces).
    std::vector<CClipPolygon> children;

    CClipPolygon() = default;
    explicit CClipPolygon(std::vector<CFPoint> p) : points(std::move(p)) {}
    int Count() const { return int(points.size()); }
};

// Per-point data of the selection code, kept parallel to the points.
struct CPointRecord {
    int32_t words[4];
};

class CFloatPolygon : public CClipPolygon {
public:
    // Empty, or one record per point.
    std::vector<CPointRecord> pointRecords;

    CFloatPolygon() = default;
    explicit CFloatPolygon(std::vector<CFPoint> p) : CClipPolygon(std::move(p)) {}

    // 2 when the outline turns clockwise on the y-down canvas, else 1
    // (also for a polygon without points).
    int GetOrientation() const;
    // Drops each vertex that lies within tolerance, in x and y, of the vertex
    // before it (the first one compared with the last), then trailing
    // vertices equal to the first (a lone vertex goes too). Kept records keep
    // their first two words; the other two become 0.
    void RemoveDuplicatePoints(float tolerance);
    // Drops each vertex within tolerance of the line from the last kept
    // vertex to the next one. Returns 1 when a vertex was dropped.
    int Simplify(float tolerance);
    // Reverses the vertex order. Records k and n - 1 - k exchange their
    // first two words, each pair swapping its two words on the way; words 2
    // and 3, and the middle record of an odd count, stay where they are.
    void Reverse();
};

using CFloatPolygonList = std::vector<CFloatPolygon>;

// Distance from p to the infinite line through a and b (to a when a = b).
float PointLineDistance(const CFPoint& p, const CFPoint& a, const CFPoint& b);
