#include "scene/animation_player.h"

#include <algorithm>

int64_t CAnimationPlayer::FrameTimeMs(int64_t frame) const {
    return frame * 1000 / std::max(m_settings.fps, 1);
}

void CAnimationPlayer::Start(const CPlaybackSettings& settings) {
    m_settings = settings;
    m_settings.fps = std::max(settings.fps, 1);
    m_next = settings.startFrame;
    m_offsetMs = FrameTimeMs(settings.startFrame);
    m_lastSoundMs = -1;
    m_soundStands = false;
    m_shown = 0;
    m_late = 0;
    m_clock.Restart();
    m_clockMs = m_offsetMs;
    m_state = settings.startFrame > settings.frameCount ? PlayerState::Ended : PlayerState::Playing;
}

void CAnimationPlayer::ReadClock() {
    const int64_t p = m_clock.ElapsedMs();
    m_soundStands = m_clock.IsSound() && p == m_lastSoundMs;
    if (m_soundStands) {
        ++m_clockMs;
        return;
    }
    m_lastSoundMs = p;
    m_clockMs = p + m_offsetMs;
}

CPlayerStep CAnimationPlayer::Tick() {
    CPlayerStep step;
    if (m_state != PlayerState::Playing) {
        step.ended = m_state == PlayerState::Ended;
        return step;
    }
    ReadClock();
    if (m_clockMs >= FrameTimeMs(m_next)) {
        if (m_next < m_settings.frameCount) {
            step.showFrame = m_next;
            ++m_shown;
            if (m_clockMs - FrameTimeMs(m_next) > FrameTimeMs(1))
                ++m_late;
        }
        ++m_next;
    }
    if (m_settings.loop && m_next > m_settings.frameCount) {
        // Every loop after the first starts at frame 0, not at the start
        // frame.
        m_clock.Restart();
        m_offsetMs = 0;
        m_lastSoundMs = -1;
        m_soundStands = false;
        m_next = 0;
    }
    // The last frame stays on screen for one frame time before the end.
    if (m_next > m_settings.frameCount) {
        m_state = PlayerState::Ended;
        step.ended = true;
    }
    return step;
}

void CAnimationPlayer::Stop() {
    if (m_state == PlayerState::Playing)
        m_state = PlayerState::Ended;
}

int64_t CAnimationPlayer::MsUntilNextFrame() const {
    const int64_t wait = std::max<int64_t>(FrameTimeMs(m_next) - m_clockMs, 0);
    // A standing sound position moves the clock 1 ms a tick: tick every ms
    // until it moves again.
    return m_soundStands ? std::min<int64_t>(wait, 1) : wait;
}
