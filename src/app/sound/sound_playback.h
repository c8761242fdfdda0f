// The sound that goes with playback: the project's wave file played from
// the start frame's time, or a recording, and the playback clock that
// follows either one. Without sound the clock is the system clock.
#pragma once

#include "app/sound/player_controller.h"
#include "media/wave_player.h"

#include <memory>
#include <string>

class CSoundRecorder;

class CSoundPlaybackClock final : public IPlaybackClock {
public:
    // output: the device the wave file plays through.
    explicit CSoundPlaybackClock(std::unique_ptr<IWaveOutDevice> output);

    // Plays path from startSeconds for the next playback; false (and the
    // system clock) when it does not play.
    bool PlayWave(const std::string& path, float startSeconds);
    // The next playback follows the recording's position (until it loops).
    void FollowRecorder(CSoundRecorder* recorder) { m_recorder = recorder; }
    // Stops the sound and goes back to the system clock.
    void End();

    int64_t ElapsedMs() override;
    // Playback's start and each loop: a loop plays the wave file again
    // from its beginning and leaves the recording's clock.
    void Restart() override;
    bool IsSound() const override;

    const CWavePlayer& WavePlayer() const { return m_wave; }

private:
    CElapsedClock m_system;
    CWavePlayer m_wave;
    std::string m_wavePath;
    CSoundRecorder* m_recorder = nullptr;
    int m_restarts = 0;
};
