// Setting the current frame evaluates the key tracks of every figure of the
// project: the cost per frame grows with the figure count, and a curved
// position segment builds its length table afresh on each evaluation.
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/float_key_track.h"
#include "figures/animation/key_track_owner.h"
#include "figures/animation/key_track_set.h"
#include "figures/animation/motion_path_track.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/transform.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace {

// A parameter key of four floats, the size of a typical 2-D form effect's.
class CBenchParam : public CEffectParam {
public:
    int GetId() const override { return 1; }
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CBenchParam>();
    }
    void CopyFrom(const CEffectParam& other) override {
        values = static_cast<const CBenchParam&>(other).values;
    }
    int IsEqual(const CEffectParam& other) const override {
        return values == static_cast<const CBenchParam&>(other).values;
    }
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override {
        const auto& pa = static_cast<const CBenchParam&>(a).values;
        const auto& pb = static_cast<const CBenchParam&>(b).values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = pa[i] + (pb[i] - pa[i]) * t;
    }
    void Serialize(CArchive&) override {}

    std::array<float, 4> values{};
};

class CBenchFormEffect : public CFormEffectT<CBenchParam> {
public:
    CBenchFormEffect() : CFormEffectT(1) {}
    std::string GetName() const override { return "Bench"; }
    std::unique_ptr<CFormMesh> CreateRenderer() override { return nullptr; }
};

class CBenchImageEffect : public CImageEffectT<CBenchParam> {
public:
    CBenchImageEffect() : CImageEffectT(1) {}
    std::string GetName() const override { return "Bench"; }
    int Prepare(const uint32_t*, CPixelSize, int) override { return 1; }
    void Process(const uint32_t*, CPixelSize, uint32_t*, CPixelSize) override {}
};

class CBenchFigure : public IKeyTrackOwner {
public:
    CTransform2D& GetTransform() override { return transform; }
    float& GetOpacity() override { return opacity; }
    CFormEffect* GetFormEffect() override { return &form; }
    CImageEffect* GetImageEffect() override { return &image; }
    CBezierPath* GetMotionPath() override { return &path; }
    int GetStartFrame() const override { return 0; }
    int GetKindNumber() const override { return 1; }
    std::string GetTypeName() const override { return "Curver"; }

    CTransform2D transform;
    float opacity = 1;
    CBenchFormEffect form;
    CBenchImageEffect image;
    CBezierPath path;
    CKeyTrackSet tracks;
};

// Records keys at frames 0, 40 and 80 in every track, with random values,
// and bends the position segments so that they are curves. Seeded.
std::vector<std::unique_ptr<CBenchFigure>> MakeFigures(int count) {
    std::mt19937 random(20240612);
    std::uniform_real_distribution<float> place(0, 1000), unit(0, 1), reach(-150, 150);
    std::vector<std::unique_ptr<CBenchFigure>> figures;
    for (int i = 0; i < count; ++i) {
        auto f = std::make_unique<CBenchFigure>();
        f->tracks.BuildTracks(f.get());
        f->tracks.GetPositionTrack()->SetPath(&f->path);
        for (int frame : {0, 40, 80}) {
            f->transform.position = CFPoint(place(random), place(random));
            f->transform.pivot = CFPoint(reach(random), reach(random));
            f->transform.scale = CFPoint(unit(random) + 0.5f, unit(random) + 0.5f);
            f->transform.angle = reach(random);
            f->opacity = unit(random);
            for (float& v : static_cast<CBenchParam*>(f->form.GetParamKey())->values)
                v = unit(random);
            for (float& v : static_cast<CBenchParam*>(f->image.GetParamKey())->values)
                v = unit(random);
            f->tracks.ApplyTransform(frame, KeyMode::Record);
            f->tracks.GetPivotTrack()->Apply(frame, KeyMode::Record);
            f->tracks.ApplyOpacity(frame, KeyMode::Record);
            f->tracks.ApplyFormEffect(frame, KeyMode::Record);
            f->tracks.ApplyImageEffect(frame, KeyMode::Record);
        }
        CMotionPathTrack& position = *f->tracks.GetPositionTrack();
        for (int k = 0; k < position.GetKeyCount(); ++k) {
            CPointKey& key = *position.GetTypedKey(k);
            key.controlPoints[0].point += CFPoint(reach(random), reach(random));
            key.controlPoints[1].point += CFPoint(reach(random), reach(random));
        }
        figures.push_back(std::move(f));
    }
    return figures;
}

void BM_EvaluateKeyTracks(benchmark::State& state) {
    const int count = 1000;
    const std::vector<std::unique_ptr<CBenchFigure>> figures = MakeFigures(count);
    const int frame = 57; // between the second and third keys of every track
    for (auto _ : state) {
        for (const auto& f : figures) {
            for (int t = 0; t < CKeyTrackSet::kTrackCount; ++t)
                f->tracks.GetTrack(t)->Apply(frame, KeyMode::Evaluate);
            benchmark::DoNotOptimize(f->transform);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel("figures (7 tracks each)");
}
BENCHMARK(BM_EvaluateKeyTracks)->Unit(benchmark::kMicrosecond);

// One step of a timeline drag over every key of a position track that
// draws a motion path: the selected keys move one frame on and the path is
// rebuilt from the keys.
void BM_MoveSelectedPositionKeys(benchmark::State& state) {
    const int keys = int(state.range(0));
    CFPoint position;
    CBezierPath path;
    CMotionPathTrack track(&position);
    track.SetPath(&path);
    for (int k = 0; k < keys; ++k) {
        position = CFPoint(float(k % 640), float(k % 480));
        track.AddKeyAt(10 * k);
    }
    for (int k = 0; k < keys; ++k)
        track.GetKey(k)->selected = 1;
    int delta = 1;
    for (auto _ : state) {
        track.MoveSelectedKeys(delta);
        delta = -delta;
    }
    state.SetComplexityN(keys);
}
BENCHMARK(BM_MoveSelectedPositionKeys)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
