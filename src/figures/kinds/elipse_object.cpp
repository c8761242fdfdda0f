/*
 * Turns angles, a size and two flags into an ellipse outline. RebuildPath and Tween set those
 * values and then go through BuildOutline, which replaces the whole outline. Loading does not: the
 * outline comes from the base record that follows the ellipse's own fields.
 */
#include "figures/kinds/elipse_object.h"

#include "figures/kinds/curve_paths.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/raster/shape.h"

#include <cstdlib>
#include <string>

CElipseObject::CElipseObject() {
    typeName = "Elipse";
}

void CElipseObject::BuildOutline(int32_t square) {
    CBezierPath path;
    BuildElipsePath(width, height, square, startAngle, endAngle, arcFlag, path);
    outline = std::make_unique<CShape>();
    outline->AddPath(path, path.IsClosed());
}

void CElipseObject::RebuildPath(const RECT* rect) {
    if (rect) {
        // Only the rectangle's size is taken; where it lies does not move the figure. The
        // subtraction is done in 64 bits because the difference of two int32 values may not fit in
        // one.
        width = int32_t(int64_t(rect->right) - rect->left);
        height = int32_t(int64_t(rect->bottom) - rect->top);
    }
    BuildOutline(squareFlag);
    if (rect)
        GetTimelineItem();
    reRender = 1;
}

void CElipseObject::SetPosition(const CFPoint& point) {
    transform.position = point;
    transform.pivot = CFPoint(0, 0);
}

void CElipseObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << startAngle << endAngle << arcFlag << width << height << squareFlag;
        CGraph::Serialize(ar);
        return;
    }
    ar >> startAngle >> endAngle >> arcFlag >> width >> height;
    // Older documents carry no flag, so it is reset rather than left at the figure's earlier
    // value.
    squareFlag = 0;
    if (GetDocumentVersion() >= kElipseSquareSince)
        ar >> squareFlag;
    // Widened before std::abs, since the smallest int32 has no positive counterpart. Negative
    // sides down to -kMaxElipseSide pass.
    if (ar.IsOk() &&
        (std::abs(int64_t(width)) > kMaxElipseSide || std::abs(int64_t(height)) > kMaxElipseSide)) {
        ar.Fail("ellipse figure: size " + std::to_string(width) + " x " + std::to_string(height) +
                " exceeds " + std::to_string(kMaxElipseSide) + " pixels");
    }
    CGraph::Serialize(ar);
}

void CElipseObject::Tween(CGraph& from, CGraph& to, float t, int frame) {
    TweenAttributes(from, to, t, frame);
    auto* a = dynamic_cast<CElipseObject*>(&from);
    auto* b = dynamic_cast<CElipseObject*>(&to);
    // The attributes are already blended here, so an unlike pair still gets its opacity, transform
    // and one-frame span.
    if (!a || !b || from.GetTypeName() != to.GetTypeName())
        return;
    startAngle = (1.0f - t) * a->startAngle + t * b->startAngle;
    endAngle = (1.0f - t) * a->endAngle + t * b->endAngle;
    // Each share is truncated before the sum: widths 5 and 7 at t = 0.5 give 2 + 3 = 5.
    width = int32_t((1.0f - t) * float(a->width)) + int32_t(t * float(b->width));
    height = int32_t((1.0f - t) * float(a->height)) + int32_t(t * float(b->height));
    Interpolate(from, to, t, 0);
    // Comes after the sizes are blended, since BuildOutline reads the members.
    BuildOutline(0);
    GetTimelineItem();
    reRender = 1;
}
