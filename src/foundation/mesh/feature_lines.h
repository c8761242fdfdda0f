// Feature lines: the point lines a Morpher or Feature Form effect draws on
// its pictures. A line is an open or closed polyline, optionally flagged as
// the outline of a mask; a set is the list of lines one effect keeps, with
// the selection, zoom and scroll offset of the window it is edited in. The
// triangulator reads a line's closed flag and points; the effects own and
// edit the sets (the mouse editing is effects/core/feature_line_edit.h).
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"
#include "foundation/geometry/transform_handles.h"

#include <cstdint>
#include <vector>

class CArchive;

struct CFeatureLine {
    int32_t closed = 0; // non-zero: the last point joins the first
    int32_t mask = 0;   // non-zero: the line outlines a mask region
    std::vector<CFPoint> points;

    void AddPoint(const CFPoint& p) { points.push_back(p); }
    // The closed line round r that pins a mesh's border: (left, top),
    // (left, bottom), (right, bottom), (right, top).
    static CFeatureLine Border(const RECT& r);
    // 1 when the flags and point counts agree and every pair of points lies
    // closer than 0.002.
    int IsEqual(const CFeatureLine& other) const;
    // closed from a, mask kept, b's point count; point i = a + t (b - a).
    // Points a lacks take b's values.
    void Interpolate(const CFeatureLine& a, const CFeatureLine& b, float t);
    // closed, mask (documents of version 21 and later), count, points.
    void Serialize(CArchive& ar);
};

// The selected points as (line, point) pairs in the order of selection,
// each pair at most once.
struct CFeatureLineSelection {
    struct CPick {
        int32_t line;
        int32_t point;
        bool operator==(const CPick& o) const { return line == o.line && point == o.point; }
    };
    std::vector<CPick> picks;
};

// Where a hit test landed.
struct CFeatureLineHit {
    int32_t line = -1;
    int32_t point = -1;  // the hit point, or the first point of the hit segment
    int32_t handle = -1; // the hit handle of the box, -1 inside it
    CFPoint nearest{0, 0};
};

class CFeatureLines;

// What an owning effect hears of the edits of its sets; every operation
// does nothing by default.
class CFeatureLineListener {
public:
    virtual ~CFeatureLineListener() = default;
    // Delete state: the point under the mouse is now the only selected one.
    virtual void OnHoverSelect() {}
    // Delete state: a point was clicked and is the only selected one.
    virtual void OnDeleteRequest() {}
    // A point was inserted into a segment: hit.point is its index,
    // hit.nearest its position.
    virtual void OnPointInserted(CFeatureLines& set, const CFeatureLineHit& hit) {
        (void)set, (void)hit;
    }
    // A line was closed (1) or opened (0) at hit.point (before the rotation).
    virtual void OnClosedChanged(CFeatureLines& set, const CFeatureLineHit& hit, int closed) {
        (void)set, (void)hit, (void)closed;
    }
    virtual void OnMaskChanged(int line, int mask) { (void)line, (void)mask; }
    // Points moved or flags changed.
    virtual void OnLinesChanged() {}
    // A new line was started, got a further point, or was finished.
    virtual void OnLineAdded(CFeatureLines& set) { (void)set; }
    virtual void OnLineFinished() {}
};

class CFeatureLines {
public:
    // Edit states.
    enum EMode : int32_t { kNewLines = 0, kModifyLines = 1, kDeletePoints = 2 };

    CFeatureLines() = default;
    virtual ~CFeatureLines() = default;
    // Copies the lines, the offset and the scale; the rectangle, mode,
    // selection, listener, transform and handles stay this set's own.
    CFeatureLines(const CFeatureLines& other) { *this = other; }
    CFeatureLines& operator=(const CFeatureLines& other);

    std::vector<CFeatureLine>& GetLines() { return lines; }
    const std::vector<CFeatureLine>& GetLines() const { return lines; }

    // Rescales the stored points and the handle box from the old scale to
    // s. A scale that is not a positive finite number is refused.
    virtual void SetScale(float s);
    float GetScale() const { return scale; }
    void SetOffset(const POINT& p) { offset = p; }
    const POINT& GetOffset() const { return offset; }
    void SetRect(const RECT& r) { rect = r; }
    const RECT& GetRect() const { return rect; }
    void SetSelection(CFeatureLineSelection* s) { selection = s; }
    CFeatureLineSelection* GetSelection() const { return selection; }
    void SetListener(CFeatureLineListener* l) { listener = l; }
    CFeatureLineListener* GetListener() const { return listener; }
    void SetMode(int m) { mode = m; }
    int GetMode() const { return mode; }
    void SetTransform(const CTransform2D& t) { transform = t; }
    const CTransform2D& GetTransform() const { return transform; }
    CTransformHandles& Handles() { return handles; }
    const CTransformHandles& Handles() const { return handles; }
    int IsTransformed() const { return transformed; }
    void SetTransformed(int t) { transformed = t; }

    // The point, or null when the set has no such point.
    CFPoint* PointAt(int line, int point);
    const CFPoint* PointAt(int line, int point) const {
        return const_cast<CFeatureLines*>(this)->PointAt(line, point);
    }
    void ClearSelection();
    bool IsSelected(int line, int point) const;
    // point -1 selects every point of the line. With updateBox and more
    // than one point selected the handle box becomes their bounds.
    void Select(int line, int point, bool updateBox);
    void MoveSelected(const POINT& from, const POINT& to);
    void MoveSelectedBy(const CFPoint& delta);
    void MoveSelectedTo(const CFPoint& p);
    // Selects the points whose truncated coordinates lie in r (right and
    // bottom exclusive).
    void SelectPointsInRect(const RECT& r);
    // The same with the points mapped object-to-scene through the transform.
    void SelectPointsInRectTransformed(const RECT& r);
    // Removes the selected points; lines left empty go. The selection
    // itself stays for the owner to clear.
    void DeleteSelectedPoints();
    // Into [0, 1] over r and back; an empty r changes nothing.
    void NormalizeToRect(const RECT& r);
    void DenormalizeFromRect(const RECT& r);
    // out becomes copies of every line with the points divided by the scale
    // (and moved by origin's top-left).
    void CopyLinesOut(std::vector<CFeatureLine>& out) const;
    void CopyLinesOutAt(std::vector<CFeatureLine>& out, const RECT& origin) const;
    int IsEqual(const CFeatureLines& other) const;
    // Mode and scale from a; b's line count; line i interpolated.
    void Interpolate(const CFeatureLines& a, const CFeatureLines& b, float t);
    // Opens line at point: the points rotate so that point becomes the first.
    static void OpenAt(CFeatureLine& line, int point);
    // Inserts p before index at, or appends when at lies past the end.
    static void InsertPoint(CFeatureLine& line, int at, const CFPoint& p);

    // scale, offset, rect, line count, lines. Counts are checked against
    // the bytes left before anything is made.
    virtual void Serialize(CArchive& ar);

    // The lines in drawing and hit order. Public for the triangulator.
    std::vector<CFeatureLine> lines;

protected:
    CFeatureLineSelection* selection = nullptr;
    int32_t mode = kNewLines;
    CFeatureLineListener* listener = nullptr;
    POINT offset{0, 0};
    float scale = 1.0f;
    RECT rect{0, 0, 0, 0};
    CTransform2D transform;
    CTransformHandles handles;
    int32_t transformed = 0;
};
