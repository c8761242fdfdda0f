// How a figure keys an effect's parameters over its life span: the keys
// laid when an effect is installed with in, stay and out phases, the value
// an effect track yields at a frame (linear in frames, no easing), and when
// storing the live key at a frame changes the track. The track storage is
// the figure's; these rules work on a view of its keys.
#pragma once

#include "effects/core/effect_param.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// Durations of an effect's phases in frames.
struct CEffectTiming {
    int32_t in = 0;
    int32_t stay = 0;
    int32_t out = 0;
};

// Sets the live key to each preset in turn and has storeKeyAt store it at
// the frame (replacing a key already there): preset 0 at start; preset 2 at
// start + in when in > 0; preset 2 at start + in + stay when stay > 0;
// preset 1 at start + in + stay + out when out > 0. Negative durations count
// as 0; frames past the int32 range are held at its end.
void LayEffectPresetKeys(CEffectParam& live, int32_t start, const CEffectTiming& timing,
                         const std::function<void(int32_t frame)>& storeKeyAt);

// One key of an effect track; a track's keys are sorted by frame, at most
// one per frame.
struct CEffectKeyRef {
    int32_t frame;
    const CEffectParam* key;
};

// The value the keys yield at the frame, as a new key: before the first key
// the first, after the last the last, on a key that key, between k0 at f0
// and k1 at f1 the interpolation at t = (frame - f0) / (f1 - f0). Null when
// there are no keys.
std::unique_ptr<CEffectParam> EffectKeysValueAt(std::span<const CEffectKeyRef> keys, int32_t frame);

// Copies the value at the frame into the live key; without keys the live
// key keeps its values.
void ApplyEffectKeysAt(std::span<const CEffectKeyRef> keys, int32_t frame, CEffectParam& live);

// Whether a new key holding the live key, stored at a frame that has no key
// yet, changes the track: always into an empty track, otherwise only when
// the live key differs from what the track yields there.
bool EffectKeyChangesTrack(std::span<const CEffectKeyRef> keys, const CEffectParam& live,
                           int32_t frame);
