// What every image effect and transition of this folder shares on top of
// the core's CImageEffectT: the ids, the keys of one float, the layer that
// answers the slots the effects answer alike, the parameter-page change
// protocol with its undo snapshots, and the small pixel helpers.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/image_effect.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

// The other key as this class, or null when it is of another class: keys
// of different effects never copy, compare or blend.
template <class TKey> const TKey* SameKeyClass(const CEffectParam& other) {
    return typeid(other) == typeid(TKey) ? static_cast<const TKey*>(&other) : nullptr;
}
// (1 - t) a + t b, the blend of every float a key animates.
inline float LerpFloatParam(float a, float b, float t) {
    return (1.0f - t) * a + t * b;
}
// Reads a key's leading id; another id than the key's own fails the
// archive, since the id chose the key's class.
void ReadKeyId(CArchive& ar, int32_t expected);

// How a key of one float moves: its default, its presets and its Step.
struct CSingleValueRule {
    int32_t id;
    float initial;
    float atEnds;     // presets 0 (enter) and 1 (leave)
    float atStay;     // preset 2
    float stepLimit;  // Step adds 1 while the value is below this ...
    float stepWrapTo; // ... and sets this otherwise
};

// The key {effect id, one float} that most image effects animate. Its
// stream is the id, then the value.
class CSingleValueParam : public CEffectParam {
public:
    float value;

    int GetId() const override { return m_rule->id; }
    void CopyFrom(const CEffectParam& other) override;
    int IsEqual(const CEffectParam& other) const override;
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override;
    // A stored id other than the class's fails the archive: the key's class
    // was chosen by that id.
    void Serialize(CArchive& ar) override;
    void SetPreset(int kind) override;
    // One notch of the edit tool; limit replaces the rule's where the effect
    // keeps its own (Blur).
    void Step() { Step(m_rule->stepLimit); }
    void Step(float limit);

protected:
    explicit CSingleValueParam(const CSingleValueRule& rule) : value(rule.initial), m_rule(&rule) {}

private:
    const CSingleValueRule* m_rule;
};

// Gives each key class of one float its own type, which the track and the
// copy operations tell apart.
template <class TDerived, const CSingleValueRule& Rule>
class CSingleValueParamT : public CSingleValueParam {
public:
    CSingleValueParamT() : CSingleValueParam(Rule) {}
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<TDerived>();
    }
};

// Reports, through the report service, that the window layer has no
// parameter page for the effect yet.
void ReportMissingParamPage(const std::string& effectName);

// The layer every effect here derives from: none keys only a stay time,
// none but the transitions keeps a cache, Step moves the key by its own
// rule, and asking for a page that the window layer has not built says so.
template <class TKey> class CImageFxEffectT : public CImageEffectT<TKey> {
public:
    int IsStayOnly() const override { return 0; }
    void Step() override { this->key.Step(); }
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override {
        (void)pixels;
        (void)size;
        (void)flag;
        return 1;
    }
    CEffectParamDlg* CreateParamDialog(void* parent) override {
        CEffectParamDlg* dlg = CImageEffectT<TKey>::CreateParamDialog(parent);
        if (!dlg)
            ReportMissingParamPage(this->GetName());
        return dlg;
    }
    TKey& Key() { return this->key; }
    const TKey& Key() const { return this->key; }

protected:
    using CImageEffectT<TKey>::CImageEffectT;
};

// The three moments of a parameter page's change: a slider reports Begin,
// Change (any number of times) and End; a check box, a combo box or a
// colour control reports Whole, which runs the three in that order.
enum class EParamChange { Begin, Change, End, Whole };

// The model's half of every parameter page's change handling. Begin records
// the current figure's undo snapshot, emptying the redo stack; Change runs
// applyControls (the page reads its controls into the effect and tells its
// panel); End records the snapshot after the change. Without a current
// figure only applyControls runs.
void OnEffectParamChange(EParamChange moment, const std::function<void()>& applyControls);

// Pixel helpers of the effects: channel values held to a byte, and a pixel
// made of an alpha and three channels already in range.
inline uint32_t ClampByte(int v) {
    return uint32_t(std::clamp(v, 0, 255));
}
inline uint32_t WithRgb(uint32_t alphaFrom, uint32_t r, uint32_t g, uint32_t b) {
    return MakeArgb(ArgbAlpha(alphaFrom), r, g, b);
}
// A float result truncated toward zero and held to a byte; NaN gives 0.
uint32_t TruncToByte(float v);

// The pixels of a pass of an effect that keeps the picture's size: the
// figure hands a destination of the source's size; 0 for an empty picture.
size_t SameSizePixelCount(CPixelSize sourceSize, CPixelSize destinationSize);
