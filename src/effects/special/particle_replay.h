// Replaying a frame-stepped simulation (particles, flames) so that a frame
// shows the same state whatever order frames are asked in: the state after
// n steps is reached by stepping forward from the nearest earlier state,
// the current one or a snapshot. A snapshot is kept every kInterval steps
// on the way, so that going back never replays more than kInterval steps.
#pragma once

#include <map>

// TState holds `int steps`, the steps taken since the reset.
template <class TState> class CFrameReplay {
public:
    static constexpr int kInterval = 16;

    // Brings the state to target steps: step(state) advances it by one,
    // reset(state) makes the state before the first step. Returns how many
    // steps ran.
    template <class StepFn, class ResetFn> int AdvanceTo(int target, StepFn step, ResetFn reset) {
        if (state.steps == target)
            return 0;
        // Forward within one interval: on from here. Otherwise from the
        // latest snapshot at or before the target when it is nearer.
        if (state.steps > target || target - state.steps > kInterval) {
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
            if (state.steps % kInterval == 0 && !snapshots.count(state.steps))
                snapshots.emplace(state.steps, state);
        }
        return ran;
    }
    // Forgets every snapshot and resets the state.
    template <class ResetFn> void Invalidate(ResetFn reset) {
        snapshots.clear();
        reset(state);
    }

    TState state;
    std::map<int, TState> snapshots; // by steps
};
