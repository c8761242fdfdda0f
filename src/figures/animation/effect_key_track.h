// The track of an effect's parameter key (the figure's form effect or its
// image effect). Keys carry no control points; between two keys the effect
// blends its own parameters in proportion to the frame's place between them.
#pragma once

#include "figures/animation/effect_key.h"
#include "figures/animation/key_track.h"

class CEffectKeyTrack : public CKeyTrackT<CEffectKey, CEffectParam> {
public:
    // kind names the registry whose effects the track keys, and which reads
    // its stored keys.
    explicit CEffectKeyTrack(EEffectKind kind, CEffectParam* target = nullptr)
        : CKeyTrackT(target, 0), m_kind(kind) {}

    EEffectKind GetKind() const { return m_kind; }

    std::unique_ptr<CKeyValue> Interpolate(const CKeyItem& key0, const CKeyItem& key1,
                                           int frame) const override;

protected:
    std::unique_ptr<CKeyItem> NewKey() const override {
        return std::make_unique<CEffectKey>(m_kind);
    }
    bool IsOwnKind(const CKeyItem& key) const override {
        const auto* k = dynamic_cast<const CEffectKey*>(&key);
        return k && k->GetKind() == m_kind;
    }

private:
    EEffectKind m_kind;
};
