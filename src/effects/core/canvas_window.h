// What an effect's interactive edit needs of the canvas window. The window
// layer implements it over its widget (mouse capture, a repeating timer and
// a nested event loop); tests script it.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/geometry/transform.h"

class ICanvasWindow {
public:
    enum class ETrackEvent {
        Timer,
        MouseMove,
        LeftButtonUp,
        RightButtonDown,
        CaptureLost, // another window took the mouse
        Quit,        // the application is closing
    };
    struct CTrackEvent {
        ETrackEvent kind;
        POINT point; // canvas-window pixels, for mouse events
    };

    virtual ~ICanvasWindow() = default;
    // Captures the mouse and starts a timer of the given period.
    virtual void BeginTracking(int periodMs) = 0;
    // Waits for the next tracking event; every other event is dispatched by
    // the window layer itself meanwhile.
    virtual CTrackEvent NextTrackEvent() = 0;
    // Releases the capture and stops the timer.
    virtual void EndTracking() = 0;
    // The view the window shows the scene through: its points map to the
    // scene by it.
    virtual const CViewTransform& GetView() const = 0;
};
