// The "Painter" figure: an editable block of 0xAARRGGBB pixels, the
// figure's picture, centred on its origin in object space (a block of width
// w runs from -(w/2) to w - w/2). It animates, takes effects and stores
// itself like every figure; the paint tools change its pixels, and every
// other kind can be turned into one.
//
// The scene's selection area for Painter figures lives with the tools; the
// Painter reaches it through its scene (ISceneServices).
#pragma once

#include "figures/decorations/picture_budget.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/packed_pixels.h"
#include "foundation/raster/byte_mask.h"

#include <cstdint>
#include <memory>
#include <string>

class CArchive;
class CArgbImage;
class CPaintEdit;

// Document versions from which a Painter record holds the packed flag
// before its pixels, and its name.
constexpr uint16_t kPainterPackedFlagSince = 11;
constexpr uint16_t kPainterNameSince = 32;
// Below this version the packed flag is taken as 1 whatever the
// constructor set.
constexpr uint16_t kPainterPackedAlwaysBefore = 8;
// Most pixels a Painter's block may hold, whatever its shape: as many as
// the largest figure picture, which converting a figure copies. Every
// block the program makes stays within it, so every stored one reads back.
constexpr int64_t kMaxPainterPixels = kMaxFigurePicturePixels;

// The scene's selection area: polygons in canvas coordinates and the
// coverage mask built from them. Its stream (also the ".are" file) is the
// int32 polygon count, then per polygon an int32 point count and that many
// (x, y) float32 pairs.
class IPaintSelectionArea {
public:
    virtual ~IPaintSelectionArea() = default;
    virtual void Serialize(CArchive& ar) = 0;
    virtual bool IsEmpty() const = 0;
    // 0 outside, 255 inside, origin in canvas coordinates; null for none.
    virtual const CByteMask* GetMask() = 0;
};

// Writes the area, or an empty one when area is null; reads into the area,
// or checks and drops what is read when area is null.
void SerializePaintSelection(CArchive& ar, IPaintSelectionArea* area);
// Reads a selection stream without keeping it; the archive fails when the
// counts do not fit the bytes present.
void SkipPaintSelection(CArchive& ar);

// The space of a Painter's selection bounds, and of the images of its
// selected pixels: canvas coordinates for an untransformed Painter (its
// block offset by the whole pixels of its position), its object space when
// it is turned or scaled.
enum class PixelSpace { Canvas, Object };

struct CSelectionBounds {
    RECT rect{0, 0, 0, 0};
    PixelSpace space = PixelSpace::Canvas;
    bool IsEmpty() const { return rect.right <= rect.left || rect.bottom <= rect.top; }
};

// A pixel block over the rectangle, uncleared; null when it cannot be
// allocated or holds more than kMaxPainterPixels.
std::unique_ptr<CArgbImage> AllocatePixelBlock(const RECT& rect);

class CPainterObject : public CGraph {
public:
    CPainterObject();
    ~CPainterObject() override;

    // A new block of w x h pixels copied from pixels (rows top first),
    // re-centred; the position becomes the old centre. False, with the
    // figure unchanged, when the block cannot be allocated.
    bool SetPixels(const uint32_t* pixels, int width, int height);
    // Takes the image as the new block, re-centred the same way.
    void SetImage(std::unique_ptr<CArgbImage> image);
    // This new Painter becomes a copy of the figure: its base record, then
    // its picture, rendered for the request, as the block (same rectangle
    // and pixels).
    bool InitFromFigure(CGraph& source, const CFrameRequest& frame);

    const std::string& GetName() const { return name; }
    // Leading and trailing blanks are dropped; the timeline row shows the
    // name, or "Painter" when it is empty.
    void SetName(const std::string& text);
    RECT GetBlockRect() const;
    // The block with its pixels, unpacked first when it still lies packed
    // as the project stored it.
    CArgbImage* GetBlock();
    const CArgbImage* GetBlock() const;
    // A block read packed from a project stays packed until something
    // draws, edits or copies it.
    bool HoldPicturePixels() override;
    // A new block over the object-space area: the part of the old block
    // inside it is kept, the rest is transparent. The position stays.
    // False, with the block unchanged, when it cannot be allocated.
    bool SetPaintArea(const RECT& area);

    // The scene's selection area over the block: 255 selected. With no
    // selection area, or an empty one, every pixel is selected and -1 is
    // returned; else 0.
    int BuildSelectionMask();
    CByteMask* GetSelectionMask();

    // True when scale is exactly (1, 1) and the angle is within 0.0001
    // degrees of 0.
    bool IsUntransformed() const;

    // Where the scene's selection touches the block; empty (0, 0, 0, 0)
    // when the scene has no selection.
    CSelectionBounds GetSelectionBounds();
    // The selected rectangle of the block, over the selection bounds (in
    // their space); the whole block, in object space, when nothing is
    // selected. False when the selection misses the block.
    bool CopySelectedPixels(CArgbImage& out);
    // Writes a filter's result back: into the floating layer when there is
    // one (true), else into the block through the selection's coverage
    // (restore, when given, first becomes the block: filters re-apply to
    // the unfiltered pixels while their dialog is open). processed has the
    // rectangle CopySelectedPixels gave.
    bool ApplyFilteredPixels(const CArgbImage* restore, const CArgbImage& processed);
    // Clears the selected pixels (partly covered ones keep the uncovered
    // part of their alpha). False when the scene has no selection.
    bool EraseSelection();
    // Lifts the selected pixels into a new floating layer over a layer
    // mask of their coverage, in object space. With a source Painter (a
    // paste) the source's selected pixels are lifted, resampled into this
    // figure's space when the two are placed differently, and the block
    // becomes the backdrop. False when the selection touches no pixel.
    bool CreateFloatingLayer(CPainterObject* source);
    // A drag step of the selected pixels between two window points of a
    // canvas showing the scene through view. The first step lifts them
    // (leaving a copy behind while Shift is held); moves below a pixel are
    // kept and added to the next step. False when nothing is selected.
    bool MoveSelectionPixels(const CFPoint& from, const CFPoint& to, const CViewTransform& view,
                             bool shiftHeld);
    // The block becomes the backdrop with the floating layer over it.
    void CompositePaintLayer();
    void DiscardFloatingLayer() { DropLayer(); }
    bool HasFloatingLayer() const { return floatingLayer && layerMask; }
    const CArgbImage* GetFloatingLayer() const { return floatingLayer.get(); }
    const CByteMask* GetLayerMask() const { return layerMask.get(); }
    // Crops the figure to its selected pixels, partly selected ones keeping
    // their coverage as alpha. False, unchanged, when nothing is selected.
    bool Trim();
    // This new Painter becomes the source's selected pixels: its base
    // record, and a block of those pixels with the coverage in their alpha.
    // An untransformed copy is re-centred on a whole-pixel position; a
    // turned or scaled one keeps the source's transform.
    bool CopySelectionFrom(CPainterObject& source);

    // The pixel edits in progress (paint_edit.h registers them).
    CPaintEdit* beforeRecord = nullptr;
    CPaintEdit* afterRecord = nullptr;

    // The block is the picture: only the mask path's mask is rebuilt.
    int DrawImage(const CPictureRaster& raster) override;
    // The block keeps its pixels whatever the output's scale.
    bool RastersAtScale() const override { return false; }
    // The block, cut by the mask path's mask when there is one.
    int UpdateTexture(const CFrameRequest& frame) override;
    // Drops the floating layer and the attribute mask; names the row.
    int PostLoad() override;
    // The base record, then: block rectangle (four int32), packed flag,
    // [packed length], pixels (zlib level 9 in project files, raw
    // elsewhere), name; outside project files the floating layer and the
    // selection area follow. A block that does not fit the bytes present or
    // the archive's picture budget, or packed pixels that do not expand to
    // the block, fail the archive; packed pixels stay packed until read.
    void Serialize(CArchive& ar) override;

private:
    // The outline 2 pixels inside the block, the timeline row, no mipmaps.
    void FinishBlock(const RECT& rect);
    void BindTexture();
    void SerializePixels(CArchive& ar);
    void SerializeLayer(CArchive& ar);
    void DropLayer();
    // The scene's selection mask, null when there is none.
    const CByteMask* SceneSelectionMask();
    // The whole pixels of the position: object to canvas for an
    // untransformed Painter.
    POINT CanvasOffset() const;
    CMatrix3 ObjectToCanvas() const;
    // The selection's coverage over an object-space rectangle, resampled
    // through the figure's transform.
    std::unique_ptr<CByteMask> CoverageOver(const RECT& objectRect, const CByteMask& selection);
    void BuildLayerMask();

    std::string name;
    int32_t packed = 1;
    // The block's pixels as the project stored them, while its picture
    // holds only its rectangle.
    CPackedPixels packedBlock;
    bool toldUnheld = false;
    std::unique_ptr<CByteMask> selectionMask;
    std::unique_ptr<CByteMask> attributeMask;
    std::unique_ptr<CArgbImage> floatingLayer;
    std::unique_ptr<CByteMask> layerMask;
    std::unique_ptr<CArgbImage> backdrop;
    CFPoint layerRemainder{0, 0};
};
