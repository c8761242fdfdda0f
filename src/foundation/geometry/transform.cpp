/*
 * Builds the matrices that take figures from their own space through the scene to a canvas window,
 * and edits figures by mouse drags. Points are row vectors, so a matrix multiplied on later acts
 * later. The drag methods bring window points back through the inverted view before changing the
 * transform's fields; no matrix is cached, so the next BuildMatrix sees the edit. The perspective
 * warp stands apart and uses no matrix.
 */
#include "foundation/geometry/transform.h"

#include "foundation/geometry/angles.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"

#include <algorithm>
#include <cmath>

namespace {

void MultiplyBy(CMatrix3& m, const CMatrix3& step) {
    m.Multiply(step);
}

// Canvas-window point to integer scene point through the inverted view.
POINT WindowToScene(const POINT& p, const CViewTransform& view) {
    CMatrix3 inverse;
    view.BuildInverseMatrix(inverse);
    POINT out;
    inverse.TransformIntPoint(p, out);
    return out;
}

} // namespace

bool CTransform2D::operator==(const CTransform2D& o) const {
    return position == o.position && scale == o.scale && angle == o.angle && pivot == o.pivot;
}

// m is multiplied, not reset: whatever it holds on entry acts first, so callers wanting the bare
// transform pass an identity. Scale precedes the pivot steps, so it never affects the matrix's
// translation.
void CTransform2D::BuildMatrix(CMatrix3& m) const {
    MultiplyBy(m, ScaleMatrix(scale));
    MultiplyBy(m, TranslationMatrix(CFPoint(-pivot.x, -pivot.y)));
    MultiplyBy(m, RotationMatrix(angle));
    MultiplyBy(m, TranslationMatrix(pivot));
    MultiplyBy(m, TranslationMatrix(position));
}

void CTransform2D::BuildScreenMatrix(CMatrix3& m, const CViewTransform& view) const {
    BuildMatrix(m);
    // The view needs a matrix of its own: CViewTransform::BuildMatrix overwrites its argument and
    // would wipe out the object part.
    CMatrix3 viewMatrix;
    view.BuildMatrix(viewMatrix);
    m.Multiply(viewMatrix);
}

void CTransform2D::MapPointToScreen(POINT& out, const POINT& in, int inverse,
                                    const CViewTransform& view) const {
    MapFPointToScreenInt(out, PointToFPoint(in), inverse, view);
}

void CTransform2D::MapFPointToScreenInt(POINT& out, const CFPoint& in, int inverse,
                                        const CViewTransform& view) const {
    CFPoint p;
    MapFPointToScreen(p, in, inverse, view);
    out = FPointToPoint(p);
}

void CTransform2D::MapFPointToSceneInt(POINT& out, const CFPoint& in, int inverse) const {
    CMatrix3 m;
    BuildMatrix(m);
    if (inverse)
        m.Invert();
    out = FPointToPoint(m.MapPoint(in));
}

void CTransform2D::MapFPointToScreen(CFPoint& out, const CFPoint& in, int inverse,
                                     const CViewTransform& view) const {
    CMatrix3 m;
    BuildScreenMatrix(m, view);
    if (inverse)
        m.Invert();
    out = m.MapPoint(in);
}

void CTransform2D::Serialize(CArchive& ar) {
    // Both branches must keep one order, reserved2 ahead of reserved1, or values would load into
    // the wrong fields.
    if (ar.IsStoring())
        ar << position << reserved2 << reserved1 << scale << angle << pivot;
    else
        ar >> position >> reserved2 >> reserved1 >> scale >> angle >> pivot;
}

// Each field depends only on the same field of a and b, so either may be this very object. t is
// not clamped, and the angle takes no shortcut: halfway from 350 to 10 is 180.
void CTransform2D::Interpolate(const CTransform2D& a, const CTransform2D& b, float t) {
    const float s = 1.0f - t;
    position = CFPoint(s * a.position.x + t * b.position.x, s * a.position.y + t * b.position.y);
    scale = CFPoint(s * a.scale.x + t * b.scale.x, s * a.scale.y + t * b.scale.y);
    pivot = CFPoint(s * a.pivot.x + t * b.pivot.x, s * a.pivot.y + t * b.pivot.y);
    angle = s * a.angle + t * b.angle;
}

void CTransform2D::TranslateByDrag(const POINT& from, const POINT& to, const CViewTransform& view) {
    // Subtracting two scene points cancels pan and zoom centre, leaving the drag divided by the
    // zoom: 30 pixels at zoom 2 move the figure by 15.
    const POINT f = WindowToScene(from, view), t = WindowToScene(to, view);
    position.x += float(t.x - f.x);
    position.y += float(t.y - f.y);
}

// Moves the pivot while the figure stays in place. At 90 degrees with pivot and position 0, a
// scene drag of (0, 10) gives pivot (10, 0) and position (-10, 10); their sum is the pivot's new
// scene place, (0, 10).
void CTransform2D::MovePivotByDrag(const POINT& from, const POINT& to, const CViewTransform& view) {
    CMatrix3 m;
    BuildMatrix(m);
    // The matrix's whole translation, read before pivot changes; the last two lines solve for the
    // position that yields it again.
    const CFPoint translation(m.m[6], m.m[7]);
    const POINT f = WindowToScene(from, view), t = WindowToScene(to, view);
    const float a = -angle * kDegToRad;
    const float dx = float(t.x - f.x), dy = float(t.y - f.y);
    pivot.x += dx * std::cos(a) - dy * std::sin(a);
    pivot.y += dx * std::sin(a) + dy * std::cos(a);
    const float c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    position.x = pivot.x * (c - 1) - pivot.y * s + translation.x;
    position.y = pivot.y * (c - 1) + pivot.x * s + translation.y;
}

void CTransform2D::RotateByDrag(const POINT& from, const POINT& to, const CViewTransform& view) {
    const POINT f = WindowToScene(from, view), t = WindowToScene(to, view);
    const CFPoint u(float(f.x) - position.x, float(f.y) - position.y);
    const CFPoint v(float(t.x) - position.x, float(t.y) - position.y);
    const float lengths = u.Length() * v.Length();
    // A drag through the rotation centre has no direction to turn by.
    if (!(lengths > 0.0f))
        return;
    float s = (u.x * v.y - u.y * v.x) / lengths;
    // Rounding can push the sine past 1, where asin gives NaN.
    s = std::fmax(-1.0f, std::fmin(1.0f, s));
    angle += std::asin(s) * kRadToDeg;
}

// Scales the frame so that the grabbed corner or side follows the mouse while the opposite corner
// stays. points is converted before the early returns, so it holds scene coordinates even when the
// transform is left unchanged.
void CTransform2D::ResizeByHandle(CFPoint* points, int handle, const POINT& from, const POINT& to,
                                  const CViewTransform& view, const CFPoint* objectCorners) {
    CMatrix3 viewInverse;
    view.BuildInverseMatrix(viewInverse);
    for (int i = 0; i < 4; ++i)
        points[i] = viewInverse.MapPoint(points[i]);

    POINT target = WindowToScene(to, view);
    (void)from;
    CFPoint o[4];
    if (objectCorners) {
        std::copy(objectCorners, objectCorners + 4, o);
    } else {
        CMatrix3 toObject;
        BuildMatrix(toObject);
        if (!toObject.Invert())
            return;
        for (int i = 0; i < 4; ++i)
            o[i] = toObject.MapPoint(points[i]);
    }

    // A side handle changes one factor; the drag counts along the frame's
    // own turned axis, so the whole aim is projected, not the screen axis.
    int b = 0;
    bool changeX = true, changeY = true;
    const CFPoint goal(float(target.x), float(target.y));
    switch (handle) {
    case 1:
        b = 1;
        break;
    case 2:
        b = 2;
        break;
    case 3:
        b = 3;
        break;
    case 5:
        b = 0;
        changeX = false;
        break;
    case 6:
        b = 1;
        changeY = false;
        break;
    case 7:
        b = 2;
        changeX = false;
        break;
    case 8:
        b = 3;
        changeY = false;
        break;
    default:
        b = 0;
        break;
    }
    const int k = (b + 2) % 4;
    const CFPoint c = points[k];
    const CFPoint ok = o[k], ob = o[b];

    const float rad = angle * kDegToRad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float m = ok.x - ob.x, n = ok.y - ob.y;
    // At angle 0, a frame 100 wide with its fixed corner at x = 0, dragged by corner 2 to x = 150,
    // has m = -100 and A = -150, so sx = 1.5; a goal at -50 gives -0.5, a mirrored figure.
    const float A = c.x - goal.x, D = c.y - goal.y;
    // (m sx, n sy) rotated = (A, D); a frame of zero width or height keeps
    // its factor.
    float sx = scale.x, sy = scale.y;
    if (changeX && m != 0.0f)
        sx = (A * cs + D * sn) / m;
    if (changeY && n != 0.0f)
        sy = (D * cs - A * sn) / n;
    // Lifts a tiny factor to 0.001, keeping its sign, so that the matrix stays clear of having no
    // inverse; an exact 0 passes through.
    auto guard = [](float f) {
        if (f != 0.0f && std::fabs(f) < 0.001f)
            return std::signbit(f) ? -0.001f : 0.001f;
        return f;
    };
    if (!std::isfinite(sx) || !std::isfinite(sy))
        return;
    sx = guard(sx);
    sy = guard(sy);

    // The absolute pivot C keeps its scene place; solve for the position so
    // that the fixed corner keeps c: (position + ok S - C) R = c - C.
    const CFPoint C = position + pivot;
    const CFPoint rhs = c - C;
    // Undo the rotation: q = rhs R^-1 (row vector times rotation by -angle).
    const CFPoint q(rhs.x * cs + rhs.y * sn, -rhs.x * sn + rhs.y * cs);
    scale = CFPoint(sx, sy);
    position = CFPoint(q.x - ok.x * sx + C.x, q.y - ok.y * sy + C.y);
    pivot = C - position;
}

// --- CViewTransform ---------------------------------------------------------

void CViewTransform::BuildMatrix(CMatrix3& m) const {
    // SetScale drops what m held. The zoom centre moves only by the pan: zoom 2, centre (100, 100)
    // and pan (10, 0) take (100, 100) to (110, 100).
    m.SetScale(CFPoint(m_zoom, m_zoom));
    m.Multiply(
        TranslationMatrix(CFPoint(m_zoomCenter.x * (1 - m_zoom), m_zoomCenter.y * (1 - m_zoom))));
    m.Multiply(TranslationMatrix(m_panOffset));
}

void CViewTransform::BuildInverseMatrix(CMatrix3& m) const {
    BuildMatrix(m);
    m.Invert();
}

// Two opposite corners are enough because the view only zooms and shifts, without turning.
void CViewTransform::MapRectToScreen(RECT& out, const RECT& in) const {
    CMatrix3 v;
    BuildMatrix(v);
    POINT a, b;
    v.TransformIntPoint(POINT{in.left, in.top}, a);
    v.TransformIntPoint(POINT{in.right, in.bottom}, b);
    out = RECT{a.x, a.y, b.x, b.y};
}

void CViewTransform::MapRectToScene(RECT& out, const RECT& in) const {
    CMatrix3 v;
    BuildInverseMatrix(v);
    POINT a, b;
    v.TransformIntPoint(POINT{in.left, in.top}, a);
    v.TransformIntPoint(POINT{in.right, in.bottom}, b);
    out = RECT{a.x, a.y, b.x, b.y};
}

void CViewTransform::LoadSceneForm(const CFPoint& defaultPan) {
    float block[4];
    // A block of another length keeps the defaults, as the other blocks do.
    if (LoadDataRecord("Scene Form", block, sizeof block)) {
        m_zoom = block[0];
        m_panOffset = CFPoint(block[2], block[3]);
        return;
    }
    m_panOffset = defaultPan;
}

void CViewTransform::SaveSceneForm() const {
    const float block[4] = {m_zoom, m_outputScale, m_panOffset.x, m_panOffset.y};
    SaveDataFile("Scene Form", block, sizeof block);
}

// --- CPerspectiveWarp -------------------------------------------------------

void CPerspectiveWarp::Init(float fx, float fy, const RECT& r) {
    kx = fx;
    ky = fy;
    rect = r;
}

// The shift of x runs from one sign at the top through 0 halfway down to the other at the bottom.
// In a 100 x 100 box at the origin with kx 0.25 and ky 0, (0, 0) goes to (-25, 0) and (0, 100) to
// (25, 100).
void CPerspectiveWarp::MapPoint(CFPoint& out, const CFPoint& in) const {
    const float left = float(rect.left), right = float(rect.right);
    const float top = float(rect.top), bottom = float(rect.bottom);
    const float h = bottom - top, w = right - left;
    // A flat rectangle has no taper to apply along that axis.
    const float x =
        h != 0.0f ? in.x + ((in.y - top) * 2 / h - 1) * (left + right - 2 * in.x) * kx : in.x;
    // This reads the x already shifted above, not in.x, so the order of the two steps shapes the
    // result.
    const float y =
        w != 0.0f ? in.y + ((x - left) * 2 / w - 1) * (top + bottom - 2 * in.y) * ky : in.y;
    out = CFPoint(x, y);
}
