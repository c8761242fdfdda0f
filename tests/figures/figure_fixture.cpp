/*
 * Compares a rendered picture with a stored PNG and explains any difference. MatchesGolden either
 * rewrites the stored picture, when the environment asks for it, or reads it and checks the size
 * first and then the pixels within a tolerance. On a mismatch it writes the actual picture, and a
 * copy of the expected one if there is one, for viewing side by side. WriteArgbPng serves both the
 * update and the failure output.
 */
#include "figure_fixture.h"

#include "png_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

std::string GoldenPath(const std::string& name) {
    return std::string(QUORVANE_TEST_SOURCE_DIR) + "/golden/" + name + ".png";
}

} // namespace

bool WriteArgbPng(const std::string& path, const CArgbImage& image) {
    if (!image.HasPixels())
        return false;
    std::vector<uint8_t> rgba(image.PixelCount() * 4);
    for (size_t i = 0; i < image.PixelCount(); ++i) {
        // Pixels are packed as 0xAARRGGBB while the PNG buffer takes R, G, B, A bytes: 0x80112233
        // becomes 11 22 33 80.
        const uint32_t p = image.Pixels()[i];
        rgba[i * 4 + 0] = uint8_t(p >> 16);
        rgba[i * 4 + 1] = uint8_t(p >> 8);
        rgba[i * 4 + 2] = uint8_t(p);
        rgba[i * 4 + 3] = uint8_t(p >> 24);
    }
    return WriteRgbaPng(path, rgba.data(), image.Width(), image.Height());
}

::testing::AssertionResult MatchesGolden(const CArgbImage& image, const std::string& name,
                                         int tolerance) {
    const std::string golden = GoldenPath(name);
    const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN");
    // Exactly "1" switches to update mode, which compares nothing: the given picture becomes the
    // expected one.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
        if (!WriteArgbPng(golden, image))
            return ::testing::AssertionFailure() << "cannot write " << golden;
        return ::testing::AssertionSuccess();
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
        int worst = 0, differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = image.Row(y)[x];
                // Widening before the multiplication keeps the offset in a large picture from
                // overflowing int.
                const uint8_t* e = expected.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
                const int channels[4][2] = {{int((p >> 16) & 0xFF), e[0]},
                                            {int((p >> 8) & 0xFF), e[1]},
                                            {int(p & 0xFF), e[2]},
                                            {int(p >> 24), e[3]}};
                // The largest channel difference counts, not the sum: 10, 20, 30 against 12, 20,
                // 25 gives 5, which passes at tolerance 5.
                int d = 0;
                for (const auto& c : channels)
                    d = std::max(d, std::abs(c[0] - c[1]));
                // The increment runs only past the tolerance, and its old value of 0 marks the
                // first such pixel in row order.
                if (d > tolerance && differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
                worst = std::max(worst, d);
            }
        }
        if (differing == 0)
            return ::testing::AssertionSuccess();
        why << differing << " pixels differ by more than " << tolerance << " (worst " << worst
            << ", first at " << firstX << "," << firstY << ")";
    }
    const std::string actualPath = name + ".actual.png", expectedPath = name + ".expected.png";
    WriteArgbPng(actualPath, image);
    // copy_file throws when its source is missing, and without overwrite_existing also when an
    // earlier run left a copy.
    if (found)
        std::filesystem::copy_file(golden, expectedPath,
                                   std::filesystem::copy_options::overwrite_existing);
    return ::testing::AssertionFailure()
           << name << ": " << why.str() << "; wrote " << std::filesystem::absolute(actualPath)
           << (found ? " and " + expectedPath : std::string());
}
