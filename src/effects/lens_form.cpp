/*
 * Bends the control grid under a list of lenses, each a scene rectangle whose inscribed ellipse
 * enlarges or shrinks what lies beneath. A press in BeginDrag picks a lens by hit test or adds a
 * new one, and the CLensDrag it returns changes that lens's rectangle, sets the modified flag and
 * runs the change callback. CreateRenderer then applies the lenses to the grid, builds the warp
 * mesh and puts the unbent grid back, so bends never pile up from one mesh to the next. The lens
 * list is a key of its own that copies, blends and stores itself.
 */
#include "effects/lens_form.h"

#include "effects/core/canvas_window.h"
#include "effects/core/view_matrix.h"
#include "effects/drag_session.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/archive.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

// --- The tracker -----------------------------------------------------------------

int CLensTracker::HitTest(const POINT& p, float zoom) const {
    // The handle size is in screen pixels and p in scene units, hence the division by zoom. A size
    // of 8 reaches 4 units each way at zoom 2, and never less than 1 however far the view is
    // zoomed in. Draw uses half the size, so a handle can be caught a little outside its outline.
    const float h = std::max(float(handleSize) / (zoom > 0 ? zoom : 1.0f), 1.0f);
    const float xs[4] = {rect.left, rect.right, rect.left, rect.right};
    const float ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
    // Corners come before the inside test, since the inner part of each handle lies within the
    // rectangle. The index is returned as the corner code, so the order of xs and ys must match
    // the corner constants.
    for (int i = 0; i < 4; ++i) {
        const float cx = std::trunc(xs[i]), cy = std::trunc(ys[i]);
        if (std::fabs(float(p.x) - cx) <= h && std::fabs(float(p.y) - cy) <= h)
            return i;
    }
    if (float(p.x) >= rect.left && float(p.x) <= rect.right && float(p.y) >= rect.top &&
        float(p.y) <= rect.bottom)
        return kLensInside;
    return kLensOutside;
}

// HitTest and ApplyLens expect left <= right and top <= bottom, which a corner dragged past its
// opposite would break.
void CLensTracker::Normalize() {
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}

void CLensTracker::Draw(uint32_t argb, const CViewTransform& view) const {
    // Everything switched here is put back for the next drawing.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    LoadViewMatrix(view);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(GLubyte(argb >> 16), GLubyte(argb >> 8), GLubyte(argb), GLubyte(argb >> 24));
    const float zoom = view.GetZoom() > 0 ? view.GetZoom() : 1.0f;
    // Dividing by zoom keeps the handles the same size on screen at every zoom.
    const float h = float(handleSize / 2) / zoom;
    const float xs[4] = {rect.left, rect.right, rect.left, rect.right};
    const float ys[4] = {rect.top, rect.top, rect.bottom, rect.bottom};
    for (int i = 0; i < 4; ++i) {
        glBegin(GL_LINE_LOOP);
        glVertex2f(xs[i] - h, ys[i] - h);
        glVertex2f(xs[i] + h, ys[i] - h);
        glVertex2f(xs[i] + h, ys[i] + h);
        glVertex2f(xs[i] - h, ys[i] + h);
        glEnd();
    }
    glBegin(GL_LINE_LOOP);
    glVertex2f(rect.left, rect.top);
    glVertex2f(rect.right, rect.top);
    glVertex2f(rect.right, rect.bottom);
    glVertex2f(rect.left, rect.bottom);
    glEnd();
    glPopMatrix();
    glPopAttrib();
}

// --- The key -------------------------------------------------------------------

void CLensKey::CopyFrom(const CEffectParam& other) {
    const auto* o = dynamic_cast<const CLensKey*>(&other);
    if (o && o != this)
        lenses = o->lenses;
}

int CLensKey::IsEqual(const CEffectParam& other) const {
    const auto* o = dynamic_cast<const CLensKey*>(&other);
    if (!o || o->lenses.size() != lenses.size())
        return 0;
    for (size_t i = 0; i < lenses.size(); ++i) {
        const CFRect& a = lenses[i].rect;
        const CFRect& b = o->lenses[i].rect;
        if (a.left != b.left || a.right != b.right || a.top != b.top || a.bottom != b.bottom)
            return 0;
    }
    return 1;
}

void CLensKey::Interpolate(const CEffectParam& a, const CEffectParam& b, float t) {
    const auto* x = dynamic_cast<const CLensKey*>(&a);
    const auto* y = dynamic_cast<const CLensKey*>(&b);
    if (!x || !y)
        return;
    // Keys of one track hold the same lenses; keys that do not (a track
    // made before a lens was added) blend the lenses they share and keep
    // the rest of the first key's, so no lens is read past either end.
    const std::vector<CLensTracker> from = x->lenses;
    const std::vector<CLensTracker>& to = y->lenses;
    // The first key's lenses were copied above because that key may be this very object, whose
    // list is resized and overwritten here.
    lenses.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        CFRect r = from[i].rect;
        if (i < to.size()) {
            const CFRect& q = to[i].rect;
            // An edge going from 10 to 30 stands at 15 when t is 0.25.
            r.left += (q.left - r.left) * t;
            r.right += (q.right - r.right) * t;
            r.top += (q.top - r.top) * t;
            r.bottom += (q.bottom - r.bottom) * t;
        }
        lenses[i].rect = r;
    }
}

void CLensKey::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << int32_t(lenses.size());
        for (const CLensTracker& lens : lenses)
            ar << lens.rect.left << lens.rect.right << lens.rect.top << lens.rect.bottom
               << lens.mode;
        return;
    }
    int32_t count = 0;
    ar >> count;
    if (ar.IsBad())
        return;
    // The count is checked before anything is allocated, so a damaged archive cannot ask for a
    // huge list.
    if (count < 0 || count > kMaxLenses) {
        ar.Fail("Lens Form: " + std::to_string(count) + " lenses, the most is " +
                std::to_string(kMaxLenses));
        return;
    }
    // The 20 matches the five four-byte values stored for a lens: four edges and the mode.
    if (!ar.CheckCount(count, 20, "Lens Form lenses"))
        return;
    // Reading goes into a separate list, so a failure halfway leaves the present lenses as they
    // were.
    std::vector<CLensTracker> read(static_cast<size_t>(count));
    for (CLensTracker& lens : read)
        ar >> lens.rect.left >> lens.rect.right >> lens.rect.top >> lens.rect.bottom >> lens.mode;
    if (ar.IsBad())
        return;
    lenses = std::move(read);
}

// --- The effect ------------------------------------------------------------------

CLensFormEffect::CLensFormEffect() : CMeshFormEffect(kLensFormEffectId) {
    cols = 25;
    rows = 25;
}

// The one place where the index is checked: -1 or an index past the end gives null, and the
// callers take that as no selection.
const CLensTracker* CLensFormEffect::SelectedLens() const {
    if (selected < 0 || selected >= int(lenses.lenses.size()))
        return nullptr;
    return &lenses.lenses[size_t(selected)];
}

int CLensFormEffect::GetSelectedMode() const {
    const CLensTracker* lens = SelectedLens();
    return lens ? lens->mode : kLensEnlarge;
}

// Any value other than kLensShrink is stored as kLensEnlarge.
void CLensFormEffect::SetSelectedMode(int mode) {
    if (SelectedLens()) {
        lenses.lenses[size_t(selected)].mode = mode == kLensShrink ? kLensShrink : kLensEnlarge;
        modified = 1;
    }
}

void CLensFormEffect::DeleteSelected() {
    if (!SelectedLens())
        return;
    lenses.lenses.erase(lenses.lenses.begin() + selected);
    // The index would name the next lens now, or a lens added later.
    selected = -1;
    modified = 1;
}

void CLensFormEffect::DeleteAll() {
    lenses.lenses.clear();
    selected = -1;
    modified = 1;
}

void CLensFormEffect::TellStructureChanged() {
    if (CEffectParamDlg* page = paramDlg.Get())
        page->OnStructureChanged();
}

std::unique_ptr<CEffectDrag> CLensFormEffect::BeginDrag(uint32_t flags, const CViewTransform& view,
                                                        const POINT& point) {
    (void)flags;
    CMatrix3 toScene;
    view.BuildInverseMatrix(toScene);
    POINT p{0, 0};
    toScene.TransformIntPoint(point, p);
    const float zoom = view.GetZoom();
    bool inside = false;
    // A corner hit ends the search at once, while an inside hit only marks the lens and goes on. A
    // press inside lenses 0 and 2 therefore moves 2, and one inside lens 0 but on a corner of lens
    // 1 resizes 1.
    for (int i = 0; i < int(lenses.lenses.size()); ++i) {
        const int hit = lenses.lenses[size_t(i)].HitTest(p, zoom);
        if (hit == kLensOutside)
            continue;
        selected = i;
        if (hit != kLensInside) {
            lenses.lenses[size_t(i)].matrix = toScene;
            return std::make_unique<CLensDrag>(*this, i, hit, toScene, p);
        }
        inside = true;
    }
    if (inside) {
        lenses.lenses[size_t(selected)].matrix = toScene;
        return std::make_unique<CLensDrag>(*this, selected, kLensInside, toScene, p);
    }
    // A press on no lens adds one of zero size in the selected lens's mode, or enlarging when none
    // is selected. The kLensOutside code makes the drag stretch it from the press point.
    CLensTracker lens;
    lens.mode = GetSelectedMode();
    lens.matrix = toScene;
    lens.rect.SetRect(float(p.x), float(p.y), float(p.x), float(p.y));
    lenses.lenses.push_back(lens);
    modified = 1;
    TellStructureChanged();
    return std::make_unique<CLensDrag>(*this, int(lenses.lenses.size()) - 1, kLensOutside, toScene,
                                       p);
}

int CLensFormEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    return RunDragSession(BeginDrag(flags, window.GetView(), point), window, trackPeriod);
}

int CLensFormEffect::OnSetCursor(ICanvasWindow& window, const POINT& point) {
    CMatrix3 toScene;
    window.GetView().BuildInverseMatrix(toScene);
    POINT p{0, 0};
    toScene.TransformIntPoint(point, p);
    for (const CLensTracker& lens : lenses.lenses)
        if (lens.HitTest(p, window.GetView().GetZoom()) != kLensOutside)
            return 1;
    return 0;
}

void CLensFormEffect::DrawOverlay(const CViewTransform& view) {
    for (int i = 0; i < int(lenses.lenses.size()); ++i)
        lenses.lenses[size_t(i)].Draw(i == selected ? 0xFFFF0000u : 0xFF00FF00u, view);
}

void CLensFormEffect::Serialize(CArchive& ar) {
    CMeshFormEffect::Serialize(ar);
    if (ar.IsBad())
        return;
    lenses.Serialize(ar);
    // A selection that points past the end of the loaded list is dropped.
    if (!ar.IsStoring() && SelectedLens() == nullptr)
        selected = -1;
}

// Moves each point along its ray from the centre. With s as the point's distance divided by the
// ellipse's radius on that ray, enlarging gives acos(1 - s) x 2/pi and shrinking asin(s) x 2/pi.
// Both keep 0 at 0 and 1 at 1, so the bend joins the untouched grid at the rim. On a radius of 30,
// a point 15 out moves to 20 when enlarging and to 10 when shrinking.
void CLensFormEffect::ApplyLens(std::vector<CFPoint>& points, const CFRect& r, int mode) {
    const CFPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const float a = (r.right - r.left) / 2, b = (r.bottom - r.top) / 2;
    for (CFPoint& q : points) {
        if (q.x < r.left || q.x > r.right || q.y < r.top || q.y > r.bottom)
            continue;
        const CFPoint v = q - c;
        const float d = std::sqrt(v.x * v.x + v.y * v.y);
        // The centre has no direction to move in, and dividing by its distance would fail.
        if (d <= 1e-6f)
            continue;
        const CFPoint u = v / d;
        // The ellipse's radius along u: with a = 40 and b = 20 it is 40 for a horizontal u and 20
        // for a vertical one.
        const float radius = a * b / std::sqrt(u.x * u.x * b * b + u.y * u.y * a * a);
        // Written as a negation so that a radius that is not a number is skipped too. It also
        // keeps d / radius below 1, within the domain of asin.
        if (!(d < radius))
            continue;
        const float f = mode == kLensShrink ? std::asin(d / radius) : std::acos(1 - d / radius);
        q = c + u * (radius * 0.6366198f * f);
    }
}

std::unique_ptr<CFormMesh> CLensFormEffect::CreateRenderer() {
    EnsureGrid();
    const std::vector<CFPoint> kept = points;
    // The lenses lie in the scene: the grid is taken there (as drawn, over
    // the canvas-size rectangle at another scale), bent, and taken back.
    const std::optional<CLaidRect> laid = LaidOverCanvasRect();
    const float w = float(rect.right - rect.left), h = float(rect.bottom - rect.top);
    // Maps by proportion from the effect's rectangle to the laid one: with 0..200 laid at 50..150,
    // x 40 becomes 70. fromDrawn undoes this exactly.
    const auto toDrawn = [&](CFPoint p) {
        if (!laid)
            return p;
        return CFPoint(laid->left + (p.x - float(rect.left)) / w * (laid->right - laid->left),
                       laid->top + (p.y - float(rect.top)) / h * (laid->bottom - laid->top));
    };
    const auto fromDrawn = [&](CFPoint p) {
        if (!laid)
            return p;
        return CFPoint(float(rect.left) + (p.x - laid->left) / (laid->right - laid->left) * w,
                       float(rect.top) + (p.y - laid->top) / (laid->bottom - laid->top) * h);
    };
    CMatrix3 m;
    transform.BuildMatrix(m);
    CMatrix3 inverse = m;
    // Without an inverse the points could not be brought back from the scene, so the grid is then
    // left unbent.
    if (!lenses.lenses.empty() && inverse.Invert()) {
        for (CFPoint& p : points)
            p = m.MapPoint(toDrawn(p));
        // Each lens bends what the earlier ones left, so the list order matters where lenses
        // overlap.
        for (const CLensTracker& lens : lenses.lenses) {
            CFRect r = lens.rect;
            // A lens just pressed has no size yet; the copy is widened to 1 so the ellipse has a
            // radius, while the stored rectangle stays.
            if (r.right - r.left < 1)
                r.right = r.left + 1;
            if (r.bottom - r.top < 1)
                r.bottom = r.top + 1;
            ApplyLens(points, r, lens.mode);
        }
        for (CFPoint& p : points)
            p = fromDrawn(inverse.MapPoint(p));
    }
    std::unique_ptr<CFormMesh> warp = CreateWarpMesh();
    // CreateWarpMesh reads the bent points, so they are restored only after it.
    points = kept;
    return warp;
}

// --- The drag --------------------------------------------------------------------

CLensDrag::CLensDrag(CLensFormEffect& effect, int lens, int hit, const CMatrix3& toScene,
                     const POINT& pressScene)
    : m_effect(effect), m_lens(lens), m_hit(hit), m_toScene(toScene), m_last(pressScene) {
    const CFRect& r = effect.lenses.lenses[size_t(lens)].rect;
    // Resizing holds the corner opposite the one grabbed. The default point serves a new lens; a
    // move does not use it.
    switch (hit) {
    case kLensCornerLeftTop:
        m_fixed = CFPoint(r.right, r.bottom);
        break;
    case kLensCornerRightTop:
        m_fixed = CFPoint(r.left, r.bottom);
        break;
    case kLensCornerLeftBottom:
        m_fixed = CFPoint(r.right, r.top);
        break;
    case kLensCornerRightBottom:
        m_fixed = CFPoint(r.left, r.top);
        break;
    default:
        m_fixed = CFPoint(float(pressScene.x), float(pressScene.y));
        break;
    }
}

void CLensDrag::MoveTo(const POINT& point) {
    // The lens may have gone under the drag (an undo): nothing to move.
    if (m_lens < 0 || m_lens >= int(m_effect.lenses.lenses.size()))
        return;
    CLensTracker& lens = m_effect.lenses.lenses[size_t(m_lens)];
    POINT p{0, 0};
    m_toScene.TransformIntPoint(point, p);
    // A move adds the step since the last mouse point, so the size stays the same.
    if (m_hit == kLensInside) {
        const float dx = float(p.x - m_last.x), dy = float(p.y - m_last.y);
        lens.rect.left += dx;
        lens.rect.right += dx;
        lens.rect.top += dy;
        lens.rect.bottom += dy;
    } else {
        // Rebuilt from the fixed corner each time, so the lens can be pulled through it: fixed at
        // (100, 100) with the mouse at (120, 80), Normalize leaves 100..120 by 80..100.
        lens.rect.SetRect(m_fixed.x, m_fixed.y, float(p.x), float(p.y));
    }
    lens.Normalize();
    m_last = p;
    // The flag is set before the callback, so whatever the callback starts already finds the
    // effect modified.
    m_effect.SetModified(1);
    if (EffectChangeCallback callback = m_effect.GetChangeCallback())
        callback();
}
