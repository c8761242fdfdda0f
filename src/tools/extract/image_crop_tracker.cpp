/*
 * Shows a picture shrunk to fit an area and lets a crop rectangle be dragged over it, whole or by
 * one of eight handles. The selection is kept in picture pixels and m_displayRect is its scaled
 * counterpart: SetPicture and SetSelection derive the display from the selection, while DragTo
 * moves the display rectangle and derives the selection from it. BeginDrag must have hit something
 * before DragTo does anything. Neither the drag nor SetSelection limits the rectangle to the
 * picture; ClippedSelection does that when it is read.
 */
#include "tools/extract/image_crop_tracker.h"

#include "foundation/imagefile/picture_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

int32_t RoundScaled(int32_t value, float factor) {
    // Halves round away from zero: 5 at factor 0.5 gives 3, and -5 gives -3.
    return int32_t(std::lround(double(value) * double(factor)));
}

RECT ScaledRect(const RECT& r, float factor) {
    return RECT{RoundScaled(r.left, factor), RoundScaled(r.top, factor),
                RoundScaled(r.right, factor), RoundScaled(r.bottom, factor)};
}

} // namespace

void ShrinkImageBox(const CArgbImage& source, CArgbImage& target) {
    const int sw = source.Width(), sh = source.Height();
    const int tw = target.Width(), th = target.Height();
    // A side without size, or a source without pixels, leaves the target as it was.
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0 || !source.HasPixels())
        return;
    if (!target.HasPixels())
        target.Allocate(target.rect);
    for (int ty = 0; ty < th; ++ty) {
        // Each target row averages a band of source rows: 10 rows into 4 give 0-1, 2-4, 5-6 and
        // 7-9, with no gap or overlap. The product is 64-bit so that large pictures cannot
        // overflow it.
        const int y0 = int(int64_t(ty) * sh / th);
        // At least one source row is taken, even where the target is larger than the source and
        // both bounds fall on the same row.
        const int y1 = std::max(y0 + 1, int(int64_t(ty + 1) * sh / th));
        uint32_t* out = target.Row(ty);
        for (int tx = 0; tx < tw; ++tx) {
            const int x0 = int(int64_t(tx) * sw / tw);
            const int x1 = std::max(x0 + 1, int(int64_t(tx + 1) * sw / tw));
            // Colours weighted by their alpha, so transparent pixels lend
            // the average no colour of their own.
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int y = y0; y < y1 && y < sh; ++y) {
                const uint32_t* row = source.Row(y);
                for (int x = x0; x < x1 && x < sw; ++x) {
                    const uint32_t p = row[x];
                    const uint32_t pa = p >> 24;
                    a += pa;
                    r += uint64_t((p >> 16) & 0xFF) * pa;
                    g += uint64_t((p >> 8) & 0xFF) * pa;
                    b += uint64_t(p & 0xFF) * pa;
                }
            }
            // The box is counted as clipped to the source. Transparent pixels count too, as the
            // average alpha needs them.
            const uint64_t count =
                uint64_t(std::min(y1, sh) - y0) * uint64_t(std::min(x1, sw) - x0);
            // A fully transparent box has no colour, and its alpha sum of 0 could not be divided
            // by.
            if (a == 0) {
                out[tx] = 0;
                continue;
            }
            const auto channel = [a](uint64_t sum) { return uint32_t((sum + a / 2) / a); };
            // Colour is divided by the alpha sum and alpha by the pixel count, both rounded. An
            // opaque pixel with red 200 beside a transparent one gives red 51000 / 255 = 200 and
            // alpha 128.
            out[tx] = uint32_t((a + count / 2) / count) << 24 | channel(r) << 16 | channel(g) << 8 |
                      channel(b);
        }
    }
}

bool CImageCropTracker::LoadImage(const std::string& path, int maxWidth, int maxHeight) {
    // The old picture and selection go first, so a failed load leaves the tracker without a
    // picture.
    m_display = CArgbImage();
    m_pictureWidth = m_pictureHeight = 0;
    m_selection = m_displayRect = RECT{0, 0, 0, 0};
    m_dragHandle = kNoDrag;
    // With an error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return false;
    CArgbImage picture;
    if (!ReadPictureFile(path, picture))
        return false;
    SetPicture(picture, maxWidth, maxHeight);
    return true;
}

void CImageCropTracker::SetPicture(const CArgbImage& picture, int maxWidth, int maxHeight) {
    const int w = picture.Width(), h = picture.Height();
    m_pictureWidth = w;
    m_pictureHeight = h;
    m_selection = RECT{0, 0, w, h};
    m_dragHandle = kNoDrag;
    if (w <= 0 || h <= 0 || !picture.HasPixels()) {
        m_display = CArgbImage();
        m_pictureWidth = m_pictureHeight = 0;
        // A scale of 1 keeps the division by m_scale in DragTo valid.
        m_scale = 1.0f;
        UpdateDisplayRect();
        return;
    }
    if (w < maxWidth && h < maxHeight) {
        m_scale = 1.0f;
        m_display = picture;
        // The copy is moved to the origin, whatever place the picture's own rectangle had.
        m_display.rect = RECT{0, 0, w, h};
    } else {
        // The smaller factor keeps both sides inside the area, whatever its
        // shape.
        m_scale = std::min(float(maxWidth) / float(w), float(maxHeight) / float(h));
        // An 800 x 400 picture in a 200 x 200 area gets factor 0.25 and shows as 200 x 100. A very
        // thin side is kept at 1 pixel instead of vanishing.
        const int dw = std::max(1, int(float(w) * m_scale));
        const int dh = std::max(1, int(float(h) * m_scale));
        m_display = CArgbImage(RECT{0, 0, dw, dh});
        ShrinkImageBox(picture, m_display);
    }
    UpdateDisplayRect();
}

void CImageCropTracker::SetSelection(const RECT& selection) {
    m_selection = selection;
    UpdateDisplayRect();
}

RECT CImageCropTracker::ClippedSelection() const {
    // SetSelection stores its rectangle as given, so crossed edges are sorted here before the
    // clipping.
    RECT normal{std::min(m_selection.left, m_selection.right),
                std::min(m_selection.top, m_selection.bottom),
                std::max(m_selection.left, m_selection.right),
                std::max(m_selection.top, m_selection.bottom)};
    RECT clipped{0, 0, 0, 0};
    // A selection entirely outside the picture gives an empty rectangle; one from -10 to 50 over a
    // width of 40 is cut to 0 to 40.
    if (!IntersectRect(clipped, normal, RECT{0, 0, m_pictureWidth, m_pictureHeight}))
        return RECT{0, 0, 0, 0};
    return clipped;
}

void CImageCropTracker::UpdateDisplayRect() {
    m_displayRect = ScaledRect(m_selection, m_scale);
}

std::array<POINT, 8> CImageCropTracker::HandlePoints() const {
    const RECT& r = m_displayRect;
    const int32_t mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    // The order is a contract: corners 0 to 3 clockwise from the top left, then the top, right,
    // bottom and left middles as 4 to 7. The cursor table, the edge tests in DragTo and the mirror
    // tables all index by it.
    return {POINT{r.left, r.top},    POINT{r.right, r.top}, POINT{r.right, r.bottom},
            POINT{r.left, r.bottom}, POINT{mx, r.top},      POINT{r.right, my},
            POINT{mx, r.bottom},     POINT{r.left, my}};
}

CropHit CImageCropTracker::HitTest(int x, int y, int& handle) const {
    // The -1 also stays for a hit inside, and BeginDrag stores it to mean a move of the whole
    // rectangle.
    handle = -1;
    const auto points = HandlePoints();
    // Handles are tried before the inside because their reach extends into it; where several
    // overlap on a small rectangle, the lowest number wins, so corners come before middles.
    for (size_t i = 0; i < points.size(); ++i)
        if (std::abs(x - points[i].x) <= kHandleReach &&
            std::abs(y - points[i].y) <= kHandleReach) {
            handle = int(i);
            return CropHit::Handle;
        }
    if (PtInRect(m_displayRect, POINT{x, y}))
        return CropHit::Inside;
    return CropHit::Nothing;
}

CropCursor CImageCropTracker::CursorAt(int x, int y) const {
    if (!HasPicture())
        return CropCursor::Arrow;
    int handle = -1;
    switch (HitTest(x - m_displayArea.left, y - m_displayArea.top, handle)) {
    case CropHit::Nothing:
        return CropCursor::Arrow;
    case CropHit::Inside:
        return CropCursor::Move;
    case CropHit::Handle:
        break;
    }
    static constexpr CropCursor kHandleCursors[8] = {
        CropCursor::SizeNwSe, CropCursor::SizeNeSw, CropCursor::SizeNwSe, CropCursor::SizeNeSw,
        CropCursor::SizeNs,   CropCursor::SizeWe,   CropCursor::SizeNs,   CropCursor::SizeWe};
    return kHandleCursors[handle];
}

bool CImageCropTracker::BeginDrag(int x, int y) {
    m_dragHandle = kNoDrag;
    if (!HasPicture())
        return false;
    int handle = -1;
    if (HitTest(x - m_displayArea.left, y - m_displayArea.top, handle) == CropHit::Nothing)
        return false;
    m_dragHandle = handle;
    // The point keeps the area's offset, since DragTo uses only differences.
    m_last = POINT{x, y};
    return true;
}

bool CImageCropTracker::DragTo(int x, int y) {
    if (m_dragHandle == kNoDrag)
        return false;
    const int dx = x - m_last.x, dy = y - m_last.y;
    m_last = POINT{x, y};
    RECT& r = m_displayRect;
    const int h = m_dragHandle;
    // Both edges of each pair move by the same amount, so the size is kept.
    if (h < 0) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    } else {
        // A corner handle appears in one horizontal and one vertical test and so moves two edges;
        // a middle handle moves one.
        if (h == 0 || h == 3 || h == 7)
            r.left += dx;
        if (h == 1 || h == 2 || h == 5)
            r.right += dx;
        if (h == 0 || h == 1 || h == 4)
            r.top += dy;
        if (h == 2 || h == 3 || h == 6)
            r.bottom += dy;
        // A crossed pair of edges swaps; the held handle moves to the
        // mirrored one so the edge under the pointer stays the held one.
        if (r.left > r.right) {
            // With edges at 10 and 50, dragging the left handle 7 by 60 gives 70 and 50; they swap
            // to 50 and 70, and the held handle becomes 5, the right one.
            std::swap(r.left, r.right);
            static constexpr int kMirrorX[8] = {1, 0, 3, 2, 4, 7, 6, 5};
            m_dragHandle = kMirrorX[m_dragHandle];
        }
        if (r.top > r.bottom) {
            std::swap(r.top, r.bottom);
            static constexpr int kMirrorY[8] = {3, 2, 1, 0, 6, 5, 4, 7};
            // A corner crossing both ways passes through both tables: 0 becomes 1, then 2.
            m_dragHandle = kMirrorY[m_dragHandle];
        }
    }
    // At scale 0.25 one display pixel is 4 picture pixels. The display rectangle is not recomputed
    // from the rounded selection, so rounding does not build up over a drag.
    m_selection = ScaledRect(r, 1.0f / m_scale);
    return true;
}
