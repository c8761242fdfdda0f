/*
 * Turns a loaded animation package into pictures and a travelling frameless window.
 * ComposePackageFrame makes one finished picture of a frame and its message, both for the window
 * and for a caller without one, such as the frame dump. The window's constructor places it,
 * composes frame 0 and starts a single-shot timer; each Step then advances the playback, moves the
 * window, composes the next picture and arms the timer again. Painting just copies the stored
 * picture. When the loops end, or on a click or Escape, close() leads to closeEvent, which stops
 * the timer and the sound before the window deletes itself.
 */
#include "player/package_view.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>
#include <cstdio>

namespace {

// Red lies in the lowest byte and blue in the third: 0x000080FF gives red 255, green 128, blue 0.
// The top byte is ignored, so the colour is opaque.
QColor FromColorref(uint32_t colour) {
    return QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF));
}

class CMediaPackageSound : public CPackageSound {
public:
    explicit CMediaPackageSound(const CAnimationPackage& package) {
        // setData copies the bytes, so the package may be moved or destroyed afterwards, as main
        // does when it hands it to the window. It has to come before open, since an open QBuffer
        // refuses new data.
        m_buffer.setData(reinterpret_cast<const char*>(package.sound.data()),
                         qsizetype(package.sound.size()));
        m_buffer.open(QIODevice::ReadOnly);
        m_player.setAudioOutput(&m_audio);
        // The name tells the decoder the sound's kind.
        m_player.setSourceDevice(&m_buffer,
                                 QUrl(package.attrib.soundIsWave ? "sound.wav" : "sound.mp3"));
    }

    void Start() override {
        m_player.setPosition(0);
        m_player.play();
    }
    void Stop() override { m_player.stop(); }

private:
    // The player goes first: it reads from the buffer into the output.
    QBuffer m_buffer;
    QAudioOutput m_audio;
    // Members are destroyed in reverse order of declaration, so the player has to stay the last
    // one.
    QMediaPlayer m_player;
};

} // namespace

QSize PackageWindowSize(const CAnimationPackage& package) {
    int width = 0, height = 0;
    PackageWindowSize(package, width, height);
    return QSize(width, height);
}

QImage ComposePackageFrame(const CAnimationPackage& package, int frame) {
    // The pictures are composed by the package's own code, which needs no
    // window system; the message is Qt's text.
    CArgbImage picture = ComposePackagePicture(package, frame);
    const QSize size(picture.Width(), picture.Height());
    QImage canvas(size, QImage::Format_ARGB32);
    // Copied row by row, so neither picture's distance between rows is taken for granted.
    for (int y = 0; y < size.height(); ++y)
        std::copy(picture.Row(y), picture.Row(y) + size.width(),
                  reinterpret_cast<QRgb*>(canvas.scanLine(y)));
    picture.FreePixels();
    QPainter painter(&canvas);
    const QRect whole(QPoint(0, 0), size);
    const CExeAnimAttrib& attrib = package.attrib;
    if (!attrib.message.empty()) {
        QFont font(QString::fromStdString(attrib.fontFace));
        // QFont refuses a pixel size of 0 or less, hence the floor of 1.
        font.setPixelSize(std::max<int>(1, attrib.fontHeight));
        font.setBold(attrib.bold != 0);
        font.setItalic(attrib.italic != 0);
        painter.setFont(font);
        painter.setPen(FromColorref(attrib.textColour));
        painter.drawText(
            whole, Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap,
            QString::fromUtf8(attrib.message.data(), qsizetype(attrib.message.size())));
    }
    return canvas;
}

QPoint PackageWindowPosition(int position, QSize size, const QRect& screen, double randomX,
                             double randomY) {
    const int left = screen.left(), top = screen.top();
    // QRect::right() is the last column inside the area, hence the + 1. On a screen from 0 to 1919
    // a window 400 wide gets right = 1520 and middleX = 760. A window larger than the screen gets
    // right = left, so it starts at the left edge instead of beyond it; the same holds for the
    // height.
    const int right = std::max(left, screen.right() + 1 - size.width());
    const int bottom = std::max(top, screen.bottom() + 1 - size.height());
    const int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
    switch (position) {
    case 0:
        return QPoint(left + int((right - left) * randomX), top + int((bottom - top) * randomY));
    case 1:
        return QPoint(left, middleY);
    case 2:
        return QPoint(right, middleY);
    case 3:
        return QPoint(middleX, top);
    case 4:
        return QPoint(middleX, bottom);
    case 5:
        return QPoint(left, top);
    case 6:
        return QPoint(left, bottom);
    case 7:
        return QPoint(right, top);
    case 8:
        return QPoint(right, bottom);
    default:
        return QPoint(middleX, middleY);
    }
}

std::unique_ptr<CPackageSound> MakePackageSound(const CAnimationPackage& package) {
    if (package.sound.empty())
        return nullptr;
    // Without a device the media player has nothing to play into, and some
    // of its back ends fail hard instead of saying so.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        std::fprintf(stderr, "quorvane-player: no sound output device: the animation plays "
                             "without its sound\n");
        return nullptr;
    }
    return std::make_unique<CMediaPackageSound>(package);
}

// m_playback is built from m_package, not from the parameter, which has been moved from by then;
// m_package therefore has to stay declared before m_playback.
CPackageWindow::CPackageWindow(CAnimationPackage package, std::unique_ptr<CPackageSound> sound)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      m_package(std::move(package)),
      m_playback(int(m_package.frames.size()), m_package.framesPerSecond, m_package.attrib.loopMode,
                 m_package.attrib.loopCount),
      m_sound(std::move(sound)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing deletes the window, so it has to be created with new and not be owned elsewhere.
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size = PackageWindowSize(m_package);
    setFixedSize(size);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRandomGenerator* random = QRandomGenerator::global();
    m_start = PackageWindowPosition(m_package.attrib.startPosition, size, area,
                                    random->generateDouble(), random->generateDouble());
    m_end = PackageWindowPosition(m_package.attrib.endPosition, size, area,
                                  random->generateDouble(), random->generateDouble());
    move(m_start);
    // Composed before the window can be shown, so the first paint already has a picture.
    m_picture = ComposePackageFrame(m_package, 0);
    connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
    // Each Step sets the next wait itself from the time elapsed on m_clock, so a repeating timer
    // would not fit.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_clock.start();
    m_timer.start(int(m_playback.WaitMs(0)));
    if (m_sound)
        m_sound->Start();
}

CPackageWindow::~CPackageWindow() = default;

void CPackageWindow::Step() {
    if (!m_playback.Step()) {
        close();
        return;
    }
    // The window travels from the start to the end during the first loop.
    const int frames = int(m_package.frames.size());
    const int frame = m_playback.Frame();
    if (m_playback.LoopsDone() == 0) {
        // With 5 frames, frame 2 gives t = 0.5 and frame 4 gives 1.0, the end position. A single
        // frame takes 1.0 and so avoids a division by zero.
        const double t = frames > 1 ? double(frame) / (frames - 1) : 1.0;
        move(m_start + (m_end - m_start) * t);
    } else {
        move(m_end);
    }
    // Each loop plays the sound again from its start, as the first did.
    if (frame == 0 && m_sound)
        m_sound->Start();
    m_picture = ComposePackageFrame(m_package, frame);
    update();
    m_timer.start(int(m_playback.WaitMs(m_clock.elapsed())));
}

void CPackageWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode replaces the window's pixels along with their alpha; blending would let an
    // earlier frame show through the transparent parts.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}

void CPackageWindow::mousePressEvent(QMouseEvent*) {
    close();
}

void CPackageWindow::closeEvent(QCloseEvent* event) {
    // No further Step may run once the window is closing.
    m_timer.stop();
    if (m_sound)
        m_sound->Stop();
    QWidget::closeEvent(event);
}

void CPackageWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
