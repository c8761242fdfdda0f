// Key frames: a value of an animated attribute at one frame with the two
// control points that shape the curve into and out of the key. The three
// kinds follow the track kinds: point keys (position, pivot, scale), float
// keys (angle, opacity) and effect keys (effect_key.h).
#pragma once

#include "figures/animation/key_value.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/io/archive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

class CKeyItem {
public:
    virtual ~CKeyItem() = default;
    virtual int GetTime() const = 0;
    // Sets the time of the value and of both control points.
    virtual void SetTime(int frame) = 0;
    // Adds delta to each of the three times; a time that becomes negative
    // is 0.
    virtual void ShiftTime(int delta) = 0;
    // Each of the three times becomes time x factor (in float), truncated
    // toward zero.
    virtual void ScaleTime(float factor) = 0;
    // The value's record; with hasControlPoints the records of control
    // points 0 and 1; int32 nodeMode; int32 selected. No tags, no version.
    virtual void Serialize(CArchive& ar) = 0;
    // A new key of the same kind with the value, the flags, nodeMode and,
    // when hasControlPoints is set, the control points; otherwise the
    // clone's control points hold the defaults.
    virtual std::unique_ptr<CKeyItem> Clone() const = 0;
    virtual const CKeyValue& GetValue() const = 0;

    int32_t selected = 0;         // selected on the timeline; archived
    int32_t hasControlPoints = 0; // whether the control points are archived
    int32_t nodeMode = 0;         // the matching motion-path node's smooth flag
};

namespace key_time {

inline int32_t Shifted(int32_t time, int32_t delta) {
    return SaturateInt32(std::max<int64_t>(int64_t(time) + delta, 0));
}

// Products outside int32 (and NaN) have no truncation; they saturate.
inline int32_t Scaled(int32_t time, float factor) {
    return TruncToInt32(float(time) * factor);
}

} // namespace key_time

// The common body of the three key kinds over their value class.
template <class TValue> class CKeyItemT : public CKeyItem {
public:
    int GetTime() const override { return value.time; }
    void SetTime(int frame) override {
        value.time = frame;
        controlPoints[0].time = frame;
        controlPoints[1].time = frame;
    }
    void ShiftTime(int delta) override {
        for (TValue* v : {&value, &controlPoints[0], &controlPoints[1]})
            v->time = key_time::Shifted(v->time, delta);
    }
    void ScaleTime(float factor) override {
        for (TValue* v : {&value, &controlPoints[0], &controlPoints[1]})
            v->time = key_time::Scaled(v->time, factor);
    }
    void Serialize(CArchive& ar) override {
        value.Serialize(ar);
        if (hasControlPoints) {
            controlPoints[0].Serialize(ar);
            controlPoints[1].Serialize(ar);
        }
        if (ar.IsStoring()) {
            ar << nodeMode << selected;
            return;
        }
        ar >> nodeMode >> selected;
    }
    const CKeyValue& GetValue() const override { return value; }

    // The smallest record of a key of this kind: value, nodeMode, selected,
    // and the control points when they are archived.
    static size_t MinRecordSize(int withControlPoints) {
        return (withControlPoints ? 3 : 1) * TValue::kRecordSize + 8;
    }

    TValue value;
    // [0] shapes the segment that ends at this key, [1] the one that starts
    // here.
    TValue controlPoints[2];

protected:
    void CopyInto(CKeyItemT& copy) const {
        copy.value = value;
        copy.hasControlPoints = hasControlPoints;
        if (hasControlPoints) {
            copy.controlPoints[0] = controlPoints[0];
            copy.controlPoints[1] = controlPoints[1];
        }
        copy.selected = selected;
        copy.nodeMode = nodeMode;
    }
};

class CPointKey final : public CKeyItemT<CPointKeyValue> {
public:
    std::unique_ptr<CKeyItem> Clone() const override;
};

class CFloatKey final : public CKeyItemT<CFloatKeyValue> {
public:
    std::unique_ptr<CKeyItem> Clone() const override;
};
