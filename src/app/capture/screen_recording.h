// "Record Dynamic Screen" on X11: the screen, one window or a rectangle of
// it is grabbed (QScreen::grabWindow) by a timer on the window thread into
// the recorder's ring, which hands the pictures to the project as it goes.
// While recording, a small Stop control stays on top of every window, and
// a tray icon with the recorder's menu appears where the desktop has a
// tray. F9 is taken from the X server for the recording's length, so it
// stops the recording whichever program has the focus; where another
// program holds F9 already, it stops it while the Stop control has the
// focus.
//
// Where the screen cannot be grabbed (Wayland without a portal, the
// off-screen platform) the command says so and changes nothing.
#pragma once

#include "app/capture/screen_area_picker.h"
#include "app/core/x11_keyboard.h"
#include "media/screen_recorder.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWindow>

#include <cstdint>
#include <functional>
#include <memory>

class IAppWindow;
class QScreen;
class QSystemTrayIcon;

// Empty when the screen can be grabbed here; else the message that says
// why not.
QString ScreenCaptureUnavailableReason();

// A picture read from the screen as opaque pixels (the screen has no
// transparency); left empty when it cannot be held.
void GrabbedPictureToArgb(const QImage& grabbed, CArgbImage& picture);

// A picture of a rectangle of the screen (global, device-independent
// pixels) or of a whole window of the X server.
class CQtScreenSource : public IScreenFrameSource {
public:
    CQtScreenSource(QScreen* screen, const QRect& region, WId window = 0);
    bool Grab(CArgbImage& picture) override;

private:
    QPointer<QScreen> m_screen;
    QRect m_region;
    WId m_window;
};

// What a picked window or region is for; the picker's hint says it.
enum class CapturePurpose { Still, Recording };

// The full-screen picker shown after "Start Select", and by Capture >
// Window: a still of the screen on which the user drags the region, or
// clicks the window, to record or to capture. Esc or a right click
// cancels; the hint at the top says so, and says when a click found no
// window, or when there is none to pick.
class CCaptureAreaPicker : public CScreenAreaPicker {
public:
    CCaptureAreaPicker(CaptureSourceKind kind, QScreen* screen, CapturePurpose purpose);
    CaptureSourceKind Kind() const { return m_kind; }
    // The region picked, in global pixels; the window's for a window.
    QRect Region() const { return m_region; }
    WId PickedWindow() const { return m_window; }
    // What a drag or a click does.
    void PickRegion(const QRect& global);
    void PickWindowAt(const QPoint& global);

protected:
    bool PickOnPress(const QMouseEvent& event) override;
    void PickDragged(const QPointF& from, const QPointF& to) override;
    void showEvent(QShowEvent* event) override;

private:
    CaptureSourceKind m_kind;
    CapturePurpose m_purpose;
    QPointer<QScreen> m_screen;
    QRect m_region;
    WId m_window = 0;
};

// One recording at a time, owned by the main window.
class CScreenRecording : public QObject {
public:
    // clock: the recorder's steady milliseconds (tests give their own).
    CScreenRecording(IAppWindow& window, std::function<int64_t()> clock = SteadyMilliseconds);
    ~CScreenRecording() override;

    // The recording of the window, made on first use.
    static CScreenRecording& Of(IAppWindow& window);

    // The command: the source dialog, the picker, then recording.
    void RunCommand();
    // Starts recording the source every interval hundredths of a second.
    bool Start(std::unique_ptr<IScreenFrameSource> source, int interval);
    // Ends the recording; its figures become one undo step.
    int Stop();
    bool IsRecording() const { return !m_recorder.IsStopped(); }
    // One beat of the timer: a picture into the ring, the oldest out to
    // the project.
    void Tick();
    QWidget* StopControl() const { return m_stopControl; }
    // Whether F9 reaches the recording from every program.
    bool HoldsStopKey() const { return m_stopKey != nullptr; }
    CScreenRecorder& Recorder() { return m_recorder; }

private:
    void ShowControls();
    void HideControls();

    IAppWindow& m_window;
    CScreenRecorder m_recorder;
    std::unique_ptr<IScreenFrameSource> m_source;
    QTimer m_timer;
    QPointer<QWidget> m_stopControl;
    QPointer<QSystemTrayIcon> m_tray;
    QPointer<CDesktopKeyGrab> m_stopKey;
    CaptureSourceKind m_kind = CaptureSourceKind::Region;
    int m_interval = 1;
    bool m_mainWasMinimised = false;
};
