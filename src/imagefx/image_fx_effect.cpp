#include "imagefx/image_fx_effect.h"

#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/scene_services.h"
#include "foundation/io/archive.h"
#include "foundation/io/report.h"

#include <cassert>
#include <typeinfo>

namespace {

const CSingleValueParam* SameClass(const CSingleValueParam& self, const CEffectParam& other) {
    if (typeid(self) != typeid(other))
        return nullptr;
    return static_cast<const CSingleValueParam*>(&other);
}

} // namespace

void ReadKeyId(CArchive& ar, int32_t expected) {
    int32_t id = expected;
    ar >> id;
    if (id != expected)
        ar.Fail("image effect key: id " + std::to_string(id) + ", expected " +
                std::to_string(expected));
}

void CSingleValueParam::CopyFrom(const CEffectParam& other) {
    if (const CSingleValueParam* o = SameClass(*this, other))
        value = o->value;
}

int CSingleValueParam::IsEqual(const CEffectParam& other) const {
    const CSingleValueParam* o = SameClass(*this, other);
    return o && o->value == value;
}

void CSingleValueParam::Interpolate(const CEffectParam& a, const CEffectParam& b, float t) {
    const CSingleValueParam* pa = SameClass(*this, a);
    const CSingleValueParam* pb = SameClass(*this, b);
    if (pa && pb)
        value = LerpFloatParam(pa->value, pb->value, t);
}

void CSingleValueParam::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_rule->id << value;
        return;
    }
    ReadKeyId(ar, m_rule->id);
    ar >> value;
}

void CSingleValueParam::SetPreset(int kind) {
    if (kind == kPresetEnter || kind == kPresetLeave)
        value = m_rule->atEnds;
    else if (kind == kPresetFull)
        value = m_rule->atStay;
}

void CSingleValueParam::Step(float limit) {
    value = value < limit ? value + 1.0f : m_rule->stepWrapTo;
}

void ReportMissingParamPage(const std::string& effectName) {
    ReportMessage("The parameter page of \"" + effectName + "\" is not available.",
                  ReportKind::Warning);
}

void OnEffectParamChange(EParamChange moment, const std::function<void()>& applyControls) {
    CGraph* figure = GetScene().GetCurrentObject();
    const bool begins = moment == EParamChange::Begin || moment == EParamChange::Whole;
    const bool changes = moment == EParamChange::Change || moment == EParamChange::Whole;
    const bool ends = moment == EParamChange::End || moment == EParamChange::Whole;
    if (begins && figure)
        CObjectChangeCmd before(*figure, 0, 0);
    if (changes && applyControls)
        applyControls();
    if (ends && figure)
        CObjectChangeCmd after(*figure, 1, 0);
}

size_t SameSizePixelCount(CPixelSize sourceSize, CPixelSize destinationSize) {
    assert(sourceSize == destinationSize);
    (void)destinationSize;
    if (sourceSize.cx <= 0 || sourceSize.cy <= 0)
        return 0;
    return size_t(sourceSize.cx) * size_t(sourceSize.cy);
}

uint32_t TruncToByte(float v) {
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return uint32_t(v);
}
