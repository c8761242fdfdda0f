// A scene stand-in for the figure tests, installed while it lives, and
// helpers for building figure records by hand.
#pragma once

#include "effect_test_support.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"
#include "effects/core/no_effect.h"
#include "figures/kinds/movie_frames.h"
#include "figures/kinds/scene_services.h"
#include "foundation/io/archive.h"
#include "picture_request.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class CTestScene : public ISceneServices {
public:
    CTestScene() : m_previous(GetSceneServices()) { SetSceneServices(this); }
    ~CTestScene() override { SetSceneServices(m_previous); }
    CTestScene(const CTestScene&) = delete;
    CTestScene& operator=(const CTestScene&) = delete;

    void SetModified(int flag) override {
        ++modifiedMarks;
        (void)flag;
    }
    int GetCurrentFrame() const override { return currentFrame; }
    int GetDefaultFigureLength() const override { return defaultLength; }
    int GetFrameCount() const override { return frameCount; }
    void EnsureFrameCount(int count) override {
        if (count > frameCount)
            frameCount = count;
    }
    const CAdronList* GetCurrentAdronList() const override { return currentAdrons; }
    const CPaintBrush* GetBrushToolBrush() const override { return brushToolBrush; }
    void RedrawCanvas() override { ++redraws; }
    void RecordObjectChange(CGraph&, int, int) override { ++snapshots; }
    // Through movieOpener; without one, as a scene given no movie reader.
    std::unique_ptr<IMovieFrames> OpenMovie(const std::string& path, std::string& error) override {
        return movieOpener ? movieOpener(path, error) : ISceneServices::OpenMovie(path, error);
    }

    // The request the figures' pictures are made for on this scene: its
    // output page and smoothing, at scale picture pixels per canvas unit.
    CFrameRequest Request(float scale = 1.0f) const {
        CFrameRequest request = PictureRequest(outputSize, scale, smoothing != 0);
        request.frame = currentFrame;
        return request;
    }
    // The same at scale 1 for the given frame.
    CFrameRequest RequestAt(int frame) const {
        CFrameRequest request = Request();
        request.frame = frame;
        return request;
    }

    int currentFrame = 0;
    int defaultLength = 100;
    int frameCount = 100;
    POINT outputSize{320, 240};
    int smoothing = 0;
    const CAdronList* currentAdrons = nullptr;
    const CPaintBrush* brushToolBrush = nullptr;
    MovieFramesOpener movieOpener = nullptr;
    int modifiedMarks = 0;
    int redraws = 0;
    int snapshots = 0;

private:
    ISceneServices* m_previous;
};

// A little-endian record written field by field through our own archive.
class CRecordWriter {
public:
    CRecordWriter() : m_archive(&m_file, CArchive::store) {}
    template <class T> CRecordWriter& operator<<(const T& v) {
        m_archive << v;
        return *this;
    }
    CArchive& Archive() { return m_archive; }
    std::vector<uint8_t> Bytes() { return m_file.Detach(); }

private:
    CMemFile m_file;
    CArchive m_archive;
};

// Effects of one keyed float (presets 0, 10, 20: CTestParam) under ids 300
// (form) and 301 (image), registered with the placeholders.
constexpr int kRampFormId = 300;
constexpr int kRampImageId = 301;
using CRampParam = CTestParam<1>;

class CRampFormEffect : public CFormEffectT<CRampParam> {
public:
    CRampFormEffect() : CFormEffectT(kRampFormId) { key = CRampParam(kRampFormId); }
    std::string GetName() const override { return "Ramp Form"; }
    std::unique_ptr<CFormMesh> CreateRenderer() override { return nullptr; }
};

// Counts its passes; its output is 5 pixels wider than its input.
class CRampImageEffect : public CImageEffectT<CRampParam> {
public:
    CRampImageEffect() : CImageEffectT(kRampImageId) { key = CRampParam(kRampImageId); }
    std::string GetName() const override { return "Ramp Image"; }
    int Prepare(const uint32_t*, CPixelSize size, int) override {
        source = size;
        return 1;
    }
    void Process(const uint32_t*, CPixelSize, uint32_t* destination, CPixelSize size) override {
        ++passes;
        processed = size;
        for (int64_t i = 0; i < int64_t(size.cx) * size.cy; ++i)
            destination[i] = 0xFF00FF00u;
    }
    CPixelSize GetOutputSize() const override { return {source.cx + 5, source.cy}; }

    CPixelSize source{0, 0};
    CPixelSize processed{0, 0};
    int passes = 0;
};

template <class TEffect> void RegisterRampEffect(int id) {
    CEffectRegInfo info;
    if constexpr (std::is_base_of_v<CFormEffect, TEffect>) {
        info.createFormEffect = []() -> std::unique_ptr<CFormEffect> {
            return std::make_unique<TEffect>();
        };
    } else {
        info.createImageEffect = []() -> std::unique_ptr<CImageEffect> {
            return std::make_unique<TEffect>();
        };
    }
    info.createKey = []() -> std::unique_ptr<CEffectParam> {
        return TEffect().GetParamKey()->CreateNew();
    };
    info.name = TEffect().GetName();
    if constexpr (std::is_base_of_v<CFormEffect, TEffect>)
        GetFormEffectRegistry().Register(id, info);
    else
        GetImageEffectRegistry().Register(id, info);
}

inline void RegisterFigureTestEffects() {
    RegisterNoEffectPlaceholders();
    RegisterRampEffect<CRampFormEffect>(kRampFormId);
    RegisterRampEffect<CRampImageEffect>(kRampImageId);
}
