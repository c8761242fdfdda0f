/*
 * Builds and edits the scene's selection area and paints light and saturation strokes. An outline
 * tool opens a gesture at the press, which notes the old regions, combine base and view; the drag
 * moves or redraws the outline, and the end combines it with the base, rebuilds the mask and
 * records an undo step if the regions changed. The magic wand does all this within one press,
 * tracing a flood-filled pixel mask into contours. The move tool shifts the target's pixels along
 * with the outline, while the transform tool drives the regions through a box of handles.
 */
#include "tools/paint/selection_area_tools.h"

#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/painter_object.h"
#include "foundation/geometry/polygon_booleans.h"
#include "foundation/raster/mask_fill.h"
#include "scene/scene_manager.h"
#include "scene/scene_observer.h"
#include "scene/undo_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kNoPainterText = "There is not selected painter object!";
// The zero border around the wand's mask of a turned or scaled Painter, so
// that its contours close outside the block.
constexpr int kWandBorder = 8;

bool SamePoint(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}

bool ShiftHeld(const CToolEvent& event) {
    return (event.flags & CToolEvent::kShift) != 0;
}

CFPoint ToFPoint(const POINT& p) {
    return CFPoint{float(p.x), float(p.y)};
}

// The window point in the figure's object space.
CFPoint WindowToObject(CPainterObject& painter, const CToolEvent& event) {
    CFPoint object;
    painter.GetTransform().MapFPointToScreen(object, CFPoint(float(event.x), float(event.y)), 1,
                                             event.view);
    return object;
}

} // namespace

namespace {

using Region = CPaintSelection::Region;

// Polygons that report orientation 2 are turned round, so that the boolean operations below get
// outlines of one winding wherever the regions came from.
CFloatPolygon Oriented(const Region& region) {
    CFloatPolygon polygon(region);
    if (polygon.GetOrientation() == 2)
        polygon.Reverse();
    return polygon;
}

// Boxes that only touch count as meeting: one ending at x 10 and one starting at x 10 give true.
bool BoxesMeet(const CFRect& a, const CFRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The first point replaces the zero box instead of widening it; otherwise the origin would always
// lie inside the result. A list without points gives the zero box.
CFRect BoxOf(const CFloatPolygonList& polygons) {
    CFRect box;
    box.SetRect(0, 0, 0, 0);
    bool any = false;
    for (const CFloatPolygon& polygon : polygons)
        for (const CFPoint& p : polygon.points) {
            box.SetRect(any ? std::min(box.left, p.x) : p.x, any ? std::min(box.top, p.y) : p.y,
                        any ? std::max(box.right, p.x) : p.x,
                        any ? std::max(box.bottom, p.y) : p.y);
            any = true;
        }
    return box;
}

std::vector<Region> ToRegionList(const CFloatPolygonList& polygons) {
    std::vector<Region> regions;
    for (const CFloatPolygon& polygon : polygons)
        regions.push_back(polygon.points);
    return regions;
}

} // namespace

// The first contour is taken as the outline and the later ones as its holes. A single contour, or
// none, has nothing to cut and comes back as it is.
std::vector<Region> WandAreaRegions(std::vector<Region> traced) {
    if (traced.size() < 2)
        return traced;
    const CFloatPolygon outer(traced.front());
    CFloatPolygonList holes;
    for (size_t i = 1; i < traced.size(); ++i) {
        holes.emplace_back(traced[i]);
        holes.back().Reverse();
    }
    // When the booleans cannot run the contours stay as traced: the even-odd
    // fill of the mask still leaves the holes out.
    if (!SubtractPolygonList(holes, outer))
        return traced;
    // The subtraction writes its result over its first argument: the list went in holding the
    // holes and now holds the outline without them.
    return ToRegionList(holes);
}

// On a line, with outline 0..10, hole 4..6 and base 5..8, the union is 0..10 and the hole less the
// base is 4..5. The result 0..4 and 5..10 keeps the part of the hole that the base already
// covered.
std::vector<Region> UniteWandArea(const std::vector<Region>& base, std::vector<Region> traced) {
    if (base.empty() || traced.empty())
        return base.empty() ? WandAreaRegions(std::move(traced)) : base;
    // (outer - holes) + base = (outer + base) - (holes - base): the
    // booleans then never see a hole bridged into an outline, which they
    // take apart slowly.
    CFloatPolygonList united;
    for (const Region& region : base)
        united.push_back(Oriented(region));
    united.push_back(Oriented(traced.front()));
    // If the union cannot be built, the old selection is returned unchanged and the new area is
    // left out.
    if (!UnitePolygonGroups(united, 1))
        return base;
    CFloatPolygonList baseList;
    for (const Region& region : base)
        baseList.push_back(Oriented(region));
    const CFRect baseBox = BoxOf(baseList);
    CFloatPolygonList cutters;
    for (size_t i = 1; i < traced.size(); ++i) {
        CFloatPolygon hole = Oriented(traced[i]);
        // A hole whose box is clear of the base's box cannot overlap the base, so it cuts whole
        // and the costlier subtraction is skipped.
        if (!BoxesMeet(BoxOf({hole}), baseBox)) {
            cutters.push_back(std::move(hole));
            continue;
        }
        // The list is overwritten with the hole less the base, so each hole works on its own copy
        // of the base.
        CFloatPolygonList left = baseList;
        if (!SubtractPolygonList(left, hole))
            continue;
        for (CFloatPolygon& piece : left)
            cutters.push_back(Oriented(piece.points));
    }
    std::vector<Region> regions;
    for (const CFloatPolygon& polygon : united) {
        // The cutters are copied for each outline because the call replaces them with the pieces
        // of that outline. An outline that has nothing to cut, or whose cutting fails, goes in
        // whole.
        CFloatPolygonList cut = cutters;
        if (cutters.empty() || !SubtractPolygonList(cut, polygon))
            cut = CFloatPolygonList{polygon};
        for (const CFloatPolygon& piece : cut)
            regions.push_back(piece.points);
    }
    return regions;
}

// Gives null when the scene has no selection area or holds one of another class, so callers test
// the result before use.
CPaintSelection* SceneSelection(const CToolSite& site) {
    return dynamic_cast<CPaintSelection*>(site.Scene().GetPaintSelectionArea());
}

std::string SelectionStatusText(const CPaintSelection& selection) {
    // With regions present, bounds of 8,8 to 52,42 shrink to 10,10 to 50,40 and print as
    // Lefttop:(10,10),Size(40,30).
    RECT r = selection.GetBounds();
    // The box is the selection's own, without the margin the mask keeps.
    if (!selection.GetRegions().empty())
        r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    char text[96];
    std::snprintf(text, sizeof text, "Lefttop:(%d,%d),Size(%d,%d)", int(r.left), int(r.top),
                  int(r.right - r.left), int(r.bottom - r.top));
    return text;
}

int32_t WandPixelIndex(float v) {
    // Infinity and NaN give -1, which the callers reject as off the block.
    if (!std::isfinite(v))
        return -1;
    if (v < 0)
        v += 1.0f;
    // The clamp comes before the cast because converting a float beyond the int32 range is
    // undefined in C++.
    return int32_t(std::clamp(v, -2e9f, 2e9f));
}

// Fills run by run with a stack of seeds instead of recursion, so a large area cannot exhaust the
// call stack. The mask doubles as the record of visited pixels and must be all zero on entry.
// Pixels join through their sides only, not across corners. A click off the picture leaves the
// mask untouched.
void MagicWandFill(const uint32_t* pixels, int width, int height, uint8_t* mask, int x, int y,
                   int tolerance) {
    if (!pixels || !mask || x < 0 || y < 0 || x >= width || y >= height)
        return;
    const size_t w = size_t(width);
    const uint32_t seed = pixels[size_t(y) * w + size_t(x)];
    // Each pixel is compared with the clicked colour, not with its neighbour, so a slow gradient
    // cannot carry the fill ever further from that colour. A distance equal to the tolerance still
    // counts as near.
    const auto near = [&](size_t i) { return ColorDistance(pixels[i], seed) <= tolerance; };
    std::vector<POINT> seeds{POINT{x, y}};
    while (!seeds.empty()) {
        const POINT s = seeds.back();
        seeds.pop_back();
        const size_t row = size_t(s.y) * w;
        // A seed whose run another seed filled meanwhile adds nothing.
        if (mask[row + size_t(s.x)])
            continue;
        mask[row + size_t(s.x)] = 255;
        int right = s.x;
        while (right + 1 < width && near(row + size_t(right + 1))) {
            ++right;
            mask[row + size_t(right)] = 255;
        }
        int left = s.x;
        while (left > 0 && near(row + size_t(left - 1))) {
            --left;
            mask[row + size_t(left)] = 255;
        }
        // Only the span just filled is searched in the rows above and below, which is what keeps
        // the fill from crossing corners.
        for (const int ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= height)
                continue;
            const size_t nrow = size_t(ny) * w;
            for (int i = left; i <= right; ++i) {
                if (mask[nrow + size_t(i)] || !near(nrow + size_t(i)))
                    continue;
                // A stretch of matching pixels gives one seed, at its right end. With a span of
                // 2..9 and matches above at 3..5 and 7..12, the seeds are 5 and 9; the seed at 9
                // later grows out to 7 and 12 by itself.
                while (i + 1 <= right && !mask[nrow + size_t(i + 1)] && near(nrow + size_t(i + 1)))
                    ++i;
                seeds.push_back(POINT{i, ny});
            }
        }
    }
}

// The copy starts all zero, so only the rows need placing. A 3 x 2 mask with border 8 becomes 19 x
// 18, and its first row starts at index 8 * 19 + 8 = 160. Impossible sizes give an empty vector.
std::vector<uint8_t> PadByteMask(const uint8_t* mask, int width, int height, int border) {
    if (width <= 0 || height <= 0 || border < 0)
        return {};
    const size_t pw = size_t(width) + 2 * size_t(border);
    std::vector<uint8_t> padded(pw * (size_t(height) + 2 * size_t(border)), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(&padded[(size_t(y) + size_t(border)) * pw + size_t(border)],
                    mask + size_t(y) * size_t(width), size_t(width));
    return padded;
}

// Maps each channel value 0 to 255 to its lighter or darker value, so that a dab needs only a
// lookup per channel. Strength x 0 returns the values unchanged in ranges 0, 1 and 2; another
// range fills the table with zeros.
std::array<int, 256> BuildLightTable(int range, float x, bool darken) {
    std::array<int, 256> table{};
    const float c = x * 0.333333f;
    for (int i = 0; i < 256; ++i) {
        const float d = float(i) * 0.003921569f;
        float e = 0;
        switch (range) {
        // This range acts most on the dark values and holds white. With x 0.25, c is about 0.083:
        // lightening takes 0 to 21 and leaves 255 alone, while darkening sends values below about
        // 21 to 0 and stretches the rest back up to 255.
        case 0:
            if (!darken)
                e = (c + d - d * c) * 255.0f;
            else
                e = d < c ? 0.0f : (d - c) / (1.0f - c) * 255.0f;
            break;
        case 1:
            // The shift is the same for all values: x 0.25 moves them by 5, so 100 becomes 105 or
            // 95, and 253 lightened is cut to 255 by the clamp below.
            e = darken ? float(i) - 20.0f * x : float(i) + 20.0f * x;
            break;
        case 2:
            // Scaling acts most on the bright values and leaves 0 at 0. With x 0.25, 120 becomes
            // 130 lightened and 110 darkened.
            e = darken ? d * (1.0f - c) * 255.0f : d * (1.0f + c) * 255.0f;
            break;
        default:
            break;
        }
        // Adding a half rounds positive results to the nearest whole number; negative ones from
        // darkening end at 0 through the clamp.
        table[size_t(i)] = std::clamp(int(e + 0.5f), 0, 255);
    }
    return table;
}

// --- Undo step ---

void CSelectionStep::Begin(CSceneManager& scene, CPaintSelection& selection) {
    m_scene = &scene;
    m_selection = &selection;
    // The regions are copied, since the gesture goes on to change the selection in place. Nothing
    // enters the history until End, and the scene and the selection must live until then.
    m_before = selection.GetRegions();
}

// Tells whether an undo step was recorded. Without a Begin before it, or when called a second
// time, it does nothing and returns false.
bool CSelectionStep::End() {
    if (!m_selection)
        return false;
    CSceneManager& scene = *m_scene;
    CPaintSelection& selection = *m_selection;
    m_selection = nullptr;
    bool recorded = false;
    if (selection.GetRegions() != m_before) {
        // The before-record is made from the kept regions, so that a
        // gesture that changes nothing leaves the history as it was.
        CPaintSelection before;
        before.SetRegions(m_before);
        IPaintSelectionArea* shown = scene.GetPaintSelectionArea();
        // The command is given only the scene, so the old regions stand in as the scene's
        // selection while the before-record is made. The shown selection must be back before the
        // after-record is made, and before the local object goes out of scope.
        scene.SetPaintSelectionArea(&before);
        CSelectionAreaCmd(scene, false);
        scene.SetPaintSelectionArea(shown);
        CSelectionAreaCmd(scene, true);
        recorded = true;
    }
    m_before.clear();
    // The current Painter's mask is rebuilt even when no step was recorded, because the feather
    // width or the mask may have changed while the regions stayed equal.
    if (auto* painter = dynamic_cast<CPainterObject*>(scene.GetCurrentObject()))
        painter->BuildSelectionMask();
    return recorded;
}

// --- Shared ---

CSelectionAreaTool::CSelectionAreaTool(CToolSite& site, int32_t id, std::string word,
                                       std::string name, std::string help)
    : CCreationTool(site, id, std::move(word), std::move(name), std::move(help)) {
    m_pixelTool = true;
}

bool CSelectionAreaTool::OnSetCursor(const CToolEvent& event) {
    const CPaintSelection* selection = SceneSelection(m_site);
    const bool inside =
        selection && selection->HitTest(CFPoint(float(event.x), float(event.y)), event.view);
    event.cursor = inside ? CursorShape::SizeAll : CursorShape::Arrow;
    return true;
}

// Callers clear or replace the selection after this returns, so the old regions and the hit test
// are taken here, while the old outline still stands. Null means that there is no selection to
// work on and no gesture was opened.
CPaintSelection* CSelectionAreaTool::BeginGesture(const CToolEvent& event) {
    m_selection = SceneSelection(m_site);
    if (!m_selection)
        return nullptr;
    m_selection->SetFeather(m_site.Scene().GetSystemSettings()[SystemWord::FeatherWidth]);
    m_step.Begin(m_site.Scene(), *m_selection);
    m_view = event.view;
    m_start = m_last = POINT{event.x, event.y};
    m_shift = ShiftHeld(event);
    m_inside = m_selection->HitTest(ToFPoint(m_start), m_view);
    m_active = true;
    return m_selection;
}

// The order matters: the base is combined before it is dropped, the mask is built from the final
// regions, and the step closes last because it compares those regions with the ones kept at the
// press. Callers pass false when the outline is already final, as after a plain move.
void CSelectionAreaTool::EndGesture(bool combine) {
    if (!m_active)
        return;
    m_active = false;
    if (combine)
        m_selection->CombineWithBase(m_shift);
    m_selection->DropCombineBase();
    m_selection->BuildMask(RegionPoints::Keep);
    m_step.End();
    m_site.Notify(kHintCanvasEdit);
    m_site.Redraw();
}

void CSelectionAreaTool::MoveOutline(const CToolEvent& event) {
    const POINT point{event.x, event.y};
    // Moves by the step since the last handled point, not since the press, so m_last has to
    // advance with each call or the earlier distance would be added again.
    m_selection->MoveByScreenDelta(ToFPoint(m_last), ToFPoint(point), m_view);
    m_last = point;
}

// Returns false only when no gesture is open. A move without the left button, or one that stays on
// the same point, is taken but changes nothing.
bool CSelectionAreaTool::DragStep(const CToolEvent& event, bool showBox,
                                  const std::function<void(const POINT&)>& draw) {
    if (!m_active)
        return false;
    const POINT point{event.x, event.y};
    if (!(event.flags & CToolEvent::kLeftButton) || SamePoint(point, m_last))
        return true;
    // A press inside the selection without Shift drags the existing outline. With Shift, or from
    // outside, the drag draws a new shape through the function the tool passes in.
    if (m_inside && !m_shift) {
        MoveOutline(event);
    } else {
        draw(point);
        m_last = point;
    }
    if (showBox)
        m_site.ShowStatusText(SelectionStatusText(*m_selection));
    m_site.Redraw();
    return true;
}

bool CSelectionAreaTool::OnCancel() {
    if (!m_active)
        return false;
    // Cancelling keeps what has been drawn so far and records it just as a release would.
    EndGesture(true);
    return true;
}

// --- Rectangle and ellipse ---

CShapeSelectionTool::CShapeSelectionTool(CToolSite& site, bool ellipse)
    : CSelectionAreaTool(site, ellipse ? kToolPainterEllipse : kToolPainterClip,
                         ellipse ? "PAINTER_ELIPSE" : "PAINTER_CLIP",
                         ellipse ? "Ellipse Selection" : "Rectangle Selection",
                         ellipse ? "Create ellipse selection area"
                                 : "Create rectangle selection area, click outside of the current "
                                   "selection area to remove all selection area"),
      m_ellipse(ellipse) {}

bool CShapeSelectionTool::OnButtonDown(const CToolEvent& event) {
    CPaintSelection* selection = BeginGesture(event);
    if (!selection)
        return true;
    if (!m_shift && !m_inside)
        selection->Clear();
    // The base is taken after the clear: a plain press outside the selection starts with an empty
    // base, while a Shift press keeps the old regions to combine with the new shape at the end.
    selection->KeepForCombine();
    return true;
}

bool CShapeSelectionTool::OnMouseMove(const CToolEvent& event) {
    return DragStep(event, true, [this](const POINT& point) {
        // The shape is rebuilt from the press point at each move, and normalizing lets the drag
        // run in any direction: from (50,40) to (20,60) it gives 20,40 to 50,60.
        const RECT r = NormalizedRect(RECT{m_start.x, m_start.y, point.x, point.y});
        if (m_ellipse)
            m_selection->SetEllipse(r, m_view);
        else
            m_selection->SetRect(r, m_view);
    });
}

bool CShapeSelectionTool::OnButtonUp(const CToolEvent& event) {
    (void)event;
    // The base class's cancel already does what a release needs, combining included, and returns
    // false when no gesture is open.
    return CSelectionAreaTool::OnCancel();
}

// --- Free-hand ---

CFreeSelectionTool::CFreeSelectionTool(CToolSite& site)
    : CSelectionAreaTool(site, kToolPainterFree, "PAINTER_FREE", "Free Draw Selection",
                         "Draw selection area") {}

bool CFreeSelectionTool::OnButtonDown(const CToolEvent& event) {
    CPaintSelection* selection = BeginGesture(event);
    if (!selection)
        return true;
    if (m_shift)
        selection->KeepForCombine();
    else
        selection->DropCombineBase();
    m_points.clear();
    m_preview.Reset();
    // A press that will move the outline leaves the regions alone and collects no points, so the
    // preview stays empty for the whole drag.
    if (!m_inside || m_shift) {
        selection->Clear();
        m_points.push_back(m_start);
        m_preview.AddNode(float(m_start.x), float(m_start.y));
    }
    return true;
}

bool CFreeSelectionTool::OnMouseMove(const CToolEvent& event) {
    return DragStep(event, false, [this](const POINT& point) {
        // Points are gathered in window coordinates and turned into a region only at the release,
        // through the view stored at the press.
        m_points.push_back(point);
        m_preview.AddNode(float(point.x), float(point.y));
    });
}

bool CFreeSelectionTool::OnButtonUp(const CToolEvent& event) {
    (void)event;
    if (!m_active)
        return false;
    // This is the same test as at the press: after a plain move the regions are already in place
    // and must not be replaced by the empty point list.
    if (!m_inside || m_shift) {
        // Fewer than three points enclose nothing: only the kept base
        // stays.
        if (m_points.size() >= 3)
            m_selection->SetPolygonInt(m_points, m_view);
        else
            m_selection->SetRegions({});
    }
    m_points.clear();
    m_preview.Reset();
    EndGesture(true);
    return true;
}

const CBezierPath* CFreeSelectionTool::PreviewPath() const {
    // While an outline is being moved the path has no nodes, so null is returned and there is no
    // path to show.
    return m_active && m_preview.GetNodeCount() > 0 ? &m_preview : nullptr;
}

// --- Curve ---

CCurveSelectionTool::CCurveSelectionTool(CToolSite& site)
    : CSelectionAreaTool(site, kToolPainterPoly, "PAINTER_POLY", "Curve Selection",
                         "Draw free shape selection area, drag and drop to draw, double click to "
                         "end") {}

bool CCurveSelectionTool::OnButtonDown(const CToolEvent& event) {
    // One gesture spans many presses here. Once drawing has begun, a press only feeds the path
    // editor; starting a new gesture would replace the kept regions and the base.
    if (m_drawing) {
        PressPathEditor(m_path, event);
        m_site.Redraw();
        return true;
    }
    CPaintSelection* selection = BeginGesture(event);
    if (!selection)
        return true;
    if (m_shift)
        selection->KeepForCombine();
    else
        selection->DropCombineBase();
    // A plain press inside the selection starts a move: the gesture is open but m_drawing stays
    // false, which is how the later events tell the two cases apart.
    if (m_inside && !m_shift)
        return true;
    selection->Clear();
    m_path.Reset();
    m_path.SetEditMode(0);
    m_path.SetClosed(1);
    PressPathEditor(m_path, event);
    m_drawing = true;
    m_site.Redraw();
    return true;
}

bool CCurveSelectionTool::OnMouseMove(const CToolEvent& event) {
    if (!m_active)
        return false;
    const bool left = (event.flags & CToolEvent::kLeftButton) != 0;
    if (m_drawing) {
        // The path editor gets moves with the button up as well, along with the button's state,
        // since drawing goes on between presses.
        m_path.Move(ToEditEvent(event), left);
    } else {
        if (!left || SamePoint(POINT{event.x, event.y}, m_last))
            return true;
        MoveOutline(event);
    }
    m_site.Redraw();
    return true;
}

bool CCurveSelectionTool::OnButtonUp(const CToolEvent& event) {
    if (!m_active)
        return false;
    // Releasing the button does not end a curve; that takes a double click or a cancel. Only a
    // move drag reaches the EndGesture below, with nothing to combine.
    if (m_drawing) {
        m_path.Release(ToEditEvent(event));
        return true;
    }
    EndGesture(false);
    return true;
}

bool CCurveSelectionTool::OnDoubleClick(const CToolEvent& event) {
    if (!m_drawing)
        return false;
    m_path.DoubleClick(ToEditEvent(event));
    std::vector<CFPoint> outline;
    bool closed = false;
    // The outline has to be fetched before the path is reset, as the reset discards the nodes it
    // is made from.
    GetPreview(outline, closed);
    m_drawing = false;
    m_path.Reset();
    if (outline.size() >= 3)
        m_selection->SetPolygon(outline, m_view);
    else
        m_selection->SetRegions({});
    EndGesture(true);
    return true;
}

bool CCurveSelectionTool::OnCancel() {
    if (m_drawing) {
        m_path.Cancel();
        m_path.Reset();
        m_drawing = false;
        // The outline drawn so far is dropped; the selection goes back.
        m_selection->SetRegions(m_selection->GetCombineBase());
        // The base has just become the selection itself. Dropping it leaves EndGesture an empty
        // base, so the same regions are not combined a second time.
        m_selection->DropCombineBase();
    }
    return CSelectionAreaTool::OnCancel();
}

const CBezierPath* CCurveSelectionTool::PreviewPath() const {
    return m_drawing ? &m_path : nullptr;
}

// --- Column and row ---

CLineSelectionTool::CLineSelectionTool(CToolSite& site, bool vertical)
    : CSelectionAreaTool(site, vertical ? kToolPainterVLine : kToolPainterHLine,
                         vertical ? "PAINTER_VLine" : "PAINTER_HLine",
                         vertical ? "Vertical Line Selection" : "Horizontal Line Selection",
                         vertical ? "Click to Select Vertical Line"
                                  : "Click to Select Horizontal Line"),
      m_vertical(vertical) {}

bool CLineSelectionTool::OnButtonDown(const CToolEvent& event) {
    // The target is looked up before the gesture opens, so without a Painter the selection and the
    // history stay untouched.
    CPainterObject* target = GetPaintTarget(m_site, event);
    if (!target) {
        m_site.ShowStatusText(kNoPainterText);
        return true;
    }
    CPaintSelection* selection = BeginGesture(event);
    if (!selection)
        return true;
    if (!m_shift && !m_inside)
        selection->Clear();
    selection->KeepForCombine();
    if (m_inside && !m_shift)
        return true; // the release ends the move
    const CFPoint o = WindowToObject(*target, event);
    const RECT block = target->GetBlockRect();
    const int32_t x = WandPixelIndex(o.x - float(block.left));
    const int32_t y = WandPixelIndex(o.y - float(block.top));
    // A click off the block ends the gesture at once without combining. With Shift the old regions
    // were not cleared and remain; a plain click outside the selection leaves it empty.
    if (x < 0 || y < 0 || x >= block.right - block.left || y >= block.bottom - block.top) {
        EndGesture(false);
        return true;
    }
    const auto l = float(block.left), t = float(block.top), r = float(block.right),
               b = float(block.bottom);
    // The strip is one object unit wide, starts at the exact click position and spans the whole
    // block. With o.x 12.4 and a block from 0 to 100, the column's corners are (12.4,0),
    // (12.4,100), (13.4,100) and (13.4,0).
    const std::vector<CFPoint> corners =
        m_vertical ? std::vector<CFPoint>{{o.x, t}, {o.x, b}, {o.x + 1, b}, {o.x + 1, t}}
                   : std::vector<CFPoint>{{l, o.y}, {l, o.y + 1}, {r, o.y + 1}, {r, o.y}};
    // The corners go from object space to the window because the selection takes window points
    // together with the view. A turned or scaled Painter therefore gets a strip turned and scaled
    // with it.
    CMatrix3 toWindow;
    target->GetTransform().BuildScreenMatrix(toWindow, event.view);
    std::vector<CFPoint> window;
    for (const CFPoint& p : corners)
        window.push_back(toWindow.MapPoint(p));
    selection->SetPolygon(window, event.view);
    // The strip is complete at the press, so the gesture ends here and combines it with the base.
    // Later move and release events find no open gesture.
    EndGesture(true);
    return true;
}

bool CLineSelectionTool::OnMouseMove(const CToolEvent& event) {
    if (!m_active)
        return false;
    if (!(event.flags & CToolEvent::kLeftButton) || SamePoint(POINT{event.x, event.y}, m_last))
        return true;
    // Only a plain press inside the selection leaves the gesture open, so a drag that gets here is
    // moving the outline.
    MoveOutline(event);
    m_site.Redraw();
    return true;
}

bool CLineSelectionTool::OnButtonUp(const CToolEvent& event) {
    (void)event;
    if (!m_active)
        return false;
    EndGesture(false);
    return true;
}

// --- Magic wand ---

CMagicWoodTool::CMagicWoodTool(CToolSite& site)
    : CPaintTool(site, kToolMagicWand, "PAINTER_MAGICHOOD", "Magic Wand Selection",
                 "Create selection area based on the clicked pixel color") {}

bool CMagicWoodTool::OnButtonDown(const CToolEvent& event) {
    CPainterObject* target = GetPaintTarget(m_site, event);
    if (!target) {
        m_site.ShowStatusText(kNoPainterText);
        return true;
    }
    CPaintSelection* selection = SceneSelection(m_site);
    if (!selection)
        return true;
    selection->SetFeather(m_site.Scene().GetSystemSettings()[SystemWord::FeatherWidth]);
    CSelectionStep step;
    // The step is a local object because the whole gesture happens within this call. It has to
    // begin before the clear below, or the old regions could not be undone to.
    step.Begin(m_site.Scene(), *selection);
    const bool shift = ShiftHeld(event);
    if (shift)
        selection->KeepForCombine();
    else
        selection->DropCombineBase();
    selection->Clear();

    const CFPoint o = WindowToObject(*target, event);
    const RECT block = target->GetBlockRect();
    const int32_t x = WandPixelIndex(o.x - float(block.left));
    const int32_t y = WandPixelIndex(o.y - float(block.top));
    if (x < 0 || y < 0 || x >= block.right - block.left || y >= block.bottom - block.top) {
        // Outside the block nothing is added: without Shift the selection
        // ends empty, with Shift it stays as it was.
        selection->SetRegions({});
        selection->BuildMask(RegionPoints::TruncateWithHardEdges);
    } else {
        // An unturned, unscaled Painter gives contours on whole canvas pixels, so truncating its
        // points loses nothing. The points of a transformed one are fractional and are kept.
        const bool plain = target->IsUntransformed();
        std::vector<CPaintSelection::Region> traced =
            plain ? TraceUntransformed(*target, x, y) : TraceTransformed(*target, x, y);
        // The base is copied out and then dropped because UniteWandArea does the joining itself;
        // left in place, it would still be the selection's combine base when the mask is built.
        std::vector<CPaintSelection::Region> base = selection->GetCombineBase();
        selection->DropCombineBase();
        selection->SetRegions(shift ? UniteWandArea(base, std::move(traced))
                                    : WandAreaRegions(std::move(traced)));
        selection->BuildMask(plain ? RegionPoints::TruncateWithHardEdges : RegionPoints::Keep);
    }
    selection->DropCombineBase();
    step.End();
    m_site.Notify(kHintCanvasEdit);
    m_site.Redraw();
    return true;
}

std::vector<CPaintSelection::Region> CMagicWoodTool::TraceUntransformed(CPainterObject& target,
                                                                        int x, int y) const {
    const CArgbImage& block = *target.GetBlock();
    const int w = block.Width(), h = block.Height();
    // The mask starts at zero because the fill takes a nonzero byte as a pixel already visited.
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    MagicWandFill(block.Pixels(), w, h, mask.data(), x, y, tolerance);
    CIntPolygonList contours;
    TraceMaskContours(mask.data(), w, h, contours);
    // The block's place on the canvas: its object rectangle moved by the
    // whole pixels of the position.
    const RECT r = target.GetBlockRect();
    const CFPoint& position = target.GetTransform().position;
    // The fraction of the position is cut off to keep the contours on whole pixels. With a block
    // left of -50 and a position of 120.7, dx is 70, so contour x 5 lands on canvas x 75.
    const float dx = float(r.left) + std::trunc(position.x);
    const float dy = float(r.top) + std::trunc(position.y);
    std::vector<CPaintSelection::Region> regions;
    for (const CIntPolygon& contour : contours) {
        CPaintSelection::Region region;
        region.reserve(contour.size());
        for (const POINT& p : contour)
            region.push_back(CFPoint{float(p.x) + dx, float(p.y) + dy});
        regions.push_back(std::move(region));
    }
    return regions;
}

std::vector<CPaintSelection::Region> CMagicWoodTool::TraceTransformed(CPainterObject& target, int x,
                                                                      int y) const {
    const CArgbImage& block = *target.GetBlock();
    const int w = block.Width(), h = block.Height();
    std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
    MagicWandFill(block.Pixels(), w, h, mask.data(), x, y, tolerance);
    // The fill runs on the bare mask, whose size matches the pixels; the border is added only for
    // tracing.
    std::vector<uint8_t> padded = PadByteMask(mask.data(), w, h, kWandBorder);
    CIntPolygonList contours;
    TraceMaskContours(padded.data(), w + 2 * kWandBorder, h + 2 * kWandBorder, contours);
    CMatrix3 toCanvas;
    target.GetTransform().BuildMatrix(toCanvas);
    const RECT r = target.GetBlockRect();
    // Taking the border off again cancels the padding. With a block left of -50, pixel 5 sits at
    // 13 in the padded mask and dx is -58, which gives object x -45, the same as -50 + 5. The
    // matrix then carries the point to the canvas.
    const float dx = float(r.left - kWandBorder), dy = float(r.top - kWandBorder);
    std::vector<CPaintSelection::Region> regions;
    for (const CIntPolygon& contour : contours) {
        CPaintSelection::Region region;
        region.reserve(contour.size());
        for (const POINT& p : contour)
            region.push_back(toCanvas.MapPoint(CFPoint{float(p.x) + dx, float(p.y) + dy}));
        regions.push_back(std::move(region));
    }
    return regions;
}

// --- Selection move ---

CSelectionMoveTool::CSelectionMoveTool(CToolSite& site)
    : CPaintGestureTool(
          site, kToolPainterMove, "PAINTER_SA_MOVE", "Selection Move Tool",
          "Move pixel of the selection area,press [SHIFT] key to duplicate pixel of the "
          "selection area") {}

void CSelectionMoveTool::Deactivate() {
    if (auto* painter = dynamic_cast<CPainterObject*>(m_site.Scene().GetCurrentObject()))
        painter->DiscardFloatingLayer();
    CPaintTool::Deactivate();
}

bool CSelectionMoveTool::OnSetCursor(const CToolEvent& event) {
    const CPaintSelection* selection = SceneSelection(m_site);
    const bool inside =
        selection && selection->HitTest(CFPoint(float(event.x), float(event.y)), event.view);
    event.cursor = inside ? CursorShape::SizeAll : CursorShape::Arrow;
    return true;
}

bool CSelectionMoveTool::OnButtonDown(const CToolEvent& event) {
    m_selection = SceneSelection(m_site);
    if (!m_selection)
        return true;
    // The hit is tested before the target lookup, which can itself select a figure. A press off
    // the selection still keeps a target, but its drag moves nothing.
    m_inside = m_selection->HitTest(CFPoint(float(event.x), float(event.y)), event.view);
    m_target = GetPaintTarget(m_site, event);
    if (!m_target) {
        m_site.ShowStatusText(kNoPainterText);
        return true;
    }
    // The Painter's mask is brought up to date with the selection at the press, ready for the
    // first move to lift pixels through it.
    m_target->BuildSelectionMask();
    m_view = event.view;
    m_last = POINT{event.x, event.y};
    m_shift = ShiftHeld(event);
    m_moved = false;
    return true;
}

bool CSelectionMoveTool::OnMouseMove(const CToolEvent& event) {
    if (!m_target)
        return false;
    const POINT point{event.x, event.y};
    if (!(event.flags & CToolEvent::kLeftButton) || SamePoint(point, m_last) || !m_inside)
        return true;
    if (!m_moved) {
        // The figure goes on record before its first change only: a press
        // off the selection moves nothing and records nothing.
        CObjectChangeCmd(*m_target, 0, 0);
        m_moved = true;
    }
    // The pixels first: the first step lifts them through the selection's
    // mask, which moving the outline lets go.
    m_target->MoveSelectionPixels(ToFPoint(m_last), ToFPoint(point), m_view,
                                  m_shift || ShiftHeld(event));
    // The outline takes the same step as the pixels, between the same two points and through the
    // same view, so that it stays around them.
    m_selection->MoveByScreenDelta(ToFPoint(m_last), ToFPoint(point), m_view);
    m_last = point;
    Redraw();
    return true;
}

void CSelectionMoveTool::FinishGesture() {
    CPainterObject& target = *m_target;
    // A set target is what marks the gesture as open, so it is cleared first and the work goes on
    // through the local reference.
    m_target = nullptr;
    // The selection's mask was let go while the outline moved. It is rebuilt here even if nothing
    // moved, and before the Painter's own mask is renewed.
    m_selection->BuildMask(RegionPoints::Keep);
    if (m_moved) {
        target.BuildSelectionMask();
        target.SetModified(1);
        m_site.Scene().SetModified(1);
        // This after-record pairs with the one made at the first move. Both depend on m_moved, so
        // the history never gets one without the other.
        CObjectChangeCmd(target, 1, 0);
    }
    m_site.Notify(kHintProject);
    Redraw();
}

// --- Selection transform ---

CSelectionTransformTool::CSelectionTransformTool(CToolSite& site)
    : CPaintGestureTool(site, kToolPainterTotalForm, "PAINTER_TOTAL_FORM", "Selection Form Tool",
                        "Modify selection area") {}

void CSelectionTransformTool::Activate() {
    CPaintTool::Activate();
    if (CPaintSelection* selection = SceneSelection(m_site)) {
        // The selection may have changed while another tool was current, so the handles are fitted
        // to it before they are shown.
        selection->FitHandles();
        selection->ShowHandles(true);
    }
    Redraw();
}

void CSelectionTransformTool::Deactivate() {
    if (CPaintSelection* selection = SceneSelection(m_site))
        selection->ShowHandles(false);
    CPaintTool::Deactivate();
    Redraw();
}

bool CSelectionTransformTool::OnSetCursor(const CToolEvent& event) {
    CPaintSelection* selection = SceneSelection(m_site);
    if (!selection || selection->GetRegions().empty()) {
        event.cursor = CursorShape::Arrow;
        return true;
    }
    int handle = -1;
    const int hit = selection->HitTestHandles(POINT{event.x, event.y}, event.view, handle);
    event.cursor = selection->GetHandles().HandleCursor(hit, handle).value_or(CursorShape::Arrow);
    return true;
}

POINT CSelectionTransformTool::CanvasPoint(const CToolEvent& event) const {
    CMatrix3 inverse;
    event.view.BuildInverseMatrix(inverse);
    const CFPoint p = inverse.MapPoint(CFPoint(float(event.x), float(event.y)));
    // Rounding down keeps the steps even across zero: -0.3 becomes -1 and 0.3 becomes 0, where
    // plain truncation would put both on pixel 0.
    return POINT{int32_t(std::floor(p.x)), int32_t(std::floor(p.y))};
}

bool CSelectionTransformTool::OnButtonDown(const CToolEvent& event) {
    m_selection = SceneSelection(m_site);
    if (!m_selection || m_selection->GetRegions().empty())
        return true;
    int handle = -1;
    if (!m_selection->HitTestHandles(POINT{event.x, event.y}, event.view, handle))
        return true;
    // A stored handle, even a negative one, marks the drag as open. A press that misses the box
    // returns before this, so it starts neither a drag nor an undo step.
    m_handle = handle;
    m_step.Begin(m_site.Scene(), *m_selection);
    m_view = event.view;
    m_last = CanvasPoint(event);
    return true;
}

bool CSelectionTransformTool::OnMouseMove(const CToolEvent& event) {
    if (!m_handle)
        return false;
    if (!(event.flags & CToolEvent::kLeftButton))
        return true;
    const POINT p = CanvasPoint(event);
    // Steps are whole canvas pixels, so in a magnified view several mouse moves can fall on one
    // pixel and change nothing.
    if (SamePoint(p, m_last))
        return true;
    CTransformHandles& box = m_selection->GetHandles();
    const CMatrix3 same;
    // A hit on the box without a particular handle moves everything. The box and the regions are
    // then shifted by the same amount separately, while in the other two cases the box changes
    // first and the regions follow it.
    if (*m_handle < 0) {
        const POINT d{p.x - m_last.x, p.y - m_last.y};
        box.Offset(d);
        m_selection->Offset(ToFPoint(d));
    } else if (*m_handle == CTransformHandles::kRotationHandle) {
        box.RotateByDrag(m_last, p, POINT{0, 0}, same);
        m_selection->TransformByHandles();
    } else {
        box.DragHandle(*m_handle, m_last, p, same);
        m_selection->TransformByHandles();
    }
    m_last = p;
    m_site.ShowStatusText(SelectionStatusText(*m_selection));
    Redraw();
    return true;
}

void CSelectionTransformTool::FinishGesture() {
    m_handle.reset();
    // After the drag the handles are fitted to the regions as they now stand. The mask is built
    // once here, not at each step, and the undo step closes after both.
    m_selection->FitHandles();
    m_selection->BuildMask(RegionPoints::Keep);
    m_step.End();
    m_site.Notify(kHintCanvasEdit);
    Redraw();
}

// --- Light and saturation ---

CLightTool::CLightTool(CToolSite& site)
    : CRetouchTool(site, kToolLight, "LIGHT", "Light Tool", "Make Selected Area Bright or Dark",
                   "LightTool") {}

bool CLightTool::Prepare(CPainterObject& target) {
    (void)target;
    // The table is worked out ahead of the dabs, which only look values up in it. A degree of 50
    // gives a strength of 0.25, and bright 0 selects darkening.
    m_table = BuildLightTable(range, float(degree) * 0.005f, bright == 0);
    return true;
}

void CLightTool::Dab(const CPixelBlock& block, const POINT& p, bool pickUp) {
    (void)pickUp;
    // The dab goes through the brush's tip mask, and pickUp is ignored because the tones come from
    // the pixels already in the block.
    ToneTableDab(block, *m_brush.GetTipMask(), p, m_table, bright);
}

CSaturationTool::CSaturationTool(CToolSite& site)
    : CRetouchTool(site, kToolSaturation, "SATURATION", "Saturation Tool",
                   "Make Selected Area Increase or Reduce Saturation", "SaturationTool") {}

bool CSaturationTool::Prepare(CPainterObject& target) {
    (void)target;
    // There is no table to prepare, since the strength goes straight into each dab, so the stroke
    // can always start.
    return true;
}

void CSaturationTool::Dab(const CPixelBlock& block, const POINT& p, bool pickUp) {
    (void)pickUp;
    // The degree is scaled as in the light tool, 50 giving 0.25, and any nonzero increase raises
    // the saturation while 0 lowers it.
    SaturationDab(block, *m_brush.GetTipMask(), p, float(degree) * 0.005f, increase != 0);
}
