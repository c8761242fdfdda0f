/*
 * Turns mouse, pen and timer events into pixel edits on a Painter figure: brush, eraser, fill,
 * spray, blur/daub and clone strokes, and a picker that hands its colour to the other tools. A
 * press resolves the target and the painting tools open a CPainterStroke; each later event
 * converts window points to block pixels and runs a kernel inside Change on a rectangle worked out
 * beforehand. The open stroke pointer is the gesture's state: the drag handlers do nothing while
 * it is null, and release or cancel resets it before the scene is told of the change. Brush
 * settings are loaded in the constructors and saved when a tool is destroyed.
 */
#include "tools/paint/paint_tools.h"

#include "figures/kinds/painter_object.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/report.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// A settings block holding one record's Serialize and nothing else.
template <typename Record> class CRecordObject : public CObject {
public:
    // Keeps a reference only, so the record must outlive this wrapper; the callers here use both
    // as locals or wrap a member for one call.
    explicit CRecordObject(Record& record) : m_record(record) {}
    void Serialize(CArchive& ar) override { m_record.Serialize(ar); }

private:
    Record& m_record;
};

bool SamePoint(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

// The largest distance from a dab's centre that an image centred on it
// reaches.
int Reach(const CArgbImage* image) {
    // A centred image may have negative left and top, hence the absolute values: a rect of -15,
    // -10, 16, 11 reaches 16.
    if (!image)
        return 0;
    const RECT& r = image->rect;
    return std::max({std::abs(r.left), std::abs(r.right), std::abs(r.top), std::abs(r.bottom)});
}

int Reach(const CByteMask* mask) {
    // Half the longer side, plus one for what the integer division drops: a 31 x 21 mask gives 31
    // / 2 + 1 = 16.
    return mask ? std::max(mask->width, mask->height) / 2 + 1 : 0;
}

bool IsPainter(const CGraph* figure) {
    // The static_casts to CPainterObject in this code rest on this type name, so a figure
    // reporting "Painter" has to be that class.
    return figure && figure->GetTypeName() == "Painter";
}

CPainterObject* CurrentPainter(const CToolSite& site) {
    CGraph* figure = site.Scene().GetCurrentObject();
    return IsPainter(figure) ? static_cast<CPainterObject*>(figure) : nullptr;
}

// The end of a stroke that changed a Painter: the project is modified and
// the panels hear of it.
void StrokeDone(const CToolSite& site, CPainterObject& painter) {
    painter.SetModified(1);
    site.Scene().SetModified(1);
    site.Notify(kHintProject);
}

uint32_t SeedFor(const CToolEvent& event) {
    // The same point gives the same seed, which makes a spray repeatable. The casts to unsigned
    // make negative coordinates and large products wrap instead of overflowing, and the last
    // constant keeps the point (0, 0) from giving a zero seed.
    return uint32_t(event.x) * 73856093u ^ uint32_t(event.y) * 19349663u ^ 0x5bd1e995u;
}

} // namespace

// Finds the figure a press may paint on. The current object wins even when the press lies
// elsewhere; only without one is the figure under the point looked up and selected. Null means the
// press must not open a stroke, which includes a Painter whose block has no pixels.
CPainterObject* GetPaintTarget(const CToolSite& site, const CToolEvent& event) {
    CSceneManager& scene = site.Scene();
    CGraph* figure = scene.GetCurrentObject();
    if (!figure) {
        int code = 0;
        figure = scene.ObjectFromPoint(POINT{event.x, event.y}, event.view, &code);
        if (!figure)
            return nullptr;
        if (!figure->IsSelected()) {
            scene.SelectOnly(*figure);
            site.Notify(kHintProject);
        }
    }
    const std::string kind = figure->GetTypeName();
    if (kind == "Movie")
        return nullptr;
    if (kind == "Painter") {
        auto* painter = static_cast<CPainterObject*>(figure);
        const CArgbImage* block = painter->GetBlock();
        return block && block->HasPixels() ? painter : nullptr;
    }
    if (ReportMessage("This object is not paint object ,click ok will convert this object to "
                      "paint object!",
                      ReportKind::Question) == ReportAnswer::Ok) {
        // The converting press still returns null, so it paints nothing; the user presses again to
        // paint on the new Painter.
        scene.ConvertToPainter(*figure);
        site.Redraw();
    }
    return nullptr;
}

// Reads into a temporary first, so a failed load leaves the caller's brush, with the defaults its
// constructor set, as it was.
bool LoadToolBrush(const std::string& name, CPaintBrush& brush) {
    CPaintBrush loaded;
    CRecordObject<CPaintBrush> record(loaded);
    if (!LoadDataObject(name, record))
        return false;
    brush = loaded;
    // Pressure simulation belongs to a single stroke, so a stored value must not carry over into
    // the first one.
    brush.pressureSimulation = 0;
    return true;
}

bool SaveToolBrush(const std::string& name, CPaintBrush& brush) {
    CRecordObject<CPaintBrush> record(brush);
    return SaveDataObject(name, record);
}

// --- Base ---

CPaintTool::CPaintTool(CToolSite& site, int32_t id, const char* word, const char* name,
                       const char* help)
    : CNamedTool(id, word, name, help), m_site(site) {
    m_pixelTool = true;
}

void CPaintTool::Activate() {
    m_site.ShowOptionPanel(*this);
}

void CPaintTool::Deactivate() {
    m_site.HideOptionPanel(*this);
}

bool CPaintTool::OnSetCursor(const CToolEvent& event) {
    const float width = DabWidth();
    // A tool without a dab width shows its fixed cursor shape instead of an outline.
    if (width <= 0) {
        event.cursor = m_cursor;
        return true;
    }
    // The dab as it shows: the view's zoom and the Painter's own scale.
    float scale = event.view.GetZoom();
    if (CPainterObject* painter = CurrentPainter(m_site)) {
        const CFPoint s = painter->GetTransform().scale;
        // The outline has one size, so the two axis scales are averaged; the absolute values keep
        // a negative scale from cancelling the other. A width of 30 at zoom 1.5 with scales -2 and
        // 1 shows as 30 x 1.5 x 1.5 = 67.5.
        scale *= (std::fabs(s.x) + std::fabs(s.y)) / 2;
    }
    event.cursor = CursorShape::BrushOutline;
    event.cursorSize = width * scale;
    return true;
}

bool CPaintGestureTool::OnButtonUp(const CToolEvent& event) {
    (void)event;
    return OnCancel();
}

// Release and cancel end the gesture in the same way, so what was painted up to a cancel stays.
// False tells the caller that no gesture was open.
bool CPaintGestureTool::OnCancel() {
    if (!GestureOpen())
        return false;
    FinishGesture();
    return true;
}

// The status text appears only when it is not empty; tools passing "" fail silently. Callers still
// report the press as handled when this returns null.
CPainterObject* CPaintTool::PressTarget(const CToolEvent& event, const char* noTarget) {
    CPainterObject* target = GetPaintTarget(m_site, event);
    if (!target && noTarget && *noTarget)
        m_site.ShowStatusText(noTarget);
    return target;
}

CBrushDrivenTool::CBrushDrivenTool(CToolSite& site, int32_t id, const char* word, const char* name,
                                   const char* help, std::string fileName)
    : CPaintTool(site, id, word, name, help), m_fileName(std::move(fileName)) {}

CBrushDrivenTool::~CBrushDrivenTool() {
    // Cleared before saving so that the stored brush does not hold a stroke's temporary pressure
    // mode.
    m_brush.pressureSimulation = 0;
    SaveToolBrush(m_fileName, m_brush);
}

bool CBrushDrivenTool::OnButtonUp(const CToolEvent& event) {
    if (!m_stroke)
        return false;
    // PaintClick converts window points through m_view, so the view has to be updated before it
    // runs.
    m_view = event.view;
    // A click paints one dab, whatever moves at the press point came first.
    if (!m_painted)
        PaintClick(POINT{event.x, event.y});
    FinishStroke();
    return true;
}

// Unlike a release, a cancel adds no click dab; it closes the stroke with whatever the moves
// painted.
bool CBrushDrivenTool::OnCancel() {
    if (!m_stroke)
        return false;
    FinishStroke();
    return true;
}

void CBrushDrivenTool::FinishStroke() {
    // The Painter is fetched first because m_stroke is null after the reset. EndStroke runs while
    // the stroke still exists, and the scene is notified only once it has been closed.
    CPainterObject& painter = m_stroke->Painter();
    EndStroke();
    m_brush.pressureSimulation = 0;
    m_stroke.reset();
    StrokeDone(m_site, painter);
    Redraw();
}

// --- Brush ---

CBrushTool::CBrushTool(CToolSite& site)
    : CBrushDrivenTool(site, kToolPainter, "PAINTER", "Paint Brush Tool", "Paint pixels",
                       "BrushTool") {
    // Size and colour are defaults for a first run; a stored brush loaded below replaces them.
    m_brush.size = 30.0f;
    if (site.Services().currentColour)
        m_brush.paint.SetSolidColour(site.Services().currentColour());
    LoadToolBrush(m_fileName, m_brush);
}

void CBrushTool::Activate() {
    CPaintTool::Activate();
    if (CPainterObject* painter = CurrentPainter(m_site))
        painter->BuildSelectionMask();
}

void CBrushTool::ApplyOptionPanel(CGraph* figure) {
    (void)figure;
    // The stamp is derived from the settings, so it has to be rebuilt after a change or strokes
    // would go on using the old one.
    m_brush.PrepareDab();
    Redraw();
}

// Opens the stroke and resets all per-stroke state, but paints nothing: the first dab comes from
// the first move, or from PaintClick at release. A pen supplies its own pressure. With the mouse,
// Alt starts a fade-in from pressure 0, except in line mode, where each line is drawn at full
// pressure.
bool CBrushTool::Press(const CToolEvent& event, bool pen) {
    CPainterObject* target = PressTarget(event, "There is not selected painter object for paint!");
    if (!target)
        return true;
    m_view = event.view;
    // The last argument is set in line mode, which relies on RestoreSaved to bring the earlier
    // pixels back before each redraw.
    m_stroke = std::make_unique<CPainterStroke>(m_site.Scene(), *target, lineFlag != 0);
    if (!m_brush.GetStampImage())
        m_brush.PrepareDab();
    m_press = m_previous = POINT{event.x, event.y};
    const POINT block = WindowToBlockPixel(*target, event.x, event.y, event.view);
    m_context.Begin(CFPoint(float(block.x), float(block.y)));
    m_first = true;
    m_painted = false;
    m_pen = pen;
    m_fadeIn = m_fadeOut = false;
    m_axisMode = -1;
    m_pressure = m_previousPressure = 1.0f;
    m_brush.pressureSimulation = 0;
    if (pen) {
        m_pressure = m_previousPressure = event.pressure;
        m_brush.pressureSimulation = 1;
    } else if ((event.flags & CToolEvent::kAlt) && !lineFlag) {
        m_pressure = m_previousPressure = 0.0f;
        m_brush.pressureSimulation = 1;
        m_fadeIn = true;
    }
    return true;
}

// Paints the dabs between two window points. The points are converted with m_view, so callers set
// it first. The angle and the leftover pixels in m_context pass from one segment to the next,
// which keeps dab spacing and direction continuous across mouse events.
void CBrushTool::PaintSegment(const POINT& from, const POINT& to, bool first,
                              const float pressures[2]) {
    CPainterObject& painter = m_stroke->Painter();
    const POINT a = WindowToBlockPixel(painter, from.x, from.y, m_view);
    const POINT b = WindowToBlockPixel(painter, to.x, to.y, m_view);
    // Every pixel a dab of this segment may cover: the walk's leftover
    // pixels too, which a wide spacing carries far behind the segment.
    const int reach = std::max(Reach(m_brush.GetDab()), Reach(m_brush.GetStampImage())) + 2;
    // With a leftover pixel at x = 10 and the segment starting at x = 40, a rectangle built from
    // the two ends alone could miss a dab placed near 10.
    std::vector<POINT> points = m_context.leftover;
    points.push_back(a);
    points.push_back(b);
    m_stroke->Change(SpanRect(points, reach, reach), [&](const CPixelBlock& block) {
        m_context.carriedAngle = PaintBrushSegment(block, m_brush, a, b, keepAlpha != 0, first,
                                                   m_context.carriedAngle, pressures, m_context);
    });
}

bool CBrushTool::OnMouseMove(const CToolEvent& event) {
    if (!m_stroke)
        return false;
    // A move without the left button is consumed while the stroke stays open, so it paints
    // nothing.
    if (!(event.flags & CToolEvent::kLeftButton))
        return true;
    m_view = event.view;
    // Control during a mouse stroke starts the fade-out. A fade-in still running is first lifted
    // to full pressure, so the fade-out begins at 1 and not at a half-risen value.
    if ((event.flags & CToolEvent::kControl) && !lineFlag && !m_pen) {
        if (m_fadeIn) {
            m_pressure = m_previousPressure = 1.0f;
            m_fadeIn = false;
        }
        m_brush.pressureSimulation = 1;
        m_fadeOut = true;
    }
    POINT point{event.x, event.y};
    // Returning here also keeps the fade from advancing, because pressure steps once per painted
    // move and not with time.
    if (SamePoint(point, m_previous))
        return true;
    if (event.flags & CToolEvent::kShift) {
        const int sdx = point.x - m_previous.x, sdy = point.y - m_previous.y;
        // The direction is chosen on the first move with Shift held and kept until Shift is
        // released, so the line does not flip between axes. A move of (10, 3) is horizontal as 9 <
        // 10, (3, 10) is vertical as 9 < 10, and (5, 4) is diagonal.
        if (m_axisMode < 0) {
            const int dx = std::abs(sdx), dy = std::abs(sdy);
            if (dy * 3 < dx)
                m_axisMode = 0;
            else if (dx * 3 >= dy)
                m_axisMode = sdx * sdy < 1 ? 3 : 2;
            else
                m_axisMode = 1;
        }
        switch (m_axisMode) {
        case 0:
            point.y = m_previous.y;
            break;
        case 1:
            point.x = m_previous.x;
            break;
        case 2: {
            // Both offsets share a sign here, and their mean becomes the step on both axes: (5, 4)
            // gives u = 4, a step of (4, 4).
            const int u = (sdx + sdy) / 2;
            point = POINT{m_previous.x + u, m_previous.y + u};
            break;
        }
        default: {
            // For opposite signs the mean of the absolute offsets is used, since a signed mean
            // would nearly cancel: (6, -4) gives d = 5 and a step of (5, -5).
            const int d = (std::abs(sdx) + std::abs(sdy)) / 2;
            point = POINT{m_previous.x + (sdx < 1 ? -d : d), m_previous.y + (sdy < 1 ? -d : d)};
            break;
        }
        }
    } else {
        m_axisMode = -1;
    }
    if (m_pen) {
        // The last sample becomes the start of this segment, so pen pressure runs on without a
        // jump between segments.
        m_previousPressure = m_pressure;
        m_pressure = event.pressure;
    }
    CPainterObject& painter = m_stroke->Painter();
    const POINT block = WindowToBlockPixel(painter, point.x, point.y, event.view);
    m_context.AddPoint(CFPoint(float(block.x), float(block.y)));
    if (lineFlag) {
        // Line mode redraws the whole line from the press point on each move: the saved pixels
        // come back first, then the line is painted as a new first segment. The leftover pixels
        // are cleared before and after, so that dabs of the previous line do not affect the next
        // one.
        m_context.history.clear();
        m_stroke->RestoreSaved();
        const float full[2] = {1.0f, 1.0f};
        m_context.leftover.clear();
        PaintSegment(m_press, point, true, full);
        m_context.leftover.clear();
    } else {
        const float pair[2] = {m_previousPressure, m_pressure};
        PaintSegment(m_previous, point, m_first, pair);
    }
    // The constrained point is stored, not the mouse position, so the next segment joins the end
    // of the one just painted.
    m_previous = point;
    m_first = false;
    m_painted = true;
    Redraw();
    if (!m_pen) {
        // Pressure steps after painting, and the old value becomes the start of the next segment.
        // With startTransition 50 the fade-in segments run 0 to 0, 0 to 0.05, 0.05 to 0.1 and so
        // on.
        m_previousPressure = m_pressure;
        if (m_fadeIn) {
            if (m_pressure < 1.0f)
                m_pressure += m_brush.startTransition * 0.001f;
        } else if (m_fadeOut) {
            // The step is taken only while it is smaller than the pressure, so the fade-out never
            // reaches 0: with endTransition 300 it goes 1, 0.7, 0.4, 0.1 and stays there.
            const float w = m_brush.endTransition * 0.001f;
            if (w < m_pressure)
                m_pressure -= w;
        }
        m_pressure = std::min(m_pressure, 1.0f);
    }
    return true;
}

void CBrushTool::PaintClick(const POINT& release) {
    (void)release;
    const float full[2] = {1.0f, 1.0f};
    // Nothing has been painted yet, so m_previous is still the press point; the dab lands there
    // and not at the release point. Both ends being equal makes it a segment of a single dab.
    PaintSegment(m_previous, m_previous, true, full);
}

void CBrushTool::EndStroke() {
    // Points kept from this stroke would otherwise enter the rectangle and spacing of the next
    // one.
    m_context.history.clear();
    m_context.leftover.clear();
}

// --- Erase ---

CEreaseTool::CEreaseTool(CToolSite& site)
    : CBrushDrivenTool(site, kToolPainterErase, "PAINTER_EREASE", "Erase Tool",
                       "Erease selection area with the optional color", "EreaseTool") {
    LoadToolBrush(m_fileName, m_brush);
}

void CEreaseTool::ApplyOptionPanel(CGraph* figure) {
    (void)figure;
    // The style is set here and again on each press, because a loaded brush record may carry a
    // different one.
    m_brush.style = CPaintBrush::kPaintBrush;
    m_brush.BuildEraseMasks();
}

// Opens an erase stroke without erasing yet. Pen pressure counts only when fixedPressure is off; a
// mouse or a fixed-pressure pen erases at 1.
bool CEreaseTool::Press(const CToolEvent& event, bool pen, bool fixedPressure) {
    CPainterObject* target = PressTarget(event, "");
    if (!target)
        return true;
    m_view = event.view;
    m_stroke = std::make_unique<CPainterStroke>(m_site.Scene(), *target, lineFlag != 0);
    target->BuildSelectionMask();
    m_brush.style = CPaintBrush::kPaintBrush;
    if (!m_brush.GetEraseMask())
        m_brush.BuildEraseMasks();
    m_press = m_previous = POINT{event.x, event.y};
    m_painted = false;
    m_pen = pen;
    m_fixedPressure = fixedPressure;
    m_pressure = pen && !fixedPressure ? event.pressure : 1.0f;
    m_brush.pressureSimulation = pen && !fixedPressure ? 1 : 0;
    Redraw();
    return true;
}

// Runs EraseStroke between two window points inside one Change. The rectangle takes the larger of
// the brush radius and the mask's reach, so it covers the dabs at both ends; a brush of size 30
// gives at least 17 pixels.
void CEreaseTool::EraseSegment(const POINT& from, const POINT& to, bool first,
                               const float pressures[2]) {
    CPainterObject& painter = m_stroke->Painter();
    const POINT a = WindowToBlockPixel(painter, from.x, from.y, m_view);
    const POINT b = WindowToBlockPixel(painter, to.x, to.y, m_view);
    const int reach = std::max(int(m_brush.size * 0.5f + 2), Reach(m_brush.GetEraseMask()) + 2);
    m_stroke->Change(SpanRect({a, b}, reach, reach), [&](const CPixelBlock& block) {
        EraseStroke(block, m_brush, a, b, first, pressures);
    });
}

bool CEreaseTool::OnMouseMove(const CToolEvent& event) {
    if (!m_stroke)
        return false;
    const POINT point{event.x, event.y};
    if (!(event.flags & CToolEvent::kLeftButton) || SamePoint(point, m_previous))
        return true;
    m_view = event.view;
    // Kept before the new sample replaces it, so the segment can run from the old pressure to the
    // new one.
    const float previous = m_pressure;
    if (m_pen && !m_fixedPressure)
        m_pressure = event.pressure;
    if (lineFlag) {
        m_stroke->RestoreSaved();
        const float full[2] = {1.0f, 1.0f};
        EraseSegment(m_press, point, true, full);
    } else {
        const float pair[2] = {previous, m_pressure};
        // Until something has been painted the segment counts as first, which makes the walk
        // include the dab at the press point itself.
        EraseSegment(m_previous, point, !m_painted, pair);
    }
    m_previous = point;
    m_painted = true;
    Redraw();
    return true;
}

void CEreaseTool::PaintClick(const POINT& release) {
    (void)release;
    const float full[2] = {1.0f, 1.0f};
    EraseSegment(m_previous, m_previous, true, full);
}

// --- Fill ---

CFillTool::CFillTool(CToolSite& site)
    : CPaintTool(site, kToolPainterFill, "PAINTER_FILL", "Fill Tool",
                 "Fill selection area with the optional color") {
    m_cursor = CursorShape::Bucket;
    if (site.Services().currentColour)
        colour = site.Services().currentColour();
}

// The whole fill happens on the press, with no drag state. A press that reaches no pixel returns
// before a stroke is opened, so the scene is not marked as modified.
bool CFillTool::OnButtonDown(const CToolEvent& event) {
    CPainterObject* target = PressTarget(event, "");
    if (!target)
        return true;
    target->BuildSelectionMask();
    const POINT p = WindowToBlockPixel(*target, event.x, event.y, event.view);
    // The fill runs on a copy first: only the pixels it reached go into the
    // undo step.
    CPixelBlock pixels = PainterPixels(*target);
    CArgbImage work(*target->GetBlock());
    // The selection data stays that of the target while the pixel pointer is moved to the copy, so
    // the fill obeys the real selection without touching the real pixels.
    CPixelBlock workPixels = pixels;
    workPixels.pixels = work.Pixels();
    const RECT reached = FloodFill(workPixels, p.x, p.y, colour, tolerance);
    if (reached.right <= reached.left)
        return true;
    {
        CPainterStroke stroke(m_site.Scene(), *target, false);
        // Change needs its rectangle up front, and a fill's extent is known only after it has run;
        // hence the copy back. The rectangle's right and bottom are exclusive: left 10, right 14,
        // top 5, bottom 9 copies four pixels in each of rows 5 to 8.
        stroke.Change(reached, [&](const CPixelBlock& block) {
            for (int y = reached.top; y < reached.bottom; ++y)
                std::copy(work.Row(y) + reached.left, work.Row(y) + reached.right,
                          block.pixels + size_t(y) * size_t(block.width) + size_t(reached.left));
        });
    }
    StrokeDone(m_site, *target);
    Redraw();
    return true;
}

// --- Spray ---

CGunTool::CGunTool(CToolSite& site)
    : CPaintGestureTool(site, kToolGun, "GUN", "Spray Gun Tool", "Spray Gun Paint tool") {}

void CGunTool::Activate() {
    CPaintTool::Activate();
    if (CPainterObject* painter = CurrentPainter(m_site))
        painter->BuildSelectionMask();
}

void CGunTool::ApplyOptionPanel(CGraph* figure) {
    (void)figure;
    // The limits keep the cell square non-empty and the timer period positive: degree 100 gives
    // 130 - 100 = 30 ms, degree 1 gives 129 ms.
    size = std::clamp(size, 1, 256);
    degree = std::clamp(degree, 1, 100);
}

// Starts a spray: it opens the stroke, shuffles the cells and starts the timer. The seed must be
// set before Build, which already draws from the generator. Paint appears only with the timer
// ticks, and they all go through this one stroke.
bool CGunTool::OnButtonDown(const CToolEvent& event) {
    CPainterObject* target = PressTarget(event, "There is not selected painter object for fill!");
    if (!target)
        return true;
    m_view = event.view;
    m_stroke = std::make_unique<CPainterStroke>(m_site.Scene(), *target, false);
    // Each spray draws its own cells: the same press sprays the same way.
    m_random.Seed(SeedFor(event));
    m_pattern.Build(size, m_random);
    m_at = event;
    m_lastTick = 0;
    m_site.SetToolTimer(SprayPeriodMs(degree));
    return true;
}

// Moving only records the position; OnTimer does the painting, so the amount of paint depends on
// time and not on how fast the mouse moves.
bool CGunTool::OnMouseMove(const CToolEvent& event) {
    if (!m_stroke)
        return false;
    m_at = event;
    return true;
}

bool CGunTool::OnTimer(const CToolEvent& event) {
    if (!m_stroke)
        return false;
    m_at = event;
    CPainterObject& painter = m_stroke->Painter();
    const POINT p = WindowToBlockPixel(painter, event.x, event.y, event.view);
    // Half the disc's diameter plus a margin for rounding: size 30 gives 17 pixels on each side of
    // the centre.
    const int reach = size / 2 + 2;
    m_stroke->Change(SpanRect({p}, reach, reach), [&](const CPixelBlock& block) {
        m_lastTick = m_pattern.Spray(block, p.x, p.y, degree, colour, keepAlpha != 0, m_random);
    });
    Redraw();
    return true;
}

void CGunTool::FinishGesture() {
    // The timer stops before the stroke is closed, so no further ticks are asked for once the
    // gesture has ended.
    m_site.SetToolTimer(0);
    CPainterObject& painter = m_stroke->Painter();
    m_stroke.reset();
    StrokeDone(m_site, painter);
    Redraw();
}

// --- Colour picker ---

CAbsorbTool::CAbsorbTool(CToolSite& site)
    : CPaintTool(site, kToolColorAbsorb, "PAINTER_ABSORB", "Color Picker Tool",
                 "Hold the mouse key in the canvas window, move mouse to select the new current "
                 "color of Color Picker") {
    m_cursor = CursorShape::Eyedropper;
}

bool CAbsorbTool::OnButtonDown(const CToolEvent& event) {
    m_dragging = true;
    // Lets the status text about an unreadable pixel appear once per drag instead of on each move.
    m_warned = false;
    Pick(event);
    return true;
}

bool CAbsorbTool::OnMouseMove(const CToolEvent& event) {
    if (!m_dragging)
        return false;
    Pick(event);
    return true;
}

bool CAbsorbTool::OnButtonUp(const CToolEvent& event) {
    (void)event;
    if (!m_dragging)
        return false;
    m_dragging = false;
    // The library gets the colour at release only, so a drag across many colours adds one entry at
    // most, and a cancelled drag adds none.
    if (addToLibrary && m_site.Services().addCurrentColourToLibrary)
        m_site.Services().addCurrentColourToLibrary();
    return true;
}

bool CAbsorbTool::OnCancel() {
    const bool was = m_dragging;
    m_dragging = false;
    return was;
}

// Reads the screen pixel and passes its colour on to the brush, fill and spray tools whose option
// is set. An unreadable pixel returns early and leaves the last colour in place everywhere.
void CAbsorbTool::Pick(const CToolEvent& event) {
    uint32_t rgb = 0;
    if (!m_site.ReadScreenPixel(event.x, event.y, rgb)) {
        if (!m_warned)
            m_site.ShowStatusText("The colour here cannot be read on this display.");
        m_warned = true;
        return;
    }
    // Alpha is forced to opaque whatever the screen read put in the top byte: 0x00112233 becomes
    // 0xFF112233.
    colour = 0xFF000000u | (rgb & 0x00FFFFFFu);
    if (m_site.Services().setCurrentColour)
        m_site.Services().setCurrentColour(colour);
    if (setBrush && m_brushTool) {
        m_brushTool->Brush().paint.SetSolidColour(colour);
        // The brush stamp is built from the paint, so a new colour needs a rebuild; fill and spray
        // read their colour when they paint.
        m_brushTool->Brush().PrepareDab();
        Redraw();
    }
    if (setFill && m_fillTool)
        m_fillTool->colour = colour;
    if (setSpray && m_gunTool)
        m_gunTool->colour = colour;
    if (pickListener)
        pickListener(colour);
}

// --- Retouch strokes ---

CRetouchTool::CRetouchTool(CToolSite& site, int32_t id, const char* word, const char* name,
                           const char* help, std::string fileName)
    : CBrushDrivenTool(site, id, word, name, help, std::move(fileName)) {
    if (site.Services().currentColour)
        m_brush.paint.SetSolidColour(site.Services().currentColour());
    LoadToolBrush(m_fileName, m_brush);
}

void CRetouchTool::Activate() {
    // The call is virtual, so a derived tool also refreshes its own data when activated; the clone
    // tool rebuilds its texture this way.
    ApplyOptionPanel(nullptr);
    CBrushDrivenTool::Activate();
}

void CRetouchTool::ApplyOptionPanel(CGraph* figure) {
    (void)figure;
    // The retouch dabs take the plain tip.
    m_brush.style = CPaintBrush::kPaintBrush;
    m_brush.BuildTipMask();
}

bool CRetouchTool::OnButtonDown(const CToolEvent& event) {
    CPainterObject* target = PressTarget(event, NoTargetText());
    if (!target)
        return true;
    m_view = event.view;
    target->BuildSelectionMask();
    m_brush.style = CPaintBrush::kPaintBrush;
    if (!m_brush.GetTipMask())
        m_brush.BuildTipMask();
    // Prepare runs before the stroke is opened. If it fails, m_stroke stays null and the moves and
    // release that follow are ignored.
    if (!Prepare(*target))
        return true;
    m_stroke =
        std::make_unique<CPainterStroke>(m_site.Scene(), *target, UsesLineMode() && lineFlag != 0);
    m_retouch = CRetouchStroke{};
    m_press = m_previous = POINT{event.x, event.y};
    m_painted = false;
    Redraw();
    return true;
}

// Walks one segment and calls the derived tool's Dab at each dab point. A first segment sizes the
// daub buffers to the tip mask, since they hold one entry per mask byte. Leftover pixels are part
// of the rectangle because the walk carries them on from the segment before.
void CRetouchTool::Segment(const POINT& from, const POINT& to, bool first) {
    CPainterObject& painter = m_stroke->Painter();
    const CByteMask* mask = m_brush.GetTipMask();
    if (!mask)
        return;
    const POINT a = WindowToBlockPixel(painter, from.x, from.y, m_view);
    const POINT b = WindowToBlockPixel(painter, to.x, to.y, m_view);
    if (first)
        m_retouch.ResetDaub(mask->ByteCount());
    std::vector<POINT> points = m_retouch.leftover;
    points.push_back(a);
    points.push_back(b);
    const int reach = Reach(mask) + 2;
    m_stroke->Change(SpanRect(points, reach, reach), [&](const CPixelBlock& block) {
        RetouchStrokeWalk(m_brush, a, b, first, m_retouch,
                          [&](const POINT& p, bool pickUp) { Dab(block, p, pickUp); });
    });
}

bool CRetouchTool::OnMouseMove(const CToolEvent& event) {
    if (!m_stroke)
        return false;
    const POINT point{event.x, event.y};
    if (!(event.flags & CToolEvent::kLeftButton) || SamePoint(point, m_previous))
        return true;
    m_view = event.view;
    if (UsesLineMode() && lineFlag) {
        m_stroke->RestoreSaved();
        // Each line starts over from the press point on restored pixels, so spacing left from the
        // previous line must not shift its dabs.
        m_retouch.leftover.clear();
        Segment(m_press, point, true);
    } else {
        Segment(m_previous, point, !m_painted);
    }
    m_previous = point;
    m_painted = true;
    Redraw();
    return true;
}

// --- Blur ---

CBlurTool::CBlurTool(CToolSite& site)
    : CRetouchTool(site, kToolBlur, "BLUR", "Blur Tool", "Blur or Daub Selected area", "BlurTool") {
}

bool CBlurTool::Prepare(CPainterObject& target) {
    // Copied before the first dab, so the blur reads its neighbours above and below from pixels
    // this stroke has not changed yet.
    m_snapshot = *target.GetBlock();
    return m_snapshot.HasPixels();
}

void CBlurTool::Dab(const CPixelBlock& block, const POINT& p, bool pickUp) {
    const CByteMask& mask = *m_brush.GetTipMask();
    if (daub)
        DaubDab(block, mask, p, degree * 0.01f, pickUp, m_retouch);
    else
        BlurDab(block, m_snapshot, mask, p);
}

// --- Clone ---

CArgbImage MakeBrickMaterial(int width, int height) {
    // At least one pixel each way, so a zero or negative size still gives a usable image.
    CArgbImage image(RECT{0, 0, std::max(width, 1), std::max(height, 1)});
    constexpr int kBrickW = 32, kBrickH = 14, kMortar = 2;
    for (int y = 0; y < image.Height(); ++y) {
        const int row = y / kBrickH;
        // Odd rows are shifted by half a brick, 16 pixels, which staggers the vertical joints.
        const int shift = (row % 2) * (kBrickW / 2);
        uint32_t* out = image.Row(y);
        for (int x = 0; x < image.Width(); ++x) {
            const int bx = (x + shift) % kBrickW, by = y % kBrickH;
            if (bx < kMortar || by < kMortar) {
                out[x] = 0xFFC8C0B4u;
                continue;
            }
            // A little shading per brick and toward its lower edge.
            const int brick = ((x + shift) / kBrickW) * 7 + row * 13;
            // The brick's number picks a tone of 0 to 23, and by darkens it downward. For x = 20,
            // y = 20: row 1, shift 16, bx 4, by 6, brick 7 + 13 = 20, tone 740 % 24 - 6 = 14,
            // giving red 182, green 81, blue 59.
            const int tone = (brick * 37) % 24 - by;
            const int r = std::clamp(168 + tone, 0, 255), g = std::clamp(74 + tone / 2, 0, 255),
                      b = std::clamp(52 + tone / 2, 0, 255);
            out[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    return image;
}

namespace {
constexpr const char* kCloneMaterialFile = "Clone_Tool_Material";
}

CCloneTool::CCloneTool(CToolSite& site)
    : CRetouchTool(site, kToolClone, "CLONE", "Clone Tool", "Draw Texture at the Selected Area",
                   "CloneTool") {
    CFillStyle loaded;
    CRecordObject<CFillStyle> record(loaded);
    if (LoadDataObject(kCloneMaterialFile, record))
        material = loaded;
    else
        material.kind = -1; // the brick wall drawn in code
}

CCloneTool::~CCloneTool() {
    // The negative kind marks the built-in bricks and is not written out, so saving never stores
    // the fallback as if it were a chosen material.
    if (material.kind >= 0) {
        CRecordObject<CFillStyle> record(material);
        SaveDataObject(kCloneMaterialFile, record);
    }
}

void CCloneTool::ApplyOptionPanel(CGraph* figure) {
    CRetouchTool::ApplyOptionPanel(figure);
    RebuildTexture(CurrentPainter(m_site));
}

// Builds a texture as large as the Painter's block. The material is rendered when it has a valid
// kind and the service exists; otherwise, or if rendering fails, the bricks are used. Without a
// Painter the present texture is kept and false returned.
bool CCloneTool::RebuildTexture(CPainterObject* painter) {
    if (!painter)
        return false;
    const RECT r = painter->GetBlockRect();
    auto texture = std::make_unique<CArgbImage>(r);
    bool rendered = false;
    if (material.kind >= 0 && GetBrushServices().renderFillToImage)
        rendered = GetBrushServices().renderFillToImage(material, *texture);
    if (!rendered)
        *texture = MakeBrickMaterial(texture->Width(), texture->Height());
    // The brick image starts at (0, 0), so the block's rectangle is put back; Prepare compares all
    // four edges and would otherwise rebuild on each press for a block placed elsewhere.
    texture->rect = r;
    m_texture = std::move(texture);
    return true;
}

bool CCloneTool::Prepare(CPainterObject& target) {
    const RECT r = target.GetBlockRect();
    // The texture is kept between strokes and rebuilt only when there is none or the target's
    // rectangle differs, as after changing to another Painter.
    if (!m_texture || m_texture->rect.left != r.left || m_texture->rect.top != r.top ||
        m_texture->rect.right != r.right || m_texture->rect.bottom != r.bottom)
        RebuildTexture(&target);
    return m_texture && m_texture->HasPixels();
}

void CCloneTool::Dab(const CPixelBlock& block, const POINT& p, bool pickUp) {
    (void)pickUp;
    // Prepare has made sure of the texture before the stroke opened, and Segment has checked the
    // tip mask, so both pointers are set here.
    TextureDab(block, *m_texture, *m_brush.GetTipMask(), p);
}
