// The outline rasteriser against FreeType's gray rasteriser on the same
// outlines: the glyphs of a sentence at 64 px, a 2000 px star and a
// 512 px outline of 200 quadratic pieces. Both render into cleared masks;
// the Compare runs time them alternately in thread CPU time and report
// ours / FreeType as the "ratio" counter.
#include "foundation/raster/outline_raster.h"
#include "freetype_reference.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

struct Job {
    std::unique_ptr<CFreeTypeOutline> outline;
    std::unique_ptr<COutlineRaster> raster;
    int width = 0;
    int height = 0;
    CByteMask mask; // kept, as FreeType's buffer is, and cleared per render
};

struct Workload {
    std::vector<Job> jobs;
    std::vector<uint8_t> buffer;
};

// Moves the outline so that its control box sits 2 pixels inside a mask of
// whole pixels, and builds our raster from it.
void AddJob(Workload& w, CFreeTypeOutline outline) {
    const FT_BBox box = outline.ControlBox();
    const FT_Pos left = (box.xMin >> 6) - 2, bottom = (box.yMin >> 6) - 2;
    outline.Translate(-left * 64, -bottom * 64);
    Job job;
    job.width = int(((box.xMax + 63) >> 6) - (box.xMin >> 6)) + 4;
    job.height = int(((box.yMax + 63) >> 6) - (box.yMin >> 6)) + 4;
    job.raster = std::make_unique<COutlineRaster>();
    AddFreeTypeOutline(*job.raster, outline.Outline(), job.height);
    job.outline = std::make_unique<CFreeTypeOutline>(std::move(outline));
    job.mask.Allocate(job.width, job.height, 0);
    w.buffer.resize(std::max(w.buffer.size(), size_t(job.width) * size_t(job.height)));
    w.jobs.push_back(std::move(job));
}

const CFreeTypeReference& FreeType() {
    static CFreeTypeReference freetype;
    return freetype;
}

Workload MakeGlyphs() {
    Workload w;
    for (CFreeTypeOutline& g : LoadGlyphOutlines(
             FreeType(), "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 64,
             "The quick brown fox jumps over the lazy dog"))
        AddJob(w, std::move(g));
    return w;
}

// Tilted a little: upright, two of its edges are exactly horizontal and
// 726 pixels long in one pixel row, which FreeType's gray rasteriser
// refuses with Raster_Overflow, leaving part of the star blank.
Workload MakeStar() {
    std::vector<FT_Vector> points;
    const double pi = std::acos(-1.0), tilt = 0.05;
    for (int i = 0; i < 10; ++i) {
        const double a = pi / 2 + tilt + i * pi / 5, r = i % 2 == 0 ? 1000 : 382;
        points.push_back({FT_Pos(std::lround((1000 + r * std::cos(a)) * 64)),
                          FT_Pos(std::lround((1000 + r * std::sin(a)) * 64))});
    }
    Workload w;
    AddJob(w, CFreeTypeOutline(FreeType().Library(), points, std::vector<char>(10, 1)));
    return w;
}

// A wavy ring of 200 conic pieces, 512 pixels across.
Workload MakeQuadOutline() {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    const double pi = std::acos(-1.0);
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * pi * i / n, am = 2 * pi * (i + 0.5) / n;
        const double r0 = 216 + 40 * std::sin(7 * a0),
                     rm = (216 + 40 * std::sin(7 * am)) / std::cos(pi / n);
        points.push_back({FT_Pos(std::lround((256 + r0 * std::cos(a0)) * 64)),
                          FT_Pos(std::lround((256 + r0 * std::sin(a0)) * 64))});
        tags.push_back(1);
        points.push_back({FT_Pos(std::lround((256 + rm * std::cos(am)) * 64)),
                          FT_Pos(std::lround((256 + rm * std::sin(am)) * 64))});
        tags.push_back(0);
    }
    Workload w;
    AddJob(w, CFreeTypeOutline(FreeType().Library(), points, tags));
    return w;
}

Workload& GetWorkload(int which) {
    static Workload glyphs = MakeGlyphs();
    static Workload star = MakeStar();
    static Workload quads = MakeQuadOutline();
    return which == 0 ? glyphs : which == 1 ? star : quads;
}

void RenderOurs(Workload& w) {
    for (Job& job : w.jobs) {
        job.mask.Fill(0);
        job.raster->RenderAntialiased(job.mask, 1, 0, 0, 0, 0);
        benchmark::DoNotOptimize(job.mask.Data());
    }
}

// False when FreeType failed on an outline: its time would not be a
// rendering's.
bool RenderFreeType(Workload& w) {
    bool whole = true;
    for (Job& job : w.jobs) {
        std::memset(w.buffer.data(), 0, size_t(job.width) * size_t(job.height));
        FT_Bitmap bitmap;
        std::memset(&bitmap, 0, sizeof bitmap);
        bitmap.rows = unsigned(job.height);
        bitmap.width = unsigned(job.width);
        bitmap.pitch = job.width;
        bitmap.buffer = w.buffer.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Raster_Params params;
        std::memset(&params, 0, sizeof params);
        params.target = &bitmap;
        params.source = &job.outline->Outline();
        params.flags = FT_RASTER_FLAG_AA;
        whole =
            whole && FT_Outline_Render(FreeType().Library(), &job.outline->Outline(), &params) == 0;
        benchmark::DoNotOptimize(w.buffer.data());
    }
    return whole;
}

// The thread's CPU time: the machine may be shared, and time spent waiting
// for a core would count against whichever side happened to wait.
double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

const char* CaseName(int which) {
    return which == 0 ? "glyphs64" : which == 1 ? "star2000" : "quads512";
}

void BM_OutlineOurs(benchmark::State& state) {
    Workload& w = GetWorkload(int(state.range(0)));
    state.SetLabel(CaseName(int(state.range(0))));
    for (auto _ : state)
        RenderOurs(w);
}

void BM_OutlineFreeType(benchmark::State& state) {
    Workload& w = GetWorkload(int(state.range(0)));
    state.SetLabel(CaseName(int(state.range(0))));
    for (auto _ : state) {
        if (!RenderFreeType(w)) {
            state.SkipWithError("FreeType failed to render an outline");
            break;
        }
    }
}

void BM_OutlineCompare(benchmark::State& state) {
    Workload& w = GetWorkload(int(state.range(0)));
    state.SetLabel(CaseName(int(state.range(0))));
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        RenderOurs(w);
        const double t1 = ThreadSeconds();
        if (!RenderFreeType(w)) {
            state.SkipWithError("FreeType failed to render an outline");
            break;
        }
        theirs += ThreadSeconds() - t1;
        ours += t1 - t0;
    }
    const double n = double(state.iterations());
    const double oursUs = ours * 1e6 / n;
    const double theirsUs = theirs * 1e6 / n;
    state.counters["ours_us"] = oursUs;
    state.counters["freetype_us"] = theirsUs;
    state.counters["ratio"] = oursUs / theirsUs;
}

// The edge building alone (flattening and rounding every contour), the
// fixed set-up share of BM_OutlineOurs: what the scan adds is the rest.
void BM_OutlineEdges(benchmark::State& state) {
    Workload& w = GetWorkload(int(state.range(0)));
    state.SetLabel(CaseName(int(state.range(0))));
    RasterEdgeTable table;
    for (auto _ : state) {
        size_t edges = 0;
        for (Job& job : w.jobs)
            for (int c = 0; c < job.raster->ContourCount(); ++c) {
                job.raster->BuildEdges(c, 16 * job.height, table);
                edges += table.edges.size();
            }
        benchmark::DoNotOptimize(edges);
    }
}

BENCHMARK(BM_OutlineOurs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineEdges)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineFreeType)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineCompare)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A long line of text in miniature: n one-pixel squares side by side,
// listed from the right, all starting on one row, rendered with the
// coverage filter that figure pictures use.
void BM_OutlineLongRow(benchmark::State& state) {
    const int n = int(state.range(0));
    COutlineRaster raster;
    for (int i = n - 1; i >= 0; --i) {
        const float left = float(32 * i + 16);
        const CFPoint corners[3] = {{left + 16, 16}, {left + 16, 48}, {left, 48}};
        COutlinePolygonBuilder builder(CFPoint(left, 16));
        builder.AddPolyline(corners, 3);
        raster.AddContour(builder.Finish());
    }
    raster.RecalcBounds();
    CByteMask mask;
    mask.Allocate(2 * n + 2, 4, 0);
    for (auto _ : state) {
        std::memset(mask.Data(), 0, mask.ByteCount());
        raster.RenderAntialiased(mask, 3, 0, 0, 0, 0);
        benchmark::DoNotOptimize(mask.Data());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_OutlineLongRow)
    ->RangeMultiplier(4)
    ->Range(256, 16384)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace
