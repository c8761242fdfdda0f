/*
 * Handles dragging for a field of markers and converts between pixels and values. A press picks a
 * marker by hit test, moves write its clamped position and flag it as moved, and the release ends
 * the drag and tells listeners. The derived control places the markers from its values, again on
 * each resize, and reads a marker back through the moved flag, because pixel positions are too
 * coarse to return the value that was set.
 */
#include "app/panels/decoration/point_marker_ctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cstdlib>

CPointMarkerCtrl::CPointMarkerCtrl(QWidget* parent, int id, uint32_t style, int markers)
    : CCustomControl(parent, id, style, {}), m_markers(size_t(markers)),
      m_moved(size_t(markers), false), m_hidden(size_t(markers), false) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Makes move events arrive with no button down, which the hover cursor in mouseMoveEvent
    // relies on.
    setMouseTracking(true);
}

RECT CPointMarkerCtrl::InnerRect() const {
    return RECT{kInnerMargin, kInnerMargin, width() - kInnerMargin, height() - kInnerMargin};
}

// Where boxes overlap the lowest index wins, whatever order the markers are drawn in.
int CPointMarkerCtrl::HitTest(const QPoint& p) const {
    for (int i = 0; i < MarkerCount(); ++i) {
        if (m_hidden[size_t(i)])
            continue;
        const QPoint& m = m_markers[size_t(i)];
        if (std::abs(p.x() - m.x()) <= kMarkerReach && std::abs(p.y() - m.y()) <= kMarkerReach)
            return i;
    }
    return -1;
}

void CPointMarkerCtrl::ClearMoved() {
    std::fill(m_moved.begin(), m_moved.end(), false);
}

void CPointMarkerCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.frameShape = QFrame::Panel;
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = 2;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    DrawMarkers(painter);
}

void CPointMarkerCtrl::resizeEvent(QResizeEvent* event) {
    CCustomControl::resizeEvent(event);
    PlaceMarkers();
}

void CPointMarkerCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // A press that misses every marker stores -1, so the moves after it only change the cursor.
    m_drag = HitTest(event->position().toPoint());
}

void CPointMarkerCtrl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_drag < 0) {
        setCursor(HitTest(p) >= 0 ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    const RECT inner = InnerRect();
    // Both edges can be reached: at a width of 161 the x runs from 2 to 159, the two ends of the
    // value span.
    m_markers[size_t(m_drag)] = QPoint(std::clamp(p.x(), int(inner.left), int(inner.right)),
                                       std::clamp(p.y(), int(inner.top), int(inner.bottom)));
    m_moved[size_t(m_drag)] = true;
    update();
}

void CPointMarkerCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_drag < 0)
        return;
    // The index is copied and the drag ended before anyone is told, so listeners already see
    // DragIndex() as -1. A press and release without a move is also announced, but leaves the
    // moved flag unset.
    const int released = m_drag;
    m_drag = -1;
    emit MarkerReleased(released);
    SendNotify(kNotifyMarkerReleased);
}

void DrawCastMarker(QPainter& painter, const QPoint& at) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(255, 0, 0);
    painter.setPen(red);
    painter.setBrush(red);
    const int r = CPointMarkerCtrl::kMarkerReach;
    painter.drawEllipse(at, r, r);
    painter.setPen(QColor(255, 255, 0));
    painter.setBrush(Qt::NoBrush);
    const QPoint diamond[] = {at + QPoint(0, -8), at + QPoint(-16, 0), at + QPoint(0, 8),
                              at + QPoint(16, 0)};
    painter.drawPolygon(diamond, 4);
    painter.restore();
}

int MarkerFromValue(int lo, int hi, float value, float first, float extent) {
    // A value beyond the span (or not a number) shows at the edge; the value
    // itself is kept by the owner, never the edge's.
    const float at = float(lo) + float(hi - lo) * (value - first) / extent;
    // Written as a negation so that a NaN, which fails every comparison, ends here and never
    // reaches the int conversion.
    if (!(at > float(lo)))
        return lo;
    if (at >= float(hi))
        return hi;
    return int(at);
}

// Inverse of MarkerFromValue up to the truncation. On the side 2 to 159 with first -4 and extent
// 8, the value 0 lands at 80.5, so at pixel 80, which reads back as about -0.025.
float ValueFromMarker(int lo, int hi, int marker, float first, float extent) {
    // A side of no length would divide by zero.
    if (hi == lo)
        return first;
    return float(marker - lo) / float(hi - lo) * extent + first;
}
