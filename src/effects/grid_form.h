// "Grid Form": the 2-D form effect with which the user bends a figure's
// picture by dragging the points of a coarse grid on the canvas. The
// control grid of the mesh-form base is edited through a point grid while
// the effect edit tool is current and drawn through a warp mesh. The effect
// is its own key: a key frame of Grid Form holds a whole effect.
#pragma once

#include "effects/core/mesh_form_effect.h"
#include "figures/editing/point_grid.h"

class CGridFormEffect : public CMeshFormEffect {
public:
    // The grid counts the panel offers per axis.
    static constexpr int kMinCount = 4;
    static constexpr int kMaxCount = 10;

    CGridFormEffect();

    // Maps the control grid and both point grids to the new rectangle
    // proportionally; builds the regular grid when there is none.
    void SetRect(const RECT& r) override;
    void SetTransform(const CTransform2D& t) override;
    // The press on the canvas: the modify grid takes the control points,
    // the panel's selection mode and tool, and runs the drag.
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    // 1 over a point or the pivot of the modify grid.
    int OnSetCursor(ICanvasWindow& window, const POINT& point) override;
    void DrawOverlay(const CViewTransform& view) override;
    // The mesh-form base, then the base grid, then the modify grid.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override { return CreateWarpMesh(); }

    void SetGridScale(float scale) override { baseGrid.SetScale(scale); }
    float GetGridScale() const override { return baseGrid.GetScale(); }
    // The control grid becomes the modify grid's points.
    void OnStateRestored() override;
    void SaveGridPoints(const CTransform2D& t, const CViewTransform& view) override;
    void SetGridSpacing(float s) override { (void)s; }
    // The regular grid of c x r points (held to kMinCount..kMaxCount)
    // replaces every point edit.
    void SetGridSize(int c, int r) override;
    void GetGridSize(int& c, int& r) const override;
    void RebuildGrid() override;
    void SetGridOffset(const POINT& p) { baseGrid.SetOffset(p); }

    std::unique_ptr<CEffectParam> CreateNew() const override;
    // The control grid and the modify grid.
    void CopyFrom(const CEffectParam& other) override;
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override;

    void SetSelectionMode(EGridSelectMode mode) { selectionMode = mode; }
    void SetTool(EGridTool t) { tool = t; }
    EGridTool GetTool() const { return tool; }
    const CGridFormGrid& BaseGrid() const { return baseGrid; }
    const CGridFormGrid& ModifyGrid() const { return modifyGrid; }

protected:
    // The control grid and the modify grid.
    int IsSameGrid(const CMeshFormEffect& other) const override;
    bool ExtendsFourPointAxes() const override { return false; }
    void MapOtherPoints(const RECT& from, const RECT& to) override;

private:
    // Gives the control grid's points to both point grids.
    void HandGridToEditors();
    // Maps the base grid from old to the rectangle a key brought along.
    void MapBaseGrid(const RECT& old);

    CGridFormGrid baseGrid;   // the regular grid, kept inside the rectangle, border locked
    CGridFormGrid modifyGrid; // the grid the mouse edits: free, no lock
    EGridSelectMode selectionMode = EGridSelectMode::Point;
    EGridTool tool = EGridTool::Move;
};
