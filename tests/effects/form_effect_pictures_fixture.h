// The fixture of the form-effect golden picture tests: an off-screen
// renderer of a small square frame and the test picture inside it.
#pragma once

#include "builtins/builtins.h"
#include "effect_pictures.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"
#include "test_support.h"

#include <gtest/gtest.h>

inline constexpr int kFormPictureFrameSize = 128;
inline const RECT kFormPictureRect{32, 40, 96, 88};

class CFormEffectPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        if (!m_renderer.Create(nullptr, kFormPictureFrameSize, kFormPictureFrameSize, 0))
            GTEST_SKIP() << "no off-screen OpenGL context";
        SetGLRenderer(&m_renderer);
    }
    void TearDown() override { SetGLRenderer(nullptr); }

    // The effect drawn with the picture at full opacity into a clear frame.
    CArgbImage Draw(CFormEffect& effect) {
        return DrawEffectOffscreen(m_renderer, effect, m_picture, kFormPictureFrameSize);
    }

    CCapturingReportSink m_reports;
    CGLRenderer m_renderer;
    CArgbImage m_picture = EffectTestPicture(kFormPictureRect);
};
