/*
 * Turns canvas drags into new figures. A press stores the start point, moves rebuild an outline in
 * window pixels that GetPreview flattens for display, and the release either selects at the mouse,
 * when the drag was tiny, or maps the geometry into the scene and commits a figure. The rectangle
 * tool hands its drag to CShapeDrag and commits through CommitCurverFigure; the ellipse and star
 * tools keep their own drag state and build their figures themselves. The star's stage spans two
 * press and release pairs, so its state outlives a button release.
 */
#include "tools/shape_tools.h"

#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curve_paths.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/angles.h"
#include "foundation/geometry/transform.h"
#include "scene/scene_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A star shorter than this (outer radius, window pixels) is a click.
constexpr float kMinStarRadius = 3.0f;
// The first drag must reach this outer radius for the second to begin.
constexpr float kMinStarStage = 2.0f;

} // namespace

// Widened: a drag across the int32 range must not overflow.
POINT DragCorner(const POINT& s, const POINT& c, bool square) {
    if (!square)
        return c;
    // Both axes get the same signed side, so the new corner lies on the diagonal through s. From
    // (10, 10) to (40, 20) the distances are 30 and 10, the side is 20 and the corner becomes (30,
    // 30).
    const int64_t side = ((int64_t(c.x) - s.x) + (int64_t(c.y) - s.y)) / 2;
    return POINT{int32_t(s.x + side), int32_t(s.y + side)};
}

namespace {

// Works in place: afterwards the path holds scene coordinates and must not be mapped again or
// shown as a preview.
void MapToScene(CBezierPath& path, const CViewTransform& view) {
    CMatrix3 inverse;
    view.BuildInverseMatrix(inverse);
    path.Transform(inverse);
}

// A closed square of four nodes yields three sides from the open flattening and the fourth from a
// two-node path running from last to first. Both calls share out, which GetPreview has emptied
// beforehand.
void Flatten(const CBezierPath& path, std::vector<CFPoint>& out) {
    path.FlattenOpenPath(out);
    if (path.IsClosed() && path.GetNodeCount() > 1) {
        // The closing segment, which the open flattening leaves out.
        CBezierPath closing;
        const CBezierNode& last = path.nodes.back();
        const CBezierNode& first = path.nodes.front();
        closing.AddNode(last.anchor.x, last.anchor.y, last.inHandle, last.outHandle);
        closing.AddNode(first.anchor.x, first.anchor.y, first.inHandle, first.outHandle);
        closing.FlattenOpenPath(out);
    }
}

} // namespace

void CCreationTool::Activate() {
    m_site.ShowOptionPanel(*this);
}

void CCreationTool::Deactivate() {
    m_site.HideOptionPanel(*this);
}

// On false the polyline is empty and closed keeps the caller's value, so closed means something
// only after true.
bool CCreationTool::GetPreview(std::vector<CFPoint>& polyline, bool& closed) const {
    const CBezierPath* path = PreviewPath();
    polyline.clear();
    if (!path || path->GetNodeCount() == 0)
        return false;
    Flatten(*path, polyline);
    closed = path->IsClosed() != 0;
    return true;
}

float ShapeDragParameter(int shapeKind, int width, int height, int value) {
    // The sides of a rectangle dragged up or left count as positive: a
    // negative corner would turn the rounded corners inside out.
    const int m = std::min(std::abs(width), std::abs(height));
    switch (shapeKind) {
    case kShapeRoundRect:
        // With a value of 8, a 30 by 20 drag keeps 8, since half the shorter side is 10; a 30 by
        // 10 drag gets 5.
        return float(m / 2 < value ? m / 2 : value);
    case kShapeBar:
        return float(value);
    default:
        // The division is in integers: a shorter side of 10 gives 2, not 2.5.
        return float(m / 4);
    }
}

// The kind and value are copied, so a setting changed during the drag takes effect at the next
// press. Until the first move the path is the shape in a rectangle without extent.
void CShapeDrag::Begin(const POINT& start, int shapeKind, int value) {
    m_active = true;
    m_kind = shapeKind;
    m_value = value;
    m_start = m_last = start;
    const RECT empty{start.x, start.y, start.x, start.y};
    m_path.Reset();
    m_path.CreateShape(shapeKind, &empty, 0.0f);
    m_path.SetClosed(1);
}

void CShapeDrag::Move(const CToolEvent& event) {
    if (!m_active)
        return;
    const POINT c =
        DragCorner(m_start, POINT{event.x, event.y}, (event.flags & CToolEvent::kShift) != 0);
    m_last = c;
    const int w = c.x - m_start.x, h = c.y - m_start.y;
    // A reversed rectangle mirrors the shape, which the symmetric rounded
    // rectangle does not need and its corners cannot take.
    const RECT dragged{m_start.x, m_start.y, c.x, c.y};
    const RECT r = m_kind == kShapeRoundRect ? NormalizedRect(dragged) : dragged;
    // Built anew from the press point on each move, so moves do not add up and the release can
    // repeat the last one without effect.
    m_path.Reset();
    m_path.CreateShape(m_kind, &r, ShapeDragParameter(m_kind, w, h, m_value));
    m_path.SetClosed(1);
}

// Maps the path in place, so Path() gives window pixels before this call and scene coordinates
// after it. The click test uses the stored window points and so does not depend on the zoom.
bool CShapeDrag::End(const CViewTransform& view) {
    m_active = false;
    MapToScene(m_path, view);
    const RECT r = NormalizedRect(RECT{m_start.x, m_start.y, m_last.x, m_last.y});
    // Both sides must be short: a drag of 1 by 40 pixels still makes a shape.
    return int64_t(r.right) - r.left <= 1 && int64_t(r.bottom) - r.top <= 1;
}

CRectangleTool::CRectangleTool(CToolSite& site)
    : CCreationTool(site, kToolRect, "RECT", "Create Rectangle Object",
                    "Create rectangle object,press shift key to create square") {}

bool CRectangleTool::OnButtonDown(const CToolEvent& event) {
    m_drag.Begin(POINT{event.x, event.y}, shapeKind, cornerValue);
    m_site.Redraw();
    return true;
}

bool CRectangleTool::OnMouseMove(const CToolEvent& event) {
    if (!m_drag.IsActive())
        return false;
    m_drag.Move(event);
    m_site.Redraw();
    return true;
}

bool CRectangleTool::OnButtonUp(const CToolEvent& event) {
    if (!m_drag.IsActive())
        return false;
    // The release point counts as a last move. End has to follow it and precede the commit,
    // because CommitCurverFigure expects the path in scene coordinates.
    m_drag.Move(event);
    if (m_drag.End(event.view)) {
        SelectFigureAtPoint(m_site, event);
        return true;
    }
    CommitCurverFigure(m_site, m_drag.Path());
    return true;
}

// The figure is owned here until CommitNewFigure takes it. When PostLoad fails it is destroyed on
// return, and the redraw takes the finished drag's outline off the canvas.
bool CommitCurverFigure(CToolSite& site, const CBezierPath& path) {
    auto figure = std::make_unique<CCurverObject>(path, 1);
    if (!figure->PostLoad()) {
        site.Redraw();
        return false;
    }
    if (CFigureEditState* state = figure->GetEditState())
        state->LoadCurverPath(false);
    figure->CenterPath();
    figure->SetModified(1);
    CommitNewFigure(site, std::move(figure));
    site.OfferNextAction();
    return true;
}

bool CRectangleTool::OnCancel() {
    if (!m_drag.IsActive())
        return false;
    m_drag.Cancel();
    m_site.Redraw();
    return true;
}

const CBezierPath* CRectangleTool::PreviewPath() const {
    return m_drag.IsActive() ? &m_drag.Path() : nullptr;
}

CElipseTool::CElipseTool(CToolSite& site)
    : CCreationTool(site, kToolEllipse, "ELIPSE", "Create Ellipse Object",
                    "Create ellipse object, Press Shift key to create circle") {}

// Dragging left or up gives a rectangle with left above right or top above bottom; the callers
// normalise it before use.
RECT CElipseTool::DraggedRect(const POINT& to, uint32_t flags) const {
    const POINT c = DragCorner(m_start, to, circle || (flags & CToolEvent::kShift));
    return RECT{m_start.x, m_start.y, c.x, c.y};
}

bool CElipseTool::OnButtonDown(const CToolEvent& event) {
    m_dragging = true;
    m_start = POINT{event.x, event.y};
    m_rect = RECT{m_start.x, m_start.y, m_start.x, m_start.y};
    // Clears the previous ellipse, which would otherwise show until the first move.
    m_preview.Reset();
    return true;
}

bool CElipseTool::OnMouseMove(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    m_rect = DraggedRect(POINT{event.x, event.y}, event.flags);
    const RECT r = NormalizedRect(m_rect);
    // The outline is built from the size alone and then shifted to the rectangle's upper left
    // corner.
    BuildElipsePath(r.right - r.left, r.bottom - r.top, 0, startAngle, endAngle, fan, m_preview);
    m_preview.OffsetNodes(r.left, r.top);
    m_site.Redraw();
    return true;
}

bool CElipseTool::OnButtonUp(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    // Must run while m_dragging is still set, since OnMouseMove ignores the event otherwise. It
    // brings m_rect up to the release point.
    OnMouseMove(event);
    m_dragging = false;
    const RECT r = NormalizedRect(m_rect);
    // One side under 2 pixels is enough for a click, so 1 by 40 selects here although the
    // rectangle tool would make a shape of it.
    if (int64_t(r.right) - r.left < 2 || int64_t(r.bottom) - r.top < 2) {
        SelectFigureAtPoint(m_site, event);
        return true;
    }
    RECT scene;
    event.view.MapRectToScene(scene, r);
    // The position set below is the smaller corner, so the order of the sides is restored after
    // the mapping.
    scene = NormalizedRect(scene);
    m_site.Scene().DeselectAll();
    auto figure = std::make_unique<CElipseObject>();
    // The figure gets the settings, not the preview path, and builds its own outline for the scene
    // rectangle.
    figure->startAngle = startAngle;
    figure->endAngle = endAngle;
    figure->arcFlag = fan;
    figure->squareFlag = circle;
    figure->RebuildPath(&scene);
    figure->SetPosition(CFPoint(float(scene.left), float(scene.top)));
    CommitNewFigure(m_site, std::move(figure));
    return true;
}

bool CElipseTool::OnCancel() {
    if (!m_dragging)
        return false;
    m_dragging = false;
    m_site.Redraw();
    return true;
}

const CBezierPath* CElipseTool::PreviewPath() const {
    return m_dragging ? &m_preview : nullptr;
}

float BuildStarPath(const CFPoint& centre, float outerRadius, CBezierPath& path, float innerRadius,
                    int edges, float roundness, float direction) {
    // The star kind's own outline, given the inner radius instead of the
    // ratio: the figure then builds the same nodes from its ratio.
    const float apothem = outerRadius * std::cos(kPi / float(std::max(edges, 1)));
    // With outer radius 10 and 3 edges the apothem is 5, so an inner radius of 2.5 gives ratio
    // 0.5. At ratio 1 the inner points fall on the middle of the polygon's straight sides. A
    // single edge makes the cosine -1 and the apothem negative, which the test turns into ratio 0.
    const float ratio = apothem > 0 ? innerRadius / apothem : 0.0f;
    CBezierNodeArray nodes = BuildStarNodes(ratio, outerRadius, edges, roundness, direction);
    // The nodes are laid out about the origin. Their handles are absolute points too, so they have
    // to move with the anchor.
    for (CBezierNode& node : nodes) {
        node.anchor = node.anchor + centre;
        node.inHandle = node.inHandle + centre;
        node.outHandle = node.outHandle + centre;
    }
    path.SetClosed(1);
    path.SetRelativeNodes(nodes);
    return innerRadius;
}

CStarTool::CStarTool(CToolSite& site)
    : CCreationTool(site, kToolStar, "STAR", "Star",
                    "Create Star Object,need two steps of drag,first drag outer angle,second "
                    "drag inner angle") {}

// The star waits for its second drag with no button held, so the tool can be switched in the
// middle of one. Cancelling first drops that star and its status text.
void CStarTool::Deactivate() {
    OnCancel();
    CCreationTool::Deactivate();
}

bool CStarTool::OnButtonDown(const CToolEvent& event) {
    if (m_stage == Stage::Inner)
        return true; // the second drag of the same star
    m_stage = Stage::Outer;
    m_start = m_end = m_last = POINT{event.x, event.y};
    m_outer = m_inner = 0.0f;
    m_path.Reset();
    m_path.SetClosed(1);
    return true;
}

// Recomputes the whole star from the stored points and the mouse. The first drag spans a diameter:
// from (0, 0) to (6, 8) the centre is (3, 4) and the outer radius 5. In the second, m_end stands
// still, which fixes both, and the mouse's distance from the centre becomes the inner radius. Both
// drags turn the star towards the mouse.
void CStarTool::Track(const POINT& mouse) {
    const float n = float(std::max(edgeCount, 1));
    if (m_stage == Stage::Outer)
        m_end = mouse;
    const CFPoint centre((float(m_start.x) + float(m_end.x)) / 2,
                         (float(m_start.y) + float(m_end.y)) / 2);
    const float dx = float(m_end.x) - centre.x, dy = float(m_end.y) - centre.y;
    m_outer = std::sqrt(dx * dx + dy * dy);
    const CFPoint m(float(mouse.x), float(mouse.y));
    const CFPoint d = m - centre;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (m_stage == Stage::Outer)
        m_inner = m_outer * std::cos(kPi / n) * ratio;
    else
        m_inner = distance;
    // With the mouse on the centre the angle is undefined: the star keeps
    // its turn.
    if (distance > 0) {
        // Rounding can push the quotient just past 1, where acos gives NaN, hence the clamp. acos
        // covers only half a turn: the offset (3, 4) gives 53.1 degrees, while (3, -4) is taken
        // the other way round to 306.9.
        float a = std::acos(std::clamp(d.x / distance, -1.0f, 1.0f));
        if (d.y < 0)
            a = 2 * kPi - a;
        direction = a * kRadToDeg;
    }
    BuildStarPath(centre, m_outer, m_path, m_inner, edgeCount, roundness, direction);
    // Only the second drag changes the ratio; the first uses it to derive m_inner.
    if (m_stage == Stage::Inner) {
        const float apothem = m_outer * std::cos(kPi / n);
        ratio = apothem > 0 ? m_inner / apothem : 0.0f;
    }
    size = m_outer;
    SettingsChanged();
    m_site.Redraw();
}

bool CStarTool::OnMouseMove(const CToolEvent& event) {
    if (m_stage == Stage::None)
        return false;
    // The pointer's readout comes before each move: the wait is said again.
    if (m_stage == Stage::Inner)
        m_site.ShowStatusText(kStarSecondDragText);
    const POINT p{event.x, event.y};
    // Moves without the left button, as between the two drags, are consumed but change nothing; so
    // is a repeated position.
    if (!(event.flags & CToolEvent::kLeftButton) || (p.x == m_last.x && p.y == m_last.y))
        return true;
    m_last = p;
    Track(p);
    return true;
}

// The release point is not tracked: the last move counts, and a second press released without a
// move keeps the ratio. An outer radius from 2 to just under 3 gets its second drag but still ends
// as a click in Finish.
bool CStarTool::OnButtonUp(const CToolEvent& event) {
    if (m_stage == Stage::None)
        return false;
    if (m_stage == Stage::Outer && m_outer >= kMinStarStage) {
        m_stage = Stage::Inner;
        // Nothing on the canvas says the star waits for a second drag.
        m_site.ShowStatusText(kStarSecondDragText);
        return true;
    }
    Finish(event);
    return true;
}

void CStarTool::Finish(const CToolEvent& event) {
    if (m_stage == Stage::Inner)
        m_site.ShowStatusText("");
    m_stage = Stage::None;
    if (m_outer < kMinStarRadius) {
        SelectFigureAtPoint(m_site, event);
        return;
    }
    // The stage is None by now, so PreviewPath no longer offers the path that this turns into
    // scene coordinates.
    MapToScene(m_path, event.view);
    m_site.Scene().DeselectAll();
    auto figure = std::make_unique<CStarObject>(m_path);
    // The outer radius was measured in window pixels: 50 at zoom 2 makes 25 in the scene.
    figure->radius = m_outer / event.view.GetZoom();
    figure->PostLoad();
    figure->CenterPath();
    figure->SetStarParams(ratio, edgeCount, roundness, direction, 0);
    CommitNewFigure(m_site, std::move(figure));
}

// Drops the outline only: ratio, direction and size keep the values the drag gave them.
bool CStarTool::OnCancel() {
    if (m_stage == Stage::None)
        return false;
    if (m_stage == Stage::Inner)
        m_site.ShowStatusText("");
    m_stage = Stage::None;
    m_path.Reset();
    m_site.Redraw();
    return true;
}

const CBezierPath* CStarTool::PreviewPath() const {
    return m_stage != Stage::None ? &m_path : nullptr;
}
