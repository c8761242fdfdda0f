// Real-time playback in the window: a precise timer wakes the player's
// state machine (scene/animation_player.h), which says which frame to show;
// the scene shows it and the canvas draws it. No nested message loop: the
// program's own loop runs throughout, and a mouse press anywhere but in
// the menus ends playback and is then handled as usual.
#pragma once

#include "scene/animation_player.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class CSceneManager;

// The system clock of playback.
class CElapsedClock final : public IPlaybackClock {
public:
    int64_t ElapsedMs() override { return m_timer.isValid() ? m_timer.elapsed() : 0; }
    void Restart() override { m_timer.start(); }

private:
    QElapsedTimer m_timer;
};

class CPlayerController : public QObject {
    Q_OBJECT

public:
    // clock: null for the system clock; not owned.
    explicit CPlayerController(CSceneManager& scene, IPlaybackClock* clock = nullptr,
                               QObject* parent = nullptr);
    ~CPlayerController() override;

    // From the current frame at the project's rate, looping when the
    // system settings say so. False when already playing.
    bool Play();
    // Ends playback and puts back the frame it started from.
    void Stop();
    bool IsPlaying() const { return m_active; }
    const CAnimationPlayer& Player() const { return m_player; }

signals:
    void started();
    // After the scene moved to a playback frame.
    void frameShown(int frame);
    // After the start frame was put back.
    void stopped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTick();
    void ScheduleNext();

    CSceneManager& m_scene;
    CElapsedClock m_systemClock;
    CAnimationPlayer m_player;
    QTimer m_timer;
    bool m_filtering = false;
    bool m_active = false; // between Play and Stop
};
