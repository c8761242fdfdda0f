// The cursors of the paint tools, drawn here rather than loaded: the
// outline of a dab sized as it paints, a crosshair, an eyedropper and a
// paint bucket.
#pragma once

#include "foundation/geometry/cursor.h"

#include <QCursor>

// The widest dab outline drawn as a cursor, in the canvas's pixels: wider
// ones, and those too small to read, show the crosshair.
constexpr float kLargestDabOutline = 256;
constexpr float kSmallestDabOutline = 7;

// Whether the shape is one drawn here.
bool IsDrawnCursor(CursorShape shape);

// The cursor for a drawn shape; width is the dab outline's width in the
// canvas's device pixels, ratio the device pixels per logical pixel.
QCursor DrawnCursor(CursorShape shape, float width, qreal ratio);
