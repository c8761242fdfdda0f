// The tools that draw, move and transform the Painter selection area: the
// rectangle, ellipse, free-hand and curve selections, the one-pixel column
// and row selections, the magic wand, the selection move tool that carries
// the selected pixels, and the selection transform tool with its handle
// box. Every gesture that changes the area is one undo step; a gesture that
// leaves it as it was records nothing.
#pragma once

#include "figures/editing/path_editor.h"
#include "tools/paint/paint_tools.h"
#include "tools/painter/paint_selection.h"
#include "tools/shape_tools.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CPainterObject;

// The scene's selection area, or null when the program has none.
CPaintSelection* SceneSelection(const CToolSite& site);

// The status bar's readout of the selection while it is dragged:
// "Lefttop:(l,t),Size(w,h)" of the box around its points (empty box for no
// region).
std::string SelectionStatusText(const CPaintSelection& selection);

// A block coordinate from an object coordinate relative to the block's
// corner: 1 added to negative values, then truncated toward zero, so that
// points up to 2 pixels before the first column still count as it.
int32_t WandPixelIndex(float v);

// Sets to 255, in the zeroed w x h mask, every pixel connected to (x, y)
// through left, right, up and down steps over pixels whose largest channel
// difference (alpha included) to the pixel at (x, y) is at most tolerance.
// Nothing for (x, y) outside the pixels.
void MagicWandFill(const uint32_t* pixels, int width, int height, uint8_t* mask, int x, int y,
                   int tolerance);
// The w x h mask copied into a zeroed array with border pixels on every side.
std::vector<uint8_t> PadByteMask(const uint8_t* mask, int width, int height, int border);

// The selection of a wand area from its traced contours (the outer
// boundary first, then its holes): the outer boundary minus the holes.
std::vector<CPaintSelection::Region> WandAreaRegions(std::vector<CPaintSelection::Region> traced);
// The same united with the base regions a Shift click keeps.
std::vector<CPaintSelection::Region> UniteWandArea(const std::vector<CPaintSelection::Region>& base,
                                                   std::vector<CPaintSelection::Region> traced);

// The Light tool's tone table: range 0 "Dark", 1 "Medium", 2 "Bright"
// curves at strength x (degree x 0.005), brightening or darkening.
std::array<int, 256> BuildLightTable(int range, float x, bool darken);

// One undo step of the selection area: the regions at the gesture's start
// are kept; at its end the before- and after-records are made as a pair,
// and only when the regions changed.
class CSelectionStep {
public:
    void Begin(CSceneManager& scene, CPaintSelection& selection);
    bool IsOpen() const { return m_selection != nullptr; }
    // Records the pair when the regions differ from the kept ones; the
    // current Painter's selection mask is rebuilt. True when recorded.
    bool End();

private:
    CSceneManager* m_scene = nullptr;
    CPaintSelection* m_selection = nullptr;
    std::vector<CPaintSelection::Region> m_before;
};

// What the selection area tools share: no option panel, the move cursor
// over the selection and the arrow elsewhere, and the selection of the
// press with the state of Shift at the press (which decides whether the
// gesture adds to the selection, however the keys change during it).
class CSelectionAreaTool : public CCreationTool {
public:
    CSelectionAreaTool(CToolSite& site, int32_t id, std::string word, std::string name,
                       std::string help);

    bool OnSetCursor(const CToolEvent& event) override;
    // The gesture ends where it got to, as a release ends it.
    bool OnCancel() override;

protected:
    // The selection with the system's feather, the undo step begun; null
    // without a selection area.
    CPaintSelection* BeginGesture(const CToolEvent& event);
    // The combine, the mask, the undo step; the canvas redraws.
    void EndGesture(bool combine);
    // Moves the selection outline by the drag from the last point.
    void MoveOutline(const CToolEvent& event);
    // One move of the drag with the button held: the outline follows it
    // when the press was inside the selection without Shift, else draw
    // takes the new point; then the status bar shows the selection's box
    // when showBox, and the canvas redraws. False when no gesture runs.
    bool DragStep(const CToolEvent& event, bool showBox,
                  const std::function<void(const POINT&)>& draw);

    CSelectionStep m_step;
    CPaintSelection* m_selection = nullptr;
    CViewTransform m_view{};
    POINT m_start{0, 0};
    POINT m_last{0, 0};
    bool m_shift = false;
    bool m_inside = false;
    bool m_active = false;
};

// "PAINTER_CLIP" and "PAINTER_ELIPSE": a press inside the selection moves
// its outline; elsewhere a drag spans a rectangle or an ellipse, which
// replaces the selection, or joins it with Shift.
class CShapeSelectionTool : public CSelectionAreaTool {
public:
    CShapeSelectionTool(CToolSite& site, bool ellipse);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;

private:
    bool m_ellipse;
};

// "PAINTER_FREE": the outline drawn with the mouse held.
class CFreeSelectionTool : public CSelectionAreaTool {
public:
    explicit CFreeSelectionTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;

protected:
    const CBezierPath* PreviewPath() const override;

private:
    std::vector<POINT> m_points;
    CBezierPath m_preview;
};

// "PAINTER_POLY": a bezier outline drawn node by node with the path
// editor; a double click ends it.
class CCurveSelectionTool : public CSelectionAreaTool {
public:
    explicit CCurveSelectionTool(CToolSite& site);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;
    bool OnDoubleClick(const CToolEvent& event) override;
    bool OnCancel() override;
    bool IsDrawing() const { return m_drawing; }

protected:
    const CBezierPath* PreviewPath() const override;

private:
    CPathEditor m_path;
    bool m_drawing = false;
};

// "PAINTER_VLine" and "PAINTER_HLine": a click selects the Painter's pixel
// column (row) under it, one object unit wide from the pressed point.
class CLineSelectionTool : public CSelectionAreaTool {
public:
    CLineSelectionTool(CToolSite& site, bool vertical);

    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;
    bool OnButtonUp(const CToolEvent& event) override;

private:
    bool m_vertical;
};

// "PAINTER_MAGICHOOD": the area of similar colour around the clicked pixel
// of a Painter becomes the selection; Shift adds it.
class CMagicWoodTool : public CPaintTool {
public:
    static constexpr int kDefaultTolerance = 36;
    explicit CMagicWoodTool(CToolSite& site);

    int tolerance = kDefaultTolerance;

    bool OnButtonDown(const CToolEvent& event) override;

private:
    // The traced outline of the area around the block pixel, outer
    // boundary first, in canvas coordinates.
    std::vector<CPaintSelection::Region> TraceUntransformed(CPainterObject& target, int x,
                                                            int y) const;
    std::vector<CPaintSelection::Region> TraceTransformed(CPainterObject& target, int x,
                                                          int y) const;
};

// "PAINTER_SA_MOVE": drags the selected pixels of the Painter with the
// outline; Shift at the first move leaves a copy behind.
class CSelectionMoveTool : public CPaintGestureTool {
public:
    explicit CSelectionMoveTool(CToolSite& site);

    void Deactivate() override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;

protected:
    bool GestureOpen() const override { return m_target != nullptr; }
    void FinishGesture() override;

private:
    CPainterObject* m_target = nullptr;
    CPaintSelection* m_selection = nullptr;
    POINT m_last{0, 0};
    bool m_inside = false;
    bool m_shift = false;
    bool m_moved = false;
};

// "PAINTER_TOTAL_FORM": the selection's handle box; a drag inside moves
// the selection, the turning handle rotates it, the others size it.
class CSelectionTransformTool : public CPaintGestureTool {
public:
    explicit CSelectionTransformTool(CToolSite& site);

    void Activate() override;
    void Deactivate() override;
    bool OnSetCursor(const CToolEvent& event) override;
    bool OnButtonDown(const CToolEvent& event) override;
    bool OnMouseMove(const CToolEvent& event) override;

protected:
    bool GestureOpen() const override { return m_handle.has_value(); }
    void FinishGesture() override;

private:
    // The canvas point under a window point, truncated.
    POINT CanvasPoint(const CToolEvent& event) const;

    CSelectionStep m_step;
    CPaintSelection* m_selection = nullptr;
    std::optional<int> m_handle;
    POINT m_last{0, 0};
};

// "LIGHT": brightens or darkens the pixels under the brush through a tone
// table.
class CLightTool : public CRetouchTool {
public:
    explicit CLightTool(CToolSite& site);

    int bright = 1;
    int range = 1;
    int degree = 50;
    const std::array<int, 256>& GetTable() const { return m_table; }

protected:
    bool Prepare(CPainterObject& target) override;
    void Dab(const CPixelBlock& block, const POINT& p, bool pickUp) override;
    const char* NoTargetText() const override { return ""; }

private:
    std::array<int, 256> m_table{};
};

// "SATURATION": raises or lowers the saturation under the brush.
class CSaturationTool : public CRetouchTool {
public:
    explicit CSaturationTool(CToolSite& site);

    int increase = 1;
    int degree = 50;

protected:
    bool Prepare(CPainterObject& target) override;
    void Dab(const CPixelBlock& block, const POINT& p, bool pickUp) override;
    const char* NoTargetText() const override { return ""; }
};
