/*
 * Lets the user choose a part of the screen, grabs it as opaque pictures and feeds them to a
 * recorder on a timer. RunCommand asks for the source, shows a CCaptureAreaPicker unless the whole
 * desktop is wanted, and gives Start a CQtScreenSource. Start sets the recorder, the timer and the
 * Stop controls going, and Tick then moves the pictures through m_recorder. The button, F9 and the
 * tray menu lead back to Stop, which halts the timer and the recorder before it drops the source
 * they draw on.
 */
#include "app/capture/screen_recording.h"

#include "app/capture/capture_source_dlg.h"
#include "app/core/app_context.h"
#include "app/core/app_window.h"
#include "app/core/window_title.h"
#include "foundation/io/report.h"

#include <xcb/xcb.h>

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const char kRecordingName[] = "ScreenRecording";
// The shortest wait before the first picture, in milliseconds. Start takes the larger of this and
// the interval: 4 hundredths of a second still wait 300 ms, 50 hundredths wait 500 ms.
constexpr int kFirstPictureDelayMs = 300;

// The window of the X server's root that holds window (itself when it is
// one); 0 when it cannot be told.
xcb_window_t TopLevelOf(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    // Climbs from parent to parent until the parent is the root. The root itself has parent 0, so
    // starting from it ends the loop with 0, and the depth limit bounds the number of round trips
    // to the server.
    for (int depth = 0; depth < 64 && window != 0; ++depth) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
        // No reply comes when the window has been destroyed in the meantime.
        if (!tree)
            return 0;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

// The topmost viewable window of the root whose rectangle (X pixels)
// passes the test, leaving out the one holding skip.
WId TopWindowWhere(WId skip, const std::function<bool(const QRect&)>& test) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return 0;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // A window manager usually wraps a window in a frame of its own, and the root's children are
    // then the frames. The window to skip is therefore traced up to its frame before it is
    // compared. If that fails the result is 0, which matches no child, and nothing is left out.
    const xcb_window_t skipped = skip ? TopLevelOf(connection, root, xcb_window_t(skip)) : 0;
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    if (!tree)
        return 0;
    // This points into the reply itself, so tree must not be freed until the loop is done.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    WId found = 0;
    // Children come bottom first.
    for (int i = count - 1; i >= 0 && found == 0; --i) {
        const xcb_window_t child = children[i];
        if (child == skipped)
            continue;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, child), nullptr);
        // An input-only window can be mapped and yet shows nothing, so it must not hide the
        // visible window beneath it. The reply is null when the child vanished after the list was
        // read; such a child is passed over.
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
                              attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
        std::free(attributes);
        if (!viewable)
            continue;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, child), nullptr);
        // For a child of the root, x and y are relative to the root, so the rectangle is in the
        // same X pixels the test expects.
        if (geometry && test(QRect(geometry->x, geometry->y, geometry->width, geometry->height)))
            found = child;
        std::free(geometry);
    }
    std::free(tree);
    return found;
}

// The topmost viewable window of the root under the point (X pixels),
// leaving out the one holding skip.
WId TopWindowAt(const QPoint& point, WId skip) {
    return TopWindowWhere(skip, [&point](const QRect& window) { return window.contains(point); });
}

QIcon RecordIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 0, 0), 1));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

} // namespace

void GrabbedPictureToArgb(const QImage& grabbed, CArgbImage& picture) {
    const QImage image = grabbed.convertToFormat(QImage::Format_ARGB32);
    // Allocation may fail for a large screen; the picture then has no pixels and the copy is left
    // out.
    picture.Allocate(RECT{0, 0, image.width(), image.height()});
    if (!picture.HasPixels())
        return;
    // Copied row by row because the two images may pad their rows differently. Setting the top
    // byte makes a pixel opaque and leaves its colour alone: 0x00336699 becomes 0xFF336699.
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        uint32_t* out = picture.Row(y);
        // The screen has no transparency.
        for (int x = 0; x < image.width(); ++x)
            out[x] = row[x] | 0xFF000000u;
    }
}

QString ScreenCaptureUnavailableReason() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") && QGuiApplication::primaryScreen())
        return {};
    return QStringLiteral("Recording the screen is not available here: the screen can only be "
                          "grabbed on an X11 desktop, and this one runs \"%1\".")
        .arg(platform);
}

CQtScreenSource::CQtScreenSource(QScreen* screen, const QRect& region, WId window)
    : m_screen(screen), m_region(region), m_window(window) {}

bool CQtScreenSource::Grab(CArgbImage& picture) {
    // The QPointer turns null when the screen is unplugged during a recording, so a later grab
    // fails here and does not touch a deleted screen.
    if (!m_screen)
        return false;
    QPixmap grabbed;
    // A window id takes precedence; m_region is then not looked at.
    if (m_window != 0) {
        grabbed = m_screen->grabWindow(m_window);
    } else {
        // The region is in global pixels, while grabWindow(0) counts from the screen's own corner.
        // On a screen that begins at x = 1920, a region at x = 2000 is grabbed from x = 80.
        const QRect local = m_region.translated(-m_screen->geometry().topLeft());
        grabbed = m_screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
    }
    if (grabbed.isNull() || grabbed.width() < 1 || grabbed.height() < 1)
        return false;
    GrabbedPictureToArgb(grabbed.toImage(), picture);
    return true;
}

// ------------------------------------------------------------- the picker

namespace {

QImage StillOf(QScreen* screen) {
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

const char kCancelHint[] = "Esc or a right click cancels.";

QString PickerHint(CaptureSourceKind kind, CapturePurpose purpose) {
    const QString what =
        purpose == CapturePurpose::Still ? QStringLiteral("capture") : QStringLiteral("record");
    return (kind == CaptureSourceKind::Window ? QStringLiteral("Click the window to %1. %2")
                                              : QStringLiteral("Drag over the region to %1. %2"))
        .arg(what, QLatin1String(kCancelHint));
}

} // namespace

// The still is taken while the base class is being constructed, before this dialog can be on the
// screen, so the picker does not appear in its own picture.
CCaptureAreaPicker::CCaptureAreaPicker(CaptureSourceKind kind, QScreen* screen,
                                       CapturePurpose purpose)
    : CScreenAreaPicker(StillOf(screen), PickerHint(kind, purpose)), m_kind(kind),
      m_purpose(purpose), m_screen(screen) {
    setObjectName(QStringLiteral("CaptureAreaPicker"));
    if (m_screen)
        setGeometry(m_screen->geometry());
}

void CCaptureAreaPicker::PickRegion(const QRect& global) {
    const QRect screen = m_screen ? m_screen->geometry() : global;
    // A drag may run in either direction and leave the screen, so it is put in order and clipped
    // first. QRect counts both corner pixels, so a press and release on one spot gives a width of
    // 1 and is refused below; the picker then stays open for another drag.
    const QRect region = global.normalized() & screen;
    if (region.width() < 2 || region.height() < 2)
        return;
    m_region = region;
    // A pick sets one of m_region and m_window and clears the other, since CQtScreenSource tells
    // the two cases apart by a window id of 0.
    m_window = 0;
    accept();
}

void CCaptureAreaPicker::PickWindowAt(const QPoint& global) {
    // The X server's geometry is in device pixels, the mouse position in Qt's scaled ones. With a
    // ratio of 2, the point (100, 50) is looked up as (200, 100).
    const qreal ratio = m_screen ? m_screen->devicePixelRatio() : 1.0;
    const QPoint native(int(global.x() * ratio), int(global.y() * ratio));
    // The picker lies over the whole screen and would otherwise be the topmost window under every
    // click. winId would create a native window for a picker that has none, hence the check that
    // it is visible.
    const WId window = TopWindowAt(native, isVisible() ? winId() : 0);
    if (window == 0) {
        // A miss changes the hint and leaves the dialog open, so the user can click again.
        SetHint(QStringLiteral("There is no window there: click a window to %1. %2")
                    .arg(m_purpose == CapturePurpose::Still ? QStringLiteral("capture")
                                                            : QStringLiteral("record"),
                         QLatin1String(kCancelHint)));
        return;
    }
    m_window = window;
    m_region = QRect();
    accept();
}

// In window mode the press is used up even when it found no window, so no drag can begin.
bool CCaptureAreaPicker::PickOnPress(const QMouseEvent& event) {
    if (m_kind != CaptureSourceKind::Window)
        return false;
    PickWindowAt(event.globalPosition().toPoint());
    return true;
}

void CCaptureAreaPicker::PickDragged(const QPointF& from, const QPointF& to) {
    PickRegion(QRect(mapToGlobal(from.toPoint()), mapToGlobal(to.toPoint())));
}

void CCaptureAreaPicker::showEvent(QShowEvent* event) {
    CScreenAreaPicker::showEvent(event);
    // With the program's windows out of the way there may be nothing left
    // to click but the still itself.
    if (m_kind == CaptureSourceKind::Window &&
        TopWindowWhere(winId(), [](const QRect&) { return true; }) == 0)
        SetHint(
            QStringLiteral("There is no other window to pick. %1").arg(QLatin1String(kCancelHint)));
}

// ---------------------------------------------------------- the recording

CScreenRecording::CScreenRecording(IAppWindow& window, std::function<int64_t()> clock)
    : QObject(window.Window()), m_window(window), m_recorder(window.Scene(), std::move(clock)) {
    // Of finds the recording among the window's children by this name.
    setObjectName(QString::fromLatin1(kRecordingName));
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Start sets a longer delay for the first picture; from the first timeout on the regular
        // pace applies. The interval is in hundredths of a second, so 3 becomes 30 ms.
        m_timer.setInterval(m_recorder.GetInterval() * 10);
        Tick();
    });
}

CScreenRecording::~CScreenRecording() {
    if (IsRecording())
        Stop();
    HideControls();
}

CScreenRecording& CScreenRecording::Of(IAppWindow& window) {
    // The recording is a child of the main window, which deletes it, and it lives on between
    // commands, so the last source kind and interval are there for the next dialog. The class does
    // not declare Q_OBJECT, which qobject_cast would need, hence dynamic_cast.
    for (QObject* child : window.Window()->children())
        if (child->objectName() == QLatin1String(kRecordingName))
            if (auto* recording = dynamic_cast<CScreenRecording*>(child))
                return *recording;
    return *new CScreenRecording(window);
}

void CScreenRecording::RunCommand() {
    // The same command starts and stops: while a recording runs it ends it and shows no dialog.
    if (IsRecording()) {
        Stop();
        return;
    }
    const QString unavailable = ScreenCaptureUnavailableReason();
    if (!unavailable.isEmpty()) {
        ReportMessage(unavailable.toStdString(), ReportKind::Information);
        return;
    }
    CAppContext& context = m_window.Context();
    CCaptureSourceDlg dialog(m_window.Window());
    dialog.SetSource(m_kind);
    dialog.SetInterval(m_interval);
    if (context.RunModal(dialog) != QDialog::Accepted)
        return;
    // Kept as soon as the dialog is accepted, so the choice is remembered even if the picker is
    // then cancelled.
    m_kind = dialog.GetSource();
    m_interval = dialog.GetInterval();
    QScreen* screen = m_window.Window()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    std::unique_ptr<CQtScreenSource> source;
    if (m_kind == CaptureSourceKind::Desktop) {
        source = std::make_unique<CQtScreenSource>(screen, screen->geometry());
    } else {
        CCaptureAreaPicker picker(m_kind, screen, CapturePurpose::Recording);
        if (context.RunModal(picker) != QDialog::Accepted)
            return;
        // Both results are passed on as they are: a picked region comes with window 0, a picked
        // window with an empty region.
        source = std::make_unique<CQtScreenSource>(screen, picker.Region(), picker.PickedWindow());
    }
    Start(std::move(source), m_interval);
}

bool CScreenRecording::Start(std::unique_ptr<IScreenFrameSource> source, int interval) {
    if (IsRecording() || !source)
        return false;
    // The recorder is given a reference, so the source must be owned here before it starts.
    m_source = std::move(source);
    m_recorder.SetInterval(interval);
    if (!m_recorder.Start(*m_source))
        return false;
    // The first picture waits for the picker to leave the screen and the
    // windows under it to paint again.
    m_timer.start(std::max(kFirstPictureDelayMs, m_recorder.GetInterval() * 10));
    QWidget* main = m_window.Window();
    // Records whether this recording minimised the main window. One the user had minimised already
    // is not brought back by Stop.
    m_mainWasMinimised = false;
    if (main->isVisible() && !main->isMinimized()) {
        // Out of the way of what is recorded.
        main->showMinimized();
        m_mainWasMinimised = true;
    }
    ShowControls();
    return true;
}

void CScreenRecording::Tick() {
    if (!IsRecording())
        return;
    m_recorder.Capture();
    m_recorder.ConsumeFrame();
}

// Gives the number the recorder reports as added, and 0 when nothing was running. Several controls
// lead here, so a second call must do nothing. The timer goes first, so that no beat comes in
// while the recorder finishes, and the source is released only after the recorder has stopped.
int CScreenRecording::Stop() {
    if (!IsRecording())
        return 0;
    m_timer.stop();
    const int added = m_recorder.Stop();
    m_source.reset();
    HideControls();
    if (m_mainWasMinimised) {
        m_window.Window()->showNormal();
        m_window.Window()->activateWindow();
        m_mainWasMinimised = false;
    }
    m_window.UpdateFrame();
    return added;
}

void CScreenRecording::ShowControls() {
    // Made without a parent, since a child of the main window could be minimised along with it.
    // Closing it deletes it, and m_stopControl, a QPointer, then turns null by itself.
    auto* control = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    control->setAttribute(Qt::WA_DeleteOnClose);
    control->setObjectName(QStringLiteral("RecordingStopControl"));
    control->setWindowTitle(QStringLiteral("Quorvane - Record Dynamic Screen"));
    auto* layout = new QVBoxLayout(control);
    auto* stop = new QPushButton(RecordIcon(), QStringLiteral("Stop Capture"), control);
    stop->setObjectName(QStringLiteral("StopCapture"));
    layout->addWidget(stop);
    // F9 for the whole desktop while recording; the control's own key
    // where another program holds it.
    auto* stopKey = new CDesktopKeyGrab(kKeysymF9, this);
    // Only a grab that succeeded is kept; a null m_stopKey is how HoldsStopKey and the note below
    // know that F9 works just with the control focused.
    if (stopKey->IsHeld()) {
        connect(stopKey, &CDesktopKeyGrab::pressed, this, [this] { Stop(); });
        m_stopKey = stopKey;
    } else {
        delete stopKey;
    }
    auto* note = new QLabel(m_stopKey ? QStringLiteral("F9 stops the recording, whichever "
                                                       "program has the focus.")
                                      : QStringLiteral("F9 stops the recording while this "
                                                       "window has the focus: another program "
                                                       "holds the key."),
                            control);
    note->setWordWrap(true);
    layout->addWidget(note);
    connect(stop, &QPushButton::clicked, this, [this] { Stop(); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F9), control);
    connect(shortcut, &QShortcut::activated, this, [this] { Stop(); });
    KeepTitleWhole(*control);
    control->adjustSize();
    if (QScreen* screen = m_window.Window()->screen()) {
        const QRect area = screen->availableGeometry();
        // Top right corner with a gap of 16 pixels: with a right edge at 1919 and a control 200
        // wide, x is 1703.
        control->move(area.right() - control->width() - 16, area.top() + 16);
    }
    control->show();
    m_stopControl = control;

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        auto* tray = new QSystemTrayIcon(RecordIcon(), this);
        tray->setToolTip(QStringLiteral("Quorvane - Record Dynamic Screen"));
        // The menu belongs to the control and goes with it; the tray icon belongs to the recording
        // and is deleted in HideControls.
        auto* menu = new QMenu(control);
        QAction* start = menu->addAction(QStringLiteral("Start Capture\tF9"));
        // The menu exists only while a recording runs, when there is nothing to start.
        start->setEnabled(false);
        menu->addAction(QStringLiteral("Stop Capture\tF9"), this, [this] { Stop(); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Select Capture Source"), this, [this] {
            // Must come first: RunCommand on a running recording would merely stop it and show no
            // source dialog.
            Stop();
            RunCommand();
        });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Return Main Application"), this, [this] { Stop(); });
        menu->setDefaultAction(start);
        tray->setContextMenu(menu);
        tray->show();
        m_tray = tray;
    }
}

// Deleting the key or the tray icon also clears its QPointer, so parts that were not made, or are
// gone already, are passed over.
void CScreenRecording::HideControls() {
    // The key goes back to the desktop with the recording's end.
    delete m_stopKey;
    if (m_tray) {
        m_tray->hide();
        delete m_tray;
    }
    if (m_stopControl)
        m_stopControl->close();
}
