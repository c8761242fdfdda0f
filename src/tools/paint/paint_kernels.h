// The pixel kernels of the paint tools that do not lay brush dabs: the
// flood fill, the eraser's dab and stroke, the spray dab, and the retouch
// dabs (blur, daub, tone table, texture, saturation) with the stroke walk
// they share. Each works on a pixel block with its selection bytes
// (CPixelBlock); positions are block pixels.
#pragma once

#include "foundation/io/random_generator.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/byte_mask.h"
#include "paint/paint_brush.h"
#include "paint/pixel_blend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The largest per-channel difference, alpha included.
int ColorDistance(uint32_t a, uint32_t b);

// A 4-connected scan-line fill from (x, y) of every pixel within tolerance
// of the clicked pixel. Reached pixels are marked in a visited map, so the
// fill passes pixels that already have the fill colour, and spreads
// through unselected pixels without changing them. A partly selected pixel
// gets the colour laid over it at the selection's share of its alpha.
// Returns the rectangle of the pixels reached (empty when none).
RECT FloodFill(const CPixelBlock& block, int x, int y, uint32_t colour, int tolerance);

// One eraser dab: the mask (0 at the tip's centre, 255 outside the tip,
// its origin relative to the dab point) lowers the alpha of the selected
// pixels under it. A pixel the tip does not reach keeps its alpha, and a
// pixel whose alpha reaches 0 is cleared entirely.
void EraseDab(const CPixelBlock& block, const POINT& p, const CByteMask& mask);
// Erases every pixel step from s up to e (s itself too when first), each
// dab with the erase mask at the pressure interpolated along the segment.
void EraseStroke(const CPixelBlock& block, CPaintBrush& brush, const POINT& s, const POINT& e,
                 bool first, const float pressures[2]);

// The spray tool's cell order: a shuffled permutation of the n x n cells of
// its square, and the cursor walking it.
class CSprayPattern {
public:
    // The cells 0..n*n-1 shuffled with the generator.
    void Build(int n, CRandomGenerator& random);
    int Size() const { return m_size; }
    // The cells tried per tick for a density in percent: n x n x degree /
    // 100, all of them when that is below 1.
    int CellsPerTick(int degree) const;
    // One tick of spray centred on (x, y): tries CellsPerTick cells,
    // painting those inside the disc of diameter n, the block and the
    // selection. Returns the number of pixels painted.
    int Spray(const CPixelBlock& block, int x, int y, int degree, uint32_t colour, bool keepAlpha,
              CRandomGenerator& random);

private:
    int m_size = 0;
    std::vector<int> m_cells;
    size_t m_cursor = 0;
};
// The spray timer's period for a density in percent.
inline int SprayPeriodMs(int degree) {
    return 130 - degree;
}

// What one retouch stroke carries between its segments: the pixels walked
// since the last dab and the daub kernel's carried colours (one per brush
// mask pixel). Owned by the stroke, so strokes never share them.
struct CRetouchStroke {
    std::vector<POINT> leftover;
    std::vector<uint32_t> carried;
    std::vector<uint8_t> loaded;
    // Sizes and clears the daub buffers for a mask of n bytes.
    void ResetDaub(size_t n);
};

// The dab rectangle of a brush mask centred on p, in block pixels.
RECT MaskRectAt(const CByteMask& mask, const POINT& p);

// Softens the pixels under the mask; above and below come from snapshot
// (the block as it was when the stroke began). The outermost pixels of the
// block are never changed.
void BlurDab(const CPixelBlock& block, const CArgbImage& snapshot, const CByteMask& mask,
             const POINT& p);
// Smears the carried colours of the stroke into the pixels; pickUp only
// loads them. degree 0..1: how far the colour is carried.
void DaubDab(const CPixelBlock& block, const CByteMask& mask, const POINT& p, float degree,
             bool pickUp, CRetouchStroke& stroke);
// Maps blue, green and red through the table where the mask is non-zero,
// partly selected pixels part of the way (mode 1 moves toward the table
// value, mode 0 darkens by the difference; both stay in 0..255).
void ToneTableDab(const CPixelBlock& block, const CByteMask& mask, const POINT& p,
                  const std::array<int, 256>& table, int mode);
// Lays the texture (tiled from the block's origin) over the pixels through
// the mask and the selection. An empty texture paints nothing.
void TextureDab(const CPixelBlock& block, const CArgbImage& texture, const CByteMask& mask,
                const POINT& p);
// Raises or lowers the saturation by q / 2, weighted by mask and selection.
void SaturationDab(const CPixelBlock& block, const CByteMask& mask, const POINT& p, float q,
                   bool raise);

// The walk of every retouch stroke from s up to e on pixel steps of the
// brush's spacing: dab(point, pickUp) at s when first (pickUp set), then at
// every spacing step, carrying the leftover pixels to the next segment.
void RetouchStrokeWalk(CPaintBrush& brush, const POINT& s, const POINT& e, bool first,
                       CRetouchStroke& stroke,
                       const std::function<void(const POINT&, bool pickUp)>& dab);
