// Synthetic 32-bit frames for the colour reduction benchmark and its
// comparison with outside tools: a smooth photo-like picture (gradients,
// waves and noise) and a flat-colour title frame (solid shapes with
// anti-aliased edges). Both come from a fixed seed, so every run reduces
// the same pixels.
#pragma once

#include "foundation/io/random_generator.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

inline std::vector<uint32_t> PhotoLikeFrame(int width, int height, uint64_t seed = 1) {
    CRandomGenerator random(seed);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    auto channel = [](double v) { return uint32_t(std::clamp(v, 0.0, 255.0)); };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Noise of about +-6 levels, as a camera's.
            auto noise = [&] { return (random.NextUnit() + random.NextUnit() - 1.0) * 6.0; };
            const double r = 128 + 100 * std::sin(x / 70.0) + 20 * std::cos(y / 33.0) + noise();
            const double g = 128 + 100 * std::cos(y / 50.0 + x / 200.0) + noise();
            const double b = 120 + 90 * std::sin((x + y) / 90.0) + 30.0 * y / height + noise();
            pixels[size_t(y) * size_t(width) + size_t(x)] =
                MakeArgb(255, channel(r), channel(g), channel(b));
        }
    return pixels;
}

inline std::vector<uint32_t> FlatColourFrame(int width, int height, uint64_t seed = 1) {
    CRandomGenerator random(seed);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), MakeArgb(255, 20, 30, 90));
    const uint32_t palette[6] = {MakeArgb(255, 250, 200, 30),  MakeArgb(255, 230, 40, 60),
                                 MakeArgb(255, 255, 255, 255), MakeArgb(255, 40, 180, 90),
                                 MakeArgb(255, 10, 10, 10),    MakeArgb(255, 120, 60, 200)};
    // Discs with a one-pixel soft rim, drawn over each other.
    for (int i = 0; i < 24; ++i) {
        const double cx = random.NextUnit() * width, cy = random.NextUnit() * height;
        const double radius = 15 + random.NextUnit() * 90;
        const uint32_t colour = palette[i % 6];
        const int x0 = std::max(0, int(cx - radius - 1)),
                  x1 = std::min(width, int(cx + radius + 2));
        const int y0 = std::max(0, int(cy - radius - 1)),
                  y1 = std::min(height, int(cy + radius + 2));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                const double cover = std::clamp(radius - d + 0.5, 0.0, 1.0);
                if (cover <= 0)
                    continue;
                uint32_t& p = pixels[size_t(y) * size_t(width) + size_t(x)];
                LerpColor(p, colour, p, float(cover));
            }
    }
    return pixels;
}
