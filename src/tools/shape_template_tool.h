// The Special Graphics tool: the user picks one of the library's template
// shapes in the panel and drags a rectangle on the canvas; the shape is
// stretched into it (a drag up or left mirrors it, Shift makes it square)
// and becomes a new Curver figure on top, one undo step with a key at the
// current frame. A press and release within a pixel selects instead.
#pragma once

#include "foundation/raster/argb_image.h"
#include "tools/shape_tools.h"

#include <string>
#include <vector>

class CSpecialGraphicTool : public CCreationTool {
public:
    explicit CSpecialGraphicTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnCancel() override;

    int GetSelectedShape() const { return m_selected; }
    // Indexes outside 0..17 are ignored.
    void SetSelectedShape(int index);

    // The 24 x 24 pictures of the shapes, made once per tool by the panel
    // that first shows them; empty until then.
    std::vector<CArgbImage>& Thumbnails() { return m_thumbnails; }

    // The template stretched into the rectangle from press to corner: moved
    // by minus the centre of its bounds widened by 8, scaled by the drag
    // over those bounds' sides, moved to the rectangle's centre.
    static void StretchTemplate(const CBezierPath& shape, const POINT& press, const POINT& corner,
                                CBezierPath& out);

protected:
    const CBezierPath* PreviewPath() const override;

private:
    int m_selected = 0;
    bool m_dragging = false;
    POINT m_press{0, 0};
    POINT m_last{0, 0};
    CBezierPath m_template;
    CBezierPath m_path;
    std::vector<CArgbImage> m_thumbnails;
};
