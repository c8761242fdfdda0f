// Matting: cutting an object out of the background of a picture. Two closed
// outlines are drawn over it: the inner one lies wholly inside the object
// (sure foreground), the outer one encloses the object with some background
// (outside it: sure background). Every pixel of the band between them gets a
// matte value from the colours of the nearest sure foreground and sure
// background, and the pixel's alpha is multiplied by it. Colours stay.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

class CArgbImage;
class CPainterObject;

// Radius, in pixels, of the window around the nearest outline point whose
// known pixels give the foreground or background colour.
constexpr int kMattingSampleRadius = 10;

// Called at the start of every row with the row and the row count, and once
// more with 0 when every row is done.
using MattingProgress = std::function<void(int row, int rows)>;

// The nearest points of a closed outline (segment i runs from point i - 1
// to point i, segment 0 from the last point to the first), found through a
// grid of the segments rather than by trying every segment. Zero-length
// segments are left out; of equally near segments the first wins, so the
// answer is the one a search over every segment in order gives.
class COutlineIndex {
public:
    explicit COutlineIndex(const std::vector<POINT>& outline);

    // False for an outline without a usable segment (the point is then
    // (0, 0)).
    bool Nearest(const CFPoint& p, CFPoint& nearest) const;
    // The same answer by trying every segment: the reference of the tests
    // and the benchmark.
    bool NearestBySearch(const CFPoint& p, CFPoint& nearest) const;

private:
    void Visit(int cx, int cy, const CFPoint& p, float& best, int& bestIndex,
               CFPoint& nearest) const;

    std::vector<CFPoint> m_from;
    std::vector<CFPoint> m_to;
    float m_left = 0;
    float m_top = 0;
    float m_cell = 1;
    int m_columns = 0;
    int m_rows = 0;
    // Per cell, the segments whose bounds touch it, in segment order.
    std::vector<uint32_t> m_cellStart;
    std::vector<uint32_t> m_cellSegments;
};

// The coverage of a closed polygon over a width x height grid: 1 on every
// pixel whose centre lies inside by the even-odd rule and on every pixel
// the 1-pixel outline passes through, else 0.
std::vector<uint8_t> RasterizeOutlineMask(const std::vector<POINT>& outline, int width, int height);

// r, g, b become their chromaticity (divided by their sum when it is above
// 0.001); returns 0.114 r + 0.588 g + 0.298 b of the result.
float ChromaLuminance(float& r, float& g, float& b);

// Rewrites the alpha of every pixel of the block by its matte. Outline
// points are block pixels ((0, 0) the top-left pixel) and may lie outside
// the block. Inside the inner outline the alpha stays, outside the outer
// one it becomes 0; in between it is scaled by the estimated matte.
void ComputeMatting(const std::vector<POINT>& inner, const std::vector<POINT>& outer,
                    CArgbImage& block, const MattingProgress& progress = {});

// The outlines in canvas coordinates, mapped into the Painter's block
// pixels (truncated toward zero); the figure's texture is marked for a new
// upload. The caller records the change for undo. False when the Painter
// has no pixels.
bool ApplyMatting(CPainterObject& painter, const std::vector<CFPoint>& inner,
                  const std::vector<CFPoint>& outer, const MattingProgress& progress = {});
