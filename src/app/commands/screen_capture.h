// The Capture menu's screen grabs: the desktop, or a region of it dragged
// out on a still picture of the desktop, each brought in as a new Painter
// figure. A program can read the screen on X11 only; elsewhere (Wayland,
// the offscreen platform) the commands say so and change nothing.
#pragma once

#include "app/capture/screen_area_picker.h"

#include <QImage>
#include <QPoint>
#include <QRect>

class CSceneManager;

// The platform gives a program the screen's pixels.
bool CanGrabScreen();
// The message of a grab the platform refuses.
extern const char* const kScreenGrabUnavailableText;
// The whole desktop, every screen of it; a null image when it cannot be
// read.
QImage GrabDesktop();

// Adds the picture as a new Painter figure on top, opaque, selected alone,
// as one undo step, and tells the observers. False for a null picture.
bool AddCapturedPicture(CSceneManager& scene, const QImage& picture);

// "Region": the desktop's picture over the whole screen; the user drags the
// rectangle to keep, Escape or a right click cancels.
class CRegionPicker : public CScreenAreaPicker {
    Q_OBJECT

public:
    explicit CRegionPicker(QImage desktop, QWidget* parent = nullptr);

    // The dragged rectangle in the picture's pixels; empty until a drag of
    // at least one pixel each way ended.
    QRect SelectedRect() const { return m_selected; }
    // The part of the picture the rectangle keeps.
    QImage SelectedPicture() const;

protected:
    void PickDragged(const QPointF& from, const QPointF& to) override;

private:
    // A widget point in the picture's pixels.
    QPoint ToPicture(const QPointF& point) const;

    QRect m_selected;
};
