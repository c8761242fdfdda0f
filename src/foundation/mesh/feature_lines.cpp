/*
 * Keeps a set of polylines whose points are stored multiplied by the set's scale, and selects,
 * moves, deletes, blends, compares and stores them. The selection lives outside the set and names
 * points by index pair, so without one the selecting and editing methods do nothing. Deleting
 * points does not renumber the pairs, and later users check each pair against the present lines or
 * skip it. Reading and writing share one field order, with each line record nested in the record
 * of the set.
 */
#include "foundation/mesh/feature_lines.h"

#include "foundation/geometry/matrix.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <algorithm>
#include <cmath>

namespace {

// Documents from this version on store a line's mask flag.
constexpr uint16_t kMaskVersion = 21;

bool InRect(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Every point of the lines becomes f(point).
template <class F> void MapPoints(std::vector<CFeatureLine>& lines, F f) {
    for (CFeatureLine& line : lines)
        for (CFPoint& p : line.points)
            p = f(p);
}

} // namespace

CFeatureLine CFeatureLine::Border(const RECT& r) {
    CFeatureLine border;
    // The edge from the last point back to the first exists only through this flag; the first
    // point is not repeated.
    border.closed = 1;
    border.AddPoint(CFPoint(float(r.left), float(r.top)));
    border.AddPoint(CFPoint(float(r.left), float(r.bottom)));
    border.AddPoint(CFPoint(float(r.right), float(r.bottom)));
    border.AddPoint(CFPoint(float(r.right), float(r.top)));
    return border;
}

int CFeatureLine::IsEqual(const CFeatureLine& other) const {
    if (closed != other.closed || mask != other.mask || points.size() != other.points.size())
        return 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const float dx = points[i].x - other.points[i].x;
        const float dy = points[i].y - other.points[i].y;
        // The limit applies to the distance, not to each axis: offsets of 0.0015 in both x and y
        // give about 0.0021 and count as different. The negated test makes a NaN distance unequal
        // too.
        if (!(std::sqrt(dx * dx + dy * dy) < 0.002f))
            return 0;
    }
    return 1;
}

void CFeatureLine::Interpolate(const CFeatureLine& a, const CFeatureLine& b, float t) {
    closed = a.closed;
    // The blend is gathered aside and stored last, so a or b may be this very line.
    std::vector<CFPoint> out(b.points.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const CFPoint& pb = b.points[i];
        // With pa equal to pb the difference is zero, so such a point sits at b's position for
        // every t.
        const CFPoint& pa = i < a.points.size() ? a.points[i] : pb;
        out[i] = CFPoint(pa.x + t * (pb.x - pa.x), pa.y + t * (pb.y - pa.y));
    }
    points = std::move(out);
}

void CFeatureLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << closed << mask << int32_t(points.size());
        for (const CFPoint& p : points)
            ar << p.x << p.y;
        return;
    }
    ar >> closed;
    // Older documents hold no mask field, so the flag is cleared here and the next bytes are read
    // as the count.
    mask = 0;
    if (GetDocumentVersion() >= kMaskVersion)
        ar >> mask;
    int32_t count = 0;
    ar >> count;
    points.clear();
    // 8 is the size of one stored point, two 4-byte floats. A refused count leaves the line with
    // its flags but no points.
    if (!ar.CheckCount(count, 8, "feature line points"))
        return;
    points.resize(size_t(count));
    for (CFPoint& p : points)
        ar >> p.x >> p.y;
}

// The copy constructor runs this on a freshly defaulted set, so a copy starts without selection or
// listener.
CFeatureLines& CFeatureLines::operator=(const CFeatureLines& other) {
    if (this == &other)
        return *this;
    lines = other.lines;
    offset = other.offset;
    scale = other.scale;
    return *this;
}

void CFeatureLines::SetScale(float s) {
    // Written as negations so that NaN is refused as well; the old scale must be positive because
    // it is the divisor below.
    if (!(s > 0) || !std::isfinite(s) || !(scale > 0))
        return;
    // Going from scale 2 to 3 gives f = 1.5: a stored 10 becomes 15, and both stand for the
    // unscaled position 5.
    const float f = s / scale;
    MapPoints(lines, [f](const CFPoint& p) { return CFPoint(p.x * f, p.y * f); });
    handles.rect.left *= f;
    handles.rect.top *= f;
    handles.rect.right *= f;
    handles.rect.bottom *= f;
    scale = s;
}

void CFeatureLines::ClearSelection() {
    if (selection)
        selection->picks.clear();
}

bool CFeatureLines::IsSelected(int line, int point) const {
    if (!selection)
        return false;
    const CFeatureLineSelection::CPick pick{line, point};
    return std::find(selection->picks.begin(), selection->picks.end(), pick) !=
           selection->picks.end();
}

void CFeatureLines::Select(int line, int point, bool updateBox) {
    if (!selection || line < 0 || line >= int(lines.size()))
        return;
    const int count = int(lines[size_t(line)].points.size());
    if (point >= 0) {
        // An index past the end adds nothing, yet the box below is still refreshed from the
        // existing picks.
        if (point < count && !IsSelected(line, point))
            selection->picks.push_back({line, point});
    } else {
        for (int i = 0; i < count; ++i)
            if (!IsSelected(line, i))
                selection->picks.push_back({line, i});
    }
    if (!updateBox || selection->picks.size() < 2)
        return;
    bool any = false;
    CFRect box;
    for (const auto& pick : selection->picks) {
        // Picks can outlive their points, for example after DeleteSelectedPoints, so those past
        // the end do not count towards the box.
        if (pick.line >= int(lines.size()) ||
            pick.point >= int(lines[size_t(pick.line)].points.size()))
            continue;
        const CFPoint& p = lines[size_t(pick.line)].points[size_t(pick.point)];
        if (!any) {
            // The first usable point seeds the box; otherwise the default corners would be drawn
            // into the bounds.
            box.SetRect(p.x, p.y, p.x, p.y);
            any = true;
        }
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    if (any)
        handles.SetRect(box);
}

void CFeatureLines::MoveSelected(const POINT& from, const POINT& to) {
    // Only the difference counts: from (10, 10) to (13, 8) moves the points by (3, -2), in stored,
    // scaled units.
    MoveSelectedBy(CFPoint(float(to.x - from.x), float(to.y - from.y)));
}

CFPoint* CFeatureLines::PointAt(int line, int point) {
    if (line < 0 || line >= int(lines.size()))
        return nullptr;
    auto& points = lines[size_t(line)].points;
    return point >= 0 && point < int(points.size()) ? &points[size_t(point)] : nullptr;
}

void CFeatureLines::MoveSelectedBy(const CFPoint& delta) {
    if (selection)
        for (const auto& pick : selection->picks)
            if (CFPoint* p = PointAt(pick.line, pick.point))
                *p = CFPoint(p->x + delta.x, p->y + delta.y);
}

// All selected points end up on the same spot, unlike MoveSelectedBy, which keeps their spacing.
void CFeatureLines::MoveSelectedTo(const CFPoint& to) {
    if (selection)
        for (const auto& pick : selection->picks)
            if (CFPoint* p = PointAt(pick.line, pick.point))
                *p = to;
}

void CFeatureLines::SelectPointsInRect(const RECT& r) {
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t i = 0; i < lines[l].points.size(); ++i) {
            const CFPoint& p = lines[l].points[i];
            // Truncation goes towards zero, so -0.4 becomes 0 and lies inside a rectangle starting
            // at 0, and 9.9 lies inside one ending at 10. Hits join the existing picks, and the
            // handle box stays as it was.
            if (InRect(r, int(p.x), int(p.y)))
                Select(int(l), int(i), false);
        }
}

void CFeatureLines::SelectPointsInRectTransformed(const RECT& r) {
    CMatrix3 m;
    transform.BuildMatrix(m);
    for (size_t l = 0; l < lines.size(); ++l)
        for (size_t i = 0; i < lines[l].points.size(); ++i) {
            // Only the test uses the mapped position; the stored point is not changed.
            const CFPoint p = m.MapPoint(lines[l].points[i]);
            if (InRect(r, int(p.x), int(p.y)))
                Select(int(l), int(i), false);
        }
}

void CFeatureLines::DeleteSelectedPoints() {
    if (!selection)
        return;
    // Points are marked first and removed afterwards, because picks hold indices from before any
    // removal. With picks 1 and 3 in a line of five, points 0, 2 and 4 stay; erasing 1 at once
    // would make index 3 name the old point 4.
    std::vector<std::vector<char>> gone(lines.size());
    for (size_t l = 0; l < lines.size(); ++l)
        gone[l].assign(lines[l].points.size(), 0);
    for (const auto& pick : selection->picks)
        if (pick.line >= 0 && pick.line < int(lines.size()) && pick.point >= 0 &&
            pick.point < int(gone[size_t(pick.line)].size()))
            gone[size_t(pick.line)][size_t(pick.point)] = 1;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::vector<CFPoint> kept;
        for (size_t i = 0; i < lines[l].points.size(); ++i)
            if (!gone[l][i])
                kept.push_back(lines[l].points[i]);
        lines[l].points = std::move(kept);
    }
    // This also drops lines that were empty beforehand, and the lines behind a dropped one move to
    // lower indices.
    std::erase_if(lines, [](const CFeatureLine& line) { return line.points.empty(); });
}

void CFeatureLines::NormalizeToRect(const RECT& r) {
    const float w = float(r.right - r.left);
    const float h = float(r.bottom - r.top);
    // An empty rectangle would make every point infinite.
    if (w == 0 || h == 0)
        return;
    const CFPoint o(float(r.left), float(r.top));
    // Over (100, 50) to (300, 150) the point (150, 100) becomes (0.25, 0.5). The scale and the
    // handle box are not adjusted.
    MapPoints(lines, [&](const CFPoint& p) { return CFPoint((p.x - o.x) / w, (p.y - o.y) / h); });
}

void CFeatureLines::DenormalizeFromRect(const RECT& r) {
    const float w = float(r.right - r.left);
    const float h = float(r.bottom - r.top);
    // The same guard as in NormalizeToRect, so a round trip over an empty rectangle leaves the
    // points alone.
    if (w == 0 || h == 0)
        return;
    const CFPoint o(float(r.left), float(r.top));
    MapPoints(lines, [&](const CFPoint& p) { return CFPoint(p.x * w + o.x, p.y * h + o.y); });
}

void CFeatureLines::CopyLinesOut(std::vector<CFeatureLine>& out) const {
    out = lines;
    const float s = scale > 0 ? scale : 1.0f;
    MapPoints(out, [s](const CFPoint& p) { return CFPoint(p.x / s, p.y / s); });
}

void CFeatureLines::CopyLinesOutAt(std::vector<CFeatureLine>& out, const RECT& origin) const {
    CopyLinesOut(out);
    // The origin is added after the division and so is in unscaled units: at scale 2, a stored x
    // of 30 with left 100 gives 115.
    const CFPoint o(float(origin.left), float(origin.top));
    MapPoints(out, [o](const CFPoint& p) { return CFPoint(p.x + o.x, p.y + o.y); });
}

// Lines are compared in order and by stored points; scale, offset, rectangle and mode play no
// part.
int CFeatureLines::IsEqual(const CFeatureLines& other) const {
    if (lines.size() != other.lines.size())
        return 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].IsEqual(other.lines[i]))
            return 0;
    return 1;
}

void CFeatureLines::Interpolate(const CFeatureLines& a, const CFeatureLines& b, float t) {
    mode = a.mode;
    scale = a.scale;
    // With a matching count the existing lines stay and keep their mask flags, which the line's
    // Interpolate never writes; new lines start with mask 0.
    if (lines.size() != b.lines.size())
        lines.assign(b.lines.size(), CFeatureLine());
    for (size_t i = 0; i < b.lines.size(); ++i)
        lines[i].Interpolate(i < a.lines.size() ? a.lines[i] : b.lines[i], b.lines[i], t);
}

void CFeatureLines::OpenAt(CFeatureLine& line, int point) {
    const int n = int(line.points.size());
    if (n > 0) {
        std::vector<CFPoint> rotated(size_t(n), CFPoint(0, 0));
        // The double modulo brings a negative index into range: with n = 4, point -1 starts at 3.
        // Point 2 gives the order 2, 3, 0, 1.
        for (int i = 0; i < n; ++i)
            rotated[size_t(i)] = line.points[size_t(((point + i) % n + n) % n)];
        line.points = std::move(rotated);
    }
    line.closed = 0;
}

void CFeatureLines::InsertPoint(CFeatureLine& line, int at, const CFPoint& p) {
    // A negative index appends too.
    if (at < 0 || at >= int(line.points.size()))
        line.points.push_back(p);
    else
        line.points.insert(line.points.begin() + at, p);
}

void CFeatureLines::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << scale << offset.x << offset.y << rect.left << rect.top << rect.right << rect.bottom
           << int32_t(lines.size());
        for (CFeatureLine& line : lines)
            line.Serialize(ar);
        return;
    }
    float s = 1.0f;
    ar >> s >> offset.x >> offset.y >> rect.left >> rect.top >> rect.right >> rect.bottom;
    // A zero or broken scale would divide every point into infinity.
    scale = s > 0 && std::isfinite(s) ? s : 1.0f;
    int32_t count = 0;
    ar >> count;
    lines.clear();
    // Every line record takes at least its closed flag and point count.
    if (!ar.CheckCount(count, 8, "feature lines"))
        return;
    lines.resize(size_t(count));
    for (CFeatureLine& line : lines) {
        line.Serialize(ar);
        if (ar.IsBad())
            break;
    }
    // A failed read leaves no lines at all rather than some of them, though scale, offset and
    // rectangle have already been replaced.
    if (ar.IsBad())
        lines.clear();
}
