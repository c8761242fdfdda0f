/*
 * Turns phase durations into preset keys and reads a sorted key view back at a frame.
 * EffectKeysValueAt holds the one evaluation rule: ApplyEffectKeysAt copies its result into the
 * live key, and EffectKeyChangesTrack compares the live key with it. Both therefore agree on what
 * the track yields.
 */
#include "effects/core/effect_keys.h"

#include <algorithm>
#include <limits>

namespace {

// The sum is formed in 64 bits before it is capped, so start 2147483640 plus 100 gives 2147483647
// instead of wrapping to a negative frame.
int32_t FrameAfter(int64_t start, int64_t duration) {
    return int32_t(std::min<int64_t>(start + duration, std::numeric_limits<int32_t>::max()));
}

} // namespace

void LayEffectPresetKeys(CEffectParam& live, int32_t start, const CEffectTiming& timing,
                         const std::function<void(int32_t frame)>& storeKeyAt) {
    const int64_t in = std::max(timing.in, 0);
    const int64_t stay = std::max(timing.stay, 0);
    const int64_t out = std::max(timing.out, 0);
    // Each preset must be set before its store call, as the callback receives only the frame. With
    // start 100, in 10, stay 20 and out 5 the keys land at 100, 110, 130 and 135, and live is left
    // holding the last preset set.
    live.SetPreset(kPresetEnter);
    storeKeyAt(start);
    if (in > 0) {
        live.SetPreset(kPresetFull);
        storeKeyAt(FrameAfter(start, in));
    }
    if (stay > 0) {
        live.SetPreset(kPresetFull);
        storeKeyAt(FrameAfter(start, in + stay));
    }
    if (out > 0) {
        live.SetPreset(kPresetLeave);
        storeKeyAt(FrameAfter(start, in + stay + out));
    }
}

std::unique_ptr<CEffectParam> EffectKeysValueAt(std::span<const CEffectKeyRef> keys,
                                                int32_t frame) {
    if (keys.empty())
        return nullptr;
    auto copyOf = [](const CEffectParam& key) {
        std::unique_ptr<CEffectParam> value = key.CreateNew();
        value->CopyFrom(key);
        return value;
    };
    // The first key at or after the frame.
    const auto next =
        std::lower_bound(keys.begin(), keys.end(), frame,
                         [](const CEffectKeyRef& k, int32_t f) { return k.frame < f; });
    if (next == keys.begin())
        return copyOf(*keys.front().key);
    if (next == keys.end())
        return copyOf(*keys.back().key);
    if (next->frame == frame)
        return copyOf(*next->key);
    const CEffectKeyRef& k0 = *(next - 1);
    const CEffectKeyRef& k1 = *next;
    // Here k0.frame < frame < k1.frame, so the divisor is never zero; 64-bit differences keep
    // distant frames from overflowing. Keys at 10 and 20 give t = 0.5 at frame 15.
    const float t = float(double(int64_t(frame) - k0.frame) / double(int64_t(k1.frame) - k0.frame));
    std::unique_ptr<CEffectParam> value = k0.key->CreateNew();
    value->Interpolate(*k0.key, *k1.key, t);
    return value;
}

void ApplyEffectKeysAt(std::span<const CEffectKeyRef> keys, int32_t frame, CEffectParam& live) {
    if (std::unique_ptr<CEffectParam> value = EffectKeysValueAt(keys, frame))
        live.CopyFrom(*value);
}

bool EffectKeyChangesTrack(std::span<const CEffectKeyRef> keys, const CEffectParam& live,
                           int32_t frame) {
    const std::unique_ptr<CEffectParam> value = EffectKeysValueAt(keys, frame);
    return !value || !value->IsEqual(live);
}
