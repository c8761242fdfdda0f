/*
 * Drags a border with a rubber-band line instead of moving the bar itself. A left press stores the
 * screen x and shows the line over the bar, moves shift only that line, and the release hides it
 * and emits the clamped distance once. Moving the border is up to whoever receives the signal.
 */
#include "ui/timeline_split_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>

#include <algorithm>

CTimelineSplitButton::CTimelineSplitButton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TimelineSplitButton"));
    setCursor(Qt::SplitHCursor);
    setFixedWidth(4);
}

int CTimelineSplitButton::ClampedDistance(int globalX) const {
    if (!parentWidget())
        return 0;
    const int x = parentWidget()->mapFromGlobal(QPoint(globalX, 0)).x();
    // The inner max keeps the upper bound from falling below 5 in a narrow parent, as std::clamp
    // requires. In a parent 300 wide, a press at 100 and a pointer at 400 give 295 - 100 = 195.
    const int clamped = std::clamp(x, 5, std::max(5, parentWidget()->width() - 5));
    return clamped - parentWidget()->mapFromGlobal(QPoint(m_pressX, 0)).x();
}

void CTimelineSplitButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !parentWidget())
        return;
    m_pressX = int(event->globalPosition().x());
    m_dragging = true;
    if (!m_ghost)
        m_ghost = new QRubberBand(QRubberBand::Line, parentWidget());
    m_ghost->setGeometry(geometry().adjusted(1, 0, -1, 0));
    m_ghost->show();
}

void CTimelineSplitButton::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const int dx = ClampedDistance(int(event->globalPosition().x()));
    m_ghost->setGeometry(geometry().adjusted(1, 0, -1, 0).translated(dx, 0));
}

void CTimelineSplitButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_dragging = false;
    m_ghost->hide();
    emit dragged(ClampedDistance(int(event->globalPosition().x())));
}

void CTimelineSplitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, 0, 0, height());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(width() - 1, 0, width() - 1, height());
}
