#include "paint/pixel_blend.h"

#include "foundation/raster/blend_over.h"
#include "foundation/raster/colour.h"

#include <algorithm>
#include <cstring>
#include <vector>

void BlendPixelsMmx(uint32_t p, uint32_t q, uint32_t& out, int weight) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int cp = int((p >> shift) & 0xFF), cq = int((q >> shift) & 0xFF);
        const int v = std::clamp(cp + (((cq - cp) * weight) >> 7), 0, 255);
        result |= uint32_t(v) << shift;
    }
    out = result;
}

void AverageArgb(uint32_t a, uint32_t b, uint32_t& out) {
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= ((ca + cb + ((ca ^ cb) & 1)) >> 1) << shift;
    }
    out = result;
}

namespace {

// The dab's pixels that fall inside the block: the block rows and columns to
// visit and where they start in the dab.
struct CClip {
    int x0, y0, x1, y1; // in block pixels, half-open
    int dabWidth;
    bool empty;
};

CClip ClipDab(const CPixelBlock& block, const RECT& dabRect) {
    CClip c;
    c.dabWidth = dabRect.right - dabRect.left;
    c.x0 = std::max(dabRect.left, 0);
    c.y0 = std::max(dabRect.top, 0);
    c.x1 = std::min(dabRect.right, block.width);
    c.y1 = std::min(dabRect.bottom, block.height);
    c.empty = c.dabWidth <= 0 || c.x0 >= c.x1 || c.y0 >= c.y1;
    return c;
}

inline uint32_t StampPixel(uint32_t d, uint32_t s, uint32_t sel, bool keepAlpha) {
    if (keepAlpha) {
        const uint32_t ad = d >> 24;
        if (ad == 0)
            return d;
        return (BlendPixelOver(s, d) & 0x00FFFFFFu) | (ad << 24);
    }
    if (sel != 255)
        s = (s & 0x00FFFFFFu) | (((sel * (s >> 24)) >> 8) << 24);
    return BlendPixelOver(s, d);
}

// Over an opaque destination the blend is a lerp by the dab alpha scaled by
// the selection: C = (Ca (256 - k) + Cb k) >> 8, which equals
// Ca + ((Cb - Ca) k >> 8) with a floor shift. k = 256 for an opaque dab
// pixel reproduces it exactly; k = 0 leaves the destination. Red and blue
// share one 32-bit multiply (each lane stays below 2^16), green another;
// the loop has no branches, so the compiler vectorises it, in 256-bit
// registers where the processor has them.
__attribute__((target_clones("avx2", "default"))) void StampRowOpaque(uint32_t* __restrict d,
                                                                      const uint32_t* __restrict s,
                                                                      const uint8_t* __restrict sel,
                                                                      int n) {
    for (int i = 0; i < n; ++i) {
        const uint32_t source = s[i], destination = d[i], m = sel[i];
        const uint32_t ab = ((m + (m == 255 ? 1u : 0u)) * (source >> 24)) >> 8;
        const uint32_t k = ab + (ab == 255 ? 1u : 0u), ik = 256 - k;
        const uint32_t rb =
            (((destination & 0xFF00FFu) * ik + (source & 0xFF00FFu) * k) >> 8) & 0xFF00FFu;
        const uint32_t g = (((destination & 0xFF00u) * ik + (source & 0xFF00u) * k) >> 8) & 0xFF00u;
        d[i] = 0xFF000000u | rb | g;
    }
}

bool AllOpaque(const uint32_t* d, int n) {
    uint32_t all = 0xFF000000u;
    for (int i = 0; i < n; ++i)
        all &= d[i];
    return all >= 0xFF000000u;
}

// One row of plain stamping: the hot loop of every stroke.
void StampRow(uint32_t* d, const uint32_t* s, const uint8_t* sel, int n, bool keepAlpha) {
    if (!keepAlpha && AllOpaque(d, n)) {
        StampRowOpaque(d, s, sel, n);
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (sel[i] == 0 || (s[i] >> 24) == 0)
            continue;
        d[i] = StampPixel(d[i], s[i], sel[i], keepAlpha);
    }
}

} // namespace

void StampColorDab(const uint32_t* dab, const CPixelBlock& block, const RECT& dabRect,
                   bool keepAlpha) {
    const CClip c = ClipDab(block, dabRect);
    if (c.empty)
        return;
    const int n = c.x1 - c.x0;
    // A block without a selection is wholly selected.
    std::vector<uint8_t> everything;
    if (!block.selection)
        everything.assign(size_t(n), 255);
    for (int y = c.y0; y < c.y1; ++y) {
        const size_t blockIndex = size_t(y) * size_t(block.width) + size_t(c.x0);
        const uint32_t* s =
            dab + size_t(y - dabRect.top) * size_t(c.dabWidth) + size_t(c.x0 - dabRect.left);
        const uint8_t* sel = block.selection ? block.selection + blockIndex : everything.data();
        StampRow(block.pixels + blockIndex, s, sel, n, keepAlpha);
    }
}

void StampWetColorDab(const uint32_t* dab, const CPixelBlock& block, const RECT& dabRect,
                      bool keepAlpha, bool first, COilCell* wet) {
    if (!wet) {
        StampColorDab(dab, block, dabRect, keepAlpha);
        return;
    }
    const int dabHeight = dabRect.bottom - dabRect.top;
    const int dabWidth = dabRect.right - dabRect.left;
    if (first && dabWidth > 0 && dabHeight > 0)
        std::fill_n(wet, size_t(dabWidth) * size_t(dabHeight), COilCell{});
    const CClip c = ClipDab(block, dabRect);
    if (c.empty)
        return;
    for (int y = c.y0; y < c.y1; ++y) {
        for (int x = c.x0; x < c.x1; ++x) {
            const size_t b = size_t(y) * size_t(block.width) + size_t(x);
            const uint8_t sel = block.selection ? block.selection[b] : 255;
            if (sel == 0)
                continue;
            const size_t k = size_t(y - dabRect.top) * size_t(dabWidth) + size_t(x - dabRect.left);
            COilCell& cell = wet[k];
            if (first || !cell.loaded) {
                cell.colour = block.pixels[b];
                cell.loaded = 1;
            } else {
                LerpColor(cell.colour, block.pixels[b], cell.colour, 0.5f);
            }
            if (first || (dab[k] >> 24) == 0)
                continue;
            block.pixels[b] = StampPixel(block.pixels[b], dab[k], sel, keepAlpha);
        }
    }
}
