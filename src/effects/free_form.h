// "Free form": the 2-D form effect with which the user smears, pushes,
// swells, shrinks and twists a figure's picture with brush-like tools on the
// canvas. Every tool moves the points of the mesh-form base's dense control
// grid that lie under a round (for Offset, square) tool area, weighted by a
// smooth falloff and by the strength. The grid is drawn through the grid-
// range warp mesh below a spacing of 5, through the plain warp mesh above.
// The effect is its own key: a key frame of Free form holds the whole grid.
// The tool settings (tool, size, strength) are not stored.
#pragma once

#include "effects/core/mesh_form_effect.h"

#include <cstdint>

// The tools in the palette's order.
enum class EFreeFormTool : int32_t {
    Offset = 0,
    Drag = 1,
    Enlarge = 2,
    Shrink = 3,
    RotateAnticlockwise = 4,
    RotateClockwise = 5,
    SpecialEnlarge = 6,
    SpecialShrink = 7,
    Resume = 8,
};
inline constexpr int kFreeFormToolCount = 9;

// The smooth falloff of the tools: 1 at the centre, 0 at d = r, with zero
// slope at both ends; 0 beyond r and for an r that is not positive.
float SoftFalloff(float d, float r);

// The bending of one axis that Offset maps the points of its square through.
struct CWarpAxisProfile {
    float amplitude = 0;
    float start = 0;    // radians
    float end = 0;      // radians
    float endValue = 0; // cos(end) sin(end)

    // The position 0..1 across the square after the bend; the ends stay.
    float Map(float h) const;
};

struct WarpProfile {
    CWarpAxisProfile x;
    CWarpAxisProfile y;
    RECT rect{0, 0, 0, 0};
};

class CFreeFormEffect : public CMeshFormEffect {
public:
    static constexpr int kDefaultCount = 16;
    // Below this spacing the grid is drawn through the grid-range mesh.
    static constexpr float kFineMeshSpacing = 5.0f;
    // The period of the held tools' steps.
    static constexpr int kTickPeriodMs = 20;
    // The inner radius a Shift drag gives, as a part of the tool size.
    static constexpr float kInnerRadiusRatio = 0.13333334f;

    CFreeFormEffect();

    // The size from a Shift drag: the inner radius follows it.
    void SetToolSize(float size);
    // The size from the palette: the inner radius stays.
    void SetToolRadius(float size);
    float GetToolSize() const { return toolSize; }
    float GetInnerRadius() const { return innerRadius; }
    // Out-of-range tools are ignored.
    void SetTool(int tool);
    int GetTool() const { return tool; }
    // In percent, held to 0..100.
    void SetStrength(float percent);
    float GetStrength() const { return strength; }
    // Offset draws a square outline, every other tool a circle.
    bool HasSquareOutline() const { return tool == int(EFreeFormTool::Offset); }
    // Enlarge to Resume act while the button is held, on every tick.
    bool IsHeldTool() const { return tool >= int(EFreeFormTool::Enlarge); }

    // The tools in grid coordinates. Offset and Drag from a to b; the held
    // tools once at c.
    void ApplyOffset(const CFPoint& a, const CFPoint& b);
    void ApplyDrag(const CFPoint& a, const CFPoint& b);
    void ApplyAt(const CFPoint& c);
    const WarpProfile& GetProfile() const { return profile; }

    // A window point of the canvas shown through view in grid coordinates.
    CFPoint ToGrid(const POINT& window, const CViewTransform& view) const;

    // The press of the edit tool: with Shift a drag that sets the tool size
    // (the grid stays), else one that applies the tool.
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                           const POINT& point) override;
    bool PressEditsFigure(uint32_t flags) const override;
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    // The outline follows the mouse.
    int OnMouseMove(ICanvasWindow& window, const POINT& point) override;
    // The outline stands in for the cursor.
    int OnSetCursor(ICanvasWindow& window, const POINT& point) override;
    bool DrawsOwnCursor() const override { return true; }
    void DrawOverlay(const CViewTransform& view) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

    void OnStateRestored() override {}
    std::unique_ptr<CEffectParam> CreateNew() const override;

    // Where the outline is drawn, in canvas-window pixels; set by the drags
    // and the mouse moves.
    void SetOutlinePosition(const POINT& p);
    bool HasOutline() const { return hasOutline; }
    POINT OutlinePosition() const { return outlineAt; }
    // The palette shows the settings again (after a Shift drag).
    void RefreshPalette();
    // The change callback, when one is installed.
    void Changed() const;

protected:
    bool NeedsRebuild() const override;

private:
    float innerRadius = 10.0f;
    float toolSize = 50.0f;
    int32_t tool = int(EFreeFormTool::Enlarge);
    float strength = 25.0f;
    WarpProfile profile;
    POINT outlineAt{0, 0};
    bool hasOutline = false;
    float builtRangeTolerance = 0.0f;
};
