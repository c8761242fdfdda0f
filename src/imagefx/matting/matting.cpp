/*
 * Turns two outlines drawn on the canvas into a new alpha channel for a painter's pixel block.
 * ApplyMatting takes the outlines back through the figure's transform into block pixels and hands
 * them to ComputeMatting. That function rasterises each outline to a mask and indexes its
 * segments, then for a pixel between them finds the nearest point on each outline, averages the
 * known colours around both points and lets BandAlpha weigh the pixel's colour against the two.
 * The mattes are gathered in a buffer of their own and multiplied into the alpha only after the
 * last row.
 */
#include "imagefx/matting/matting.h"

#include "figures/kinds/painter_object.h"
#include "foundation/raster/argb_image.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Outline points further out than this are held here: far enough that every
// such point lies well outside any block, near enough that sums of them stay
// exact in doubles.
constexpr float kFarCoordinate = 1.0e7f;

// Channels run 0..255 as read from pixels; once ChromaLuminance has been over them they are shares
// of their sum.
struct CColour {
    float r = 0, g = 0, b = 0;
};

// The ends of the segment in double, clipped to the band [lo, hi] of the
// major axis; false when nothing of it lies in [lo, hi] on both axes.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double width, double height) {
    // t0..t1 is the part of the segment still inside, cut by the four edges in turn. The box runs
    // from -1 to width and -1 to height. The extra pixel matters because DrawLine rounds: a line
    // at y = -0.4 still lands on row 0 and must not be cut away.
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 + 1, width - x0, y0 + 1, height - y0};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this edge, so there is no crossing to divide for: it is
        // either wholly outside or not limited by this edge.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        // A negative p means the segment enters through this edge, which raises the start; a
        // positive one means it leaves, which lowers the end.
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1)
        return false;
    const double ax = x0, ay = y0;
    x0 = ax + t0 * dx;
    y0 = ay + t0 * dy;
    x1 = ax + t1 * dx;
    y1 = ay + t1 * dy;
    return true;
}

// The 1-pixel line from a to b, the part inside the grid.
void DrawLine(std::vector<uint8_t>& mask, int width, int height, const POINT& a, const POINT& b) {
    // Steps one pixel at a time along the longer axis and rounds the other, so the line has no
    // gaps. Clipping only limits the range of steps, which keeps the loop short for points held at
    // kFarCoordinate.
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const double major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
    const double majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (!ClipSegment(x0, y0, x1, y1, width, height))
        return;
    double from = xMajor ? x0 : y0, to = xMajor ? x1 : y1;
    if (from > to)
        std::swap(from, to);
    // majorDelta is 0 only when both ends are the same point; slope 0 then draws that single
    // pixel.
    const double slope = majorDelta != 0 ? minorDelta / majorDelta : 0;
    for (double k = std::ceil(from - 1e-9); k <= to + 1e-9; k += 1) {
        // Measured from the unclipped start, not from the clipped end, so the clipped line marks
        // the same pixels the whole line would.
        const double minor = std::floor(minor0 + (k - major0) * slope + 0.5);
        const double x = xMajor ? k : minor, y = xMajor ? minor : k;
        // Still needed after clipping, since the clip box is wider than the grid and rounding can
        // step over its edge.
        if (x >= 0 && x < width && y >= 0 && y < height)
            mask[size_t(y) * size_t(width) + size_t(x)] = 1;
    }
}

// The weighted mean colour of the known pixels of the window around the
// nearest outline point q; pure green when the window holds none.
CColour EstimateKnownColor(const uint32_t* pixels, int width, const RECT& window,
                           const std::vector<uint8_t>& known, uint8_t key, const CFPoint& q) {
    // The weight exp(-(dx² + dy²) / 200) is split into one factor per column and one per row, so
    // exp runs once per column and row instead of once per pixel. SampleWindow gives spans of
    // about 2 * rad pixels, which the arrays of 2 * rad + 2 hold; a wider window would overrun
    // them.
    constexpr int rad = kMattingSampleRadius;
    constexpr float radius2 = float(rad * rad);
    float ex[2 * rad + 2], ey[2 * rad + 2], dx2[2 * rad + 2], dy2[2 * rad + 2];
    const int columns = window.right - window.left, rows = window.bottom - window.top;
    for (int i = 0; i < columns; ++i) {
        const float d = float(window.left + i) - q.x;
        dx2[i] = d * d;
        ex[i] = std::exp(-dx2[i] / (2 * radius2));
    }
    for (int j = 0; j < rows; ++j) {
        const float d = float(window.top + j) - q.y;
        dy2[j] = d * d;
        ey[j] = std::exp(-dy2[j] / (2 * radius2));
    }
    float sr = 0, sg = 0, sb = 0, sw = 0;
    for (int j = 0; j < rows; ++j) {
        const size_t row = size_t(window.top + j) * size_t(width);
        for (int i = 0; i < columns; ++i) {
            const size_t at = row + size_t(window.left + i);
            // The window is square but the samples form a disc. key picks which mask value counts
            // as known: 1 for the inner mask, 0 for the outer one.
            if (known[at] != key || dx2[i] + dy2[j] > radius2)
                continue;
            const float w = ex[i] * ey[j];
            const uint32_t c = pixels[at];
            sr += w * float((c >> 16) & 0xff);
            sg += w * float((c >> 8) & 0xff);
            sb += w * float(c & 0xff);
            sw += w;
        }
    }
    // The Gaussian's constant factor, 1 / sqrt(2 pi), cancels in the mean.
    if (sw > 0)
        return CColour{sr / sw, sg / sw, sb / sw};
    return CColour{0, 255, 0};
}

// The sampling window around q (right and bottom exclusive), clipped to
// the block; false when less than a pixel of it is left.
bool SampleWindow(const CFPoint& q, int width, int height, RECT& window) {
    // The clamp comes before the conversion because a float beyond int's range has no defined int
    // value. An outline point a little outside the block still gives a window: q.x = -9 leaves
    // column 0, while q.x = -10 makes right 0 and the result false.
    constexpr float rad = float(kMattingSampleRadius);
    const auto edge = [](float v) {
        return int32_t(std::clamp(v, -kFarCoordinate, kFarCoordinate));
    };
    window.left = std::max(0, edge(q.x - rad + 0.5f));
    window.top = std::max(0, edge(q.y - rad + 0.5f));
    window.right = std::min(width, edge(q.x + rad + 0.5f));
    window.bottom = std::min(height, edge(q.y + rad + 0.5f));
    return window.right - window.left >= 1 && window.bottom - window.top >= 1;
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

// The matte of a pixel of the band from its colour and the estimated
// foreground and background colours, all three unnormalised.
float BandAlpha(CColour c, CColour f, CColour b) {
    // The colours are by-value copies that ChromaLuminance normalises in place, so everything
    // below works on chromaticity, not brightness. These three calls must therefore come before
    // the differences.
    const float lumC = ChromaLuminance(c.r, c.g, c.b);
    const float lumF = ChromaLuminance(f.r, f.g, f.b);
    const float lumB = ChromaLuminance(b.r, b.g, b.b);
    const float fbR = f.r - b.r, fbG = f.g - b.g, fbB = f.b - b.b;
    float d = fbR * fbR + fbG * fbG + fbB * fbB;
    const float delta = std::sqrt(d);
    // Avoids dividing by 0 when both colours have the same chromaticity. delta was taken before
    // this and stays small, so the test further down still sees the case.
    if (d <= 1e-8f)
        d = 1;
    // First estimate: the pixel projected onto the line from background to foreground, 0 at the
    // background and 1 at the foreground.
    const float ap = Clamp01(((c.r - b.r) * fbR + (c.g - b.g) * fbG + (c.b - b.b) * fbB) / d);
    float al;
    const float num = lumC - lumB, den = lumF - lumB;
    if (den != 0)
        al = Clamp01(num / den);
    else
        al = num > 0 ? 1.0f : 0.0f; // +inf, -inf, and 0 / 0 all settle here
    const float hi = std::max(lumF, lumB);
    const float rho = hi > 0 ? std::min(lumF, lumB) / hi : 0;
    // The cubes of rho and delta are divisors below, so values near 0 leave here with the
    // luminance estimate alone. A black foreground or background has luminance 0 and takes this
    // way too.
    if (delta <= 0.0001f || rho <= 0.0001f)
        return al;
    // Blends the two estimates: the further apart the chromaticities, the more the projection
    // counts. With rho = 1, delta = 0.05 gives wp = 4 and wl = 4, an even mix; delta = 0.5 gives
    // about 1003 against 3, nearly all projection.
    const float rho3 = rho * rho * rho, delta3 = delta * delta * delta;
    const float wp = 3 * rho3 + 8000 * delta3;
    const float wl = 3 / rho3 + 0.000125f / delta3;
    return (wl * al + wp * ap) / (wl + wp);
}

} // namespace

// Lays a uniform grid over the outline's bounds and stores the cells' segment lists end to end in
// one array. An outline with no usable segment leaves the grid at 0 columns and rows, which
// Nearest must not search.
COutlineIndex::COutlineIndex(const std::vector<POINT>& outline) {
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        const POINT& a = outline[i == 0 ? n - 1 : i - 1];
        const POINT& b = outline[i];
        if (a.x == b.x && a.y == b.y)
            continue;
        m_from.push_back(CFPoint(float(a.x), float(a.y)));
        m_to.push_back(CFPoint(float(b.x), float(b.y)));
    }
    if (m_from.empty())
        return;
    float left = m_from[0].x, top = m_from[0].y, right = left, bottom = top;
    for (size_t i = 0; i < m_from.size(); ++i) {
        for (const CFPoint& p : {m_from[i], m_to[i]}) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
    }
    // About two segments a cell along the outline, and never more cells
    // than four per segment.
    const double w = double(right) - left, h = double(bottom) - top;
    const double segments = double(m_from.size());
    // A long flat outline has almost no area, so the first guess is far too fine and the loop
    // coarsens it. For 4 segments over 1000 x 0 the cell starts at 1, giving 1001 cells, and grows
    // to about 38.4, giving 27, within the limit of 32.
    double cell = std::max(1.0, std::sqrt(std::max(w * h, 1.0) / (segments * 2)));
    while ((std::floor(w / cell) + 1) * (std::floor(h / cell) + 1) > segments * 4 + 16)
        cell *= 1.5;
    m_left = left;
    m_top = top;
    m_cell = float(cell);
    m_columns = int(std::floor(w / cell)) + 1;
    m_rows = int(std::floor(h / cell)) + 1;
    const size_t cells = size_t(m_columns) * size_t(m_rows);
    std::vector<uint32_t> counts(cells + 1, 0);
    // Takes the segment's bounding box, so a diagonal one is also listed in cells it never
    // crosses; that costs time but misses nothing. The clamp catches the far edge, where m_cell,
    // rounded to float, could yield an index one past the grid. Both passes below must use the
    // same ranges.
    const auto cellRange = [&](size_t i, int& c0, int& c1, int& r0, int& r1) {
        const CFPoint& a = m_from[i];
        const CFPoint& b = m_to[i];
        c0 = std::clamp(int((std::min(a.x, b.x) - m_left) / m_cell), 0, m_columns - 1);
        c1 = std::clamp(int((std::max(a.x, b.x) - m_left) / m_cell), 0, m_columns - 1);
        r0 = std::clamp(int((std::min(a.y, b.y) - m_top) / m_cell), 0, m_rows - 1);
        r1 = std::clamp(int((std::max(a.y, b.y) - m_top) / m_cell), 0, m_rows - 1);
    };
    // Counts go one slot to the right, so after the running sum counts[c] is where cell c begins
    // and counts[cells] is the total.
    for (size_t i = 0; i < m_from.size(); ++i) {
        int c0, c1, r0, r1;
        cellRange(i, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                ++counts[size_t(r) * size_t(m_columns) + size_t(c) + 1];
    }
    for (size_t c = 1; c <= cells; ++c)
        counts[c] += counts[c - 1];
    // The starts are copied first because the next loop uses counts as write positions and
    // advances them.
    m_cellStart = counts;
    m_cellSegments.resize(counts[cells]);
    for (size_t i = 0; i < m_from.size(); ++i) {
        int c0, c1, r0, r1;
        cellRange(i, c0, c1, r0, r1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_cellSegments[counts[size_t(r) * size_t(m_columns) + size_t(c)]++] = uint32_t(i);
    }
}

// Improves best, bestIndex and nearest from one cell. A segment can turn up in several cells, and
// cells are not met in segment order, so ties are settled by the lower index. Nearest compares
// best with a length in pixels, so it must be a distance, not its square.
void COutlineIndex::Visit(int cx, int cy, const CFPoint& p, float& best, int& bestIndex,
                          CFPoint& nearest) const {
    const size_t cell = size_t(cy) * size_t(m_columns) + size_t(cx);
    for (uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
        const int i = int(m_cellSegments[k]);
        CFPoint on;
        const float d = NearestPointOnSegment(p, m_from[size_t(i)], m_to[size_t(i)], on);
        if (d < best || (d == best && i < bestIndex)) {
            best = d;
            bestIndex = i;
            nearest = on;
        }
    }
}

bool COutlineIndex::Nearest(const CFPoint& p, CFPoint& nearest) const {
    nearest = CFPoint(0, 0);
    if (m_from.empty())
        return false;
    // p may lie far outside the grid. Clamping keeps the int conversion in range and can only make
    // p seem closer to the grid, so the search never stops too early because of it.
    const double fx = std::floor((double(p.x) - m_left) / m_cell);
    const double fy = std::floor((double(p.y) - m_top) / m_cell);
    const double limit = double(m_columns + m_rows) + 2;
    const int cx = int(std::clamp(fx, -limit, limit));
    const int cy = int(std::clamp(fy, -limit, limit));
    // Rings of cells around p's cell; the first ring that touches the grid
    // is as far as p's Chebyshev distance from it.
    int ring = std::max({0, -cx, cx - (m_columns - 1), -cy, cy - (m_rows - 1)});
    float best = std::numeric_limits<float>::max();
    int bestIndex = -1;
    // Ring 0 can never satisfy the distance test, so the search looks at least one ring further
    // unless the grid is already covered. With cells of 10 pixels, ring 2 ends it once best is
    // just under 20.
    for (;; ++ring) {
        const int c0 = cx - ring, c1 = cx + ring, r0 = cy - ring, r1 = cy + ring;
        for (int r = std::max(r0, 0); r <= std::min(r1, m_rows - 1); ++r) {
            if (r == r0 || r == r1) {
                for (int c = std::max(c0, 0); c <= std::min(c1, m_columns - 1); ++c)
                    Visit(c, r, p, best, bestIndex, nearest);
            } else {
                // The cells between the two sides belong to smaller rings and are done. One bound
                // per side is enough because of the starting ring: it guarantees that c0 is at
                // most the last column and c1 at least 0.
                if (c0 >= 0)
                    Visit(c0, r, p, best, bestIndex, nearest);
                if (c1 < m_columns && c1 != c0)
                    Visit(c1, r, p, best, bestIndex, nearest);
            }
        }
        // Every cell not visited yet lies at least ring cells away; the
        // margin keeps a rounding of the distances from deciding.
        if (bestIndex >= 0 && double(best) < double(ring) * m_cell * (1 - 1e-5) - 1e-3)
            break;
        // The square now covers the whole grid, so every segment has been tried; this ends the
        // search when the distance test does not.
        if (c0 <= 0 && r0 <= 0 && c1 >= m_columns - 1 && r1 >= m_rows - 1)
            break;
    }
    return true;
}

bool COutlineIndex::NearestBySearch(const CFPoint& p, CFPoint& nearest) const {
    nearest = CFPoint(0, 0);
    float best = 1e9f;
    for (size_t i = 0; i < m_from.size(); ++i) {
        CFPoint on;
        const float d = NearestPointOnSegment(p, m_from[i], m_to[i], on);
        if (d < best) {
            best = d;
            nearest = on;
        }
    }
    return !m_from.empty();
}

std::vector<uint8_t> RasterizeOutlineMask(const std::vector<POINT>& outline, int width,
                                          int height) {
    std::vector<uint8_t> mask(size_t(std::max(width, 0)) * size_t(std::max(height, 0)), 0);
    const size_t n = outline.size();
    if (n == 0 || mask.empty())
        return mask;
    std::vector<double> crossings;
    for (int y = 0; y < height; ++y) {
        // Outline points are whole numbers and rows are sampled at their half, so a scan line
        // never hits a vertex. Each closed outline thus gives an even number of crossings, which
        // the loop below takes in pairs.
        const double yc = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < n; ++i) {
            const POINT& a = outline[i == 0 ? n - 1 : i - 1];
            const POINT& b = outline[i];
            if (a.y == b.y)
                continue;
            const double ya = a.y, yb = b.y;
            if (yc < std::min(ya, yb) || yc >= std::max(ya, yb))
                continue;
            crossings.push_back(a.x + (yc - ya) * (double(b.x) - a.x) / (yb - ya));
        }
        std::sort(crossings.begin(), crossings.end());
        uint8_t* row = mask.data() + size_t(y) * size_t(width);
        for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
            // Pixels whose centre lies in [from, to).
            const double from = std::max(std::ceil(crossings[k] - 0.5), 0.0);
            // Crossings at 2.0 and 5.0 fill pixels 2, 3 and 4. The outline pass at the end adds
            // column 5, so a square from (2, 2) to (5, 5) covers 4 x 4 pixels.
            const double to = std::min(std::ceil(crossings[k + 1] - 0.5), double(width));
            for (int x = int(from); x < int(to); ++x)
                row[x] = 1;
        }
    }
    for (size_t i = 0; i < n; ++i)
        DrawLine(mask, width, height, outline[i == 0 ? n - 1 : i - 1], outline[i]);
    return mask;
}

// Overwrites its arguments, which BandAlpha relies on. A sum of 0.001 or less is left undivided,
// so black stays 0 rather than becoming a division by 0.
float ChromaLuminance(float& r, float& g, float& b) {
    const float s = r + g + b;
    if (s > 0.001f) {
        r /= s;
        g /= s;
        b /= s;
    }
    return 0.114f * r + 0.588f * g + 0.298f * b;
}

void ComputeMatting(const std::vector<POINT>& inner, const std::vector<POINT>& outer,
                    CArgbImage& block, const MattingProgress& progress) {
    const int w = block.Width(), h = block.Height();
    uint32_t* pixels = block.Pixels();
    if (!pixels || w <= 0 || h <= 0)
        return;
    // 1 inside the inner outline; 1 inside the outer one, whose complement
    // is the sure background.
    const std::vector<uint8_t> innerMask = RasterizeOutlineMask(inner, w, h);
    const std::vector<uint8_t> outerMask = RasterizeOutlineMask(outer, w, h);
    const COutlineIndex innerIndex(inner);
    const COutlineIndex outerIndex(outer);
    std::vector<uint8_t> matte(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        if (progress)
            progress(y, h);
        for (int x = 0; x < w; ++x) {
            const size_t at = size_t(y) * size_t(w) + size_t(x);
            if (innerMask[at]) {
                matte[at] = 255;
                continue;
            }
            if (!outerMask[at])
                continue;
            const CFPoint p{float(x), float(y)};
            CFPoint qb, qf;
            RECT window;
            outerIndex.Nearest(p, qb);
            // No background can be sampled when the nearest outer point is too far off the block,
            // and the pixel becomes transparent; the same failure for the inner point below keeps
            // it fully.
            if (!SampleWindow(qb, w, h, window))
                continue; // matte 0
            // The sure background is where the outer mask is 0.
            const CColour bc = EstimateKnownColor(pixels, w, window, outerMask, 0, qb);
            innerIndex.Nearest(p, qf);
            if (!SampleWindow(qf, w, h, window)) {
                matte[at] = 255;
                continue;
            }
            const CColour fc = EstimateKnownColor(pixels, w, window, innerMask, 1, qf);
            const uint32_t c = pixels[at];
            const CColour pc{float((c >> 16) & 0xff), float((c >> 8) & 0xff), float(c & 0xff)};
            const float alpha = BandAlpha(pc, fc, bc);
            matte[at] = alpha > 1 ? 255 : (alpha < 0 ? 0 : uint8_t(alpha * 255.0f));
        }
    }
    // This last call comes before any alpha is written, so the block is unchanged whenever the
    // callback runs.
    if (progress)
        progress(0, h);
    // Exact scaling by matte / 255, rounded: an opaque pixel of the object
    // stays opaque.
    for (size_t i = 0; i < matte.size(); ++i) {
        const uint32_t a = pixels[i] >> 24;
        // Adding 127 rounds to nearest: alpha 200 with matte 100 gives 20127 / 255 = 78. A matte
        // of 255 returns the alpha exactly.
        const uint32_t scaled = (a * matte[i] + 127) / 255;
        pixels[i] = (pixels[i] & 0x00ffffffu) | (scaled << 24);
    }
}

bool ApplyMatting(CPainterObject& painter, const std::vector<CFPoint>& inner,
                  const std::vector<CFPoint>& outer, const MattingProgress& progress) {
    CArgbImage* block = painter.GetBlock();
    if (!block || !block->HasPixels())
        return false;
    // Canvas to object space: the figure's transform taken back, then the
    // block's top-left corner.
    CMatrix3 toCanvas;
    painter.GetTransform().BuildMatrix(toCanvas);
    CMatrix3 toObject = toCanvas;
    // A transform that cannot be inverted, such as a scale of 0, has no way back to the block, so
    // nothing is changed.
    if (!toObject.Invert())
        return false;
    const RECT rect = painter.GetBlockRect();
    const auto toBlock = [&](const std::vector<CFPoint>& points) {
        std::vector<POINT> out;
        out.reserve(points.size());
        for (const CFPoint& p : points) {
            // A dropped point joins its two neighbours directly. The mapped values are tested
            // again below because std::clamp holds infinities to the limit but lets NaN through,
            // and NaN has no int value.
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            const CFPoint o = toObject.MapPoint(p);
            const float x = std::clamp(o.x - float(rect.left), -kFarCoordinate, kFarCoordinate);
            const float y = std::clamp(o.y - float(rect.top), -kFarCoordinate, kFarCoordinate);
            if (std::isnan(x) || std::isnan(y))
                continue;
            out.push_back(POINT{int32_t(x), int32_t(y)});
        }
        return out;
    };
    ComputeMatting(toBlock(inner), toBlock(outer), *block, progress);
    // Reached only after the block's alpha has been rewritten; the early returns leave the
    // painter's texture state as it was.
    painter.SetTextureRect(RECT{0, 0, 0, 0});
    painter.SetTextureModified(1);
    return true;
}
