// "Lens Form": elliptical lenses laid on the figure's picture that enlarge
// or shrink what lies under them. The user drags rectangles on the canvas
// with the form-effect edit tool; each rectangle's inscribed ellipse bends
// the control grid of the mesh-form base, drawn through a warp mesh. The
// list of lenses is the key, so lens rectangles are keyed and blended.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/mesh_form_effect.h"
#include "foundation/geometry/matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

// What a point of the scene hits on a lens.
enum ELensHit : int {
    kLensCornerLeftTop = 0,
    kLensCornerRightTop = 1,
    kLensCornerLeftBottom = 2,
    kLensCornerRightBottom = 3,
    kLensInside = 4,
    kLensOutside = 5,
};

enum ELensMode : int32_t { kLensEnlarge = 0, kLensShrink = 1 };

class CLensTracker {
public:
    CFRect rect{};          // scene coordinates; its inscribed ellipse is the lens
    int32_t handleSize = 4; // corner handle size in screen pixels
    CMatrix3 matrix;        // window to scene, set when a drag starts
    int32_t mode = kLensEnlarge;

    CLensTracker() { rect.SetRect(0, 0, 0, 0); }

    // The corner whose square (half side handleSize / zoom, at least 1,
    // about the corner truncated to integers, edges included) holds p, in
    // the order left-top, right-top, left-bottom, right-bottom; else inside
    // (edges included) or outside.
    int HitTest(const POINT& p, float zoom) const;
    // The corner squares and the rectangle under the view, blended.
    void Draw(uint32_t argb, const CViewTransform& view) const;
    // Left <= right and top <= bottom.
    void Normalize();
};

// The lenses as a key: the rectangles blend, everything else stays.
class CLensKey : public CEffectParam {
public:
    std::vector<CLensTracker> lenses;

    // Counts above this are refused on load (a damaged stream).
    static constexpr int32_t kMaxLenses = 4096;

    int GetId() const override { return kLensFormEffectId; }
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CLensKey>();
    }
    void CopyFrom(const CEffectParam& other) override;
    // Same count and every pair of rectangles equal.
    int IsEqual(const CEffectParam& other) const override;
    // a's lenses, their rectangles blended with b's lens of the same index;
    // lenses a has beyond b's count keep a's rectangles.
    void Interpolate(const CEffectParam& a, const CEffectParam& b, float t) override;
    // Count, then per lens left, right, top, bottom and the mode.
    void Serialize(CArchive& ar) override;
};

class CLensFormEffect : public CMeshFormEffect {
public:
    CLensKey lenses;
    int32_t selected = -1; // -1: none

    CLensFormEffect();

    CEffectParam* GetParamKey() override { return &lenses; }
    std::unique_ptr<CEffectParam> CreateNew() const override {
        return std::make_unique<CLensKey>();
    }
    void OnStateRestored() override {}
    // A press on a corner resizes that lens, inside one moves the last lens
    // holding the point, elsewhere creates a lens that grows with the drag.
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                           const POINT& point) override;
    // The same drag run over the window's events.
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    int OnSetCursor(ICanvasWindow& window, const POINT& point) override;
    // Every lens, the selected one red, the others green.
    void DrawOverlay(const CViewTransform& view) override;
    // The grid stream, then the lenses as the key stores them.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

    // The selected lens's mode; enlarge when none is selected.
    int GetSelectedMode() const;
    void SetSelectedMode(int mode);
    // Removes the selected lens; no lens is selected afterwards.
    void DeleteSelected();
    void DeleteAll();
    const CLensTracker* SelectedLens() const;

    // Bends the points (scene coordinates) by one lens.
    static void ApplyLens(std::vector<CFPoint>& points, const CFRect& r, int mode);

private:
    friend class CLensDrag;
    void TellStructureChanged();
};

// One drag of a lens on the canvas: the press's lens and what it hit. A
// drag keeps the corner opposite the dragged one (the press point when
// creating) where it was, so the lens follows the mouse past it.
class CLensDrag final : public CEffectDrag {
public:
    CLensDrag(CLensFormEffect& effect, int lens, int hit, const CMatrix3& toScene,
              const POINT& pressScene);
    void MoveTo(const POINT& point) override;

private:
    CLensFormEffect& m_effect;
    int m_lens;
    int m_hit;
    CMatrix3 m_toScene;
    POINT m_last;
    CFPoint m_fixed{0, 0};
};
