// What every image effect and transition of this folder shares on top of
// the core's CImageEffectT: the ids, the keys of one float, the layer that
// answers the slots the effects answer alike, the parameter-page change
// protocol with its undo snapshots, and the small pixel helpers.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/effect_key_fields.h"
#include "effects/core/image_effect.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

// How a key of one float moves: its default, its presets and its Step.
struct CSingleValueRule {
    int32_t id;
    float initial;
    float atEnds;     // presets 0 (enter) and 1 (leave)
    float atStay;     // preset 2
    float stepLimit;  // Step adds 1 while the value is below this ...
    float stepWrapTo; // ... and sets this otherwise
};

// What every key of one float has, whichever its class.
class CSingleValueParam : public CEffectParam {
public:
    float value = 0;
};

// The key {effect id, one float} that most image effects animate, one
// type for each key class, which the track and the copy operations tell
// apart. Its stream is the id, then the value.
template <class TDerived, const CSingleValueRule& Rule>
class CSingleValueParamT : public CEffectKeyT<TDerived, CSingleValueParam> {
public:
    CSingleValueParamT() { this->value = Rule.initial; }
    int GetId() const override { return Rule.id; }
    // A stored id other than the class's fails the archive: the key's class
    // was chosen by that id.
    static auto Fields() { return std::tuple{KeyCheckedId(Rule.id), ValueField()}; }
    // One notch of the edit tool; limit replaces the rule's where the effect
    // keeps its own (Blur).
    void Step() { Step(Rule.stepLimit); }
    void Step(float limit) {
        this->value = this->value < limit ? this->value + 1.0f : Rule.stepWrapTo;
    }

protected:
    static auto ValueField() {
        return KeyField(&CSingleValueParam::value).Presets(Rule.atEnds, Rule.atEnds, Rule.atStay);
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

// The pixels of a pass of an effect that keeps the picture's size: the
// figure hands a destination of the source's size; 0 for an empty picture.
size_t SameSizePixelCount(CPixelSize sourceSize, CPixelSize destinationSize);
