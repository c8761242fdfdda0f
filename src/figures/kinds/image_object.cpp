/*
 * Shows a picture file inside a figure's outline, copied pixel for pixel or scaled through an
 * image fill. DrawImage resolves the file name and tries ShowAtOwnSize first; when that declines,
 * it builds a temporary face holding the picture, the clip rectangle and the target box, and
 * DrawImageWith renders it. Both ways round the box of BuildRasterShape with PixelBox, so the
 * picture starts on the same pixel either way. The reset path reads the size from the file and
 * rebuilds the outline to match.
 */
#include "figures/kinds/image_object.h"

#include "figures/decorations/adron.h"
#include "figures/decorations/fill_render.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/raster/shape.h"

#include <cmath>
#include <utility>

namespace {

bool IsEmptyRect(const RECT& r) {
    return r.right == r.left || r.bottom == r.top;
}

// The pixels a box covers: pixel x has its centre at x, so the box's edge
// at x - 0.5 starts with it.
RECT PixelBox(const CFRect& box) {
    // Floor, not a plain cast, which would round negative values toward zero: -1.2 gives -1 here,
    // where a cast of -0.7 would give 0. A box from -0.5 to 99.5 becomes 0 to 100, exactly 100
    // pixels.
    const auto edge = [](float v) { return int(std::floor(double(v) + 0.5)); };
    return RECT{edge(box.left), edge(box.top), edge(box.right), edge(box.bottom)};
}

} // namespace

// A rectangle with equal edges passes, because an empty clip stands for the whole picture.
bool IsValidCropRect(const RECT& clip) {
    const auto outside = [](int32_t v) { return v < 0 || v > kMaxImageSide; };
    return !outside(clip.left) && !outside(clip.top) && !outside(clip.right) &&
           !outside(clip.bottom) && clip.right >= clip.left && clip.bottom >= clip.top;
}

CImageObject::CImageObject() {
    typeName = "Image";
    decorations->DeleteAll();
    // The emptied list still matters: DrawImage takes its raster mode for the temporary face.
    decorations->rasterMode = 0;
}

bool CImageObject::GetImageSize(int& width, int& height) const {
    CImageFileReader reader;
    int x = 0, y = 0;
    const std::string path = ResolveImagePath(fileName);
    // A name that does not resolve is opened as it stands, so that its failure goes through the
    // same report as an unreadable file.
    if (!reader.Open(path.empty() ? fileName : path) || !reader.GetInfo(x, y, width, height)) {
        reader.ReportReadFailure();
        return false;
    }
    return true;
}

void ResetOutlineToSize(CCurverObject& figure, int width, int height) {
    CFRect bounds(RECT{0, 0, 0, 0});
    if (figure.outline)
        bounds = figure.outline->GetControlBounds();
    // The cast drops the fraction toward zero: a corner at 10.7 becomes 10, and a width of 200
    // then ends at 210. Without an outline the corner is (0, 0).
    const int left = int(bounds.left), top = int(bounds.top);
    const RECT rect{left, top, left + width, top + height};
    CBezierPath path;
    path.CreateShape(0, &rect, 0.0f);
    path.SetClosed(1);
    figure.SetOutlinePath(path);
    // The outline now has the full size itself; a scale of 2 left here would show 200 pixels as
    // 400.
    figure.GetTransform().scale = CFPoint(1.0f, 1.0f);
}

bool CImageObject::ResetToImageSize() {
    int width = 0, height = 0;
    // The size is read before anything is touched, so a failure leaves outline and clip as they
    // were.
    if (!GetImageSize(width, height))
        return false;
    ResetOutlineToSize(*this, width, height);
    clipRect = RECT{0, 0, 0, 0};
    SetModified(1);
    return true;
}

bool CImageObject::ShowAtOwnSize(const std::string& path, const CPictureRaster& raster) {
    CImageFileReader reader;
    int x = 0, y = 0, width = 0, height = 0;
    if (!outline || !reader.Open(path) || !reader.GetInfo(x, y, width, height) || width <= 0 ||
        height <= 0)
        return false;
    // A clip that spans exactly the picture counts as no clip.
    if (!IsEmptyRect(clipRect) && !(clipRect == RECT{0, 0, width, height}))
        return false;
    CShape placed;
    PlaceOutline(placed, raster);
    const CFRect own = placed.GetControlBounds();
    // Compared exactly: a 200 x 100 picture laid out at half size measures 100 x 50 and goes to
    // the fill, which can scale.
    if (own.right - own.left != float(width) || own.bottom - own.top != float(height))
        return false;
    // Through the image cache, as the image fill reads it; a failure is
    // left for the fill to report.
    CArgbImage pixels;
    if (!ReadPictureFile(path, pixels, false) || pixels.Width() != width ||
        pixels.Height() != height)
        return false;
    RECT bounds;
    GetDecoratedBounds(bounds, raster);
    CShape shape;
    BuildRasterShape(shape, raster);
    const RECT box = PixelBox(shape.GetControlBounds());
    const int left = box.left, top = box.top;
    // The copy below does no clipping of its own, so the whole picture has to lie inside the
    // bounds.
    if (left < bounds.left || top < bounds.top || left + width > bounds.right ||
        top + height > bounds.bottom)
        return false;
    picture = std::make_unique<CArgbImage>(bounds);
    if (!picture->HasPixels())
        return false;
    // The bounds may be wider than the picture; what the copy does not reach stays transparent.
    picture->Fill(0);
    // Rows and columns are offsets from the bounds' corner: with bounds.left at -5 and left at 0,
    // each row starts at column 5.
    for (int row = 0; row < height; ++row)
        std::copy_n(pixels.Row(row), width,
                    picture->Row(top - bounds.top + row) + (left - bounds.left));
    // The figure's mask cuts the picture as it cuts any figure's.
    if (std::unique_ptr<CByteMask> cut = CreateMaskClip(bounds, raster))
        picture->ApplyMaskToAlpha(*cut, 0, 0);
    return true;
}

int CImageObject::DrawImage(const CPictureRaster& raster) {
    perspective = CFPoint(0, 0);
    shear = CFPoint(0, 0);
    auto face = std::make_unique<CFaceAdron>();
    const std::string path = ResolveImagePath(fileName);
    if (!path.empty() && ImageTypeFromExtension(path) > 0) {
        if (ShowAtOwnSize(path, raster))
            return 1;
        face->fill.kind = 2;
        face->fill.SetImageFile(path);
        if (auto* part = dynamic_cast<CImageFill*>(face->fill.typedPart.get())) {
            part->crop = IsEmptyRect(clipRect) ? RECT{0, 0, 0, 0} : clipRect;
            // The picture spans the outline's box, not the decorations'
            // wider bounds the face is filled over.
            CShape shape;
            BuildRasterShape(shape, raster);
            part->target = PixelBox(shape.GetControlBounds());
        }
    } else {
        // A missing picture or a file of no picture type: the default fill.
        if (path.empty())
            NoteMissingPicture(fileName);
        face->fill = CFillStyle();
    }
    // The face alone is drawn, in the raster mode of the figure's own
    // decorations.
    CAdronList shown;
    shown.rasterMode = decorations->rasterMode;
    shown.decorations.push_back(std::move(face));
    return DrawImageWith(shown, raster);
}

void CImageObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << fileName << clipRect.left << clipRect.top << clipRect.right << clipRect.bottom;
        CGraph::Serialize(ar);
        return;
    }
    ar.ReadString(fileName, CArchive::kMaxStringBytes, "image figure file name");
    ar >> clipRect.left >> clipRect.top >> clipRect.right >> clipRect.bottom;
    // The archive's state is tested first, so a read that already failed is not reported as a bad
    // clip.
    if (ar.IsOk() && !IsValidCropRect(clipRect)) {
        ar.Fail("image figure: clip rectangle (" + std::to_string(clipRect.left) + ", " +
                std::to_string(clipRect.top) + ", " + std::to_string(clipRect.right) + ", " +
                std::to_string(clipRect.bottom) + ") is inverted or leaves 0 to " +
                std::to_string(kMaxImageSide));
    }
    CGraph::Serialize(ar);
}
