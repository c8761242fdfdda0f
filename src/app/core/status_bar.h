// The main frame's status bar: five panes (message, canvas zoom, CAP, NUM,
// SCRL) and the progress bar that long operations show in the message pane.
// CAP, NUM and SCRL each show while their lock key is on; where the lock
// keys cannot be read (off X11) they stay empty.
#pragma once

#include "app/core/x11_keyboard.h"

#include <QStatusBar>

#include <optional>

class QLabel;
class QProgressBar;

class CCanvasStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit CCanvasStatusBar(QWidget* parent = nullptr);

    // Pane 0: mouse position, figure bounds, "Play objects!" and the like.
    void SetStatusText(const QString& text);
    QString StatusText() const;
    // "Canvas Zoom ( %d%% )" with the zoom x 100 rounded half up.
    void ShowCanvasZoom(float zoom);
    QString ZoomText() const;
    // 0..n; a position of 0 or less hides the bar and shows the message
    // pane again.
    void SetProgressRange(int n);
    void SetProgressPos(int n);
    QProgressBar* Progress() const { return m_progress; }
    static constexpr int kPaneCount = 5;
    QLabel* Pane(int index) const;
    // The lock panes for the keys; none lit for unknown keys.
    void ShowLockKeys(const std::optional<CLockKeys>& keys);

private:
    QLabel* m_panes[kPaneCount];
    QProgressBar* m_progress;
};

// The zoom pane's text for a zoom.
QString CanvasZoomText(float zoom);
