// Effects and keys that the effect tests register: a form and an image
// effect under the same id 200 with keys of different streams, as the
// program's "Twist" and "Gray" are.
#pragma once

#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"

#include <string>
#include <vector>

// Keeps the global registries as they were around a test.
class CScopedRegistries {
public:
    enum EStart { kAsTheyAre, kEmpty };
    explicit CScopedRegistries(EStart start = kAsTheyAre);
    ~CScopedRegistries();
    CScopedRegistries(const CScopedRegistries&) = delete;
    CScopedRegistries& operator=(const CScopedRegistries&) = delete;

private:
    CEffectRegistry m_form;
    CEffectRegistry m_image;
};

// Two floats; presets enter (0, 0), leave (10, 20), full (100, 200).
class CTestFormKey : public CEffectParam {
public:
    float a = 1;
    float b = 2;

    int GetId() const override { return 200; }
    std::unique_ptr<CEffectParam> CreateNew() const override;
    void CopyFrom(const CEffectParam& other) override;
    int IsEqual(const CEffectParam& other) const override;
    void Interpolate(const CEffectParam& x, const CEffectParam& y, float t) override;
    void Serialize(CArchive& ar) override;
    void SetPreset(int kind) override;
};

// One int32, no presets.
class CTestImageKey : public CEffectParam {
public:
    int32_t level = 7;

    int GetId() const override { return 200; }
    std::unique_ptr<CEffectParam> CreateNew() const override;
    void CopyFrom(const CEffectParam& other) override;
    int IsEqual(const CEffectParam& other) const override;
    void Interpolate(const CEffectParam& x, const CEffectParam& y, float t) override;
    void Serialize(CArchive& ar) override;
};

// A 3-D category effect drawing the picture as a quad over its rectangle;
// its stream is one int32 of its own before the key's.
class CTestFormEffect : public CFormEffectT<CTestFormKey> {
public:
    int32_t own = 5;
    int steps = 0;
    int renderers = 0;

    CTestFormEffect() : CFormEffectT(200) {}
    std::string GetName() const override { return "Test Twist"; }
    void Step() override { ++steps; }
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;
    CTestFormKey& Key() { return key; }
    // The block of the current context (reserved on first use).
    unsigned ListBase() { return listBase.Base(); }
};

// Inverts the colour channels into an output whose size is the source's
// plus grow (when grow is not (0, 0)); remembers its calls.
class CTestImageEffect : public CImageEffectT<CTestImageKey> {
public:
    CPixelSize grow{0, 0};
    std::vector<std::string> calls;

    CTestImageEffect() : CImageEffectT(200) {}
    explicit CTestImageEffect(int id) : CImageEffectT(id) {}
    std::string GetName() const override { return "Test Gray"; }
    int IsStayOnly() const override { return 0; }
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override;
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;
    CPixelSize GetOutputSize() const override;

private:
    CPixelSize m_source{0, 0};
};

// Registers the two test effects under 200.
void RegisterTestEffects();
