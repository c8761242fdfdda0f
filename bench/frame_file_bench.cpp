// PNG frame files: our encoder against libpng at its defaults (zlib level 6,
// adaptive filtering, what ImageMagick and most programs write) on a
// rendered-title frame and a photo-like frame, with the bytes each writes;
// and the frame writer's throughput with its worker threads.
//
//   quorvane_bench --benchmark_filter='PngEncode|FrameFileWriter'
#include "foundation/imagefile/frame_file_writer.h"
#include "foundation/imagefile/image_codecs.h"
#include "synthetic_frames.h"

#include <png.h>

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

const std::vector<uint32_t>& Frame(int64_t kind) {
    static const std::vector<uint32_t> title = FlatColourFrame(kWidth, kHeight);
    static const std::vector<uint32_t> photo = PhotoLikeFrame(kWidth, kHeight);
    return kind == 0 ? title : photo;
}

void AppendBytes(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void NoFlush(png_structp) {}

bool LibpngRows(png_structp png, png_infop info, const uint32_t* pixels,
                std::vector<uint8_t>& out) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < kHeight; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t(y) * kWidth));
    png_write_end(png, nullptr);
    return true;
}

bool LibpngDefault(const uint32_t* pixels, std::vector<uint8_t>& out) {
    out.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = LibpngRows(png, info, pixels, out);
    png_destroy_write_struct(&png, &info);
    return ok;
}

void BM_PngEncode_Ours(benchmark::State& state) {
    const std::vector<uint32_t>& frame = Frame(state.range(0));
    std::vector<uint8_t> bytes;
    std::string error;
    for (auto _ : state)
        if (!EncodePng(frame.data(), kWidth, kHeight, bytes, error))
            state.SkipWithError(error.c_str());
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PngEncode_Ours)->Arg(0)->Arg(1)->ArgName("photo")->Unit(benchmark::kMillisecond);

void BM_PngEncode_LibpngDefault(benchmark::State& state) {
    const std::vector<uint32_t>& frame = Frame(state.range(0));
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        if (!LibpngDefault(frame.data(), bytes))
            state.SkipWithError("libpng failed");
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_PngEncode_LibpngDefault)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("photo")
    ->Unit(benchmark::kMillisecond);

// Frames per second the writer takes from a caller that renders nothing,
// written to a temporary folder and synced at the end.
void BM_FrameFileWriter(benchmark::State& state) {
    const std::vector<uint32_t>& frame = Frame(0);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "quorvane_frame_file_bench";
    std::filesystem::create_directories(folder);
    constexpr int kFrames = 20;
    for (auto _ : state) {
        CFrameFileWriter writer(int(state.range(0)), 75);
        for (int i = 0; i < kFrames; ++i) {
            // Built in steps: GCC 12 at -O3 wrongly warns of "f" + string.
            std::string name = std::to_string(i);
            name.append(".png");
            writer.Add((folder / ("f" + name)).string(), frame.data(), kWidth, kHeight);
        }
        if (!writer.Finish())
            state.SkipWithError(writer.GetError().c_str());
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FrameFileWriter)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->ArgName("threads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
