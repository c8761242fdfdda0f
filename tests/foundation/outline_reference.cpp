/*
 * Computes masks from a raster's outlines by brute force, as expected values for the renderer.
 * CollectEdges turns the contours into one edge list through the chosen builder. Scan then walks
 * the sample rows, keeps the edges that cross the current row, pairs them and hands the rounded
 * spans to a callback. The three public functions differ mainly in that callback, which counts
 * samples, weighs them by a disc or sets pixels outright. The edge list must stay unchanged during
 * a scan, which holds pointers into it.
 */
#include "outline_reference.h"

#include <algorithm>
#include <climits>
#include <map>

namespace {

// Rounds towards minus infinity, so that samples left of the mask fall into the right pixel:
// FloorDiv(-1, 16) is -1, where plain division gives 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Gives the x of a builder's edge on a row as an exact fraction. endRow must be greater than
// topRow, since their difference is the divisor.
struct Edge {
    RasterEdge e;
    // x + 0.5 on row y as a fraction num / den.
    __int128 Num(int y) const {
        const int64_t dy = e.endRow - e.topRow, dx = int64_t(e.endX) - e.topX;
        return __int128(2) * e.topX * dy + __int128(2) * (int64_t(y) - e.topRow) * dx + dy;
    }
    int64_t Den() const { return 2 * int64_t(e.endRow - e.topRow); }
    // Takes the floor of x + 0.5, so halves round up. An edge from x 3 on row 0 to x 6 on row 2
    // gives 20 / 4 = 5 on row 1, where x is 4.5. Division truncates towards zero, hence the
    // correction for negative values.
    int64_t Rounded(int y) const {
        const __int128 n = Num(y);
        const int64_t d = Den();
        __int128 q = n / d;
        if (n % d != 0 && n < 0)
            --q;
        return int64_t(q);
    }
};

// Compares the fractions by cross multiplication, which keeps the order because both denominators
// are positive. At equal x the smaller slope comes first, as that edge lies further left on the
// rows below.
bool Less(const Edge& a, const Edge& b, int y) {
    const __int128 l = a.Num(y) * b.Den(), r = b.Num(y) * a.Den();
    if (l != r)
        return l < r;
    const int64_t adx = int64_t(a.e.endX) - a.e.topX, ady = a.e.endRow - a.e.topRow;
    const int64_t bdx = int64_t(b.e.endX) - b.e.topX, bdy = b.e.endRow - b.e.topRow;
    return __int128(adx) * bdy < __int128(bdx) * ady;
}

std::vector<Edge> CollectEdges(COutlineRaster& raster, int rows, const ReferenceParams& p) {
    std::vector<Edge> all;
    // Declared outside the loop because Scan groups faces by id over all contours, so the
    // numbering must not begin again with each one.
    int faceId = 0;
    for (int c = 0; c < raster.ContourCount(); ++c) {
        if (!raster.Contour(c).polygon.IsFinite())
            continue;
        RasterEdgeTable t;
        switch (p.builder) {
        case ReferenceBuilder::Plain:
            raster.BuildEdges(c, rows, t);
            break;
        case ReferenceBuilder::Offset:
            raster.BuildOffsetEdges(c, rows, p.offset, t);
            break;
        case ReferenceBuilder::Extruded:
            raster.BuildExtrudedEdges(c, rows, p.depth, p.angle, faceId, t);
            break;
        case ReferenceBuilder::OffsetExtruded:
            raster.BuildOffsetExtrudedEdges(c, rows, p.offset, p.depth, p.angle, faceId, t);
            break;
        }
        for (const RasterEdge& e : t.edges)
            all.push_back({e});
    }
    return all;
}

// The scan: for every row from 0 to rowEnd - 1, the spans as (F, G) pairs
// of rounded x, ordered, after pairing as the rules say.
template <class RowFn>
void Scan(const std::vector<Edge>& edges, int rowEnd, bool faces, const RowFn& row) {
    std::vector<const Edge*> active;
    std::vector<std::pair<const Edge*, const Edge*>> pairs;
    // Sorting and pairing are redone only on rows where the set of active edges has changed. In
    // between the pairs stay as they are, even if two edges cross.
    bool changed = true;
    for (int y = 0; y < rowEnd; ++y) {
        for (const Edge& e : edges) {
            // Edges that begin above the mask join on row 0, if they reach below its top.
            const bool starts = e.e.topRow == y || (y == 0 && e.e.topRow < 0);
            if (starts && e.e.endRow > y) {
                active.push_back(&e);
                changed = true;
            }
        }
        if (changed) {
            // Bubble sort by x, ties by slope.
            for (size_t i = 0; i < active.size(); ++i)
                for (size_t j = 0; j + 1 < active.size() - i; ++j)
                    if (Less(*active[j + 1], *active[j], y))
                        std::swap(active[j], active[j + 1]);
            pairs.clear();
            std::vector<const Edge*> fill, face;
            for (const Edge* e : active)
                (faces && e->e.id >= 0 ? face : fill).push_back(e);
            // Each edge, from left to right, takes the next free edge of opposite direction, or
            // failing that the next free one. Directions + + - - pair as 0-2 and 1-3, which
            // overlap into a union; + - + - pair as 0-1 and 2-3, which leaves a gap for a hole.
            std::vector<bool> used(fill.size(), false);
            for (size_t i = 0; i < fill.size(); ++i) {
                if (used[i])
                    continue;
                size_t partner = fill.size();
                for (size_t j = i + 1; j < fill.size() && partner == fill.size(); ++j)
                    if (!used[j] && fill[j]->e.direction != fill[i]->e.direction)
                        partner = j;
                for (size_t j = i + 1; j < fill.size() && partner == fill.size(); ++j)
                    if (!used[j])
                        partner = j;
                // An edge left without a partner draws nothing.
                if (partner == fill.size())
                    break;
                used[i] = used[partner] = true;
                pairs.push_back({fill[i], fill[partner]});
            }
            // Face edges ignore direction: those sharing an id pair two by two in x order, and an
            // odd last one is dropped.
            std::map<int, std::vector<const Edge*>> byId;
            for (const Edge* e : face)
                byId[e->e.id].push_back(e);
            for (auto& [id, list] : byId)
                for (size_t i = 0; i + 1 < list.size(); i += 2)
                    pairs.push_back({list[i], list[i + 1]});
            changed = false;
        }
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (const auto& [a, b] : pairs) {
            int64_t f = a->Rounded(y), g = b->Rounded(y);
            // The two edges may have crossed since they were paired.
            if (f > g)
                std::swap(f, g);
            spans.push_back({f, g});
        }
        row(y, spans);
        for (size_t i = 0; i < active.size();) {
            // endRow is exclusive, so the edge leaves after its last row and the next row pairs
            // afresh.
            if (active[i]->e.endRow == y + 1) {
                active.erase(active.begin() + ptrdiff_t(i));
                changed = true;
            } else {
                ++i;
            }
        }
    }
}

// A pixel's sample runs, united whenever they share an index.
struct Runs {
    // Outranks the list, because a full pixel counts 16 in the box filter while a run from 0 to 15
    // counts only 15.
    bool full = false;
    std::vector<std::pair<int64_t, int64_t>> list;
    // Both ends are inclusive. Runs 0-5 and 5-9 become 0-9, but 0-5 and 6-9 stay apart and count 5
    // + 3. The search restarts after each union, since the widened run may now meet one that was
    // passed over before.
    void Add(int64_t first, int64_t last) {
        bool merged = true;
        while (merged) {
            merged = false;
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i].first <= last && first <= list[i].second) {
                    first = std::min(first, list[i].first);
                    last = std::max(last, list[i].second);
                    list.erase(list.begin() + ptrdiff_t(i));
                    merged = true;
                    break;
                }
        }
        list.push_back({first, last});
    }
};

} // namespace

std::vector<uint8_t> ReferenceBox(COutlineRaster& raster, int width, int height,
                                  const ReferenceParams& params, uint8_t initial) {
    std::vector<uint8_t> mask(size_t(width) * height, initial);
    const std::vector<Edge> edges = CollectEdges(raster, 16 * height, params);
    std::map<int64_t, int> accumulator;
    int64_t bandMin = INT64_MAX, bandMax = INT64_MIN;
    // Stopping 16 sample rows early leaves the last mask row at its initial value.
    Scan(edges, 16 * height - 16, params.builder >= ReferenceBuilder::Extruded,
         [&](int y, const std::vector<std::pair<int64_t, int64_t>>& spans) {
             std::map<int64_t, Runs> pixels;
             for (const auto& [f, g] : spans) {
                 const int64_t a = FloorDiv(f, 16), b = FloorDiv(g, 16);
                 bandMin = std::min(bandMin, a);
                 bandMax = std::max(bandMax, b);
                 for (int64_t p = a + 1; p < b; ++p)
                     pixels[p].full = true;
                 // If the span lies within one pixel, a equals b and both calls add the same run,
                 // which Add unites.
                 pixels[a].Add(f - 16 * a, std::min(16 * a + 15, g) - 16 * a);
                 pixels[b].Add(std::max(f, 16 * b) - 16 * b, g - 16 * b);
             }
             for (auto& [p, runs] : pixels) {
                 int count = 0;
                 if (runs.full)
                     count = 16;
                 else
                     for (const auto& [first, last] : runs.list)
                         count += int(last - first);
                 accumulator[p] += count;
             }
             if (y % 16 == 15) {
                 // Writes every column between the outermost spans of the band, zeros in gaps
                 // included; columns outside keep their initial value.
                 for (int64_t p = std::max<int64_t>(bandMin, 0);
                      p <= std::min<int64_t>(bandMax, width - 1); ++p) {
                     int v = accumulator.count(p) ? accumulator[p] : 0;
                     // Full coverage is 16 x 16 = 256 and becomes 255; 128 becomes 127, while 127
                     // and less stay.
                     if (v > 127)
                         --v;
                     mask[size_t(y / 16) * width + size_t(p)] = uint8_t(std::min(v, 255));
                 }
                 accumulator.clear();
                 bandMin = INT64_MAX;
                 bandMax = INT64_MIN;
             }
         });
    return mask;
}

std::vector<uint8_t> ReferenceDisc(COutlineRaster& raster, int width, int height,
                                   const ReferenceParams& params, uint8_t initial) {
    // The disc: weight 2, an inner 8 x 8 square of weight 3.
    int weight[16][16] = {};
    // Leaves 224 cells in the disc. At weight 2, with 1 more for each of the 64 inner cells, they
    // sum to 512, which is halved to 256 when stored.
    const int firstColumn[16] = {4, 2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 4};
    for (int r = 0; r < 16; ++r)
        for (int c = firstColumn[r]; c <= 15 - firstColumn[r]; ++c)
            weight[r][c] = (r >= 4 && r <= 11 && c >= 4 && c <= 11) ? 3 : 2;
    auto w = [&](int row, int64_t column) {
        return row < 16 && column >= 0 && column < 16 ? weight[row][column] : 0;
    };
    std::vector<uint8_t> mask(size_t(width) * height, initial);
    const std::vector<Edge> edges = CollectEdges(raster, 16 * height, params);
    // Two accumulator rows: A (disc rows i + 16, which weigh nothing) and B.
    std::map<int64_t, int> a, b;
    int64_t minA = INT64_MAX, maxB = INT64_MIN, prevMin = INT64_MAX, prevMax = INT64_MIN;
    int band = 0;
    Scan(edges, 16 * height - 16, params.builder >= ReferenceBuilder::Extruded,
         [&](int y, const std::vector<std::pair<int64_t, int64_t>>& spans) {
             // The first band has only sample rows 0 to 7, and later ones have 16 each, starting
             // at row 8. Those first rows weigh 256 in total, so full coverage stores 127 in mask
             // row 0.
             const int i = y < 8 ? y : (y + 8) % 16;
             std::map<int64_t, Runs> pixels;
             for (const auto& [f, g] : spans) {
                 // The disc of pixel p covers samples 16p - 8 to 16p + 7. A span starting at 8
                 // therefore gives pa = 0, where it meets only weightless columns, and enters
                 // pixel 1 at column 0.
                 const int64_t pa = FloorDiv(2 * f - 16, 32), pb = FloorDiv(2 * g - 16, 32);
                 minA = std::min(minA, pa);
                 maxB = std::max(maxB, pb + 1);
                 for (int64_t p = pa + 2; p < pb; ++p)
                     pixels[p].full = true;
                 for (int64_t p : {pa, pa + 1}) {
                     const int64_t base = 16 * p - 8;
                     const int64_t first = f - base, last = std::min(base + 31, g) - base;
                     if (first <= last)
                         pixels[p].Add(first, last);
                 }
                 for (int64_t p : {pb, pb + 1}) {
                     const int64_t base = 16 * p - 8;
                     const int64_t first = std::max(f, base) - base, last = g - base;
                     if (first <= last)
                         pixels[p].Add(first, last);
                 }
             }
             for (auto& [p, runs] : pixels) {
                 int sumB = 0, sumA = 0;
                 for (int64_t c = 0; c < 32; ++c) {
                     bool covered = runs.full;
                     for (const auto& [first, last] : runs.list)
                         covered |= c >= first && c <= last;
                     if (covered) {
                         sumB += w(i, c);
                         sumA += w(i + 16, c);
                     }
                 }
                 a[p] += sumA;
                 b[p] += sumB;
             }
             const bool bandEnds = y == 7 || (y > 7 && (y + 8) % 16 == 15);
             if (!bandEnds)
                 return;
             // A band is written when the next one ends, so band 0 only fills the accumulator. As
             // the scan also stops early, the last two mask rows keep their initial value.
             if (band >= 1) {
                 // The range joins the columns of the band being stored and of the one after it,
                 // so zeros can be written beside the shape.
                 const int64_t lo = std::max<int64_t>(std::min(prevMin, minA), 0);
                 const int64_t hi = std::min<int64_t>(std::max(prevMax, maxB), width - 1);
                 for (int64_t p = lo; p <= hi; ++p) {
                     const int v = (a.count(p) ? a[p] : 0) >> 1;
                     mask[size_t(band - 1) * width + size_t(p)] = uint8_t(v >= 256  ? 255
                                                                          : v > 127 ? v - 1
                                                                                    : v);
                 }
             }
             a = b;
             b.clear();
             prevMin = minA;
             prevMax = maxB;
             minA = INT64_MAX;
             maxB = INT64_MIN;
             ++band;
         });
    return mask;
}

// Spans include both end pixels, so a span with f equal to g still sets one. Only covered pixels
// are written, and the last mask row is scanned too.
std::vector<uint8_t> ReferenceAliased(COutlineRaster& raster, int width, int height,
                                      const ReferenceParams& params, uint8_t initial) {
    std::vector<uint8_t> mask(size_t(width) * height, initial);
    const std::vector<Edge> edges = CollectEdges(raster, height, params);
    Scan(edges, height, params.builder >= ReferenceBuilder::Extruded,
         [&](int y, const std::vector<std::pair<int64_t, int64_t>>& spans) {
             for (const auto& [f, g] : spans)
                 for (int64_t x = std::max<int64_t>(f, 0); x <= std::min<int64_t>(g, width - 1);
                      ++x)
                     mask[size_t(y) * width + size_t(x)] = 255;
         });
    return mask;
}
