// Helper of colour_reduction_compare.sh.
//   colour_reduction_tool frames DIR          writes DIR/photo.ppm and DIR/flat.ppm
//   colour_reduction_tool reduce IN OUT [N]   reduces the binary PPM IN to 256
//                                              colours with Floyd-Steinberg
//                                              dithering, N times, prints the
//                                              best time as "ms=..." and writes
//                                              the result to OUT
#include "foundation/raster/colour_reduction.h"
#include "synthetic_frames.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Returns false if the file could not be opened or a write failed: a stream that has failed stays
// failed, so the one test at the end covers the earlier steps.
bool WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int w, int h) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (uint32_t p : pixels) {
        // Keeps red, green and blue and drops the alpha: 0xFF336699 becomes the bytes 33 66 99.
        const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
        out.write(rgb, 3);
    }
    return bool(out);
}

bool ReadPpm(const std::string& path, std::vector<uint32_t>& pixels, int& w, int& h) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> w >> h >> maxValue;
    // Takes exactly one byte, the blank that ends the header. Skipping all white space here would
    // also swallow first pixel bytes such as 0x20.
    in.get();
    // The limits are tested before anything is allocated, so the buffer below holds at most 16384
    // * 16384 * 3 = 805,306,368 bytes.
    if (!in || magic != "P6" || maxValue != 255 || w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        std::cerr << path << ": not an 8-bit binary PPM of at most 16384 x 16384 pixels\n";
        return false;
    }
    std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    // A short file is refused; bytes after the last pixel are ignored.
    if (size_t(in.gcount()) != rgb.size()) {
        std::cerr << path << ": " << in.gcount() << " pixel bytes, " << rgb.size() << " expected\n";
        return false;
    }
    pixels.resize(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = MakeArgb(255, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return true;
}

int Reduce(const std::string& in, const std::string& out, int runs) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!ReadPpm(in, pixels, w, h))
        return 1;
    std::unique_ptr<CPaletteImage> image;
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        // The quantizer, palette and mapper are made anew in each run, so no run profits from the
        // one before.
        CMedianCutQuantizer quantizer(256);
        const int count = quantizer.Build(pixels.data(), w, h);
        std::vector<CPaletteEntry> palette;
        quantizer.GetPalette(palette);
        CPaletteMapper mapper;
        image = mapper.CreatePaletteImage(pixels.data(), w, h, 8, count, palette.data(), 1.0f);
        const auto end = std::chrono::steady_clock::now();
        // The fastest run counts, as other load on the machine can only lengthen a run.
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    // Only the last run's image is kept and tested.
    if (!image)
        return 1;
    std::vector<uint32_t> reduced(pixels.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Turns each palette index back into a full colour, since the PPM written here has no
            // palette.
            const CPaletteEntry& e = image->Palette()[image->PixelIndex(x, y)];
            reduced[size_t(y) * size_t(w) + size_t(x)] = MakeArgb(255, e.red, e.green, e.blue);
        }
    // Counts the palette's entries, whether or not a pixel uses them.
    std::printf("ms=%.1f colours=%zu\n", best, image->Palette().size());
    return WritePpm(out, reduced, w, h) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "frames") == 0) {
        const std::string dir = argv[2];
        const bool ok =
            WritePpm(dir + "/photo.ppm", PhotoLikeFrame(kWidth, kHeight), kWidth, kHeight) &&
            WritePpm(dir + "/flat.ppm", FlatColourFrame(kWidth, kHeight), kWidth, kHeight);
        return ok ? 0 : 1;
    }
    // A RUNS that is not a number reads as 0 and is raised to 1; without it there are 5 runs.
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "reduce") == 0)
        return Reduce(argv[2], argv[3], argc == 5 ? std::max(1, std::atoi(argv[4])) : 5);
    std::cerr << "usage: colour_reduction_tool frames DIR | reduce IN.ppm OUT.ppm [RUNS]\n";
    return 2;
}
