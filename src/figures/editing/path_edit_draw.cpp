/*
 * Draws the editing overlay of a path through two routes, OpenGL calls and an IEditPainter. Both
 * return early for a path without nodes, then draw boxes, the curve and finally handles, so that
 * handles lie on top. They share the helpers that build the integer control polygon and find an
 * arc's direction, but differ in which handles they show: the OpenGL route can show those of all
 * selected nodes, the painter route only those of the current node. The path is only read.
 */
#include "figures/editing/path_edit_draw.h"

#include "figures/editing/edit_painter.h"
#include "figures/editing/path_hit.h"
#include "foundation/geometry/bezier_curve.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/path_colours.h"
#include "foundation/gl/gl_overlay.h"

#include <GL/gl.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Bound handles are numbered from 1, so the loops run from 1 to 8 inclusive.
constexpr int kBoundHandles = 8;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The segments drawn: every one of a closed path, but a path being drawn
// (edit mode 0) shows no closing segment yet.
std::vector<POINT> SegmentPolygon(const CBezierPath& path) {
    const bool closed = path.IsClosed() && path.GetEditMode() != 0;
    std::vector<POINT> points;
    for (const CFPoint& p : BuildControlPolygon(path.nodes, closed))
        points.push_back(POINT{TruncToInt32(p.x), TruncToInt32(p.y)});
    return points;
}

// The arc of a three-node arc path runs from the first anchor to the last
// when the turn from the first leg to the second is clockwise on screen.
bool ArcRunsForward(const CBezierPath& path) {
    // Reads three nodes without checking, so callers test IsArcPath first.
    const CFPoint& p0 = path.nodes[0].anchor;
    const CFPoint& p1 = path.nodes[1].anchor;
    const CFPoint& p2 = path.nodes[2].anchor;
    const CFPoint a = p1 - p0, b = p2 - p1;
    // The cross product of the two legs, with y pointing down. From (0, 0) to (10, 0) to (10, 10)
    // it is 10 * 10 - 0 * 0 = 100, a clockwise turn. Points in one line give 0 and count as not
    // forward.
    return a.x * b.y - a.y * b.x > 0;
}

// An arc with any other number of nodes, such as one still being placed, gets its boxes but no
// curve.
bool IsArcPath(const CBezierPath& path) {
    return path.shapeType == kShapeArc && path.GetNodeCount() == 3;
}

// Makes handle boxes smaller than the rectangle GetNodeBox returns, by one scaled pixel on each
// side.
RECT Shrunk(const RECT& r) {
    const int d = ScaledHandleSize(1);
    return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

void DrawLineGL(const POINT& a, const POINT& b, uint32_t colour) {
    // The colour holds alpha in its top byte, then red, green and blue: 0xFF3366CC gives red 0x33,
    // green 0x66, blue 0xCC and alpha 0xFF.
    glColor4ub(GLubyte(colour >> 16), GLubyte(colour >> 8), GLubyte(colour), GLubyte(colour >> 24));
    glBegin(GL_LINES);
    glVertex2i(a.x, a.y);
    glVertex2i(b.x, b.y);
    glEnd();
}

// The handles shown around the selected nodes, each once: a node's own two
// and the facing handles of its neighbours.
std::vector<CPathHandle> SelectedNodeHandles(const CBezierPath& path) {
    const int n = path.GetNodeCount();
    std::set<std::pair<int, int>> seen;
    std::vector<CPathHandle> handles;
    for (int i = 0; i < n; ++i) {
        if (!path.nodes[size_t(i)].selected)
            continue;
        // Side 0 faces the previous node and side 1 the next. Adding n before the modulo keeps
        // node 0 from giving a negative index: with four nodes its list is (3, 1), (0, 0), (0, 1),
        // (1, 0). If node 1 is selected too, only (1, 1) and (2, 0) are new. The set filters
        // repeats while the vector keeps the drawing order.
        for (const CPathHandle& h : {CPathHandle{(i + n - 1) % n, 1}, CPathHandle{i, 0},
                                     CPathHandle{i, 1}, CPathHandle{(i + 1) % n, 0}}) {
            if (seen.insert({h.node, h.side}).second)
                handles.push_back(h);
        }
    }
    return handles;
}

void DrawHandlesGL(const CBezierPath& path, const std::vector<CPathHandle>& handles,
                   bool anchorsOfSelected) {
    const uint32_t colour = GetPathSelectedColor();
    for (const CPathHandle& h : handles) {
        // Side -1 means the anchor, so each line runs from a node to its handle.
        DrawLineGL(GetNodePoint(path, h.node, -1), GetNodePoint(path, h.node, h.side), colour);
        GLFrameRect(Shrunk(GetNodeBox(path, h.node, h.side)), colour, 0);
    }
    if (!anchorsOfSelected)
        return;
    std::vector<RECT> boxes;
    for (int i = 0; i < path.GetNodeCount(); ++i) {
        if (path.nodes[size_t(i)].selected)
            boxes.push_back(GetNodeBox(path, i, -1));
    }
    // Frames the selected anchors again in the selection colour, over the frames DrawPathEditGL
    // has already drawn in the line colour.
    GLFrameRects(boxes, colour, 0);
}

} // namespace

void DrawPathEditGL(const CBezierPath& path, bool drawNodes) {
    const int n = path.GetNodeCount();
    if (n == 0)
        return;
    const uint32_t lineColour = GetPathLineColor();
    if (path.GetEditMode() == 3) {
        // The handles are dereferenced unchecked: a path in edit mode 3 must own a transform box.
        // This branch returns before node boxes, whatever drawNodes says.
        GLDrawTransformHandles(*path.transformHandles, CMatrix3(), POINT{0, 0}, nullptr);
        glEnable(GL_BLEND);
        const std::vector<POINT> points = SegmentPolygon(path);
        GLDrawBezierStrip(points.data(), int(points.size()), lineColour, 0);
        return;
    }
    std::vector<RECT> boxes;
    // The bound handles appear even without drawNodes, which governs only the node boxes and
    // handles.
    if (!path.IsNodeMode()) {
        for (int h = 1; h <= kBoundHandles; ++h)
            boxes.push_back(GetBoundHandleBox(path, h));
    } else if (drawNodes) {
        boxes.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            boxes.push_back(GetNodeBox(path, i, -1));
    }
    GLFrameRects(boxes, lineColour, 0);
    if (path.shapeType == kShapeArc) {
        CFPoint centre;
        float radius = 0;
        // The order matters: IsArcPath guards the node indexes, and GetArcBounds fills radius and
        // centre for the call below. An empty rectangle means there is no arc to draw.
        if (IsArcPath(path) && !IsRectEmpty(GetArcBounds(path.nodes[0].anchor, path.nodes[1].anchor,
                                                         path.nodes[2].anchor, &radius, &centre))) {
            const bool forward = ArcRunsForward(path);
            GLDrawArc(radius, centre, path.nodes[forward ? 0 : 2].anchor,
                      path.nodes[forward ? 2 : 0].anchor, kWhite, 1);
        }
    } else {
        const std::vector<POINT> points = SegmentPolygon(path);
        GLDrawBezierStrip(points.data(), int(points.size()), lineColour, 0);
    }
    if (!drawNodes)
        return;
    const int mode = path.GetEditMode();
    const bool ownSelection = path.shapeType != kShapeArc && path.shapeType != kShapeMotionPath &&
                              path.shapeType != kShapeMotionPathEdit;
    // In these two modes the selection alone decides: with nothing selected no handles appear,
    // even if there is a current node. Arcs and motion paths go by currentNode instead, where a
    // negative value means none.
    if ((mode == 1 || mode == 2) && ownSelection)
        DrawHandlesGL(path, SelectedNodeHandles(path), true);
    else if (path.currentNode >= 0 && path.IsNodeMode())
        DrawHandlesGL(path, GetCurrentNodeHandles(path), false);
}

// Looks at path.showNodeBoxes where DrawPathEditGL takes drawNodes, and draws no transform box in
// edit mode 3.
void DrawPathPainter(const CBezierPath& path, IEditPainter& painter, const RECT& area,
                     bool offset) {
    const int n = path.GetNodeCount();
    if (n == 0)
        return;
    // With area starting at (100, 50), a node at (120, 80) is drawn at (20, 30). Each point and
    // rectangle below must pass through moved or movedRect, or it would be out of place when
    // offset is set.
    const POINT shift = offset ? POINT{-area.left, -area.top} : POINT{0, 0};
    const auto moved = [&](const POINT& p) { return POINT{p.x + shift.x, p.y + shift.y}; };
    const auto movedRect = [&](const RECT& r) {
        return RECT{r.left + shift.x, r.top + shift.y, r.right + shift.x, r.bottom + shift.y};
    };
    if (!path.IsNodeMode()) {
        for (int h = 1; h <= kBoundHandles; ++h)
            painter.FrameRect(movedRect(GetBoundHandleBox(path, h)));
    } else if (path.showNodeBoxes) {
        for (int i = 0; i < n; ++i)
            painter.FrameRect(movedRect(GetNodeBox(path, i, -1)));
    }
    if (path.shapeType == kShapeArc) {
        if (IsArcPath(path)) {
            const RECT bounds =
                GetArcBounds(path.nodes[0].anchor, path.nodes[1].anchor, path.nodes[2].anchor);
            if (!IsRectEmpty(bounds)) {
                const bool forward = ArcRunsForward(path);
                // The ends go in the opposite order to GLDrawArc: a forward arc passes node 2
                // first, then node 0. Copying the order from one call to the other would draw the
                // rest of the circle instead.
                painter.Arc(movedRect(bounds), moved(GetNodePoint(path, forward ? 2 : 0, -1)),
                            moved(GetNodePoint(path, forward ? 0 : 2, -1)));
            }
        }
    } else {
        std::vector<POINT> points = SegmentPolygon(path);
        for (POINT& p : points)
            p = moved(p);
        // A cubic segment needs four points, a start and three more, so a shorter polygon has
        // nothing to draw.
        if (points.size() >= 4)
            painter.PolyBezier(points.data(), int(points.size()));
    }
    if (path.currentNode < 0 || !path.IsNodeMode() || !path.showNodeBoxes)
        return;
    // Comes last so that the filled boxes cover the frames and the curve; handle boxes keep their
    // full size here, without Shrunk.
    painter.FillRect(movedRect(GetNodeBox(path, path.currentNode, -1)));
    for (const CPathHandle& h : GetCurrentNodeHandles(path)) {
        painter.FillRect(movedRect(GetNodeBox(path, h.node, h.side)));
        painter.Line(moved(GetNodePoint(path, h.node, -1)),
                     moved(GetNodePoint(path, h.node, h.side)));
    }
}
