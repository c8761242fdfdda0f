// Internals shared by the Bezier segment, path sampler and chain code.
#pragma once

#include "foundation/geometry/bezier_curve.h"

#include <cmath>
#include <cstddef>

namespace bezier_detail {

// Subdivision stops at this depth whatever the offsets say: at most 2^16 - 1
// interior points per segment. Each level divides the offsets by four, so
// only pieces wider than about 1e8 tolerances, or with infinite or NaN
// coordinates, ever reach it.
constexpr int kMaxFlattenDepth = 15;

inline bool IsFinitePoint(const CFPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

inline bool AreFinitePoints(const CFPoint* p, int count) {
    for (int i = 0; i < count; ++i)
        if (!IsFinitePoint(p[i]))
            return false;
    return true;
}

// One step of the midpoint subdivision over the piece A..B with (scaled)
// second differences E and G and parameters t0..t1. M = (A + B) / 2 - O is
// the exact curve point at the piece's middle. The piece's distance from
// its chord is bounded by |O| + |S|, S = (E - G) / 24, where |O| alone misses
// S-shaped pieces whose middle happens to lie on the chord. Only the part of
// S across the chord counts: along it, S merely spaces the points of a
// straight piece unevenly. Straight and symmetric pieces therefore flatten
// by the midpoint offset alone.
template <class Emit>
void SubdivideCubic(const CFPoint& a, const CFPoint& b, const CFPoint& e, const CFPoint& g,
                    float t0, float t1, float tolerance, int depth, Emit& emit) {
    const CFPoint o = (e + g) * 0.125f;
    const CFPoint m = (a + b) * 0.5f - o;
    const float tm = (t0 + t1) * 0.5f;
    CFPoint s = (e - g) * (1.0f / 24.0f);
    const CFPoint chord = b - a;
    const float chordSquared = FPointDot(chord, chord);
    if (chordSquared > 0)
        s -= chord * (FPointDot(s, chord) / chordSquared);
    const bool flat = std::fabs(o.x) + std::fabs(s.x) <= tolerance &&
                      std::fabs(o.y) + std::fabs(s.y) <= tolerance;
    if (flat || depth >= kMaxFlattenDepth) {
        emit(m, tm);
        return;
    }
    SubdivideCubic(a, m, e * 0.25f, o, t0, tm, tolerance, depth + 1, emit);
    emit(m, tm);
    SubdivideCubic(m, b, o, g * 0.25f, tm, t1, tolerance, depth + 1, emit);
}

// Calls emit(point, t) for the interior points of the flattening in
// increasing t. A segment with a coordinate that is not finite gives only
// its middle point.
template <class Emit>
void FlattenCubic(const CFPoint* p, Emit&& emit, float tolerance = kFlatteningTolerance) {
    const CFPoint d0 = (p[0] - p[1] * 2.0f + p[2]) * 3.0f;
    const CFPoint d1 = (p[1] - p[2] * 2.0f + p[3]) * 3.0f;
    const int depth = AreFinitePoints(p, 4) ? 0 : kMaxFlattenDepth;
    SubdivideCubic(p[0], p[3], d0, d1, 0.0f, 1.0f, tolerance, depth, emit);
}

// The four control points of segment i; the segment after the last node
// closes the path back to node 0.
inline void SegmentControlPoints(const CBezierNodeArray& nodes, size_t i, CFPoint* out) {
    const CBezierNode& a = nodes[i];
    const CBezierNode& b = nodes[(i + 1) % nodes.size()];
    out[0] = a.anchor;
    out[1] = a.outHandle;
    out[2] = b.inHandle;
    out[3] = b.anchor;
}

// Index i of the pair table[i], table[i + 1] that the binary search on x
// settles on (the caller needs count >= 2).
inline int FindPolylineInterval(const CFPoint* table, int count, float x) {
    int lo = 0, hi = count - 1;
    if (hi > 1) {
        while (lo + 1 < hi) {
            const int mid = (lo + hi) / 2;
            if (x <= table[mid].x)
                hi = mid;
            else
                lo = mid;
        }
    }
    int i = lo;
    if (x < table[i].x && i > 0)
        --i;
    return i;
}

} // namespace bezier_detail
