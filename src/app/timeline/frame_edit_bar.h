// The strip above the timeline: play, stop and frame navigation buttons,
// the loop switch, the four switches of the background movie and the
// frame-number field, with the timeline pane below them. Every scene change
// refreshes the frame number and which navigation buttons are enabled.
//
// The frame-number field is a plain spin box; the control kit's time edit
// takes its place through SetFrameEditor once it exists.
#pragma once

#include "scene/scene_observer.h"

#include <QWidget>

#include <map>

class CSceneManager;
class CTimelineDlg;
class IClipboard;
class QAction;
class QSpinBox;
class QToolBar;

// Command ids of the bar's buttons.
enum FrameEditCommand : int {
    kCmdFirstFrame = 920,
    kCmdLastFrame = 921,
    kCmdStopPlay = 922,
    kCmdNextFrame = 923,
    kCmdPlay = 924,
    kCmdPreviousFrame = 925,
    kCmdPlayLoop = 926,
    kCmdRecordSound = 3202,
    kCmdMovieNoAudio = 1269,
    kCmdMovieFlipX = 1270,
    kCmdMovieFlipY = 1271,
    kCmdMovieRotate = 1272,
};

// The values the bar and the player report to the main frame.
enum class FrameNotice : int {
    First = 1,
    Last = 2,
    Next = 3,
    Previous = 4,
    PlaybackStarted = 5,
    PlaybackEnded = 6,
};

class CFrameEditBar : public QWidget, public CSceneObserver {
    Q_OBJECT

public:
    CFrameEditBar(CSceneManager& scene, IClipboard& clipboard, QWidget* parent = nullptr);

    CTimelineDlg* TimelinePane() const { return m_timeline; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QSpinBox* FrameEdit() const { return m_frameEdit; }
    QAction* Action(int id) const;

    // Navigation: nothing at the first or last frame.
    void First();
    void Last();
    void Next();
    void Previous();
    // Play and stop go to the main frame; the bar only shows the state.
    void SetPlaying(bool playing);
    bool IsPlaying() const { return m_playing; }
    void OnSceneUpdate() override;

signals:
    void notice(FrameNotice value);
    void playRequested();
    void recordRequested();
    void stopRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A button showing the program's picture of the word, its text as tip.
    QAction* AddButton(int id, const QString& text, bool checkable, const char* picture);
    // The pictures' side in pixels.
    static constexpr int kPictureSide = 16;
    void ToggleProjectWord(int id);
    void OnFrameEdited(int frame);

    CSceneManager& m_scene;
    QToolBar* m_toolBar = nullptr;
    QSpinBox* m_frameEdit = nullptr;
    CTimelineDlg* m_timeline = nullptr;
    std::map<int, QAction*> m_actions;
    bool m_playing = false;
    bool m_refreshing = false;
};
