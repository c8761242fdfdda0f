// The scene's one selection area for Painter figures: float polygons in
// canvas coordinates and the 8-bit coverage mask built from them (hard,
// anti-aliased or feathered). The selection tools set and combine regions,
// the paint tools, filters and clipboard read the mask, and each Painter
// maps it onto its own pixels. It is saved to ".are" files with the same
// stream that Painter records and selection undo records embed.
#pragma once

#include "figures/kinds/painter_object.h"
#include "foundation/geometry/clip_polygon.h"
#include "foundation/geometry/transform.h"
#include "foundation/geometry/transform_handles.h"
#include "foundation/raster/byte_mask.h"
#include "foundation/raster/mask_fill.h"

#include <memory>
#include <string>
#include <vector>

class CSceneManager;

// Whether BuildMask leaves the regions' points as they are or, with hard
// edges, truncates them to the whole pixels the mask was built from.
enum class RegionPoints { Keep, TruncateWithHardEdges };

// Largest coordinate a stored selection point may have; beyond it a point
// is damage, not a selection (the rasteriser drops such points too).
constexpr float kMaxSelectionCoordinate = 1e7f;
// A selection's mask is cut to the canvas square of this reach, and built
// only while it holds at most kMaxSelectionMaskBytes.
constexpr int32_t kSelectionMaskReach = 1 << 15;
constexpr int64_t kMaxSelectionMaskBytes = int64_t(1) << 27;

// What a selection area read from a stream may cost to show: its mask is
// filled row by row through the edges each row meets, and its outline is the
// union of its regions (MeasureUnionWork). Areas the tools make stay far
// below: a traced contour has no crossing and edges a pixel long, a hand-drawn
// one a few crossings. A stream beyond any of them is refused, naming the
// count: one region of 2,000 points all crossing each other (16 KB) took 37 s
// to draw, one of 10,000 more than 2.7 GB.
constexpr int64_t kMaxSelectionPoints = int64_t(1) << 20;
// Edges in the bands of the union's sweep, about 10^7 a second.
constexpr int64_t kMaxSelectionSpans = int64_t(1) << 24;
// Pairs of edges that cross: a star of 360 points.
constexpr int64_t kMaxSelectionCrossings = int64_t(1) << 16;
// Pixel rows the edges pass within the mask's reach, all edges together.
constexpr int64_t kMaxSelectionRows = int64_t(1) << 26;

// Empty when regions stay within the bounds above, else why not ("selection
// area: its edges cross each other more than 65536 times, ...").
std::string SelectionAreaWorkExcess(const std::vector<std::vector<CFPoint>>& regions);

class CPaintSelection : public IPaintSelectionArea {
public:
    using Region = std::vector<CFPoint>;

    CPaintSelection();
    ~CPaintSelection() override;

    // The selection feather of the system settings: 0 hard edges on whole
    // pixels, 1 anti-aliased, more anti-aliased and blurred by that many
    // pixels.
    void SetFeather(int feather) { m_feather = feather < 0 ? 0 : feather; }
    int GetFeather() const { return m_feather; }

    // Deletes the mask and every region.
    void Clear();
    bool IsEmpty() const override;
    // Builds the mask when missing (points kept), then returns it.
    const CByteMask* GetMask() override;
    // Builds the coverage mask over the regions' box. With no region left
    // there is no mask.
    void BuildMask(RegionPoints points);

    // Each Set replaces the regions by the new one and appends the combine
    // base, so that a drag shows the base and the new shape together. The
    // window ones map their points through the inverse of the view; with
    // hard edges the mapped coordinates are truncated to whole pixels.
    void SetRect(const RECT& window, const CViewTransform& view);
    void SetEllipse(const RECT& window, const CViewTransform& view);
    void SetPolygon(const std::vector<CFPoint>& window, const CViewTransform& view);
    void SetPolygonInt(const std::vector<POINT>& window, const CViewTransform& view);
    // Canvas coordinates, as they are.
    void SetRegions(const std::vector<Region>& regions);
    // Traced mask contours moved by the offset: the first minus all the
    // others (TraceMaskContours gives the outer boundary first).
    void SetFromContours(const CIntPolygonList& contours, const CFPoint& offset);

    // The combine base: the regions kept when a drag starts.
    void KeepForCombine();
    void DropCombineBase();
    void AppendCombineBase();
    // With Shift held and a base kept, the regions become the union of the
    // base and the new regions.
    void CombineWithBase(bool shiftHeld);
    const std::vector<Region>& GetRegions() const { return m_regions; }
    const std::vector<Region>& GetCombineBase() const { return m_base; }

    // Cancel hides the selection and keeps it as the base; Restore brings
    // the base back as the selection.
    bool CanCancel() const { return m_shown && !m_regions.empty(); }
    void Cancel();
    bool CanRestore() const { return !m_shown && !m_base.empty(); }
    void Restore();
    bool IsShown() const { return m_shown; }

    // int32 region count, then per region an int32 point count and that
    // many (x, y) float32 pairs. Reading checks every count against the
    // bytes left and refuses points that are not finite or lie beyond
    // kMaxSelectionCoordinate, and regions beyond the work bounds above (the
    // archive fails, the selection stays as it was); a good read shows the
    // regions and builds the mask.
    void Serialize(CArchive& ar) override;

    // The drag from one window point to another, as a canvas vector; the
    // mask goes (rebuilt on demand).
    void MoveByScreenDelta(const CFPoint& from, const CFPoint& to, const CViewTransform& view);
    // Moves by a canvas vector and moves the mask with it.
    void Offset(const CFPoint& delta);
    // The handle box around every region point, unturned.
    void FitHandles();
    // Every point through the handle box's last drag step; the mask goes
    // (rebuilt on demand).
    void TransformByHandles();
    // The handle of the box under the window point (-1 for none); 1 for a
    // handle or a point inside the box, else 0.
    int HitTestHandles(const POINT& window, const CViewTransform& view, int& handle) const;
    CTransformHandles& GetHandles() { return m_handles; }
    void ShowHandles(bool shown) { m_handlesShown = shown; }
    bool HandlesShown() const { return m_handlesShown; }

    // The box of the region points (the first truncated, the others rounded
    // half away from zero) grown by 2 on every side.
    RECT GetBounds() const;
    // True where the mask's byte under the window point exceeds 100.
    bool HitTest(const CFPoint& window, const CViewTransform& view) const;

    // The merged outline to draw (the canvas draws it as marching ants):
    // the union of the regions, rebuilt only when a region moved by more
    // than 0.002 since the last call. Regions whose union would pass the
    // spans or crossings read from a stream are drawn as they are.
    const CFloatPolygonList& GetOutline();

private:
    void ShowNewRegion(Region region);
    Region MapToCanvas(const std::vector<CFPoint>& window, const CViewTransform& view) const;
    void MovePoints(const CFPoint& delta);

    std::vector<Region> m_regions;
    std::vector<Region> m_base;
    std::unique_ptr<CByteMask> m_mask;
    CFPoint m_maskOrigin{0, 0};
    CTransformHandles m_handles;
    bool m_handlesShown = false;
    CFloatPolygonList m_outline;
    std::vector<Region> m_outlineSnapshot;
    bool m_shown = false;
    int m_feather = 0;
};

// "&Save Selection Area" and "&Load Selection Area": the ".are" file through
// a temporary file and a rename; false with the reason in error.
bool SaveSelectionAreaFile(CPaintSelection& selection, const std::string& path, std::string& error);
// A missing file changes nothing. A damaged one leaves the selection as it
// was.
bool LoadSelectionAreaFile(CPaintSelection& selection, const std::string& path, std::string& error);
// A ".are" stream read into a scratch selection, for the fuzzer and the
// corpus tests; true when it reads.
bool FuzzSelectionArea(const uint8_t* data, size_t size);
