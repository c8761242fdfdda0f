// The "Curver" figure: an outline of Bezier contours, and the base of the
// figure kinds whose picture comes from an outline they build (Elipse,
// star, Compound, Image, Movie, Painter, Simulate Control).
#pragma once

#include "figures/kinds/graph.h"

class CBezierPath;

class CCurverObject : public CGraph {
public:
    // An empty outline.
    CCurverObject();
    // The path as the outline's one contour, closed as the path is. An open
    // path is drawn as a single Brush decoration: the Brush tool's brush
    // with a dab the size of lineWidth replaces every decoration.
    CCurverObject(const CBezierPath& path, int32_t lineWidth);
    ~CCurverObject() override;

    // 0 without an outline; otherwise makes sure the timeline row exists and
    // asks for a new picture.
    int PostLoad() override;

    void SetLineWidth(int32_t width) { lineWidth = width; }
    int32_t GetLineWidth() const { return lineWidth; }
    // Moves the outline so that its bounds centre on the origin and puts
    // the figure where the outline was (pivot at the origin).
    void CenterPath();
    // The closed flag of the outline's first contour (0 without one).
    int IsClosed() const;
    void SetClosed(int flag);
    // The outline becomes the path as its one closed contour.
    void SetOutlinePath(const CBezierPath& path);

protected:
    int32_t lineWidth = 1;
};
