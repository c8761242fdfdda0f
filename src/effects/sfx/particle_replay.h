// Replaying a frame-stepped simulation (particles, flames) so that a frame
// shows the same state whatever order frames are asked in: the state after
// n steps is reached by stepping forward from the nearest earlier state,
// the current one or a snapshot. A snapshot is kept every interval steps
// on the way, so that going back never replays more than the interval. The
// interval starts at kInterval and doubles whenever more than kMaxSnapshots
// would be kept: a long span costs some replaying, not a copy of the state
// for every few frames of it.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>

// TState holds `int steps`, the steps taken since the reset.
template <class TState> class CFrameReplay {
public:
    static constexpr int kInterval = 16;
    static constexpr size_t kMaxSnapshots = 32;

    // Brings the state to target steps: step(state) advances it by one,
    // reset(state) makes the state before the first step. Returns how many
    // steps ran.
    template <class StepFn, class ResetFn> int AdvanceTo(int target, StepFn step, ResetFn reset) {
        if (state.steps == target)
            return 0;
        // Forward within one interval: on from here. Otherwise from the
        // latest snapshot at or before the target when it is nearer.
        if (state.steps > target || target - state.steps > interval) {
            auto snapshot = snapshots.upper_bound(target);
            const bool haveSnapshot = snapshot != snapshots.begin();
            if (haveSnapshot)
                --snapshot;
            const int fromHere = state.steps <= target ? state.steps : -1;
            const int fromSnapshot = haveSnapshot ? snapshot->first : -1;
            if (fromSnapshot > fromHere)
                state = snapshot->second;
            else if (fromHere < 0)
                reset(state);
        }
        int ran = 0;
        while (state.steps < target) {
            step(state);
            ++ran;
            if (state.steps % interval == 0 && !snapshots.count(state.steps)) {
                snapshots.emplace(state.steps, state);
                if (snapshots.size() > kMaxSnapshots)
                    Thin();
            }
        }
        return ran;
    }
    // Forgets every snapshot and resets the state.
    template <class ResetFn> void Invalidate(ResetFn reset) {
        snapshots.clear();
        interval = kInterval;
        reset(state);
    }

    TState state;
    std::map<int, TState> snapshots; // by steps
    int interval = kInterval;

private:
    // Doubles the interval and keeps the snapshots that fall on it.
    void Thin() {
        interval *= 2;
        for (auto it = snapshots.begin(); it != snapshots.end();)
            it = it->first % interval == 0 ? std::next(it) : snapshots.erase(it);
    }
};
