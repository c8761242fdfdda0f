#include "app/sound/player_controller.h"

#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace {

// The longest sleep between two wakes, should the timer be late.
constexpr int64_t kMaxWaitMs = 150;

bool IsMenuWidget(const QWidget* widget) {
    return qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QMenu*>(widget->window());
}

} // namespace

CPlayerController::CPlayerController(CSceneManager& scene, IPlaybackClock* clock, QObject* parent)
    : QObject(parent), m_scene(scene), m_player(clock ? *clock : m_systemClock) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CPlayerController::OnTick);
}

CPlayerController::~CPlayerController() {
    if (m_filtering)
        qApp->removeEventFilter(this);
}

bool CPlayerController::Play() {
    if (IsPlaying())
        return false;
    CPlaybackSettings settings;
    settings.startFrame = m_scene.GetCurrentFrame();
    settings.frameCount = m_scene.GetFrameCount();
    settings.fps = m_scene.GetProjectSettings()[ProjectWord::FrameRate];
    settings.loop = m_scene.GetSystemSettings()[SystemWord::PlayLoop] != 0;
    m_scene.BeginPlayback();
    m_player.Start(settings);
    m_active = true;
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    emit started();
    OnTick();
    return true;
}

void CPlayerController::OnTick() {
    const CPlayerStep step = m_player.Tick();
    if (step.showFrame >= 0) {
        // The figures take their tracks at the frame; the canvas draws it
        // at its next paint.
        if (CFrameRenderer* frames = m_scene.GetFrameRenderer()) {
            frames->StepPlayback(step.showFrame);
        } else {
            m_scene.SetPlaybackFrame(step.showFrame);
            m_scene.RefreshFiguresAtCurrentFrame();
        }
        emit frameShown(step.showFrame);
    }
    if (step.ended) {
        Stop();
        return;
    }
    ScheduleNext();
}

void CPlayerController::ScheduleNext() {
    // Wake when the next frame is due, at once when it is due already: one
    // frame per wake, so a slow frame delays the next rather than skipping.
    const int64_t wait = std::clamp<int64_t>(m_player.MsUntilNextFrame(), 0, kMaxWaitMs);
    m_timer.start(int(wait));
}

void CPlayerController::Stop() {
    const bool wasActive = m_active;
    m_active = false;
    m_timer.stop();
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    if (!wasActive)
        return;
    m_player.Stop();
    m_scene.EndPlayback();
    m_scene.SetCurrentFrame(m_player.GetStartFrame(), true);
    m_scene.RefreshFiguresAtCurrentFrame();
    emit stopped();
}

bool CPlayerController::eventFilter(QObject* watched, QEvent* event) {
    // A click anywhere ends playback; the click itself goes on. A click that
    // opens the menus or picks one of their items does not: the Animation
    // menu shows Play-Stop checked, and choosing it stops playback instead
    // of starting it again. The press comes to its window first and then to
    // the widget under it: the widget's decides.
    if (IsPlaying() && watched->isWidgetType() &&
        (event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::NonClientAreaMouseButtonPress) &&
        !IsMenuWidget(static_cast<QWidget*>(watched)))
        Stop();
    return QObject::eventFilter(watched, event);
}
