/*
 * Draws an elliptical arc as XOR feedback and runs the modal mouse loop that drags it out. The
 * loop keeps one current rectangle: on a mouse move it draws the arc at the old rectangle to erase
 * it, updates the rectangle and draws again. The erasing draw must repeat the earlier one's
 * arguments exactly, or strokes stay on the canvas.
 */
#include "foundation/geometry/arc_rubber_band.h"

#include "foundation/geometry/ellipse_arc.h"

#include <vector>

void DrawArcRubberBand(float startAngle, int pie, float endAngle, IRubberBandDC& dc,
                       const RECT& rect, uint32_t colour) {
    dc.SelectDottedXorPen(colour);
    const int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
    std::vector<CFPoint> arc;
    // Sides of at least 2 give halves of at least 1. An empty rectangle, or one dragged left or
    // up, leaves arc empty, yet the pen is still restored.
    if (w > 1 && h > 1) {
        CEllipseArcBuilder builder;
        builder.Build(int32_t(w / 2), int32_t(h / 2), startAngle, endAngle, arc);
    }
    if (!arc.empty()) {
        const CFPoint c(float((int64_t(rect.left) + rect.right) / 2),
                        float((int64_t(rect.top) + rect.bottom) / 2));
        const POINT first = FPointToPoint(arc[0] + c);
        dc.MoveTo(first);
        // Points alternate anchor, handle, anchor, so 5 points make 2 quadratics, each raised to a
        // cubic for BezierTo.
        for (size_t k = 0; k + 2 < arc.size(); k += 2) {
            dc.BezierTo(FPointToPoint(RaiseQuadraticHandle(arc[k], arc[k + 1]) + c),
                        FPointToPoint(RaiseQuadraticHandle(arc[k + 2], arc[k + 1]) + c),
                        FPointToPoint(arc[k + 2] + c));
        }
        const bool full = startAngle == 0.0f && endAngle == 360.0f;
        if (!full) {
            if (pie)
                dc.LineTo(FPointToPoint(c));
            dc.LineTo(first);
        }
    }
    dc.RestorePen();
}

void TrackShapeRect(RECT& out, float startAngle, int pie, float endAngle, const POINT& start,
                    IDragTrackWindow& window, uint32_t colour, int square) {
    IRubberBandDC& dc = window.GetClientDC();
    RECT r{start.x, start.y, start.x, start.y};
    DrawArcRubberBand(startAngle, pie, endAngle, dc, r, colour);
    window.SetCapture();
    while (window.HasCapture()) {
        const IDragTrackWindow::CDragEvent event = window.NextDragEvent();
        if (event.kind == IDragTrackWindow::EDragEvent::LeftButtonUp ||
            event.kind == IDragTrackWindow::EDragEvent::RightButtonDown)
            break;
        if (event.kind != IDragTrackWindow::EDragEvent::MouseMove)
            continue;
        DrawArcRubberBand(startAngle, pie, endAngle, dc, r, colour);
        const POINT m = event.point;
        r = RECT{start.x, start.y, m.x, m.y};
        if (event.shift || square) {
            // Widened: a drag across the whole int32 range must not overflow.
            const int64_t d = ((int64_t(m.x) - start.x) + (int64_t(m.y) - start.y)) / 2;
            // Drag distances 30 and 10 give d = 20 for both sides; 30 and -30 cancel to an empty
            // rectangle.
            r.right = int32_t(start.x + d);
            r.bottom = int32_t(start.y + d);
        }
        DrawArcRubberBand(startAngle, pie, endAngle, dc, r, colour);
    }
    window.ReleaseCapture();
    out = r;
}
