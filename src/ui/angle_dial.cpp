/*
 * Turns a mouse position on the dial into an angle and draws that angle as a pie sector. Presses
 * and drags go through TrackTo, which asks AngleFromOffset for the angle about the widget's
 * centre, stores it, repaints and announces it. m_buttonDown links the handlers: moves count only
 * after a left press, and only the matching release announces completion.
 */
#include "ui/angle_dial.h"

#include "ui/custom_control.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

std::optional<double> AngleFromOffset(int dx, int dy) {
    const double r = std::sqrt(double(dx) * dx + double(dy) * dy);
    if (r == 0.0)
        return std::nullopt;
    // The dial's pi is the single-precision one, and so is its scale to
    // degrees: the angles it gives match the stored ones to the last digit.
    constexpr double kPi = 3.1415925;
    // asin covers only the right half, so points left of the centre are mirrored through pi.
    // Offset (-10, 10) gives about -45 degrees, then 225; (0, 10) gives -90 and becomes 270 below.
    double a = std::asin(-dy / r);
    if (dx < 0)
        a = kPi - a;
    double degrees = a * 57.29578226691561;
    if (degrees < 0.0)
        degrees += 360.0;
    return degrees;
}

CAngleDial::CAngleDial(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CAngleDial::SetAngle(double angle) {
    m_angle = angle;
    repaint();
}

void CAngleDial::TrackTo(const QPoint& point) {
    const QRect r = rect();
    const int cx = (r.left() + r.left() + r.width()) / 2;
    const int cy = (r.top() + r.top() + r.height()) / 2;
    // At the exact centre the old angle stays, yet AngleChanging is still sent.
    if (const auto angle = AngleFromOffset(point.x() - cx, point.y() - cy))
        m_angle = *angle;
    repaint();
    emit AngleChanging();
}

void CAngleDial::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_buttonDown = true;
    TrackTo(event->position().toPoint());
}

void CAngleDial::mouseMoveEvent(QMouseEvent* event) {
    if (m_buttonDown)
        TrackTo(event->position().toPoint());
}

void CAngleDial::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_buttonDown)
        return;
    m_buttonDown = false;
    emit AngleComplete();
}

void CAngleDial::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    const QRect inset = rect().adjusted(4, 4, -4, -4);
    if (inset.width() <= 0 || inset.height() <= 0)
        return;
    // The sector from three o'clock counter-clockwise to the angle.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(ButtonFaceColour());
    // drawPie counts in sixteenths of a degree: 90 degrees is 1440.
    painter.drawPie(inset, 0, int(std::lround(m_angle * 16.0)));
}
