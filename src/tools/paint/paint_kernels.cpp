/*
 * Pixel routines for the fill, eraser, spray and retouch brushes, working in place on a block of
 * 32-bit ARGB pixels with an optional selection of one byte per pixel. The dab functions clip a
 * mask to the block and change the pixels under it, weighted by selection and mask. EraseStroke
 * and RetouchStrokeWalk turn a pointer segment into dab positions. What must outlast one call,
 * such as the colours a daub carries or the points left since the last dab, lives in
 * CRetouchStroke, while CSprayPattern keeps its shuffled cells between ticks.
 */
#include "tools/paint/paint_kernels.h"

#include "foundation/raster/blend_over.h"
#include "foundation/raster/colour.h"
#include "paint/line_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A block without a selection counts as fully selected, so callers need no separate case for it.
uint8_t SelectionAt(const CPixelBlock& block, size_t index) {
    return block.selection ? block.selection[index] : 255;
}

int Channel(uint32_t c, int shift) {
    return int((c >> shift) & 0xFF);
}

// The part of r inside the block; false when nothing is left.
bool ClipToBlock(const CPixelBlock& block, RECT& r) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, block.width);
    r.bottom = std::min(r.bottom, block.height);
    return r.left < r.right && r.top < r.bottom;
}

// Source over destination with a colour channel mix only: the alpha of the
// destination stays (the "transparent areas stay transparent" modes).
uint32_t BlendKeepAlpha(uint32_t destination, uint32_t source) {
    return (BlendPixelOver(source, destination) & 0x00FFFFFFu) | (destination & 0xFF000000u);
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & 0x00FFFFFFu) | (alpha << 24);
}

} // namespace

// The largest difference over the four channels, alpha included: 0xFF102030 against 0xFF142035
// differs by 4, 0 and 5 in colour and 0 in alpha, which gives 5.
int ColorDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8)
        d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
    return d;
}

// Fills by horizontal spans: a seed is popped, widened left and right as far as the colour allows,
// filled, and the rows above and below are searched for new seeds. Colours are compared with the
// start pixel as it was before the fill, not with neighbours, so a slow gradient does not carry
// the fill past the tolerance. A start outside the block returns an empty rectangle.
RECT FloodFill(const CPixelBlock& block, int x, int y, uint32_t colour, int tolerance) {
    const int w = block.width, h = block.height;
    RECT reached{0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= w || y >= h)
        return reached;
    uint32_t* pixels = block.pixels;
    const uint32_t reference = pixels[size_t(y) * size_t(w) + size_t(x)];
    std::vector<uint8_t> visited(size_t(w) * size_t(h), 0);
    // Only unvisited pixels are tested, and only visited ones change, so
    // the block itself holds the colours the fill compares.
    auto open = [&](int px, int py) {
        const size_t i = size_t(py) * size_t(w) + size_t(px);
        return !visited[i] && ColorDistance(pixels[i], reference) <= tolerance;
    };
    auto fill = [&](int px, int py) {
        const size_t i = size_t(py) * size_t(w) + size_t(px);
        // Marked before the selection is looked at, so the fill passes through unselected pixels
        // without changing them, and the returned rectangle covers them too.
        visited[i] = 1;
        const uint32_t s = SelectionAt(block, i);
        if (s == 0)
            return;
        // A fully selected pixel is replaced outright, alpha included. A partly selected one is
        // blended: with a selection of 128 and an opaque colour the alpha laid over it is 128 *
        // 255 >> 8 = 127.
        if (s == 255)
            pixels[i] = colour;
        else
            pixels[i] = BlendPixelOver(WithAlpha(colour, (s * (colour >> 24)) >> 8), pixels[i]);
    };
    reached = RECT{x, y, x + 1, y + 1};
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // The same pixel can be seeded from the row above and from the row below before either
        // seed is popped; the later one is dropped here.
        if (visited[size_t(sy) * size_t(w) + size_t(sx)])
            continue;
        int left = sx, right = sx;
        while (left > 0 && open(left - 1, sy))
            --left;
        while (right + 1 < w && open(right + 1, sy))
            ++right;
        for (int i = left; i <= right; ++i)
            fill(i, sy);
        reached.left = std::min(reached.left, int32_t(left));
        reached.right = std::max(reached.right, int32_t(right + 1));
        reached.top = std::min(reached.top, int32_t(sy));
        reached.bottom = std::max(reached.bottom, int32_t(sy + 1));
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            for (int i = left; i <= right; ++i) {
                if (!open(i, ny))
                    continue;
                // One seed per unbroken run is enough, because the seed widens to the whole run
                // when popped, even beyond this span's ends.
                while (i + 1 <= right && open(i + 1, ny))
                    ++i;
                seeds.emplace_back(i, ny);
            }
        }
    }
    return reached;
}

// The mask is placed by its own left and top offsets from p, unlike the retouch dabs, which centre
// it through MaskRectAt. Mask bytes are inverted here: 255 leaves a pixel alone and 0 erases it
// fully. A mask byte of 55 has strength 200, and under a selection of 128 that becomes (200 * 128
// + 127) / 255 = 100.
void EraseDab(const CPixelBlock& block, const POINT& p, const CByteMask& mask) {
    if (!mask.HasData())
        return;
    RECT r{p.x + mask.left, p.y + mask.top, p.x + mask.left + mask.width,
           p.y + mask.top + mask.height};
    // The unclipped rectangle is kept because mask rows and columns count from it, even when the
    // dab hangs over the block's edge.
    const RECT dab = r;
    if (!ClipToBlock(block, r))
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* m = mask.Data() + size_t(y - dab.top) * size_t(mask.width);
        for (int x = r.left; x < r.right; ++x) {
            const size_t i = size_t(y) * size_t(block.width) + size_t(x);
            const uint32_t s = SelectionAt(block, i);
            if (s == 0)
                continue;
            // How strongly this dab erases the pixel: the tip's strength
            // (255 - mask) weighted by the selection. Outside the tip it is
            // 0 and the pixel keeps its alpha exactly.
            const uint32_t strength =
                s == 255 ? 255u - m[x - dab.left] : ((255u - m[x - dab.left]) * s + 127) / 255;
            if (strength == 0)
                continue;
            const uint32_t factor = 255 - strength;
            const uint32_t alpha = (factor * (block.pixels[i] >> 24)) >> 8;
            // A pixel whose alpha reaches 0 is cleared completely, so no colour stays behind in a
            // transparent pixel.
            block.pixels[i] = alpha == 0 ? 0 : WithAlpha(block.pixels[i], alpha);
        }
    }
}

void EraseStroke(const CPixelBlock& block, CPaintBrush& brush, const POINT& s, const POINT& e,
                 bool first, const float pressures[2]) {
    std::vector<POINT> points;
    // Only the first segment adds its start explicitly; a later one starts where the stroke has
    // already been.
    if (first)
        points.push_back(s);
    WalkLinePixels(s, e, points);
    const float length = std::hypot(float(e.x - s.x), float(e.y - s.y));
    for (const POINT& p : points) {
        // Pressure runs linearly along the segment: 4 pixels into a length of 10, pressures 0.5
        // and 1.0 give 0.6 * 0.5 + 0.4 * 1.0 = 0.7. A segment of no length uses the first pressure
        // and avoids a division by zero.
        const float f = length > 0 ? std::hypot(float(p.x - s.x), float(p.y - s.y)) / length : 0.0f;
        // The scaling comes before the mask is fetched, so each dab uses the mask for its own
        // pressure.
        brush.ScaleEraseMaskForPressure((1 - f) * pressures[0] + f * pressures[1]);
        if (const CByteMask* mask = brush.GetEraseMask())
            EraseDab(block, p, *mask);
    }
}

void CSprayPattern::Build(int n, CRandomGenerator& random) {
    m_size = std::max(n, 1);
    m_cells.resize(size_t(m_size) * size_t(m_size));
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i] = int(i);
    // A Fisher-Yates shuffle: each cell index stays in the list exactly once, in random order.
    for (size_t i = m_cells.size(); i > 1; --i)
        std::swap(m_cells[i - 1], m_cells[size_t(random.Next()) % i]);
    m_cursor = 0;
}

// For a size of 10 and a degree of 25 this gives 25 of the 100 cells. A result below one selects
// the whole square instead, which also keeps the count usable as a divisor in Spray.
int CSprayPattern::CellsPerTick(int degree) const {
    const int count = int(float(m_size * m_size) * float(degree) * 0.01f);
    return count < 1 ? m_size * m_size : count;
}

int CSprayPattern::Spray(const CPixelBlock& block, int x, int y, int degree, uint32_t colour,
                         bool keepAlpha, CRandomGenerator& random) {
    if (m_cells.empty())
        return 0;
    const int n = m_size;
    // Dividing by -2 rounds toward zero, so a size of 5 starts 2 pixels before x and puts column 2
    // exactly on it.
    const int left = x + n / -2, top = y + n / -2;
    const int count = CellsPerTick(degree);
    // Squared radius for the round shape: a size of 5 gives 6, so the offset (2, 1) with 5 is
    // painted and the corner (2, 2) with 8 is not.
    const int r2 = n * n / 4;
    int painted = 0;
    for (int k = 0; k < count; ++k) {
        // A random jump of less than count, then one step after the read, picks the next cell; the
        // cursor wraps at the end, so a cell can come up again within a tick.
        m_cursor = (m_cursor + size_t(random.Next() % count)) % m_cells.size();
        const int u = m_cells[m_cursor];
        const int column = u % n, row = u / n;
        const int dx = column - n / 2, dy = row - n / 2;
        const int px = left + column, py = top + row;
        m_cursor = (m_cursor + 1) % m_cells.size();
        // A cell outside the circle or the block still uses up one of the tick's tries, so the
        // painted total can be smaller than count.
        if (dx * dx + dy * dy > r2 || px < 0 || py < 0 || px >= block.width || py >= block.height)
            continue;
        const size_t i = size_t(py) * size_t(block.width) + size_t(px);
        const uint32_t s = SelectionAt(block, i);
        if (s == 0)
            continue;
        uint32_t& pixel = block.pixels[i];
        if (keepAlpha) {
            // Fully transparent pixels are passed over when alpha is kept, and they do not count
            // as painted.
            if ((pixel >> 24) == 0)
                continue;
            pixel = BlendKeepAlpha(pixel, colour);
        } else {
            // The selection's share of the colour is laid over the pixel, so
            // a partly selected pixel is never made more transparent.
            const uint32_t a = s == 255 ? colour >> 24 : (s * (colour >> 24)) >> 8;
            pixel = BlendPixelOver(WithAlpha(colour, a), pixel);
        }
        ++painted;
    }
    m_cursor = 0;
    return painted;
}

// Clearing the loaded flags makes each mask cell take its colour from the canvas the next time it
// is used.
void CRetouchStroke::ResetDaub(size_t n) {
    carried.assign(n, 0);
    loaded.assign(n, 0);
}

// A width of 5 at x = 10 covers 8 to 12; a width of 4 covers 8 to 11, with the point just right of
// the middle.
RECT MaskRectAt(const CByteMask& mask, const POINT& p) {
    const int32_t left = p.x + mask.width / -2, top = p.y + mask.height / -2;
    return RECT{left, top, left + mask.width, top + mask.height};
}

namespace {

// Calls visit(index, x, y, k, s, m) for every block pixel under the mask
// centred on p: its index, its position, the index k of its mask byte,
// its selection byte s and mask byte m.
template <typename Visit>
void ForEachMaskPixel(const CPixelBlock& block, const CByteMask& mask, const POINT& p,
                      Visit visit) {
    if (!mask.HasData())
        return;
    const RECT dab = MaskRectAt(mask, p);
    RECT r = dab;
    if (!ClipToBlock(block, r))
        return;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const size_t i = size_t(y) * size_t(block.width) + size_t(x);
            // Counted from the unclipped rectangle, so a dab cut by the block's edge still reads
            // the mask bytes that belong to its visible part.
            const size_t k = size_t(y - dab.top) * size_t(mask.width) + size_t(x - dab.left);
            visit(i, x, y, k, uint32_t(SelectionAt(block, i)), uint32_t(mask.Data()[k]));
        }
    }
}

} // namespace

// Averages each pixel with its four neighbours. The rows above and below come from the snapshot,
// while the pixel itself and its left and right neighbours come from the live block, so the left
// one may already be blurred by this dab. A snapshot of another size than the block does nothing.
void BlurDab(const CPixelBlock& block, const CArgbImage& snapshot, const CByteMask& mask,
             const POINT& p) {
    if (!mask.HasData() || snapshot.Width() != block.width || snapshot.Height() != block.height)
        return;
    const RECT dab = MaskRectAt(mask, p);
    RECT r = dab;
    if (!ClipToBlock(block, r))
        return;
    // The rectangle shrinks by one on each side so that the neighbour reads stay inside the block
    // and the snapshot.
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    const int W = r.right - r.left;
    const int w = block.width;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* above = snapshot.Row(y - 1);
        const uint32_t* below = snapshot.Row(y + 1);
        for (int x = r.left; x < r.right; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const uint32_t s = SelectionAt(block, i);
            if (s == 0)
                continue;
            const uint32_t m =
                mask.Data()[size_t(y - dab.top) * size_t(mask.width) + size_t(x - dab.left)];
            const uint32_t remembered = block.pixels[i];
            if (m != 0) {
                // The weight of the pixel itself against 1 for each neighbour. With W at 20, a
                // mask byte of 255 gives 23 and a divisor of 27, while 51 gives 7 and a divisor of
                // 11, which blurs more.
                const int B = int(m) * W / 255 + 3;
                const uint32_t c = block.pixels[i], right = block.pixels[i + 1],
                               left = block.pixels[i - 1];
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int v =
                        (B * Channel(c, shift) + Channel(right, shift) + Channel(left, shift) +
                         Channel(above[x], shift) + Channel(below[x], shift)) /
                        (B + 4);
                    out |= uint32_t(v) << shift;
                }
                block.pixels[i] = out;
            }
            // Mixes the result back with the colour from before the dab: at a selection of 51, an
            // old 100 and a new 200 give (204 * 100 + 51 * 200) / 255 = 120.
            if (s != 255) {
                uint32_t out = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const int v = (int(255 - s) * Channel(remembered, shift) +
                                   int(s) * Channel(block.pixels[i], shift)) /
                                  255;
                    out |= uint32_t(v) << shift;
                }
                block.pixels[i] = out;
            }
        }
    }
}

void DaubDab(const CPixelBlock& block, const CByteMask& mask, const POINT& p, float degree,
             bool pickUp, CRetouchStroke& stroke) {
    // Carried colours are stored per mask byte, so a mask of another size makes them meaningless
    // and the stroke starts loading afresh.
    if (stroke.carried.size() != mask.ByteCount())
        stroke.ResetDaub(mask.ByteCount());
    ForEachMaskPixel(block, mask, p, [&](size_t i, int, int, size_t k, uint32_t s, uint32_t m) {
        uint32_t& canvas = block.pixels[i];
        const uint32_t remembered = canvas;
        uint32_t& carried = stroke.carried[k];
        // A cell not yet loaded, for example one that lay outside the block on the first dab,
        // takes the canvas colour instead of mixing with an empty one.
        if (pickUp || !stroke.loaded[k]) {
            carried = canvas;
            stroke.loaded[k] = 1;
        } else if (degree == 0.5f) {
            AverageArgb(carried, canvas, carried);
        } else {
            LerpColor(carried, canvas, carried, 1.0f - degree);
        }
        // The carried colour was updated above from the untouched canvas, also where selection or
        // mask is 0; only the write to the canvas depends on them.
        if (s != 0 && m != 0) {
            if (m == 255)
                canvas = carried;
            else
                LerpColor(canvas, carried, canvas, float(m) / 255.0f);
        }
        if (s != 255)
            LerpColor(remembered, canvas, canvas, float(s) / 255.0f);
    });
}

void ToneTableDab(const CPixelBlock& block, const CByteMask& mask, const POINT& p,
                  const std::array<int, 256>& table, int mode) {
    (void)mode; // both modes move each channel toward its table value
    ForEachMaskPixel(block, mask, p, [&](size_t i, int, int, size_t, uint32_t s, uint32_t m) {
        // The mask only decides whether a pixel is touched, not how strongly; the strength comes
        // from the selection.
        if (s == 0 || m == 0)
            return;
        uint32_t pixel = block.pixels[i];
        for (int shift = 0; shift < 24; shift += 8) {
            const int c = Channel(pixel, shift);
            const int t = std::clamp(table[size_t(c)], 0, 255);
            // With c at 100, a table value of 160 and a selection of 128, the channel moves by 60
            // * 128 / 255 = 30 to 130. Alpha lies outside the loop and stays.
            const int v = s == 255 ? t : std::clamp(c + (t - c) * int(s) / 255, 0, 255);
            pixel = (pixel & ~(0xFFu << shift)) | (uint32_t(v) << shift);
        }
        block.pixels[i] = pixel;
    });
}

void TextureDab(const CPixelBlock& block, const CArgbImage& texture, const CByteMask& mask,
                const POINT& p) {
    const int tw = texture.Width(), th = texture.Height();
    // Leaves before the tiling below, whose remainders would divide by zero for an empty texture.
    if (tw <= 0 || th <= 0 || !texture.HasPixels())
        return;
    ForEachMaskPixel(block, mask, p, [&](size_t i, int x, int y, size_t, uint32_t s, uint32_t m) {
        if (s == 0 || m == 0)
            return;
        // Tiled from the block's origin: a canvas spot always gets the same
        // texture pixel.
        const uint32_t t = texture.Row(y % th)[x % tw];
        uint32_t a = t >> 24;
        // Mask and selection scale the texture's alpha in turn: 255 with both at 128 becomes 127,
        // then 63. The tests for 255 keep full strength exact, as the shift would turn 255 into
        // 254.
        if (m != 255)
            a = (m * a) >> 8;
        if (s != 255)
            a = (s * a) >> 8;
        block.pixels[i] = BlendPixelOver(WithAlpha(t, a), block.pixels[i]);
    });
}

void SaturationDab(const CPixelBlock& block, const CByteMask& mask, const POINT& p, float q,
                   bool raise) {
    ForEachMaskPixel(block, mask, p, [&](size_t i, int, int, size_t, uint32_t s, uint32_t m) {
        // Joins mask and selection into one strength, 128 and 128 giving 64; when either is 255
        // the other is used unchanged.
        const uint32_t u = m == 255 ? s : s == 255 ? m : (s * m) >> 8;
        if (u == 0)
            return;
        const uint32_t pixel = block.pixels[i];
        float h, sat, v;
        RgbToHsv(float(Channel(pixel, 16)) / 255.0f, float(Channel(pixel, 8)) / 255.0f,
                 float(Channel(pixel, 0)) / 255.0f, h, sat, v);
        // q counts by half, so 0.4 moves the saturation by 0.2, held between 0 and 1. Partial
        // strength then takes only its share of that move.
        float changed = std::clamp(raise ? sat + q * 0.5f : sat - q * 0.5f, 0.0f, 1.0f);
        if (u != 255)
            changed = sat + (changed - sat) * float(u) / 255.0f;
        float rr, gg, bb;
        HsvToRgb(h, changed, v, rr, gg, bb);
        auto byte = [](float c) { return uint32_t(std::clamp(int(c * 255.0f), 0, 255)); };
        block.pixels[i] = (pixel & 0xFF000000u) | (byte(rr) << 16) | (byte(gg) << 8) | byte(bb);
    });
}

// Spaces dabs evenly across segments. Points since the last dab are carried in the stroke, and the
// new segment's points are added behind them. With a spacing of 4 and 11 points, dabs fall on
// indices 4 and 8; points 8 to 10 stay, so the next dab comes at the second point added by the
// next walk.
void RetouchStrokeWalk(CPaintBrush& brush, const POINT& s, const POINT& e, bool first,
                       CRetouchStroke& stroke,
                       const std::function<void(const POINT&, bool pickUp)>& dab) {
    std::vector<POINT> points = std::move(stroke.leftover);
    stroke.leftover.clear();
    WalkLinePixels(s, e, points);
    if (first)
        dab(s, true);
    // At least 1, since a step of 0 would keep the loop below from ending.
    const size_t k = std::max<size_t>(size_t(brush.GetSpacing(1.0f)), 1);
    size_t i = k;
    // The size is no valid index, so it stands for no dab made yet.
    size_t last = points.size();
    for (; i < points.size(); i += k) {
        dab(points[i], false);
        last = i;
    }
    // No dab in this walk: every point waits for the next segment.
    if (last == points.size())
        last = 0;
    // The last dabbed point stays at the front, as index 0 from which the next spacing is counted.
    points.erase(points.begin(), points.begin() + std::ptrdiff_t(last));
    stroke.leftover = std::move(points);
}
