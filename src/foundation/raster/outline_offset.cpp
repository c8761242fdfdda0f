// Edge builders of the outline rasteriser: the edge sink, and the builders
// that grow a contour by an offset with round joins and sweep it along an
// extrusion vector.
#include "foundation/geometry/angles.h"
#include "foundation/raster/outline_raster.h"
#include "foundation/raster/outline_raster_p.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace outline;

// ---------------------------------------------------------------------------
// CEdgeSink

std::vector<RasterEdge>& outline::EdgeScratch() {
    thread_local std::vector<RasterEdge> scratch(256);
    return scratch;
}

void CEdgeSink::Quad(DPoint p0, DPoint p2, DPoint d, int id) {
    // The curve's midpoint lies d / 4 off the chord's midpoint and both
    // halves have a quarter of the second difference, so the halving goes
    // equally deep everywhere: 2^m pieces, m the number of quarterings of d
    // that stay above 0.2. Their ends are the curve at t = i / 2^m,
    // p0 + t (p2 - p0 - d) + t^2 d.
    const double extent = std::max(std::fabs(d.x), std::fabs(d.y)) * 0.25;
    if (!(extent > 0.2)) {
        Line(p0, p2, id);
        return;
    }
    // m counts the k >= 0 with extent > 0.2 4^k. Those bounds are exact, and
    // as bit patterns of positive doubles they are 0.2's pattern plus k 2^53,
    // so the count is ceil(excess / 2^53), excess > 0 being how far the
    // extent's pattern lies above 0.2's.
    const uint64_t excess = std::bit_cast<uint64_t>(extent) - std::bit_cast<uint64_t>(0.2);
    const int m = int(std::min<uint64_t>(((excess - 1) >> 53) + 1, kMaxDepth));
    if (!QuadNear(p0.x, p0.y, p2.x, p2.y, d.x, d.y, m, id))
        QuadFar(p0, p2, d, m, id);
}

void CEdgeSink::QuadFar(DPoint p0, DPoint p2, DPoint d, int m, int id) {
    if (QuadOnGrid(p0.x, p0.y, p2.x, p2.y, d.x, d.y, m, id))
        return;
    const int pieces = 1 << m;
    const DPoint b = p2 - p0 - d;
    const double step = 1.0 / pieces;
    DPoint from = p0;
    for (int i = 1; i < pieces; ++i) {
        const double t = i * step;
        const DPoint to{p0.x + t * (b.x + t * d.x), p0.y + t * (b.y + t * d.y)};
        Line(from, to, id);
        from = to;
    }
    Line(from, p2, id);
}

bool CEdgeSink::QuadOnGrid(double p0x, double p0y, double p2x, double p2y, double ddx, double ddy,
                           int m, int id) {
    // With d = (ddx, ddy): when p0, p2 and d are whole multiples of 2^-s
    // (glyph points are, on a quarter of a unit), the curve points times
    // 2^(s + 2m) are the whole numbers N_i = P 4^m + i (B 2^m + i D), with
    // P = p0 2^s, B = b 2^s and D = d 2^s; every step of the evaluation
    // above is then exact in a double as long as its magnitude, at most
    // 2^(2m + 2) times the largest of |P|, |P + B + D|, |B|, |D|, stays
    // below 2^52. N_i then follows by forward differences,
    // N_(i+1) - N_i = B 2^m + (2i + 1) D, and rounds as
    // (N_i + 2^(s + 2m - 1)) >> (s + 2m).
    constexpr double kNear = 8388608.0;       // 2^23
    constexpr double kFine = 1099511627776.0; // 2^40
    if (!(std::fabs(p0x) < kNear && std::fabs(p0y) < kNear && std::fabs(p2x) < kNear &&
          std::fabs(p2y) < kNear && std::fabs(ddx) < kNear && std::fabs(ddy) < kNear))
        return false;
    // On the grid of 2^-40 (below 2^63 there), and the coarsest grid they
    // all lie on.
    const double fine[6] = {p0x * kFine, p0y * kFine, p2x * kFine,
                            p2y * kFine, ddx * kFine, ddy * kFine};
    int64_t v[6];
    uint64_t bits = 0;
    bool whole = true;
    for (int i = 0; i < 6; ++i) {
        v[i] = int64_t(fine[i]);
        whole &= double(v[i]) == fine[i];
        bits |= uint64_t(v[i]);
    }
    if (!whole)
        return false;
    const int low = bits == 0 ? 40 : std::min(__builtin_ctzll(bits), 40);
    const int s = 40 - low;
    if (s + 2 * m > 60)
        return false;
    const int64_t px = v[0] >> low, py = v[1] >> low, ex = v[2] >> low, ey = v[3] >> low;
    const int64_t dx = v[4] >> low, dy = v[5] >> low;
    const int64_t bx = ex - px - dx, by = ey - py - dy;
    const uint64_t largest =
        std::max({uint64_t(std::abs(px)), uint64_t(std::abs(py)), uint64_t(std::abs(ex)),
                  uint64_t(std::abs(ey)), uint64_t(std::abs(bx)), uint64_t(std::abs(by)),
                  uint64_t(std::abs(dx)), uint64_t(std::abs(dy))});
    if (largest >= (uint64_t(1) << (50 - 2 * m)))
        return false;
    GridPieces(px, py, bx, by, dx, dy, m, s + 2 * m, id);
    return true;
}

[[gnu::always_inline]] inline bool CEdgeSink::QuadNear(double p0x, double p0y, double p2x,
                                                       double p2y, double ddx, double ddy, int m,
                                                       int id) {
#if defined(__SSE2__)
    // The common case of QuadOnGrid checked in a few vector steps: p0, p2
    // and d whole multiples of 2^-8, and the largest of |P|, |P + B + D|,
    // |B|, |D| on that grid below both 2^31 and 2^(50 - 2m). Such a curve
    // passes QuadOnGrid's checks too, as its coarsest grid is no finer, and
    // the whole numbers give the same ends on any grid they are exact on.
    const __m128d scale = _mm_set1_pd(256.0);
    const __m128d a = _mm_mul_pd(_mm_set_pd(p0y, p0x), scale);
    const __m128d e = _mm_mul_pd(_mm_set_pd(p2y, p2x), scale);
    const __m128d q = _mm_mul_pd(_mm_set_pd(ddy, ddx), scale);
    // Out of range and NaN convert to INT32_MIN and come back unequal, or
    // as -2^31, which the magnitude check turns away.
    const __m128i ia = _mm_cvttpd_epi32(a), ie = _mm_cvttpd_epi32(e), iq = _mm_cvttpd_epi32(q);
    const __m128d off = _mm_or_pd(
        _mm_or_pd(_mm_cmpneq_pd(_mm_cvtepi32_pd(ia), a), _mm_cmpneq_pd(_mm_cvtepi32_pd(ie), e)),
        _mm_cmpneq_pd(_mm_cvtepi32_pd(iq), q));
    if (_mm_movemask_pd(off) != 0)
        return false;
    // Whole numbers below 2^31: b = e - a - q is exact.
    const __m128d b = _mm_sub_pd(_mm_sub_pd(e, a), q);
    const __m128d sign = _mm_set1_pd(-0.0);
    __m128d largest = _mm_max_pd(_mm_andnot_pd(sign, a), _mm_andnot_pd(sign, e));
    largest = _mm_max_pd(largest, _mm_max_pd(_mm_andnot_pd(sign, b), _mm_andnot_pd(sign, q)));
    largest = _mm_max_sd(largest, _mm_unpackhi_pd(largest, largest));
    // 2^min(50 - 2m, 31), built from its exponent.
    const double limit = std::bit_cast<double>(uint64_t(1023 + std::min(50 - 2 * m, 31)) << 52);
    if (!(_mm_cvtsd_f64(largest) < limit))
        return false;
    const int64_t px = _mm_cvtsi128_si32(ia), py = _mm_cvtsi128_si32(_mm_srli_epi64(ia, 32));
    const int64_t dx = _mm_cvtsi128_si32(iq), dy = _mm_cvtsi128_si32(_mm_srli_epi64(iq, 32));
    const int64_t ex = _mm_cvtsi128_si32(ie), ey = _mm_cvtsi128_si32(_mm_srli_epi64(ie, 32));
    GridPieces(px, py, ex - px - dx, ey - py - dy, dx, dy, m, 8 + 2 * m, id);
    return true;
#else
    (void)p0x, (void)p0y, (void)p2x, (void)p2y, (void)ddx, (void)ddy, (void)m, (void)id;
    return false;
#endif
}

[[gnu::always_inline]] inline void CEdgeSink::GridPieces(int64_t px, int64_t py, int64_t bx,
                                                         int64_t by, int64_t dx, int64_t dy, int m,
                                                         int shift, int id) {
    const int64_t half = int64_t(1) << (shift - 1);
    int64_t nx = (px << (2 * m)) + half, ny = (py << (2 * m)) + half;
    int64_t stepX = (bx << m) + dx, stepY = (by << m) + dy;
    const int64_t twiceX = 2 * dx, twiceY = 2 * dy;
    int x0 = int(nx >> shift), y0 = int(ny >> shift);
    RasterEdge* const first = Room(size_t(1) << m);
    RasterEdge* at = first;
    // y runs one way on either side of the curve's one turning point, so
    // the branches below change at most twice.
    for (int i = 0; i < (1 << m); ++i) {
        nx += stepX;
        ny += stepY;
        stepX += twiceX;
        stepY += twiceY;
        const int x1 = int(nx >> shift), y1 = int(ny >> shift);
        if (y1 > y0)
            *at++ = RasterEdge{id, y0, x0, y1, x1, 1};
        else if (y1 < y0)
            *at++ = RasterEdge{id, y1, x1, y0, x0, 0};
        x0 = x1;
        y0 = y1;
    }
    m_used += size_t(at - first);
}

void CEdgeSink::Push(double x0, double y0, double x1, double y1, int direction, int id) {
    if (y0 == y1)
        return;
    RasterEdge& e = *Room(1);
    e.id = id;
    e.direction = direction;
    if (y0 < y1) {
        e.topRow = int(y0);
        e.topX = int(x0);
        e.endRow = int(y1);
        e.endX = int(x1);
    } else {
        e.topRow = int(y1);
        e.topX = int(x1);
        e.endRow = int(y0);
        e.endX = int(x0);
    }
    ++m_used;
}

void CEdgeSink::Add(double x0, double y0, double x1, double y1, int id) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (y0 == y1)
        return;
    const int direction = y1 > y0 ? 1 : 0;
    const double L = kCoordLimit;
    if (std::fabs(x0) <= L && std::fabs(y0) <= L && std::fabs(x1) <= L && std::fabs(y1) <= L) {
        Push(x0, y0, x1, y1, direction, id);
        return;
    }
    // Beyond the coordinate limit: rows there are never scanned, so the
    // piece is cut to them; left and right of it the piece runs on along the
    // limit as a vertical wall, which keeps the winding inside the same.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y1 <= -L || y0 >= L)
        return;
    if (y0 < -L) {
        x0 += (x1 - x0) * (-L - y0) / (y1 - y0);
        y0 = -L;
    }
    if (y1 > L) {
        x1 = x0 + (x1 - x0) * (L - y0) / (y1 - y0);
        y1 = L;
    }
    double cuts[4] = {0, 1, 1, 1};
    int n = 1;
    for (const double wall : {-L, L})
        if ((x0 - wall) * (x1 - wall) < 0)
            cuts[n++] = (wall - x0) / (x1 - x0);
    cuts[n++] = 1;
    if (n == 4 && cuts[1] > cuts[2])
        std::swap(cuts[1], cuts[2]);
    for (int i = 0; i + 1 < n; ++i) {
        const double ya = y0 + (y1 - y0) * cuts[i], yb = y0 + (y1 - y0) * cuts[i + 1];
        const double xa = std::clamp(x0 + (x1 - x0) * cuts[i], -L, L);
        const double xb = std::clamp(x0 + (x1 - x0) * cuts[i + 1], -L, L);
        const double ra = RoundHalfUp(ya), rb = RoundHalfUp(yb);
        if (direction == 1)
            Push(RoundHalfUp(xa), ra, RoundHalfUp(xb), rb, 1, id);
        else
            Push(RoundHalfUp(xb), rb, RoundHalfUp(xa), ra, 0, id);
    }
}

namespace {

// The normal of a leg moved out by the width; side 1 turns left of the
// direction of travel, any other side right.
DPoint LegNormal(DPoint d, double length, double width, int side) {
    const double f = width / length;
    return side == 1 ? DPoint{-d.y * f, d.x * f} : DPoint{d.y * f, -d.x * f};
}

int OtherSide(int side) {
    return side == 1 ? 2 : 1;
}

// Calls visit(p) for every point of the contour after the start, in order.
template <class Visit> void ForEachPoint(const OutlinePolygon& polygon, const Visit& visit) {
    CPolygonReader reader(polygon);
    int type, count;
    const uint8_t* points;
    while (reader.Next(type, count, points))
        for (int i = 0; i < count; ++i)
            visit(PointAt(points, i));
}

// Legs of the control polygon moved out by the width. A leg shorter than
// 1e-6 has no direction: it runs from the end of the leg before it to the
// start of the leg after it, around the contour when it comes first or
// last. Every leg, short or not, keeps one start and one end.
void MakeLegs(const OutlinePolygon& polygon, double width, int side, std::vector<DPoint>& starts,
              std::vector<DPoint>& ends) {
    starts.clear();
    ends.clear();
    DPoint previous = ToD(polygon.Start());
    size_t leading = 0, pending = 0;
    ForEachPoint(polygon, [&](DPoint q) {
        const DPoint d = q - previous;
        const double length = Length(d);
        if (length < 1e-6) {
            if (ends.empty()) {
                starts.push_back(previous);
                ++leading;
            } else {
                starts.push_back(ends.back());
            }
            ++pending;
        } else {
            const DPoint n = LegNormal(d, length, width, side);
            const DPoint s = previous + n;
            starts.push_back(s);
            for (; pending > 0; --pending)
                ends.push_back(s);
            ends.push_back(q + n);
        }
        previous = q;
    });
    if (ends.empty()) {
        starts.clear();
        return;
    }
    for (size_t i = 0; i < leading; ++i)
        starts[i] = ends.back();
    for (; pending > 0; --pending)
        ends.push_back(ends.back());
}

// Round join from a to b around centre c: the arc point on the chord's
// normal is taken on the side the side code gives, and both halves are
// made the same way while it lies more than 0.2 units off the chord.
void JoinArc(CEdgeSink& sink, DPoint a, DPoint b, DPoint c, double r, int side, int id,
             int depth = 0) {
    const double tolerance = r > 500 ? r * 0.001 : 0.1;
    const DPoint d = b - a;
    const double length = Length(d);
    if (length > tolerance && depth < kMaxDepth) {
        const DPoint k1{c.x - r * d.y / length, c.y + r * d.x / length};
        const DPoint k2{c.x + r * d.y / length, c.y - r * d.x / length};
        const double turn = (a.x - k1.x) * d.y - (a.y - k1.y) * d.x;
        const DPoint k = (side == 1 && turn > 0) || (side != 1 && turn < 0) ? k1 : k2;
        if (Length(k - Mid(a, b)) > 0.2) {
            JoinArc(sink, a, k, c, r, side, id, depth + 1);
            JoinArc(sink, k, b, c, r, side, id, depth + 1);
            return;
        }
    }
    sink.LineHalfAway(a, b, id);
}

// Offset of the quadratic (p0, p1, p2) between its offset end points o0 and
// o2: halved while the offset of the curve's midpoint lies 0.05 units or
// more off the middle of o0 and o2, unless the chord is shorter than 1.5.
void OffsetQuad(CEdgeSink& sink, DPoint p0, DPoint p1, DPoint p2, DPoint o0, DPoint o2,
                double width, int side, int id, int depth = 0) {
    const DPoint chord = p2 - p0;
    const double e = Length(chord);
    if (e >= 1.5 && depth < kMaxDepth) {
        const DPoint m01 = Mid(p0, p1), m12 = Mid(p1, p2), m = Mid(m01, m12);
        const DPoint om = m + LegNormal(chord, e, width, side);
        if (std::fabs(o0.x + o2.x - 2 * om.x) >= 0.05 ||
            std::fabs(o0.y + o2.y - 2 * om.y) >= 0.05) {
            OffsetQuad(sink, p0, m01, m, o0, om, width, side, id, depth + 1);
            OffsetQuad(sink, m, m12, p2, om, o2, width, side, id, depth + 1);
            return;
        }
    }
    sink.Line(o0, o2, id);
}

// Extrusion vector of a depth (outline units) at an angle (whole degrees).
DPoint ExtrusionVector(int depth, int angle) {
    const double a = angle * kDegToRadDouble;
    return {double(SaturateInt(depth * std::cos(a) + 0.5)),
            double(SaturateInt(depth * std::sin(a) + 0.5))};
}

// Parameter of the quadratic where its tangent runs along (a, b); -1 when
// there is none (a straight piece has no such point, or is parallel all
// along).
double FindTangentParameter(DPoint q0, DPoint q1, DPoint q2, double a, double b) {
    const double ddx = q0.x + q2.x - 2 * q1.x, ddy = q0.y + q2.y - 2 * q1.y;
    if (a == 0)
        return ddx != 0 ? (q0.x - q1.x) / ddx : -1;
    const double k = b / a;
    const double n1 = k * (q1.x - q0.x) - (q1.y - q0.y), d1 = ddy - k * ddx;
    if (d1 == 0 && n1 == 0)
        return -1;
    const double t = d1 != 0 ? n1 / d1 : -1;
    if (t >= 0 && t <= 1)
        return t;
    const double n2 = -k * (q1.x - q0.x) - (q1.y - q0.y), d2 = ddy + k * ddx;
    return d2 != 0 ? n2 / d2 : -1;
}

struct QuadPart {
    DPoint p0, p1, p2;
};

// Splits where the tangent runs along (vx, vy), then each part where it is
// horizontal, when those parameters lie strictly inside.
int SplitForSweep(const QuadPart& piece, DPoint v, QuadPart* out) {
    auto split = [](const QuadPart& q, double t, QuadPart* parts) {
        if (!(t > 0 && t < 1)) {
            parts[0] = q;
            return 1;
        }
        const DPoint a = q.p0 * (1 - t) + q.p1 * t, b = q.p1 * (1 - t) + q.p2 * t;
        const DPoint s = a * (1 - t) + b * t;
        parts[0] = {q.p0, a, s};
        parts[1] = {s, b, q.p2};
        return 2;
    };
    QuadPart first[2];
    const int n = split(piece, FindTangentParameter(piece.p0, piece.p1, piece.p2, v.x, v.y), first);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const QuadPart& q = first[i];
        total += split(q, FindTangentParameter(q.p0, q.p1, q.p2, 1, 0), out + total);
    }
    return total;
}

// The face a straight piece k-n sweeps along v.
void AddFace(CEdgeSink& sink, DPoint k, DPoint n, DPoint v, int id) {
    sink.Line(n + v, k + v, id);
    sink.Line(k + v, k, id);
    sink.Line(k, n, id);
    sink.Line(n, n + v, id);
}

void AddSweptCurvePiece(CEdgeSink& sink, const QuadPart& q, DPoint v, int id) {
    const DPoint d = q.p0 + q.p2 - q.p1 * 2.0;
    sink.Line(q.p0 + v, q.p0, id);
    sink.Line(q.p2, q.p2 + v, id);
    sink.Quad(q.p2 + v, q.p0 + v, d, id);
    sink.Quad(q.p0, q.p2, d, id);
}

// The faces the offset of a quadratic piece sweeps along v.
void AddOffsetQuadFaces(CEdgeSink& sink, const QuadPart& piece, DPoint o0, DPoint o2, double width,
                        int side, DPoint v, int& faceId) {
    QuadPart parts[4];
    DPoint ends[4][2];
    int n = SplitForSweep(piece, v, parts);
    for (int i = 0; i < n; ++i) {
        const DPoint d0 = parts[i].p1 - parts[i].p0, d1 = parts[i].p2 - parts[i].p1;
        const double l0 = Length(d0), l1 = Length(d1);
        if (l0 < 1e-6 || l1 < 1e-6) {
            n = 1;
            parts[0] = piece;
            ends[0][0] = o0;
            ends[0][1] = o2;
            break;
        }
        ends[i][0] = parts[i].p0 + LegNormal(d0, l0, width, side);
        ends[i][1] = parts[i].p2 + LegNormal(d1, l1, width, side);
    }
    for (int i = 0; i < n; ++i) {
        const QuadPart& q = parts[i];
        const DPoint e0 = ends[i][0], e2 = ends[i][1];
        const int id = faceId++;
        OffsetQuad(sink, q.p0, q.p1, q.p2, e0, e2, width, side, id);
        sink.Line(e2, e2 + v, id);
        OffsetQuad(sink, q.p2 + v, q.p1 + v, q.p0 + v, e2 + v, e0 + v, width, OtherSide(side), id);
        sink.Line(e0 + v, e0, id);
    }
}

// The faces a join arc from a to b around c sweeps along v: the arc is cut
// where its tangent runs along v or is horizontal.
void AddArcFaces(CEdgeSink& sink, DPoint a, DPoint b, DPoint c, double r, int side, DPoint v,
                 int& faceId) {
    DPoint candidates[4];
    int count = 0;
    const double vl = Length(v);
    if (vl > 0) {
        const DPoint n{-v.y / vl * r, v.x / vl * r};
        candidates[count++] = c + n;
        candidates[count++] = c - n;
    }
    candidates[count++] = {c.x, c.y + r};
    candidates[count++] = {c.x, c.y - r};
    // A candidate lies on the arc when the segment from the centre to it
    // crosses the chord strictly inside both.
    std::pair<double, DPoint> cuts[4];
    int n = 0;
    const DPoint chord = b - a;
    for (int i = 0; i < count; ++i) {
        const DPoint s = candidates[i] - c;
        const double den = chord.x * s.y - chord.y * s.x;
        if (den == 0)
            continue;
        const DPoint ca = c - a;
        const double u = (ca.x * s.y - ca.y * s.x) / den;
        const double t = (ca.x * chord.y - ca.y * chord.x) / den;
        if (u > 0 && u < 1 && t > 0 && t < 1)
            cuts[n++] = {u, candidates[i]};
    }
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j].first < cuts[j - 1].first; --j)
            std::swap(cuts[j], cuts[j - 1]);
    DPoint from = a;
    for (int i = 0; i <= n; ++i) {
        const DPoint to = i < n ? cuts[i].second : b;
        const int id = faceId++;
        JoinArc(sink, from, to, c, r, side, id);
        sink.LineHalfAway(to, to + v, id);
        JoinArc(sink, to + v, from + v, c + v, r, OtherSide(side), id);
        sink.LineHalfAway(from + v, from, id);
        from = to;
    }
}

DPoint RoundedHalfAway(DPoint p) {
    return {RoundEdgeHalfAway(p.x), RoundEdgeHalfAway(p.y)};
}
DPoint RoundedHalfUp(DPoint p) {
    return {RoundHalfUp(p.x), RoundHalfUp(p.y)};
}

// The offset outline, shared by the offset builder with and without sweep.
void BuildOffsetOutline(const OutlineContourEntry& entry, double width, bool sweep, DPoint v,
                        int& faceId, CEdgeSink& sink) {
    const int side = entry.side;
    std::vector<DPoint> starts, ends;
    MakeLegs(entry.polygon, width, side, starts, ends);
    const size_t n = starts.size();
    if (n == 0)
        return;
    CPolygonReader reader(entry.polygon);
    DPoint current = ToD(reader.Start());
    size_t g = 0;
    int type, count;
    const uint8_t* points;
    auto join = [&](size_t leg, DPoint centre) {
        const DPoint a = ends[leg % n], b = starts[(leg + 1) % n];
        JoinArc(sink, a, b, centre, width, side, -1);
        if (sweep)
            AddArcFaces(sink, a, b, centre, width, side, v, faceId);
    };
    while (reader.Next(type, count, points)) {
        if (type == kOutlinePolyline) {
            for (int i = 0; i < count; ++i) {
                const DPoint s = starts[g % n], e = ends[g % n];
                sink.LineHalfAway(s, e, -1);
                if (sweep)
                    AddFace(sink, RoundedHalfAway(s), RoundedHalfAway(e), v, faceId++);
                current = PointAt(points, i);
                join(g, current);
                ++g;
            }
            continue;
        }
        DPoint o0 = starts[g % n];
        for (int j = 0; j + 1 < count; ++j) {
            const DPoint control = PointAt(points, j);
            const bool last = j + 2 == count;
            const DPoint end =
                last ? PointAt(points, count - 1) : Mid(control, PointAt(points, j + 1));
            const size_t k = (g + 1 + size_t(j)) % n;
            const DPoint o2 = last ? ends[k] : Mid(starts[k], ends[k]);
            OffsetQuad(sink, current, control, end, o0, o2, width, side, -1);
            if (sweep)
                AddOffsetQuadFaces(sink, {current, control, end}, o0, o2, width, side, v, faceId);
            current = end;
            o0 = o2;
        }
        const size_t gLast = g + size_t(count) - 1;
        join(gLast, current);
        g = (gLast + 1) % n;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// COutlineRaster builders

void COutlineRaster::BuildOffsetLegs(int contour, int width, std::vector<CFPoint>& starts,
                                     std::vector<CFPoint>& ends) const {
    starts.clear();
    ends.clear();
    if (contour < 0 || contour >= ContourCount())
        return;
    const OutlineContourEntry& e = m_contours[size_t(contour)];
    std::vector<DPoint> s, t;
    MakeLegs(e.polygon, width, e.side, s, t);
    for (const DPoint& p : s)
        starts.push_back(CFPoint(float(p.x), float(p.y)));
    for (const DPoint& p : t)
        ends.push_back(CFPoint(float(p.x), float(p.y)));
}

void COutlineRaster::BuildOffsetEdges(int contour, int rows, int offset,
                                      RasterEdgeTable& table) const {
    table.Reset(rows);
    if (contour < 0 || contour >= ContourCount())
        return;
    CEdgeSink sink(table);
    int unused = 0;
    BuildOffsetOutline(m_contours[size_t(contour)], offset, false, {0, 0}, unused, sink);
}

void COutlineRaster::BuildOffsetExtrudedEdges(int contour, int rows, int offset, int depth,
                                              int angle, int& faceId,
                                              RasterEdgeTable& table) const {
    table.Reset(rows);
    if (contour < 0 || contour >= ContourCount())
        return;
    CEdgeSink sink(table);
    BuildOffsetOutline(m_contours[size_t(contour)], offset, true, ExtrusionVector(depth, angle),
                       faceId, sink);
}

void COutlineRaster::BuildExtrudedEdges(int contour, int rows, int depth, int angle, int& faceId,
                                        RasterEdgeTable& table) const {
    table.Reset(rows);
    if (contour < 0 || contour >= ContourCount())
        return;
    const DPoint v = ExtrusionVector(depth, angle);
    CEdgeSink sink(table);
    CPolygonReader reader(m_contours[size_t(contour)].polygon);
    DPoint k = RoundedHalfUp(ToD(reader.Start()));
    int type, count;
    const uint8_t* points;
    while (reader.Next(type, count, points)) {
        if (type == kOutlinePolyline) {
            for (int i = 0; i < count; ++i) {
                const DPoint n = RoundedHalfUp(PointAt(points, i));
                AddFace(sink, k, n, v, faceId++);
                sink.Line(k, n, -1);
                k = n;
            }
            continue;
        }
        for (int j = 0; j + 1 < count; ++j) {
            const DPoint control = RoundedHalfUp(PointAt(points, j));
            const DPoint end = j + 2 == count ? RoundedHalfUp(PointAt(points, count - 1))
                                              : Mid(control, RoundedHalfUp(PointAt(points, j + 1)));
            QuadPart parts[4];
            const int n = SplitForSweep({k, control, end}, v, parts);
            for (int i = 0; i < n; ++i)
                AddSweptCurvePiece(sink, parts[i], v, faceId++);
            sink.Quad(k, end, k + end - control * 2.0, -1);
            k = end;
        }
    }
}
