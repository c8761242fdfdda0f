// The "Figure Text" figure: text turned into editable outlines. Its data is
// the point segments taken from a text's glyphs; its shape is always made
// anew from the points, never edited directly.
#pragma once

#include "figures/kinds/graph.h"
#include "foundation/raster/figure_text_outline.h"

// Asked before a Text figure becomes the target of the point tools.
inline constexpr const char* kConvertToFigureTextQuestion =
    "This object is not Figure Text Object, Click OK to Convert it to Figure Text Object";

class CFigureTextObject : public CGraph {
public:
    // No points and an empty shape.
    CFigureTextObject();
    ~CFigureTextObject() override;

    // out becomes a copy of every segment.
    void GetOutline(CFigureTextOutline& out) const { out = points; }
    const CFigureTextOutline& GetOutline() const { return points; }
    // The points become a copy of o and the shape is made anew from them.
    void SetOutline(const CFigureTextOutline& o);

    // 0 without a shape; otherwise makes sure the timeline row exists and
    // asks for a new picture.
    int PostLoad() override;
    // The base record, then the points (figure_text_points.h). Loading
    // makes the shape anew from the points read.
    void Serialize(CArchive& ar) override;
    // Between two Figure Text figures the points are blended where the
    // outlines have the same structure (figure_text_points.h).
    void Tween(CGraph& from, CGraph& to, float t, int frame) override;

private:
    void RebuildShape();

    CFigureTextOutline points;
};

// The target of the point tools: the scene's current figure, or null. A
// Text figure is never the target: the user is asked whether to convert it
// (which replaces it in the scene), and the answer is null either way.
CGraph* GetFigureTextTarget();

// Replaces the Text figure in the scene by a Figure Text figure made from
// it, at the same place in the figure list, with the same base record, and
// answers the new figure (the Text figure is destroyed). A Figure Text
// figure is answered as it is; any other figure, or one the scene does not
// hold, gives null.
CGraph* ConvertTextToFigureText(CGraph& figure);
