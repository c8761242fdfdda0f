/*
 * Shows and edits one byte of a colour, the one the style word picks at construction. The base
 * class moves the thumb and calls the three OnThumb hooks, which turn the value into channel
 * signals. Values set through SetColour stay silent, so a relayed colour does not come back as a
 * user's change.
 */
#include "ui/channel_slider.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>

namespace {

// A 10 x 5 thumb at the top; the style's 0x2 bit names alpha here, not
// capture mode.
constexpr CSliderThumb kChannelThumb{10, 5, true, false};

// Tested in this order, so with several bits set red wins over green and green over blue; alpha
// needs no test because it is the fallback.
ColourChannel ChannelOfStyle(uint32_t style) {
    if (style & kChannelSliderRed)
        return ColourChannel::Red;
    if (style & kChannelSliderGreen)
        return ColourChannel::Green;
    if (style & kChannelSliderBlue)
        return ColourChannel::Blue;
    return ColourChannel::Alpha;
}

} // namespace

CSliderBarCtrl::CSliderBarCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CSliderCtrlBar(parent, id, style, text, kChannelThumb), m_channel(ChannelOfStyle(style)) {
    SetRange(0, 255);
}

void CSliderBarCtrl::SetColour(uint32_t argb) {
    const QSignalBlocker quiet(this);
    // Alpha, red, green, blue from the top byte down.
    SetValue(int((argb >> (24 - 8 * int(m_channel))) & 0xFF));
}

void CSliderBarCtrl::OnThumbJumped() {
    // A click is a whole change: it reports changing and complete at once.
    emit ChannelChanging(uint8_t(GetValue()), m_channel);
    emit ChannelChanged(uint8_t(GetValue()), m_channel);
}

void CSliderBarCtrl::OnThumbMoved() {
    emit ChannelChanging(uint8_t(GetValue()), m_channel);
}

void CSliderBarCtrl::OnThumbReleased() {
    emit ChannelChanged(uint8_t(GetValue()), m_channel);
}

void CSliderBarCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ButtonFaceColour());
    const QRect thumb = ThumbRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygon{{thumb.left(), thumb.top()},
                                 {thumb.right(), thumb.top()},
                                 {thumb.center().x(), thumb.bottom()}});
    // The strip starts one row below the thumb's height, leaving a gap, and takes the rest of the
    // control.
    const QRect strip(QPoint(0, kChannelThumb.height + 1), QPoint(width() - 1, height() - 1));
    switch (m_channel) {
    case ColourChannel::Alpha: {
        QLinearGradient ramp(strip.topLeft(), strip.topRight());
        ramp.setColorAt(0.0, QColor(32, 32, 32));
        ramp.setColorAt(1.0, QColor(240, 240, 240));
        painter.fillRect(strip, ramp);
        return;
    }
    case ColourChannel::Red:
        painter.fillRect(strip, QColor(255, 0, 0));
        return;
    case ColourChannel::Green:
        painter.fillRect(strip, QColor(0, 255, 0));
        return;
    case ColourChannel::Blue:
        painter.fillRect(strip, QColor(0, 0, 255));
        return;
    }
}
