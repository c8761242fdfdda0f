// The node of a cubic Bezier path, the element of every node array that
// paths, shapes and key tracks pass around.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

// Handles are absolute points; a handle lying on its anchor makes that end
// of the segment a sharp corner.
struct CBezierNode {
    CFPoint anchor;
    CFPoint inHandle;  // control point of the segment arriving at the node
    CFPoint outHandle; // control point of the segment leaving the node
    int32_t smooth;    // non-zero: dragging one handle turns the other along
    int32_t selected;  // non-zero: selected in the editor
};

// Sets out's anchor and handles part way from a's (t 0) to b's (t 1); its
// flags stay as they are.
inline void BlendNodePoints(CBezierNode& out, const CBezierNode& a, const CBezierNode& b, float t) {
    out.anchor = a.anchor * (1 - t) + b.anchor * t;
    out.inHandle = a.inHandle * (1 - t) + b.inHandle * t;
    out.outHandle = a.outHandle * (1 - t) + b.outHandle * t;
}

// Growing the array zero-fills the new nodes (value initialisation).
using CBezierNodeArray = std::vector<CBezierNode>;
