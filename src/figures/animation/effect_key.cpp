/*
 * Holds an effect's parameters as an animation key that can be copied, compared, captured, applied
 * and archived. Parameters are handled through their base class: CreateNew makes an object of the
 * right class and CopyFrom fills it, so no concrete effect is named here. A missing parameter
 * object is a valid state in memory, but it cannot be stored.
 */
#include "figures/animation/effect_key.h"

#include "effects/core/effect_registry.h"

#include <string>

namespace {

std::unique_ptr<CEffectParam> CopyParam(const CEffectParam* p) {
    if (!p)
        return nullptr;
    std::unique_ptr<CEffectParam> copy = p->CreateNew();
    copy->CopyFrom(*p);
    return copy;
}

} // namespace

CEffectKeyValue::CEffectKeyValue(const CEffectKeyValue& other)
    : CKeyValue(other), param(CopyParam(other.param.get())), kind(other.kind) {}

CEffectKeyValue& CEffectKeyValue::operator=(const CEffectKeyValue& other) {
    if (this == &other)
        return *this;
    time = other.time;
    param = CopyParam(other.param.get());
    kind = other.kind;
    return *this;
}

bool CEffectKeyValue::IsEqual(const CKeyValue& other) const {
    const auto* o = dynamic_cast<const CEffectKeyValue*>(&other);
    if (!o)
        return false;
    if (param && o->param)
        return param->IsEqual(*o->param) != 0;
    if (!param && !o->param)
        return true;
    // Only one side has parameters here, so they are compared with a fresh default object of their
    // own class.
    const CEffectParam& present = param ? *param : *o->param;
    return present.CreateNew()->IsEqual(present) != 0;
}

void CEffectKeyValue::CaptureFrom(const CEffectParam& target, CEffectKeyValue* controlPoints) {
    (void)controlPoints;
    if (!param)
        param = target.CreateNew();
    param->CopyFrom(target);
}

void CEffectKeyValue::ApplyTo(CEffectParam& target) const {
    if (param) {
        target.CopyFrom(*param);
        return;
    }
    target.CopyFrom(*target.CreateNew());
}

void CEffectKeyValue::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << time;
        if (!param) {
            // The record has no form for a key without parameters.
            ar.Fail("effect key at frame " + std::to_string(time) + " holds no parameters");
            return;
        }
        StoreEffectParam(ar, *param);
        return;
    }
    ar >> time;
    // Dropped before the check, so a failed read cannot leave the old parameters beside a new
    // time.
    param.reset();
    if (ar.IsBad())
        return;
    param = LoadEffectParam(ar, kind);
}

CEffectKey::CEffectKey(EEffectKind kind) {
    // Loading picks the registry by kind, which is not archived, so it must be set in all three
    // values before Serialize runs.
    value.kind = kind;
    controlPoints[0].kind = kind;
    controlPoints[1].kind = kind;
}

std::unique_ptr<CKeyItem> CEffectKey::Clone() const {
    auto copy = std::make_unique<CEffectKey>(GetKind());
    CopyInto(*copy);
    return copy;
}
