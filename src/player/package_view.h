// What the package player shows: the frames of the animation on the
// optional background picture with the message below, and the frameless
// window that carries them across the screen.
#pragma once

#include "media/package_file.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>

class QMediaPlayer;
class QAudioOutput;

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

class CPackageWindow : public QWidget {
public:
    explicit CPackageWindow(CAnimationPackage package);
    ~CPackageWindow() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Step();
    void StartSound();

    CAnimationPackage m_package;
    CPackagePlayback m_playback;
    QImage m_picture;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPoint m_start;
    QPoint m_end;
    QBuffer m_soundBuffer;
    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_audio;
};
