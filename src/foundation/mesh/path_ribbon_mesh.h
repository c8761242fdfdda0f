// A textured ribbon that follows a path of cubic segments at a given half
// width, for the PathForm effect. The path is a point-triple array: anchor,
// handle, handle, next anchor, ...; segment i uses points 3i to 3i + 3.
//
// Each segment's two offset curves are approximated by least-squares
// quintics, the segment is split where the fit is poor and halved until the
// pieces are flat, and the pieces' end points are joined by quads whose u
// runs along the path by chord length.
#pragma once

#include "foundation/geometry/bezier_point_list.h"
#include "foundation/mesh/form_mesh_2d.h"

#include <vector>

// The integrand of the Legendre coefficient of order k (0..3) of the offset
// residual, over x in [-1, 1].
class CRibbonLegendreTerm {
public:
    CRibbonLegendreTerm(int order, const CBezierPointList& centre, float halfWidth, int side)
        : m_order(order), m_centre(centre), m_halfWidth(halfWidth), m_side(side) {}
    CFPoint Value(float x) const;

private:
    int m_order;
    const CBezierPointList& m_centre;
    float m_halfWidth;
    int m_side;
};

// Five-point Gauss-Legendre quadrature of the term over [-1, 1].
CFPoint GaussLegendre5(const CRibbonLegendreTerm& term);

class CRibbonPiece {
public:
    // Pieces split deeper than this are kept as they are: at a cusp the
    // offset curves jump sides and no split would ever make them fit.
    static constexpr int kMaxSplitDepth = 16;

    float halfWidth = 30.0f;
    // The quintic approximations of the side 1 offset curve (first) and the
    // side 0 offset curve (second).
    CBezierPointList offsetCurve[2] = {CBezierPointList(6), CBezierPointList(6)};
    CBezierPointList centre{4};

    // Copies the cubic, first moving a handle that sits on its anchor so
    // that the curve has a tangent at both ends.
    void SetCentre(const CFPoint* points);
    void FitOffsetCurve(int side);
    // The parameter of the largest fitting error above the threshold, or -1.
    float MaxFitError(float threshold) const;
    // Fits both sides, splitting where they fit badly; appends the resulting
    // pieces, in path order, to out. False, with out incomplete, once out
    // would hold more than maxPieces.
    bool FitAndSplit(std::vector<CRibbonPiece>& out, size_t maxPieces) const;
    // Halves until the centre and both offset curves are flat; appends the
    // resulting pieces, in path order, to out. False as above.
    bool Refine(std::vector<CRibbonPiece>& out, size_t maxPieces) const;

private:
    bool FitAndSplitAt(int depth, std::vector<CRibbonPiece>& out, size_t maxPieces) const;
    bool RefineAt(int depth, std::vector<CRibbonPiece>& out, size_t maxPieces) const;
};

class CPathRibbonMesh : public CFormMesh2D {
public:
    // The points are not copied: they must outlive BuildRibbon.
    void SetPath(const CFPoint* points, int pointCount, float halfWidth);
    // Builds two triangles per piece. u runs from uStart to uEnd along the
    // path; side 0 gets v = vSide0, side 1 v = vSide1. Returns 1, or 0 and
    // no geometry when the path has no segment or the ribbon would need
    // more vertices than 16-bit indices reach.
    int BuildRibbon(float uStart, float uEnd, float vSide0, float vSide1);

    int AnchorCount() const { return m_anchorCount; }

private:
    const CFPoint* m_points = nullptr;
    int m_pointCount = 0;
    float m_halfWidth = 0;
    int m_anchorCount = 0;
};
