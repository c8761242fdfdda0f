/*
 * Warps a figure by moving the points of a control grid under a brush that the mouse drags. A
 * press creates a drag object, which converts window positions to grid positions and calls back
 * into the effect: two tools act on each move, the held ones on timer ticks at the last position.
 * The tools change the shared points and set the modified mark, and the renderer later builds a
 * warp mesh from them. With Shift the same drag changes the brush size and leaves the grid alone.
 * The outline is kept in window coordinates, apart from the grid.
 */
#include "effects/free_form.h"

#include "effects/core/canvas_window.h"
#include "effects/core/effect_ids.h"
#include "foundation/geometry/clip_polygon.h"
#include "foundation/geometry/int_conversions.h"
#include "foundation/geometry/matrix.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/mesh/warp_mesh2.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The Shift bit of the press flags the edit tool hands over.
constexpr uint32_t kPressShift = 0x0004;
// The outline inverts what lies beneath it.
constexpr uint32_t kOutlineColour = 0xFFFFFFFF;
constexpr float kHalfPi = 1.5707963f;
constexpr float kTwoPi = 6.283185f;

float Length(const CFPoint& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Describes the push along one axis of the Offset square. A step of 0 sets no amplitude, so that
// axis stays still. With unit 1 and strength 50 a forward step gives amplitude 0.5 over 0.5 to 1,
// a backward one 0.125 over 0 to 0.5; Map then takes the middle 0.5 to about 0.511 or 0.489.
// Because endValue is the curve's value at the far end, Map(1) stays 1.
CWarpAxisProfile AxisProfile(int step, float unit, float strength) {
    CWarpAxisProfile axis;
    if (step >= 1) {
        axis.amplitude = std::fabs(unit) * strength * 0.01f;
        axis.start = 0.5f;
        axis.end = 1.0f;
    } else if (step <= -1) {
        axis.amplitude = std::fabs(unit) * 0.125f * strength * 0.02f;
        axis.start = 0.0f;
        axis.end = 0.5f;
    }
    axis.endValue = std::cos(axis.end) * std::sin(axis.end);
    return axis;
}

// One press of the edit tool on a Free form: the tool applied along the
// moves and on every tick, or with Shift the tool size set from the
// distance the mouse moves away from the outline's centre.
class CFreeFormDrag final : public CEffectDrag {
public:
    // The drag keeps a reference to the effect and calls it again from its destructor, so the
    // effect has to outlive the drag.
    CFreeFormDrag(CFreeFormEffect& effect, uint32_t flags, const CViewTransform& view,
                  const POINT& press)
        : m_effect(effect), m_view(view), m_sizing((flags & kPressShift) != 0), m_press(press),
          m_last(effect.ToGrid(press, view)) {
        m_effect.SetOutlinePosition(press);
        m_effect.Changed();
    }
    ~CFreeFormDrag() override {
        if (m_sizing)
            m_effect.RefreshPalette();
        m_effect.Changed();
    }

    void MoveTo(const POINT& point) override {
        if (m_sizing) {
            Size(point);
            return;
        }
        m_effect.SetOutlinePosition(point);
        const CFPoint at = m_effect.ToGrid(point, m_view);
        const auto tool = EFreeFormTool(m_effect.GetTool());
        if (tool == EFreeFormTool::Offset || tool == EFreeFormTool::Drag) {
            if (tool == EFreeFormTool::Offset)
                m_effect.ApplyOffset(m_last, at);
            else
                m_effect.ApplyDrag(m_last, at);
            m_effect.Changed();
        }
        // Recorded for the held tools too, since Tick applies them at this position while the
        // mouse rests.
        m_last = at;
    }
    int TickPeriod() const override {
        return !m_sizing && m_effect.IsHeldTool() ? CFreeFormEffect::kTickPeriodMs : 0;
    }
    void Tick() override {
        // Checked again here because TrackMouse runs its timer for every press, whatever
        // TickPeriod returns.
        if (m_sizing || !m_effect.IsHeldTool())
            return;
        m_effect.ApplyAt(m_last);
        m_effect.Changed();
    }
    bool EditsFigure() const override { return !m_sizing; }

private:
    void Size(const POINT& point) {
        const float zoom = m_view.GetZoom() > 0 ? m_view.GetZoom() : 1.0f;
        if (!m_moved) {
            // The outline moves so that the pointer sits on its rim, down
            // and right of the centre.
            const int shift = int(0.707f * m_effect.GetToolSize() * zoom);
            // Fixed on the first move only, so later distances share one centre. With size 100 and
            // zoom 2 the shift is 141 on both axes, which puts the press about 199 pixels from the
            // centre; divided by the zoom that is nearly 100 again, so the size does not jump.
            m_centre = POINT{m_press.x - shift, m_press.y - shift};
            m_moved = true;
        }
        const CFPoint d(float(point.x - m_centre.x), float(point.y - m_centre.y));
        m_effect.SetToolSize(Length(d) / zoom);
        m_effect.SetOutlinePosition(m_centre);
        m_effect.Changed();
    }

    CFreeFormEffect& m_effect;
    CViewTransform m_view;
    bool m_sizing;
    POINT m_press;
    CFPoint m_last;
    bool m_moved = false;
    POINT m_centre{0, 0};
};

} // namespace

// Falls smoothly from 1 at distance 0 through 0.5 at half the radius to 0 at the radius. The
// negated tests also return 0 for NaN, and a zero radius never reaches the division.
float SoftFalloff(float d, float r) {
    if (!(r > 0) || !(d < r))
        return 0.0f;
    const float x2 = (d / r) * (d / r);
    return 1.0f - 2.4444444f * x2 + 1.8888888f * x2 * x2 - 0.44444445f * x2 * x2 * x2;
}

// Maps a position across the square, 0 to 1, to its moved position. Both ends map to themselves,
// so the warp joins the untouched points outside without a step.
float CWarpAxisProfile::Map(float h) const {
    if (amplitude == 0)
        return h;
    const float theta = start + (end - start) * h;
    return h * (amplitude * (std::cos(theta) * std::sin(theta) - endValue) + 1.0f);
}

CFreeFormEffect::CFreeFormEffect() : CMeshFormEffect(kFreeFormEffectId) {
    cols = kDefaultCount;
    rows = kDefaultCount;
}

void CFreeFormEffect::SetToolSize(float size) {
    if (!std::isfinite(size) || size < 0)
        return;
    toolSize = size;
    innerRadius = kInnerRadiusRatio * size;
}

// Unlike SetToolSize this leaves innerRadius as it is, so the two no longer keep their fixed
// ratio.
void CFreeFormEffect::SetToolRadius(float size) {
    if (!std::isfinite(size) || size < 0)
        return;
    toolSize = size;
}

void CFreeFormEffect::SetTool(int t) {
    if (t >= 0 && t < kFreeFormToolCount)
        tool = t;
}

void CFreeFormEffect::SetStrength(float percent) {
    if (std::isfinite(percent))
        strength = std::clamp(percent, 0.0f, 100.0f);
}

CFPoint CFreeFormEffect::ToGrid(const POINT& window, const CViewTransform& view) const {
    CFPoint out;
    transform.MapFPointToScreen(out, PointToFPoint(window), 1, view);
    return out;
}

// Pushes the points inside a square around the new position b along the direction of the move. The
// square has whole-number edges: a tool size of 40.7 gives a half side of 40.
void CFreeFormEffect::ApplyOffset(const CFPoint& a, const CFPoint& b) {
    EnsureGrid();
    const CFPoint m = b - a;
    const float length = Length(m);
    if (!(length > 0))
        return;
    const CFPoint unit = m / length;
    const int32_t half = TruncToInt32(toolSize);
    const int32_t x = TruncToInt32(b.x), y = TruncToInt32(b.y);
    profile.rect = RECT{x - half, y - half, x + half, y + half};
    profile.x = AxisProfile(TruncToInt32(m.x), unit.x, strength);
    profile.y = AxisProfile(TruncToInt32(m.y), unit.y, strength);
    // An empty square has no width or height to divide by below.
    if (half <= 0)
        return;
    const RECT& r = profile.rect;
    const float left = float(r.left), top = float(r.top);
    const float width = float(r.right - r.left), height = float(r.bottom - r.top);
    for (CFPoint& p : points) {
        if (p.x < left || p.x > float(r.right) || p.y < top || p.y > float(r.bottom))
            continue;
        // An axis the mouse did not move along keeps its coordinates exactly.
        if (profile.x.amplitude != 0)
            p.x = left + profile.x.Map((p.x - left) / width) * width;
        if (profile.y.amplitude != 0)
            p.y = top + profile.y.Map((p.y - top) / height) * height;
    }
    modified = 1;
}

// Moves the points within the tool size of the start a by a share of the move. The share is the
// product of two falloffs, one from the line of the move and one from the line across it through
// a. With size 100 and strength 50, a point 50 ahead on the line moves by 0.5 * 1 * 0.5, a quarter
// of the move. A zero move returns early, as it gives no line to measure from.
void CFreeFormEffect::ApplyDrag(const CFPoint& a, const CFPoint& b) {
    EnsureGrid();
    const CFPoint m = b - a;
    if (m.x == 0 && m.y == 0)
        return;
    const float r = toolSize;
    const CFPoint across = a + CFPoint(-m.y, m.x);
    const float weight = strength * 0.01f;
    for (CFPoint& p : points) {
        if (!(Length(p - a) < r))
            continue;
        const float d1 = std::clamp(PointLineDistance(p, a, b), 0.0f, r);
        const float d2 = std::clamp(PointLineDistance(p, a, across), 0.0f, r);
        p = p + m * (SoftFalloff(d2, r) * SoftFalloff(d1, r) * weight);
    }
    modified = 1;
}

void CFreeFormEffect::ApplyAt(const CFPoint& c) {
    EnsureGrid();
    const float r = toolSize;
    const auto kind = EFreeFormTool(tool);
    const auto distance = [&](const CFPoint& p) {
        // Measured from the rim of the inner radius: with innerRadius 20 a point 70 away counts as
        // 50, and points inside it get the full effect. The reach is therefore r plus innerRadius.
        return std::max(Length(p - c) - innerRadius, 0.0f);
    };
    switch (kind) {
    case EFreeFormTool::Offset:
    case EFreeFormTool::Drag:
        return;
    case EFreeFormTool::Enlarge:
    case EFreeFormTool::Shrink: {
        const float k = (kind == EFreeFormTool::Enlarge ? 0.002f : -0.002f) * strength;
        for (CFPoint& p : points) {
            const float d = distance(p);
            if (!(d < r))
                continue;
            // At strength 50 the centre grows by 1.1 per call and a point at half the radius by
            // about 1.035; at the rim both factors reach 0, so the edge stays continuous.
            const float f = 1.0f + k * SoftFalloff(d, r) * std::sin((1.0f - d / r) * kHalfPi);
            p = c + (p - c) * f;
        }
        break;
    }
    case EFreeFormTool::RotateAnticlockwise:
    case EFreeFormTool::RotateClockwise: {
        const float step = (kind == EFreeFormTool::RotateAnticlockwise ? -0.06f : 0.06f) * strength;
        for (CFPoint& p : points) {
            const float d = distance(p);
            if (!(d < r))
                continue;
            // The point is rotated relative to c and shifted back; at strength 50 the angle passed
            // is 3 at full falloff.
            p = c + RotationMatrix(SoftFalloff(d, r) * step).MapPoint(p - c);
        }
        break;
    }
    case EFreeFormTool::SpecialEnlarge:
    case EFreeFormTool::SpecialShrink: {
        const float k = (kind == EFreeFormTool::SpecialEnlarge ? 0.002f : -0.002f) * strength;
        for (CFPoint& p : points) {
            const CFPoint v = p - c;
            const float length = Length(v);
            if (!(length > 0))
                continue;
            // Rounding can push the quotient just past 1, where acos gives NaN. It covers only
            // half a turn, so points with negative y are mirrored into the other half.
            float theta = std::acos(std::clamp(v.x / length, -1.0f, 1.0f));
            if (v.y < 0)
                theta = kTwoPi - theta;
            // Five lobes around the pointer.
            const float reach = r + 0.5f * r * std::sin(5.0f * theta);
            // The reach swings between half and one and a half times r: with r 100 it is 150 at 18
            // degrees and 50 at 54 degrees.
            if (!(length < reach))
                continue;
            p = c + v * (1.0f + k * SoftFalloff(length, reach));
        }
        break;
    }
    case EFreeFormTool::Resume: {
        const std::vector<CFPoint> regular =
            RegularControlGrid(rect, cols, rows, ExtendsFourPointAxes());
        // The points are paired by index, so a grid of another size is left untouched and
        // unmarked.
        if (regular.size() != points.size())
            return;
        const float pull = 0.002f * strength;
        for (size_t i = 0; i < points.size(); ++i) {
            // Each call closes a fixed share of the remaining gap, without falloff: at strength 50
            // a gap of 10 becomes 9, then 8.1.
            if (Length(points[i] - c) < r)
                points[i] = points[i] + (regular[i] - points[i]) * pull;
        }
        break;
    }
    }
    modified = 1;
}

std::unique_ptr<CEffectDrag> CFreeFormEffect::BeginDrag(uint32_t flags, const CViewTransform& view,
                                                        const POINT& point) {
    EnsureGrid();
    return std::make_unique<CFreeFormDrag>(*this, flags, view, point);
}

bool CFreeFormEffect::PressEditsFigure(uint32_t flags) const {
    return (flags & kPressShift) == 0;
}

int CFreeFormEffect::TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) {
    std::unique_ptr<CEffectDrag> drag = BeginDrag(flags, window.GetView(), point);
    const bool sizing = !drag->EditsFigure();
    window.BeginTracking(kTickPeriodMs);
    for (;;) {
        const ICanvasWindow::CTrackEvent event = window.NextTrackEvent();
        if (event.kind == ICanvasWindow::ETrackEvent::Timer) {
            drag->Tick();
            continue;
        }
        if (event.kind == ICanvasWindow::ETrackEvent::MouseMove) {
            drag->MoveTo(event.point);
            continue;
        }
        // An event that is neither a timer tick nor a move ends the press.
        break;
    }
    window.EndTracking();
    // Ending the drag here refreshes the palette after sizing and reports the last change before
    // the caller gets the result.
    drag.reset();
    return sizing ? 0 : 1;
}

int CFreeFormEffect::OnMouseMove(ICanvasWindow& window, const POINT& point) {
    (void)window;
    SetOutlinePosition(point);
    Changed();
    return 1;
}

int CFreeFormEffect::OnSetCursor(ICanvasWindow& window, const POINT& point) {
    (void)window;
    (void)point;
    return 1;
}

void CFreeFormEffect::SetOutlinePosition(const POINT& p) {
    outlineAt = p;
    hasOutline = true;
}

void CFreeFormEffect::DrawOverlay(const CViewTransform& view) {
    if (!hasOutline)
        return;
    // The outline lies in window coordinates, so the size is scaled: 40 at zoom 2 gives 80.
    const int32_t half = TruncToInt32(toolSize * view.GetZoom());
    // The outline inverts what lies under it; the canvas's blending and
    // enables come back as they were, for whatever it draws next.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT);
    glEnable(GL_BLEND);
    if (HasSquareOutline()) {
        GLFrameRect(
            RECT{outlineAt.x - half, outlineAt.y - half, outlineAt.x + half, outlineAt.y + half},
            kOutlineColour, 1);
    } else {
        GLDrawCircle(PointToFPoint(outlineAt), half, kOutlineColour, 1);
    }
    glPopAttrib();
}

void CFreeFormEffect::RefreshPalette() {
    if (CEffectParamDlg* palette = paramDlg.Get())
        palette->Refresh();
}

void CFreeFormEffect::Changed() const {
    if (changeCallback)
        changeCallback();
}

std::unique_ptr<CFormMesh> CFreeFormEffect::CreateRenderer() {
    if (!(spacing < kFineMeshSpacing))
        return CreateWarpMesh();
    auto warp = std::make_unique<CWarpMesh2>();
    warp->SetFineTriangulation(1);
    FillWarpMesh(*warp);
    // Remembered so that NeedsRebuild can tell when the frame asks for another tolerance; only the
    // fine mesh depends on it here.
    builtRangeTolerance = frame.tolerances.split2;
    warp->SetRangeTolerance(builtRangeTolerance);
    warp->Build();
    return warp;
}

bool CFreeFormEffect::NeedsRebuild() const {
    return CMeshFormEffect::NeedsRebuild() ||
           (spacing < kFineMeshSpacing && frame.tolerances.split2 != builtRangeTolerance);
}

std::unique_ptr<CEffectParam> CFreeFormEffect::CreateNew() const {
    return std::make_unique<CFreeFormEffect>();
}
