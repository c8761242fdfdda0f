/*
 * Lets paint tools change a Painter's pixels as one undoable edit and keeps its texture in step. A
 * tool maps its window points into the block, spans them with a rectangle and passes that to
 * Change with the function that paints. Change clips the rectangle, saves it in the before-record,
 * paints, notes it in the after-record and marks it for upload. The records open at the first
 * change and close with the stroke object.
 */
#include "tools/paint/painter_stroke.h"

#include "figures/kinds/painter_object.h"
#include "scene/scene_manager.h"

#include <algorithm>

POINT WindowToBlockPixel(CPainterObject& painter, int x, int y, const CViewTransform& view) {
    CFPoint object;
    painter.GetTransform().MapFPointToScreen(object, CFPoint(float(x), float(y)), 1, view);
    const RECT block = painter.GetBlockRect();
    // Truncated toward zero, as every block position of the paint tools.
    return POINT{int32_t(object.x - float(block.left)), int32_t(object.y - float(block.top))};
}

CPixelBlock PainterPixels(CPainterObject& painter) {
    CArgbImage* block = painter.GetBlock();
    CByteMask* selection = painter.GetSelectionMask();
    // The mask goes along only when its size equals the block's, because the pixel block carries a
    // single width and height for both buffers.
    const bool fits = selection && selection->HasData() && selection->width == block->Width() &&
                      selection->height == block->Height();
    return CPixelBlock{block->Pixels(), fits ? selection->Data() : nullptr, block->Width(),
                       block->Height()};
}

RECT SpanRect(const std::vector<POINT>& points, int dx, int dy) {
    if (points.empty())
        return RECT{0, 0, 0, 0};
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    // The points (3,4) and (10,2) with dx and dy 2 span 3,2 to 10,4 and give the rectangle 1,0 to
    // 12,6.
    for (const POINT& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return RECT{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}

CPainterStroke::CPainterStroke(CSceneManager& scene, CPainterObject& painter, bool lineMode)
    : m_scene(scene), m_painter(painter), m_lineMode(lineMode) {
    painter.GetSelectionMask();
}

CPainterStroke::~CPainterStroke() {
    // The records close in the reverse of their opening: the after-record opened first and closes
    // last.
    m_before.reset();
    m_after.reset();
}

RECT CPainterStroke::Change(const RECT& rect,
                            const std::function<void(const CPixelBlock&)>& change) {
    CArgbImage* block = m_painter.GetBlock();
    if (!block || !block->HasPixels())
        return RECT{0, 0, 0, 0};
    RECT r;
    // A rectangle wholly off the block returns before the records open, so it leaves no undo step.
    if (!IntersectRect(r, rect, RECT{0, 0, block->Width(), block->Height()}))
        return RECT{0, 0, 0, 0};
    if (!m_after) {
        m_after = std::make_unique<CPaintEdit>(m_scene, m_painter, PaintEditSide::After, m_lineMode,
                                               false);
        m_before = std::make_unique<CPaintEdit>(m_scene, m_painter, PaintEditSide::Before,
                                                m_lineMode, false);
    }
    // Pixels the record could not save for want of memory stay as they are.
    if (m_painter.beforeRecord && !m_painter.beforeRecord->AddRect(r))
        return RECT{0, 0, 0, 0};
    change(PainterPixels(m_painter));
    if (m_painter.afterRecord)
        m_painter.afterRecord->AddRect(r);
    MarkChanged(r);
    return r;
}

RECT CPainterStroke::RestoreSaved() {
    if (!m_painter.beforeRecord)
        return RECT{0, 0, 0, 0};
    const RECT r = m_painter.beforeRecord->RestoreRects();
    if (r.right > r.left && r.bottom > r.top)
        MarkChanged(r);
    return r;
}

void CPainterStroke::MarkChanged(const RECT& r) {
    // The texture takes one changed rectangle at its next upload: the part
    // this stroke changed since the last upload, or the whole picture when
    // another change still waits for it too.
    if (!m_painter.IsTextureModified()) {
        // Nothing waits for upload, so the area collected earlier is already on the texture and
        // collecting starts afresh with r.
        m_changed = r;
        m_wholeTexture = false;
    } else if (m_wholeTexture || m_changed.right <= m_changed.left) {
        m_wholeTexture = true;
    } else {
        UnionRect(m_changed, m_changed, r);
    }
    // An empty rectangle stands for the whole picture here.
    m_painter.SetTextureRect(m_wholeTexture ? RECT{0, 0, 0, 0} : m_changed);
    m_painter.SetTextureModified(1);
}
