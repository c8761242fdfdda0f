/*
 * Keeps each of two outlines in two forms, a polygon of canvas points and a node editor's path,
 * and carries every edit from one to the other. A freehand stroke is gathered in window pixels,
 * mapped to canvas points when it ends and fitted into the editor; a node drag maps the editor
 * itself to window pixels at the press, maps it back at the end and flattens it into the points.
 * Both gestures rely on m_view, taken at the press and left alone until they end. The extraction
 * flattens both editors and hands the polygons to the matting function inside one painter stroke.
 */
#include "tools/extract/extract_object_tool.h"

#include "figures/editing/path_edit_draw.h"
#include "figures/editing/path_node_edit.h"
#include "figures/editing/tool_ids.h"
#include "figures/kinds/painter_object.h"
#include "foundation/geometry/curve_fit.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"
#include "tools/paint/painter_stroke.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Two 4-byte floats, x then y, copied in the machine's own byte order.
constexpr size_t kPointBytes = 8;

// The path as the editor shows it in the view's window, or back.
void MapEditor(CPathEditor& editor, const CViewTransform& view, bool toWindow) {
    CMatrix3 m;
    if (toWindow)
        view.BuildMatrix(m);
    else
        view.BuildInverseMatrix(m);
    // The nodes are changed in place, so a mapping to the window must be undone with the same
    // view; another view would leave the outline moved or scaled.
    editor.Transform(m);
}

} // namespace

bool DecodePointArray(const std::vector<uint8_t>& block, std::vector<CFPoint>& points,
                      std::string& error) {
    // An empty block passes this test and decodes to zero points.
    if (block.size() % kPointBytes != 0) {
        error = "length " + std::to_string(block.size()) + " is not a multiple of 8";
        return false;
    }
    const size_t count = block.size() / kPointBytes;
    // The count is tested before the vector is allocated, so a damaged block cannot ask for a huge
    // buffer; the limit is 1048576 points, or 8 MB of block.
    if (count > kMaxOutlinePoints) {
        error = std::to_string(count) + " points exceed the " + std::to_string(kMaxOutlinePoints) +
                " an outline may hold";
        return false;
    }
    // Points gather here and move out only after the last one has passed, so a bad coordinate
    // halfway leaves the caller's vector unchanged.
    std::vector<CFPoint> read(count);
    for (size_t i = 0; i < count; ++i) {
        float xy[2];
        // The block is plain bytes with no promise of float alignment, hence a copy instead of a
        // cast.
        std::memcpy(xy, block.data() + i * kPointBytes, sizeof xy);
        if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) {
            error = "point " + std::to_string(i) + " is not a finite number";
            return false;
        }
        read[i] = CFPoint(xy[0], xy[1]);
    }
    points = std::move(read);
    return true;
}

bool LoadPointArray(std::vector<CFPoint>& points, const std::string& name) {
    std::vector<uint8_t> block;
    // A block that cannot be loaded gives false without a message; only one that loads and fails
    // to decode is reported.
    if (!LoadDataFile(name, block))
        return false;
    std::string error;
    if (DecodePointArray(block, points, error))
        return true;
    // No message box at start-up for a damaged settings block; the outline
    // just starts empty.
    std::fprintf(stderr, "\"%s\": %s; the outline starts empty\n", GetDataFilePath(name).c_str(),
                 error.c_str());
    return false;
}

bool SavePointArray(const std::vector<CFPoint>& points, const std::string& name) {
    std::vector<uint8_t> block(points.size() * kPointBytes);
    for (size_t i = 0; i < points.size(); ++i) {
        const float xy[2] = {points[i].x, points[i].y};
        std::memcpy(block.data() + i * kPointBytes, xy, sizeof xy);
    }
    return SaveDataFile(name, block);
}

std::vector<CFPoint> FlattenOutline(const CBezierPath& path) {
    // The nodes go through a fresh path on which SetClosed is never called, so the editor passed
    // in stays untouched and the curve is flattened as an open one.
    CBezierNodeArray nodes;
    path.GetRelativeNodes(nodes);
    CBezierPath flat;
    flat.SetRelativeNodes(nodes);
    std::vector<CFPoint> points;
    flat.FlattenOpenPath(points);
    return points;
}

CExtractObjectTool::CExtractObjectTool(CToolSite& site)
    : CNamedTool(kToolExtractObject, "MAT", "Extract Object From Image Tool",
                 "Extract Object From Image tool,first Draw the foreground outline of the "
                 "interesting area,second draw the background outline,last make matting"),
      m_site(site) {
    m_selectionTool = true;
    m_pixelTool = true;
    for (ExtractOutline outline : {ExtractOutline::Inner, ExtractOutline::Outer}) {
        // The result can be ignored: after a failure the points are still empty and FitEditor
        // gives the editor no nodes.
        LoadPointArray(Points(outline),
                       outline == ExtractOutline::Inner ? kInnerOutlineFile : kOuterOutlineFile);
        FitEditor(outline);
        Editor(outline).SetClosed(1);
        // The callback holds this, so the editors must not outlive the tool; as its members they
        // do not.
        Editor(outline).SetChangeCallback([this] { m_site.Redraw(); });
    }
}

CExtractObjectTool::~CExtractObjectTool() {
    // The points are stored, not the editors' nodes, so whatever changes a path must also refresh
    // the points, as FinishEdit and DeleteActiveNode do.
    SavePointArray(m_inner, kInnerOutlineFile);
    SavePointArray(m_outer, kOuterOutlineFile);
}

void CExtractObjectTool::FitEditor(ExtractOutline outline) {
    CBezierNodeArray nodes;
    // With no points the node array stays empty, and setting it clears the editor. The fit limit
    // is a squared distance: 3 allows a stray of about 1.7.
    if (!Points(outline).empty())
        FitBezierCurve(Points(outline), nodes, 0, kOutlineFitError);
    Editor(outline).SetRelativeNodes(nodes);
}

void CExtractObjectTool::SetPoints(ExtractOutline outline, std::vector<CFPoint> points) {
    // The points stay exactly as given while the editor holds only their fitted curve; the two
    // agree again once an edit or the extraction flattens the editor.
    Points(outline) = std::move(points);
    FitEditor(outline);
    Editor(outline).SetClosed(1);
}

void CExtractObjectTool::Activate() {
    m_site.ShowOptionPanel(*this);
}

void CExtractObjectTool::Deactivate() {
    // Ending the gesture first matters: a drag in progress has the editor in window pixels, and it
    // must be back in canvas coordinates before the tool goes idle.
    OnCancel();
    m_site.HideOptionPanel(*this);
}

void CExtractObjectTool::SetPenMode(int mode) {
    // Values outside the range are pulled in, so 7 becomes 3. Both editors get the mode, which
    // lets the selected outline change without another call.
    m_penMode = std::clamp(mode, 0, 3);
    m_innerEditor.SetEditMode(m_penMode);
    m_outerEditor.SetEditMode(m_penMode);
}

void CExtractObjectTool::ApplyOptionPanel(CGraph* figure) {
    (void)figure;
    m_site.Redraw();
}

bool CExtractObjectTool::OnButtonDown(const CToolEvent& event) {
    // A second press during a gesture is swallowed; otherwise an editor already in window pixels
    // would be mapped a second time.
    if (m_stroking || m_dragging)
        return true;
    m_view = event.view;
    if (m_penMode == 0) {
        // The old points go at the press, not at the release, so even a click without a move
        // replaces the outline, with a single point.
        Points(m_selected).clear();
        m_stroke.assign(1, POINT{event.x, event.y});
        m_stroking = true;
        m_site.Redraw();
        return true;
    }
    CPathEditor& editor = Editor(m_selected);
    editor.SetEditMode(m_penMode);
    editor.SetClosed(1);
    // From here to FinishEdit the editor holds window pixels, the units of the events. m_dragging
    // tells DrawOutlines and OnSetCursor not to map it again.
    MapEditor(editor, m_view, true);
    m_dragging = true;
    PressPathEditor(editor, event);
    // A press that starts no session (a node inserted, nothing hit) ends here.
    if (!editor.IsDragging())
        FinishEdit();
    m_site.Redraw();
    return true;
}

bool CExtractObjectTool::OnMouseMove(const CToolEvent& event) {
    const bool left = (event.flags & CToolEvent::kLeftButton) != 0;
    if (m_stroking) {
        const POINT p{event.x, event.y};
        // A move that stays on the last pixel adds no point, which keeps steps of zero length out
        // of the curve fit.
        if (left && (p.x != m_stroke.back().x || p.y != m_stroke.back().y)) {
            m_stroke.push_back(p);
            m_site.Redraw();
        }
        return true;
    }
    if (!m_dragging)
        return false;
    Editor(m_selected).Move(ToEditEvent(event), left);
    m_site.Redraw();
    return true;
}

bool CExtractObjectTool::OnButtonUp(const CToolEvent& event) {
    if (m_stroking) {
        FinishStroke();
        return true;
    }
    if (!m_dragging)
        return false;
    Editor(m_selected).Release(ToEditEvent(event));
    FinishEdit();
    return true;
}

bool CExtractObjectTool::OnCancel() {
    // A cancelled stroke is kept as if released, since the points it replaces were already cleared
    // at the press.
    if (m_stroking) {
        FinishStroke();
        return true;
    }
    if (!m_dragging)
        return false;
    // The session is cancelled while the editor is still in window pixels; only then does
    // FinishEdit map it back.
    Editor(m_selected).Cancel();
    FinishEdit();
    return true;
}

void CExtractObjectTool::FinishStroke() {
    m_stroking = false;
    CMatrix3 toCanvas;
    // The inverse of the view at the press turns pixels into canvas points: where the view only
    // doubles sizes, pixel (100, 60) becomes (50, 30).
    m_view.BuildInverseMatrix(toCanvas);
    std::vector<CFPoint> points;
    points.reserve(m_stroke.size());
    for (const POINT& p : m_stroke)
        points.push_back(toCanvas.MapPoint(CFPoint(float(p.x), float(p.y))));
    m_stroke.clear();
    SetPoints(m_selected, std::move(points));
    m_innerEditor.SetClosed(1);
    m_outerEditor.SetClosed(1);
    m_site.Redraw();
}

void CExtractObjectTool::FinishEdit() {
    CPathEditor& editor = Editor(m_selected);
    // Mapping back comes before the flattening, because the points must be in canvas coordinates.
    MapEditor(editor, m_view, false);
    m_dragging = false;
    Points(m_selected) = FlattenOutline(editor);
    m_site.Redraw();
}

bool CExtractObjectTool::OnSetCursor(const CToolEvent& event) {
    if (m_penMode == 0) {
        event.cursor = CursorShape::AddNode;
        return true;
    }
    if (m_dragging)
        return Editor(m_selected).UpdateCursor(POINT{event.x, event.y}, event.cursor) != 0;
    // Outside a drag the editor holds canvas coordinates, so a copy is mapped to the window for
    // the hit test and the real one stays as it is.
    CPathEditor copy;
    copy.Copy(Editor(m_selected));
    MapEditor(copy, event.view, true);
    copy.SetEditMode(1);
    copy.SetEditMode(m_penMode);
    return copy.UpdateCursor(POINT{event.x, event.y}, event.cursor) != 0;
}

bool CExtractObjectTool::CanDeleteNode() const {
    const CPathEditor& editor = GetEditor(m_selected);
    // The count is taken before the deletion: 3 nodes pass, 2 do not.
    return m_penMode > 0 && editor.GetNodeCount() > 2 && GetActiveNode(editor) >= 0;
}

void CExtractObjectTool::DeleteActiveNode() {
    if (CanDeleteNode()) {
        CPathEditor& editor = Editor(m_selected);
        const int node = GetActiveNode(editor);
        // With nothing selected the active node is selected first, so the deletion has a node to
        // work on.
        if (GetSelectedNodeCount(editor) == 0)
            SelectNode(editor, node, false);
        DeleteNodes(editor, node);
        Points(m_selected) = FlattenOutline(editor);
    }
    m_site.Redraw();
}

ExtractResult CExtractObjectTool::BeginExtract() {
    CSceneManager& scene = m_site.Scene();
    CGraph* figure = scene.GetCurrentObject();
    if (!figure || figure->GetTypeName() == "Movie")
        return ExtractResult::NoFigure;
    // One outline with nodes is enough to go on; only when both are empty does the extraction
    // stop, and it does so before the user is asked to convert anything.
    if (m_innerEditor.GetNodeCount() == 0 && m_outerEditor.GetNodeCount() == 0)
        return ExtractResult::NoOutlines;
    if (figure->GetTypeName() != "Painter") {
        if (ReportMessage("This object is not paint object ,click ok will convert this object to "
                          "paint object!",
                          ReportKind::Question) != ReportAnswer::Ok)
            return ExtractResult::Refused;
        // Only the returned figure is used from here on; null ends the extraction as refused.
        figure = scene.ConvertToPainter(*figure);
        if (!figure)
            return ExtractResult::Refused;
    }
    // The cast rests on the type name tested above or on the conversion that has just succeeded.
    auto& painter = static_cast<CPainterObject&>(*figure);
    if (!painter.GetBlock() || !painter.GetBlock()->HasPixels())
        return ExtractResult::NoFigure;
    if (!m_matting)
        return ExtractResult::NoMatting;
    // Both polygons are taken anew from the editors, so matting follows the fitted curves and not
    // the raw stroke.
    m_inner = FlattenOutline(m_innerEditor);
    m_outer = FlattenOutline(m_outerEditor);
    m_site.ShowStatusText("Matting Process");
    {
        // The whole block is saved before and after: one undo step.
        CPainterStroke stroke(scene, painter, false);
        const CArgbImage& block = *painter.GetBlock();
        // The rectangle spans the whole block from its own corner (0, 0). The pixel block passed
        // in is ignored because the matting works on the painter itself.
        stroke.Change(RECT{0, 0, block.Width(), block.Height()},
                      [&](const CPixelBlock&) { m_matting(painter, m_inner, m_outer); });
    }
    // The stroke object has ended with the braces above, before the figure is marked and the
    // project hint goes out.
    painter.SetModified(1);
    m_site.ShowStatusText("");
    m_site.Notify(kHintProject);
    return ExtractResult::Done;
}

void CExtractObjectTool::DrawOutlines(const CViewTransform& view) {
    CMatrix3 toWindow;
    view.BuildMatrix(toWindow);
    const auto inWindow = [&](const std::vector<CFPoint>& points) {
        std::vector<CFPoint> out;
        out.reserve(points.size());
        for (const CFPoint& p : points)
            out.push_back(toWindow.MapPoint(p));
        return out;
    };
    // The ants move only in freehand mode, one step per draw; in the node modes they stand still.
    if (m_penMode == 0)
        ++m_antsPhase;
    for (ExtractOutline outline : {ExtractOutline::Inner, ExtractOutline::Outer}) {
        // The selected outline is skipped here when it is drawn below, with its nodes or as the
        // running stroke.
        if (m_penMode != 0 && outline == m_selected)
            continue;
        if (m_stroking && outline == m_selected)
            continue;
        const std::vector<CFPoint> points = inWindow(GetPoints(outline));
        if (points.size() > 1)
            GLDrawMarchingAnts(points, 1, m_antsPhase);
    }
    // The phase is raised before drawing and reset after it, so freehand mode draws 1 to 16 and
    // then starts at 1 again.
    if (m_antsPhase > 15)
        m_antsPhase = 0;
    if (m_stroking && m_stroke.size() > 1) {
        glEnable(GL_BLEND);
        // White drawn with this blend inverts what lies beneath, 0.2 becoming 0.8, so the stroke
        // shows on light and dark pictures.
        glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_LINE_STRIP);
        // The half pixel puts each vertex on a pixel centre.
        for (const POINT& p : m_stroke)
            glVertex2f(float(p.x) + 0.5f, float(p.y) + 0.5f);
        glEnd();
    }
    RestoreStraightBlend();
    if (m_penMode == 0)
        return;
    CPathEditor& editor = Editor(m_selected);
    editor.SetClosed(1);
    // During a drag the editor is already in window pixels and is drawn as it is; otherwise a
    // mapped copy is drawn. The bounds are recomputed first in both cases.
    if (m_dragging) {
        editor.RecomputeBounds();
        DrawPathEditGL(editor, true);
    } else {
        CPathEditor copy;
        copy.Copy(editor);
        MapEditor(copy, view, true);
        copy.RecomputeBounds();
        DrawPathEditGL(copy, true);
    }
    RestoreStraightBlend();
}
