// The magic wand's click on a full-HD photo-like Painter: the 4-connected
// fill at the default tolerance, the contour trace and the selection built
// from the contours, combined with a kept selection as a Shift click does,
// and its mask. A click has to feel immediate.
#include "foundation/raster/mask_fill.h"
#include "tools/paint/selection_area_tools.h"
#include "tools/painter/paint_selection.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Smooth colour fields with noise and a few hard-edged shapes: regions of
// every size, ragged edges and holes, like a photograph's.
std::vector<uint32_t> PhotoLike(int width, int height) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> grain(-6, 6);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = float(x), fy = float(y);
            int r = int(128 + 90 * std::sin(fx * 0.004f) * std::cos(fy * 0.006f));
            int g = int(120 + 80 * std::sin((fx + fy) * 0.003f));
            int b = int(140 + 70 * std::cos(fx * 0.007f - fy * 0.002f));
            // A sun and a few rectangles of flat colour.
            if ((fx - 1300) * (fx - 1300) + (fy - 300) * (fy - 300) < 160 * 160)
                r = 250, g = 220, b = 60;
            if (x > 200 && x < 700 && y > 600 && y < 900 && !(x > 400 && x < 500 && y > 700))
                r = 40, g = 90, b = 50;
            const int n = grain(random);
            const auto c = [n](int v) { return uint32_t(std::clamp(v + n, 0, 255)); };
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
        }
    }
    return pixels;
}

std::vector<CPaintSelection::Region> ToRegions(const CIntPolygonList& contours) {
    std::vector<CPaintSelection::Region> regions;
    for (const CIntPolygon& contour : contours) {
        CPaintSelection::Region region;
        for (const POINT& p : contour)
            region.push_back(CFPoint{float(p.x), float(p.y)});
        regions.push_back(std::move(region));
    }
    return regions;
}

void BM_MagicWand_Click1920x1080(benchmark::State& state) {
    const int w = 1920, h = 1080;
    const std::vector<uint32_t> pixels = PhotoLike(w, h);
    const int seedX = int(state.range(0)), seedY = int(state.range(1));
    CPaintSelection selection;
    std::vector<uint8_t> mask(size_t(w) * size_t(h));
    size_t selected = 0;
    for (auto _ : state) {
        // A Shift click: an earlier rectangle is kept and united with the
        // new area.
        selection.SetRect(RECT{100, 100, 400, 300}, CViewTransform());
        const std::vector<CPaintSelection::Region> base = selection.GetRegions();
        std::fill(mask.begin(), mask.end(), 0);
        MagicWandFill(pixels.data(), w, h, mask.data(), seedX, seedY, 36);
        selected = size_t(std::count(mask.begin(), mask.end(), 255));
        CIntPolygonList contours;
        TraceMaskContours(mask.data(), w, h, contours);
        selection.SetRegions(UniteWandArea(base, ToRegions(contours)));
        selection.BuildMask(RegionPoints::TruncateWithHardEdges);
        benchmark::DoNotOptimize(selection.GetMask());
    }
    state.counters["selected_px"] = double(selected);
    state.SetItemsProcessed(state.iterations() * w * h);
}
// The sun (flat), the green frame with its hole, and the smooth sky.
BENCHMARK(BM_MagicWand_Click1920x1080)
    ->Args({1300, 300})
    ->Args({300, 700})
    ->Args({900, 100})
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The click's steps one at a time, at the sky's seed: trace, the regions
// from the contours, and the same united with a kept selection.
void BM_MagicWand_Steps1920x1080(benchmark::State& state) {
    const int w = 1920, h = 1080;
    const std::vector<uint32_t> pixels = PhotoLike(w, h);
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    MagicWandFill(pixels.data(), w, h, mask.data(), 900, 100, 36);
    CIntPolygonList traced;
    std::vector<uint8_t> work = mask;
    TraceMaskContours(work.data(), w, h, traced);
    CPaintSelection selection;
    selection.SetRect(RECT{100, 100, 400, 300}, CViewTransform());
    const std::vector<CPaintSelection::Region> base = selection.GetRegions();
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0: {
            work = mask;
            CIntPolygonList contours;
            TraceMaskContours(work.data(), w, h, contours);
            benchmark::DoNotOptimize(contours.data());
            break;
        }
        case 1:
            selection.SetRegions(WandAreaRegions(ToRegions(traced)));
            break;
        default:
            selection.SetRegions(UniteWandArea(base, ToRegions(traced)));
            break;
        }
    }
    state.counters["contours"] = double(traced.size());
}
BENCHMARK(BM_MagicWand_Steps1920x1080)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
