#include "app/commands/screen_capture.h"

#include "app/capture/screen_recording.h"
#include "foundation/raster/argb_image.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

const char* const kScreenGrabUnavailableText =
    "This desktop does not let programs read the screen (it needs an X11 session): nothing was "
    "captured.";

bool CanGrabScreen() {
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           QGuiApplication::primaryScreen() != nullptr;
}

QImage GrabDesktop() {
    if (!CanGrabScreen())
        return {};
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 is the root window: every screen of the desktop.
    const QRect desktop = screen->virtualGeometry();
    return screen
        ->grabWindow(0, desktop.x() - screen->geometry().x(), desktop.y() - screen->geometry().y(),
                     desktop.width(), desktop.height())
        .toImage();
}

bool AddCapturedPicture(CSceneManager& scene, const QImage& picture) {
    if (picture.isNull())
        return false;
    CArgbImage pixels;
    GrabbedPictureToArgb(picture, pixels);
    if (!pixels.HasPixels())
        return false;
    return CreatePainterFromBitmap(scene, pixels, true, nullptr, 0) != nullptr;
}

CRegionPicker::CRegionPicker(QImage desktop, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_desktop(std::move(desktop)) {
    setWindowTitle(QStringLiteral("Drag the region to capture"));
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    resize(m_desktop.deviceIndependentSize().toSize());
}

QImage CRegionPicker::SelectedPicture() const {
    return m_selected.isEmpty() ? QImage() : m_desktop.copy(m_selected);
}

QPoint CRegionPicker::ToPicture(const QPointF& point) const {
    if (width() <= 0 || height() <= 0)
        return {};
    const double sx = double(m_desktop.width()) / width();
    const double sy = double(m_desktop.height()) / height();
    return QPoint(std::clamp(int(point.x() * sx), 0, m_desktop.width()),
                  std::clamp(int(point.y() * sy), 0, m_desktop.height()));
}

void CRegionPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), m_desktop);
    // The desktop dimmed but for the region being dragged.
    const double sx = m_desktop.width() > 0 ? double(width()) / m_desktop.width() : 1.0;
    const double sy = m_desktop.height() > 0 ? double(height()) / m_desktop.height() : 1.0;
    const QRectF shown(m_dragged.x() * sx, m_dragged.y() * sy, m_dragged.width() * sx,
                       m_dragged.height() * sy);
    QPainterPath dim;
    dim.addRect(rect());
    if (!m_dragged.isEmpty())
        dim.addRect(shown);
    painter.fillPath(dim, QColor(0, 0, 0, 96));
    if (!m_dragged.isEmpty()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.drawRect(shown);
    }
}

void CRegionPicker::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        reject();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_dragging = true;
    m_anchor = ToPicture(event->position());
    m_dragged = QRect();
    update();
}

void CRegionPicker::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const QPoint at = ToPicture(event->position());
    m_dragged =
        QRect(QPoint(std::min(m_anchor.x(), at.x()), std::min(m_anchor.y(), at.y())),
              QPoint(std::max(m_anchor.x(), at.x()) - 1, std::max(m_anchor.y(), at.y()) - 1));
    update();
}

void CRegionPicker::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    mouseMoveEvent(event);
    m_dragging = false;
    // A click without a drag keeps nothing: the user may drag again.
    if (m_dragged.width() < 1 || m_dragged.height() < 1)
        return;
    m_selected = m_dragged;
    accept();
}
