// What the package player shows: the frames of the animation on the
// optional background picture with the message below, and the frameless
// window that carries them across the screen.
#pragma once

#include "media/package_file.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>

// The window's size: the attributes' width and height in the custom
// dimension mode, else the background picture's (the animation's without
// one).
QSize PackageWindowSize(const CAnimationPackage& package);
// Frame number (0 to frames - 1) as the window shows it: the background
// picture with its transparent colour left out, the animation over it
// (stretched to the window in the custom dimension mode, else centred at
// its own size) and the message at the bottom.
QImage ComposePackageFrame(const CAnimationPackage& package, int frame);
// The top left corner of a window of size at the named position (an index
// of kPackagePositionNames) on the screen area; random picks a corner
// anywhere for "Random".
QPoint PackageWindowPosition(int position, QSize size, const QRect& screen, double randomX,
                             double randomY);

// The package's sound as the window drives it.
class CPackageSound {
public:
    virtual ~CPackageSound() = default;
    // Plays from the sound's start, also when it is already playing.
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// The package's sound on the media player; null when the package has none
// or there is no sound output device to play it into.
std::unique_ptr<CPackageSound> MakePackageSound(const CAnimationPackage& package);

class CPackageWindow : public QWidget {
public:
    // sound may be null: the animation then plays silently.
    CPackageWindow(CAnimationPackage package, std::unique_ptr<CPackageSound> sound);
    ~CPackageWindow() override;

    // One wake of the timer: the next frame, or the window closes when its
    // loops are done.
    void Step();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CAnimationPackage m_package;
    CPackagePlayback m_playback;
    QImage m_picture;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPoint m_start;
    QPoint m_end;
    std::unique_ptr<CPackageSound> m_sound;
};
