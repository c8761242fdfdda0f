// The timeline pane below the frame edit bar: the label column and the
// tracks side by side, split by a draggable bar, with one vertical scroll
// bar for both and two zoom buttons. It owns the timeline tree and the
// key-frame selection the two windows share, keeps both scrolled alike,
// remembers the split in the profile and handles the timeline's keys.
#pragma once

#include "scene/key_frame_selection.h"
#include "scene/timeline_tree.h"

#include <QWidget>

#include <memory>

class CSceneManager;
class CTimelineSplitButton;
class CTimelineTrackWnd;
class CTimelineWnd;
class IClipboard;
class QScrollBar;
class QSettings;
class QToolButton;

class CTimelineDlg : public QWidget {
    Q_OBJECT

public:
    CTimelineDlg(CSceneManager& scene, IClipboard& clipboard, QWidget* parent = nullptr);
    ~CTimelineDlg() override;

    CTimelineTree& Tree() { return *m_tree; }
    CKeyFrameSelection& Selection() { return *m_selection; }
    CTimelineWnd* StripWindow() const { return m_strip; }
    CTimelineTrackWnd* TrackWindow() const { return m_track; }
    QScrollBar* ScrollBar() const { return m_scrollBar; }

    // The split position (the split bar's left edge) from section
    // "Timeline", key "Time Split", and back: the split the user set, also
    // while a narrower pane pulls it in.
    void RestoreSplit(QSettings& profile);
    void SaveSplit(QSettings& profile) const;
    // The split as laid out, kept inside the pane.
    int GetSplit() const { return m_shownSplit; }
    // Laid out inside the pane: a split stored by a wider window is pulled
    // in while the pane is narrower.
    void SetSplit(int x);

    // The vertical range: the rows' content height and below it the room
    // the time ruler takes.
    void SetScrollRange(int contentHeight);
    int GetScrollPosition() const { return m_position; }
    void ZoomIn();
    void ZoomOut();
    // Refreshes both windows from the scene.
    void Refresh();

signals:
    // A key moved the current frame to the first (1) or last (2) frame.
    void navigated(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void ScrollTo(int position);
    // What the scroll bar covers: the rows and the ruler below them.
    int GetScrollExtent() const;
    void AddKeysAtCurrentFrame();

    CSceneManager& m_scene;
    std::unique_ptr<CTimelineTree> m_tree;
    std::unique_ptr<CKeyFrameSelection> m_selection;
    CTimelineWnd* m_strip = nullptr;
    CTimelineTrackWnd* m_track = nullptr;
    CTimelineSplitButton* m_splitButton = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_zoomOut = nullptr;
    // The split the user set or the profile gave, and the one laid out.
    int m_split = 240;
    int m_shownSplit = 240;
    int m_position = 0;
    int m_contentHeight = 0;
};
