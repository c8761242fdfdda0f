#include "ui/histogram_ctrl.h"

#include "foundation/raster/argb_image.h"

#include <QImage>
#include <QPainter>

CHistogramCtrl::CHistogramCtrl(QWidget* parent, int id, uint32_t style, const QString& text)
    : CCustomControl(parent, id, style, text) {}

void CHistogramCtrl::SetImage(const CArgbImage& picture) {
    if (picture.rect.left == picture.rect.right)
        m_histogram.reset();
    else
        m_histogram = ComputeGreyHistogram(picture);
    update();
}

void CHistogramCtrl::paintEvent(QPaintEvent*) {
    // Without a picture nothing is drawn: what is behind shows through.
    if (!m_histogram)
        return;
    // A one-pixel frame inset at the sides, the bars inside it: a frame
    // drawn over the bars would hide the black and the white level.
    const QRect frame(QPoint(kInset, 0), QPoint(width() - 1 - kInset, height() - 1));
    const QRect inside = frame.adjusted(1, 1, -1, -1);
    if (inside.width() <= 0 || inside.height() <= 0)
        return;
    // The bars are drawn one pixel wide on a 256-pixel picture and then
    // stretched, so that every level keeps a column whatever the width.
    const int h = inside.height();
    QImage bars(256, h, QImage::Format_RGB32);
    bars.fill(ButtonFaceColour());
    {
        QPainter painter(&bars);
        for (int level = 0; level < 256; ++level) {
            const int bar = m_histogram->BarHeight(level, h);
            if (bar > 0)
                painter.fillRect(level, h - bar, 1, bar, Qt::black);
        }
    }
    QPainter painter(this);
    painter.drawImage(inside, bars);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}
