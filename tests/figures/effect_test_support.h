// Small effects and a figure stand-in for the key-track tests. The test
// parameter keys hold N floats; the form and the image registries get
// different classes under the same ids, as the real registries do for -1,
// 200 and 203.
#pragma once

#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/animation/key_track_owner.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/archive.h"

#include <array>
#include <memory>
#include <string>

// Gives key-track code something to animate without a real figure: parameter keys of N floats, two
// effects that hold such keys and draw nothing, and a figure that owns both effects beside a
// transform, an opacity and a path. The figure's getters lead to the effects, and their keys are
// copied, compared, blended and archived through the CEffectParam virtuals. Keys of different N
// are unrelated classes, so mixing a form key with an image key changes nothing and compares
// unequal. RegisterTestEffectKeys adds factories that make the same two key classes by id.
template <int N> class CTestParam : public CEffectParam {
public:
    explicit CTestParam(int id = kId) : m_id(id) { values.fill(1.0f); }
    static constexpr int kId = 200;

    int GetId() const override { return m_id; }
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CTestParam>(m_id);
    }
    void CopyFrom(const CEffectParam& other) override {
        // A key with another N fails the cast and leaves the values as they were; on a match the
        // id still stays this key's own.
        if (const auto* o = dynamic_cast<const CTestParam*>(&other))
            values = o->values;
    }
    int IsEqual(const CEffectParam& other) const override {
        const auto* o = dynamic_cast<const CTestParam*>(&other);
        // The floats are compared exactly and the ids take no part, so equal values under ids 200
        // and 300 compare equal.
        return o && o->values == values;
    }
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override {
        const auto* pa = dynamic_cast<const CTestParam*>(&a);
        const auto* pb = dynamic_cast<const CTestParam*>(&b);
        if (!pa || !pb)
            return;
        // t is not clamped: from 0 to 10, t 0.25 gives 2.5 and t 1.5 gives 15.
        for (int i = 0; i < N; ++i)
            values[i] = pa->values[i] + (pb->values[i] - pa->values[i]) * t;
    }
    void Serialize(CArchive& ar) override {
        // Writes N bare floats with no count or id, so they must be read back by a key of the same
        // N.
        for (float& v : values) {
            if (ar.IsStoring())
                ar << v;
            else
                ar >> v;
        }
    }
    // Enter 0, leave 10, full 20 in the first value.
    void SetPreset(int kind) override { values[0] = float(kind * 10); }

    std::array<float, N> values;

private:
    int m_id;
};

using CFormTestParam = CTestParam<1>;
using CImageTestParam = CTestParam<3>;

class CTestFormEffect : public CFormEffectT<CFormTestParam> {
public:
    CTestFormEffect() : CFormEffectT(CFormTestParam::kId) {}
    std::string GetName() const override { return "Form Test"; }
    std::unique_ptr<CFormMesh> CreateRenderer() override { return nullptr; }
};

class CTestImageEffect : public CImageEffectT<CImageTestParam> {
public:
    CTestImageEffect() : CImageEffectT(CImageTestParam::kId) {}
    std::string GetName() const override { return "Image Test"; }
    // Reports success although Process leaves the destination untouched, so its pixels mean
    // nothing.
    int Prepare(const uint32_t*, CPixelSize, int) override { return 1; }
    void Process(const uint32_t*, CPixelSize, uint32_t*, CPixelSize) override {}
};

// Registers the two test keys under id 200 of their registries (again on
// every call: later registrations replace earlier ones).
inline void RegisterTestEffectKeys() {
    CEffectRegInfo form;
    form.createKey = []() -> std::unique_ptr<CEffectParam> {
        return std::make_unique<CFormTestParam>();
    };
    form.name = "Form Test";
    GetFormEffectRegistry().Register(CFormTestParam::kId, form);
    CEffectRegInfo image;
    image.createKey = []() -> std::unique_ptr<CEffectParam> {
        return std::make_unique<CImageTestParam>();
    };
    image.name = "Image Test";
    GetImageEffectRegistry().Register(CImageTestParam::kId, image);
}

class CTestFigure : public IKeyTrackOwner {
public:
    CTestFigure()
        : form(std::make_unique<CTestFormEffect>()), image(std::make_unique<CTestImageEffect>()) {}

    CTransform2D& GetTransform() override { return transform; }
    float& GetOpacity() override { return opacity; }
    CFormEffect* GetFormEffect() override { return form.get(); }
    CImageEffect* GetImageEffect() override { return image.get(); }
    CBezierPath* GetMotionPath() override { return &path; }
    int GetStartFrame() const override { return start; }
    int GetKindNumber() const override { return 2; }
    std::string GetTypeName() const override { return "Elipse"; }

    // The unchecked cast holds while form is the effect made in the constructor; an effect with
    // another key class in its place would make the reference invalid.
    CFormTestParam& FormKey() { return static_cast<CFormTestParam&>(*form->GetParamKey()); }
    CImageTestParam& ImageKey() { return static_cast<CImageTestParam&>(*image->GetParamKey()); }

    CTransform2D transform;
    float opacity = 1.0f;
    std::unique_ptr<CFormEffect> form;
    std::unique_ptr<CImageEffect> image;
    CBezierPath path;
    int start = 0;
};

// Counts the project's modified marks while it lives.
class CModifiedCounter : public ISceneServices {
public:
    // The destructor puts the previous services back, so nested counters must end in the reverse
    // order of their creation.
    CModifiedCounter() : m_previous(GetSceneServices()) { SetSceneServices(this); }
    ~CModifiedCounter() override { SetSceneServices(m_previous); }
    void SetModified(int flag) override {
        // Calls with flag 0 count too; last tells which flag came latest.
        ++marks;
        last = flag;
    }

    int marks = 0;
    int last = 0;

private:
    ISceneServices* m_previous;
};
