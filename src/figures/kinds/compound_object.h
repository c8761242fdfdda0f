// The "Compound" figure: a group. It owns its child figures in z-order,
// renders them together into one picture through their own form effects,
// and stores them inside its own record:
//
//   int32 child count, then per child its type name (string) and its own
//   record; then the figure's base record.
//
// Its outline is the rectangle of the children's bounds on the canvas,
// deflated by 2 and centred on the figure's position.
#pragma once

#include "figures/kinds/curver_object.h"

#include <memory>
#include <vector>

// Groups nested deeper than this in a stored record are refused: each level
// costs a stack frame and a picture. Grouping never nests deeper.
constexpr int kMaxGroupNesting = 32;

class CCompoundObject : public CCurverObject {
public:
    CCompoundObject();
    ~CCompoundObject() override;

    // The children become these, and the outline and position follow their
    // bounds (the group origin is their centre).
    void SetChildren(std::vector<std::unique_ptr<CGraph>> children);
    // The children, first drawn first.
    std::vector<CGraph*> GetChildren() const;
    int GetChildCount() const { return int(children.size()); }
    // Hands the children over; the group is left empty.
    std::vector<std::unique_ptr<CGraph>> ReleaseChildren();
    POINT GetGroupOrigin() const { return groupOrigin; }
    // Puts every child where the group shows it: the group's transform (its
    // move, scale and turn since grouping) is composed into the child's
    // transform and into the child's transform keys. Done before the
    // children are handed over by an ungrouping.
    void PlaceChildrenAsShown();

    // Finds the group origin again from the children's bounds; the stored
    // outline and position stay (a record without an outline is fitted to
    // the children). 1.
    int PostLoad() override;
    // The children drawn off screen through their form effects, with the
    // request's page, smoothing and mesh tolerances, in one pass in the
    // frame's premultiplied state.
    int RenderPicture(const CFrameRequest& frame, const CPictureRaster& raster) override;
    // A group's picture needs the frame its children draw in
    // (RenderPicture): without one it draws nothing. 0.
    int DrawImage(const CPictureRaster&) override { return 0; }
    // The children draw at canvas size: the picture is one pixel per
    // canvas unit whatever the output's scale.
    bool RastersAtScale() const override { return false; }
    // A child type no kind knows, or nesting beyond kMaxGroupNesting, fails
    // the archive.
    void Serialize(CArchive& ar) override;

private:
    // The rectangle of the children's bounds deflated by 2, centred on the
    // origin; centre gets its centre in scene coordinates.
    std::unique_ptr<CShape> BuildFittedOutline(POINT& centre) const;
    void FitOutline();

    std::vector<std::unique_ptr<CGraph>> children;
    POINT groupOrigin{0, 0};
};

// How many groups the figure is: 0 for a figure that is no group, 1 for a
// group of such figures, one more for each group around a group.
int GetGroupDepth(const CGraph& figure);

// Lines the figures up (canvas coordinates): code 0 left edges, 1 right
// edges, 2 tops, 3 bottoms, 4 centres, on the union of their bounds (a
// lone figure on the canvas of canvasSize), and records their transforms as
// keys at frame.
void AlignObjects(const std::vector<CGraph*>& figures, int code, const POINT& canvasSize,
                  int frame);
// A figure's bounds in scene coordinates: its form effect's mesh under its
// transform; empty without a form effect.
RECT GetSceneBounds(CGraph& figure);
