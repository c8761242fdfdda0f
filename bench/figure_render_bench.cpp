// A figure's picture built from a 512 x 512 star: a linear-gradient face
// with a lit relief border, an edge and a soft shadow. Reports pictures per
// second and the share of a picture's time that each stage takes, and
// times the plain gradient fill through the star's mask against pixman's
// linear gradient composited through the same mask.
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/decorations/adron_part.h"
#include "figures/decorations/decoration_compose.h"
#include "figures/decorations/fill_render.h"
#include "figures/decorations/graph_object.h"
#include "figures/decorations/relief.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/shape.h"

#include <pixman.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

// The star spans about 490 x 465 pixels; with the edge and the shadow
// the picture is about 512 pixels wide.
constexpr float kOuterRadius = 256.0f;

// One headless renderer for the whole run; the mask passes need it.
CGLRenderer& Renderer() {
    static CGLRenderer* renderer = [] {
        auto* r = new CGLRenderer;
        r->Create(nullptr, 64, 64, 0);
        SetGLRenderer(r);
        return r;
    }();
    return *renderer;
}

std::unique_ptr<CShape> Star() {
    CBezierPath path;
    for (int i = 0; i < 10; ++i) {
        const float radius = i % 2 == 0 ? kOuterRadius : kOuterRadius * 0.45f;
        const double a = -M_PI / 2 + double(i) * M_PI / 5;
        path.AddNode(radius * float(std::cos(a)), radius * float(std::sin(a)));
    }
    path.SetClosed(1);
    auto shape = std::make_unique<CShape>();
    shape->AddPath(path, 1);
    shape->CalcBounds();
    return shape;
}

CGradientFill Gradient() {
    CGradientFill g;
    g.stopCount = 5;
    g.positions[4] = 1.0f;
    g.angle = 45.0f;
    return g;
}

void BuildFigure(CGraphObject& object) {
    object.outline = Star();
    auto face = std::make_unique<CFaceAdron>();
    face->fill.kind = 1;
    face->fill.SetGradient(Gradient());
    face->part = std::make_unique<CReliefPart>(CAdronPart::kStyle3D);
    auto edge = std::make_unique<CEdgeAdron>();
    edge->fill.colour = 0xFF202020;
    auto shadow = std::make_unique<CShadowAdron>();
    shadow->distance = 8.0f;
    shadow->fill.colour = 0x80000000;
    object.decorations->decorations.push_back(std::move(face));
    object.decorations->decorations.push_back(std::move(edge));
    object.decorations->decorations.push_back(std::move(shadow));
}

void BM_FigurePicture(benchmark::State& state) {
    Renderer();
    CGraphObject object;
    BuildFigure(object);
    for (auto _ : state) {
        object.RenderImage();
        benchmark::DoNotOptimize(object.picture->Pixels());
    }
    state.counters["pictures/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["width"] = double(object.picture->Width());
    state.counters["height"] = double(object.picture->Height());
}
BENCHMARK(BM_FigurePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same picture's stages one by one, each timed on its own: the
// counters give each stage's share of their sum.
void BM_FigurePictureStages(benchmark::State& state) {
    CGLRenderer& renderer = Renderer();
    CGraphObject object;
    BuildFigure(object);
    RECT bounds;
    object.GetDecoratedBounds(bounds);
    CShape& shape = object.GetDistortedShape();
    const auto& face = static_cast<const CFaceAdron&>(*object.decorations->decorations[0]);
    const auto& relief = static_cast<const CReliefPart&>(*face.part);
    using Clock = std::chrono::steady_clock;
    double outline = 0, fill = 0, reliefTime = 0, edge = 0, shadow = 0, compose = 0;
    auto since = [](Clock::time_point t) {
        return std::chrono::duration<double>(Clock::now() - t).count();
    };
    for (auto _ : state) {
        auto t = Clock::now();
        CByteMask base(bounds.left, bounds.top, bounds.right, bounds.bottom);
        shape.RasterizeToMask(base, 3, 0, 0, 0);
        outline += since(t);

        t = Clock::now();
        CArgbImage layer(bounds);
        RenderFill(face.fill, layer, false, nullptr, nullptr);
        fill += since(t);

        t = Clock::now();
        CArgbImage result(bounds);
        result.Fill(0);
        RenderBevelFromMask(relief, layer, base, result);
        reliefTime += since(t);

        t = Clock::now();
        CByteMask outer(bounds.left, bounds.top, bounds.right, bounds.bottom);
        shape.RasterizeToMask(outer, 3, 4.5f, 0, 0);
        outer.Subtract(base);
        CArgbImage edgeLayer(bounds);
        edgeLayer.Fill(0xFF202020);
        ComposeLayerUnder(outer, edgeLayer, result);
        edge += since(t);

        t = Clock::now();
        CByteMask smeared;
        renderer.SmearMask(outer, smeared, 8.0f, 0.785398f);
        GaussianBlurMask(smeared.Data(), CByteSize{smeared.width, smeared.height}, 6);
        shadow += since(t);

        t = Clock::now();
        CArgbImage shadowLayer(bounds);
        shadowLayer.Fill(0x80000000);
        ComposeLayerUnder(smeared, shadowLayer, result);
        CArgbImage picture(bounds);
        picture.Fill(0);
        picture.BlendFrom(result);
        compose += since(t);
        benchmark::DoNotOptimize(picture.Pixels());
    }
    const double total = outline + fill + reliefTime + edge + shadow + compose;
    state.counters["share_outline"] = outline / total;
    state.counters["share_gradient"] = fill / total;
    state.counters["share_relief"] = reliefTime / total;
    state.counters["share_edge"] = edge / total;
    state.counters["share_shadow"] = shadow / total;
    state.counters["share_compose"] = compose / total;
}
BENCHMARK(BM_FigurePictureStages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The star's lit relief on its own, as the picture above draws it: the
// whole process's CPU time beside the wall time, so that work handed to
// other threads shows.
void BM_StarRelief(benchmark::State& state) {
    Renderer();
    CGraphObject object;
    BuildFigure(object);
    RECT bounds;
    object.GetDecoratedBounds(bounds);
    CByteMask base(bounds.left, bounds.top, bounds.right, bounds.bottom);
    object.GetDistortedShape().RasterizeToMask(base, 3, 0, 0, 0);
    const auto& face = static_cast<const CFaceAdron&>(*object.decorations->decorations[0]);
    const auto& relief = static_cast<const CReliefPart&>(*face.part);
    CArgbImage fill(bounds);
    RenderFill(face.fill, fill, false, nullptr, nullptr);
    CArgbImage layer(bounds), result(bounds);
    for (auto _ : state) {
        layer.CopyRectFrom(fill);
        result.Fill(0);
        RenderBevelFromMask(relief, layer, base, result);
        benchmark::DoNotOptimize(result.Pixels());
    }
    state.counters["width"] = double(base.width);
    state.counters["height"] = double(base.height);
}
BENCHMARK(BM_StarRelief)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

pixman_color_t PixmanColour(uint32_t argb) {
    auto channel = [argb](int shift) { return uint16_t(((argb >> shift) & 0xFF) * 0x101); };
    return pixman_color_t{channel(16), channel(8), channel(0), channel(24)};
}

// The star's face without relief: our gradient fill and plain compositing
// through the star's mask, and pixman's linear gradient composited OVER
// through the same mask, alternately in one loop. ratio: our time over
// pixman's.
void BM_GradientThroughMaskVsPixman(benchmark::State& state) {
    Renderer();
    const std::unique_ptr<CShape> star = Star();
    star->BuildRaster();
    const RECT bounds = star->CalcBounds();
    const int width = RectWidth(bounds), height = RectHeight(bounds);
    CByteMask mask(bounds.left, bounds.top, bounds.right, bounds.bottom);
    star->RasterizeToMask(mask, 3, 0, 0, 0);
    CFillStyle fill;
    fill.kind = 1;
    const CGradientFill gradient = Gradient();
    fill.SetGradient(gradient);

    // pixman wants mask rows padded to 4 bytes.
    const int stride = (width + 3) & ~3;
    std::vector<uint8_t> maskBytes(size_t(stride) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(mask.Data() + size_t(y) * size_t(width), width,
                    maskBytes.data() + size_t(y) * size_t(stride));
    pixman_image_t* pixmanMask = pixman_image_create_bits(
        PIXMAN_a8, width, height, reinterpret_cast<uint32_t*>(maskBytes.data()), stride);
    CArgbImage pixmanTarget(bounds);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, pixmanTarget.Pixels(), width * 4);
    pixman_gradient_stop_t stops[5];
    for (int i = 0; i < 5; ++i)
        stops[i] = pixman_gradient_stop_t{pixman_double_to_fixed(gradient.positions[size_t(i)]),
                                          PixmanColour(gradient.colours[size_t(i)])};
    const pixman_point_fixed_t from{pixman_int_to_fixed(0), pixman_int_to_fixed(height)};
    const pixman_point_fixed_t to{pixman_int_to_fixed(width), pixman_int_to_fixed(0)};

    using Clock = std::chrono::steady_clock;
    double ours = 0, theirs = 0;
    CArgbImage layer(bounds), result(bounds);
    for (auto _ : state) {
        auto t = Clock::now();
        result.Fill(0);
        RenderFill(fill, layer, false, nullptr, nullptr);
        ComposeLayerUnder(mask, layer, result);
        benchmark::DoNotOptimize(result.Pixels());
        ours += std::chrono::duration<double>(Clock::now() - t).count();

        t = Clock::now();
        pixmanTarget.Fill(0);
        pixman_image_t* source = pixman_image_create_linear_gradient(&from, &to, stops, 5);
        pixman_image_composite32(PIXMAN_OP_OVER, source, pixmanMask, target, 0, 0, 0, 0, 0, 0,
                                 width, height);
        pixman_image_unref(source);
        benchmark::DoNotOptimize(pixmanTarget.Pixels());
        theirs += std::chrono::duration<double>(Clock::now() - t).count();
    }
    pixman_image_unref(target);
    pixman_image_unref(pixmanMask);
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1e3;
    state.counters["pixman_ms"] = theirs / n * 1e3;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_GradientThroughMaskVsPixman)->Unit(benchmark::kMillisecond);

// The shadow's smear on its own: the star's edge ring smeared 8 pixels at
// 45 degrees, as the picture's shadow does, into a destination kept across
// calls. The first argument scales the star down: 1 is the picture's own
// 518 x 495 mask (sampled nearest, whole-pixel copies), 4 a quarter of it
// (sampled linearly, always drawn). The second is 1 for the smear as
// pictures take it, 0 for the same smear always drawn through OpenGL.
void BM_ShadowSmear(benchmark::State& state) {
    CGLRenderer& renderer = Renderer();
    const std::unique_ptr<CShape> star = Star();
    const float scale = 1.0f / float(state.range(0));
    star->Transform(ScaleMatrix(CFPoint(scale, scale)));
    RECT bounds = star->CalcBounds();
    bounds = RECT{bounds.left - 14, bounds.top - 14, bounds.right + 14, bounds.bottom + 14};
    CByteMask base(bounds.left, bounds.top, bounds.right, bounds.bottom);
    star->RasterizeToMask(base, 3, 0, 0, 0);
    CByteMask ring(bounds.left, bounds.top, bounds.right, bounds.bottom);
    star->RasterizeToMask(ring, 3, 4.5f, 0, 0);
    ring.Subtract(base);
    CByteMask smeared;
    const bool drawn = state.range(1) == 0;
    for (auto _ : state) {
        if (drawn)
            renderer.DrawSmearMask(ring, smeared, 8.0f, 0.785398f);
        else
            renderer.SmearMask(ring, smeared, 8.0f, 0.785398f);
        benchmark::DoNotOptimize(smeared.Data());
    }
    state.counters["width"] = double(ring.width);
    state.counters["height"] = double(ring.height);
}
BENCHMARK(BM_ShadowSmear)
    ->ArgsProduct({{1, 4}, {0, 1}})
    ->ArgNames({"shrink", "chosen"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
