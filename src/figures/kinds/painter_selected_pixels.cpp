// The Painter's operations on the pixels under the scene's selection area:
// copying them out for a filter and back, erasing them, the floating layer
// that moves and pastes them over a backdrop, Trim and Copy. An
// untransformed Painter offsets rectangles by the whole pixels of its
// position; a turned or scaled one resamples the selection's coverage (and
// pasted pixels) through its transform.
#include "figures/kinds/painter_object.h"
#include "figures/kinds/scene_services.h"
#include "foundation/raster/argb_image.h"
#include "foundation/raster/masked_pixels.h"

#include <algorithm>
#include <cmath>

namespace {

// Rectangles that do not meet come back inverted rather than zeroed: 0..10 against 20..30 gives
// left 20, right 10. Callers must therefore test right <= left and bottom <= top, as
// CSelectionBounds::IsEmpty does, before using a width or height.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT Offset(const RECT& r, const POINT& d) {
    return RECT{r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
}

RECT MaskRect(const CByteMask& mask) {
    return RECT{mask.left, mask.top, mask.left + mask.width, mask.top + mask.height};
}

// Half away from zero, held to the int range.
int32_t RoundedCoordinate(float v) {
    // The half is added in double, so 2.5 gives 3 and -2.5 gives -3. The clamp comes before the
    // cast because converting a value outside the int range is undefined.
    const double r = v > 0 ? std::trunc(double(v) + 0.5) : std::trunc(double(v) - 0.5);
    return int32_t(std::clamp(r, -2147483648.0, 2147483647.0));
}

// The integer box of a canvas rectangle's corners taken through the matrix.
RECT MappedBounds(const RECT& r, const CMatrix3& m) {
    // All four corners are mapped because a turn can make any of them the extreme one. Edges are
    // rounded, not widened outwards: a rectangle -5..5 both ways, turned by 45 degrees, reaches
    // about 7.07 and gives the box -7..7.
    const CFPoint corners[4] = {{float(r.left), float(r.top)},
                                {float(r.right), float(r.top)},
                                {float(r.right), float(r.bottom)},
                                {float(r.left), float(r.bottom)}};
    // Starts inside out, so the first corner sets all four edges.
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const CFPoint& c : corners) {
        const CFPoint p = m.MapPoint(c);
        const int32_t x = RoundedCoordinate(p.x), y = RoundedCoordinate(p.y);
        box = RECT{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
                   std::max(box.bottom, y)};
    }
    return box;
}

// Compares floats exactly, so the tiniest difference in scale, angle or pivot sends a paste
// through resampling. Position is left out because the caller makes up for it with a shift.
bool SamePlacement(const CTransform2D& a, const CTransform2D& b) {
    return a.scale == b.scale && a.angle == b.angle && a.pivot == b.pivot;
}

// Moves of a floating layer within this of a whole pixel count as whole:
// the window-to-object mapping of two points leaves a little float noise,
// which must not hold a move back by a pixel.
constexpr float kWholePixelSlack = 1e-4f;

} // namespace

// Null covers three cases alike: no area, an empty area, and a mask without data. The mask still
// belongs to the scene's area, so callers read it and copy it before changing anything.
const CByteMask* CPainterObject::SceneSelectionMask() {
    IPaintSelectionArea* area = GetScene().GetPaintSelectionArea();
    if (!area || area->IsEmpty())
        return nullptr;
    const CByteMask* mask = area->GetMask();
    return mask && mask->HasData() ? mask : nullptr;
}

// The cast cuts towards zero: 12.7 gives 12 and -12.7 gives -12. Code that goes to canvas space
// and back must use this same offset both ways, so that the rectangle returns exactly to where it
// was.
POINT CPainterObject::CanvasOffset() const {
    return POINT{int32_t(transform.position.x), int32_t(transform.position.y)};
}

// Keeps the fraction of the position, unlike CanvasOffset, so the two can differ by less than a
// pixel for the same figure.
CMatrix3 CPainterObject::ObjectToCanvas() const {
    CMatrix3 m;
    m.SetIdentity();
    transform.BuildMatrix(m);
    return m;
}

std::unique_ptr<CByteMask> CPainterObject::CoverageOver(const RECT& objectRect,
                                                        const CByteMask& selection) {
    if (objectRect.right <= objectRect.left || objectRect.bottom <= objectRect.top)
        return nullptr;
    auto coverage = std::make_unique<CByteMask>(objectRect.left, objectRect.top, objectRect.right,
                                                objectRect.bottom);
    if (!coverage->HasData())
        return nullptr;
    // The matrix runs from the coverage's space to the selection's: each object pixel looks up its
    // place on the canvas, so no inverse is needed here.
    ResampleMask(selection, ObjectToCanvas(), *coverage);
    return coverage;
}

CSelectionBounds CPainterObject::GetSelectionBounds() {
    const CByteMask* mask = SceneSelectionMask();
    if (!mask || !picture)
        return CSelectionBounds{};
    if (IsUntransformed()) {
        // Example: a block -50..50 at position 200 lies at 150..250 on the canvas; with a mask
        // over 240..300 the bounds are 240..250.
        return CSelectionBounds{Intersect(Offset(picture->rect, CanvasOffset()), MaskRect(*mask)),
                                PixelSpace::Canvas};
    }
    CMatrix3 toObject = ObjectToCanvas();
    // A transform that cannot be inverted, such as a scale of zero, has no object-space bounds, so
    // the result is empty and callers treat it as a missed selection.
    if (!toObject.Invert())
        return CSelectionBounds{RECT{0, 0, 0, 0}, PixelSpace::Object};
    return CSelectionBounds{Intersect(MappedBounds(MaskRect(*mask), toObject), picture->rect),
                            PixelSpace::Object};
}

bool CPainterObject::CopySelectedPixels(CArgbImage& out) {
    if (!picture || !HoldPicturePixels())
        return false;
    const CSelectionBounds bounds = GetSelectionBounds();
    // Must come before the test for empty bounds: without a selection the bounds are empty too,
    // yet the whole block is wanted, with its object-space rectangle.
    if (!SceneSelectionMask()) {
        out = *picture;
        return true;
    }
    if (bounds.IsEmpty())
        return false;
    // Untransformed: the bounds are canvas pixels, the block is object
    // pixels offset by the whole position.
    const POINT d = bounds.space == PixelSpace::Canvas ? CanvasOffset() : POINT{0, 0};
    // Back to the block's own coordinates for reading: canvas bounds 240..250 with an offset of
    // 200 read the block's columns 40..50.
    const RECT objectRect = Offset(bounds.rect, POINT{-d.x, -d.y});
    std::unique_ptr<CArgbImage> copy = CopyImageRect(objectRect, *picture);
    if (!copy)
        return false;
    // The copy is labelled with the bounds' rectangle again, so ApplyFilteredPixels can line it up
    // with the selection mask without knowing how it was read.
    copy->rect = bounds.rect;
    out = std::move(*copy);
    return true;
}

// The result tells where the pixels went, not whether the call worked: true for the floating
// layer, false for every path that ends in the block.
bool CPainterObject::ApplyFilteredPixels(const CArgbImage* restore, const CArgbImage& processed) {
    HoldPicturePixels();
    if (floatingLayer && layerMask) {
        // The filter worked on the layer's pixels; the layer keeps its place.
        const RECT place = floatingLayer->rect;
        *floatingLayer = processed;
        // The assignment above also brought in processed's rectangle, which may be in canvas
        // coordinates. The old place is put back when the size matches, since layer and layer mask
        // must stay aligned.
        if (floatingLayer->Width() == place.right - place.left &&
            floatingLayer->Height() == place.bottom - place.top)
            floatingLayer->rect = place;
        if (backdrop)
            CompositePaintLayer();
        else if (picture)
            // Not moved yet: the block still shows the layer's pixels where
            // they were lifted from.
            BlendThroughMask(*picture, *floatingLayer, *layerMask);
        SetModified(1);
        return true;
    }
    const CByteMask* mask = SceneSelectionMask();
    if (!mask || !picture) {
        // The whole block is replaced; its buffer is kept when the size is
        // the same.
        if (picture)
            *picture = processed;
        else
            picture = std::make_unique<CArgbImage>(processed);
        BindTexture();
        SetModified(1);
        return false;
    }
    // Replaces the whole block before blending, so results of earlier previews do not pile up
    // under partly covered pixels.
    if (restore)
        *picture = *restore;
    if (processed.Width() == 0 || processed.Height() == 0)
        return false;
    if (IsUntransformed()) {
        const POINT d = CanvasOffset();
        // Processed pixels and mask are both in canvas coordinates here, so the block is moved
        // there for the blend and moved back straight after. The shift is in whole pixels, so
        // nothing is lost; returning between the two lines would leave the block misplaced.
        picture->rect = Offset(picture->rect, d);
        BlendThroughMask(*picture, processed, *mask);
        picture->rect = Offset(picture->rect, POINT{-d.x, -d.y});
    } else if (std::unique_ptr<CByteMask> coverage =
                   CoverageOver(Intersect(picture->rect, processed.rect), *mask)) {
        // The coverage spans only the overlap of block and processed pixels; when they do not
        // meet, CoverageOver gives null and no pixel is blended.
        BlendThroughMask(*picture, processed, *coverage);
    }
    textureModified = 1;
    SetModified(1);
    return false;
}

bool CPainterObject::EraseSelection() {
    const CByteMask* mask = SceneSelectionMask();
    if (!mask || !picture || !HoldPicturePixels())
        return false;
    if (IsUntransformed()) {
        const POINT d = CanvasOffset();
        // The block is lent to canvas space for the erase, because the scene's mask is used as it
        // is; the opposite shift below must follow.
        picture->rect = Offset(picture->rect, d);
        EraseUnderMask(*picture, *mask);
        picture->rect = Offset(picture->rect, POINT{-d.x, -d.y});
    } else if (std::unique_ptr<CByteMask> coverage = CoverageOver(picture->rect, *mask)) {
        EraseUnderMask(*picture, *coverage);
    }
    textureModified = 1;
    return true;
}

void CPainterObject::BuildLayerMask() {
    layerMask.reset();
    if (!floatingLayer)
        return;
    // The layer's rectangle must already be in this figure's object space, since the mask takes
    // the same rectangle and is filled from it.
    const RECT r = floatingLayer->rect;
    layerMask = std::make_unique<CByteMask>(r.left, r.top, r.right, r.bottom);
    const CByteMask* mask = SceneSelectionMask();
    if (!mask || !layerMask->HasData())
        return;
    if (IsUntransformed()) {
        // The canvas mask moved into object space.
        const POINT d = CanvasOffset();
        // A copy is shifted because the mask itself belongs to the scene's selection area.
        CByteMask moved = *mask;
        moved.left -= d.x;
        moved.top -= d.y;
        CopyMaskOverlap(*layerMask, moved);
        return;
    }
    ResampleMask(*mask, ObjectToCanvas(), *layerMask);
}

bool CPainterObject::CreateFloatingLayer(CPainterObject* source) {
    // The old layer goes first, so a lift that fails does not leave earlier pixels floating.
    DropLayer();
    layerRemainder = CFPoint{0, 0};
    if (!picture || !HoldPicturePixels() || (source && !source->HoldPicturePixels()))
        return false;
    std::unique_ptr<CArgbImage> layer = std::make_unique<CArgbImage>();
    if (source && source != this) {
        const CSelectionBounds bounds = source->GetSelectionBounds();
        // The bounds are tested first because CopySelectedPixels hands out the whole block when
        // there is no selection, which must not count as a paste.
        if (bounds.IsEmpty() || !source->CopySelectedPixels(*layer))
            return false;
        // The source's selected pixels in its own object space.
        if (bounds.space == PixelSpace::Canvas) {
            const POINT d = source->CanvasOffset();
            layer->rect = Offset(layer->rect, POINT{-d.x, -d.y});
        }
        if (SamePlacement(source->transform, transform)) {
            const CFPoint shift = source->transform.position - transform.position;
            layer->rect = Offset(layer->rect, POINT{int32_t(shift.x), int32_t(shift.y)});
        } else {
            // Source object -> canvas -> this object, resampled on
            // premultiplied colours so that no dark fringe creeps in from
            // transparent neighbours.
            CMatrix3 sourceToThis = source->ObjectToCanvas();
            CMatrix3 toThis = ObjectToCanvas();
            if (!toThis.Invert())
                return false;
            // Appends the second step, giving source object to canvas to this object. Its inverse
            // is needed below because resampling asks, for each target pixel, where it comes from
            // in the source.
            sourceToThis.Multiply(toThis);
            const RECT target = MappedBounds(layer->rect, sourceToThis);
            CMatrix3 thisToSource = sourceToThis;
            if (!thisToSource.Invert())
                return false;
            std::unique_ptr<CArgbImage> resampled = AllocatePixelBlock(target);
            if (!resampled || target.right <= target.left || target.bottom <= target.top)
                return false;
            ResampleArgbPremultiplied(*layer, thisToSource, *resampled);
            layer = std::move(resampled);
        }
        // A paste erases nothing: the block as it stands becomes what lies beneath the layer.
        backdrop = std::make_unique<CArgbImage>(*picture);
    } else {
        const CSelectionBounds bounds = GetSelectionBounds();
        if (bounds.IsEmpty() || !CopySelectedPixels(*layer))
            return false;
        if (bounds.space == PixelSpace::Canvas) {
            const POINT d = CanvasOffset();
            layer->rect = Offset(layer->rect, POINT{-d.x, -d.y});
        }
    }
    floatingLayer = std::move(layer);
    // Needs floatingLayer in place, because the mask takes its rectangle.
    BuildLayerMask();
    // Only a paste has a backdrop by now. After a lift the block still shows the pixels in place,
    // and MoveSelectionPixels takes the backdrop at the first step.
    if (backdrop)
        CompositePaintLayer();
    return true;
}

bool CPainterObject::MoveSelectionPixels(const CFPoint& from, const CFPoint& to,
                                         const CViewTransform& view, bool shiftHeld) {
    // A missing layer mask marks the first step of a drag; later steps, and moves after a paste,
    // go on with the layer that exists.
    if (!layerMask) {
        if (!CreateFloatingLayer(nullptr))
            return false;
        // Shift leaves the pixels where they were: a copy moves.
        if (!shiftHeld)
            EraseSelection();
        // Taken after the erase, so the hole left by the lifted pixels is part of the backdrop.
        // Taken earlier, the pixels would show both at the old place and under the layer.
        backdrop = std::make_unique<CArgbImage>(*picture);
    }
    CMatrix3 toObject;
    toObject.SetIdentity();
    transform.BuildScreenMatrix(toObject, view);
    if (!toObject.Invert())
        return false;
    const CFPoint a = toObject.MapPoint(from), b = toObject.MapPoint(to);
    // The movement adds up across steps: two steps of 0.6 pixel give 0 with 0.6 left over, then
    // 1.2, which moves by 1 and leaves 0.2.
    layerRemainder = layerRemainder + (b - a);
    const auto whole = [](float& rest) {
        const float nearest = std::round(rest);
        // A rest of 2.99995 counts as 3 here; truncation alone would move by 2 and hold nearly a
        // whole pixel back.
        if (std::fabs(rest - nearest) <= kWholePixelSlack)
            rest = nearest;
        const float part = std::trunc(rest);
        rest -= part;
        // The limit keeps the cast to int defined for extreme zooms or points.
        return int32_t(std::clamp(part, -1e6f, 1e6f));
    };
    const POINT step{whole(layerRemainder.x), whole(layerRemainder.y)};
    // Layer and mask move by the same step, since CompositePaintLayer pairs their pixels through
    // their rectangles.
    floatingLayer->rect = Offset(floatingLayer->rect, step);
    layerMask->left += step.x;
    layerMask->top += step.y;
    CompositePaintLayer();
    return true;
}

void CPainterObject::CompositePaintLayer() {
    // The block is rebuilt from the backdrop on each call, so repeated calls do not stack the
    // layer on itself. Without a backdrop the block is left alone.
    if (!floatingLayer || !layerMask || !backdrop || !picture || !HoldPicturePixels())
        return;
    *picture = *backdrop;
    if (!floatingLayer->HasPixels() || !layerMask->HasData() || !picture->HasPixels())
        return;
    // The overlap of all four rectangles keeps each row and column index below inside its buffer;
    // when it is empty, the loops do not run.
    const RECT area = Intersect(Intersect(floatingLayer->rect, backdrop->rect),
                                Intersect(picture->rect, MaskRect(*layerMask)));
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* layerRow = floatingLayer->Row(y - floatingLayer->rect.top);
        const uint8_t* maskRow =
            layerMask->Data() + size_t(y - layerMask->top) * size_t(layerMask->width);
        uint32_t* blockRow = picture->Row(y - picture->rect.top);
        for (int x = area.left; x < area.right; ++x) {
            const uint8_t j = maskRow[x - layerMask->left];
            if (!j)
                continue;
            uint32_t& pixel = blockRow[x - picture->rect.left];
            pixel = CompositeLayerPixel(layerRow[x - floatingLayer->rect.left], j, pixel);
        }
    }
    textureModified = 1;
}

bool CPainterObject::Trim() {
    if (GetSelectionBounds().IsEmpty())
        return false;
    DropLayer();
    // The lift serves as the crop: it gives the selected pixels and their coverage over the same
    // object-space rectangle.
    if (!CreateFloatingLayer(nullptr) || !floatingLayer->HasPixels())
        return false;
    std::unique_ptr<CArgbImage> block = std::move(floatingLayer);
    if (layerMask && layerMask->HasData())
        block->ApplyMaskToAlpha(*layerMask, 0, 0);
    picture = std::move(block);
    // The block keeps the rectangle it was lifted with and the position is not touched, so the
    // remaining pixels stay where they were on the canvas.
    FinishBlock(picture->rect);
    BindTexture();
    DropLayer();
    // This mask was built for the block before the crop.
    selectionMask.reset();
    SetModified(1);
    return true;
}

bool CPainterObject::CopySelectionFrom(CPainterObject& source) {
    // CopyFrom changes this figure at once, so a false result from a later step does not mean it
    // is as it was before.
    if (!source.picture || !source.HoldPicturePixels() || !CopyFrom(source))
        return false;
    typeName = "Painter";
    decorations = std::make_unique<CAdronList>();
    selectionMask.reset();
    DropLayer();
    const CByteMask* mask = source.SceneSelectionMask();
    if (!mask)
        return false;
    if (!IsUntransformed()) {
        CMatrix3 toObject = ObjectToCanvas();
        if (!toObject.Invert())
            return false;
        RECT j = Intersect(source.picture->rect, MappedBounds(MaskRect(*mask), toObject));
        // Holds the rectangle to at least one pixel each way: left 8 and right 3, from parts that
        // do not meet, become 8..9.
        j.right = std::max(j.right, j.left + 1);
        j.bottom = std::max(j.bottom, j.top + 1);
        std::unique_ptr<CArgbImage> block = CopyImageRect(j, *source.picture);
        std::unique_ptr<CByteMask> coverage = CoverageOver(j, *mask);
        if (!block || !coverage)
            return false;
        // EraseUnderMask clears where its mask is high, so it gets the inverted coverage: 255
        // becomes 0 and keeps the pixel, 0 becomes 255 and clears it, and values between keep part
        // of the alpha.
        EraseUnderMask(*block, [&] {
            CByteMask outside = *coverage;
            outside.Invert();
            return outside;
        }());
        picture = std::move(block);
        FinishBlock(picture->rect);
        BindTexture();
        SetModified(1);
        return true;
    }
    // Only the pixels where the source's block and the selection overlap
    // are read; the block is offset into canvas space for the copy.
    const POINT d = source.CanvasOffset();
    // The source is moved only for the read and moved back before the result is tested, so it ends
    // up unchanged even when nothing could be extracted.
    source.picture->rect = Offset(source.picture->rect, d);
    std::unique_ptr<CArgbImage> block = ExtractMaskedPixels(*source.picture, *mask);
    source.picture->rect = Offset(source.picture->rect, POINT{-d.x, -d.y});
    if (!block)
        return false;
    // The extracted block is in canvas coordinates, so re-centring it turns its centre on the
    // canvas into this figure's position.
    SetImage(std::move(block));
    return true;
}
