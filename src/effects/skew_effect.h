// "Skew": the picture drawn as one quad whose corners are sheared
// horizontally and vertically, about the origin of the picture's frame. The
// shear is set on the page or by dragging on the canvas with the effect
// edit tool.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/effect_key_fields.h"
#include "effects/core/form_effect.h"

#include <tuple>

// The horizontal and vertical skew in percent (a shear of 0.01 per percent).
class CSkewParam : public CEffectKeyT<CSkewParam> {
public:
    CFPoint skew{0, 0};

    int GetId() const override { return kSkewEffectId; }
    // x, then y, compared exactly; enter (-80, -80), leave (80, 80), stay
    // (0, 0).
    static auto Fields() {
        return std::tuple{
            KeyField(&CSkewParam::skew).Presets(CFPoint(-80, -80), CFPoint(80, 80), CFPoint(0, 0))};
    }
};

class CSkewEffect : public CFormEffectT<CSkewParam> {
public:
    CSkewEffect() : CFormEffectT(kSkewEffectId) {}
    int IsStayOnly() const override { return 0; }
    // A drag session (CSkewDrag) until the left button is released, the
    // right one pressed or the mouse lost; no timer steps the skew.
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                           const POINT& point) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

    CSkewParam& Key() { return key; }
    const CTransform2D& GetTransform() const { return transform; }
    // Adds to the skew as the canvas drag does: marks the effect modified
    // and tells the owner.
    void DragBy(float dx, float dy);
};

// One drag of the skew on the canvas: every pixel of mouse travel, taken in
// the figure's own frame, moves the skew by 1 percent.
class CSkewDrag final : public CEffectDrag {
public:
    // press: the point of the left button press on a canvas window that
    // shows the figure through view; the moves are points of that window.
    CSkewDrag(CSkewEffect& effect, const CViewTransform& view, const POINT& press);
    void MoveTo(const POINT& point) override;

private:
    POINT ToFigure(const POINT& point) const;

    CSkewEffect& m_effect;
    CViewTransform m_view;
    POINT m_last;
};
