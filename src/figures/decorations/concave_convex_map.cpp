// The shading map of the concave-convex border: a blurred copy of the mask
// sampled on both sides of each pixel along the light's direction.
#include "figures/decorations/adron_part.h"
#include "figures/decorations/decoration_compose.h"
#include "foundation/geometry/angles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// The slopes come from a padded, zero-filled copy of the source, which is blurred there and then
// read at two points per pixel. Null is also returned for an empty size or a null source.
std::unique_ptr<uint8_t[]> MakeConcaveConvexMap(const CConcaveConvexPart& part, const uint8_t* mask,
                                                const uint8_t* source, int width, int height) {
    if (part.kind == 0 || part.depth == 0 || width <= 0 || height <= 0 || !source)
        return nullptr;
    // The program's constants are float; the angle is worked out wider.
    const long double theta =
        (long double)kTwoPi - (long double)part.angle * (long double)kDegToRad;
    const int dx = int((long double)part.depth * std::cos(theta) + 0.5L);
    const int dy = int((long double)part.depth * std::sin(theta) + 0.5L);
    const int adx = std::abs(dx), ady = std::abs(dy);
    // Room for the longest offset, the half shift and the blur, so that neither sample leaves the
    // buffer. Depth 10 at angle 0 with blur 4 gives dx = 10, dy = 0 and pad = 10 + 5 + 1 = 16.
    const int pad = std::max({part.blur, adx, ady}) + std::max(adx / 2, ady / 2) + 1;

    const CByteSize workSize{width + 2 * pad, height + 2 * pad};
    std::vector<uint8_t> work(size_t(workSize.width) * size_t(workSize.height), 0);
    // Moved on by half the offset: with dx = 10, before[x] reads source column x - 5 and after[x]
    // column x + 5.
    PlaceBytes(work.data(), workSize, source, CByteSize{width, height},
               CByteOffset{pad + dx / 2, pad + dy / 2});
    if (part.blur > 0)
        GaussianBlurMask(work.data(), workSize, part.blur);

    auto map = std::make_unique<uint8_t[]>(size_t(width) * size_t(height));
    std::fill_n(map.get(), size_t(width) * size_t(height), uint8_t(255));
    for (int y = 0; y < height; ++y) {
        const uint8_t* before = work.data() + size_t(y + pad) * size_t(workSize.width) + pad;
        const uint8_t* after =
            work.data() + size_t(y + pad + dy) * size_t(workSize.width) + pad + dx;
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * size_t(width) + size_t(x);
            const int m = mask ? mask[i] : 255;
            if (m == 0)
                continue;
            const int a = before[x], b = after[x];
            if (part.mode != 0) {
                const int d = std::abs(a - b);
                map[i] = uint8_t(m < 255 ? (d * m) >> 8 : d);
                continue;
            }
            // Halving both samples first keeps the result within 0..254, so a slope never becomes
            // 255, the mark for no shading. Under a partial mask equal samples leave the 255 in
            // place, which ComposeConcaveConvexShade treats like 127.
            if (m == 255)
                map[i] = uint8_t((b >> 1) - (a >> 1) + 127);
            else if (b > a)
                map[i] = uint8_t(127 + (((b - a) * m) >> 9));
            else if (b < a)
                map[i] = uint8_t(127 - (((a - b) * m) >> 9));
        }
    }
    return map;
}
