// A flattened segment or open path with its arc-length table, for placing
// points at a distance along it (key-frame motion, text on a path).
#pragma once

#include "foundation/geometry/bezier_curve.h"

#include <vector>

class CPathSampler {
public:
    // One segment of four control points; its samples carry segment -1.
    explicit CPathSampler(const CFPoint* segment);
    // Segments 0 to n - 2 of the nodes (an open path: the closing segment is
    // never sampled). The sampler keeps a reference to nodes.
    explicit CPathSampler(const CBezierNodeArray& nodes);

    // Length of the last table entry; 0 for an empty table.
    float GetTotalLength() const;
    // The point at distance d along the samples, extended linearly past
    // both ends. Without a step of non-zero length to follow, the nearest
    // sample answers, and (0, 0) when there are no samples.
    CFPoint GetPointAtLength(float d) const;
    // Integer box of every sample point, not widened; (0, 0, 0, 0) when
    // there are no samples.
    RECT GetBounds() const;

    std::vector<CBezierSample> samples;
    CArcLengthTable lengths; // one entry per sample
    const CBezierNodeArray* nodes = nullptr;
};
