/*
 * Turns mouse input on a feature line set into edits, and draws the set. A press is hit-tested,
 * may change the set at once, and may return a drag session that receives the later moves and the
 * release. A session keeps a reference to the set and a copy of the edit space, whose view pointer
 * is not owned, so the set and the view must outlive it. Window points are converted to stored
 * coordinates before points are changed. Edits are reported through the set's listener and, in the
 * transformed space, through the space's changed callback.
 */
#include "effects/core/feature_line_edit.h"

#include "foundation/geometry/matrix.h"
#include "foundation/gl/gl_overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Half the side of a point's hit box; its right and bottom edges are out.
constexpr int kPointBox = 3;
// A segment is hit this close to it, but not this near an end point.
constexpr float kSegmentDistance = 1.0f;
constexpr float kSegmentEndDistance = 5.0f;

// The matrix from stored coordinates to window pixels. Drawing and hit testing use it directly,
// and WindowToStored inverts it, so what is drawn and what is clicked agree.
CMatrix3 ScreenMatrix(const CFeatureLines& set, const CViewTransform& view) {
    CMatrix3 m;
    set.GetTransform().BuildScreenMatrix(m, view);
    return m;
}

// Window point to the box's own coordinates: stored coordinates in both
// spaces (plain: plus the offset).
CMatrix3 WindowToStored(const CFeatureLines& set, const CFeatureEditSpace& space) {
    if (space.Transformed()) {
        CMatrix3 m = ScreenMatrix(set, *space.view);
        m.Invert();
        return m;
    }
    // With a scroll offset of 30, window x 10 becomes stored x 40.
    return TranslationMatrix(CFPoint(float(set.GetOffset().x), float(set.GetOffset().y)));
}

// The cast drops the fraction towards zero, so 3.9 gives 3 and -0.5 gives 0; values between -1 and
// 1 all land on pixel 0.
POINT Trunc(const CFPoint& p) {
    return POINT{int32_t(p.x), int32_t(p.y)};
}

// The plain space never gets this callback, even if one is set; there the listener is the sole
// notice of a change.
void Changed(const CFeatureEditSpace& space) {
    if (space.Transformed() && space.changed)
        space.changed();
}

void NotifyLinesChanged(CFeatureLines& set, const CFeatureEditSpace& space) {
    if (CFeatureLineListener* l = set.GetListener())
        l->OnLinesChanged();
    Changed(space);
}

// Moves the selected points with the mouse.
class CMovePointsDrag final : public CFeatureLineDrag {
public:
    // The press point is remembered in stored coordinates and later moves apply differences, so a
    // point grabbed off its centre does not jump to the mouse.
    CMovePointsDrag(CFeatureLines& set, const CFeatureEditSpace& space, const POINT& window)
        : m_set(set), m_space(space), m_last(space.ToStored(set, window)) {}
    void MoveTo(const POINT& window) override {
        const CFPoint p = m_space.ToStored(m_set, window);
        m_set.MoveSelectedBy(CFPoint(p.x - m_last.x, p.y - m_last.y));
        m_last = p;
        NotifyLinesChanged(m_set, m_space);
    }

private:
    CFeatureLines& m_set;
    CFeatureEditSpace m_space;
    CFPoint m_last;
};

// The rubber band: on release selects the points inside it.
class CRubberBandDrag final : public CFeatureLineDrag {
public:
    CRubberBandDrag(CFeatureLines& set, const CFeatureEditSpace& space, const POINT& window)
        : m_set(set), m_space(space), m_from(window), m_to(window) {}
    void MoveTo(const POINT& window) override { m_to = window; }
    // The set is left alone until the release. The corners are sorted first because the band may
    // be drawn in any direction: from (50, 40) to (10, 90) gives left 10, top 40, right 50, bottom
    // 90.
    void Release(const POINT& window) override {
        m_to = window;
        RECT r{std::min(m_from.x, m_to.x), std::min(m_from.y, m_to.y), std::max(m_from.x, m_to.x),
               std::max(m_from.y, m_to.y)};
        // The transformed selection takes a rectangle in scene coordinates, so the band goes
        // through the view first. In the plain space adding the scroll offset is enough.
        if (m_space.Transformed()) {
            RECT scene;
            m_space.view->MapRectToScene(scene, r);
            r = scene;
            m_set.Handles().SetRect(CFRect(r));
            m_set.SelectPointsInRectTransformed(r);
        } else {
            r.left += m_set.GetOffset().x;
            r.right += m_set.GetOffset().x;
            r.top += m_set.GetOffset().y;
            r.bottom += m_set.GetOffset().y;
            m_set.Handles().SetRect(CFRect(r));
            m_set.SelectPointsInRect(r);
        }
        NotifyLinesChanged(m_set, m_space);
    }

private:
    CFeatureLines& m_set;
    CFeatureEditSpace m_space;
    POINT m_from;
    POINT m_to;
};

// The free-transform box: moves, scales or turns the selected points.
class CBoxDrag final : public CFeatureLineDrag {
public:
    // Unlike CMovePointsDrag, the last position stays in window coordinates, because the handle
    // functions take window points together with a matrix.
    CBoxDrag(CFeatureLines& set, const CFeatureEditSpace& space, int handle, const POINT& window)
        : m_set(set), m_space(space), m_handle(handle), m_last(window) {}
    void MoveTo(const POINT& window) override {
        CTransformHandles& box = m_set.Handles();
        const CMatrix3 toStored = WindowToStored(m_set, m_space);
        // A negative handle means the box was hit but no handle was, so the whole selection moves.
        // Both mouse positions go through the same matrix, which cancels any offset, and the box
        // is shifted by the same amount to stay around its points.
        if (m_handle < 0) {
            const CFPoint a = toStored.MapPoint(CFPoint(float(m_last.x), float(m_last.y)));
            const CFPoint b = toStored.MapPoint(CFPoint(float(window.x), float(window.y)));
            const CFPoint d(b.x - a.x, b.y - a.y);
            m_set.MoveSelectedBy(d);
            box.rect.OffsetRect(d);
        } else {
            // The handle functions take the stored-to-window direction, the inverse of the matrix
            // used for moving. The box is changed first, and then its mapping is applied to the
            // selected points.
            CMatrix3 space = toStored;
            space.Invert();
            if (m_handle == CTransformHandles::kRotationHandle)
                box.RotateByDrag(m_last, window, POINT{0, 0}, space);
            else
                box.DragHandle(m_handle, m_last, window, space);
            MapSelected(box);
        }
        m_last = window;
        NotifyLinesChanged(m_set, m_space);
    }

private:
    void MapSelected(const CTransformHandles& box) {
        if (!m_set.GetSelection())
            return;
        // Picks are line and point indices, so one that no longer resolves to a point is skipped.
        for (const auto& pick : m_set.GetSelection()->picks)
            if (CFPoint* p = m_set.PointAt(pick.line, pick.point))
                box.MapPoint(*p, *p);
    }

    CFeatureLines& m_set;
    CFeatureEditSpace m_space;
    int m_handle;
    POINT m_last;
};

// Drawing a new line: each press adds a point, the last one follows the
// mouse, the session ends with Finish.
class CAddLineDrag final : public CFeatureLineDrag {
public:
    // The first press adds the same point twice: the first stays put and the second, selected,
    // follows the mouse. The line is remembered by index, since a pointer into the list could
    // dangle when the list grows or shrinks.
    CAddLineDrag(CFeatureLines& set, const CFeatureEditSpace& space, const POINT& window)
        : m_set(set), m_space(space) {
        const CFPoint p = space.ToStored(set, window);
        CFeatureLine line;
        line.AddPoint(p);
        line.AddPoint(p);
        set.lines.push_back(line);
        m_line = int(set.lines.size()) - 1;
        SelectLast();
        if (CFeatureLineListener* l = set.GetListener())
            l->OnLineAdded(set);
        Changed(space);
    }
    // Dropping the session without an explicit Finish still tidies the line up and leaves it open.
    // After an explicit Finish this does nothing, as m_done is set.
    ~CAddLineDrag() override { Finish(false); }

    void MoveTo(const POINT& window) override {
        if (m_done)
            return;
        m_set.MoveSelectedTo(m_space.ToStored(m_set, window));
        // While the line is being drawn just one side is told of a move: the callback in the
        // transformed space, the listener in the plain one. NotifyLinesChanged would tell both.
        if (m_space.Transformed())
            Changed(m_space);
        else if (CFeatureLineListener* l = m_set.GetListener())
            l->OnLinesChanged();
    }
    bool TakesPresses() const override { return !m_done; }
    // The point that followed the mouse stays where it is and a new one is added at the press. The
    // selection must then pass to the new point, or the next move would drag the old one.
    void Press(const POINT& window) override {
        if (m_done || m_line >= int(m_set.lines.size()))
            return;
        m_set.lines[size_t(m_line)].AddPoint(m_space.ToStored(m_set, window));
        if (CFeatureLineListener* l = m_set.GetListener())
            l->OnLineAdded(m_set);
        SelectLast();
    }
    void Finish(bool close) override {
        if (m_done)
            return;
        // Set before the listener is called, so a Finish reached from inside one of its calls
        // returns at once.
        m_done = true;
        if (m_line < int(m_set.lines.size())) {
            CFeatureLine& line = m_set.lines[size_t(m_line)];
            if (close)
                line.closed = 1;
            // Points that land on the same pixel as their successor go.
            auto& pts = line.points;
            // The index advances only when nothing was erased, so a whole run collapses to its
            // last point: pixels A A B B become A B. The last point of a closed line is not
            // compared with the first.
            for (size_t i = 0; i + 1 < pts.size();) {
                if (Trunc(pts[i]).x == Trunc(pts[i + 1]).x &&
                    Trunc(pts[i]).y == Trunc(pts[i + 1]).y)
                    pts.erase(pts.begin() + long(i));
                else
                    ++i;
            }
            // A click without movement leaves two equal points, which collapse to one, and the
            // line is removed. m_line is then stale, but m_done keeps it from being used again.
            if (pts.size() < 2)
                m_set.lines.erase(m_set.lines.begin() + m_line);
        }
        // The selection names a point by index, which the clean-up above may have removed. The
        // listener calls below are made even when the line was dropped.
        m_set.ClearSelection();
        if (CFeatureLineListener* l = m_set.GetListener()) {
            l->OnLineAdded(m_set);
            l->OnLinesChanged();
            l->OnLineFinished();
        }
        Changed(m_space);
    }

private:
    void SelectLast() {
        m_set.ClearSelection();
        m_set.Select(m_line, int(m_set.lines[size_t(m_line)].points.size()) - 1, true);
    }

    CFeatureLines& m_set;
    CFeatureEditSpace m_space;
    int m_line = -1;
    bool m_done = false;
};

} // namespace

CFPoint CFeatureEditSpace::ToStored(const CFeatureLines& set, const POINT& window) const {
    return WindowToStored(set, *this).MapPoint(CFPoint(float(window.x), float(window.y)));
}

// Lines are searched in list order, and at each point its box is tried before the segment that
// leaves it; the first match wins. In the transformed space distances are measured on screen, so
// the tolerances do not change with zoom.
int FeatureHitTest(CFeatureLines& set, const CFPoint& p, CFeatureLineHit& hit,
                   const CFeatureEditSpace& space) {
    const bool transformed = space.Transformed();
    const CMatrix3 toScreen = transformed ? ScreenMatrix(set, *space.view) : CMatrix3();
    const auto screen = [&](const CFPoint& q) { return transformed ? toScreen.MapPoint(q) : q; };
    const CFPoint sp = screen(p);
    const POINT ip = Trunc(sp);
    hit = CFeatureLineHit();
    for (size_t l = 0; l < set.lines.size(); ++l) {
        const CFeatureLine& line = set.lines[l];
        const size_t n = line.points.size();
        for (size_t i = 0; i < n; ++i) {
            const POINT q = Trunc(screen(line.points[i]));
            if (ip.x >= q.x - kPointBox && ip.x < q.x + kPointBox && ip.y >= q.y - kPointBox &&
                ip.y < q.y + kPointBox) {
                hit.line = int32_t(l);
                hit.point = int32_t(i);
                return kFeatureHitPoint;
            }
            // The last point of an open line starts no segment. In a closed line of 4 points,
            // index 3 joins back to index 0.
            if (i + 1 == n && !line.closed)
                continue;
            if (n < 2)
                continue;
            const CFPoint a = screen(line.points[i]);
            const CFPoint b = screen(line.points[(i + 1) % n]);
            CFPoint nearest;
            NearestPointOnSegment(sp, a, b, nearest);
            // The end distance keeps a click near a point from inserting another beside it. A
            // click exactly on a segment 10 long never counts, since even its middle is just 5
            // from both ends.
            if (FPointDistance(nearest, sp) < kSegmentDistance &&
                FPointDistance(sp, a) > kSegmentEndDistance &&
                FPointDistance(sp, b) > kSegmentEndDistance) {
                hit.line = int32_t(l);
                hit.point = int32_t(i);
                // The nearest point was found on screen, so it is mapped back; callers can then
                // insert hit.nearest as a stored point.
                if (transformed) {
                    CMatrix3 back = toScreen;
                    back.Invert();
                    nearest = back.MapPoint(nearest);
                }
                hit.nearest = nearest;
                return kFeatureHitSegment;
            }
        }
    }
    // The box stands around a selection of several points only; a stale one
    // left from an earlier selection would catch clicks on empty ground.
    const CFeatureLineSelection* selection = set.GetSelection();
    if (!selection || selection->picks.size() < 2)
        return kFeatureHitNone;
    // The starting value of -1 is what CBoxDrag reads as the box without a handle.
    int handle = -1;
    const int r = set.Handles().HitTest(toScreen, Trunc(sp), handle, space.view);
    hit.handle = handle;
    return r ? kFeatureHitBox : kFeatureHitNone;
}

std::unique_ptr<CFeatureLineDrag> FeatureLinesPress(CFeatureLines& set, uint32_t flags,
                                                    const POINT& window,
                                                    const CFeatureEditSpace& space) {
    set.SetTransformed(space.Transformed() ? 1 : 0);
    if (set.GetMode() == CFeatureLines::kNewLines)
        return std::make_unique<CAddLineDrag>(set, space, window);
    const CFPoint p = space.ToStored(set, window);
    CFeatureLineHit hit;
    int code = FeatureHitTest(set, p, hit, space);
    CFeatureLineListener* listener = set.GetListener();
    // The point is selected here, but its removal is left to the listener. The callback runs
    // before the request, to show the selection, and again afterwards, to show the result. The hit
    // indices must not be used after the request.
    if (set.GetMode() == CFeatureLines::kDeletePoints) {
        if (code != kFeatureHitPoint)
            return nullptr;
        set.ClearSelection();
        set.Select(hit.line, hit.point, true);
        Changed(space);
        if (listener)
            listener->OnDeleteRequest();
        Changed(space);
        return nullptr;
    }
    // A click on a segment inserts a point after the segment's start and goes on as a click on
    // that point, so the same press can drag it. For the closing segment of 4 points, index 3
    // inserts at 4, the end of the list.
    if (code == kFeatureHitSegment) {
        CFeatureLine& line = set.lines[size_t(hit.line)];
        CFeatureLines::InsertPoint(line, hit.point + 1, hit.nearest);
        hit.point += 1;
        if (listener)
            listener->OnPointInserted(set, hit);
        code = kFeatureHitPoint;
    }
    if (code == kFeatureHitBox)
        return std::make_unique<CBoxDrag>(set, space, hit.handle, window);
    // Empty ground drops the selection at once, whether or not Ctrl is held.
    if (code == kFeatureHitNone) {
        set.ClearSelection();
        return std::make_unique<CRubberBandDrag>(set, space, window);
    }
    // A point: the held keys act on its line first.
    if (space.Transformed() && (flags & kFeatureMaskKey)) {
        FeatureToggleMask(set, window, space);
    } else if (flags & kFeatureTab) {
        CFeatureLine& line = set.lines[size_t(hit.line)];
        if (line.closed) {
            // The listener receives the index from before the line was opened. Afterwards the
            // clicked point is addressed as index 0, which the selection below relies on.
            CFeatureLines::OpenAt(line, hit.point);
            if (listener)
                listener->OnClosedChanged(set, hit, 0);
            hit.point = 0;
        } else {
            line.closed = 1;
            if (listener)
                listener->OnClosedChanged(set, hit, 1);
        }
        if (listener)
            listener->OnLinesChanged();
    }
    // Without Ctrl the earlier selection goes, even when the clicked point belonged to it. A group
    // is therefore moved by its box, not by one of its points.
    if (!(flags & kFeatureControl)) {
        set.Handles().SetRect(CFRect(RECT{0, 0, 0, 0}));
        set.ClearSelection();
    }
    // With Shift, -1 takes the place of the point index, so no single point is named.
    set.Select(hit.line, (flags & kFeatureShift) ? -1 : hit.point, true);
    return std::make_unique<CMovePointsDrag>(set, space, window);
}

bool FeatureToggleMask(CFeatureLines& set, const POINT& window, const CFeatureEditSpace& space) {
    CFeatureLineHit hit;
    const int code = FeatureHitTest(set, space.ToStored(set, window), hit, space);
    if (code != kFeatureHitPoint && code != kFeatureHitSegment)
        return false;
    CFeatureLine& line = set.lines[size_t(hit.line)];
    line.mask = line.mask ? 0 : 1;
    if (CFeatureLineListener* l = set.GetListener()) {
        l->OnMaskChanged(hit.line, line.mask);
        l->OnLinesChanged();
    }
    return true;
}

// When no point is under the mouse the function returns before clearing, so the last hovered point
// stays selected.
void FeatureHoverSelect(CFeatureLines& set, const POINT& window, const CFeatureEditSpace& space) {
    if (set.GetMode() != CFeatureLines::kDeletePoints)
        return;
    CFeatureLineHit hit;
    if (FeatureHitTest(set, space.ToStored(set, window), hit, space) != kFeatureHitPoint)
        return;
    set.ClearSelection();
    set.Select(hit.line, hit.point, true);
    if (CFeatureLineListener* l = set.GetListener())
        l->OnHoverSelect();
}

// The delete state has one cursor everywhere. In the modify state the same hit test as the press
// decides, so the cursor announces what a click would do.
std::optional<CursorShape> FeatureLinesCursor(CFeatureLines& set, const POINT& window,
                                              const CFeatureEditSpace& space) {
    if (set.GetMode() == CFeatureLines::kDeletePoints)
        return CursorShape::SizeAll;
    if (set.GetMode() != CFeatureLines::kModifyLines)
        return std::nullopt;
    CFeatureLineHit hit;
    switch (FeatureHitTest(set, space.ToStored(set, window), hit, space)) {
    case kFeatureHitBox:
        return set.Handles().HandleCursor(1, hit.handle);
    case kFeatureHitSegment:
        return CursorShape::AddNode;
    case kFeatureHitPoint:
        return CursorShape::EditPoint;
    default:
        return std::nullopt;
    }
}

void DrawFeatureLinesGL(CFeatureLines& set, const CViewTransform& view) {
    set.SetTransformed(1);
    const CMatrix3 toScreen = ScreenMatrix(set, view);
    glEnable(GL_BLEND);
    const CFeatureLineSelection* selection = set.GetSelection();
    // The same limit of two picks as in FeatureHitTest, so the box is drawn when it can be
    // grabbed.
    if (set.GetMode() == CFeatureLines::kModifyLines && selection && selection->picks.size() > 1)
        GLDrawTransformHandles(set.Handles(), toScreen, POINT{0, 0}, &view);
    std::vector<RECT> boxes;
    for (const CFeatureLine& line : set.lines)
        for (const CFPoint& p : line.points) {
            const POINT q = Trunc(toScreen.MapPoint(p));
            boxes.push_back(
                RECT{q.x - kPointBox, q.y - kPointBox, q.x + kPointBox, q.y + kPointBox});
        }
    GLFrameRects(boxes, 0xFFFFFFFF, 1);
    if (selection)
        for (const auto& pick : selection->picks)
            if (const CFPoint* p = set.PointAt(pick.line, pick.point)) {
                const POINT q = Trunc(toScreen.MapPoint(*p));
                GLFillRect(RECT{q.x - kPointBox, q.y - kPointBox, q.x + kPointBox, q.y + kPointBox},
                           0xFFFFFFFF, 1);
            }
    for (const CFeatureLine& line : set.lines) {
        const size_t n = line.points.size();
        // The count is unsigned, so an empty line must be caught before subtracting 1. Four points
        // give 4 segments when closed and 3 when open.
        const size_t segments = line.closed ? n : (n > 0 ? n - 1 : 0);
        if (line.mask) {
            glBlendFunc(GL_ONE, GL_ZERO);
            glColor4ub(255, 0, 0, 255);
        } else {
            // White multiplied by one minus the picture's colour inverts what lies beneath: 0.2
            // becomes 0.8. The blend function has to be set before glBegin, since OpenGL does not
            // allow the change inside the pair.
            glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
            glColor4ub(255, 255, 255, 255);
        }
        glBegin(GL_LINES);
        for (size_t i = 0; i < segments && n > 1; ++i) {
            const CFPoint a = toScreen.MapPoint(line.points[i]);
            const CFPoint b = toScreen.MapPoint(line.points[(i + 1) % n]);
            glVertex2f(a.x, a.y);
            glVertex2f(b.x, b.y);
        }
        glEnd();
    }
    // Blending stays enabled on return, with the usual alpha function in place of the one the last
    // line used.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
