#include "foundation/geometry/transform_handles.h"

#include "foundation/geometry/angles.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/transform.h"

#include <algorithm>
#include <cmath>

namespace {

// Distance of the rotation handle beyond the right edge.
constexpr float kRotationHandleDistance = 15.0f;
// A drag may not make the box thinner than this: a zero scale would collapse
// the content for good.
constexpr float kMinBoxExtent = 0.1f;

// space, step, inverse of space: step applied in space's target frame.
CMatrix3 ConjugateBySpace(const CMatrix3& space, const CMatrix3& step) {
    CMatrix3 inverse = space;
    inverse.Invert();
    CMatrix3 m = space;
    m.Multiply(step);
    m.Multiply(inverse);
    return m;
}

// A turn by degrees about c.
CMatrix3 RotationAbout(const CFPoint& c, float degrees) {
    CMatrix3 m = TranslationMatrix(CFPoint(-c.x, -c.y));
    m.Multiply(RotationMatrix(degrees));
    m.Multiply(TranslationMatrix(c));
    return m;
}

// Strictly inside the convex quadrilateral of the four corners: on the same
// side of all four edges. Two triangles tested strictly would lose the
// diagonal between them, the box's centre among it.
bool IsInsideTurnedBox(const CFPoint* corners, float x, float y) {
    int above = 0, below = 0;
    for (int i = 0; i < 4; ++i) {
        const CFPoint& a = corners[i];
        const CFPoint& b = corners[(i + 1) % 4];
        const float cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        above += cross > 1e-6f;
        below += cross < -1e-6f;
    }
    return above == 4 || below == 4;
}

} // namespace

CTransformHandles::CTransformHandles() {
    rect.SetRect(0, 0, 0, 0);
}

void CTransformHandles::SetRect(const CFRect& r) {
    rect = r;
    angle = 0;
}

void CTransformHandles::Offset(const POINT& delta) {
    rect.OffsetRect(float(delta.x), float(delta.y));
}

void CTransformHandles::MapPoint(const CFPoint& in, CFPoint& out) const {
    matrix.TransformPoint(in, out);
}

void CTransformHandles::ComputeHandlePoints(CFPoint* p, const CViewTransform* view) const {
    const CMatrix3 turn = RotationAbout(rect.CenterPoint(), angle);
    const CFPoint corners[4] = {{rect.left, rect.top},
                                {rect.right, rect.top},
                                {rect.right, rect.bottom},
                                {rect.left, rect.bottom}};
    for (int i = 0; i < 4; ++i)
        turn.TransformPoint(corners[i], p[i]);

    float distance = ScaledHandleSize(kRotationHandleDistance);
    if (view) {
        CMatrix3 toScene;
        view->BuildInverseMatrix(toScene);
        distance = toScene.MapPoint(CFPoint(distance, 0)).x - toScene.MapPoint(CFPoint(0, 0)).x;
    }
    CFPoint along = p[1] - p[0];
    along.Normalize();
    p[4] = (p[1] + p[2]) * 0.5f + along * distance;
    for (int i = 0; i < 4; ++i)
        p[5 + i] = (p[i] + p[(i + 1) % 4]) * 0.5f;
}

int CTransformHandles::HitTest(const CMatrix3& toWindow, const POINT& point, int& handle,
                               const CViewTransform* view) const {
    handle = -1;
    CFPoint p[kHandleCount];
    ComputeHandlePoints(p, view);
    for (CFPoint& q : p)
        toWindow.TransformPoint(q, q);
    const float x = float(point.x), y = float(point.y);
    const float hw = float(ScaledHandleSize(handleWidth)) / 2;
    const float hh = float(ScaledHandleSize(handleHeight)) / 2;
    for (int i = 0; i < kHandleCount; ++i) {
        // The drawn square: left and top edges inside, right and bottom not.
        if (x >= p[i].x - hw && x < p[i].x + hw && y >= p[i].y - hh && y < p[i].y + hh) {
            handle = i;
            return 1;
        }
    }
    return IsInsideTurnedBox(p, x, y) ? 1 : 0;
}

std::optional<CursorShape> CTransformHandles::HandleCursor(int hitResult, int handle) const {
    float base = 0;
    switch (handle) {
    case 0:
    case 2:
        base = 135;
        break;
    case 1:
    case 3:
        base = 45;
        break;
    case 5:
    case 7:
        base = 90;
        break;
    case 6:
    case 8:
        base = 0;
        break;
    case kRotationHandle:
        return CursorShape::Rotate;
    default:
        if (hitResult != 1)
            return std::nullopt;
        return CursorShape::SizeAll;
    }
    return GetSizeCursorForAngle(base - angle);
}

void CTransformHandles::DragHandle(int handle, const POINT& from, const POINT& to,
                                   const CMatrix3& space) {
    const CFPoint d = RotationMatrix(-angle).MapPoint(
        CFPoint(float(to.x) - float(from.x), float(to.y) - float(from.y)));
    bool left = false, right = false, top = false, bottom = false;
    switch (handle) {
    case 1:
        right = top = true;
        break;
    case 2:
        right = bottom = true;
        break;
    case 3:
        left = bottom = true;
        break;
    case 5:
        top = true;
        break;
    case 6:
        right = true;
        break;
    case 7:
        bottom = true;
        break;
    case 8:
        left = true;
        break;
    default: // handle 0 and anything unknown
        left = top = true;
        break;
    }
    CFRect r = rect;
    if (left)
        r.left += d.x;
    if (right)
        r.right += d.x;
    if (top)
        r.top += d.y;
    if (bottom)
        r.bottom += d.y;

    const bool movesX = left || right, movesY = top || bottom;
    const float oldW = rect.Width(), oldH = rect.Height();
    const float newW = r.Width(), newH = r.Height();
    if ((movesX && !(std::fabs(newW) >= kMinBoxExtent)) ||
        (movesY && !(std::fabs(newH) >= kMinBoxExtent))) {
        matrix.SetIdentity();
        return;
    }
    // Signed ratios: a drag across the opposite side mirrors the content,
    // just as the box then covers the mirrored side.
    const float sx = movesX && oldW > 0 && newW != oldW ? newW / oldW : 1.0f;
    const float sy = movesY && oldH > 0 && newH != oldH ? newH / oldH : 1.0f;

    // The point that stays, in the unturned frame and on the screen.
    const CFPoint centre = rect.CenterPoint();
    const CMatrix3 turn = RotationAbout(centre, angle);
    const CFPoint fixedInBox(left ? rect.right : (right ? rect.left : centre.x),
                             top ? rect.bottom : (bottom ? rect.top : centre.y));
    const CFPoint fixed = turn.MapPoint(fixedInBox);
    CMatrix3 step = TranslationMatrix(CFPoint(-fixed.x, -fixed.y));
    step.Multiply(RotationMatrix(-angle));
    step.Multiply(ScaleMatrix(CFPoint(sx, sy)));
    step.Multiply(RotationMatrix(angle));
    step.Multiply(TranslationMatrix(fixed));
    matrix = ConjugateBySpace(space, step);

    // The box turns about its own centre, which the drag moved: shift the
    // new box so that, turned, it covers the scaled content.
    r.NormalizeRect();
    const CFPoint newCentre = r.CenterPoint();
    const CFPoint shift = turn.MapPoint(newCentre) - newCentre;
    r.OffsetRect(shift);
    rect = r;
}

void CTransformHandles::RotateByDrag(const POINT& from, const POINT& to, const POINT& pivotOffset,
                                     const CMatrix3& space) {
    const CFPoint centre = rect.CenterPoint();
    const CFPoint pivot = centre + PointToFPoint(pivotOffset);
    const CFPoint a = PointToFPoint(from) - pivot;
    const CFPoint b = PointToFPoint(to) - pivot;
    const float lengths = a.Length() * b.Length();
    // A drag starting or ending on the pivot has no angle; rounding may push
    // the sine a hair past 1.
    float delta = 0;
    if (lengths > 0) {
        const float sine = std::clamp((a.x * b.y - a.y * b.x) / lengths, -1.0f, 1.0f);
        delta = std::asin(sine) * kRadToDeg;
    }
    angle += delta;
    matrix = ConjugateBySpace(space, RotationAbout(centre, delta));
}
