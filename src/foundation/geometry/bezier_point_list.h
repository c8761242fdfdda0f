// A Bezier curve of any degree from 1 to 9, evaluated by de Casteljau; the
// ribbon mesh approximates offset curves with it.
#pragma once

#include "foundation/geometry/geometry.h"

class CBezierPointList {
public:
    static constexpr int kMaxPoints = 10;

    // count is kept within 1..kMaxPoints; the points start at (0, 0).
    explicit CBezierPointList(int count = 4);

    int Count() const { return m_count; }
    CFPoint& operator[](int i) { return m_points[i]; }
    const CFPoint& operator[](int i) const { return m_points[i]; }
    const CFPoint* Points() const { return m_points; }

    // Copies Count() points.
    void CopyFrom(const CFPoint* points);
    void CopyFrom(const CBezierPointList& other);

    // Parameters outside 0..1 are taken at the nearer end: the curve has no
    // points beyond its ends.
    CFPoint PointAt(float t) const;
    // Both halves get this list's count: first 0..t, second t..1.
    void Split(float t, CBezierPointList& first, CBezierPointList& second) const;
    // This list keeps 0..t; the result holds t..1.
    CBezierPointList SplitOff(float t);
    bool IsFlat(float tolerance) const;
    // The curve point moved by distance along the normal of the given side:
    // side 1 is (-dy, dx), side 0 (dy, -dx) for the tangent (dx, dy). Where
    // the tangent vanishes (a cusp) the next derivative gives the direction.
    CFPoint OffsetPoint(float t, float distance, int side) const;
    // The part of the offset curve that the inner control points of a
    // quintic with the offset curve's end points must supply:
    // (O(t) - (1 - t)^5 O(0) - t^5 O(1)) / (t (1 - t)). Defined inside
    // (0, 1); other parameters are taken at 0.001 or 0.999.
    CFPoint OffsetResidual(float t, float halfWidth, int side) const;

private:
    CFPoint m_points[kMaxPoints];
    int m_count;
};
