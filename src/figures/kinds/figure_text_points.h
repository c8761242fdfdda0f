// The archive form and the in-between steps of a Figure Text outline, the
// editable point segments of a Figure Text figure.
//
// A stored outline is an int32 segment count, then per segment an int32
// point count and 16 bytes per point: int32 selected, int32 control, float
// x, float y.
#pragma once

#include "foundation/raster/figure_text_outline.h"

class CArchive;

// Bytes of one stored point.
constexpr size_t kFigureTextPointBytes = 16;

// One segment, loading or storing by the archive's mode. A stored point
// count that the bytes left cannot hold fails the archive and leaves the
// segment empty.
void SerializeFigureTextSegment(CArchive& ar, CFigureTextSegment& segment);
// The segment count and every segment. A failed read leaves the outline
// empty.
void SerializeFigureTextOutline(CArchive& ar, CFigureTextOutline& outline);

// out.selected and out.control are from's; out.pos = from.pos (1 - t) +
// to.pos t.
void InterpolateFigureTextPoint(const CFigureTextPoint& from, const CFigureTextPoint& to,
                                CFigureTextPoint& out, float t);
// out becomes a copy of a. When a and b have the same number of segments,
// every segment with the same, nonzero point count in both is blended point
// by point; the others keep a's points.
void InterpolateFigureTextOutline(const CFigureTextOutline& a, const CFigureTextOutline& b,
                                  CFigureTextOutline& out, float t);
