// The values that key frames hold: a frame number and the animated
// attribute's value at that frame. A key holds one for its own value and one
// for each of its two control points (the curve handles into and out of the
// key).
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstddef>
#include <cstdint>

class CArchive;

class CKeyValue {
public:
    virtual ~CKeyValue() = default;
    // Exact equality of the payloads (times are not compared); a value of
    // another kind is never equal.
    virtual bool IsEqual(const CKeyValue& other) const = 0;

    int32_t time = 0;
};

class CPointKeyValue : public CKeyValue {
public:
    bool IsEqual(const CKeyValue& other) const override;
    // Takes target as the value; given control points (two of them) move by
    // the same change, so a key's handles keep their offset from it.
    void CaptureFrom(const CFPoint& target, CPointKeyValue* controlPoints);
    void ApplyTo(CFPoint& target) const { target = point; }
    // int32 time, float32 x, float32 y.
    void Serialize(CArchive& ar);
    static constexpr size_t kRecordSize = 12;

    CFPoint point{200.0f, 200.0f};
};

class CFloatKeyValue : public CKeyValue {
public:
    bool IsEqual(const CKeyValue& other) const override;
    void CaptureFrom(float target, CFloatKeyValue* controlPoints);
    void ApplyTo(float& target) const { target = value; }
    // int32 time, float32 value.
    void Serialize(CArchive& ar);
    static constexpr size_t kRecordSize = 8;

    float value = 0.0f;
};
