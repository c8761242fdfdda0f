/*
 * Builds the button strip, the frame field and the timeline pane, and turns clicks, typed numbers
 * and keys into changes of the scene. Navigation sets the scene's current frame, calls
 * NotifyChange with the timeline hint and emits a notice, while play, record and stop are only
 * passed on as signals. OnSceneUpdate brings the controls back in line with the scene, with
 * m_refreshing raised so that its own writes to the frame field are not taken for edits. Buttons
 * are looked up by command id, so they must be added before they are connected or refreshed.
 */
#include "app/timeline/frame_edit_bar.h"

#include "app/timeline/timeline_pane.h"
#include "scene/scene_manager.h"
#include "ui/program_pictures.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

// Called with the four movie ids only; kCmdMovieNoAudio is the one that takes the default branch,
// so a new switch needs a case of its own.
ProjectWord MovieWord(int id) {
    switch (id) {
    case kCmdMovieFlipX:
        return ProjectWord::MovieMirrorX;
    case kCmdMovieFlipY:
        return ProjectWord::MovieMirrorY;
    case kCmdMovieRotate:
        return ProjectWord::MovieRotate90;
    default:
        return ProjectWord::MovieAudioRemoved;
    }
}

} // namespace

CFrameEditBar::CFrameEditBar(CSceneManager& scene, IClipboard& clipboard, QWidget* parent)
    : QWidget(parent), m_scene(scene) {
    setObjectName(QStringLiteral("FrameEditBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 2, 0, 0);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(kPictureSide, kPictureSide));
    m_frameEdit = new QSpinBox(this);
    m_frameEdit->setObjectName(QStringLiteral("FrameEdit"));
    // The value is reported once typing is finished: entering 120 does not take the scene through
    // frames 1 and 12 on the way.
    m_frameEdit->setKeyboardTracking(false);
    top->addWidget(m_toolBar);
    top->addWidget(m_frameEdit);
    top->addStretch(1);
    layout->addLayout(top);
    m_timeline = new CTimelineDlg(scene, clipboard, this);
    layout->addWidget(m_timeline, 1);

    // The program's own pictures, named by the buttons' words.
    AddButton(kCmdPlay, QStringLiteral("Play"), false, "PLAY");
    AddButton(kCmdRecordSound, QStringLiteral("Record sound"), false, "RECORD_SOUND");
    AddButton(kCmdStopPlay, QStringLiteral("Stop"), false, "STOP");
    AddButton(kCmdFirstFrame, QStringLiteral("First frame"), false, "FIRST_FRAME");
    AddButton(kCmdPreviousFrame, QStringLiteral("Previous frame"), false, "PREVIOUS_FRAME");
    AddButton(kCmdNextFrame, QStringLiteral("Next frame"), false, "NEXT_FRAME");
    AddButton(kCmdLastFrame, QStringLiteral("Last frame"), false, "LAST_FRAME");
    AddButton(kCmdPlayLoop, QStringLiteral("Loop"), true, "LOOP");
    AddButton(kCmdMovieNoAudio, QStringLiteral("Remove audio track of the QuickTime movie"), true,
              "MOVIE_NO_AUDIO");
    AddButton(kCmdMovieFlipX, QStringLiteral("Flip QuickTime movie horizontal"), true,
              "MOVIE_FLIP_X");
    AddButton(kCmdMovieFlipY, QStringLiteral("Flip QuickTime movie vertical"), true,
              "MOVIE_FLIP_Y");
    AddButton(kCmdMovieRotate, QStringLiteral("Flip QuickTime movie 90'"), true, "MOVIE_ROTATE_90");

    connect(Action(kCmdPlay), &QAction::triggered, this, &CFrameEditBar::playRequested);
    connect(Action(kCmdRecordSound), &QAction::triggered, this, &CFrameEditBar::recordRequested);
    connect(Action(kCmdStopPlay), &QAction::triggered, this, &CFrameEditBar::stopRequested);
    connect(Action(kCmdFirstFrame), &QAction::triggered, this, &CFrameEditBar::First);
    connect(Action(kCmdLastFrame), &QAction::triggered, this, &CFrameEditBar::Last);
    connect(Action(kCmdNextFrame), &QAction::triggered, this, &CFrameEditBar::Next);
    connect(Action(kCmdPreviousFrame), &QAction::triggered, this, &CFrameEditBar::Previous);
    // triggered comes from the user's action and not from setChecked, so the refresh in
    // OnSceneUpdate does not write the setting back.
    connect(Action(kCmdPlayLoop), &QAction::triggered, this,
            [this](bool on) { m_scene.GetSystemSettings()[SystemWord::PlayLoop] = on ? 1 : 0; });
    for (int id : {kCmdMovieNoAudio, kCmdMovieFlipX, kCmdMovieFlipY, kCmdMovieRotate})
        connect(Action(id), &QAction::triggered, this, [this, id] { ToggleProjectWord(id); });
    connect(m_frameEdit, &QSpinBox::valueChanged, this, &CFrameEditBar::OnFrameEdited);
    // The pane's number is cast unchanged, so it has to be a FrameNotice value: 3 arrives as Next.
    connect(m_timeline, &CTimelineDlg::navigated, this,
            [this](int value) { emit notice(FrameNotice(value)); });
    // The first fill of the controls; it uses every navigation and switch action without a null
    // check, so it comes after all the buttons.
    OnSceneUpdate();
}

QAction* CFrameEditBar::AddButton(int id, const QString& text, bool checkable,
                                  const char* picture) {
    QAction* action = m_toolBar->addAction(ProgramIcon(picture, kPictureSide), text);
    action->setToolTip(text);
    action->setCheckable(checkable);
    action->setData(id);
    m_actions[id] = action;
    return action;
}

QAction* CFrameEditBar::Action(int id) const {
    // An unknown id gives null. The callers in this class use the result unchecked, since their
    // ids are added in the constructor.
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CFrameEditBar::First() {
    m_scene.SetCurrentFrame(0, true);
    NotifyChange(kHintTimeline);
    emit notice(FrameNotice::First);
    OnSceneUpdate();
}

void CFrameEditBar::Last() {
    // Frames count from 0: with 100 frames the last one is 99.
    m_scene.SetCurrentFrame(m_scene.GetFrameCount() - 1, true);
    NotifyChange(kHintTimeline);
    emit notice(FrameNotice::Last);
    OnSceneUpdate();
}

void CFrameEditBar::Next() {
    const int frame = m_scene.GetCurrentFrame();
    // With 100 frames, 98 moves on to 99; at 99 the test is 100 >= 100, and neither a change nor a
    // notice follows.
    if (frame + 1 >= m_scene.GetFrameCount())
        return;
    m_scene.SetCurrentFrame(frame + 1, true);
    OnSceneUpdate();
    emit notice(FrameNotice::Next);
    NotifyChange(kHintTimeline);
}

void CFrameEditBar::Previous() {
    const int frame = m_scene.GetCurrentFrame();
    if (frame < 1)
        return;
    m_scene.SetCurrentFrame(frame - 1, true);
    OnSceneUpdate();
    NotifyChange(kHintTimeline);
    emit notice(FrameNotice::Previous);
}

void CFrameEditBar::SetPlaying(bool playing) {
    m_playing = playing;
    // Only play and record are locked during playback; stop stays enabled in both states.
    Action(kCmdPlay)->setEnabled(!playing);
    Action(kCmdRecordSound)->setEnabled(!playing);
}

void CFrameEditBar::ToggleProjectWord(int id) {
    CProjectSettings& project = m_scene.GetProjectSettings();
    int32_t& word = project[MovieWord(id)];
    word = word ? 0 : 1;
    // The flags are kept in the project file: closing must offer to save.
    m_scene.SetModified(1);
    // The audio switch ends here: it touches neither the canvas size nor the observers.
    if (id == kCmdMovieNoAudio)
        return;
    if (id == kCmdMovieRotate) {
        // A quarter turn swaps the sides: a 640 by 480 canvas becomes 480 by 640, and switching
        // the flag off swaps them back.
        const POINT size = m_scene.GetCanvasSize();
        m_scene.SetCanvasSize(POINT{size.y, size.x});
    }
    m_scene.NotifyObservers(nullptr, kHintAll);
}

void CFrameEditBar::OnFrameEdited(int frame) {
    // Leaves out values written by OnSceneUpdate and those the scene already has, so only a real
    // edit moves the frame.
    if (m_refreshing || frame == m_scene.GetCurrentFrame())
        return;
    m_scene.SetCurrentFrame(frame, true);
    NotifyChange(kHintTimeline);
    OnSceneUpdate();
}

void CFrameEditBar::OnSceneUpdate() {
    // Raised before setRange, not just setValue: if the count drops from 100 to 50 while the field
    // shows 80, the new range alone forces it to 49 and emits valueChanged.
    m_refreshing = true;
    const int frame = m_scene.GetCurrentFrame();
    const int count = m_scene.GetFrameCount();
    // Without frames the range is 0 to 0 rather than ending at -1.
    m_frameEdit->setRange(0, std::max(count - 1, 0));
    m_frameEdit->setValue(frame);
    m_refreshing = false;
    Action(kCmdFirstFrame)->setEnabled(frame > 0);
    Action(kCmdPreviousFrame)->setEnabled(frame > 0);
    Action(kCmdLastFrame)->setEnabled(frame < count - 1);
    Action(kCmdNextFrame)->setEnabled(frame < count - 1);
    Action(kCmdPlayLoop)->setChecked(m_scene.GetSystemSettings()[SystemWord::PlayLoop] != 0);
    const CProjectSettings& project = m_scene.GetProjectSettings();
    for (int id : {kCmdMovieNoAudio, kCmdMovieFlipX, kCmdMovieFlipY, kCmdMovieRotate})
        Action(id)->setChecked(project[MovieWord(id)] != 0);
}

void CFrameEditBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_End:
        Last();
        break;
    case Qt::Key_Home:
        First();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        Previous();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        Next();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Handled keys stop here, even when there is no frame to move to; the others went to the base
    // class above.
    event->accept();
}
