#include "imagefx/metal_texture.h"

#include "foundation/io/random_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr uint64_t kGrainSeed = 1;
constexpr float kPi = 3.1415925f;

// trunc(v) held to lo .. hi (parameters read from a file may be anything;
// not-a-number counts as 0).
int TruncHeld(float v, int lo, int hi) {
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, float(lo), float(hi)));
}

uint32_t AddHeld(uint32_t c, int offset) {
    return uint32_t(std::clamp(int(c) + offset, 0, 255));
}

// Box blur of 2 k + 1 pixels with the indices wrapped into the row.
void BlurRow(uint32_t* row, std::vector<uint32_t>& copy, int width, int k) {
    copy.assign(row, row + width);
    const auto at = [&](long i) {
        const long m = i % width;
        return copy[size_t(m < 0 ? m + width : m)];
    };
    // The first window, -k .. k: whole turns of the row, then the rest.
    const int n = 2 * k + 1;
    int sum[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c) {
        int row = 0, rest = 0;
        for (int x = 0; x < width; ++x)
            row += int((copy[size_t(x)] >> (8 * c)) & 0xFF);
        for (long i = -k; i < -k + n % width; ++i)
            rest += int((at(i) >> (8 * c)) & 0xFF);
        sum[c] = (n / width) * row + rest;
    }
    for (int x = 0; x < width; ++x) {
        uint32_t out = copy[size_t(x)] & 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            out |= uint32_t(sum[c] / n) << (8 * c);
        row[x] = out;
        const uint32_t in = at(long(x) + k + 1), gone = at(long(x) - k);
        for (int c = 0; c < 3; ++c)
            sum[c] += int((in >> (8 * c)) & 0xFF) - int((gone >> (8 * c)) & 0xFF);
    }
}

} // namespace

void CMetalTexture::ApplyLaidOut(CArgbImage& image, const CTextureLayout& layout) const {
    if (!image.HasPixels())
        return;
    const int width = image.Width(), height = image.Height();
    // A window wider than the row wraps around it; held to a million pixels
    // each side, where its sums still fit an int. It spans the same canvas
    // length at any scale.
    const int k = TruncHeld(radius * layout.scale, 0, 1 << 20);
    const float shineShare = 0.01f * shine;
    const float grain = 255.0f * (0.01f * amount);
    // One grain value per pixel of the canvas-size picture, drawn row by row
    // over it, so that the grain keeps its canvas size and place however
    // many image pixels a canvas pixel takes; the sheen peaks in its middle.
    const int columns = layout.width > 0 ? layout.width : width;
    const auto canvasIndex = [](float at, int count) {
        return std::clamp(int(std::floor(at)), 0, count - 1);
    };
    std::vector<float> grainRow(size_t(columns), 0.0f);
    int drawnRow = -1;
    CRandomGenerator random(kGrainSeed);
    std::vector<uint32_t> copy;
    for (int y = 0; y < height; ++y) {
        const int canvasRow = std::max(0, int(std::floor(layout.CanvasY(y))));
        for (; drawnRow < canvasRow; ++drawnRow)
            for (float& r : grainRow)
                r = random.NextUnit();
        uint32_t* row = image.Row(y);
        for (int x = 0; x < width; ++x) {
            const float at = layout.CanvasX(x);
            const float r = grainRow[size_t(canvasIndex(at, columns))];
            const int offset =
                (shine == 0.0f
                     ? 0
                     : TruncHeld(std::sin(kPi * at / float(columns)) * 255.0f * shineShare, -255,
                                 255)) +
                TruncHeld(grain * (2.0f * r - 1.0f), -255, 255);
            const uint32_t p = row[x];
            row[x] = (p & 0xFF000000u) | AddHeld((p >> 16) & 0xFF, offset) << 16 |
                     AddHeld((p >> 8) & 0xFF, offset) << 8 | AddHeld(p & 0xFF, offset);
        }
        BlurRow(row, copy, width, k);
    }
}
