// Brush strokes: dab positions along segments, the dab angles from the
// stroke's recent points, and painting a segment of a path stroke (float
// positions, spacing by distance) or of a brush-tool stroke (integer pixel
// steps).
#pragma once

#include "foundation/geometry/geometry.h"
#include "paint/paint_brush.h"
#include "paint/pixel_blend.h"

#include <vector>

// Everything one stroke carries from segment to segment. A stroke owns its
// history and its generator, so strokes never share state and a stroke
// painted twice from the same seed gives the same pixels.
class CStrokeContext {
public:
    static constexpr size_t kMaxHistory = 11;

    // Figure-pixel points of the stroke so far, oldest first (brush tool).
    std::vector<CFPoint> history;
    // Pixels walked since the last dab (brush tool).
    std::vector<POINT> leftover;
    // Distance walked since the last dab (path strokes).
    float carriedDistance = 0.0f;
    // The last segment's end angle, the next segment's default.
    float carriedAngle = 0.0f;
    CRandomGenerator random;
    // Union of the rectangles of every dab stamped (clipped to the block);
    // empty while nothing was stamped.
    RECT dirty{0, 0, 0, 0};

    CStrokeContext() = default;
    explicit CStrokeContext(uint32_t seed) : random(seed) {}
    // Starts a stroke at the press point: history holds only it, the
    // carried values and the dirty rectangle are cleared, and the generator
    // is seeded from the press point, so the same stroke repeats its pixels.
    void Begin(const CFPoint& press);
    // Appends a point, keeping at most kMaxHistory.
    void AddPoint(const CFPoint& p);
    void AddDirty(const RECT& r);
};

// Appends the positions lying at multiples of spacing along S -> E after the
// distance r already walked; r leaves as the distance from the last dab to E.
void PlaceDabsAlongSegment(const CFPoint& s, const CFPoint& e, float spacing,
                           std::vector<CFPoint>& positions, float& carried);

// The angles (degrees) a segment S -> E paints with, from the history.
struct CSegmentAngles {
    float start;
    float end;
};
CSegmentAngles ComputeSegmentAngles(const std::vector<CFPoint>& history, const CFPoint& s,
                                    const CFPoint& e, float defaultAngle, bool first,
                                    float endTolerance, float startTolerance);

// One segment of a path stroke. pressures: at S and at E. Returns the end
// angle; the carried distance lives in the context.
float PaintStrokeSegment(const CPixelBlock& block, CPaintBrush& brush, const CFPoint& s,
                         const CFPoint& e, bool keepAlpha, bool first, float defaultAngle,
                         bool fixedAngle, const float pressures[2], CStrokeContext& stroke);

// One segment of a brush-tool stroke on integer pixels. Returns the end
// angle; the leftover pixels live in the context.
float PaintBrushSegment(const CPixelBlock& block, CPaintBrush& brush, const POINT& s,
                        const POINT& e, bool keepAlpha, bool first, float defaultAngle,
                        const float pressures[2], CStrokeContext& stroke);
