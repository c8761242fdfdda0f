// What the export tests share: the built-in sample project, rendered at a
// small output size on an off-screen context, in a temporary home.
#pragma once

#include "builtins/builtins.h"
#include "foundation/raster/argb_image.h"
#include "media/wave_file.h"
#include "scene/frame_renderer.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// The peak signal-to-noise ratio of b against a over the colours (alpha
// left out); 99 for equal pictures.
inline double Psnr(const CArgbImage& a, const CArgbImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.PixelCount(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const double d =
                double((a.Pixels()[i] >> shift) & 0xFF) - double((b.Pixels()[i] >> shift) & 0xFF);
            sum += d * d;
        }
    const double mse = sum / (3.0 * double(a.PixelCount()));
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

class CSampleProjectTest : public testing::Test {
protected:
    CSampleProjectTest(int w, int h) : width(w), height(h) {}

    // The size may change in a derived test's constructor, before this.
    void SetUp() override {
        RegisterBuiltins();
        BuildSampleProject(scene);
        scene.GetProjectSettings()[ProjectWord::OutputWidth] = width;
        scene.GetProjectSettings()[ProjectWord::OutputHeight] = height;
        if (!scene.AttachWindow(nullptr, width, height))
            GTEST_SKIP() << "no off-screen OpenGL context";
    }

    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    // The frame as the renderer draws it, to judge what an export holds.
    CArgbImage Reference(int frame) {
        CArgbImage image(RECT{0, 0, width, height});
        EXPECT_TRUE(scene.GetFrameRenderer()->RenderFrame(frame, image));
        return image;
    }

    // A mono 16-bit tone of the rate and length, set as the project's sound.
    void AddTone(uint32_t samplesPerSec, double seconds) {
        CWaveFormat format;
        format.samplesPerSec = samplesPerSec;
        format.avgBytesPerSec = samplesPerSec * 2;
        CWaveMmioFile wave;
        ASSERT_TRUE(wave.Open(Path("sound.wav"), &format, WaveMode::Write));
        std::vector<int16_t> samples(size_t(samplesPerSec * seconds));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = int16_t(std::sin(double(i) * 0.1) * 8000);
        size_t done = 0;
        ASSERT_TRUE(wave.Write(samples.data(), samples.size() * 2, done));
        ASSERT_TRUE(wave.Close());
        scene.SetAudioPath(Path("sound.wav"));
    }

    int width;
    int height;
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};
