/*
 * Keeps an editable block of pixels as a figure, with a selection mask, a mask clip and an
 * optional floating layer over a backdrop. A loaded block may stay packed: picture then has a
 * rectangle but no pixels, and packedBlock holds the bytes until HoldPicturePixels unpacks them.
 * Code that touches pixels has to go through that call first. Replacing the block means clearing
 * the packed bytes, rebuilding the outline with FinishBlock and then calling BindTexture, which
 * also gives the form effect its new picture. Storing writes a still packed block back without
 * unpacking it.
 */
#include "figures/kinds/painter_object.h"

#include "effects/core/form_effect.h"
#include "figures/animation/timeline_item.h"
#include "figures/decorations/fill_render.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"
#include "foundation/raster/argb_image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// zlib cannot expand its input by more than this factor; a packed block
// claiming more pixels than that is damaged, and is refused before the
// block is allocated.
constexpr uint64_t kZlibMaxRatio = 1032;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A block holds at most kMaxPainterPixels, and neither side is longer, even
// where the other is empty: a picture's rectangle must hold its extents.
bool PainterBlockFits(int64_t w, int64_t h) {
    if (w < 0 || h < 0 || w > kMaxPainterPixels || h > kMaxPainterPixels)
        return false;
    // Dividing tests the product without forming it, and w == 0 has to be ruled out first. With a
    // limit of 10 and w = 3 the quotient is 3: h = 3 passes (9 pixels), h = 4 does not (12).
    return w == 0 || h <= kMaxPainterPixels / w;
}

} // namespace

std::unique_ptr<CArgbImage> AllocatePixelBlock(const RECT& rect) {
    // The sides are taken in 64 bits, since right - left of a damaged rectangle can overflow an
    // int. Null stands for an inverted rectangle, one too large, and a lack of memory alike.
    const int64_t w = int64_t(rect.right) - rect.left, h = int64_t(rect.bottom) - rect.top;
    if (!PainterBlockFits(w, h))
        return nullptr;
    auto block = std::make_unique<CArgbImage>();
    if (!block->TryAllocate(rect))
        return nullptr;
    return block;
}

void SkipPaintSelection(CArchive& ar) {
    int32_t polygons = 0;
    ar >> polygons;
    if (!ar.CheckCount(polygons, sizeof(int32_t), "selection polygons"))
        return;
    for (int32_t i = 0; i < polygons && ar.IsOk(); ++i) {
        int32_t points = 0;
        ar >> points;
        if (!ar.CheckCount(points, 2 * sizeof(float), "selection polygon points"))
            return;
        // Each point is two floats, so 3 points skip 24 bytes. The bytes have to be consumed even
        // though nobody wants them, or the next record would be read from the wrong place.
        std::vector<uint8_t> skipped(size_t(points) * 2 * sizeof(float));
        if (!skipped.empty())
            ar.Read(skipped.data(), skipped.size());
    }
}

void SerializePaintSelection(CArchive& ar, IPaintSelectionArea* area) {
    if (area) {
        area->Serialize(ar);
        return;
    }
    // A zero polygon count is a complete record, which SkipPaintSelection reads back as no
    // polygons.
    if (ar.IsStoring())
        ar << int32_t(0);
    else
        SkipPaintSelection(ar);
}

CPainterObject::CPainterObject() {
    typeName = "Painter";
    decorations = std::make_unique<CAdronList>();
}

CPainterObject::~CPainterObject() = default;

bool CPainterObject::SetPixels(const uint32_t* pixels, int width, int height) {
    if (width < 0 || height < 0)
        return false;
    // The block starts at (0, 0); SetImage moves it around the figure's centre. Null pixels give a
    // fully transparent block.
    std::unique_ptr<CArgbImage> block = AllocatePixelBlock(RECT{0, 0, width, height});
    if (!block)
        return false;
    if (block->HasPixels() && pixels)
        std::memcpy(block->Pixels(), pixels, block->PixelCount() * 4);
    else
        block->Fill(0);
    SetImage(std::move(block));
    return true;
}

void CPainterObject::SetImage(std::unique_ptr<CArgbImage> image) {
    if (!image)
        return;
    RECT& r = image->rect;
    // The rectangle is moved around the origin and the offset goes into the position, so the two
    // still add up to the old coordinates. A 5 x 4 block at (0, 0) has its centre at (2, 2): the
    // rectangle becomes (-2, -2, 3, 2) and the position (2, 2). The sums are 64-bit, as two large
    // edges can overflow an int.
    const int cx = int((int64_t(r.left) + r.right) / 2), cy = int((int64_t(r.top) + r.bottom) / 2);
    r = RECT{r.left - cx, r.top - cy, r.right - cx, r.bottom - cy};
    picture = std::move(image);
    // Bytes of the old block must not outlive it: with a picture that has no pixels they would be
    // taken for its content.
    packedBlock.Clear();
    FinishBlock(picture->rect);
    transform.position = CFPoint{float(cx), float(cy)};
    BindTexture();
    SetModified(1);
}

bool CPainterObject::InitFromFigure(CGraph& source, const CFrameRequest& frame) {
    DropLayer();
    attributeMask.reset();
    if (!CopyFrom(source))
        return false;
    // Set after CopyFrom, so that the empty decorations and the type name replace whatever was
    // copied from the source.
    decorations = std::make_unique<CAdronList>();
    typeName = "Painter";
    selectionMask.reset();
    // The source is brought up to date for this frame, and its pixels are unpacked if need be,
    // before they are copied. The Painter gets its own copy, so painting does not alter the
    // source.
    source.RenderImageIfModified(frame);
    source.HoldPicturePixels();
    std::unique_ptr<CArgbImage> block;
    if (source.picture && source.picture->HasPixels())
        block = std::make_unique<CArgbImage>(*source.picture);
    else
        block = AllocatePixelBlock(source.picture ? source.picture->rect : RECT{0, 0, 0, 0});
    if (!block)
        return false;
    picture = std::move(block);
    packedBlock.Clear();
    FinishBlock(picture->rect);
    BindTexture();
    SetModified(1);
    return true;
}

void CPainterObject::SetName(const std::string& text) {
    size_t first = 0, last = text.size();
    // Trims both ends: a name of blanks and "Sky" becomes "Sky", and one of blanks alone becomes
    // empty. The timeline row then reads "Painter" while the name itself stays empty.
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    name = text.substr(first, last - first);
    if (CTCItem* row = GetTimelineItem())
        row->label = name.empty() ? "Painter" : name;
}

RECT CPainterObject::GetBlockRect() const {
    // Valid for a packed block too, since the rectangle is kept without the pixels.
    return picture ? picture->rect : RECT{0, 0, 0, 0};
}

CArgbImage* CPainterObject::GetBlock() {
    // If unpacking fails, the result is a picture without pixels rather than null, so callers have
    // to test HasPixels as well.
    HoldPicturePixels();
    return picture.get();
}

const CArgbImage* CPainterObject::GetBlock() const {
    // Unpacking changes how the block is held, not what it is.
    const_cast<CPainterObject*>(this)->HoldPicturePixels();
    return picture.get();
}

bool CPainterObject::HoldPicturePixels() {
    // True means that nothing is left to unpack, not that there are pixels: a figure without a
    // picture also gets here.
    if (!picture || picture->HasPixels() || packedBlock.IsEmpty())
        return true;
    if (!packedBlock.UnpackInto(*picture)) {
        // Told once, not on every redraw; loading a new block allows the message again.
        if (!toldUnheld)
            ReportMessage("The figure Painter is not drawn.", ReportKind::Error,
                          "Painter: no memory for its block of " +
                              std::to_string(picture->Width()) + " x " +
                              std::to_string(picture->Height()) + " pixels");
        toldUnheld = true;
        return false;
    }
    // From now on the pixels may change: the stored bytes no longer stand
    // for them.
    packedBlock.Clear();
    return true;
}

bool CPainterObject::SetPaintArea(const RECT& area) {
    if (!HoldPicturePixels())
        return false;
    // Both new blocks are allocated before any member is replaced, so a failure leaves the block
    // and the backdrop at their old size. Whatever the old block does not cover is transparent.
    std::unique_ptr<CArgbImage> block = AllocatePixelBlock(area);
    if (!block)
        return false;
    block->Fill(0);
    if (picture)
        block->CopyRectFrom(*picture);
    if (backdrop) {
        std::unique_ptr<CArgbImage> resized = AllocatePixelBlock(area);
        if (!resized)
            return false;
        resized->Fill(0);
        resized->CopyRectFrom(*backdrop);
        backdrop = std::move(resized);
    }
    picture = std::move(block);
    FinishBlock(area);
    BindTexture();
    // The mask was laid out over the old rectangle; GetSelectionMask builds a new one when asked.
    selectionMask.reset();
    textureModified = 1;
    return true;
}

bool CPainterObject::IsUntransformed() const {
    // The scale has to be exactly 1, while the angle may be off by 0.0001.
    return transform.scale.x == 1.0f && transform.scale.y == 1.0f &&
           std::fabs(transform.angle) <= 0.0001f;
}

int CPainterObject::BuildSelectionMask() {
    const RECT block = GetBlockRect();
    selectionMask = std::make_unique<CByteMask>(block.left, block.top, block.right, block.bottom);
    IPaintSelectionArea* area = GetScene().GetPaintSelectionArea();
    const CByteMask* mask = area && !area->IsEmpty() ? area->GetMask() : nullptr;
    if (!mask || !mask->HasData()) {
        // No selection means that the whole block may be painted; the result -1 tells this from a
        // real selection, which gives 0.
        selectionMask->Fill(255);
        return -1;
    }
    // A rotated or scaled Painter resamples the selection through its
    // transform.
    if (!IsUntransformed()) {
        if (std::unique_ptr<CByteMask> coverage = CoverageOver(block, *mask))
            selectionMask = std::move(coverage);
        return 0;
    }
    // Canvas to object space: minus the position truncated to whole pixels.
    const int dx = int(transform.position.x), dy = int(transform.position.y);
    // The target is counted from the block's corner. With a mask starting at 120, a position of
    // 100.7 and a block starting at -50, dx is 100 and the mask is pasted at 120 - 100 + 50 = 70.
    mask->PasteInto(mask->left - dx - block.left, mask->top - dy - block.top, *selectionMask);
    return 0;
}

CByteMask* CPainterObject::GetSelectionMask() {
    // Built once and kept: a selection that changes afterwards is not seen until
    // BuildSelectionMask runs again or the mask is dropped.
    if (!selectionMask)
        BuildSelectionMask();
    return selectionMask.get();
}

// Draws no pixels, since the block is the picture already; it renews the mask clip that
// UpdateTexture applies. The mask takes the block's own rectangle, which is why it can be applied
// there at offset (0, 0).
int CPainterObject::DrawImage(const CPictureRaster& raster) {
    attributeMask.reset();
    RECT bounds = GetBlockRect();
    if (!picture)
        GetDecoratedBounds(bounds, raster);
    attributeMask = CreateMaskClip(bounds, raster);
    reRender = 0;
    return attributeMask ? 1 : 0;
}

int CPainterObject::UpdateTexture(const CFrameRequest& frame) {
    HoldPicturePixels();
    if (!attributeMask || !picture || !picture->HasPixels())
        return CGraph::UpdateTexture(frame);
    // The mask path cuts the uploaded copy; the block itself stays whole.
    std::unique_ptr<CArgbImage> whole = std::move(picture);
    // The base class uploads whatever picture holds, so a cut copy takes the block's place for
    // that one call. Applying the mask to the block itself would erase the painted pixels for
    // good.
    picture = std::make_unique<CArgbImage>(*whole);
    picture->ApplyMaskToAlpha(*attributeMask, 0, 0);
    const int result = CGraph::UpdateTexture(frame);
    // The block goes back before the form effect is given its source, because the cut copy is
    // destroyed here.
    picture = std::move(whole);
    // The form effect keeps the picture it was given: the block, not the
    // cut copy that goes now (a smaller output's shrunk copy stays).
    if (formEffect)
        formEffect->SetSourceImage(ShownPicture());
    return result;
}

int CPainterObject::PostLoad() {
    DropLayer();
    attributeMask.reset();
    GetTimelineItem();
    SetModified(1);
    // Setting the unchanged name trims it and writes the label of the timeline row.
    SetName(name);
    return 1;
}

// The three belong together: SerializeLayer stores a layer only when all of them are there.
void CPainterObject::DropLayer() {
    floatingLayer.reset();
    layerMask.reset();
    backdrop.reset();
}

void CPainterObject::FinishBlock(const RECT& rect) {
    CBezierPath path;
    // The outline lies 2 pixels inside the block on each side: a block from 0 to 100 gets an
    // outline from 2 to 98.
    const RECT inside{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    path.CreateShape(0, &inside, 0.0f);
    path.SetClosed(1);
    outline = std::make_unique<CShape>();
    outline->AddPath(path, 1);
    GetTimelineItem();
    SetName(name);
    texture.SetMipmaps(0);
}

void CPainterObject::BindTexture() {
    // Has to run after each change of picture, as the effect holds a bare pointer to it and takes
    // its rectangle and texture range from the texture set here.
    const RECT rect = GetBlockRect();
    texture.SetImageRect(rect, 1);
    if (!formEffect)
        return;
    // The effect keeps the picture it was given; the old block is gone.
    formEffect->SetSourceImage(picture.get());
    formEffect->SetRect(texture.GetImageRect());
    CFPoint u, v;
    texture.GetTexCoordRange(u, v);
    formEffect->SetTexCoordRange(u.x, u.y, v.x, v.y);
}

void CPainterObject::Serialize(CArchive& ar) {
    CGraph::Serialize(ar);
    // After a failed base record the position in the archive means nothing, so no block is read
    // from it.
    if (ar.IsLoading() && ar.IsBad())
        return;
    SerializePixels(ar);
    if (GetDocumentVersion() >= kPainterNameSince || ar.IsStoring()) {
        if (ar.IsStoring()) {
            ar << name;
        } else {
            ar >> name;
        }
    }
    if (!GetProjectSerializationFlag())
        SerializeLayer(ar);
    if (ar.IsLoading() && ar.IsOk()) {
        // FinishBlock is not called after loading, so the outline stays as the base record left
        // it.
        BindTexture();
        SetName(name);
    }
}

void CPainterObject::SerializePixels(CArchive& ar) {
    if (ar.IsStoring()) {
        const RECT r = GetBlockRect();
        ar.TakePixels(int64_t(r.right) - r.left, int64_t(r.bottom) - r.top,
                      "Painter figure: block");
        ar << r.left << r.top << r.right << r.bottom;
        // Pixels are packed in a project and raw otherwise; the flag in front of them tells the
        // reader which.
        packed = GetProjectSerializationFlag() ? 1 : 0;
        ar << packed;
        // Still packed as read: stored again as it was.
        if (packed && !packedBlock.IsEmpty() && picture && !picture->HasPixels()) {
            ar << int32_t(packedBlock.Bytes().size());
            ar.Write(packedBlock.Bytes().data(), packedBlock.Bytes().size());
            return;
        }
        // The archive is failed here, because the rectangle is already written and a record
        // without its pixels could not be read back.
        if (!HoldPicturePixels()) {
            ar.Fail("Painter figure: no memory to unpack its block");
            return;
        }
        const size_t length = picture ? picture->PixelCount() * 4 : 0;
        const auto* bytes = picture ? reinterpret_cast<const Bytef*>(picture->Pixels()) : nullptr;
        if (!packed) {
            // No length is written for raw pixels: the reader works it out from the rectangle.
            if (length)
                ar.Write(bytes, length);
            return;
        }
        // Pixels that do not compress come out slightly larger than they went in, so the buffer
        // has room to spare: 40000 bytes get 40412.
        uLongf size = uLongf(double(length) * 1.01 + 12);
        std::vector<Bytef> out(size);
        static const Bytef kNone = 0;
        // An empty block is packed too, from a dummy byte at length 0, so that the reader finds a
        // length and a stream as usual.
        if (compress2(out.data(), &size, bytes ? bytes : &kNone, uLong(length), 9) != Z_OK) {
            ar.Fail("Painter figure: the pixels could not be packed");
            return;
        }
        ar << int32_t(size);
        ar.Write(out.data(), size);
        return;
    }

    const uint16_t version = GetDocumentVersion();
    RECT r{0, 0, 0, 0};
    ar >> r.left >> r.top >> r.right >> r.bottom;
    if (version < kPainterPackedAlwaysBefore)
        packed = 1;
    if (version >= kPainterPackedFlagSince)
        ar >> packed;
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    // Checked before the sides are multiplied or any memory is taken; a negative side would turn
    // into a huge unsigned length below.
    if (ar.IsOk() && !PainterBlockFits(w, h)) {
        ar.Fail("Painter figure: block " + std::to_string(w) + " x " + std::to_string(h) +
                " is not a block of at most " + std::to_string(kMaxPainterPixels) + " pixels");
    }
    if (ar.IsBad() || !ar.TakePixels(w, h, "Painter figure: block"))
        return;
    const uint64_t length = uint64_t(w) * uint64_t(h) * 4;
    std::vector<Bytef> packedBytes;
    if (packed) {
        int32_t packedLength = 0;
        ar >> packedLength;
        if (!ar.CheckCount(packedLength, 1, "Painter packed pixels"))
            return;
        // 100 packed bytes can stand for at most 100 x 1032 + 1024 = 104224 bytes, or 26056
        // pixels; a larger rectangle is refused before the packed bytes are read.
        if (length > uint64_t(packedLength) * kZlibMaxRatio + 1024) {
            ar.Fail("Painter figure: " + std::to_string(packedLength) +
                    " packed bytes cannot hold a block of " + std::to_string(w) + " x " +
                    std::to_string(h));
            return;
        }
        packedBytes.resize(size_t(packedLength));
        if (!packedBytes.empty())
            ar.Read(packedBytes.data(), packedBytes.size());
    } else if (!ar.CheckCount(int64_t(length), 1, "Painter pixels")) {
        return;
    }
    std::unique_ptr<CArgbImage> block;
    CPackedPixels kept;
    // A packed block without pixels takes the other branch: its bytes have been read past and
    // there is nothing to check them against.
    if (packed && length) {
        // Checked whole now, unpacked when first read.
        if (ar.IsOk() && !kept.Take(std::move(packedBytes), uint64_t(w) * uint64_t(h)))
            ar.Fail("Painter figure: the packed pixels do not expand to the block of " +
                    std::to_string(w) + " x " + std::to_string(h));
        block = std::make_unique<CArgbImage>();
        // The rectangle without pixels is what marks the block as packed for HoldPicturePixels and
        // for storing.
        block->rect = r;
    } else {
        block = AllocatePixelBlock(r);
        if (!block) {
            ar.Fail("Painter figure: no memory for a block of " + std::to_string(w) + " x " +
                    std::to_string(h));
            return;
        }
        if (!packed && length)
            ar.Read(block->Pixels(), size_t(length));
    }
    // Older documents have the flag behind the pixels. It comes too late to steer this read, but
    // has to be consumed to reach the next field.
    if (version < kPainterPackedFlagSince)
        ar >> packed;
    // The picture and its packed bytes change together, and not at all when the archive failed, so
    // the figure never pairs one block's rectangle with another's bytes.
    if (ar.IsOk()) {
        picture = std::move(block);
        packedBlock = std::move(kept);
        toldUnheld = false;
    }
}

void CPainterObject::SerializeLayer(CArchive& ar) {
    if (ar.IsStoring()) {
        // A layer lacking its mask or backdrop is stored as no layer. The order below, mask,
        // layer, backdrop, is the one loading expects.
        const bool present = floatingLayer && layerMask && backdrop;
        ar << int32_t(present ? 1 : 0);
        if (present) {
            layerMask->Serialize(ar);
            floatingLayer->Serialize(ar);
            backdrop->Serialize(ar);
        }
        SerializePaintSelection(ar, GetScene().GetPaintSelectionArea());
        return;
    }
    int32_t present = 0;
    ar >> present;
    if (present) {
        auto mask = std::make_unique<CByteMask>();
        auto layer = std::make_unique<CArgbImage>();
        auto under = std::make_unique<CArgbImage>();
        mask->Serialize(ar);
        if (ar.IsOk())
            layer->Serialize(ar);
        if (ar.IsOk())
            under->Serialize(ar);
        // The parts are read into locals and handed over together, so a record that breaks off
        // halfway leaves no partial layer.
        if (ar.IsOk()) {
            layerMask = std::move(mask);
            floatingLayer = std::move(layer);
            backdrop = std::move(under);
            layerRemainder = CFPoint{0, 0};
        }
    }
    // The selection follows whether or not there was a layer, as it does when storing.
    if (ar.IsOk())
        SerializePaintSelection(ar, GetScene().GetPaintSelectionArea());
}
