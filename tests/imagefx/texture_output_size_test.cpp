// A textured fill shows its grain at the canvas's size whatever the output
// size: a figure covering the whole canvas, rendered by quorvane-render at
// the canvas size and at half, twice and three times it, shows the same
// texture in both frames once the finer one is brought down to the coarser
// one by block means. A grain laid in output pixels instead would be finer
// (or coarser) and not follow the canvas frame's at all.
#include "builtins/builtins.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/elipse_object.h"
#include "foundation/fill/texture_ref.h"
#include "output_frames.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 96, kHeight = 64;

struct CTextureCase {
    const char* texture;
    float scale; // output pixels per canvas unit
};

std::vector<CTextureCase> Cases() {
    std::vector<CTextureCase> cases;
    for (const char* texture : {"Cellular", "Marble", "Metal", "Scaratch", "Stone", "Wood"})
        for (float scale : {0.5f, 2.0f, 3.0f})
            cases.push_back({texture, scale});
    return cases;
}

// An ellipse larger than the canvas, grey, with the texture over its fill.
std::unique_ptr<CGraph> TexturedFigure(const char* texture) {
    auto figure = std::make_unique<CElipseObject>();
    const RECT rect{0, 0, 2 * kWidth, 2 * kHeight};
    figure->RebuildPath(&rect);
    auto face = std::make_unique<CFaceAdron>();
    face->fill.SetSolidColour(0xFF808080);
    face->fill.texture.name = texture;
    face->fill.texture.texture = GetTextureRegistry().Create(texture);
    figure->decorations->decorations.push_back(std::move(face));
    figure->SetSpan(0, 1);
    figure->SetPosition(CFPoint{-kWidth / 2, -kHeight / 2});
    figure->ApplyKeys(0, KeyMode::Record);
    figure->ApplyKeys(0, KeyMode::Evaluate);
    return figure;
}

// Brightness (red + green + blue) of the frame's blocks of side x side
// pixels, block rows from the top.
std::vector<double> BlockBrightness(const std::vector<uint8_t>& rgba, int width, int height,
                                    int side) {
    std::vector<double> out;
    for (int by = 0; by + side <= height; by += side)
        for (int bx = 0; bx + side <= width; bx += side) {
            double sum = 0;
            for (int y = by; y < by + side; ++y)
                for (int x = bx; x < bx + side; ++x)
                    for (int c = 0; c < 3; ++c)
                        sum += rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
            out.push_back(sum / double(side * side));
        }
    return out;
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0.0 : sum / double(values.size());
}

// Pearson correlation of two series of one length.
double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const double ma = Mean(a), mb = Mean(b);
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

class TextureOutputSize : public ::testing::TestWithParam<CTextureCase> {
protected:
    void SetUp() override { RegisterBuiltins(); }

    CTempHome home;
};

TEST_P(TextureOutputSize, GrainKeepsItsCanvasSize) {
    const CTextureCase& c = GetParam();
    const std::string project = home.Path() + "/texture.QRV";
    SaveOneFrameProject(project, TexturedFigure(c.texture), kWidth, kHeight);
    if (HasFatalFailure())
        return;

    const int width = int(std::lround(float(kWidth) * c.scale));
    const int height = int(std::lround(float(kHeight) * c.scale));
    const std::vector<uint8_t> canvas = RenderFirstFrameAt(home.Path(), project, kWidth, kHeight);
    const std::vector<uint8_t> other = RenderFirstFrameAt(home.Path(), project, width, height);
    ASSERT_EQ(canvas.size(), size_t(kWidth) * kHeight * 4);
    ASSERT_EQ(other.size(), size_t(width) * size_t(height) * 4);
    // Both frames in blocks of 2 x 2 pixels of the coarser one: a grain
    // finer than a pixel (a wood's fibres, a cell's bright centre) is drawn
    // at two pixel sizes by its sampling, not by its place.
    const bool larger = c.scale > 1.0f;
    const int side = int(std::lround(larger ? c.scale : 1.0f / c.scale));
    const std::vector<double> fine = larger ? BlockBrightness(other, width, height, 2 * side)
                                            : BlockBrightness(canvas, kWidth, kHeight, 2 * side);
    const std::vector<double> coarse = larger ? BlockBrightness(canvas, kWidth, kHeight, 2)
                                              : BlockBrightness(other, width, height, 2);
    ASSERT_EQ(fine.size(), coarse.size());
    // The same grain drawn at two pixel sizes follows itself block by
    // block; a grain of another size is as good as unrelated (a correlation
    // near 0). As much of it on both: as many scratches, as strong a grain.
    EXPECT_GT(Correlation(fine, coarse), 0.6) << c.texture << " at " << c.scale;
    EXPECT_NEAR(Mean(fine), Mean(coarse), 8.0) << c.texture << " at " << c.scale;
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureOutputSize, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             return std::string(info.param.texture) + "_" +
                                    std::to_string(int(info.param.scale * 10));
                         });

} // namespace
