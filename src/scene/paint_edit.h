// Paint edit records: one pixel edit of a Painter figure (a stroke, a fill,
// an erase) as one undo step that saves only the pixels it touched. The
// tool opens a before-record and an after-record on the Painter, reports
// each rectangle to the before-record before changing it and to the
// after-record after changing it, and closes the before-record first and
// the after-record second: closing records them as a pair (undo type 11).
//
// Record after the two type ids: int32 figure index, int32 block count,
// then per block its rectangle in block pixels (four int32) and its
// width x height x 4 pixel bytes.
#pragma once

#include "foundation/geometry/geometry.h"
#include "foundation/raster/argb_image.h"
#include "scene/undo_command.h"

#include <memory>
#include <vector>

class CPainterObject;

enum class PaintEditSide { After = 0, Before = 1 };

// The part of r outside covered as at most four disjoint rectangles: 0
// when r lies inside covered, r itself when they do not overlap.
int SubtractRect4(const RECT& r, const RECT& covered, RECT out[4]);
// A new image over r (in the image's pixel coordinates, inside it) with
// those pixels; null when it cannot be allocated.
std::unique_ptr<CArgbImage> CopyBlock(const CArgbImage& image, const RECT& r);
// Writes the block back at its rectangle; rows within the exclusion's rows
// skip the columns inside it.
void PasteBlock(CArgbImage& image, const CArgbImage& block, const RECT* exclusion);

class CPaintEdit final : public CObjectSnapshotCmd {
public:
    // The record the undo factory reads.
    explicit CPaintEdit(CSceneManager& scene);
    // A live record on the Painter, which is in the scene's list. lineMode:
    // each report replaces what was saved; keep: only the first report
    // (before-record) or the last (after-record) is kept.
    CPaintEdit(CSceneManager& scene, CPainterObject& painter, PaintEditSide side, bool lineMode,
               bool keep);
    // Closes a live record: an after-record saves the final pixels of its
    // rectangles, then the record goes to the undo manager (the
    // before-record empties the redo stack, the after-record keeps it).
    // Nothing is recorded for a Painter no longer in the scene's list.
    ~CPaintEdit() override;

    // A rectangle in block pixels about to change (before-record) or just
    // changed (after-record), clipped to the block. False when its pixels
    // could not be saved for want of memory: the caller must then leave
    // them as they are.
    bool AddRect(const RECT& rect);
    // Writes the saved blocks back into the Painter's block; returns the
    // union of their rectangles.
    RECT RestoreRects();

    bool Redo() override;
    bool Undo() override;
    void Serialize(CArchive& ar) override;

    size_t GetBlockCount() const { return m_blocks.size(); }
    const CArgbImage& GetBlockAt(size_t i) const { return *m_blocks[i]; }

private:
    bool SaveBlock(const RECT& rect, bool atFront);
    void FinishAfterRecord();
    CPainterObject* FindPainter() const;

    CPainterObject* m_painter = nullptr; // live records only
    std::vector<std::unique_ptr<CArgbImage>> m_blocks;
    std::vector<RECT> m_rects;
    RECT m_covered{0, 0, 0, 0};
    int32_t m_index = -1;
    bool m_lineMode = false;
    PaintEditSide m_side = PaintEditSide::After;
    bool m_live = false;
    bool m_keep = false;
    bool m_failed = false;
};
