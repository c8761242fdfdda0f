// Effect keys: snapshots of a form or image effect's parameter key. They
// have no curve handles; between two keys the effect blends its own
// parameters.
#pragma once

#include "effects/core/effect_param.h"
#include "figures/animation/key_item.h"

#include <memory>

class CEffectKeyValue : public CKeyValue {
public:
    CEffectKeyValue() = default;
    explicit CEffectKeyValue(EEffectKind registryKind) : kind(registryKind) {}
    // Copies hold parameter objects of their own.
    CEffectKeyValue(const CEffectKeyValue& other);
    CEffectKeyValue& operator=(const CEffectKeyValue& other);

    // A value without parameters counts as the other's class's defaults.
    bool IsEqual(const CKeyValue& other) const override;
    // param becomes a copy of target, made by target's class when missing.
    // Effect values have no control points to move: they are ignored.
    void CaptureFrom(const CEffectParam& target, CEffectKeyValue* controlPoints);
    // target becomes a copy of param; without parameters target returns to
    // its class's defaults.
    void ApplyTo(CEffectParam& target) const;
    // int32 time, int32 effect id, then the parameters' own record. Loading
    // makes the parameters for the id from the registry of kind (ids -1, 200
    // and 203 name different effects in the two); an id it does not know
    // cannot be read past and fails the archive.
    void Serialize(CArchive& ar);
    // The smallest record: time and id.
    static constexpr size_t kRecordSize = 8;

    std::unique_ptr<CEffectParam> param;
    EEffectKind kind = EEffectKind::Form; // the registry that reads it; not archived
};

class CEffectKey final : public CKeyItemT<CEffectKeyValue> {
public:
    explicit CEffectKey(EEffectKind kind = EEffectKind::Form);
    EEffectKind GetKind() const { return value.kind; }
    std::unique_ptr<CKeyItem> Clone() const override;
};
