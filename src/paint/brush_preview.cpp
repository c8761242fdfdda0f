// Library and control pictures of a brush: a sample stroke and a single dab
// on white, drawn with the brush shrunk to fit the cell.
#include "paint/paint_brush.h"

#include <algorithm>

namespace {

// Stamp over strip at column x: the dab is composited with the strip's own
// straight-alpha rule (colour weights by the share of the new alpha). Not
// BlendPixelOver: falling channels round toward zero here, not down, and
// the previews keep their look.
void CompositeStamp(CArgbImage& strip, const CArgbImage& stamp, int x) {
    const int sw = stamp.Width(), sh = std::min(stamp.Height(), strip.Height());
    for (int j = 0; j < sh; ++j) {
        const uint32_t* src = stamp.Row(j);
        uint32_t* dst = strip.Row(j);
        for (int i = 0; i < sw; ++i) {
            const int column = x + i;
            if (column < 0 || column >= strip.Width())
                continue;
            const uint32_t s = src[i], d = dst[column];
            const int sa = int(s >> 24), da = int(d >> 24);
            if (sa == 0)
                continue;
            if (sa == 255 || da == 0) {
                dst[column] = s;
                continue;
            }
            const int outAlpha = 255 - (((255 - da) * (255 - sa)) >> 8);
            const int weight = da != 255 ? sa * 256 / outAlpha : sa;
            uint32_t result = uint32_t(outAlpha) << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const int cs = int((s >> shift) & 0xFF), cd = int((d >> shift) & 0xFF);
                result |= uint32_t(cd + (cs - cd) * weight / 256) << shift;
            }
            dst[column] = result;
        }
    }
}

// Copies source into target with its top-left at (x, y), clipped.
void DrawAt(CArgbImage& target, const CArgbImage& source, int x, int y) {
    for (int j = 0; j < source.Height(); ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= target.Height())
            continue;
        for (int i = 0; i < source.Width(); ++i) {
            const int tx = x + i;
            if (tx >= 0 && tx < target.Width())
                target.Row(ty)[tx] = source.Row(j)[i];
        }
    }
}

int Reduction(float size, int width) {
    if (width > 0 && float(width) < size)
        return int(size) / width + 1;
    return 1;
}

// Previews repeat exactly: their random styles start from a fixed seed.
constexpr uint32_t kPreviewSeed = 1;

} // namespace

int CPaintBrush::DrawStrokePreview(CArgbImage& target, const RECT& r, int length) {
    paint.SetSolidColour(0xFF000000);
    const float savedSize = size, savedSpacing = spacing;
    const int k = Reduction(size, r.right - r.left);
    size /= float(k);
    spacing = std::max(spacing / float(k), 1.0f);
    PrepareDab();
    CRandomGenerator random(kPreviewSeed);
    ApplyStampEffects(CStampParams{}, random);
    const float s = std::max(GetSpacing(1.0f), 1.0f);
    const CArgbImage* stamp = GetStampImage();
    if (stamp && stamp->HasPixels()) {
        const int stampWidth = stamp->Width();
        CArgbImage strip(RECT{0, 0, stampWidth + length * 2, stamp->Height()});
        strip.Fill(0xFFFFFFFF);
        for (float x = 0; x < float(length); x += s) {
            CompositeStamp(strip, *GetStampImage(), int(x));
            ApplyStampEffects(CStampParams{}, random);
        }
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        DrawAt(target, strip, cx - stampWidth / 2, cy - strip.Height() / 2);
    }
    size = savedSize;
    spacing = savedSpacing;
    return k;
}

int CPaintBrush::DrawDabPreview(CArgbImage& target, const RECT& r) {
    paint.SetSolidColour(0xFF000000);
    const float savedSize = size;
    const int k = Reduction(size, r.right - r.left);
    size /= float(k);
    PrepareDab();
    CRandomGenerator random(kPreviewSeed);
    ApplyStampEffects(CStampParams{}, random);
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, target.Height()); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, target.Width()); ++x)
            target.Row(y)[x] = 0xFFFFFFFF;
    if (const CArgbImage* stamp = GetStampImage(); stamp && stamp->HasPixels()) {
        CArgbImage flat = *stamp;
        flat.BlendOverColor(0xFFFFFFFF);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        DrawAt(target, flat, cx - flat.Width() / 2, cy - flat.Height() / 2);
    }
    size = savedSize;
    return k;
}

CArgbImage CPaintBrush::MakePreviewBitmap(int width, int height, int length) {
    CArgbImage picture(RECT{0, 0, std::max(width, 0), std::max(height, 0)});
    picture.Fill(0xFFFFFFFF);
    DrawStrokePreview(picture, RECT{2, 2, height - 4, height - 4}, length);
    return picture;
}
