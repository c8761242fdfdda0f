/*
 * Judges a rendered picture against a stored PNG, or stores it anew when the environment asks for
 * that. Both pictures are brought to the same RGBA byte layout, then compared channel by channel
 * in both directions, and the pixels that differ are counted against the allowed share. A missing
 * picture, another size or too many differing pixels all lead to the same end, where the pictures
 * are written out for inspection.
 */
#include "golden_image.h"

#include "png_file.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

// R, G, B, A bytes per pixel, rows from the top: the PNG helpers' layout.
std::vector<uint8_t> RgbaOf(const CArgbImage& image) {
    // Alpha sits in the top byte of a pixel: 0x80FF4020 becomes FF 40 20 80.
    std::vector<uint8_t> rgba(image.PixelCount() * 4);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        const uint32_t p = image.Pixels()[i];
        rgba[i * 4 + 0] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    return rgba;
}

bool WriteImagePng(const std::string& path, const CArgbImage& image) {
    if (!image.HasPixels())
        return false;
    const std::vector<uint8_t> rgba = RgbaOf(image);
    return WriteRgbaPng(path, rgba.data(), image.Width(), image.Height());
}

// Whether channel c of pixel (x, y) of one picture lies more than the
// tolerance outside the range of the other's pixels within radius.
bool Outside(const std::vector<uint8_t>& one, const std::vector<uint8_t>& other, int width,
             int height, int x, int y, int c, const CGoldenTolerance& tolerance) {
    // The range starts inverted so that the first neighbour sets both ends. The window is cut at
    // the picture's edges but still holds (x, y) itself. With neighbours from 100 to 120 and a
    // channel tolerance of 2, values from 98 to 122 pass.
    int low = 255, high = 0;
    const int r = tolerance.neighbourhood;
    for (int ny = std::max(y - r, 0); ny <= std::min(y + r, height - 1); ++ny)
        for (int nx = std::max(x - r, 0); nx <= std::min(x + r, width - 1); ++nx) {
            const int v = other[(size_t(ny) * size_t(width) + size_t(nx)) * 4 + size_t(c)];
            low = std::min(low, v);
            high = std::max(high, v);
        }
    const int v = one[(size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(c)];
    return v < low - tolerance.channel || v > high + tolerance.channel;
}

} // namespace

::testing::AssertionResult MatchesGoldenIn(const std::string& goldenFolder, const std::string& name,
                                           const CArgbImage& image,
                                           const CGoldenTolerance& tolerance) {
    const std::string golden = goldenFolder + "/" + name + ".png";
    const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN");
    // Only the exact value 1 turns this on; the picture is then stored without being compared.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(goldenFolder);
        if (!WriteImagePng(golden, image))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess() << "wrote " << golden;
    }
    std::vector<uint8_t> expected;
    int width = 0, height = 0;
    const bool found = ReadRgbaPng(golden, expected, width, height);
    std::ostringstream why;
    if (!found) {
        why << "no golden picture " << golden;
    } else if (width != image.Width() || height != image.Height()) {
        why << "size " << image.Width() << "x" << image.Height() << ", golden " << width << "x"
            << height;
    } else {
        const std::vector<uint8_t> actual = RgbaOf(image);
        size_t differing = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // One direction is not enough when neighbours count. If a one-pixel line is
                // missing from the actual picture, its background still lies within the stored
                // picture's range there; only the reverse check sees that the line's colour has no
                // match.
                bool differs = false;
                for (int c = 0; c < 4 && !differs; ++c)
                    differs = Outside(actual, expected, width, height, x, y, c, tolerance) ||
                              Outside(expected, actual, width, height, x, y, c, tolerance);
                // The count goes up for each differing pixel, but the position is kept only for
                // the first in row order.
                if (differs && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
        // The limit itself still passes: a share of 0.001 of 10000 pixels allows 10, and the 11th
        // fails.
        const double allowed = tolerance.differingShare * double(image.PixelCount());
        if (double(differing) <= allowed)
            return ::testing::AssertionSuccess();
        why << differing << " of " << image.PixelCount() << " pixels differ by more than "
            << tolerance.channel << " (at most " << allowed << " may; first at " << firstX << ","
            << firstY << ")";
    }
    const std::string out = ::testing::TempDir() + name;
    const std::string actualPath = out + ".actual.png", expectedPath = out + ".expected.png";
    WriteImagePng(actualPath, image);
    // With no stored picture there is nothing to copy, and only the actual one is written.
    // Overwriting is needed because an earlier failing run may have left its copy here.
    if (found)
        std::filesystem::copy_file(golden, expectedPath,
                                   std::filesystem::copy_options::overwrite_existing);
    return ::testing::AssertionFailure() << name << ": " << why.str() << "; wrote " << actualPath
                                         << (found ? " and " + expectedPath : std::string());
}
