// The brush engine's hot path: a long stroke of a soft round brush, and the
// same dabs composited by pixman's OVER operator as the yardstick.
#include "paint/brush_stroke.h"
#include "paint/paint_brush.h"

#include <pixman.h>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Both benchmarks follow one closed square with the same 32-pixel brush over a white canvas whose
// selection is 255 everywhere. The first times the whole stroke path through PaintStrokeSegment.
// The second prepares the stamp and the dab positions before its loop, so its time covers
// compositing alone. Neither resets the canvas between iterations, so later passes paint over
// earlier ones.
constexpr int kCanvasSize = 1024;

// A 2,000-pixel closed square path: four 500-pixel sides.
const CFPoint kStrokePath[] = {CFPoint(100, 100), CFPoint(600, 100), CFPoint(600, 600),
                               CFPoint(100, 600), CFPoint(100, 100)};

CPaintBrush SoftRoundBrush() {
    CPaintBrush brush;
    brush.size = 32;
    brush.spacing = 25;
    brush.PrepareDab();
    return brush;
}

struct CCanvas {
    std::vector<uint32_t> pixels =
        std::vector<uint32_t>(size_t(kCanvasSize) * kCanvasSize, 0xFFFFFFFF);
    // Sized from pixels, which must therefore stay declared above it: members are initialised in
    // declaration order.
    std::vector<uint8_t> selection = std::vector<uint8_t>(pixels.size(), 255);
    CPixelBlock Block() {
        return CPixelBlock{pixels.data(), selection.data(), kCanvasSize, kCanvasSize};
    }
};

void BM_PaintStroke_PlainSoftRound32(benchmark::State& state) {
    CPaintBrush brush = SoftRoundBrush();
    CCanvas canvas;
    const float pressures[2] = {1, 1};
    // Goes up once per iteration, so it counts whole strokes and feeds the strokes/s rate.
    size_t dabs = 0;
    for (auto _ : state) {
        CStrokeContext stroke;
        stroke.Begin(kStrokePath[0]);
        // One stroke context spans all four sides; the i == 1 argument is true for the first side
        // only.
        for (size_t i = 1; i < std::size(kStrokePath); ++i)
            PaintStrokeSegment(canvas.Block(), brush, kStrokePath[i - 1], kStrokePath[i], false,
                               i == 1, 0, false, pressures, stroke);
        benchmark::DoNotOptimize(canvas.pixels.data());
        ++dabs;
    }
    state.counters["strokes/s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintStroke_PlainSoftRound32)->Unit(benchmark::kMicrosecond);

// The same dab positions and picture, premultiplied for pixman, composited
// through the same selection mask our painting applies.
void BM_PixmanOver_SameDabs(benchmark::State& state) {
    CPaintBrush brush = SoftRoundBrush();
    CRandomGenerator random;
    brush.ApplyStampEffects(CStampParams{}, random);
    const CArgbImage& dab = *brush.GetStampImage();
    std::vector<uint32_t> premultiplied(dab.PixelCount());
    // Pixman's OVER expects colour already multiplied by alpha. Adding 127 before dividing by 255
    // rounds to nearest: 0x80FF0000 has a = 128, red becomes (255 * 128 + 127) / 255 = 128, and
    // the result is 0x80800000.
    for (size_t i = 0; i < premultiplied.size(); ++i) {
        const uint32_t p = dab.Pixels()[i], a = p >> 24;
        uint32_t out = a << 24;
        for (int shift = 0; shift < 24; shift += 8)
            out |= ((((p >> shift) & 0xFF) * a + 127) / 255) << shift;
        premultiplied[i] = out;
    }
    std::vector<CFPoint> positions{kStrokePath[0]};
    float carried = 0;
    for (size_t i = 1; i < std::size(kStrokePath); ++i)
        PlaceDabsAlongSegment(kStrokePath[i - 1], kStrokePath[i], brush.GetSpacing(1.0f), positions,
                              carried);
    CCanvas canvas;
    // Pixman draws straight into the caller's memory, so the vectors must outlive these images.
    // Strides are in bytes: 4096 for the canvas, 1024 for the 8-bit mask.
    pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kCanvasSize, kCanvasSize,
                                                      canvas.pixels.data(), kCanvasSize * 4);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, dab.Width(), dab.Height(),
                                                      premultiplied.data(), dab.Width() * 4);
    pixman_image_t* selection =
        pixman_image_create_bits(PIXMAN_a8, kCanvasSize, kCanvasSize,
                                 reinterpret_cast<uint32_t*>(canvas.selection.data()), kCanvasSize);
    for (auto _ : state) {
        for (const CFPoint& p : positions) {
            // The mask is read at the same x, y as the target, which keeps the selection aligned
            // with the canvas.
            const int x = int(p.x) + dab.rect.left, y = int(p.y) + dab.rect.top;
            pixman_image_composite32(PIXMAN_OP_OVER, source, selection, target, 0, 0, x, y, x, y,
                                     dab.Width(), dab.Height());
        }
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
    pixman_image_unref(selection);
    pixman_image_unref(source);
    pixman_image_unref(target);
    state.counters["dabs"] = double(positions.size());
}
BENCHMARK(BM_PixmanOver_SameDabs)->Unit(benchmark::kMicrosecond);

} // namespace
