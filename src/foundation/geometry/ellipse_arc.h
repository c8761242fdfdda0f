// Arcs of the ellipse inscribed in an integer rectangle, cut into quadratic
// pieces by adaptive halving and raised to cubic Bezier segments: the Elipse
// figure's outline, the painter's elliptical selection polygon and the
// rubber band of the ellipse tool all come from here.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

class CBezierPath;

// Cuts an arc into quadratic pieces. The output holds 2N + 1 points relative
// to the ellipse centre for N pieces: P0, Q0, P1, Q1, ..., Q(N-1), PN, where
// the P lie on the ellipse and Q(k) is where the tangents at P(k) and P(k+1)
// meet. Angles are degrees; the arc walks backwards when the end angle is the
// smaller one. A piece under 1 degree is always accepted, so a full turn gives
// at most 512 pieces.
class CEllipseArcBuilder {
public:
    std::vector<CFPoint>* points = nullptr; // not owned
    int32_t radiusX = 0;
    int32_t radiusY = 0;

    // Appends P0 and the pieces to out (which the caller passes empty);
    // nothing when an angle is not finite.
    void Build(int32_t rx, int32_t ry, float startAngle, float endAngle, std::vector<CFPoint>& out);
    // Appends the pieces from s to e, given the cosines and sines of both.
    void Subdivide(float s, float e, float cs, float ss, float ce, float se);
    // The ellipse point in the direction of q, on the side of the arc from s
    // to e when q's cosine or sine lies between theirs.
    CFPoint PointToward(float cs, float ss, float ce, float se, const CFPoint& q) const;
    // Cosine and sine of the middle angle h of s and e, from theirs.
    static void HalfAngle(float h, float cs, float ss, float ce, float se, float& ch, float& sh);

private:
    void SubdivideAt(float s, float e, float cs, float ss, float ce, float se, int depth);
};

// The inner control point next to end point p of the cubic that a quadratic
// piece with end point p and middle point q is raised to.
CFPoint RaiseQuadraticHandle(const CFPoint& p, const CFPoint& q);

// Appends the arc from start to end of the rectangle's ellipse to path as
// nodes, one cubic segment per piece, and moves the whole path to the
// rectangle's integer centre. With the pie flag an arc that is not the full
// ellipse (0 to 360 exactly) gets a last node at the centre. A side of 1 or
// less adds nothing. The closed flag is the caller's.
void BuildEllipseArcPath(const RECT& rect, float startAngle, int pie, float endAngle,
                         CBezierPath& path);

// Replaces points by the flattened full ellipse of the rectangle; a side of 1
// or less leaves them unchanged.
void BuildEllipsePolygon(const RECT& rect, std::vector<CFPoint>& points);
