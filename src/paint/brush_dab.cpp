// The dab engine: tips from shape and transparency curve, the painting
// styles, the texture layers, and the per-stamp pattern, pressure and
// direction.
#include "foundation/raster/image_rotation.h"
#include "paint/brush_dab_p.h"
#include "paint/oil_paint_stamper.h"
#include "paint/paint_brush.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Seed of the tip's own generator: the same settings always make the same tip.
constexpr uint32_t kTipSeed = 0x5EED;

// Truncates after clamping, so 254.9 gives 254; a caller that wants rounding adds 0.5 first, as
// ResampleMask does.
uint8_t CurveByte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// Bilinear dot of full weight at (x, y); weights add up, saturating.
void Splat(CByteMask& mask, float x, float y) {
    const int w = mask.width, h = mask.height;
    // Tested before the conversion: a sparse grid puts dots far beyond any
    // int, and a point that is not a number lands nowhere.
    if (!(x >= -1.0f && x < float(w) && y >= -1.0f && y < float(w)))
        return;
    // A dot at x = 2.25 on a whole row puts 191 in column 2 and 63 in column 3. Coordinates down
    // to -1 are let in because a dot at -0.5 still leaves half its weight in column 0; the corner
    // test below drops the half that falls outside.
    const int n = int(std::floor(x)), k = int(std::floor(y));
    const float fx = x - float(n), fy = y - float(k);
    const struct {
        int px, py;
        float weight;
    } corners[4] = {{n, k, (1 - fx) * (1 - fy)},
                    {n + 1, k, fx * (1 - fy)},
                    {n + 1, k + 1, fx * fy},
                    {n, k + 1, (1 - fx) * fy}};
    for (const auto& c : corners) {
        if (c.px < 0 || c.px >= w || c.py < 0 || c.py >= h)
            continue;
        uint8_t& pixel = mask.Data()[size_t(c.py) * size_t(w) + size_t(c.px)];
        const int weight = int(c.weight * 255.0f);
        pixel = pixel == 0 ? uint8_t(weight) : uint8_t(std::min(255, pixel + weight));
    }
}

// tip = tip x pattern / 256, with 0 clearing and 255 keeping.
void MultiplyPattern(CByteMask& tip, const CByteMask& pattern) {
    // Both masks are walked by the tip's byte count, so the pattern must have the tip's
    // dimensions. The 255 case is kept apart because dividing by 256 would darken it: 200 x 255 /
    // 256 is 199.
    uint8_t* t = tip.Data();
    const uint8_t* p = pattern.Data();
    for (size_t i = 0; i < tip.ByteCount(); ++i) {
        if (p[i] == 0)
            t[i] = 0;
        else if (p[i] != 255)
            t[i] = uint8_t(t[i] * p[i] / 256);
    }
}

// The charcoal neighbours (left, right, up, down): the 15 non-empty subsets.
constexpr uint8_t kNeighbourRows[15][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
                                           {1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0},
                                           {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}, {1, 0, 1, 1},
                                           {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 1, 1, 1}};

// Visits every stamp pixel with the mask value tiled in canvas position:
// a floor modulo, so stamps left of or above the origin continue the tiling.
template <class Fn>
void ForEachTiled(CArgbImage& stamp, const CByteMask& mask, const CStampParams& at, Fn fn) {
    const int mw = mask.width, mh = mask.height;
    if (mw <= 0 || mh <= 0)
        return;
    for (int y = 0; y < stamp.Height(); ++y) {
        uint32_t* row = stamp.Row(y);
        // With a mask 8 high, canvas row -3 gives -3 % 8 = -3, then 5, the row a tile above the
        // origin would have there. A plain % would index before the mask.
        const int ty = ((y + at.y) % mh + mh) % mh;
        const uint8_t* maskRow = mask.Data() + size_t(ty) * size_t(mw);
        for (int x = 0; x < stamp.Width(); ++x)
            fn(row[x], maskRow[((x + at.x) % mw + mw) % mw]);
    }
}

} // namespace

// The installed renderer may decline by returning false, and the solid colour is then used as
// well. A fill of kind 1 falls back to the first colour of its first gradient, or of a default
// gradient when it carries none.
void RenderBrushFill(const CFillStyle& fill, CArgbImage& image) {
    const CBrushServices& services = GetBrushServices();
    if (services.renderFillToImage && services.renderFillToImage(fill, image))
        return;
    uint32_t colour = fill.colour;
    if (fill.kind == 1) {
        const CGradientPairFill* pair = fill.GradientPart();
        colour = pair ? pair->first.colours[0] : CGradientFill().colours[0];
    }
    image.Fill(colour);
}

void ResampleMask(const CByteMask& source, CByteMask& target) {
    const int sw = source.width, sh = source.height, tw = target.width, th = target.height;
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;
    // Corner pixels map onto corner pixels: 5 source columns onto 3 target columns gives a step of
    // 2, reading columns 0, 2 and 4. A target one pixel wide has no step and reads column 0.
    // Shrinking interpolates at these points only and does not average the pixels between them.
    const float sx = tw > 1 ? float(sw - 1) / float(tw - 1) : 0.0f;
    const float sy = th > 1 ? float(sh - 1) / float(th - 1) : 0.0f;
    for (int y = 0; y < th; ++y) {
        const float fy = float(y) * sy;
        // The clamps keep both rows inside the source; on the last row y1 equals y0, so the blend
        // returns that row unchanged.
        const int y0 = std::min(int(fy), sh - 1), y1 = std::min(y0 + 1, sh - 1);
        const float wy = fy - float(y0);
        for (int x = 0; x < tw; ++x) {
            const float fx = float(x) * sx;
            const int x0 = std::min(int(fx), sw - 1), x1 = std::min(x0 + 1, sw - 1);
            const float wx = fx - float(x0);
            auto at = [&](int px, int py) {
                return float(source.Data()[size_t(py) * size_t(sw) + size_t(px)]);
            };
            const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * wx;
            const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * wx;
            target.Data()[size_t(y) * size_t(tw) + size_t(x)] =
                CurveByte(top + (bottom - top) * wy + 0.5f);
        }
    }
}

void CPaintBrush::BuildShapedTip(CByteMask& tip, int w) {
    tip.Allocate(w, w, 0);
    if (w <= 0)
        return;
    // A single pixel is fully opaque whatever the transparency curve says.
    if (w == 1) {
        tip.Data()[0] = 255;
        return;
    }
    CSplineCurve curve;
    GetTransparencyCurve(curve);
    const float half = float(w) * 0.5f;
    // Stretches the curve so that its input is a distance in pixels from the centre, 0 to half the
    // width, and its output is a byte value. Both shapes below can then evaluate it directly.
    curve.Rescale(0, half, 0, 255);
    curve.Rebuild();
    uint8_t* out = tip.Data();
    if (shape == 1) {
        // Square rings from the rim inward, each at its distance from the centre.
        std::vector<uint8_t> ringValue(size_t(w / 2 + 1));
        // Width 8 gives distances 3.5, 2.5, 1.5 and 0.5, and a fifth entry that would be -0.5 and
        // is held at 0. Even widths never read that entry; width 7 uses all four of its own.
        for (size_t k = 0; k < ringValue.size(); ++k)
            ringValue[k] =
                CurveByte(curve.Evaluate(std::max(float(w - 1) * 0.5f - float(k), 0.0f)));
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) {
                const int ring = std::min({x, y, w - 1 - x, w - 1 - y});
                out[size_t(y) * size_t(w) + size_t(x)] = ringValue[size_t(ring)];
            }
        return;
    }
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < w; ++j) {
            // Distances are taken from pixel centres: at width 8 the first column lies at -3.5.
            // The corner pixel is then about 4.95 from the centre, beyond half = 4, and stays 0,
            // which is what makes the tip round.
            const float dx = float(j) - half + 0.5f, dy = float(i) - half + 0.5f;
            const float square = dx * dx + dy * dy;
            const float d = square < 0.0001f ? 0.0f : std::sqrt(square);
            out[size_t(i) * size_t(w) + size_t(j)] = d <= half ? CurveByte(curve.Evaluate(d)) : 0;
        }
    }
}

// Applies the part of a style that is fixed for the whole stroke. The random numbers come from
// m_tipRandom, which PrepareDab seeds first, so the order of draws here decides the look of the
// tip. Chalk, crayon and charcoal leave the tip alone; their pattern is made for each stamp in
// ApplyStylePattern.
void CPaintBrush::ApplyStyleToTip(CByteMask& tip) {
    const int w = tip.width;
    if (w <= 0)
        return;
    if (style == kBristle) {
        uint8_t* t = tip.Data();
        for (size_t i = 0; i < tip.ByteCount(); ++i) {
            const int v = int(density * m_tipRandom.NextUnit() * 255.0f);
            if (v == 0)
                t[i] = 0;
            else if (v != 255)
                t[i] = uint8_t(t[i] * v / 256);
        }
        if (density > 0.99f)
            return;
        CByteMask grid(w, tip.height);
        const float s = 1.0f / density;
        // Width 24 at density 0.5 gives dots 2 pixels apart and n = 11, so offsets run from 0 to
        // 20 around centre 12. Those past the rim are dropped by Splat.
        const int n = int(density * float(w) / 2 + 5);
        const float c = float(w) * 0.5f;
        // One quadrant is mirrored into four. An index of 0 gets a single sign, because a mirrored
        // dot on the axis would land on itself and count twice.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                for (int sxi = 0; sxi < (i ? 2 : 1); ++sxi)
                    for (int syi = 0; syi < (j ? 2 : 1); ++syi) {
                        const float x = c + (sxi ? -1.0f : 1.0f) * float(i) * s;
                        const float y = c + (syi ? -1.0f : 1.0f) * float(j) * s;
                        // The half pixel turns a position measured from the mask's edge into a
                        // pixel index: centre 12 becomes 11.5 and is shared evenly by pixels 11
                        // and 12.
                        Splat(grid, x - 0.5f, y - 0.5f);
                    }
        MultiplyPattern(tip, grid);
        return;
    }
    if (style == kOilPaint) {
        // The tip stays as it is; the stamper made here does its work later, when
        // ApplyStylePattern runs for a stamp.
        m_oilStamper = std::make_unique<COilPaintStamper>();
        m_oilStamper->Init(w, tip.height);
        return;
    }
    if (style == kChineseBrush) {
        CByteMask hairs(w, tip.height);
        const float t = float(w) * 0.5f;
        // The floor of 3 gives at least 9 hairs, which keeps the divisor m - 1 in the angle below
        // away from zero. Width 30 at density 0.5 gives c = 7 and 49 hairs.
        const int c = std::max(int(float(w) / 2 * density), 3);
        const int m = c * c;
        const float e = float(c) / 4.0f;
        const float a = distribute + 1.0f;
        const float radius = t * std::sqrt(2.0f);
        // Scales the radial law so that a draw of 1 lands at the full radius, which reaches the
        // corners of the square. A positive distribute crowds the hairs towards the centre: with
        // distribute 1 and e = 2, g is 3 and a draw of 0.5 gives a radius of 1/3. At distribute 0
        // this is 0/0 and goes unused.
        const float g = (1.0f - std::pow(a, e)) / (1.0f - a);
        for (int q = 0; q < m; ++q) {
            const float u = m_tipRandom.NextUnit();
            // A spread of 0 makes the radial law linear (its limit).
            const float r = distribute == 0.0f ? u : ((1.0f - std::pow(a, u * e)) / (1.0f - a)) / g;
            const float phi = 2.0f * std::numbers::pi_v<float> * float(q) / float(m - 1);
            Splat(hairs, t + r * radius * std::cos(phi), t + r * radius * std::sin(phi));
        }
        MultiplyPattern(tip, hairs);
    }
}

void CPaintBrush::ApplyShapeTexture(CByteMask& tip) {
    const CBrushServices& services = GetBrushServices();
    if (shapeTexture.path.empty() || !services.loadTextureImage || tip.ByteCount() == 0)
        return;
    std::unique_ptr<CByteMask> image =
        services.loadTextureImage(shapeTexture.path, shapeTexture.amount, 10, 1.0f, false);
    if (!image || !image->HasData())
        return;
    CByteMask mask(tip.width, tip.height);
    // A picture smaller than the tip in either direction is stretched to cover it, as is any
    // picture when textureScale is set. Otherwise the middle is cut out at its own scale: from a
    // picture 100 wide, a tip of 24 takes columns 38 to 61.
    if (textureScale || image->width < tip.width || image->height < tip.height)
        ResampleMask(*image, mask);
    else
        image->CopyRectTo((image->width - tip.width) / 2, (image->height - tip.height) / 2, mask);
    uint8_t* t = tip.Data();
    const uint8_t* m = mask.Data();
    for (size_t i = 0; i < tip.ByteCount(); ++i)
        t[i] = uint8_t(t[i] * m[i] / 256);
}

// Both layers are dropped before anything is loaded, so a brush whose path was emptied does not
// keep its old layer. A mask without data is dropped too and counts as no layer.
void CPaintBrush::LoadLayers() {
    m_toneMask.reset();
    m_textureMask.reset();
    const CBrushServices& services = GetBrushServices();
    if (!services.loadTextureImage)
        return;
    if (!tone.path.empty())
        m_toneMask = services.loadTextureImage(tone.path, tone.amount * 0.01f, 11,
                                               tone.scale * 0.01f, tone.mode != 0);
    if (!materialTexture.path.empty())
        m_textureMask =
            services.loadTextureImage(materialTexture.path, materialTexture.amount * 0.01f, 0,
                                      materialTexture.scale * 0.01f, false);
    if (m_toneMask && !m_toneMask->HasData())
        m_toneMask.reset();
    if (m_textureMask && !m_textureMask->HasData())
        m_textureMask.reset();
}

// Makes the plain tip only, without style or shape texture, and places it around the origin: a
// width of 9 starts at -4.
void CPaintBrush::BuildTipMask() {
    const int w = std::max(int(size), 1);
    m_tipRandom.Seed(kTipSeed);
    auto tip = std::make_unique<CByteMask>();
    BuildShapedTip(*tip, w);
    tip->left = -(w / 2);
    tip->top = -(w / 2);
    m_tipMask = std::move(tip);
    DropDerivedCaches();
}

// Must run before stamping and again after a change of settings, since the stamps reuse what is
// built here. The generator is seeded before the tip is made, and the untouched copy is taken only
// once the dab is finished, because ApplyStylePattern redraws the dab from that copy for every
// stamp.
void CPaintBrush::PrepareDab() {
    alphaSensitivity.Rebuild();
    sizeSensitivity.Rebuild();
    m_oilBuffer.clear();
    m_tipRandom.Seed(kTipSeed);
    // A brush of about one pixel takes the direct way even when it has an angle or an aspect.
    if (size < 1.00001f || (aspect == 1.0f && angle == 0.0f))
        PrepareDirectDab();
    else
        PrepareTurnedDab();
    m_pristine = std::make_unique<CArgbImage>(*m_dab);
    // The scaled dab is only a buffer until a stamp fills it; clear so a
    // picture asked for before the first stamp is blank, never stale memory.
    m_scaled->Fill(0);
    // Emptied for the other styles too, so that a table from an earlier crayon dab does not
    // linger.
    m_crayonTable.clear();
    if (style == kCrayon)
        BuildCrayonTable();
}

void CPaintBrush::PrepareDirectDab() {
    // Sizes below one pixel still make a one-pixel dab.
    const int tipSize = std::max(int(size), 1);
    const bool margin = tipSize >= 2;
    // Tips of 2 pixels and up get one pixel of margin on each side, and the mask goes in at offset
    // 1 to match. Size 10 makes a dab of 12 and a scaled buffer of 18.
    const int f = margin ? tipSize + 2 : tipSize;
    m_dab = std::make_unique<CArgbImage>(RECT{0, 0, f, f});
    if (style == kOilPaint)
        m_oilBuffer.assign(size_t(f) * size_t(f), COilCell{});
    m_scaled = std::make_unique<CArgbImage>(RECT{0, 0, f * 3 / 2, f * 3 / 2});
    RenderBrushFill(paint, *m_dab);
    CByteMask tip;
    BuildShapedTip(tip, tipSize);
    m_tipMask.reset();
    ApplyStyleToTip(tip);
    ApplyShapeTexture(tip);
    LoadLayers();
    DropDerivedCaches();
    m_dab->ApplyMaskToAlpha(tip, margin ? 1 : 0, margin ? 1 : 0);
    const RECT r = m_dab->rect;
    // Moves the rect so that the origin is at its middle, which lets callers place a dab by adding
    // the stamp position. A dab of 12 spans -6 to 6, one of 11 spans -5 to 6.
    const int dx = -(r.left + r.right) / 2, dy = -(r.top + r.bottom) / 2;
    m_dab->rect = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Does the same tip and layer steps as PrepareDirectDab but returns the picture unturned. The 3
// pixels around the tip match the 3 added to the half side of the quad: size 10 gives a picture of
// 16 for a quad of half side 8, so the tip keeps its scale when drawn.
CArgbImage CPaintBrush::BuildDabTextureImage() {
    const int c = std::max(int(size), 1);
    CArgbImage image(RECT{0, 0, c + 6, c + 6});
    RenderBrushFill(paint, image);
    CByteMask tip;
    BuildShapedTip(tip, c);
    m_tipMask.reset();
    m_textureMask.reset();
    ApplyStyleToTip(tip);
    ApplyShapeTexture(tip);
    LoadLayers();
    DropDerivedCaches();
    image.ApplyMaskToAlpha(tip, 3, 3);
    return image;
}

void CPaintBrush::PrepareTurnedDab() {
    const CDabQuad quad = MakeDabQuad(size, aspect, angle);
    // The quad is centred on the origin, so its bounds serve as the dab's rect without the shift
    // PrepareDirectDab makes.
    const RECT r = quad.Bounds();
    const int w = r.right - r.left, h = r.bottom - r.top;
    const CArgbImage texture = BuildDabTextureImage();
    m_dab = std::make_unique<CArgbImage>(r);
    m_scaled =
        std::make_unique<CArgbImage>(RECT{r.left, r.top, r.left + w * 3 / 2, r.top + h * 3 / 2});
    if (style == kOilPaint)
        m_oilBuffer.assign(size_t(w) * size_t(h), COilCell{});
    RenderTurnedDab(quad, texture, *m_dab);
}

void CPaintBrush::BuildCrayonTable() {
    const int w = m_dab->Width(), h = m_dab->Height();
    m_crayonTable.resize(size_t(w) * size_t(h));
    const float a = float(w) * 0.5f, b = float(h) * 0.5f;
    const float d = a * std::sqrt(2.0f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float vx = float(x) - a, vy = float(y) - b;
            // Distance from the centre as a share of the half diagonal, used to pull a pixel
            // inwards: in a dab of 12, column 9 of the middle row has t = 0.35 and maps to column
            // 7, while the corner maps to itself. Crayon picks therefore gather towards the
            // centre.
            float t = std::sqrt(vx * vx + vy * vy) / d;
            if (t < 0.0001f)
                t = 1.0f;
            // The half diagonal is taken from the width alone, so t can pass 1 in a dab taller
            // than wide; the clamp keeps the entry inside the dab.
            const int mx = std::clamp(int(t * vx + a), 0, w - 1);
            const int my = std::clamp(int(t * vy + b), 0, h - 1);
            m_crayonTable[size_t(y) * size_t(w) + size_t(x)] = {int16_t(mx), int16_t(my)};
        }
    }
}

// Redraws m_dab from m_pristine for each stamp, so the pattern of one stamp does not pile up on
// that of the last. A style without a pattern, or oil paint without its stamper, gets a plain
// copy.
void CPaintBrush::ApplyStylePattern(CRandomGenerator& random) {
    CArgbImage& dab = *m_dab;
    const CArgbImage& source = *m_pristine;
    const int w = dab.Width(), h = dab.Height();
    const int n = w * h;
    if (n <= 0)
        return;
    uint32_t* out = dab.Pixels();
    const uint32_t* in = source.Pixels();
    if (style == kChalk) {
        std::fill_n(out, n, 0u);
        // Picks may repeat, so density 0.5 touches fewer than half of the pixels. A repeated pick
        // replaces the earlier alpha instead of adding to it.
        const int picks = int(float(n) * density);
        for (int k = 0; k < picks; ++k) {
            const int p = random.Next() % n;
            const uint32_t alpha = uint32_t(random.NextUnit() * float(in[p] >> 24));
            out[p] = (in[p] & 0x00FFFFFFu) | (alpha << 24);
        }
        return;
    }
    if (style == kOilPaint && m_oilStamper) {
        // m_oilBuffer is reset by PrepareDab and not here, so the stamper gets the same cells back
        // from stamp to stamp.
        m_oilStamper->SetDensity(density);
        m_oilStamper->Apply(dab, source, m_oilBuffer, random);
        return;
    }
    if (style == kCrayon || style == kCharCoal) {
        std::fill_n(out, n, 0u);
        // A pick also writes some of its neighbours, 32 / 15 or about 2.1 on average over the rows
        // of the table, so 0.3 of the pixels as picks comes near one write per pixel at density 1,
        // before overlaps.
        const int picks = int(density * 0.3f * float(n));
        // The size test makes sure that the table fits this dab before its entries are used as
        // positions.
        const bool remap = style == kCrayon && m_crayonTable.size() == size_t(n);
        for (int k = 0; k < picks; ++k) {
            int p = random.Next() % n;
            if (remap) {
                const auto& entry = m_crayonTable[size_t(p)];
                p = entry.first + entry.second * w;
            }
            out[p] = in[p];
            const int x = p % w, y = p / w;
            // Border pixels get no neighbours: p - 1 or p + 1 would wrap to another row, and p - w
            // or p + w would leave the buffer.
            if (x <= 0 || y <= 0 || x >= w - 1 || y >= h - 1)
                continue;
            const uint8_t* row = kNeighbourRows[random.Next() % 15];
            const int neighbours[4] = {p - 1, p + 1, p - w, p + w};
            for (int i = 0; i < 4; ++i) {
                if (!row[i])
                    continue;
                const uint32_t s = in[neighbours[i]];
                // Keeps the colour and halves the alpha, so 200 becomes 100. It overwrites what an
                // earlier pick left there, even at full alpha.
                out[neighbours[i]] = (s & 0x00FFFFFFu) | ((s >> 25) << 24);
            }
        }
        return;
    }
    std::copy_n(in, n, out);
}

void CPaintBrush::ApplyStampEffects(const CStampParams& stamp, CRandomGenerator& random) {
    if (!m_dab || !m_pristine)
        return;
    ApplyStylePattern(random);
    CArgbImage* target = m_dab.get();
    // GetStampImage tests the same switches and size; the two must stay in step, or the picture
    // handed out is not the one drawn here.
    if ((trackStrokeDirection || pressureSimulation) && size >= 4) {
        if (!m_scaled)
            m_scaled = std::make_unique<CArgbImage>();
        if (pressureSimulation) {
            // The sensitivity curves work in percent on both axes: pressure 0.5 is looked up at
            // 50, and a result of 80 becomes a factor of 0.8.
            const float p = stamp.pressure * 100.0f;
            const float opacity = alphaSensitivity.Evaluate(p) * 0.01f;
            const float scale = sizeSensitivity.Evaluate(p) * 0.01f;
            const float direction = trackStrokeDirection ? stamp.direction : 0.0f;
            RotateScaleImage(*m_dab, *m_scaled, direction, opacity, scale);
        } else if (stamp.direction == 0.0f) {
            *m_scaled = *m_dab;
        } else {
            RotateScaleImage(*m_dab, *m_scaled, stamp.direction, 1.0f, 1.0f);
        }
        target = m_scaled.get();
    }
    // The layers go on after turning and scaling, and are looked up by canvas position, so their
    // grain stays fixed to the canvas and does not turn with the stamp. Tone changes only the
    // alpha: 200 under a mask value of 128 becomes 100.
    if (m_toneMask && m_toneMask->HasData())
        ForEachTiled(*target, *m_toneMask, stamp, [](uint32_t& pixel, int m) {
            const uint32_t alpha = (pixel >> 24) * uint32_t(m) / 256;
            pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
        });
    if (m_textureMask && m_textureMask->HasData())
        ForEachTiled(*target, *m_textureMask, stamp, [](uint32_t& pixel, int m) {
            if (m == 128)
                return;
            for (int shift = 0; shift < 24; shift += 8) {
                const int c = int((pixel >> shift) & 0xFF);
                // 128 is neutral, higher values move the channel towards 255 and lower ones
                // towards 0. A channel of 100 becomes 138 under 192 and 75 under 64. The loop
                // stops before the alpha byte.
                const int v = m > 128 ? c + (255 - c) * (m - 128) / 256 : c - c * (128 - m) / 256;
                pixel = (pixel & ~(0xFFu << shift)) | (uint32_t(v) << shift);
            }
        });
}

const CArgbImage* CPaintBrush::GetStampImage() const {
    if ((trackStrokeDirection || pressureSimulation) && size >= 4 && m_scaled &&
        m_scaled->HasPixels())
        return m_scaled.get();
    return m_dab.get();
}

float CPaintBrush::GetSpacing(float pressure) {
    // Spacing is a percentage of the size: 50 at size 24 gives 12 pixels. Full pressure skips the
    // size curve, and the floor of 1 keeps the result usable as a divisor, as RenderBrushStroke
    // needs.
    float s = spacing * size * 0.01f;
    if (pressure != 1.0f)
        s *= sizeSensitivity.Evaluate(pressure * 100.0f) * 0.01f;
    return std::max(s, 1.0f);
}

// Erasing keeps its masks in the members that hold the tone and texture layers when painting: the
// inverted tip in m_toneMask, its pressure-scaled form in m_textureMask. PrepareDab has to run
// again before the brush paints, as LoadLayers then replaces both.
void CPaintBrush::BuildEraseMasks() {
    BuildTipMask();
    auto inverted = std::make_unique<CByteMask>(*m_tipMask);
    inverted->Invert();
    m_toneMask = std::move(inverted);
    const int w = std::max(int(size), 1);
    m_textureMask = std::make_unique<CByteMask>(w, w);
    alphaSensitivity.Rebuild();
    sizeSensitivity.Rebuild();
}

void CPaintBrush::ScaleEraseMaskForPressure(float pressure) {
    if (!pressureSimulation || size < 4 || !m_toneMask)
        return;
    auto mask = std::make_unique<CByteMask>();
    // Scales from the full-size mask each time, not from the last result, so repeated changes of
    // pressure do not add up.
    RotateScaleMask(*m_toneMask, *mask, 0.0f, sizeSensitivity.Evaluate(pressure * 100.0f) * 0.01f);
    m_textureMask = std::move(mask);
}

const CByteMask* CPaintBrush::GetEraseMask() const {
    if (pressureSimulation && size >= 4 && m_textureMask && m_textureMask->HasData())
        return m_textureMask.get();
    return m_toneMask.get();
}

// Measures the quad with its 3 pixel border, not the dab in memory: an unturned brush of size 10
// gives -8 to 8, although its direct dab is 12 wide. An odd extent has its extra pixel on the
// right or bottom.
void CPaintBrush::GetDabRect(RECT& out) const {
    const RECT r = MakeDabQuad(size, aspect, angle).Bounds();
    const int w = r.right - r.left, h = r.bottom - r.top;
    out = RECT{-(w / 2), -(h / 2), w - w / 2, h - h / 2};
}

void CPaintBrush::FitSizeToShapeTexture() {
    const CBrushServices& services = GetBrushServices();
    if (shapeTexture.path.empty() || !services.loadTextureImage)
        return;
    std::unique_ptr<CByteMask> image =
        services.loadTextureImage(shapeTexture.path, shapeTexture.amount, 10, 1.0f, false);
    if (!image)
        return;
    // The mean of the two sides, so a picture of 200 by 100 gives size 150. Without a path, a
    // loader or a picture the size stays as it was.
    const float fitted = float(image->width + image->height) / 2.0f;
    if (fitted > 0)
        size = fitted;
}
