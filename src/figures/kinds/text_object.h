// The "Text" figure: a figure whose outline is laid out from text
// attributes by a text model. Every attribute change lays the text out
// anew; a figure read from a stream keeps the glyph contours it stored until
// its attributes are set again.
#pragma once

#include "figures/kinds/graph.h"
#include "figures/text/text_attrib.h"

#include <memory>

class CBezierPath;
class CFigureTextObject;

// Shown when a text model cannot be laid out.
inline constexpr const char* kTextModelErrorText = "model Create Error";

class CTextObject : public CGraph {
public:
    // No outline until the attributes are first set.
    CTextObject();
    ~CTextObject() override;

    // Copies a and lays the outline out again. Arrangement 0 centres the
    // outline on the origin; an arrangement whose baseline is unusable (the
    // circle without exactly three nodes, the others with fewer than two)
    // gets a default baseline made from the text's bounds: an arch for the
    // circle, a straight line through the middle for the rest.
    void SetTextAttrib(const CTextAttrib& a);
    void GetTextAttrib(CTextAttrib& out) const { out.Copy(textAttrib); }
    const CTextAttrib& GetTextAttrib() const { return textAttrib; }
    void SetPosition(const POINT& point);
    // The baseline becomes the path's nodes relative to its origin, and the
    // outline is laid out again.
    void ApplyBaselinePath(const CBezierPath& path);
    // A "Figure Text" figure with this figure's base record and transform
    // and the outline segments of a fresh layout of the text.
    std::unique_ptr<CFigureTextObject> CreateFigureText();

    // Makes the timeline row and labels it with the text; 1.
    int PostLoad() override;
    // The text attribute record, then the base record, which holds the
    // outline as it was laid out when stored: loading lays nothing out.
    void Serialize(CArchive& ar) override;
    // Between two texts the outline is laid out along the blended baseline
    // (the text, font and spacing stay the start's) and centred; baselines
    // of different node counts keep the start's outline.
    void Tween(CGraph& from, CGraph& to, float t, int frame) override;

private:
    void LabelTimelineRow();

    CTextAttrib textAttrib;
};
