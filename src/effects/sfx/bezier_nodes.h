// Reading one Bezier node from a project stream, and turning a node array
// into the polyline of the open path through it: the outline that particles
// start from and light rays leave.
#pragma once

#include "foundation/geometry/bezier_node.h"

#include <vector>

class CArchive;

// int32 flags (the smooth word), anchor, incoming handle, outgoing handle,
// then, from document version 57 on, int32 selected (older streams keep
// the node's value).
CArchive& ReadBezierNode(CArchive& ar, CBezierNode& node);

// Appends the polyline of the open path through the nodes: every anchor
// once, with the adaptive flattening's inner points of each segment between
// them. Fewer than four nodes append nothing. The closing segment of a
// closed contour is left out.
void FlattenBezierNodes(const CBezierNodeArray& nodes, std::vector<CFPoint>& out);
