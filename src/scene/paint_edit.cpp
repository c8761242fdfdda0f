/*
 * Saves the pixels of a Painter's block that an edit touches and writes them back for undo and
 * redo. A live record sits in the Painter's beforeRecord or afterRecord slot and is fed rectangles
 * through AddRect. A before-record copies pixels at once; an after-record without line or keep
 * mode notes the rectangles and copies them in the destructor, which then passes the record on
 * with Record. A record that is not live finds its Painter by index. RestoreRects pastes m_blocks
 * front to back, so where blocks overlap the later one wins.
 */
#include "scene/paint_edit.h"

#include "figures/kinds/painter_object.h"
#include "foundation/io/archive.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsEmptyRect(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The block's pixel rectangle: (0, 0, width, height).
RECT PixelBounds(const CArgbImage& image) {
    return RECT{0, 0, image.Width(), image.Height()};
}

} // namespace

// The top and bottom strips take r's full width and the side strips just the overlap's rows, so no
// pixel falls in two pieces. For r (0,0,10,10) and covered (4,4,20,20) the overlap is (4,4,10,10),
// giving (0,0,10,4) and (0,4,4,10).
int SubtractRect4(const RECT& r, const RECT& covered, RECT out[4]) {
    RECT overlap;
    if (IsEmptyRect(covered) || !IntersectRect(overlap, r, covered)) {
        out[0] = r;
        return 1;
    }
    int n = 0;
    if (r.top < overlap.top)
        out[n++] = RECT{r.left, r.top, r.right, overlap.top};
    if (overlap.bottom < r.bottom)
        out[n++] = RECT{r.left, overlap.bottom, r.right, r.bottom};
    if (r.left < overlap.left)
        out[n++] = RECT{r.left, overlap.top, overlap.left, overlap.bottom};
    if (overlap.right < r.right)
        out[n++] = RECT{overlap.right, overlap.top, r.right, overlap.bottom};
    return n;
}

std::unique_ptr<CArgbImage> CopyBlock(const CArgbImage& image, const RECT& r) {
    std::unique_ptr<CArgbImage> block = AllocatePixelBlock(r);
    if (!block)
        return nullptr;
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(block->Row(y - r.top), image.Row(y) + r.left, size_t(r.right - r.left) * 4);
    return block;
}

void PasteBlock(CArgbImage& image, const CArgbImage& block, const RECT* exclusion) {
    const RECT& r = block.rect;
    const bool sideBySide = exclusion && exclusion->left < r.right && r.left < exclusion->right;
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* from = block.Row(y - r.top);
        uint32_t* to = image.Row(y) + r.left;
        if (!sideBySide || y < exclusion->top || y >= exclusion->bottom) {
            std::memcpy(to, from, size_t(r.right - r.left) * 4);
            continue;
        }
        // Only the parts beside the exclusion; the next block writes the rest.
        const int leftEnd = std::max(exclusion->left, r.left) - r.left;
        // Clamping to r keeps both lengths from going negative: with r's columns 0 to 10 and an
        // exclusion of 4 to 20, leftEnd is 4 and rightStart 10, so the right part is empty.
        const int rightStart = std::min(exclusion->right, r.right) - r.left;
        std::memcpy(to, from, size_t(leftEnd) * 4);
        std::memcpy(to + rightStart, from + rightStart, size_t(r.right - r.left - rightStart) * 4);
    }
}

// m_live stays false here, so AddRect saves nothing and the destructor records nothing.
CPaintEdit::CPaintEdit(CSceneManager& scene) : CObjectSnapshotCmd(scene, UndoType::PaintEdit) {}

CPaintEdit::CPaintEdit(CSceneManager& scene, CPainterObject& painter, PaintEditSide side,
                       bool lineMode, bool keep)
    : CObjectSnapshotCmd(scene, UndoType::PaintEdit), m_painter(&painter),
      m_index(scene.FindObject(&painter)), m_lineMode(lineMode), m_side(side), m_live(true),
      m_keep(keep) {
    (side == PaintEditSide::Before ? painter.beforeRecord : painter.afterRecord) = this;
}

CPaintEdit::~CPaintEdit() {
    if (!m_live)
        return;
    // A Painter that left the scene during the edit may be gone: it is
    // neither touched nor recorded.
    const bool inScene = m_index >= 0;
    if (inScene && m_scene.FindObject(m_painter) < 0)
        return;
    CPaintEdit*& slot =
        m_side == PaintEditSide::Before ? m_painter->beforeRecord : m_painter->afterRecord;
    // The slot may hold another record by now, which must stay in place.
    if (slot == this)
        slot = nullptr;
    if (!inScene)
        return;
    // In line and keep modes AddRect has already copied the pixels. This runs before the test of
    // m_failed because the copying here can set it.
    if (m_side == PaintEditSide::After && !m_lineMode && !m_keep)
        FinishAfterRecord();
    // A record that lost pixels for want of memory would restore a mix.
    if (!m_failed)
        Record(m_side == PaintEditSide::After);
}

bool CPaintEdit::SaveBlock(const RECT& rect, bool atFront) {
    std::unique_ptr<CArgbImage> block = CopyBlock(*m_painter->GetBlock(), rect);
    if (!block) {
        m_failed = true;
        return false;
    }
    m_blocks.insert(atFront ? m_blocks.begin() : m_blocks.end(), std::move(block));
    return true;
}

bool CPaintEdit::AddRect(const RECT& rect) {
    if (!m_live || !m_painter->GetBlock() || !m_painter->GetBlock()->HasPixels())
        return true;
    // Clearing comes before clipping, so a report wholly outside the block leaves no pixels of the
    // former one behind.
    if (m_lineMode && !m_keep)
        m_blocks.clear();
    RECT r;
    if (!IntersectRect(r, rect, PixelBounds(*m_painter->GetBlock())) || IsEmptyRect(r))
        return true;
    // At most one block is held here. An after-record swaps it for the latest pixels; a
    // before-record keeps the one it has.
    if (m_lineMode || m_keep) {
        if (m_side == PaintEditSide::After)
            m_blocks.clear();
        if (!m_blocks.empty())
            return true;
        return SaveBlock(r, false);
    }
    // Later rectangles of the same edit may still change these pixels, so their copying waits for
    // FinishAfterRecord.
    if (m_side == PaintEditSide::After) {
        m_rects.push_back(r);
        return true;
    }
    RECT pieces[4];
    const int n = SubtractRect4(r, m_covered, pieces);
    bool saved = true;
    // m_covered is just the previous rectangle, so a pixel touched earlier than that may be copied
    // again, already changed. Inserting at the front makes the older block paste later, which
    // brings the original pixel back.
    for (int i = 0; i < n; ++i)
        saved = SaveBlock(pieces[i], true) && saved;
    m_covered = r;
    return saved;
}

void CPaintEdit::FinishAfterRecord() {
    if (!m_painter->GetBlock() || !m_painter->GetBlock()->HasPixels())
        return;
    m_covered = RECT{0, 0, 0, 0};
    // The pixels are final by now, so overlapping blocks agree and skipping the neighbour's area
    // merely saves memory.
    for (auto it = m_rects.rbegin(); it != m_rects.rend(); ++it) {
        if (it == m_rects.rbegin()) {
            SaveBlock(*it, false);
        } else {
            RECT pieces[4];
            const int n = SubtractRect4(*it, m_covered, pieces);
            for (int i = 0; i < n; ++i)
                SaveBlock(pieces[i], true);
        }
        m_covered = *it;
    }
}

RECT CPaintEdit::RestoreRects() {
    RECT all{0, 0, 0, 0};
    CPainterObject* painter = m_live ? m_painter : FindPainter();
    if (!painter || !painter->GetBlock())
        return all;
    CArgbImage& image = *painter->GetBlock();
    for (size_t i = 0; i < m_blocks.size(); ++i) {
        const RECT* next = i + 1 < m_blocks.size() ? &m_blocks[i + 1]->rect : nullptr;
        PasteBlock(image, *m_blocks[i], next);
        if (i == 0)
            all = m_blocks[i]->rect;
        else
            UnionRect(all, all, m_blocks[i]->rect);
    }
    return all;
}

CPainterObject* CPaintEdit::FindPainter() const {
    auto* painter = dynamic_cast<CPainterObject*>(m_scene.GetObjectAt(m_index));
    if (!painter || !painter->GetBlock() || !painter->GetBlock()->HasPixels())
        return nullptr;
    // Every block must lie inside the Painter's block as it is now.
    const RECT bounds = PixelBounds(*painter->GetBlock());
    for (const auto& block : m_blocks) {
        RECT inside;
        // An intersection equal to the rectangle means nothing was cut off. PasteBlock does no
        // clipping, so a block reaching outside would write beyond the image's rows.
        if (IsEmptyRect(block->rect) || !IntersectRect(inside, block->rect, bounds) ||
            std::memcmp(&inside, &block->rect, sizeof inside) != 0)
            return nullptr;
    }
    return painter;
}

bool CPaintEdit::Redo() {
    CPainterObject* painter = FindPainter();
    if (!painter)
        return false;
    const RECT changed = RestoreRects();
    painter->SetTextureRect(changed);
    painter->SetTextureModified(1);
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

// Both directions paste the same saved pixels; the record's side decides whether they show the
// state before or after the edit.
bool CPaintEdit::Undo() {
    if (!Redo())
        return false;
    m_scene.NotifyObservers(nullptr, kHintProject);
    return true;
}

void CPaintEdit::Serialize(CArchive& ar) {
    SerializeHeader(ar);
    if (ar.IsStoring()) {
        ar << m_index << int32_t(m_blocks.size());
        for (const auto& block : m_blocks)
            block->Serialize(ar);
        return;
    }
    int32_t count = 0;
    // Side and Painter pointer are not stored: a loaded record needs just the index and the
    // blocks, in their saved order.
    ar >> m_index >> count;
    m_blocks.clear();
    // Each block holds at least its 16-byte rectangle.
    if (!ar.CheckCount(count, 16, "paint edit blocks"))
        return;
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        auto block = std::make_unique<CArgbImage>();
        block->Serialize(ar);
        m_blocks.push_back(std::move(block));
    }
}
