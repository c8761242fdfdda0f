// The TEXT group: the text tool creates a Text figure in a dragged
// rectangle, optionally sizing the font so that the text fills it; the
// text-arrangement tool drags the baseline a Text figure is arranged along;
// the figure-text tool edits the outline points of a Figure Text figure.
// Each gesture is one undo step.
#pragma once

#include "figures/text/text_attrib.h"
#include "tools/tool.h"

// Shown when the figure-text tool has nothing to edit.
inline constexpr const char* kNoFigureTextText = "There is not selected Figure Text Object!";

// What a font-size fit needs of a laid-out text.
struct CTextFitSource {
    RECT bounds{0, 0, 0, 0}; // the laid-out model's bounds
    int longestLine = 0;     // characters in the longest line
    int lineCount = 0;
};

// Fitted font sizes never go below this, nor above the largest size the
// text panel offers (a text without glyphs has empty bounds, which would
// otherwise scale the font without limit).
constexpr int kMinFittedFontSize = 4;
constexpr int kMaxFittedFontSize = 1024;

// The font width and height that make the text fill target. Integer
// arithmetic: the spacings are truncated, a divisor of 0 counts as 1, and
// both results are clamped into the two limits above. Vertical text fits its
// columns to the height and its line stack to the width.
void FitFontSizeToRect(CTextAttrib& attrib, const CTextFitSource& text, const RECT& target);

// "TEXT": a drag creates a Text figure with the tool's attributes, its top
// left corner at the rectangle's; a click (at most 1 scene unit wide)
// selects instead.
class CTextTool : public CNamedTool {
public:
    // The decoration list of a text smaller than this in width or height is
    // rendered in "Small Text Process" mode.
    static constexpr int kSmallTextSize = 48;

    // The attributes start as the saved default ones.
    explicit CTextTool(CToolSite& site);

    // The attributes new texts get; the text panel keeps them.
    CTextAttrib& TextAttrib() { return m_attrib; }
    void SetRecalcFontSize(bool on) { m_recalcFontSize = on; }
    bool GetRecalcFontSize() const { return m_recalcFontSize; }

    void Activate() override;
    void Deactivate() override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

private:
    void Create(const RECT& sceneRect);

    CToolSite& m_site;
    CTextAttrib m_attrib;
    bool m_recalcFontSize = false;
    CRubberBand m_band;
    CToolEvent m_press;
};

// "ARTTEXT": drags the baseline of the current Text figure when its text
// follows a path; a plain text is left alone.
class CTextArrangeTool : public CNamedTool {
public:
    explicit CTextArrangeTool(CToolSite& site);

    // 1 modify, 2 insert point / continuity, 3 free transform.
    int GetEditMode() const { return m_editMode; }
    void SetEditMode(int mode) { m_editMode = mode; }

    void Activate() override;
    void Deactivate() override;
    void ApplyOptionPanel(CGraph* figure) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

private:
    // The current figure when it is a Text following a path, else null.
    CGraph* ArrangedText() const;
    void End();

    CToolSite& m_site;
    int m_editMode = 1;
    CGraph* m_figure = nullptr;
};

// "FIGURE_EDIT": inserts, deletes, moves and selects the points of the
// current Figure Text figure under the Figure Text edit mode. A current
// Text figure is offered for conversion first.
class CFigureTextTool : public CNamedTool {
public:
    explicit CFigureTextTool(CToolSite& site);

    void Activate() override;
    void Deactivate() override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

private:
    void End();

    CToolSite& m_site;
    CGraph* m_figure = nullptr;
};
