// The animatable parameter key of one effect: a small value that a figure
// copies into key frames and blends between them.
#pragma once

#include <memory>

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
};
