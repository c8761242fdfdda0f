// An effect's drag session run over a canvas window's own events: the
// effects whose edit is a session answer TrackMouse with it too.
#pragma once

#include "effects/core/canvas_window.h"
#include "effects/core/form_effect.h"

#include <memory>

// Feeds the session every mouse move until the button is released, the
// right one pressed or the mouse lost; the session ends when it goes.
inline int RunDragSession(std::unique_ptr<CEffectDrag> drag, ICanvasWindow& window, int period) {
    window.BeginTracking(period);
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::MouseMove) {
            if (drag)
                drag->MoveTo(event.point);
        } else if (event.kind != ICanvasWindow::ETrackEvent::Timer) {
            break;
        }
    }
    window.EndTracking();
    drag.reset();
    return 1;
}
