#include "tools/paint_object_tool.h"

#include "figures/kinds/painter_object.h"
#include "foundation/raster/argb_image.h"
#include "scene/scene_manager.h"

#include <memory>

namespace {

// A drag narrower than this (canvas pixels) is a click.
constexpr int kMinPainterWidth = 2;

} // namespace

CPaintObjectTool::CPaintObjectTool(CToolSite& site)
    : CCreationTool(site, kToolPaintObject, "PAINTOBJ", "Create Paint Object",
                    "Drag and Drop Area on the Canvas to Create Paint Object") {}

bool CPaintObjectTool::OnButtonDown(const CToolEvent& event) {
    m_site.Scene().SetModified(1);
    m_band.Begin(m_site, POINT{event.x, event.y});
    return true;
}

bool CPaintObjectTool::OnMouseMove(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, POINT{event.x, event.y});
    return true;
}

bool CPaintObjectTool::OnButtonUp(const CToolEvent& event) {
    if (!m_band.IsActive())
        return false;
    m_band.Move(m_site, POINT{event.x, event.y});
    RECT area;
    event.view.MapRectToScene(area, NormalizedRect(m_band.End(m_site)));
    area = NormalizedRect(area);
    // Only the width decides: a drag two pixels wide and none high still
    // makes a (zero-high) paint layer.
    if (area.right - area.left < kMinPainterWidth) {
        SelectFigureAtPoint(m_site, event);
        return true;
    }
    std::unique_ptr<CArgbImage> block = AllocatePixelBlock(area);
    if (!block) {
        m_site.Redraw();
        return true;
    }
    block->Fill(0);
    auto painter = std::make_unique<CPainterObject>();
    painter->SetImage(std::move(block));
    // A new paint layer lives on the frame it was made on.
    const int frame = m_site.Scene().GetCurrentFrame();
    painter->SetSpan(frame, frame + 1);
    painter->SetName(m_name);
    CommitNewFigure(m_site, std::move(painter));
    m_site.Redraw();
    return true;
}

bool CPaintObjectTool::OnCancel() {
    if (!m_band.IsActive())
        return false;
    m_band.End(m_site);
    m_site.Redraw();
    return true;
}
