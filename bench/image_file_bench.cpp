// Reading a full-HD PNG and JPEG through CImageFileReader against the bare
// library calls that decode the same file the same way, and cached reads
// against first reads. Goal: the reader's overhead ratio stays <= 1.1.
//
// The cached benchmarks enable the file watcher, which cannot be undone:
// they are registered last, so the others run with the cache off.
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/file_watcher.h"
#include "foundation/raster/argb_image.h"

#include <fcntl.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Times the decoding of one generated picture, saved as a PNG and as a JPEG, along two paths:
// direct libpng or libjpeg calls, and CImageFileReader. Every read has the ReadFn shape, a path
// and a pixel buffer in and success out, so the same loops can time either path. Measure times one
// kind of read alone, while MeasurePair alternates two and reports their ratio. The picture files
// are made when a benchmark first asks for them, before its timed loop, and shared by all the
// benchmarks.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A photograph-like picture: smooth gradients with a little noise, so both
// codecs do typical work.
std::vector<uint32_t> MakeFrame() {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    // The fixed start value gives the same picture, and so the same decoding work, on every run.
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            // Bits 16 to 19 give noise from 0 to 15. The low bits of such a generator repeat after
            // a few steps and would draw a pattern.
            const uint32_t n = (noise >> 16) & 15;
            // At x = 960 the red ramp is 960 * 255 / 1920 = 127 before the noise is added.
            const uint32_t r = (x * 255 / kWidth + n) & 0xFF;
            const uint32_t g = (y * 255 / kHeight + n) & 0xFF;
            const uint32_t b = ((x + y) * 127 / (kWidth + kHeight) + 64 + n) & 0xFF;
            pixels[size_t(y) * kWidth + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    return pixels;
}

struct Files {
    std::string folder, png, jpeg;
    Files() {
        folder = (std::filesystem::temp_directory_path() / "quorvane-bench-images").string();
        std::filesystem::create_directories(folder);
        png = folder + "/frame.png";
        jpeg = folder + "/frame.jpg";
        const std::vector<uint32_t> frame = MakeFrame();
        std::vector<uint8_t> bytes;
        std::string error;
        // The chain stops at the first failure. Each encode has to come before the write that
        // saves its bytes, since both formats share one buffer.
        if (!EncodePng(frame.data(), kWidth, kHeight, bytes, error) ||
            !WriteImageFile(png, bytes, error) ||
            !EncodeJpeg(frame.data(), kWidth, kHeight, 90, bytes, error) ||
            !WriteImageFile(jpeg, bytes, error))
            std::abort();
    }
    ~Files() {
        // With an error code remove_all reports failure instead of throwing, and an exception
        // leaving a destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const Files& GetFiles() {
    static const Files files;
    return files;
}

// --- the bare library calls -------------------------------------------------

bool BarePngRows(png_structp png, png_infop info, std::FILE* file, std::vector<png_bytep>& rows,
                 uint32_t* pixels) {
    // A libpng error jumps back here and setjmp then returns nonzero. The caller owns rows, png,
    // info and file, so they are released after a jump as well.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    // The conversions have to be requested after png_read_info and before png_read_update_info,
    // which applies them to the row layout. Together they give blue, green, red and a fourth byte,
    // 0xFF where the file has no alpha: on a little-endian machine, the 0xAARRGGBB words of
    // MakeFrame.
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    rows.resize(height);
    // The row pointers lead straight into the caller's buffer, so nothing is copied afterwards.
    // The buffer must hold width * height pixels.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pixels + size_t(y) * width);
    png_read_image(png, rows.data());
    return true;
}

bool BarePng(const std::string& path, uint32_t* pixels) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    // Without handlers of its own, libpng ends an error with the jump that BarePngRows catches.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    const bool ok = BarePngRows(png, info, file, rows, pixels);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return ok;
}

// manager must stay the first member: libjpeg keeps only a pointer to it, which BareJpegExit casts
// back to the whole struct to reach jump.
struct BareJpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// turns an error into a false result of BareJpegRows.
[[noreturn]] void BareJpegExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<BareJpegErrors*>(info->err)->jump, 1);
}

bool BareJpegRows(jpeg_decompress_struct& info, BareJpegErrors& errors, std::FILE* file,
                  uint32_t* pixels) {
    // Set before the first libjpeg call, because creating the decompressor can already report an
    // error.
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header fills in a default output format, so the choice has to follow it and
    // precede jpeg_start_decompress.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the target is worked out afresh each
        // time: scanline 2 of a 1920-wide picture starts at pixel 3840.
        JSAMPROW row =
            reinterpret_cast<JSAMPROW>(pixels + size_t(info.output_scanline) * info.output_width);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool BareJpeg(const std::string& path, uint32_t* pixels) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info{};
    BareJpegErrors errors;
    // jpeg_std_error fills the whole manager, so error_exit is replaced after it. info.err must be
    // set before the decompressor is created.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = BareJpegExit;
    const bool ok = BareJpegRows(info, errors, file, pixels);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return ok;
}

// --- through the reader -----------------------------------------------------

bool ReaderRead(const std::string& path, uint32_t* pixels) {
    CImageFileReader reader;
    int x, y, w, h;
    // The size check protects the buffer, which the callers allocate for exactly kWidth x kHeight
    // pixels.
    if (!reader.Open(path) || !reader.GetInfo(x, y, w, h) || w != kWidth || h != kHeight)
        return false;
    const bool ok = reader.ReadPixels(pixels, w, h);
    reader.Close();
    return ok;
}

using ReadFn = bool (*)(const std::string&, uint32_t*);

void Measure(benchmark::State& state, const std::string& path, ReadFn read) {
    CArgbImage target(RECT{0, 0, kWidth, kHeight});
    for (auto _ : state) {
        if (!read(path, target.Pixels()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(target.Pixels());
    }
    // An item is a pixel, 2,073,600 for each read, so the reported rate is pixels per second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// Times two reads of the file after each other in every iteration, so both
// see the same machine state, and sets the counter "ratio" to the second's
// time over the first's. prepare runs untimed before each pair.
template <class Prepare>
void MeasurePair(benchmark::State& state, const std::string& path, ReadFn first, ReadFn second,
                 Prepare prepare) {
    CArgbImage target(RECT{0, 0, kWidth, kHeight});
    using Clock = std::chrono::steady_clock;
    Clock::duration firstTime{}, secondTime{};
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        bool ok = first(path, target.Pixels());
        const auto t1 = Clock::now();
        // The second read stands before && so that it runs even when the first has failed.
        ok = second(path, target.Pixels()) && ok;
        const auto t2 = Clock::now();
        if (!ok)
            state.SkipWithError("read failed");
        firstTime += t1 - t0;
        secondTime += t2 - t1;
        benchmark::DoNotOptimize(target.Pixels());
    }
    // The times are summed before dividing: pairs of 10 and 11 ms, then 30 and 33 ms, give 44 / 40
    // = 1.1.
    state.counters["ratio"] = double(secondTime.count()) / double(firstTime.count());
}

// The reader's time over the bare calls' time.
void MeasureOverhead(benchmark::State& state, const std::string& path, ReadFn bare) {
    MeasurePair(state, path, bare, ReaderRead, [] {});
}

void BM_PngBare(benchmark::State& state) {
    Measure(state, GetFiles().png, BarePng);
}
void BM_PngReader(benchmark::State& state) {
    Measure(state, GetFiles().png, ReaderRead);
}
void BM_PngReaderOverBare(benchmark::State& state) {
    MeasureOverhead(state, GetFiles().png, BarePng);
}
void BM_JpegBare(benchmark::State& state) {
    Measure(state, GetFiles().jpeg, BareJpeg);
}
void BM_JpegReader(benchmark::State& state) {
    Measure(state, GetFiles().jpeg, ReaderRead);
}
void BM_JpegReaderOverBare(benchmark::State& state) {
    MeasureOverhead(state, GetFiles().jpeg, BareJpeg);
}

// Each iteration gives the file a new modification time, reads it (decoded
// and stored), then reads it again (served by the cache): the cached read's
// time over the first read's.
void MeasureCached(benchmark::State& state, const std::string& path) {
    EnableFileWatcher();
    int64_t stamp = 1000000;
    // Both reads are the same function, so a ratio below 1 is the gain from the cache.
    MeasurePair(state, path, ReaderRead, ReaderRead, [&] {
        // The entries are the access time and the modification time. Stepping by whole seconds,
        // 1000000 and then 1000001, keeps successive pairs distinct even where a file system
        // stores no fractions.
        const timespec times[2] = {{time_t(stamp), 0}, {time_t(stamp), 0}};
        ++stamp;
        utimensat(AT_FDCWD, path.c_str(), times, 0);
    });
}

void BM_PngCachedOverFirstRead(benchmark::State& state) {
    MeasureCached(state, GetFiles().png);
}
void BM_JpegCachedOverFirstRead(benchmark::State& state) {
    MeasureCached(state, GetFiles().jpeg);
}

BENCHMARK(BM_PngBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngReaderOverBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegReaderOverBare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngCachedOverFirstRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegCachedOverFirstRead)->Unit(benchmark::kMillisecond);

} // namespace
