/*
 * Blends two effect parameter keys by letting the effect's own parameter class interpolate into a
 * newly made object, so neither key is written to.
 */
#include "figures/animation/effect_key_track.h"

std::unique_ptr<CKeyValue> CEffectKeyTrack::Interpolate(const CKeyItem& key0, const CKeyItem& key1,
                                                        int frame) const {
    const auto* k0 = dynamic_cast<const CEffectKey*>(&key0);
    const auto* k1 = dynamic_cast<const CEffectKey*>(&key1);
    if (!k0 || !k1)
        return nullptr;
    auto value = std::make_unique<CEffectKeyValue>(m_kind);
    const CEffectParam* a = k0->value.param.get();
    const CEffectParam* b = k1->value.param.get();
    if (!a && !b)
        return value;
    // A key without parameters stands for its effect's defaults.
    std::unique_ptr<CEffectParam> defaults = (a ? a : b)->CreateNew();
    if (!a)
        a = defaults.get();
    if (!b)
        b = defaults.get();
    const int64_t t0 = k0->GetTime(), t1 = k1->GetTime();
    // The 64-bit differences keep far-apart times from overflowing. Keys at 10 and 30 give 0.25 at
    // frame 15; keys sharing a frame give 0, avoiding a division by zero.
    const float t = t0 == t1 ? 0.0f : float(int64_t(frame) - t0) / float(t1 - t0);
    value->param = a->CreateNew();
    value->param->Interpolate(*a, *b, t);
    return value;
}
