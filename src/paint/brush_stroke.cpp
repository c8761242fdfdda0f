/*
 * Turns the segments of a stroke into dabs stamped on a pixel block. Each painter takes the
 * segment's start and end angles from curves fitted to the recent points, then finds the dab
 * places: by distance for a path stroke, by counting walked pixels for a brush-tool stroke. The
 * brush's effects are applied at a place before its stamp is drawn there. What remains after the
 * last dab stays in the CStrokeContext, so spacing runs on across segments, and a context used
 * again needs Begin first. The painters read the history but do not add to it.
 */
#include "paint/brush_stroke.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/curve_fit.h"
#include "paint/line_walk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Direction of a unit vector in degrees, 0..360 with y down.
float VectorAngle(const CFPoint& v) {
    // Rounding can push x of a unit vector just past 1, where acos gives NaN. acos covers only the
    // half turn with y >= 0, so (0, -1) first gives 90 degrees and is then mirrored to 270.
    float a = std::acos(std::clamp(v.x, -1.0f, 1.0f));
    if (v.y < 0)
        a = kTwoPi - a;
    return a * kRadToDeg;
}

// Direction at the end of a cubic: (0, 1) or the chord for a straight
// segment whose handles lie on its ends, else the derivative at t = 1.
CFPoint CubicEndTangent(const CFPoint* p) {
    if (p[0] == p[1] && p[2] == p[3]) {
        if (p[0].x == p[2].x)
            return CFPoint(0, 1);
        return p[3] - p[0];
    }
    return (p[3] - p[2]) * 3.0f;
}

// End angle of the last segment fitted to the points, when the fit gives
// at least minNodes nodes.
bool FittedAngle(const std::vector<CFPoint>& points, float tolerance, size_t minNodes,
                 float& angle) {
    CBezierNodeArray nodes;
    FitBezierCurve(points, nodes, 0, tolerance);
    if (nodes.size() < minNodes)
        return false;
    // Reading two nodes needs minNodes of at least 2. On the failure return above, angle keeps the
    // caller's value.
    const CBezierNode& a = nodes[nodes.size() - 2];
    const CBezierNode& b = nodes.back();
    const CFPoint control[4] = {a.anchor, a.outHandle, b.inHandle, b.anchor};
    CFPoint tangent = CubicEndTangent(control);
    const float length = tangent.Length();
    // A zero tangent is left undivided and comes out as 90 degrees, the arc cosine of 0.
    if (length > 0)
        tangent /= length;
    angle = VectorAngle(tangent);
    return true;
}

// The stamp picture offset to its position, stamped and recorded as dirty.
void StampAt(const CPixelBlock& block, CPaintBrush& brush, int x, int y, bool keepAlpha, bool first,
             CStrokeContext& stroke) {
    const CArgbImage* stamp = brush.GetStampImage();
    if (!stamp || !stamp->HasPixels())
        return;
    const RECT r{stamp->rect.left + x, stamp->rect.top + y, stamp->rect.right + x,
                 stamp->rect.bottom + y};
    // The wet buffer matches the dab; a stamp turned or scaled by pressure
    // has another size, and paints without pick-up rather than misindexing.
    std::vector<COilCell>* wet = brush.GetOilBuffer();
    COilCell* cells = wet && wet->size() == stamp->PixelCount() ? wet->data() : nullptr;
    StampWetColorDab(stamp->Pixels(), block, r, keepAlpha, first, cells);
    RECT clipped;
    if (IntersectRect(clipped, r, RECT{0, 0, block.width, block.height}))
        stroke.AddDirty(clipped);
}

// Whole pixels from one dab to the next on a walk of count pixels: the
// spacing truncated (never below 1), or count when the spacing reaches past
// the walk (a spacing beyond any integer included).
size_t PixelStep(CPaintBrush& brush, float pressure, size_t count) {
    const float spacing = brush.GetSpacing(pressure);
    // Comparing first keeps the cast in range, as converting a float too large for size_t is
    // undefined. With count 10, a spacing of 3.7 steps 3 pixels and one of 25 steps 10, which ends
    // the caller's walk.
    return spacing < float(count) ? size_t(spacing) : count;
}

} // namespace

void CStrokeContext::Begin(const CFPoint& press) {
    history.assign(1, press);
    leftover.clear();
    carriedDistance = 0.0f;
    carriedAngle = 0.0f;
    dirty = RECT{0, 0, 0, 0};
    uint32_t bx, by;
    std::memcpy(&bx, &press.x, sizeof bx);
    std::memcpy(&by, &press.y, sizeof by);
    random.Seed(bx * 2654435761u ^ (by + 0x9E3779B9u + (bx << 6) + (bx >> 2)));
}

void CStrokeContext::AddPoint(const CFPoint& p) {
    if (history.size() >= kMaxHistory)
        history.erase(history.begin());
    history.push_back(p);
}

void CStrokeContext::AddDirty(const RECT& r) {
    if (IsRectEmpty(r))
        return;
    // An empty rectangle must not enter the union, since its zeros would stretch the result to the
    // origin.
    if (IsRectEmpty(dirty)) {
        dirty = r;
        return;
    }
    dirty = RECT{std::min(dirty.left, r.left), std::min(dirty.top, r.top),
                 std::max(dirty.right, r.right), std::max(dirty.bottom, r.bottom)};
}

void PlaceDabsAlongSegment(const CFPoint& s, const CFPoint& e, float spacing,
                           std::vector<CFPoint>& positions, float& carried) {
    if (e == s)
        return;
    const CFPoint d = e - s;
    const float length = d.Length();
    // t is the distance from S to the next dab. With spacing 10, 4 already carried and a length of
    // 25, dabs fall at 6 and 16 and 9 is carried on. A dab due exactly at E waits for the next
    // segment, because the loop test is strict. The spacing must be positive or the loop would not
    // end.
    float t = spacing - carried;
    carried += length;
    while (carried > spacing) {
        positions.push_back(s + d * (t / length));
        carried -= spacing;
        t += spacing;
    }
}

CSegmentAngles ComputeSegmentAngles(const std::vector<CFPoint>& history, const CFPoint& s,
                                    const CFPoint& e, float defaultAngle, bool first,
                                    float endTolerance, float startTolerance) {
    CSegmentAngles angles{defaultAngle, defaultAngle};
    if (history.size() < 2) {
        const CFPoint v = s - e;
        const float length = v.Length();
        // A shorter segment has no usable direction and keeps the default angle.
        if (length >= 0.001f)
            angles.end = VectorAngle(v / length);
    } else if (!FittedAngle(history, endTolerance, 2, angles.end)) {
        angles.end = 0.0f;
    }
    angles.start = angles.end;
    // The start angle is the end angle of the same curve without its newest point. It counts only
    // when that fit needs three nodes or more; otherwise the whole segment uses the end angle.
    if (history.size() >= 3) {
        const std::vector<CFPoint> older(history.begin(), history.end() - 1);
        if (!FittedAngle(older, startTolerance, 3, angles.start))
            angles.start = angles.end;
    }
    if (first)
        angles.start = angles.end;
    return angles;
}

float PaintStrokeSegment(const CPixelBlock& block, CPaintBrush& brush, const CFPoint& s,
                         const CFPoint& e, bool keepAlpha, bool first, float defaultAngle,
                         bool fixedAngle, const float pressures[2], CStrokeContext& stroke) {
    const CSegmentAngles angles =
        ComputeSegmentAngles(stroke.history, s, e, defaultAngle, first, 128.0f, 28.0f);
    std::vector<CFPoint> positions;
    // The walk below yields positions only after a full spacing, so the press point gets its dab
    // here.
    if (first)
        positions.push_back(s);
    // Spacing is taken at full pressure, so pressure changes the dabs of a path stroke but not
    // their distance.
    PlaceDabsAlongSegment(s, e, brush.GetSpacing(1.0f), positions, stroke.carriedDistance);
    if (positions.empty())
        return angles.end;
    const float n = float(positions.size());
    // The steps divide by the number of dabs, so the last dab stays one step short of the end
    // values: three dabs from 0 to 90 degrees get 0, 30 and 60.
    const float angleStep = (angles.end - angles.start) / n;
    const float pressureStep = (pressures[1] - pressures[0]) / n;
    float angle = angles.start, pressure = pressures[0];
    const bool truncate = brush.size > 1.0f;
    for (const CFPoint& p : positions) {
        // Set again for each dab because the loop's end adds angleStep.
        if (fixedAngle)
            angle = angles.end;
        const int x = truncate ? int(p.x) : int(p.x + 0.5f);
        const int y = truncate ? int(p.y) : int(p.y + 0.5f);
        brush.ApplyStampEffects(CStampParams{x, y, angle, pressure}, stroke.random);
        StampAt(block, brush, x, y, keepAlpha, first, stroke);
        pressure += pressureStep;
        angle += angleStep;
    }
    return angles.end;
}

float PaintBrushSegment(const CPixelBlock& block, CPaintBrush& brush, const POINT& s,
                        const POINT& e, bool keepAlpha, bool first, float defaultAngle,
                        const float pressures[2], CStrokeContext& stroke) {
    const CFPoint fs(float(s.x), float(s.y)), fe(float(e.x), float(e.y));
    const CSegmentAngles angles =
        ComputeSegmentAngles(stroke.history, fs, fe, defaultAngle, first, 28.0f, 28.0f);
    // The first leftover pixel is the one under the last dab, so index 0 is where the next step is
    // measured from. On a first segment the leftover must be empty, so that index 0 is s itself.
    std::vector<POINT> points = std::move(stroke.leftover);
    stroke.leftover.clear();
    WalkLinePixels(s, e, points);
    if (first) {
        brush.ApplyStampEffects(CStampParams{s.x, s.y, angles.end, pressures[0]}, stroke.random);
        StampAt(block, brush, s.x, s.y, keepAlpha, true, stroke);
    }
    const float segmentLength = (fe - fs).Length();
    const size_t count = points.size();
    // Every step is at least one pixel: the spacing never falls below 1.
    size_t i = PixelStep(brush, pressures[0], count);
    size_t lastDab = count;
    while (i < count) {
        const CFPoint p(float(points[i].x), float(points[i].y));
        const float f = segmentLength > 0 ? (p - fs).Length() / segmentLength : 0.0f;
        // Pressure and angle follow the pixel's distance from s. On a segment 20 long, a pixel 5
        // away has f = 0.25, so pressures 0.2 and 1.0 give 0.4.
        const float pressure = f * pressures[1] + (1 - f) * pressures[0];
        const float angle = f * angles.end + (1 - f) * angles.start;
        brush.ApplyStampEffects(CStampParams{points[i].x, points[i].y, angle, pressure},
                                stroke.random);
        // A dab with almost no pressure is not drawn, yet it still counts as the last dab and the
        // spacing goes on from it.
        if (pressure > 0.001f)
            StampAt(block, brush, points[i].x, points[i].y, keepAlpha, first, stroke);
        lastDab = i;
        i += PixelStep(brush, pressure, count);
    }
    // With no dab placed, all pixels are kept, so short segments add up until the spacing is
    // reached. With a spacing of 4 and 10 pixels, the last dab is at index 8 and pixels 8 and 9
    // stay.
    if (lastDab < count)
        points.erase(points.begin(), points.begin() + std::ptrdiff_t(lastDab));
    stroke.leftover = std::move(points);
    return angles.end;
}
