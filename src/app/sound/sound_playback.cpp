/*
 * Gives playback its elapsed time: from the wave file while it plays, else from the recorder, else
 * from the system clock. PlayWave and End reset the restart count. Restart uses that count to tell
 * playback's start from a loop.
 */
#include "app/sound/sound_playback.h"

#include "media/sound_recorder.h"

CSoundPlaybackClock::CSoundPlaybackClock(std::unique_ptr<IWaveOutDevice> output)
    : m_wave(std::move(output)) {}

bool CSoundPlaybackClock::PlayWave(const std::string& path, float startSeconds) {
    m_restarts = 0;
    m_wavePath.clear();
    if (!m_wave.Play(path, startSeconds))
        return false;
    m_wavePath = path;
    return true;
}

void CSoundPlaybackClock::End() {
    m_wave.Stop();
    m_wavePath.clear();
    m_recorder = nullptr;
    m_restarts = 0;
}

int64_t CSoundPlaybackClock::ElapsedMs() {
    if (m_wave.IsPlaying())
        return m_wave.GetPositionMs();
    if (m_recorder)
        return std::max<int64_t>(m_recorder->GetPositionMs(), 0);
    return m_system.ElapsedMs();
}

void CSoundPlaybackClock::Restart() {
    m_system.Restart();
    // The first call is playback's start, when the wave already runs from startSeconds; only later
    // calls play it again.
    if (m_restarts++ == 0)
        return;
    m_recorder = nullptr;
    // A loop: the sound starts again with frame 0.
    if (!m_wavePath.empty() && !m_wave.Play(m_wavePath, 0.0f))
        m_wavePath.clear();
}

bool CSoundPlaybackClock::IsSound() const {
    return m_wave.IsPlaying() || m_recorder != nullptr;
}
