// Rubber-band feedback of an elliptical arc and the mouse drag of the
// ellipse tool. Both draw through a small device-context interface that the
// window layer implements over its canvas widget (an XOR overlay) and tests
// implement by recording; the drag reads the mouse through the window's
// capture interface.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>

// The drawing calls the rubber band makes. Drawing the same strokes twice in
// XOR mode restores the picture, which is how the drag erases its feedback.
class IRubberBandDC {
public:
    virtual ~IRubberBandDC() = default;
    // Selects a dotted pen 1 pixel wide in colour (0x00BBGGRR) with the XOR
    // mix mode; RestorePen brings back the pen and mode selected before.
    virtual void SelectDottedXorPen(uint32_t colour) = 0;
    virtual void RestorePen() = 0;
    virtual void MoveTo(const POINT& p) = 0;
    virtual void LineTo(const POINT& p) = 0;
    // One cubic Bezier from the current position through the two handles to
    // the end point, which becomes the current position.
    virtual void BezierTo(const POINT& handle1, const POINT& handle2, const POINT& end) = 0;
};

// The canvas window as the drag sees it.
class IDragTrackWindow {
public:
    enum class EDragEvent {
        MouseMove,
        LeftButtonUp,
        RightButtonDown,
        Other, // any other message, taken from the queue and dropped
    };
    struct CDragEvent {
        EDragEvent kind;
        POINT point; // client pixels, for mouse moves
        bool shift;  // Shift held when the message was taken
    };

    virtual ~IDragTrackWindow() = default;
    virtual IRubberBandDC& GetClientDC() = 0;
    virtual void SetCapture() = 0;
    // False once the capture is released or another window took it.
    virtual bool HasCapture() const = 0;
    // Takes the next message from the window's queue, waiting for one,
    // without dispatching it.
    virtual CDragEvent NextDragEvent() = 0;
    virtual void ReleaseCapture() = 0;
};

// Draws the arc from start to end of the rectangle's ellipse with a dotted
// XOR pen: closed by its chord, or by two radii with the pie flag, unless it
// is the full ellipse (0 to 360). A side of 1 or less draws nothing.
void DrawArcRubberBand(float startAngle, int pie, float endAngle, IRubberBandDC& dc,
                       const RECT& rect, uint32_t colour);

// Runs the ellipse tool's drag from start until a left-button release or a
// right-button press, showing the arc in the dragged rectangle. Shift or the
// square flag keeps the rectangle square, its side the mean of the two drag
// distances. out is the last rectangle, not normalised; its feedback stays on
// screen until the next repaint.
void TrackShapeRect(RECT& out, float startAngle, int pie, float endAngle, const POINT& start,
                    IDragTrackWindow& window, uint32_t colour, int square);
