// The base of the attribute panel's pages: the changes a page asks of the
// current figure, one typed signal per kind of change. The page does not
// apply them itself; the attribute panel it sits on does, with the undo
// snapshots, the key frame and the notice each kind of change takes.
#pragma once

#include "figures/text/text_attrib.h"
#include "foundation/fill/fill_style.h"
#include "foundation/geometry/transform.h"
#include "paint/paint_brush.h"
#include "ui/option_panel.h"

#include <cstdint>

class CAttributePage : public COptionPanel {
    Q_OBJECT

public:
    using COptionPanel::COptionPanel;

signals:
    // The page changed the figure itself: the panel keys it and tells the
    // other windows.
    void valuesChanged();
    // CGraphObject::RenderMode, or another value that draws nothing.
    void renderModeChanged(int mode);
    void brushChanged(const CPaintBrush& brush);
    void textAttribChanged(const CTextAttrib& attrib);
    void transformChanged(const CTransform2D& transform);
    // The opacity as a byte: 255 is opaque.
    void opacityChanged(uint8_t opacity);
    // The span the page showed and the one the user asked for, in frames.
    void lifeSpanChanged(int oldStart, int oldEnd, int newStart, int newEnd);
    void fillStyleChanged(const CFillStyle& fill);
};
