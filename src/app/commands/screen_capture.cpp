/*
 * Reads the desktop into a picture, lets the user cut a region out of it and adds a picture to the
 * scene as a Painter. CRegionPicker works on a still image handed to it, so the grab comes before
 * the picker. Its drag is turned from widget points into picture pixels before the cut.
 */
#include "app/commands/screen_capture.h"

#include "app/capture/screen_recording.h"
#include "foundation/raster/argb_image.h"
#include "scene/clipboard.h"
#include "scene/scene_manager.h"

#include <QGuiApplication>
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
    // grabWindow counts from the screen's own corner, so that corner is subtracted: with the
    // primary screen at x 1920 and the desktop starting at 0, the grab starts at -1920.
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
    : CScreenAreaPicker(std::move(desktop),
                        QStringLiteral("Drag over the region to capture. Esc or a right click "
                                       "cancels."),
                        parent) {
    setWindowTitle(QStringLiteral("Drag the region to capture"));
    resize(Still().deviceIndependentSize().toSize());
}

QImage CRegionPicker::SelectedPicture() const {
    // The test is needed because QImage::copy with a null rectangle copies the whole image.
    return m_selected.isEmpty() ? QImage() : Still().copy(m_selected);
}

// Scales by picture size over widget size: in a 1920 wide widget over 3840 pixels, x 100 becomes
// 200. The upper clamp is the full width, not width - 1, because PickDragged takes the far point
// as an exclusive edge.
QPoint CRegionPicker::ToPicture(const QPointF& point) const {
    if (width() <= 0 || height() <= 0)
        return {};
    const double sx = double(Still().width()) / width();
    const double sy = double(Still().height()) / height();
    return QPoint(std::clamp(int(point.x() * sx), 0, Still().width()),
                  std::clamp(int(point.y() * sy), 0, Still().height()));
}

void CRegionPicker::PickDragged(const QPointF& from, const QPointF& to) {
    const QPoint a = ToPicture(from);
    const QPoint b = ToPicture(to);
    // QRect includes its bottom right point, hence the - 1: a drag from x 30 back to x 10 keeps
    // pixels 10 to 29, a width of 20, and a plain click gives width 0.
    const QRect dragged(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                        QPoint(std::max(a.x(), b.x()) - 1, std::max(a.y(), b.y()) - 1));
    // A click without a drag keeps nothing.
    if (dragged.width() < 1 || dragged.height() < 1)
        return;
    m_selected = dragged;
    accept();
}
