/*
 * Renders two transitions: one scatters pixels along a direction, the other breaks the picture
 * into rectangles that drift apart. The scatter keeps nothing between calls but a generator it
 * reseeds. The crack works in two stages: Prepare cuts the pieces and caches them with the
 * picture's size and its pattern of empty pixels, then GetOutputSize and Process rely on that
 * cache, so Prepare has to run first. Both seed from their settings and the picture size, not from
 * the key's Degree, so a transition keeps its layout as Degree changes.
 */
#include "imagefx/dissolve_crack_transitions.h"

#include "foundation/io/archive.h"
#include "imagefx/stable_seed_p.h"

#include <algorithm>
#include <cmath>

namespace {

// 1/32767 in double precision: a draw of the generator as a fraction.
constexpr double kUnitDraw = 3.051850947599719e-05;

// The largest displacement in pixels: Degree percent of the diagonal,
// truncated; held to twice the diagonal (further moves land on the same
// clamped pixels) and 0 for NaN.
int DissolveDistance(CPixelSize size, float degree) {
    const double diagonal = std::sqrt(double(size.cx) * size.cx + double(size.cy) * size.cy);
    // A 300 x 400 picture has a diagonal of 500: Degree 10 gives 50, and Degree 300 gives 1500,
    // held to 1000.
    const double a = diagonal * double(degree) * 0.01;
    if (!(std::fabs(a) < 2.0 * diagonal))
        return a > 0 ? int(2.0 * diagonal) : a < 0 ? -int(2.0 * diagonal) : 0;
    return int(a);
}

bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Moves an edge toward its target by at most m.
int32_t Toward(int32_t from, int32_t to, int32_t m) {
    return from + std::clamp(to - from, -m, m);
}

} // namespace

CPixelSize CDissolveEffect::Reach(CPixelSize size) const {
    const int a = DissolveDistance(size, key.value);
    // Turns degrees into radians. The parts keep their sign and are truncated toward 0: a distance
    // of 50 at 60 degrees gives 25 and 43.
    const double r = 2.0 * double(direction) * 0.00872664625;
    return CPixelSize{int(a * std::cos(r)), int(a * std::sin(r))};
}

void CDissolveEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                              CPixelSize destinationSize) {
    const size_t count = SameSizePixelCount(sourceSize, destinationSize);
    if (count == 0)
        return;
    const int w = sourceSize.cx, h = sourceSize.cy;
    const bool moves = DissolveDistance(sourceSize, key.value) != 0;
    const CPixelSize reach = Reach(sourceSize);
    // Once anything moves, the outermost pixels count as transparent, so
    // that scattered pixels can fade out through them.
    const auto at = [&](int x, int y) {
        const uint32_t p = source[size_t(y) * size_t(w) + size_t(x)];
        if (moves && (x == 0 || y == 0 || x == w - 1 || y == h - 1))
            return p & 0x00FFFFFFu;
        return p;
    };
    m_random.Seed(StableSeed({w, h, direction}));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = at(x, y);
            uint32_t& out = destination[size_t(y) * size_t(w) + size_t(x)];
            // A transparent pixel takes no draws, so the transparent area also decides which draws
            // the later pixels get.
            if (ArgbAlpha(p) == 0) {
                out = p;
                continue;
            }
            const int r1 = m_random.Next();
            const int r2 = m_random.Next();
            // Each pixel fetches its colour from somewhere between itself and the full reach: with
            // reach.cx = 25 a draw of 16384 gives x + 12. The two minus signs in the next line
            // cancel, so y also moves with the sign of its reach. Fetches go both ways, so
            // destination must not overlap source.
            const int sx = std::clamp(x + int(double(r1) * reach.cx * kUnitDraw), 0, w - 1);
            const int sy = std::clamp(y - int(double(r2) * reach.cy * -kUnitDraw), 0, h - 1);
            out = at(sx, sy);
        }
    }
}

int CCrackEffect::Radius() const {
    return std::clamp(radius, 0, 400);
}

void CCrackEffect::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << radius << crackDegree;
    } else {
        ar >> radius >> crackDegree;
        // The pieces were cut for the old radius and crackDegree and do not fit the values just
        // read.
        DiscardPieces();
    }
    key.Serialize(ar);
}

int CCrackEffect::Prepare(const uint32_t* pixels, CPixelSize size, int flag) {
    (void)flag;
    // The size is compared first, because SameEmptyPixels reads as many pixels as the cached
    // picture had. Colours may change without a rebuild: pieces hold only rectangles, and Process
    // copies the current pixels.
    if (!m_rebuild && size == m_cachedSize && SameEmptyPixels(pixels))
        return 1;
    m_cachedSize = size;
    BuildPieces(pixels, size);
    m_rebuild = false;
    return 1;
}

CPixelSize CCrackEffect::GetOutputSize() const {
    // The picture sits at (r, r), leaving room for pieces to move by up to r: 100 x 50 with radius
    // 10 needs 121 x 71.
    const int r = Radius();
    return CPixelSize{m_cachedSize.cx + 2 * r + 1, m_cachedSize.cy + 2 * r + 1};
}

bool CCrackEffect::SameEmptyPixels(const uint32_t* pixels) const {
    if (!pixels)
        return m_emptyPixels.empty();
    for (size_t i = 0; i < m_emptyPixels.size(); ++i)
        if ((pixels[i] == 0) != m_emptyPixels[i])
            return false;
    return true;
}

void CCrackEffect::BuildPieces(const uint32_t* pixels, CPixelSize size) {
    m_pieces.clear();
    m_emptyPixels.clear();
    if (!pixels || size.cx <= 0 || size.cy <= 0)
        return;
    const size_t count = size_t(size.cx) * size_t(size.cy);
    m_emptyPixels.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_emptyPixels[i] = pixels[i] == 0;
    const int r = Radius();
    m_random.Seed(StableSeed({size.cx, size.cy, r, crackDegree}));
    Split(RECT{r, r, r + size.cx, r + size.cy}, std::clamp(crackDegree, 0, 32), false, pixels,
          size);
    // The list holds the newest piece first.
    std::reverse(m_pieces.begin(), m_pieces.end());
    // Targets are drawn after the reversal, so the list order decides which piece gets which
    // draws. With r = 10 a draw of 27 gives 27 % 20 - 10 = -3; shifts run from -10 to 9.
    for (CPiece& piece : m_pieces) {
        // Radius 0 leaves every piece where it is.
        const int dx = r > 0 ? m_random.Next() % (2 * r) - r : 0;
        const int dy = r > 0 ? m_random.Next() % (2 * r) - r : 0;
        piece.target = RECT{piece.place.left + dx, piece.place.top + dy, piece.place.right + dx,
                            piece.place.bottom + dy};
    }
}

void CCrackEffect::Split(const RECT& rc, int depth, bool rows, const uint32_t* pixels,
                         CPixelSize size) {
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    const int extent = rows ? height : width;
    // A cut at 2 or more, inside the rectangle: a picture one or two
    // pixels wide is not cut across its width.
    if (depth > 0 && (width > 2 || height > 2) && extent >= 2) {
        // k stays within 1..extent - 1, so neither half is empty. For extent 10 a draw of 37 cuts
        // at 7, and a draw of 30 gives 0, raised to 2.
        const int k = std::min(std::max(m_random.Next() % extent, 2), extent - 1);
        RECT first = rc, second = rc;
        if (rows)
            first.bottom = second.top = rc.top + k;
        else
            first.right = second.left = rc.left + k;
        for (const RECT& half : {first, second})
            Split(half, depth - 1, half.bottom - half.top >= half.right - half.left, pixels, size);
        return;
    }
    if (IsEmptyRect(rc))
        return;
    // Pieces over nothing but transparent black are dropped.
    const int r = Radius();
    for (int y = rc.top; y < rc.bottom; ++y) {
        const uint32_t* row = pixels + size_t(y - r) * size_t(size.cx);
        for (int x = rc.left; x < rc.right; ++x) {
            // The rectangles include the margin r, which is taken off to address the picture. One
            // nonzero pixel keeps the whole piece.
            if (row[x - r] != 0) {
                m_pieces.push_back(CPiece{rc, rc});
                return;
            }
        }
    }
}

void CCrackEffect::Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                           CPixelSize destinationSize) {
    if (destinationSize.cx <= 0 || destinationSize.cy <= 0)
        return;
    // Gaps between pieces stay transparent, and so does the whole output if the size check below
    // fails.
    std::fill_n(destination, size_t(destinationSize.cx) * size_t(destinationSize.cy), 0u);
    // Pieces cut from a picture of another size would read past this one.
    if (!(sourceSize == m_cachedSize))
        return;
    const int r = Radius();
    // The 0.5 rounds to the nearest pixel: r = 20 at Degree 50 gives 10.5, so m = 10. NaN or a
    // negative result gives 0; Toward needs m >= 0 for its clamp.
    const float moved = float(r) * key.value * 0.01f + 0.5f;
    const int32_t m = moved > 0.0f ? int32_t(std::min(moved, float(r))) : 0;
    // Later pieces overwrite earlier ones where they overlap. A piece whose shift is smaller than
    // m stops at its target.
    for (const CPiece& piece : m_pieces) {
        const RECT& from = piece.place;
        const RECT now{
            Toward(from.left, piece.target.left, m), Toward(from.top, piece.target.top, m),
            Toward(from.right, piece.target.right, m), Toward(from.bottom, piece.target.bottom, m)};
        const RECT clip{std::max(now.left, 0), std::max(now.top, 0),
                        std::min(now.right, destinationSize.cx),
                        std::min(now.bottom, destinationSize.cy)};
        if (IsEmptyRect(clip))
            continue;
        const int columns = clip.right - clip.left;
        // The pixels come from the piece's original place, plus the columns clipped off at the
        // left.
        const int sourceLeft = from.left - r + (clip.left - now.left);
        for (int y = clip.top; y < clip.bottom; ++y) {
            const int sourceRow = y - now.top + from.top - r;
            std::copy_n(source + size_t(sourceRow) * size_t(sourceSize.cx) + size_t(sourceLeft),
                        columns,
                        destination + size_t(y) * size_t(destinationSize.cx) + size_t(clip.left));
        }
    }
}
