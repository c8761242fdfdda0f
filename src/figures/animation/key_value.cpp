#include "figures/animation/key_value.h"

#include "foundation/io/archive.h"

bool CPointKeyValue::IsEqual(const CKeyValue& other) const {
    const auto* o = dynamic_cast<const CPointKeyValue*>(&other);
    return o && point == o->point;
}

void CPointKeyValue::CaptureFrom(const CFPoint& target, CPointKeyValue* controlPoints) {
    // Each handle keeps its offset from the value, taken from the value
    // (not the change added to the handle): a handle on its key stays there
    // exactly, as the straight-segment rule of the tracks needs.
    if (controlPoints) {
        controlPoints[0].point = target + (controlPoints[0].point - point);
        controlPoints[1].point = target + (controlPoints[1].point - point);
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
        controlPoints[0].value = target + (controlPoints[0].value - value);
        controlPoints[1].value = target + (controlPoints[1].value - value);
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
