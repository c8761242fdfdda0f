// One pixel edit of a Painter figure by a paint tool: the target, the
// before- and after-records that make the edit one undo step, and the
// steps every stroke segment takes (map the canvas-window point into the
// block, save the rectangle about to change, change it, record it, mark
// the texture).
#pragma once

#include "foundation/geometry/transform.h"
#include "paint/pixel_blend.h"
#include "scene/paint_edit.h"

#include <functional>
#include <memory>
#include <vector>

class CPainterObject;
class CSceneManager;

// The block pixel under a canvas-window point of a canvas showing the scene
// through view, through the inverse of the Painter's transform (truncated).
POINT WindowToBlockPixel(CPainterObject& painter, int x, int y, const CViewTransform& view);
// The Painter's block with its selection mask.
CPixelBlock PainterPixels(CPainterObject& painter);

// The rectangle spanned by the points, inflated by (dx, dy).
RECT SpanRect(const std::vector<POINT>& points, int dx, int dy);

class CPainterStroke {
public:
    // The records open on the Painter (after-record first) at the first
    // change, so a stroke that changes nothing leaves no undo step.
    // lineMode: each change replaces the one before (the Line modes).
    CPainterStroke(CSceneManager& scene, CPainterObject& painter, bool lineMode);
    // Closes the records: the edit becomes one undo step.
    ~CPainterStroke();
    CPainterStroke(const CPainterStroke&) = delete;
    CPainterStroke& operator=(const CPainterStroke&) = delete;

    CPainterObject& Painter() const { return m_painter; }
    // Saves rect, runs change on the block, records rect and marks it for
    // the texture. Returns rect clipped to the block.
    RECT Change(const RECT& rect, const std::function<void(const CPixelBlock&)>& change);
    // Line modes: puts back what the before-record saved; returns where.
    RECT RestoreSaved();

private:
    void MarkChanged(const RECT& r);

    CSceneManager& m_scene;
    CPainterObject& m_painter;
    bool m_lineMode;
    std::unique_ptr<CPaintEdit> m_after;
    std::unique_ptr<CPaintEdit> m_before;
    RECT m_changed{0, 0, 0, 0};
    bool m_wholeTexture = false;
};
