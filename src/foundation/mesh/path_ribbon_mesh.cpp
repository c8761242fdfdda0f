/*
 * Turns a path of cubic segments into a strip of textured quads. Each segment is moved so that its
 * first anchor is the origin, its two offset curves are fitted with quintics, badly fitting
 * stretches are split and fitted again, and the resulting pieces are halved until flat. Fitting
 * has to come before halving: it works from the centre curve, while halving only subdivides offset
 * curves that are already fitted. The segments append to one list of pieces in path order, and
 * vertices, indices and texture coordinates are derived from that list.
 */
#include "foundation/mesh/path_ribbon_mesh.h"

#include <algorithm>
#include <cmath>

CFPoint CRibbonLegendreTerm::Value(float x) const {
    // The Legendre polynomials times (2k + 1) / 2.
    float w = 0;
    switch (m_order) {
    case 0:
        w = 0.5f;
        break;
    case 1:
        w = 1.5f * x;
        break;
    case 2:
        w = 2.5f * (1.5f * x * x - 0.5f);
        break;
    default:
        w = 3.5f * x * (2.5f * x * x - 1.5f);
        break;
    }
    // Here x in [-1, 1] becomes t in [0, 1]. The outermost quadrature nodes, at plus and minus
    // 0.9061798, read the residual at about t = 0.953 and t = 0.047, so the quadrature never
    // evaluates it at the ends.
    return m_centre.OffsetResidual((x + 1.0f) * 0.5f, m_halfWidth, m_side) * w;
}

CFPoint GaussLegendre5(const CRibbonLegendreTerm& term) {
    return term.Value(0.0f) * 0.5688889f +
           (term.Value(0.5384693f) + term.Value(-0.5384693f)) * 0.4786287f +
           (term.Value(0.9061798f) + term.Value(-0.9061798f)) * 0.2369269f;
}

void CRibbonPiece::SetCentre(const CFPoint* points) {
    CFPoint p[4] = {points[0], points[1], points[2], points[3]};
    // The handle moves by a hundredth of the step to the next handle: with p0 = p1 = (0, 0) and p2
    // = (10, 0), p1 becomes (0.1, 0).
    if (FPointDistance(p[0], p[1]) < 0.01f)
        p[1] = p[0] + (p[2] - p[1]) * 0.01f;
    // Runs after p1 is settled, because p2 is placed 99 percent of the way from the final p1 to
    // the end anchor.
    if (FPointDistance(p[3], p[2]) < 0.01f)
        p[2] = p[1] + (p[3] - p[1]) * 0.99f;
    centre.CopyFrom(p);
}

void CRibbonPiece::FitOffsetCurve(int side) {
    CFPoint c[4];
    for (int k = 0; k < 4; ++k)
        c[k] = GaussLegendre5(CRibbonLegendreTerm(k, centre, halfWidth, side));
    // Value and scaled derivatives of the fitted cubic at t = 0.
    const CFPoint a = c[0] - c[1] + c[2] - c[3];
    // The factors come from the Legendre polynomials shifted to [0, 1]: 2t - 1, 6t^2 - 6t + 1 and
    // 20t^3 - 30t^2 + 12t - 1.
    const CFPoint e = c[1] * 2.0f - c[2] * 6.0f + c[3] * 12.0f;
    const CFPoint h = c[2] * 6.0f - c[3] * 30.0f;
    const CFPoint v = c[3] * 20.0f;
    CBezierPointList& q = offsetCurve[side == 1 ? 0 : 1];
    q[0] = centre.OffsetPoint(0.0f, halfWidth, side);
    // The inner points are the Bezier points of the fitted cubic times 1/5, 3/10, 3/10 and 1/5,
    // which is the cubic multiplied by t(1 - t) in quintic form. That part vanishes at both ends,
    // so q[0] and q[5] keep the ends on the true offset points.
    q[1] = a * 0.2f;
    q[2] = (a + e * 0.33333334f) * 0.3f;
    q[3] = ((a + e * 0.6666667f) + h * 0.33333334f) * 0.3f;
    q[4] = (((a + e) + h) + v) * 0.2f;
    q[5] = centre.OffsetPoint(1.0f, halfWidth, side);
}

float CRibbonPiece::MaxFitError(float threshold) const {
    float minX = centre[0].x, maxX = minX, minY = centre[0].y, maxY = minY;
    for (int i = 1; i < centre.Count(); ++i) {
        minX = std::min(minX, centre[i].x);
        maxX = std::max(maxX, centre[i].x);
        minY = std::min(minY, centre[i].y);
        maxY = std::max(maxY, centre[i].y);
    }
    // A centre whose control points span less than 0.01 in x or in y reports no error and so is
    // not split.
    if (maxX - minX < 0.01f || maxY - minY < 0.01f)
        return -1.0f;
    float worst = threshold, worstT = -1.0f;
    for (int i = 1; i <= 48; ++i) {
        // The samples lie at i / 49, from 0.0204 to 0.9796, so a parameter returned from here
        // passes the 0.01 to 0.99 test in FitAndSplitAt.
        const float t = float(i) * 0.020408163f;
        for (int side : {1, 0}) {
            const CFPoint fitted = offsetCurve[side == 1 ? 0 : 1].PointAt(t);
            const float d = FPointDistance(fitted, centre.OffsetPoint(t, halfWidth, side));
            if (d > worst) {
                worst = d;
                worstT = t;
            }
        }
    }
    return worstT;
}

bool CRibbonPiece::FitAndSplit(std::vector<CRibbonPiece>& out, size_t maxPieces) const {
    return FitAndSplitAt(0, out, maxPieces);
}

bool CRibbonPiece::FitAndSplitAt(int depth, std::vector<CRibbonPiece>& out,
                                 size_t maxPieces) const {
    CRibbonPiece piece = *this;
    for (;;) {
        piece.FitOffsetCurve(1);
        piece.FitOffsetCurve(0);
        const float x = piece.MaxFitError(0.001f);
        if (!(x > 0.01f && x < 0.99f) || depth >= kMaxSplitDepth) {
            out.push_back(piece);
            return out.size() <= maxPieces;
        }
        CRibbonPiece tail;
        tail.halfWidth = piece.halfWidth;
        tail.centre = piece.centre.SplitOff(x);
        // The head is handled by recursion and the tail by the next turn of this loop, both one
        // level deeper. Finishing the head first keeps the pieces in path order.
        ++depth;
        if (!piece.FitAndSplitAt(depth, out, maxPieces))
            return false;
        piece = tail;
    }
}

bool CRibbonPiece::Refine(std::vector<CRibbonPiece>& out, size_t maxPieces) const {
    return RefineAt(0, out, maxPieces);
}

bool CRibbonPiece::RefineAt(int depth, std::vector<CRibbonPiece>& out, size_t maxPieces) const {
    if (depth >= kMaxSplitDepth ||
        (centre.IsFlat(0.001f) && offsetCurve[0].IsFlat(0.001f) && offsetCurve[1].IsFlat(0.001f))) {
        out.push_back(*this);
        return out.size() <= maxPieces;
    }
    CRibbonPiece head = *this, tail = *this;
    // All three curves are cut at the same parameter, so each half's offset curves still belong to
    // its centre.
    centre.Split(0.5f, head.centre, tail.centre);
    for (int i = 0; i < 2; ++i)
        offsetCurve[i].Split(0.5f, head.offsetCurve[i], tail.offsetCurve[i]);
    return head.RefineAt(depth + 1, out, maxPieces) && tail.RefineAt(depth + 1, out, maxPieces);
}

void CPathRibbonMesh::SetPath(const CFPoint* points, int pointCount, float halfWidth) {
    m_points = points;
    m_pointCount = pointCount;
    m_halfWidth = halfWidth;
}

int CPathRibbonMesh::BuildRibbon(float uStart, float uEnd, float vSide0, float vSide1) {
    // Seven points give 3 anchors and 2 segments; an eighth or ninth point completes no further
    // segment and is ignored.
    m_anchorCount = m_pointCount >= 1 && m_points ? (m_pointCount - 1) / 3 + 1 : 0;
    // Emptied before any early return, so a failed build leaves no old geometry behind.
    SetData({}, {});
    if (m_anchorCount < 2)
        return 0;

    // Each segment is fitted relative to its first anchor: far from the
    // origin a float cannot resolve the 0.001 units the fitting and the
    // flatness test ask for, and the splitting would run to its depth limit
    // everywhere.
    // Two vertices per piece, two more for the start: a ribbon of more
    // pieces cannot be indexed with 16 bits, so the work stops there.
    const size_t maxPieces = (kMaxVertices - 2) / 2;
    std::vector<CRibbonPiece> pieces, split;
    for (int i = 0; i + 1 < m_anchorCount; ++i) {
        const CFPoint origin = m_points[3 * i];
        CFPoint local[4];
        for (int k = 0; k < 4; ++k)
            local[k] = m_points[3 * i + k] - origin;
        CRibbonPiece piece;
        piece.SetCentre(local);
        piece.halfWidth = m_halfWidth;
        split.clear();
        if (!piece.FitAndSplit(split, maxPieces))
            return 0;
        // Marks where this segment's pieces begin, so that the origin is added back to them alone.
        const size_t first = pieces.size();
        for (const CRibbonPiece& fitted : split)
            if (!fitted.Refine(pieces, maxPieces))
                return 0;
        for (size_t k = first; k < pieces.size(); ++k)
            for (CBezierPointList* list :
                 {&pieces[k].centre, &pieces[k].offsetCurve[0], &pieces[k].offsetCurve[1]})
                for (int j = 0; j < list->Count(); ++j)
                    (*list)[j] += origin;
    }
    const size_t q = pieces.size();

    std::vector<uint16_t> indices;
    indices.reserve(6 * q);
    for (size_t i = 0; i < q; ++i) {
        // Vertices 2i and 2i + 1 are the side 1 and side 0 points where piece i starts. Piece 1
        // gives the triangles 2, 3, 5 and 2, 5, 4.
        const auto k = uint16_t(2 * i);
        for (uint16_t index :
             {k, uint16_t(k + 1), uint16_t(k + 3), k, uint16_t(k + 3), uint16_t(k + 2)})
            indices.push_back(index);
    }

    std::vector<float> lengths(q + 1, 0.0f);
    for (size_t k = 1; k <= q; ++k)
        lengths[k] =
            lengths[k - 1] + FPointDistance(pieces[k - 1].centre[0], pieces[k - 1].centre[3]);
    const float total = lengths[q];

    std::vector<CFormMeshVertex> vertices;
    vertices.reserve(2 * q + 2);
    vertices.push_back({pieces[0].offsetCurve[0][0], CFPoint(uStart, vSide1), -1});
    vertices.push_back({pieces[0].offsetCurve[1][0], CFPoint(uStart, vSide0), -1});
    // Only end points are added, as each piece starts at the vertices of the one before. Chord
    // lengths 30 and 10 with u from 0 to 1 give u = 0, 0.75 and 1.
    for (size_t k = 1; k <= q; ++k) {
        // A path of zero length spreads u evenly over the pieces instead of
        // dividing by zero.
        const float f = total > 0.0f ? (1.0f / total) * lengths[k] : float(k) / float(q);
        const float u = (uEnd - uStart) * f + uStart;
        vertices.push_back({pieces[k - 1].offsetCurve[0][5], CFPoint(u, vSide1), -1});
        vertices.push_back({pieces[k - 1].offsetCurve[1][5], CFPoint(u, vSide0), -1});
    }
    SetData(std::move(vertices), std::move(indices));
    return 1;
}
