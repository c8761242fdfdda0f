/*
 * Builds figures whose shape is a set of Bezier contours held in outline. The constructor taking a
 * path fills the outline first and then asks IsClosed, which reads the first contour, whether the
 * decorations must be replaced. The other methods edit that same outline in place and leave when
 * there is none.
 */
#include "figures/kinds/curver_object.h"

#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/kinds/scene_services.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/raster/shape.h"
#include "paint/paint_brush.h"

CCurverObject::CCurverObject() {
    outline = std::make_unique<CShape>();
    typeName = "Curver";
}

CCurverObject::CCurverObject(const CBezierPath& path, int32_t width) {
    outline = std::make_unique<CShape>();
    outline->AddPath(path, path.IsClosed());
    typeName = "Curver";
    // A closed path keeps the decorations it was constructed with, and lineWidth stays at 1: width
    // is used for open paths only.
    if (IsClosed())
        return;
    lineWidth = width;
    auto stroke = std::make_unique<CBrushAdron>();
    if (const CPaintBrush* toolBrush = GetScene().GetBrushToolBrush())
        stroke->brush = *toolBrush;
    // Set after the tool's brush is copied, as the copy would overwrite the size.
    stroke->brush.size = float(width);
    decorations->DeleteAll();
    decorations->decorations.push_back(std::move(stroke));
}

CCurverObject::~CCurverObject() = default;

int CCurverObject::PostLoad() {
    if (!outline)
        return 0;
    GetTimelineItem();
    reRender = 1;
    return 1;
}

void CCurverObject::CenterPath() {
    if (!outline)
        return;
    const RECT b = outline->CalcBounds();
    // The sums are widened so that large bounds cannot overflow, and the halves are whole numbers:
    // 10 and 15 give 12.
    const CFPoint c(float((int64_t(b.left) + b.right) / 2), float((int64_t(b.top) + b.bottom) / 2));
    outline->Offset(-c.x, -c.y);
    transform.position = c;
    transform.pivot = CFPoint(0, 0);
}

int CCurverObject::IsClosed() const {
    if (!outline || outline->contours.empty())
        return 0;
    return outline->contours.front()->closed;
}

void CCurverObject::SetClosed(int flag) {
    if (outline && !outline->contours.empty())
        outline->contours.front()->closed = flag;
}

void CCurverObject::SetOutlinePath(const CBezierPath& path) {
    if (!outline)
        return;
    outline->RemoveAllContours();
    outline->AddPath(path, 1);
}
