// The base of the form effects driven by a grid of control points laid over
// the figure's picture (Grid Form, Free form, Lens Form, the water effects,
// the Morpher): the grid is read as the control net of a bicubic spline
// surface spanning the picture rectangle and drawn through a warp mesh. The
// base keeps the grid, rebuilds it regularly, maps it with the rectangle,
// stores it, snapshots it, and is its own parameter key: a key frame of a
// mesh effect holds the whole grid.
#pragma once

#include "effects/core/effect_param.h"
#include "effects/core/form_effect.h"

#include <cstdint>
#include <vector>

class CWarpMesh;

// The grid record: cols x rows points row by row, in canvas units; empty
// until first built.
class CControlGrid {
public:
    // Counts of stored or asked-for grids are held to this per axis.
    static constexpr int32_t kMaxCount = 1024;

    void CopyPoints(std::vector<CFPoint>& out, int& outCols, int& outRows) const;
    // A copy of cols x rows points; counts outside 1..kMaxCount leave the
    // grid unchanged (false).
    bool SetPoints(const CFPoint* p, int c, int r);
    bool HasPoints() const { return !points.empty(); }

    std::vector<CFPoint> points;
    int32_t cols = 4;
    int32_t rows = 4;
};

class CMeshFormEffect : public CFormEffect, public CControlGrid, public CEffectParam {
public:
    ~CMeshFormEffect() override;

    // One id for the effect and its key.
    int GetId() const override { return id; }
    // Lazily built mesh through CreateRenderer, as the root.
    void SetEditing(int e) override { editing = e; }
    // Maps the grid from the old rectangle to the new one proportionally,
    // or builds it when there is none or the old rectangle was empty. An
    // empty new rectangle changes nothing.
    void SetRect(const RECT& r) override;
    void Render(int alpha, const CFrameRequest& frame) override;
    // The grid stream: spacing, rect, cols, rows, the points.
    void Serialize(CArchive& ar) override;
    CEffectParam* GetParamKey() override { return this; }
    CEffectParamDlg* CreateParamDialog(void* parent) override;
    CEffectDialogSlot* ParamDialogSlot() override { return &paramDlg; }

    virtual void SetGridScale(float scale) { (void)scale; }
    virtual float GetGridScale() const { return 1.0f; }
    virtual void SetEditMode(int mode) { editMode = mode; }
    virtual int GetEditMode() const { return editMode; }
    // After an undo of the effect's state: refresh what depends on it.
    virtual void OnStateRestored() = 0;
    // Keeps every grid point mapped object-to-window through the transform
    // and the window's view (building the grid first when it has none);
    // RestoreGridPoints puts the kept points back as they are.
    virtual void SaveGridPoints(const CTransform2D& t, const CViewTransform& view);
    virtual void RestoreGridPoints();
    // New counts from a spacing in canvas pixels: at least 4, at most
    // kMaxCount per axis; spacings that are not positive numbers are ignored.
    virtual void SetGridSpacing(float s);
    virtual void SetGridSize(int c, int r);
    virtual void GetGridSize(int& c, int& r) const { (void)c, (void)r; }
    // The regular grid over rect: evenly spread points extended one step
    // beyond the rectangle on each side and converted at the ends so that
    // the surface spans exactly the rectangle. Counts below 4 are raised
    // to 4.
    virtual void RebuildGrid();

    // Replaces the grid with a copy of c x r points.
    void SetGridPoints(const CFPoint* p, int c, int r);
    float GetSpacing() const { return spacing; }
    const std::vector<CFPoint>& SavedPoints() const { return savedPoints; }

    // The key: the grid's counts and points. Copying from a key without
    // points takes its counts and rebuilds the grid over this effect's rect.
    void CopyFrom(const CEffectParam& other) override;
    // Both with points, equal counts, every point within 0.0001. Keys taken
    // over different rectangles are compared with one mapped onto the
    // other's rectangle, as drawing maps them.
    int IsEqual(const CEffectParam& other) const final;
    // Points a + (b - a) t with b's counts; keys of different counts (or
    // without points) give b as it is.
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override;

    std::vector<float> knotsU; // empty: the clamped uniform vector
    std::vector<float> knotsV;

protected:
    explicit CMeshFormEffect(int effectId);
    bool NeedsRebuild() const override;
    // Whether a 4-point axis extends past the rectangle (Grid Form's does not).
    virtual bool ExtendsFourPointAxes() const { return true; }
    // IsEqual over one rectangle: the grid, and whatever else the key holds.
    virtual int IsSameGrid(const CMeshFormEffect& other) const;
    // Called when SetRect maps the grid: map whatever else follows it.
    virtual void MapOtherPoints(const RECT& from, const RECT& to) { (void)from, (void)to; }
    // The warp mesh of the grid at the frame's split tolerance.
    std::unique_ptr<CFormMesh> CreateWarpMesh();
    // Hands warp the grid as drawing lays it, its knots, its texture range
    // and the frame's split tolerance; Build is the caller's.
    void FillWarpMesh(CWarpMesh& warp);
    // Maps pts from the old rectangle to the new one.
    static void MapBetweenRects(std::vector<CFPoint>& pts, const RECT& from, const RECT& to);
    void EnsureGrid();

    int32_t id;
    CEffectDialogSlot paramDlg;
    int editing = 0;
    int editMode = 1;
    std::vector<CFPoint> savedPoints;
    float spacing = 10.0f;
    float builtTolerance = 0.0f;
};

// The regular grid of c x r points over rect as RebuildGrid lays it out;
// extend chooses the B-spline extension of an axis of 4 points.
std::vector<CFPoint> RegularControlGrid(const RECT& rect, int c, int r, bool extendFourPoints);
