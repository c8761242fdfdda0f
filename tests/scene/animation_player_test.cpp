/*
 * Checks when an animation player shows each frame by ticking it against clocks that the test
 * moves by hand. Each test calls Start with a start frame, a frame count, frames per second and a
 * loop flag before the first Tick, whose answer carries the frame to show, or -1, and whether
 * playback ended. The player goes on reading the clock it was built with, so the clock is declared
 * first and outlives it.
 */
#include "scene/animation_player.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FakeClock final : public IPlaybackClock {
public:
    int64_t ElapsedMs() override { return now - origin; }
    void Restart() override { origin = now; }
    bool IsSound() const override { return sound; }

    // With origin at 0, ElapsedMs reads 1000 until Restart is called, so a player that did not
    // restart its clock would find its first frames overdue.
    int64_t now = 1000;
    int64_t origin = 0;
    bool sound = false;
};

// Ticks every millisecond up to until, collecting (frame, clock) pairs.
std::vector<std::pair<int, int64_t>> TickFor(CAnimationPlayer& player, FakeClock& clock,
                                             int64_t until, bool* ended = nullptr) {
    std::vector<std::pair<int, int64_t>> shown;
    const int64_t start = clock.now;
    for (; clock.now - start <= until; ++clock.now) {
        const CPlayerStep step = player.Tick();
        if (step.showFrame >= 0)
            shown.emplace_back(step.showFrame, clock.now - start);
        if (step.ended) {
            if (ended)
                *ended = true;
            // Leaving before the increment keeps clock.now at the tick that reported the end,
            // which a caller can read as the playing time.
            break;
        }
    }
    return shown;
}

} // namespace

TEST(AnimationPlayer, ShowsFrameMAtItsTimeFromTheStartFrame) {
    FakeClock clock;
    CAnimationPlayer player(clock);
    player.Start({50, 100, 25, false});
    // A frame lasts 1000 / 25 = 40 ms, and the tick at 80 is included, so frame 52 is still
    // collected.
    const auto shown = TickFor(player, clock, 80);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], std::make_pair(50, int64_t(0)));
    EXPECT_EQ(shown[1], std::make_pair(51, int64_t(40)));
    EXPECT_EQ(shown[2], std::make_pair(52, int64_t(80)));
}

TEST(AnimationPlayer, PlaysToTheEndHoldingTheLastFrameOneFrameTime) {
    FakeClock clock;
    CAnimationPlayer player(clock);
    player.Start({0, 3, 10, false});
    bool ended = false;
    const auto shown = TickFor(player, clock, 1000, &ended);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], std::make_pair(2, int64_t(200)));
    EXPECT_TRUE(ended);
    // Three frames of 100 ms: the last comes at 200 and is held until 300.
    EXPECT_EQ(clock.now - 1000, 300);
    EXPECT_EQ(player.GetState(), PlayerState::Ended);
}

TEST(AnimationPlayer, ASlowFrameDelaysTheNextInsteadOfSkippingIt) {
    FakeClock clock;
    CAnimationPlayer player(clock);
    player.Start({0, 10, 25, false});
    EXPECT_EQ(player.Tick().showFrame, 0);
    clock.now += 200; // frame 0 took 200 ms to show
    EXPECT_EQ(player.Tick().showFrame, 1);
    // The clock still stands at 200 ms. Frames 1 and 2 were due at 40 and 80, so both count as
    // late; frame 3, due at 120, is overdue too, hence the wait of 0.
    EXPECT_EQ(player.Tick().showFrame, 2);
    EXPECT_EQ(player.GetShownCount(), 3);
    EXPECT_EQ(player.GetLateCount(), 2);
    EXPECT_EQ(player.MsUntilNextFrame(), 0);
}

TEST(AnimationPlayer, LoopRestartsAtFrameZero) {
    FakeClock clock;
    CAnimationPlayer player(clock);
    player.Start({2, 4, 10, true});
    // The start frame counts for the first pass only: 2 and 3 come at 0 and 100 ms, then 0 to 3
    // from 200 to 500.
    const auto shown = TickFor(player, clock, 700);
    std::vector<int> frames;
    for (const auto& s : shown)
        frames.push_back(s.first);
    ASSERT_GE(frames.size(), 6u);
    EXPECT_EQ(std::vector<int>(frames.begin(), frames.begin() + 6),
              (std::vector<int>{2, 3, 0, 1, 2, 3}));
    EXPECT_EQ(player.GetState(), PlayerState::Playing);
}

TEST(AnimationPlayer, StartBeyondTheCountEndsAtOnce) {
    FakeClock clock;
    CAnimationPlayer player(clock);
    // The loop flag is set, yet a start past the count ends playback instead of wrapping round.
    player.Start({120, 100, 25, true});
    const CPlayerStep step = player.Tick();
    EXPECT_TRUE(step.ended);
    EXPECT_EQ(step.showFrame, -1);
}

TEST(AnimationPlayer, StopEndsPlayback) {
    FakeClock clock;
    CAnimationPlayer player(clock);
    player.Start({0, 100, 25, false});
    EXPECT_EQ(player.Tick().showFrame, 0);
    player.Stop();
    const CPlayerStep step = player.Tick();
    EXPECT_TRUE(step.ended);
    EXPECT_EQ(step.showFrame, -1);
    EXPECT_EQ(player.GetStartFrame(), 0);
}

TEST(AnimationPlayer, AStandingSoundPositionStillAdvancesTheClock) {
    FakeClock clock;
    clock.sound = true;
    CAnimationPlayer player(clock);
    player.Start({0, 100, 25, false});
    EXPECT_EQ(player.Tick().showFrame, 0);
    // The device reports no progress for 40 ticks: the clock creeps on.
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(player.Tick().showFrame, -1);
    // Frame 1 is due at 40 ms: 39 ticks at a standing position are too few and the 40th is enough,
    // as for a clock gaining 1 ms a tick.
    EXPECT_EQ(player.Tick().showFrame, 1);
    clock.now += 100; // the position jumps to 100 ms: frame 2 is due
    EXPECT_EQ(player.Tick().showFrame, 2);
}

namespace {

// A sound that has not started playing for standUntil ms of real time and
// then follows it.
class StallingSound final : public IPlaybackClock {
public:
    int64_t ElapsedMs() override { return real < standUntil ? 0 : real; }
    void Restart() override {}
    bool IsSound() const override { return true; }

    int64_t real = 0;
    int64_t standUntil = 0;
};

} // namespace

// The window ticks the player when it asks (MsUntilNextFrame), not every
// millisecond: while the sound's position stands still, the frames must
// still come at their time, at most one frame time late.
TEST(AnimationPlayer, FramesKeepTheirTimeWhileTheSoundStandsStill) {
    StallingSound sound;
    sound.standUntil = 400;
    CAnimationPlayer player(sound);
    player.Start({0, 100, 25, false});
    std::vector<std::pair<int, int64_t>> shown;
    while (sound.real <= 600) {
        const CPlayerStep step = player.Tick();
        if (step.showFrame >= 0)
            shown.emplace_back(step.showFrame, sound.real);
        // Time moves only by the wait the player asks for, so too long a wait shows up below as a
        // late frame.
        sound.real += std::min<int64_t>(player.MsUntilNextFrame(), 150);
    }
    // Frame 14 is due at 560 and less than 40 ms late, so it must come before the loop ends past
    // 600: at least 15 frames.
    ASSERT_GE(shown.size(), 15u);
    for (size_t k = 0; k < shown.size(); ++k) {
        const int64_t due = int64_t(k) * 40;
        EXPECT_EQ(shown[k].first, int(k));
        EXPECT_GE(shown[k].second, due) << "frame " << k;
        EXPECT_LT(shown[k].second, due + 40) << "frame " << k;
    }
}
