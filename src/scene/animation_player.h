// Real-time playback as a state machine: frame m of the project shows when
// the playback clock reaches m x 1000 / fps milliseconds from frame 0, one
// frame per tick at most, so that a slow frame delays the ones after it
// instead of skipping them. The window layer ticks it from a precise timer
// and shows what it is told; nothing here waits or pumps messages.
//
// The clock is a system clock or the position of the sound being played
// (injected, so tests drive it by hand). A sound position that stands
// still between two ticks advances the clock by 1 ms, as the sound device
// reports its position in coarse steps; the player then asks for a tick
// every ms until the position moves again.
#pragma once

#include <cstdint>

class IPlaybackClock {
public:
    virtual ~IPlaybackClock() = default;
    // Milliseconds since the last Restart.
    virtual int64_t ElapsedMs() = 0;
    // Back to 0: the start of playback, and of each loop.
    virtual void Restart() = 0;
    // A sound position, which may stand still between ticks.
    virtual bool IsSound() const { return false; }
};

struct CPlaybackSettings {
    int32_t startFrame = 0;
    int32_t frameCount = 0;
    int32_t fps = 25; // below 1 is taken as 1
    bool loop = false;
};

enum class PlayerState { Idle, Playing, Ended };

// What one tick asks of the window layer.
struct CPlayerStep {
    int32_t showFrame = -1; // the frame to show now, -1 for none
    bool ended = false;     // playback is over: put startFrame back
};

class CAnimationPlayer {
public:
    explicit CAnimationPlayer(IPlaybackClock& clock) : m_clock(clock) {}

    // Starts at settings.startFrame (the clock restarted; the clock's 0 is
    // the start frame's time). A start beyond the frame count ends at the
    // first tick without showing anything.
    void Start(const CPlaybackSettings& settings);
    // One wake of the timer.
    CPlayerStep Tick();
    // A stop from outside (a click, the Stop command): Ended at once.
    void Stop();

    PlayerState GetState() const { return m_state; }
    int32_t GetStartFrame() const { return m_settings.startFrame; }
    int32_t GetNextFrame() const { return m_next; }
    // The playback clock at the last tick, ms from frame 0.
    int64_t GetClockMs() const { return m_clockMs; }
    // Milliseconds from the last tick's clock until the next frame is due;
    // 0 when it is due already, at most 1 while the sound's position
    // stands still.
    int64_t MsUntilNextFrame() const;
    // Frames shown since Start, and how many of them were shown more than
    // one frame time late.
    int32_t GetShownCount() const { return m_shown; }
    int32_t GetLateCount() const { return m_late; }

private:
    int64_t FrameTimeMs(int64_t frame) const;
    void ReadClock();

    IPlaybackClock& m_clock;
    CPlaybackSettings m_settings;
    PlayerState m_state = PlayerState::Idle;
    int32_t m_next = 0;
    int64_t m_offsetMs = 0;
    int64_t m_clockMs = 0;
    int64_t m_lastSoundMs = -1;
    bool m_soundStands = false; // at the last tick
    int32_t m_shown = 0;
    int32_t m_late = 0;
};
