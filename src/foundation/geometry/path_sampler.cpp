/*
 * Flattens Bezier segments into samples with a parallel table of running lengths, then answers
 * length, position and bounds from those two arrays alone. The constructors fill them, and the
 * queries never go back to the curve.
 */
#include "foundation/geometry/path_sampler.h"

#include "foundation/geometry/bezier_curve_p.h"
#include "foundation/geometry/int_conversions.h"

#include <algorithm>

using namespace bezier_detail;

CPathSampler::CPathSampler(const CFPoint* segment) {
    BuildBezierSamplesAndLengths(segment, samples, lengths);
}

// Only the address of path is kept, and later edits to its nodes do not reach the tables built
// here.
CPathSampler::CPathSampler(const CBezierNodeArray& path) : nodes(&path) {
    std::vector<CBezierSample> pieceSamples;
    CArcLengthTable pieceLengths;
    // Written as i + 1 < size because size - 1 would wrap around for an empty path.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        CFPoint p[4];
        SegmentControlPoints(path, i, p);
        pieceSamples.clear();
        BuildBezierSamplesAndLengths(p, pieceSamples, pieceLengths);
        // Each joint stays twice, as the end of one segment and the start of
        // the next, at equal lengths.
        const float before = GetTotalLength();
        for (CBezierSample& s : pieceSamples)
            s.segment = int32_t(i);
        for (CFPoint& l : pieceLengths)
            l.x += before;
        samples.insert(samples.end(), pieceSamples.begin(), pieceSamples.end());
        lengths.insert(lengths.end(), pieceLengths.begin(), pieceLengths.end());
    }
}

float CPathSampler::GetTotalLength() const {
    return lengths.empty() ? 0.0f : lengths.back().x;
}

CFPoint CPathSampler::GetPointAtLength(float d) const {
    // Taking the shorter size keeps the index valid in both arrays, which are public and could be
    // changed separately.
    const int count = int(std::min(lengths.size(), samples.size()));
    if (count == 0)
        return CFPoint(0, 0);
    if (count == 1)
        return samples[0].point;
    const int i = FindPolylineInterval(lengths.data(), count, d);
    const float l0 = lengths[i].x, l1 = lengths[i + 1].x;
    const CFPoint& a = samples[i].point;
    const CFPoint& b = samples[i + 1].point;
    // Joints and zero-length segments give steps of no length: nothing to
    // interpolate, so the sample on d's side answers.
    if (l1 == l0)
        return d < l1 ? a : b;
    // Between lengths 10 and 30, d = 15 gives a quarter of the way from a to b. In the last step d
    // = 35 gives 1.25, a point beyond b.
    return a + (b - a) * ((d - l0) / (l1 - l0));
}

RECT CPathSampler::GetBounds() const {
    if (samples.empty())
        return RECT{0, 0, 0, 0};
    const CFPoint& first = samples[0].point;
    // Starting from a real sample keeps the origin out of the box of a path that lies away from
    // it.
    RECT r{TruncToInt32(first.x), TruncToInt32(first.y), TruncToInt32(first.x),
           TruncToInt32(first.y)};
    for (size_t i = 1; i < samples.size(); ++i) {
        const int32_t x = RoundToInt32(samples[i].point.x);
        const int32_t y = RoundToInt32(samples[i].point.y);
        r.left = std::min(r.left, x);
        r.right = std::max(r.right, x);
        r.top = std::min(r.top, y);
        r.bottom = std::max(r.bottom, y);
    }
    return r;
}
