// Fitting smooth runs of cubic Bezier nodes to sampled point trails (mouse
// and pen trails, traced outlines).
#pragma once

#include "foundation/geometry/bezier_node.h"
#include "foundation/geometry/geometry.h"

#include <vector>

// Makes nodes the fitted curve: one node per segment join, handles
// at both ends lying on their anchors, smooth set where a node's anchor lies
// on the line between its handles. error is a squared distance in pixels
// squared: every sample lies within about sqrt(error) of the curve (1.0,
// 3.0, 28 and 128 allow 1.0, 1.7, 5.3 and 11.3 pixels). Samples with a NaN
// or infinite coordinate and repeats of the previous sample are skipped.
// With fewer than two distinct samples, or when the fit fails, nodes is
// left as it was. The selected flags of nodes that were already there are
// kept. The third argument is not used.
void FitBezierCurve(const std::vector<CFPoint>& points, CBezierNodeArray& nodes, int unused,
                    float error);
