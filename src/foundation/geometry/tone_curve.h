// Tone curves: a value mapping drawn through a few control points, either as
// the polyline through them or as the cubic spline with chord-length spacing
// and natural ends, flattened once for fast lookups.
#pragma once

#include "foundation/geometry/bezier_node.h"
#include "foundation/geometry/geometry.h"

#include <vector>

class CToneCurve {
public:
    std::vector<CFPoint> points{CFPoint(0, 0), CFPoint(60, 60), CFPoint(120, 120),
                                CFPoint(400, 180)};
    float xMin = 0, xMax = 255, yMin = 0, yMax = 255;
    int32_t linear = 0; // non-zero: the polyline through the points

    void SetPoints(const CFPoint* p, int count);
    void GetPoints(std::vector<CFPoint>& out) const { out = points; }
    void SetRange(float x0, float x1, float y0, float y1);
    void SetRangeFromRect(const RECT& r);
    void ScaleX(float a, float b);
    void ScaleY(float c, float d);
    // Maps the points onto the new ranges, stores them and clamps the points.
    void Rescale(float a, float b, float c, float d);
    void FlipVertical();
    bool IsEqual(const CToneCurve& other) const;
    // Inserts p between the two points whose x bracket it; its index or -1.
    int InsertPoint(const CFPoint& p);
    // One node per point: anchor and the spline's handles, smooth.
    void GetSplineNodes(CBezierNodeArray& out) const;
    // The curve as one polyline: the points themselves when linear, else each
    // spline segment's start anchor and flattened interior, then the last anchor.
    std::vector<CFPoint> BuildPolyline() const;
};

class CSplineCurve : public CToneCurve {
public:
    void SetPoints(const CFPoint* p, int count);
    CSplineCurve& operator=(const CToneCurve& other);
    // One cached polyline per spline segment, or one for a linear curve.
    void Rebuild();
    void ClearCache() { m_cache.clear(); }
    // y at x from the first cached piece whose x span holds x; 0 outside them.
    float Evaluate(float x);

private:
    std::vector<std::vector<CFPoint>> m_cache;
};

// The control points of the spline through n points: anchor 0, outgoing
// handle 0, incoming handle 1, anchor 1, ..., anchor n-1 (3(n-1)+1 points).
void SplineBezierControlPoints(const CFPoint* p, int n, std::vector<CFPoint>& out);
// The same with the parameter intervals given: intervals[i] between points i
// and i + 1 (n - 1 values) in place of the chord lengths.
void SplineBezierControlPoints(const CFPoint* p, int n, const double* intervals,
                               std::vector<CFPoint>& out);
// Tridiagonal system with two right-hand-side columns, solved in place;
// a, b, c are the sub-, main and super-diagonal, r the columns (x, y).
void SolveTridiagonalColumns(std::vector<double>& a, std::vector<double>& b, std::vector<double>& c,
                             std::vector<double>& rx, std::vector<double>& ry);

struct HitTestResult {
    int32_t kind;  // 0 a control point, 1 the curve, 2 nothing
    int32_t index; // the control point, for kind 0
    float x;       // the point on the curve, for kind 1
    float y;
};

// The model behind the curve-editing controls; the points live in the
// control's pixel coordinates. The window layer draws it.
class CCurveEditModel {
public:
    CToneCurve curve;
    int32_t colour = 0xFF00;
    RECT rect{0, 0, 0, 0};
    int32_t selected = -1;

    const RECT& GetRect() const { return rect; }
    // A point's 8 x 8 square first, then the curve within 8 pixels, else 2.
    HitTestResult HitTest(const POINT& p) const;
    // Moves the selected point's y, clamped to the rectangle.
    void DragSelectedPoint(float y);
};
