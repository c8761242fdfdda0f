/*
 * Computes outlines from plain parameters: a star comes back as a node array, while an ellipse or
 * arc replaces the nodes of the caller's path.
 */
#include "figures/kinds/curve_paths.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/ellipse_arc.h"

#include <cmath>

CBezierNodeArray BuildStarNodes(float ratio, float radius, int32_t edges, float roundness,
                                float direction) {
    CBezierNodeArray nodes;
    if (edges < 1 || edges > kMaxStarEdges)
        return nodes;
    const float n = float(edges);
    // With ratio 1 the inner points fall midway between neighbouring outer points, giving a
    // regular polygon: 5 edges and radius 100 put them at 80.9.
    const float inner = std::cos(kPi / n) * ratio * radius;
    // Degrees to half turns, as the stored angle constant has it.
    const float turn = direction * kDegToHalfTurns + 0.5f;
    nodes.reserve(size_t(edges) * 2);
    for (int32_t i = 0; i < 2 * edges; ++i) {
        const float r = (i % 2 == 0) ? inner : radius;
        const float a = (float(i) / n + turn) * kPi;
        const float c = std::cos(a), s = std::sin(a);
        const CFPoint anchor(c * r, s * r);
        CBezierNode node{anchor, anchor, anchor, 0, 0};
        if (roundness != 0) {
            // The arm scales with the node's own r, so inner and outer nodes round in proportion.
            const float h = r * kPi / n * roundness;
            node.inHandle = anchor + CFPoint(h * s, -h * c);
            node.outHandle = anchor + CFPoint(-h * s, h * c);
        }
        nodes.push_back(node);
    }
    return nodes;
}

void BuildElipsePath(int32_t width, int32_t height, int32_t square, float startAngle,
                     float endAngle, int32_t arcFlag, CBezierPath& path) {
    path.SetRelativeNodes({});
    path.SetClosed(1);
    // Added in 64 bits because two large int32 sides could overflow; their mean fits int32 again.
    // Sides 100 and 51 give 75.
    int64_t w = width, h = height;
    if (square) {
        w = (w + h) / 2;
        h = w;
    }
    const RECT rect{0, 0, int32_t(w), int32_t(h)};
    BuildEllipseArcPath(rect, 360.0f - startAngle, arcFlag, 360.0f - endAngle, path);
}
