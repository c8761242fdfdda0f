// The canvas's tablet input: a Qt tablet event as the pen sample the tools
// read. Every field comes with the event itself; nothing waits for or polls
// the tablet.
#pragma once

#include "tools/pen_sample.h"

#include <QPointF>

class QTabletEvent;

// position: the event's point in canvas-window pixels.
CPenSample PenSampleFromTabletEvent(const QTabletEvent& event, const QPointF& position);
