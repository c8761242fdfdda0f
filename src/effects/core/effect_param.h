// The animatable parameter key of one effect: a small value that a figure
// copies into key frames and blends between them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CArchive;

// Which registry an effect, or the key of an effect track, belongs to. Ids
// -1, 200 and 203 name different effects in the two registries.
enum class EEffectKind { Form, Image };

// Preset kinds of SetPreset.
enum EEffectPreset {
    kPresetEnter = 0, // the state in which the figure enters (start of the in phase)
    kPresetLeave = 1, // the state in which it leaves (end of the out phase)
    kPresetFull = 2,  // the state held during the stay phase
};

// One animated number of a key, for a page that edits a key it does not
// know: a float field, a coordinate of a point field, or an int32 count
// (one of the two pointers is set), with the
// range a slider over it spans: 0 to 100 widened to take the presets and
// the value held.
struct CKeyNumber {
    float* real = nullptr;
    int32_t* count = nullptr;
    float low = 0;
    float high = 100;
};

class CEffectParam {
public:
    virtual ~CEffectParam() = default;
    // The id under which the registries recreate this key class.
    virtual int GetId() const = 0;
    // A new key of the same class with the class's defaults.
    virtual std::unique_ptr<CEffectParam> CreateNew() const = 0;
    // The operations below take a key of the same class; a key of another
    // class leaves this one unchanged (and is never equal to it).
    virtual void CopyFrom(const CEffectParam& other) = 0;
    virtual int IsEqual(const CEffectParam& other) const = 0;
    // this = a + (b - a) t, parameter by parameter.
    virtual void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) = 0;
    // The parameters as little-endian 4-byte values in record order.
    virtual void Serialize(CArchive& ar) = 0;
    // Keys without presets stay unchanged.
    virtual void SetPreset(int kind) { (void)kind; }
    // The key's floats, point coordinates (x, then y) and counts in record
    // order; colours and vectors are left out. Empty for a key that lists
    // no fields.
    virtual std::vector<CKeyNumber> Numbers() { return {}; }
};
