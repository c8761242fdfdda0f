#include "address_space.h"
#include "figure_fixture.h"
#include "figures/decorations/adron_part.h"
#include "figures/decorations/fill_render.h"
#include "foundation/fill/fill_style.h"
#include "foundation/fill/texture_ref.h"
#include "foundation/imagefile/image_file_reader.h"
#include "test_support.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

using FillRender = FigureGL;

// Every channel within tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

CArgbImage Blank(int width, int height, uint32_t colour = 0x12345678) {
    CArgbImage image(RECT{0, 0, width, height});
    image.Fill(colour);
    return image;
}

// An output picture at scale times the canvas picture's size, with the
// canvas picture's corner at origin in it.
struct CScaleCase {
    float scale;
    float originX, originY;
};

CTextureLayout LayoutFor(const CScaleCase& c, int canvasWidth, int canvasHeight) {
    CTextureLayout layout;
    layout.scale = c.scale;
    layout.originX = c.originX;
    layout.originY = c.originY;
    layout.width = canvasWidth;
    layout.height = canvasHeight;
    return layout;
}

// A fill with the picture file at path.
CFillStyle PictureFill(const std::string& path) {
    CFillStyle fill;
    fill.kind = 2;
    fill.SetImageFile(path);
    return fill;
}

CFillStyle GradientFill(const CGradientFill& g) {
    CFillStyle fill;
    fill.kind = 1;
    fill.SetGradient(g);
    return fill;
}

TEST_F(FillRender, SolidColourFillsEveryPixelExactly) {
    CFillStyle fill;
    fill.kind = 0;
    fill.colour = 0x80FF0000;
    CArgbImage image = Blank(7, 5);
    RenderFill(fill, image, false, nullptr, nullptr);
    for (size_t i = 0; i < image.PixelCount(); ++i)
        ASSERT_EQ(image.Pixels()[i], 0x80FF0000u) << i;
}

TEST_F(FillRender, GradientKindsMatchTheirRenderers) {
    for (int kind = 0; kind < 3; ++kind) {
        const CGradientFill g = TwoStopGradient(0xFFFF0000, 0xFF0000FF, kind);
        CArgbImage image = Blank(32, 20);
        RenderFill(GradientFill(g), image, false, nullptr, nullptr);
        const std::unique_ptr<uint32_t[]> block = RenderGradientFill(32, 20, g);
        ASSERT_TRUE(block);
        for (size_t i = 0; i < image.PixelCount(); ++i)
            ASSERT_EQ(image.Pixels()[i], block[i]) << "kind " << kind << " pixel " << i;
    }
    // Linear at angle 0: the first column takes the first stop, the last
    // column (nearly: the ramp puts the last stop one entry further) the
    // last one, every row alike.
    const std::unique_ptr<uint32_t[]> linear =
        RenderGradientFill(256, 3, TwoStopGradient(0xFFFF0000, 0xFF0000FF, 0));
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(linear[size_t(y) * 256], 0xFFFF0000u);
        EXPECT_TRUE(Near(linear[size_t(y) * 256 + 255], 0xFF0000FF, 2));
        EXPECT_EQ(linear[size_t(y) * 256 + 100], linear[100]);
    }
}

TEST_F(FillRender, GradientFillWithoutAGradientPartPaintsTheDefaultGradient) {
    CFillStyle fill;
    fill.kind = 1;
    CArgbImage image = Blank(16, 16);
    RenderFill(fill, image, false, nullptr, nullptr);
    const std::unique_ptr<uint32_t[]> block = RenderGradientFill(16, 16, CGradientFill());
    for (size_t i = 0; i < image.PixelCount(); ++i)
        ASSERT_EQ(image.Pixels()[i], block[i]) << i;
}

TEST_F(FillRender, OutlineGradientRunsFromTheMaskEdgeInwards) {
    // Shape kind 3 (linear profile) over a 30 x 30 square mask in a 40 x 40
    // image: the edge takes the first stop, the middle the last.
    CByteMask mask(40, 40);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 35; ++x)
            mask.Data()[size_t(y) * 40 + size_t(x)] = 255;
    CArgbImage image = Blank(40, 40);
    RenderFill(GradientFill(TwoStopGradient(0xFFFF0000, 0xFF0000FF, 3)), image, false, &mask,
               nullptr);
    const uint32_t edge = image.Row(20)[5], centre = image.Row(20)[20];
    EXPECT_GT((edge >> 16) & 0xFF, 200u) << std::hex << edge;
    EXPECT_GT(centre & 0xFF, 200u) << std::hex << centre;
    EXPECT_EQ(Alpha(centre), 255u);
    // Left and right, top and bottom mirror each other.
    EXPECT_EQ(image.Row(20)[8], image.Row(20)[31]);
    EXPECT_EQ(image.Row(8)[20], image.Row(31)[20]);
    // A gradient block of an outline kind follows the block's own edges.
    const std::unique_ptr<uint32_t[]> block =
        RenderGradientFill(21, 21, TwoStopGradient(0xFFFF0000, 0xFF0000FF, 3));
    EXPECT_GT((block[10 * 21] >> 16) & 0xFF, 200u);
    EXPECT_GT(block[10 * 21 + 10] & 0xFF, 150u);
}

TEST_F(FillRender, MissingOrNonImageFilesGiveATransparentFill) {
    CTempHome home;
    const std::string text = home.Path() + "/notes.txt";
    std::ofstream(text) << "not a picture";
    for (const std::string& path : {home.Path() + "/missing.png", text}) {
        CFillStyle fill = PictureFill(path);
        CArgbImage image = Blank(4, 4);
        RenderFill(fill, image, false, nullptr, nullptr);
        for (size_t i = 0; i < image.PixelCount(); ++i)
            ASSERT_EQ(image.Pixels()[i], 0u) << path;
    }
}

TEST_F(FillRender, UnreadablePictureIsReportedAndLeavesTheImage) {
    CTempHome home;
    CCapturingReportSink sink;
    const std::string path = home.Path() + "/broken.png";
    std::ofstream(path) << "this is not a PNG file";
    CFillStyle fill = PictureFill(path);
    CArgbImage image = Blank(4, 4, 0xFF00FF00);
    RenderFill(fill, image, false, nullptr, nullptr);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, path + " could not read!");
    EXPECT_EQ(image.Pixels()[5], 0xFF00FF00u);
}

// A 4 x 2 picture of eight colours saved as PNG.
std::string SaveTile(const std::string& folder, uint32_t (&pixels)[8]) {
    for (int i = 0; i < 8; ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 30) << 16 | uint32_t(255 - i * 30) << 8 | 0x40;
    const std::string path = folder + "/tile.png";
    CImageFileReader writer;
    EXPECT_EQ(writer.Save(path, 0, 0, 4, 2, pixels, 0), 1);
    return path;
}

// A fill with the tile picture, saved in a home of its own.
struct CTileFill {
    CTempHome home;
    uint32_t tile[8];
    CFillStyle fill;
    CImageFill* part;
    CTileFill()
        : fill(PictureFill(SaveTile(home.Path(), tile))),
          part(static_cast<CImageFill*>(fill.typedPart.get())) {}
};

TEST_F(FillRender, PictureTilesFlipsMirrorsAndCrops) {
    CTileFill picture;
    ASSERT_NE(picture.part, nullptr);
    CFillStyle& fill = picture.fill;
    CImageFill* part = picture.part;
    const uint32_t(&tile)[8] = picture.tile;

    part->placement.fillStyle = 1; // repeat from the top-left corner
    CArgbImage tiled = Blank(10, 5);
    RenderFill(fill, tiled, false, nullptr, nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(tiled.Row(y)[x], tile[(y % 2) * 4 + x % 4]) << x << "," << y;

    part->placement.flip = 1;
    part->placement.mirror = 1;
    RenderFill(fill, tiled, false, nullptr, nullptr);
    EXPECT_EQ(tiled.Row(0)[0], tile[7]);
    EXPECT_EQ(tiled.Row(1)[3], tile[0]);

    // Full size: stretched to the image, then flipped. The splines pass
    // through the picture's corner pixels; OpenGL's scaler blends more, but
    // its top row still comes from the picture's bottom row.
    part->placement.fillStyle = 0;
    part->placement.mirror = 0;
    CArgbImage spline = Blank(4, 8);
    RenderFill(fill, spline, true, nullptr, nullptr);
    EXPECT_EQ(spline.Row(0)[0], tile[4]);
    EXPECT_EQ(spline.Row(7)[3], tile[3]);
    CArgbImage scaled = Blank(4, 8);
    RenderFill(fill, scaled, false, nullptr, nullptr);
    auto distance = [](uint32_t a, uint32_t b) {
        return std::abs(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF));
    };
    EXPECT_LT(distance(scaled.Row(0)[0], tile[4]), distance(scaled.Row(0)[0], tile[0]));
    EXPECT_LT(distance(scaled.Row(7)[0], tile[0]), distance(scaled.Row(7)[0], tile[4]));

    // A crop of one pixel fills the image with it, unflipped.
    part->crop = RECT{2, 1, 3, 2};
    CArgbImage cropped = Blank(4, 3);
    RenderFill(fill, cropped, false, nullptr, nullptr);
    for (size_t i = 0; i < cropped.PixelCount(); ++i)
        EXPECT_EQ(cropped.Pixels()[i], tile[6]) << i;
}

// A tiled picture rasterised for another output size shows the canvas-size
// picture's tiles at that size: on a larger output every pixel takes the
// colour of a canvas pixel it covers, on a smaller one the mean of those it
// covers, for tiles that do not divide into whole output pixels and for a
// canvas picture placed off the output picture's corner.
TEST_F(FillRender, TiledPictureFollowsTheCanvasPictureAtEveryScale) {
    CTileFill picture;
    ASSERT_NE(picture.part, nullptr);
    CFillStyle& fill = picture.fill;
    CImageFill* part = picture.part;
    constexpr int kCanvasWidth = 23, kCanvasHeight = 13;
    const CScaleCase cases[] = {{2.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.0f},
                                {1.5f, 0.0f, 0.0f}, {2.0f, 3.0f, 1.0f}, {3.0f, -2.0f, 2.0f},
                                {0.5f, 1.0f, -1.0f}};
    for (int style = 1; style <= 6; ++style) {
        part->placement.fillStyle = style;
        CArgbImage canvas = Blank(kCanvasWidth, kCanvasHeight);
        RenderFill(fill, canvas, false, nullptr, nullptr);
        for (const auto& c : cases) {
            const CTextureLayout layout = LayoutFor(c, kCanvasWidth, kCanvasHeight);
            const int width = int(std::floor(kCanvasWidth * c.scale + c.originX));
            const int height = int(std::floor(kCanvasHeight * c.scale + c.originY));
            CArgbImage output = Blank(width, height);
            RenderFill(fill, output, false, nullptr, nullptr, layout);
            int wrong = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // The canvas pixels under this output pixel.
                    const float left = (float(x) - c.originX) / c.scale;
                    const float top = (float(y) - c.originY) / c.scale;
                    const float right = (float(x + 1) - c.originX) / c.scale;
                    const float bottom = (float(y + 1) - c.originY) / c.scale;
                    if (left < 0 || top < 0 || right > kCanvasWidth || bottom > kCanvasHeight)
                        continue;
                    if (c.scale < 1.0f) {
                        // A smaller picture shows the mean of the canvas
                        // pixels under each pixel (whole ones here).
                        int sum[4] = {0, 0, 0, 0}, count = 0;
                        for (int cy = int(top); cy < int(bottom); ++cy)
                            for (int cx = int(left); cx < int(right); ++cx, ++count)
                                for (int k = 0; k < 4; ++k)
                                    sum[k] += int((canvas.Row(cy)[cx] >> (8 * k)) & 0xFF);
                        uint32_t mean = 0;
                        for (int k = 0; k < 4; ++k)
                            mean |= uint32_t((sum[k] + count / 2) / count) << (8 * k);
                        wrong += !Near(output.Row(y)[x], mean, 1);
                        continue;
                    }
                    bool covered = false;
                    for (int cy = int(top); cy < int(std::ceil(bottom)) && !covered; ++cy)
                        for (int cx = int(left); cx < int(std::ceil(right)) && !covered; ++cx)
                            covered = output.Row(y)[x] == canvas.Row(cy)[cx];
                    wrong += !covered;
                }
            EXPECT_EQ(wrong, 0) << "style " << style << " scale " << c.scale << " origin "
                                << c.originX << "," << c.originY;
        }
    }
}

// A gradient rasterised for another output size runs across the canvas-size
// picture the layout places, not across the output picture's own (wider or
// narrower) margins: each output pixel has the colour the canvas-size
// picture shows at the same place on the figure, within the steps of its
// pixels.
TEST_F(FillRender, GradientFollowsTheCanvasPictureAtEveryScale) {
    constexpr int kCanvasWidth = 40, kCanvasHeight = 30;
    CGradientFill g;
    g.stopCount = 2;
    g.colours[0] = 0xFFFF0000u;
    g.colours[1] = 0xFF0000FFu;
    g.positions[0] = 0.0f;
    g.positions[1] = 1.0f;
    const struct {
        int shapeKind;
        float angle;
    } gradients[] = {{0, 0.0f}, {0, 90.0f}, {0, 30.0f}, {1, 0.0f}};
    const CScaleCase cases[] = {{2.0f, 0.0f, 0.0f},
                                {2.0f, -2.0f, -2.0f},
                                {0.5f, 2.0f, 2.0f},
                                {0.25f, 2.0f, 2.0f},
                                {3.0f, -4.0f, -4.0f}};
    for (const auto& kind : gradients) {
        g.shapeKind = kind.shapeKind;
        g.angle = kind.angle;
        const CFillStyle fill = GradientFill(g);
        CArgbImage canvas = Blank(kCanvasWidth, kCanvasHeight);
        RenderFill(fill, canvas, false, nullptr, nullptr);
        // Red falls by about 255 / 40 per canvas pixel along the gradient.
        const int step = 255 / kCanvasHeight + 1;
        for (const auto& c : cases) {
            const CTextureLayout layout = LayoutFor(c, kCanvasWidth, kCanvasHeight);
            const int width = int(std::lround(kCanvasWidth * c.scale + 2 * c.originX));
            const int height = int(std::lround(kCanvasHeight * c.scale + 2 * c.originY));
            CArgbImage output = Blank(width, height);
            RenderFill(fill, output, false, nullptr, nullptr, layout);
            int worst = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const float cx = (float(x) + 0.5f - c.originX) / c.scale - 0.5f;
                    const float cy = (float(y) + 0.5f - c.originY) / c.scale - 0.5f;
                    if (cx < 0 || cy < 0 || cx > kCanvasWidth - 1 || cy > kCanvasHeight - 1)
                        continue;
                    const uint32_t expected =
                        canvas.Row(int(std::lround(cy)))[int(std::lround(cx))];
                    const int red = int((output.Row(y)[x] >> 16) & 0xFF);
                    worst = std::max(worst, std::abs(red - int((expected >> 16) & 0xFF)));
                }
            EXPECT_LE(worst, 2 * step) << "kind " << kind.shapeKind << " angle " << kind.angle
                                       << " scale " << c.scale << " origin " << c.originX;
        }
    }
}

// A picture stretched over the fill ("Full Screen") on an image rasterised
// for another output size is stretched over the canvas-size picture the
// layout places, as on the canvas: its columns and rows stay where they are
// on the figure, flipped and mirrored alike.
TEST_F(FillRender, StretchedPictureFollowsTheCanvasPictureAtEveryScale) {
    CTileFill picture;
    ASSERT_NE(picture.part, nullptr);
    CFillStyle& fill = picture.fill;
    CImageFill* part = picture.part;
    const uint32_t(&tile)[8] = picture.tile;
    part->placement.fillStyle = 0;
    constexpr int kCanvasWidth = 40, kCanvasHeight = 20;
    const CScaleCase cases[] = {
        {1.0f, 0.0f, 0.0f}, {2.0f, -1.0f, -1.0f}, {0.5f, 2.0f, 2.0f}, {3.0f, -1.0f, -1.0f}};
    for (int flip = 0; flip < 2; ++flip) {
        part->placement.flip = flip;
        part->placement.mirror = flip;
        for (const auto& c : cases) {
            const CTextureLayout layout = LayoutFor(c, kCanvasWidth, kCanvasHeight);
            const int width = int(std::lround(kCanvasWidth * c.scale + 2 * c.originX));
            const int height = int(std::lround(kCanvasHeight * c.scale + 2 * c.originY));
            CArgbImage output = Blank(width, height);
            RenderFill(fill, output, true, nullptr, nullptr, layout);
            // The splines pass through the picture's pixels, its corner
            // pixels on the canvas picture's corners: each picture pixel
            // shows on its canvas pixel.
            int wrong = 0, checked = 0;
            for (int ty = 0; ty < 2; ++ty)
                for (int tx = 0; tx < 4; ++tx) {
                    const float cx = float(tx * (kCanvasWidth - 1) / 3) + 0.5f;
                    const float cy = float(ty * (kCanvasHeight - 1)) + 0.5f;
                    const int x = int(std::floor(cx * c.scale + c.originX));
                    const int y = int(std::floor(cy * c.scale + c.originY));
                    if (x < 0 || y < 0 || x >= width || y >= height)
                        continue;
                    const int sx = flip ? 3 - tx : tx, sy = flip ? 1 - ty : ty;
                    ++checked;
                    wrong += !Near(output.Row(y)[x], tile[sy * 4 + sx], 24);
                }
            EXPECT_GE(checked, 3) << "scale " << c.scale;
            EXPECT_EQ(wrong, 0) << "flip " << flip << " scale " << c.scale;
        }
    }
}

// A cropped picture is stretched over the canvas-size picture too: on an
// image rasterised for another output size, the crop's columns keep their
// place on the figure.
TEST_F(FillRender, CroppedPictureFollowsTheCanvasPictureAtEveryScale) {
    CTileFill picture;
    ASSERT_NE(picture.part, nullptr);
    CFillStyle& fill = picture.fill;
    CImageFill* part = picture.part;
    const uint32_t(&tile)[8] = picture.tile;
    part->crop = RECT{0, 0, 4, 1}; // the top row's four colours
    constexpr int kCanvasWidth = 40, kCanvasHeight = 20;
    const CScaleCase cases[] = {{1.0f, 0.0f, 0.0f},  {2.0f, 4.0f, 4.0f},  {0.5f, 3.0f, 3.0f},
                                {0.25f, 6.0f, 6.0f}, {0.25f, 2.6f, 2.6f}, {0.5f, 1.4f, 1.4f}};
    for (const auto& c : cases) {
        const CTextureLayout layout = LayoutFor(c, kCanvasWidth, kCanvasHeight);
        const int width = int(std::lround(kCanvasWidth * c.scale + 2 * c.originX));
        const int height = int(std::lround(kCanvasHeight * c.scale + 2 * c.originY));
        CArgbImage output = Blank(width, height);
        RenderFill(fill, output, true, nullptr, nullptr, layout);
        // Each quarter of the canvas picture shows its colour, away from
        // its edges, and the image pixels the canvas picture's first
        // columns partly cover show the first colour.
        int wrong = 0;
        for (int tx = 0; tx < 4; ++tx)
            for (const float share : {0.02f, 0.25f, 0.5f, 0.75f}) {
                const float cx = (float(tx) + share) * kCanvasWidth / 4;
                const int x = int(std::floor(cx * c.scale + c.originX));
                const int y = int(std::floor(kCanvasHeight / 2 * c.scale + c.originY));
                wrong += !Near(output.Row(y)[x], tile[tx], 24);
            }
        EXPECT_EQ(wrong, 0) << "scale " << c.scale;
    }
}

TEST_F(FillRender, PictureIsReadOnceWhileItsFileIsUnchanged) {
    CTempHome home;
    const std::string path = home.Path() + "/once.bmp";
    const uint32_t red[1] = {0xFFFF0000}, green[1] = {0xFF00FF00};
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(path, 0, 0, 1, 1, red, 0), 1);
    const auto stamp = std::filesystem::last_write_time(path);
    CFillStyle fill = PictureFill(path);
    CArgbImage image = Blank(2, 2);
    RenderFill(fill, image, false, nullptr, nullptr);
    EXPECT_EQ(image.Row(0)[0], 0xFFFF0000u);

    // Same size, same time: the cached picture is drawn, the file not read.
    ASSERT_EQ(writer.Save(path, 0, 0, 1, 1, green, 0), 1);
    std::filesystem::last_write_time(path, stamp);
    RenderFill(fill, image, false, nullptr, nullptr);
    EXPECT_EQ(image.Row(0)[0], 0xFFFF0000u);
    // A changed file is read again.
    std::filesystem::last_write_time(path, stamp + std::chrono::seconds(5));
    RenderFill(fill, image, false, nullptr, nullptr);
    EXPECT_EQ(image.Row(0)[0], 0xFF00FF00u);
}

TEST_F(FillRender, PictureColourAdjustmentInPercent) {
    CTempHome home;
    const uint32_t red[1] = {0xFFFF0000};
    const std::string path = home.Path() + "/red.png";
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(path, 0, 0, 1, 1, red, 0), 1);
    CFillStyle fill = PictureFill(path);
    static_cast<CImageFill*>(fill.typedPart.get())->placement.hue = 100.0f;
    CArgbImage image = Blank(3, 3);
    RenderFill(fill, image, true, nullptr, nullptr);
    EXPECT_EQ(image.Row(1)[1], 0xFF00FFFFu);
}

class CInvertTexture : public CTextureEffect {
public:
    void Serialize(CArchive&) override {}
    void CopyFrom(const CTextureEffect&) override {}
    bool IsEqual(const CTextureEffect&) const override { return true; }

protected:
    void ApplyLaidOut(CArgbImage& image, const CTextureLayout&) const override {
        for (size_t i = 0; i < image.PixelCount(); ++i)
            image.Pixels()[i] ^= 0x00FFFFFFu;
    }
};

TEST_F(FillRender, ProceduralTextureGoesOverTheFillLast) {
    GetTextureRegistry().Register("Test Invert", [] {
        return std::unique_ptr<CTextureEffect>(std::make_unique<CInvertTexture>());
    });
    CFillStyle fill;
    fill.kind = 0;
    fill.colour = 0xFF102030;
    CTextureRef reference;
    reference.name = "Test Invert";
    reference.texture = GetTextureRegistry().Create("Test Invert");
    fill.texture = reference;
    CArgbImage image = Blank(2, 2);
    RenderFill(fill, image, false, nullptr, nullptr);
    EXPECT_EQ(image.Row(1)[1], 0xFFEFDFCFu);
}

} // namespace

// A picture whose clear pixels are transparent black, scaled up by either
// scaler, whole or cropped: the pixels its edges blend keep the colour of
// the opaque ones and only lose coverage. Scaling straight colour mixes the
// black in and leaves a dark fringe round the picture.
TEST_F(FillRender, ScalingAPictureWithClearPixelsLeavesNoDarkFringe) {
    CTempHome home;
    constexpr uint32_t kMagenta = 0xFFFF00FFu;
    constexpr int kW = 8, kH = 6;
    uint32_t pixels[kW * kH];
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            pixels[y * kW + x] = (x < 3 || y == 4) && x != 6 ? kMagenta : 0u;
    const std::string path = home.Path() + "/edge.png";
    CImageFileReader writer;
    ASSERT_EQ(writer.Save(path, 0, 0, kW, kH, pixels, 0), 1);
    CFillStyle fill = PictureFill(path);
    auto part = static_cast<CImageFill*>(fill.typedPart.get());
    ASSERT_NE(part, nullptr);
    part->placement.fillStyle = 0;
    struct Case {
        const char* name;
        bool spline;
        RECT crop;
    };
    for (const Case& c :
         {Case{"spline", true, RECT{0, 0, 0, 0}}, Case{"GL scaler", false, RECT{0, 0, 0, 0}},
          Case{"cropped", false, RECT{1, 1, 8, 6}}}) {
        part->crop = c.crop;
        CArgbImage image = Blank(29, 23);
        RenderFill(fill, image, c.spline, nullptr, nullptr);
        int blended = 0;
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                const uint32_t p = image.Row(y)[x];
                const uint32_t alpha = p >> 24;
                if (alpha == 0)
                    continue;
                blended += alpha < 255;
                ASSERT_EQ(p & 0xFFFFFFu, kMagenta & 0xFFFFFFu)
                    << std::hex << p << " at " << std::dec << x << ", " << y << ", " << c.name;
            }
        }
        EXPECT_GT(blended, 10) << c.name; // the edges were blended
    }
}

// A thumbnail of a figure as large as the largest canvas: the tiled and
// the stretched picture fill of a 64 x 64 image standing for a
// 16384 x 16384 canvas-size picture need far less memory than that picture
// (1 GB a copy), so they render with a few hundred megabytes to spare. The
// tiles are still averaged: each pixel covers whole tiles, so it shows
// their mean.
#if QUORVANE_ADDRESS_SPACE_CAPS_HOLD
TEST(FillRenderDeathTest, ThumbnailOfAHugeFigureNeedsNoCanvasSizePicture) {
    if (AddressSpaceNow() == 0)
        GTEST_SKIP() << "no /proc/self/statm";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CTileFill picture;
    ASSERT_NE(picture.part, nullptr);
    CFillStyle& fill = picture.fill;
    CImageFill* part = picture.part;
    const uint32_t(&tile)[8] = picture.tile;
    const CTextureLayout layout = LayoutFor({1.0f / 256.0f, 0.0f, 0.0f}, 16384, 16384);
    int sum[4] = {0, 0, 0, 0};
    for (const uint32_t p : tile)
        for (int k = 0; k < 4; ++k)
            sum[k] += int((p >> (8 * k)) & 0xFF);
    uint32_t mean = 0;
    for (int k = 0; k < 4; ++k)
        mean |= uint32_t((sum[k] + 4) / 8) << (8 * k);
    for (const int style : {0, 1, 5, 6}) {
        part->placement.fillStyle = style;
        EXPECT_EXIT(
            {
                rlimit limit{};
                limit.rlim_cur = limit.rlim_max = AddressSpaceNow() + (size_t(384) << 20);
                setrlimit(RLIMIT_AS, &limit);
                CArgbImage image = Blank(64, 64);
                RenderFill(fill, image, true, nullptr, nullptr, layout);
                int wrong = 0;
                for (size_t i = 0; i < image.PixelCount(); ++i) {
                    const uint32_t p = image.Pixels()[i];
                    wrong += style == 0 ? (p >> 24) != 0xFF : !Near(p, mean, 1);
                }
                _exit(wrong == 0 ? 0 : 2);
            },
            testing::ExitedWithCode(0), "")
            << "style " << style;
    }
}
#endif
