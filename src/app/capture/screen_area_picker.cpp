/*
 * Paints a dimmed still and turns mouse input into a click or a dragged rectangle. A left press
 * goes to PickOnPress first, and a drag begins when that returns false. The drag lives in m_from,
 * m_to and m_dragging, which paintEvent reads too, so the handlers that change them also call
 * update. The release passes both points to PickDragged, where the deriving class decides whether
 * to accept.
 */
#include "app/capture/screen_area_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

CScreenAreaPicker::CScreenAreaPicker(QImage still, QString hint, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_still(std::move(still)), m_hint(std::move(hint)) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
}

void CScreenAreaPicker::SetHint(QString hint) {
    m_hint = std::move(hint);
    update();
}

bool CScreenAreaPicker::PickOnPress(const QMouseEvent&) {
    return false;
}

void CScreenAreaPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_still.isNull())
        painter.drawImage(rect(), m_still);
    // The still dimmed but for the rectangle being dragged.
    const QRectF band = m_dragging ? QRectF(m_from, m_to).normalized() : QRectF();
    // QPainterPath fills by the odd-even rule unless told otherwise, so the second rectangle
    // becomes a hole: a point inside both outlines is crossed twice and stays undimmed.
    QPainterPath dim;
    dim.addRect(rect());
    if (!band.isEmpty())
        dim.addRect(band);
    painter.fillPath(dim, QColor(0, 0, 0, 96));
    if (!m_hint.isEmpty()) {
        // On a plate of its own: readable over a light screen as over a dark
        // one.
        const QFontMetrics metrics = painter.fontMetrics();
        const int margin = metrics.height() / 2;
        // The text is measured with the same word wrap that draws it below, so the plate grows
        // downwards with the number of lines.
        QRect plate = metrics.boundingRect(rect().adjusted(20, 0, -20, 0),
                                           Qt::AlignHCenter | Qt::TextWordWrap, m_hint);
        plate.moveTop(20);
        plate.adjust(-margin, -margin, margin, margin);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 200));
        painter.drawRoundedRect(plate, margin, margin);
        painter.setPen(Qt::white);
        painter.drawText(plate, Qt::AlignCenter | Qt::TextWordWrap, m_hint);
    }
    if (!band.isEmpty()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(band);
    }
}

void CScreenAreaPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        reject();
        return;
    }
    if (event->button() != Qt::LeftButton || PickOnPress(*event))
        return;
    m_dragging = true;
    m_from = m_to = event->position();
    update();
}

void CScreenAreaPicker::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    m_to = event->position();
    update();
}

void CScreenAreaPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    // Ended before PickDragged runs, so a refused rectangle leaves no band on the still.
    m_dragging = false;
    m_to = event->position();
    update();
    // A rectangle the picker does not keep leaves it open: the user may
    // drag again.
    PickDragged(m_from, m_to);
}
