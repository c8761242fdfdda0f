// The tools that draw or edit Bezier outlines: the curve tool draws a new
// Curver node by node (edit mode 0; a double click ends it) or edits the
// current Curver's outline (modes 1 and 2 the nodes, 3 free transform); the
// free-hand tools fit a smooth curve to a dragged stroke; the mask tool
// draws or edits the current figure's mask outline. Each creation and each
// edit is one undo step.
#pragma once

#include "figures/editing/path_editor.h"
#include "tools/shape_tools.h"

// Squared distance in pixels a fitted free-hand curve may stray from the
// stroke (about 1.7 pixels).
constexpr float kFreehandFitError = 3.0f;
// Fewer stroke points than this create nothing.
constexpr int kMinFreehandPoints = 4;

// The nodes fitted to a stroke; empty for fewer than kMinFreehandPoints
// points.
CBezierNodeArray FitFreehandStroke(const std::vector<CFPoint>& points);

// "CURVE".
class CCurveTool : public CCreationTool {
public:
    explicit CCurveTool(CToolSite& site);

    void Activate() override;
    void Deactivate() override;
    void ApplyOptionPanel(CGraph* figure) override;
    // The canvas's double click on a Curver: the mode its outline editor
    // takes (0 draws a new curve).
    void SetEditMode(int mode);
    int GetEditMode() const { return m_editMode; }
    bool IsDrawing() const { return m_drawing; }

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnDoubleClick(const CToolEvent& event) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnCancel() override;

    int closed = 1;
    int lineWidth = 2;

protected:
    const CBezierPath* PreviewPath() const override;

private:
    // The current figure when it is a Curver with an edit state.
    CGraph* CurrentCurver() const;
    // The Curver panel's shared values take the tool's.
    void PublishSettings();
    void EndEdit();
    // The drawn path joins the scene through the view it was drawn in.
    void FinishDrawing(const CViewTransform& view);

    int m_editMode = 0;
    bool m_drawing = false;
    CPathEditor m_path;
    CGraph* m_editing = nullptr;
};

// "ARBLINE" and "FREEHAND": a stroke becomes an open or a closed Curver.
class CFreeHandTool : public CCreationTool {
public:
    CFreeHandTool(CToolSite& site, int32_t id, std::string toolId, std::string displayName,
                  std::string helpText, int closedFlag);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

    int lineWidth = 1;
    int closed;

protected:
    const CBezierPath* PreviewPath() const override;

private:
    bool m_stroking = false;
    std::vector<CFPoint> m_points;
    CBezierPath m_trail;
};

class CFreeHandLineTool : public CFreeHandTool {
public:
    explicit CFreeHandLineTool(CToolSite& site);
};

// Has no option panel: its width stays as set.
class CFreeHandShapeTool : public CFreeHandTool {
public:
    explicit CFreeHandShapeTool(CToolSite& site);
    void Activate() override {}
};

// "MASK": with edit mode 0 a press draws a new mask outline on the current
// figure, node by node until a double click, after which the tool edits it
// (mode 1).
class CMaskTool : public CCreationTool {
public:
    explicit CMaskTool(CToolSite& site);

    void Activate() override;
    void Deactivate() override;
    void ApplyOptionPanel(CGraph* figure) override;
    int GetEditMode() const { return m_editMode; }
    void SetEditMode(int mode) { m_editMode = mode; }
    bool IsDrawing() const { return m_drawing; }

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnDoubleClick(const CToolEvent& event) override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnCancel() override;

    // The feather of the mask's edge, pixels; a new mask takes it.
    int softness = 2;

private:
    // Whether the figure of the drag or of the mask being drawn is still in
    // the scene; when it went, the session ends without touching it.
    bool HasFigure();
    void EndEdit();
    void FinishDrawing();

    int m_editMode = 0;
    bool m_drawing = false;
    CGraph* m_figure = nullptr;
};
