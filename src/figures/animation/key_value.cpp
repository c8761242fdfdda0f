#include "figures/animation/key_value.h"

#include "foundation/io/archive.h"

bool CPointKeyValue::IsEqual(const CKeyValue& other) const {
    const auto* o = dynamic_cast<const CPointKeyValue*>(&other);
    return o && point == o->point;
}

void CPointKeyValue::CaptureFrom(const CFPoint& target, CPointKeyValue* controlPoints) {
    if (controlPoints) {
        const CFPoint d = target - point;
        controlPoints[0].point += d;
        controlPoints[1].point += d;
    }
    point = target;
}

void CPointKeyValue::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << time << point.x << point.y;
        return;
    }
    ar >> time >> point.x >> point.y;
}

bool CFloatKeyValue::IsEqual(const CKeyValue& other) const {
    const auto* o = dynamic_cast<const CFloatKeyValue*>(&other);
    return o && value == o->value;
}

void CFloatKeyValue::CaptureFrom(float target, CFloatKeyValue* controlPoints) {
    if (controlPoints) {
        const float d = target - value;
        controlPoints[0].value += d;
        controlPoints[1].value += d;
    }
    value = target;
}

void CFloatKeyValue::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << time << value;
        return;
    }
    ar >> time >> value;
}
