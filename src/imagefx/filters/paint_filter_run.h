// One run of a paint filter on a Painter: the pixels taken before any
// preview, previews written in while the dialog is open, the Painter put
// back as it was, and the final result applied as one undo step.
#pragma once

#include "foundation/raster/argb_image.h"

class CPaintFilter;
class CPainterObject;
class ISceneServices;

// The current figure when it is a Painter, else null.
CPainterObject* GetSelectedPainter(const ISceneServices& scene);

class CPaintFilterRun {
public:
    CPaintFilterRun(ISceneServices& scene, CPainterObject& painter, CPaintFilter& filter);

    // Backups of the whole block and of the floating layer when there is
    // one; the filter's source = the layer, else the selected pixels (the
    // whole block with nothing selected). False when the selection misses
    // the block: nothing to filter.
    bool TakePixels();
    // The filter's last finished picture into the Painter, over the backup;
    // nothing once the preview has stopped. Window thread only.
    void ApplyPreview();
    // The Painter's pixels as they were before the run, byte for byte.
    void Restore();
    // The requested parameters filtered from the source and written in, as
    // one undo step; the observers are told.
    void Apply();

    CPainterObject& Painter() const { return m_painter; }

private:
    void WriteResult(const CArgbImage& result);

    ISceneServices& m_scene;
    CPainterObject& m_painter;
    CPaintFilter& m_filter;
    CArgbImage m_block;
    CArgbImage m_layerPixels;
    // The last preview taken from the filter; kept between previews.
    CArgbImage m_preview;
    bool m_layer = false;
    bool m_taken = false;
};
