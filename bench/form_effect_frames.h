// What the form-effect frame benchmarks share: a 512 x 512 noise picture on
// its texture and one off-screen frame of the effect per iteration, its key
// set anew each time so that every frame builds a new mesh.
#pragma once

#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "foundation/gl/frame_request.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/gl/gl_texture.h"

#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

// Alternates the key between two points of its way in.
inline void SetEffectFrameKey(CEffectParam& key, int frame) {
    const std::unique_ptr<CEffectParam> full = key.CreateNew();
    full->SetPreset(kPresetFull);
    const std::unique_ptr<CEffectParam> enter = key.CreateNew();
    enter->SetPreset(kPresetEnter);
    key.Interpolate(*full, *enter, frame % 2 ? 0.5f : 0.25f);
}

// Draws the registered effect id once per iteration in the frame
// renderer's drawing state (premultiplied texture, the over blend);
// setKey sets the key of each frame.
inline void RunEffectFrames(benchmark::State& state, int id,
                            const std::function<void(CFormEffect&, int)>& setKey) {
    constexpr int kSize = 512;
    CGLRenderer renderer;
    if (!renderer.Create(nullptr, kSize, kSize, 0)) {
        state.SkipWithError("no off-screen OpenGL context");
        return;
    }
    SetGLRenderer(&renderer);
    {
        const CFrameRequest request = CFrameRequest::Output(kSize, kSize);
        renderer.SetupFrame(request);
        std::vector<uint32_t> pixels(size_t(kSize) * kSize);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        CGLTexture texture;
        texture.SetPremultiplied(true);
        texture.SetMipmaps(0);
        texture.SetImage(pixels.data(), 0, 0, kSize, kSize, 1);
        CFPoint u, v;
        texture.GetTexCoordRange(u, v);
        ApplyDrawState();
        std::unique_ptr<CFormEffect> effect = CreateFormEffect(id);
        effect->SetRect(RECT{0, 0, kSize, kSize});
        effect->SetTexCoordRange(u.x, u.y, v.x, v.y);
        effect->SetTexture(unsigned(texture.GetTextureName()));
        int frame = 0;
        for (auto _ : state) {
            glClear(GL_COLOR_BUFFER_BIT);
            setKey(*effect, frame++);
            effect->SetModified(1);
            effect->Render(255, request);
            glFinish();
        }
        state.SetLabel(effect->GetName());
        RestoreStraightBlend();
    }
    SetGLRenderer(nullptr);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
