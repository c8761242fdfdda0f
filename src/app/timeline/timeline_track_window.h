// The right-hand part of the timeline: each figure's life span as a bar,
// each attribute's key frames as small squares, the time ruler along the
// bottom and the current-time marker across the rows. The mouse goes to
// the track drag session (scene/timeline_track_session.h); this window
// draws, runs the rubber band and the context menu, and tells the others.
#pragma once

#include "scene/scene_observer.h"
#include "scene/timeline_track_session.h"

#include <QWidget>

#include <functional>

class IClipboard;
class QMenu;
class QRubberBand;

// Command ids of the track window's context menu.
enum TimelineTrackCommand : int {
    kCmdCutSelectedToLength = 32789,
    kCmdCutAllToLength = 32790,
    kCmdStretchSelectedToLength = 32791,
    kCmdStretchAllToLength = 32792,
    kCmdJoinSelected = 32793,
    kCmdDeleteKeys = 32864,
    kCmdCopyKeys = 32901,
    kCmdCutKeys = 32902,
    kCmdPasteKeys = 32903,
};

class CTimelineTrackWnd : public QWidget, public CSceneObserver {
    Q_OBJECT

public:
    // The time ruler's band along the bottom, drawn over the rows.
    static constexpr int kRulerHeight = 21;

    CTimelineTrackWnd(CTimelineTree& tree, CKeyFrameSelection& selection, IClipboard& clipboard,
                      QWidget* parent = nullptr);

    CTimelineTrackSession& Session() { return m_session; }
    void SetScale(int scale);
    int GetScale() const { return m_session.GetScale(); }
    void SetVerticalOffset(int offset);
    // How the rows are laid out before a hit test or a drawing: the label
    // column places them.
    void SetLayoutRows(std::function<void()> layout) { m_layoutRows = std::move(layout); }
    void OnSceneUpdate() override;
    // A drag in progress ends where it got to (a command is about to run).
    void EndDrag();

    // The context menu's commands; false when the command is greyed.
    bool IsCommandEnabled(int id);
    void RunCommand(int id);
    // Copy, Cut and Paste of the application while the timeline has the
    // focus.
    void CopyKeys(bool cut);
    void PasteKeys();
    QMenu* BuildContextMenu(QWidget* parent);

signals:
    // The horizontal scroll moved (panning).
    void scrolled(int offset);
    // The current frame moved (marker drag, key or span release).
    void frameChanged(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Apply(uint32_t effect);
    void LayoutRows();
    void DrawSpanBar(class QPainter& p, const CTCItem& row, int a, int b, bool root);
    void DrawRuler(class QPainter& p);

    CTimelineTree& m_tree;
    CKeyFrameSelection& m_selection;
    IClipboard& m_clipboard;
    CTimelineTrackSession m_session;
    int m_verticalOffset = 0;
    QRubberBand* m_rubberBand = nullptr;
    QPoint m_rubberOrigin;
    std::function<void()> m_layoutRows;
};
