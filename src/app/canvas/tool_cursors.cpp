#include "app/canvas/tool_cursors.h"

#include "ui/program_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {

// A clear square pixmap, side logical pixels at the ratio.
QPixmap ClearPixmap(int side, qreal ratio) {
    const int pixels = std::max(1, int(std::ceil(side * ratio)));
    QPixmap pixmap(pixels, pixels);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Black over a white halo, so that the shape shows on any colour.
void StrokeTwice(QPainter& painter, const QPainterPath& path, const QBrush& fill = Qt::NoBrush) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setBrush(fill);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

// Four arms around an open centre.
QPainterPath CrossArms(QPointF centre, qreal reach, qreal gap) {
    QPainterPath path;
    for (QPointF d : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
        path.moveTo(centre + d * gap);
        path.lineTo(centre + d * reach);
    }
    return path;
}

QCursor Crosshair(qreal ratio) {
    constexpr int kSide = 23;
    QPixmap pixmap = ClearPixmap(kSide, ratio);
    {
        QPainter painter(&pixmap);
        painter.translate(0.5, 0.5);
        StrokeTwice(painter, CrossArms(QPointF(11, 11), 10, 3));
    }
    return QCursor(pixmap, 11, 11);
}

// A circle of the dab's width with a small cross at its centre.
QCursor DabOutline(float width, qreal ratio) {
    const qreal diameter = width / ratio;
    const int side = int(std::ceil(diameter)) + 5;
    QPixmap pixmap = ClearPixmap(side, ratio);
    const QPointF centre(side / 2.0, side / 2.0);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(centre, diameter / 2, diameter / 2);
        StrokeTwice(painter, circle);
        StrokeTwice(painter, CrossArms(centre, 3, 0));
    }
    return QCursor(pixmap, int(centre.x()), int(centre.y()));
}

// A pipette lying from its tip at the lower left to its bulb at the upper
// right; the tip picks.
QCursor Eyedropper(qreal ratio) {
    constexpr int kSide = 24;
    QPixmap pixmap = ClearPixmap(kSide, ratio);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(2, 21);
        painter.rotate(-45);
        // Along the x axis from the tip.
        const QPainterPath tip = ClosedPath({{0, 0}, {6, -1.5}, {6, 1.5}});
        QPainterPath tube;
        tube.addRect(QRectF(6, -2.5, 14, 5));
        QPainterPath collar;
        collar.addRect(QRectF(19, -4, 3, 8));
        QPainterPath bulb;
        bulb.addRoundedRect(QRectF(22, -3.5, 5, 7), 2.5, 2.5);
        StrokeTwice(painter, tip, Qt::black);
        StrokeTwice(painter, tube, Qt::white);
        StrokeTwice(painter, collar, Qt::black);
        StrokeTwice(painter, bulb, Qt::black);
    }
    return QCursor(pixmap, 2, 21);
}

// A tipped paint bucket pouring from its lip at the lower left; the end of
// the drip fills.
QCursor Bucket(qreal ratio) {
    constexpr int kSide = 24;
    QPixmap pixmap = ClearPixmap(kSide, ratio);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drip: from the lip down to the hot spot.
        QPainterPath drip;
        drip.moveTo(4, 10);
        drip.cubicTo(1, 14, 2, 18, 3, 21);
        drip.cubicTo(5, 18, 6, 14, 4, 10);
        StrokeTwice(painter, drip, Qt::black);
        painter.save();
        painter.translate(13, 11);
        painter.rotate(-35);
        const QPainterPath pail = ClosedPath({{-7, -5}, {7, -5}, {5.5, 8}, {-5.5, 8}});
        StrokeTwice(painter, pail, Qt::white);
        QPainterPath paint;
        paint.addEllipse(QPointF(0, -5), 7, 2);
        StrokeTwice(painter, paint, Qt::black);
        QPainterPath handle;
        handle.moveTo(-7, -4);
        handle.cubicTo(-7, -13, 7, -13, 7, -4);
        StrokeTwice(painter, handle);
        painter.restore();
    }
    return QCursor(pixmap, 3, 21);
}

} // namespace

bool IsDrawnCursor(CursorShape shape) {
    return shape == CursorShape::BrushOutline || shape == CursorShape::Crosshair ||
           shape == CursorShape::Eyedropper || shape == CursorShape::Bucket;
}

QCursor DrawnCursor(CursorShape shape, float width, qreal ratio) {
    ratio = ratio > 0 ? ratio : 1;
    switch (shape) {
    case CursorShape::BrushOutline:
        if (std::isfinite(width) && width >= kSmallestDabOutline && width <= kLargestDabOutline)
            return DabOutline(width, ratio);
        return Crosshair(ratio);
    case CursorShape::Eyedropper:
        return Eyedropper(ratio);
    case CursorShape::Bucket:
        return Bucket(ratio);
    default:
        return Crosshair(ratio);
    }
}
