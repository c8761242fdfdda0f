// The editing overlay of a path: its segments, node boxes and the handles
// of the selected or current nodes, drawn into the OpenGL canvas or through
// the window layer's painter.
#pragma once

#include "foundation/geometry/geometry.h"

class CBezierPath;
class IEditPainter;

// Into the current GL frame (window pixels): edit mode 3 draws the
// transform box and the segments; box mode the bound handle boxes; the
// segments in the path line colour (an arc as its circle, inverting); with
// drawNodes the node and handle boxes and the handle lines.
void DrawPathEditGL(const CBezierPath& path, bool drawNodes);
// In white through the painter: the bound handle boxes (box mode) or the
// anchor boxes, the segments, and the current node's boxes (filled) with
// lines to its handles. offset draws the path moved by minus the top-left
// corner of area.
void DrawPathPainter(const CBezierPath& path, IEditPainter& painter, const RECT& area, bool offset);
