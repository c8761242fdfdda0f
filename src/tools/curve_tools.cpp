/*
 * Turns canvas presses, moves and releases into Bezier outlines for new figures, existing outlines
 * and masks. A new outline is gathered in window pixels in the tool and becomes a figure only when
 * the gesture ends, through the inverse of the view. Existing outlines and masks are changed in
 * the figure's own path editor, reached through its edit state. Such a change opens with a
 * CObjectChangeCmd of 0 before the figure is touched and closes with one of 1 in EndEdit, so every
 * way out of an edit that still has its figure has to pass there.
 */
#include "tools/curve_tools.h"

#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/object_change_cmd.h"
#include "foundation/geometry/curve_fit.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/report.h"
#include "foundation/raster/shape.h"
#include "scene/scene_manager.h"

namespace {

// A drawn path (canvas-window pixels of the view it was drawn in) as a new
// Curver, committed to the scene.
CGraph* CommitCurver(const CToolSite& site, const CViewTransform& view, const CBezierPath& drawn,
                     int lineWidth) {
    // Transform changes the path in place, so a copy is taken and the caller's drawn path stays in
    // window pixels.
    CBezierPath path;
    path.Copy(drawn);
    // The inverse view takes window pixels back to scene units: under a plain 2x zoom with no
    // offset, a node at (100, 40) lands at (50, 20).
    CMatrix3 inverse;
    view.BuildInverseMatrix(inverse);
    path.Transform(inverse);
    site.Scene().DeselectAll();
    auto figure = std::make_unique<CCurverObject>(path, lineWidth);
    figure->PostLoad();
    figure->CenterPath();
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards and
    // the figure is still needed for its width and as the result.
    CCurverObject* curver = figure.get();
    CommitNewFigure(site, std::move(figure));
    curver->SetLineWidth(lineWidth);
    return curver;
}

} // namespace

CBezierNodeArray FitFreehandStroke(const std::vector<CFPoint>& points) {
    CBezierNodeArray nodes;
    // Three points leave the array empty, so the free-hand release counts no nodes and commits
    // nothing.
    if (int(points.size()) >= kMinFreehandPoints)
        FitBezierCurve(points, nodes, 0, kFreehandFitError);
    return nodes;
}

CCurveTool::CCurveTool(CToolSite& site)
    : CCreationTool(site, kToolCurve, "CURVE", "Create or edit curve object",
                    "Create or edit curve object") {}

// A non-null result has an edit state, which is why callers use GetEditState() without testing it
// again.
CGraph* CCurveTool::CurrentCurver() const {
    CGraph* figure = m_site.Scene().GetCurrentObject();
    if (!figure || figure->GetTypeName() != "Curver" || !figure->GetEditState())
        return nullptr;
    return figure;
}

void CCurveTool::PublishSettings() {
    CCurverToolValues& values = m_site.Scene().GetToolManager().GetSettings().curver;
    values.closed = closed;
    values.editMode = m_editMode;
    values.lineWidth = lineWidth;
    SettingsChanged();
}

void CCurveTool::Activate() {
    // The panel shows the current figure's closed flag.
    if (auto* current = dynamic_cast<CCurverObject*>(m_site.Scene().GetCurrentObject());
        current && current->outline && !current->outline->contours.empty())
        closed = current->IsClosed();
    // Follows the reading of the closed flag above; published earlier, the shared values would
    // carry the flag of the figure edited before.
    PublishSettings();
    CCreationTool::Activate();
    CGraph* curver = CurrentCurver();
    if (m_editMode != 0 && curver)
        curver->GetEditState()->outlineEditor.SetEditMode(m_editMode);
    if (m_editMode == 0 || curver)
        m_site.Redraw();
}

void CCurveTool::Deactivate() {
    // Runs before the base class lets go of the tool: an open edit still gets its closing record,
    // and a half-drawn path is dropped.
    OnCancel();
    CCreationTool::Deactivate();
}

// The opposite direction of PublishSettings: the shared values overwrite the tool's. The figure
// passed in is ignored, since the mode belongs to the current Curver.
void CCurveTool::ApplyOptionPanel(CGraph* figure) {
    (void)figure;
    const CCurverToolValues& values = m_site.Scene().GetToolManager().GetSettings().curver;
    closed = values.closed;
    m_editMode = values.editMode;
    lineWidth = values.lineWidth;
    if (CGraph* curver = CurrentCurver(); curver && m_editMode != 0)
        curver->GetEditState()->outlineEditor.SetEditMode(m_editMode);
    m_site.Redraw();
}

void CCurveTool::SetEditMode(int mode) {
    m_editMode = mode;
    PublishSettings();
    if (CGraph* curver = CurrentCurver(); curver && mode != 0)
        curver->GetEditState()->outlineEditor.SetEditMode(mode);
    m_site.Redraw();
}

bool CCurveTool::OnButtonDown(const CToolEvent& event) {
    // Tested before the edit mode, so a mode chosen halfway through a drawing does not divert its
    // remaining presses to a figure.
    if (m_drawing) {
        PressPathEditor(m_path, event);
        m_site.Redraw();
        return true;
    }
    CGraph* curver = CurrentCurver();
    // An edit mode without a Curver falls back to drawing. Past this point a non-zero mode means
    // curver is not null, which the edit branch relies on.
    if (!curver && m_editMode != 0) {
        m_editMode = 0;
        PublishSettings();
    }
    if (m_editMode != 0) {
        CFigureEditState& state = *curver->GetEditState();
        state.LoadCurverPath(false);
        // Records the figure before the press can move a node; EndEdit adds the matching state
        // after the edit.
        CObjectChangeCmd(*curver, 0, 0);
        state.outlineEditor.SetEditMode(m_editMode);
        m_editing = curver;
        PressPathEditor(state.outlineEditor, event);
        m_site.Redraw();
        return true;
    }
    // A new path is drawn closed; the tool's flag decides at the end.
    m_path.Reset();
    m_path.SetEditMode(0);
    m_path.SetClosed(1);
    PressPathEditor(m_path, event);
    // Stays set across releases, so each further press extends the same path until a double click
    // or a cancel ends it.
    m_drawing = true;
    m_site.Redraw();
    return true;
}

bool CCurveTool::OnMouseMove(const CToolEvent& event) {
    // Moves with the button up are passed on too; this flag lets the editor tell hovering from
    // dragging.
    const bool left = (event.flags & CToolEvent::kLeftButton) != 0;
    if (m_editing) {
        m_editing->GetEditState()->outlineEditor.Move(ToEditEvent(event), left);
    } else if (m_drawing) {
        m_path.Move(ToEditEvent(event), left);
    } else {
        return false;
    }
    m_site.Redraw();
    return true;
}

bool CCurveTool::OnButtonUp(const CToolEvent& event) {
    if (m_editing) {
        m_editing->GetEditState()->outlineEditor.Release(ToEditEvent(event));
        EndEdit();
        return true;
    }
    if (!m_drawing)
        return false;
    m_path.Release(ToEditEvent(event));
    return true;
}

// Shared by release and cancel, and needs m_editing set. The member is cleared first, so a cancel
// arriving from one of the notifications finds no edit to end twice. The path must reach the
// figure before the closing record, or redo would lack the edit.
void CCurveTool::EndEdit() {
    CGraph* figure = m_editing;
    m_editing = nullptr;
    figure->GetEditState()->ApplyCurverPath();
    figure->SetModified(1);
    CObjectChangeCmd(*figure, 1, 0);
    SettingsChanged();
    m_site.Notify(kHintCanvasEdit);
}

// Declining when nothing is being drawn leaves the double click free to switch tools by the
// figure's kind.
bool CCurveTool::OnDoubleClick(const CToolEvent& event) {
    if (!m_drawing)
        return false;
    m_path.DoubleClick(ToEditEvent(event));
    FinishDrawing(event.view);
    return true;
}

void CCurveTool::FinishDrawing(const CViewTransform& view) {
    m_drawing = false;
    // Replaces the closed state used while drawing: with closed at 0 the same nodes become an open
    // curve.
    m_path.SetClosed(closed);
    // A curve needs a segment.
    if (m_path.GetNodeCount() >= 2) {
        CommitCurver(m_site, view, m_path, lineWidth);
        SettingsChanged();
    }
    m_path.Reset();
    m_site.Redraw();
}

bool CCurveTool::OnSetCursor(const CToolEvent& event) {
    CGraph* curver = CurrentCurver();
    if (!curver || m_editMode == 0)
        return false;
    CPathEditor& editor = curver->GetEditState()->outlineEditor;
    return editor.UpdateCursor(POINT{event.x, event.y}, event.cursor) != 0;
}

bool CCurveTool::OnCancel() {
    if (m_editing) {
        // The editor cancels first, because EndEdit applies whatever path it then holds.
        m_editing->GetEditState()->outlineEditor.Cancel();
        EndEdit();
        return true;
    }
    if (!m_drawing)
        return false;
    m_path.Cancel();
    m_drawing = false;
    m_path.Reset();
    m_site.Redraw();
    return true;
}

const CBezierPath* CCurveTool::PreviewPath() const {
    return m_drawing ? &m_path : nullptr;
}

CFreeHandTool::CFreeHandTool(CToolSite& site, int32_t id, std::string toolId,
                             std::string displayName, std::string helpText, int closedFlag)
    : CCreationTool(site, id, std::move(toolId), std::move(displayName), std::move(helpText)),
      closed(closedFlag) {}

// Starts two parallel records of the stroke: m_points for the fit at the release, m_trail for the
// preview.
bool CFreeHandTool::OnButtonDown(const CToolEvent& event) {
    m_stroking = true;
    m_points.assign(1, CFPoint(float(event.x), float(event.y)));
    m_trail.Reset();
    // The trail stays open even for the closed shape, so the preview has no line running from the
    // pointer back to the start.
    m_trail.SetClosed(0);
    m_trail.AddNode(float(event.x), float(event.y));
    return true;
}

bool CFreeHandTool::OnMouseMove(const CToolEvent& event) {
    if (!m_stroking)
        return false;
    const CFPoint p(float(event.x), float(event.y));
    // Repeated positions are taken but not stored, or a resting pointer could reach the four-point
    // minimum: (10,10), (10,10), (11,10) stores two points. The press stored the first point, so
    // back() has one to compare with.
    if (!(event.flags & CToolEvent::kLeftButton) ||
        (p.x == m_points.back().x && p.y == m_points.back().y))
        return true;
    m_points.push_back(p);
    m_trail.AddNode(p.x, p.y);
    m_site.Redraw();
    return true;
}

// The release position itself is not added; the stroke ends at the last stored move.
bool CFreeHandTool::OnButtonUp(const CToolEvent& event) {
    if (!m_stroking)
        return false;
    m_stroking = false;
    CBezierPath path;
    path.SetClosed(closed);
    path.SetRelativeNodes(FitFreehandStroke(m_points));
    m_points.clear();
    m_trail.Reset();
    if (path.GetNodeCount() > 1)
        CommitCurver(m_site, event.view, path, lineWidth);
    m_site.Redraw();
    return true;
}

bool CFreeHandTool::OnCancel() {
    if (!m_stroking)
        return false;
    m_stroking = false;
    m_points.clear();
    m_trail.Reset();
    m_site.Redraw();
    return true;
}

const CBezierPath* CFreeHandTool::PreviewPath() const {
    return m_stroking ? &m_trail : nullptr;
}

CFreeHandLineTool::CFreeHandLineTool(CToolSite& site)
    : CFreeHandTool(site, kToolArbLine, "ARBLINE", "Free Hand Line", "Draw Free hand line", 0) {}

CFreeHandShapeTool::CFreeHandShapeTool(CToolSite& site)
    : CFreeHandTool(site, kToolFreeHand, "FREEHAND", "Free Hand Shape",
                    "draw Free Hand shape selection Area", 1) {}

CMaskTool::CMaskTool(CToolSite& site)
    : CCreationTool(site, kToolMask, "MASK", "Object Mask Tool",
                    "Draw mask of the selected object - Drag and drop the curve on the "
                    "object,double click to end,SHIFT+Left mouse double click to edit") {
    // Its group is one of the pixel groups.
    m_pixelTool = true;
}

void CMaskTool::Activate() {
    if (CGraph* figure = m_site.Scene().GetCurrentObject(); figure && figure->GetEditState()) {
        // Takes over the figure's feather, which FinishDrawing writes back with a new mask;
        // without a usable figure the previous softness stays.
        softness = figure->GetObjectAttr().feather;
        figure->GetEditState()->LoadMaskPath(true);
    }
    CCreationTool::Activate();
}

void CMaskTool::Deactivate() {
    OnCancel();
    CCreationTool::Deactivate();
}

void CMaskTool::ApplyOptionPanel(CGraph* figure) {
    if (!figure || !figure->GetEditState())
        return;
    CFigureEditState& state = *figure->GetEditState();
    state.maskEditor.SetEditMode(m_editMode);
    state.ApplyMaskPath();
    if (m_editMode != 0)
        m_site.Redraw();
}

// Each mouse handler asks this before using m_figure. Both members are cleared together, so
// m_drawing is never left set without a figure.
bool CMaskTool::HasFigure() {
    if (m_figure && m_site.Scene().FindObject(m_figure) < 0) {
        // The figure went (an undo put a copy in its place, or it was
        // deleted) while its mask was being drawn or edited.
        m_drawing = false;
        m_figure = nullptr;
    }
    return m_figure != nullptr;
}

bool CMaskTool::OnButtonDown(const CToolEvent& event) {
    // Called for its effect alone: it drops m_drawing if the figure is gone, so the branch below
    // can use m_figure.
    HasFigure();
    if (m_drawing) {
        PressPathEditor(m_figure->GetEditState()->maskEditor, event);
        m_site.Redraw();
        return true;
    }
    CGraph* figure = m_site.Scene().GetCurrentObject();
    if (!figure || !figure->GetEditState()) {
        ReportMessage("There is not selected Object!");
        return true;
    }
    CFigureEditState& state = *figure->GetEditState();
    CPathEditor& editor = state.maskEditor;
    m_figure = figure;
    // Drawing a new mask is recorded too: its undo brings the old mask back.
    CObjectChangeCmd(*figure, 0, 0);
    if (m_editMode != 0) {
        state.LoadMaskPath(false);
        // Lets the figure's mask follow the drag. It is installed after the load, so the load
        // cannot trigger it, and EndEdit removes it.
        editor.SetChangeCallback([this] {
            if (m_figure) {
                m_figure->GetEditState()->ApplyMaskPath();
                m_site.Redraw();
            }
        });
    } else {
        editor.Reset();
        editor.SetChangeCallback(nullptr);
        figure->SetModified(1);
        // Applies the emptied outline, so the old mask is gone from the first press on; the new
        // one is applied when drawing ends.
        state.ApplyMaskPath();
        editor.SetClosed(1);
        m_drawing = true;
        m_site.Notify(kHintProject);
    }
    editor.SetEditMode(m_editMode);
    PressPathEditor(editor, event);
    m_site.Redraw();
    return true;
}

bool CMaskTool::OnMouseMove(const CToolEvent& event) {
    if (!HasFigure())
        return false;
    m_figure->GetEditState()->maskEditor.Move(ToEditEvent(event),
                                              (event.flags & CToolEvent::kLeftButton) != 0);
    m_site.Redraw();
    return true;
}

bool CMaskTool::OnButtonUp(const CToolEvent& event) {
    if (!HasFigure())
        return false;
    m_figure->GetEditState()->maskEditor.Release(ToEditEvent(event));
    // A release ends an edit, but while drawing it only completes one node's press.
    if (!m_drawing)
        EndEdit();
    return true;
}

void CMaskTool::EndEdit() {
    CGraph* figure = m_figure;
    // Cleared before the rest, since the change callback tests it and then does nothing.
    m_figure = nullptr;
    CFigureEditState& state = *figure->GetEditState();
    state.maskEditor.SetChangeCallback(nullptr);
    state.ApplyMaskPath();
    figure->SetModified(1);
    CObjectChangeCmd(*figure, 1, 0);
    // The panel shows the new pen mode and what may be deleted now.
    SettingsChanged();
    m_site.Notify(kHintCanvasEdit);
}

bool CMaskTool::OnDoubleClick(const CToolEvent& event) {
    if (!HasFigure() || !m_drawing)
        return false;
    m_figure->GetEditState()->maskEditor.DoubleClick(ToEditEvent(event));
    FinishDrawing();
    return true;
}

void CMaskTool::FinishDrawing() {
    m_drawing = false;
    CFigureEditState& state = *m_figure->GetEditState();
    // Must come before the attributes are copied below: SetAttr writes the whole copy back, mask
    // path included.
    state.ApplyMaskPath();
    state.maskEditor.SetEditMode(1);
    // With mode 0 kept, the next press would wipe the finished mask and start another.
    m_editMode = 1;
    // The attributes' first value is the mask's feather, which the panel
    // shows as the softness.
    CObjectAttr attr = m_figure->GetObjectAttr();
    attr.feather = softness;
    attr.maskPath.SetEditMode(1);
    m_figure->SetAttr(attr);
    EndEdit();
}

bool CMaskTool::OnSetCursor(const CToolEvent& event) {
    CGraph* figure = m_site.Scene().GetCurrentObject();
    if (!figure || !figure->GetEditState())
        return false;
    // Loads the mask only outside a session; during one it would replace the outline being drawn
    // or dragged.
    if (!HasFigure())
        figure->GetEditState()->LoadMaskPath(false);
    CPathEditor& editor = figure->GetEditState()->maskEditor;
    return editor.UpdateCursor(POINT{event.x, event.y}, event.cursor) != 0;
}

// A cancelled drawing also goes through EndEdit, so the record opened at the press is closed and
// undo can restore the old mask. The mode stays 0, and the next press draws anew.
bool CMaskTool::OnCancel() {
    if (!HasFigure())
        return false;
    m_figure->GetEditState()->maskEditor.Cancel();
    m_drawing = false;
    EndEdit();
    return true;
}
