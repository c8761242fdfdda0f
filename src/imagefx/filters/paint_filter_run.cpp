/*
 * Carries a filter's pictures into a Painter and can put the old pixels back. Taking the pixels
 * comes first: it backs up the block and any floating layer and gives the filter its source, and
 * the other steps do nothing until it has succeeded. Previews and the final result share one write
 * path, which starts from the backup, so successive previews do not build on each other.
 */
#include "imagefx/filters/paint_filter_run.h"

#include "figures/kinds/painter_object.h"
#include "figures/kinds/scene_services.h"
#include "imagefx/filters/paint_filter.h"
#include "scene/figure_change.h"

CPainterObject* GetSelectedPainter(const ISceneServices& scene) {
    CGraph* figure = scene.GetCurrentObject();
    if (!figure || figure->GetTypeName() != "Painter")
        return nullptr;
    return dynamic_cast<CPainterObject*>(figure);
}

CPaintFilterRun::CPaintFilterRun(ISceneServices& scene, CPainterObject& painter,
                                 CPaintFilter& filter)
    : m_scene(scene), m_painter(painter), m_filter(filter) {}

bool CPaintFilterRun::TakePixels() {
    // Cleared first, so that a failed attempt also disables an earlier backup.
    m_taken = false;
    const CArgbImage* block = m_painter.GetBlock();
    if (!block)
        return false;
    m_block = *block;
    m_layer = m_painter.HasFloatingLayer();
    if (m_layer) {
        m_layerPixels = *m_painter.GetFloatingLayer();
        m_filter.SetSource(m_layerPixels);
    } else {
        CArgbImage selected;
        if (!m_painter.CopySelectedPixels(selected))
            return false;
        m_filter.SetSource(selected);
    }
    m_taken = m_filter.Source().PixelCount() > 0;
    return m_taken;
}

void CPaintFilterRun::WriteResult(const CArgbImage& result) {
    if (!m_taken || !result.HasPixels())
        return;
    if (m_layer) {
        // Every write starts from the block as it was, so that partly
        // covered pixels are not blended twice.
        if (CArgbImage* block = m_painter.GetBlock())
            *block = m_block;
        m_painter.ApplyFilteredPixels(nullptr, result);
    } else {
        m_painter.ApplyFilteredPixels(&m_block, result);
    }
}

void CPaintFilterRun::ApplyPreview() {
    if (!m_filter.PreviewLive())
        return;
    m_filter.CopyResult(m_preview);
    WriteResult(m_preview);
    m_scene.NotifyObservers(1);
}

void CPaintFilterRun::Restore() {
    if (!m_taken)
        return;
    // The layer goes back before the block, so that anything this call writes into the block is
    // replaced by the backup.
    if (m_layer)
        m_painter.ApplyFilteredPixels(nullptr, m_layerPixels);
    if (CArgbImage* block = m_painter.GetBlock())
        *block = m_block;
    m_painter.SetModified(1);
}

void CPaintFilterRun::Apply() {
    if (!m_taken)
        return;
    ChangeFigure(m_scene, m_painter, [this] {
        // Uses the filter's work image on this thread, so the preview worker must have been
        // stopped before.
        m_filter.ProcessRequested();
        WriteResult(m_filter.CopyResult());
    });
}
