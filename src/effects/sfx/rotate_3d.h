// "Rotate 3D" turns the flat picture in space about three axes through a
// chosen point; "Scroll With Rotate 3D" shows the picture through a window
// along one edge, scrolling it, and turns the result the same way. Both
// turn the picture when the user drags on the canvas.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/sfx/effect_3d.h"

#include <tuple>

// Three angles in degrees, each compared within 0.0001 (as vectors compare)
// and stored x, y, z.
inline auto RotationFields(const CKeyPresets<float>& presets = {}) {
    constexpr float kWithin = 0.0001f;
    return std::tuple{KeyFieldOf<float>([](auto& k) -> auto& { return k.rotation.x; })
                          .Within(kWithin)
                          .Presets(presets),
                      KeyFieldOf<float>([](auto& k) -> auto& { return k.rotation.y; })
                          .Within(kWithin)
                          .Presets(presets),
                      KeyFieldOf<float>([](auto& k) -> auto& { return k.rotation.z; })
                          .Within(kWithin)
                          .Presets(presets)};
}

// Rotate 3D's key: enters and leaves at 180 about every axis.
class CRotate3DParam : public CEffectKeyT<CRotate3DParam> {
public:
    CVector3 rotation{0, 0, 0};

    int GetId() const override { return kRotate3DEffectId; }
    static auto Fields() { return RotationFields({180.0f, 180.0f, 0.0f}); }
};

// Scroll With Rotate 3D's key: the angles and the scroll position in
// percent, stored in that order; the presets scroll from 100 to 0 and keep
// the angles.
class CScrollRotate3DParam : public CEffectKeyT<CScrollRotate3DParam> {
public:
    CVector3 rotation{0, 0, 0};
    float position = 50.0f;

    int GetId() const override { return kScrollRotate3DEffectId; }
    static auto Fields() {
        return std::tuple_cat(RotationFields(), std::tuple{KeyField(&CScrollRotate3DParam::position)
                                                               .Within(0.0001f)
                                                               .Presets(100.0f, 100.0f, 0.0f)});
    }
};

enum EScrollDirection : int32_t {
    kScrollLeftToRight = 0,
    kScrollRightToLeft = 1,
    kScrollTopToBottom = 2,
    kScrollBottomToTop = 3,
};

// One quad of two triangles, optionally cut to the scroll window, placed
// on the canvas and turned about the pivot.
class CRotate3DMesh : public C3DEffectMesh {
public:
    using C3DEffectMesh::C3DEffectMesh;

    // pivot: fractions of the width and height from the bottom-left corner.
    void SetParams(const CFPoint& pivot, const CVector3& rotation);
    // The window: length and position as fractions, and the direction.
    void SetScroll(float length, float position, int32_t direction);
    int Build() override;
    // Places the quad and turns it about the pivot, which is placed with it
    // so that the picture turns about its own point wherever the figure
    // stands.
    void PlaceRotated();

private:
    CFPoint m_pivot{0.5f, 0.5f};
    CVector3 m_rotation{0, 0, 0};
    bool m_scroll = false;
    float m_length = 0.5f;
    float m_position = 0.5f;
    int32_t m_direction = kScrollLeftToRight;
};

// The drag that turns both effects: one degree about y per unit moved right
// and about x per unit moved down, in the figure's own coordinates.
class CRotateDrag final : public CEffectDrag {
public:
    // The session from the press point on a canvas that shows the scene
    // through view; every move turns rotation and calls the change
    // callback.
    CRotateDrag(const CViewTransform& view, const POINT& press, const CTransform2D& transform,
                CVector3& rotation, EffectChangeCallback changed);
    void MoveTo(const POINT& point) override;

    // Runs the session over the window's events until the button is
    // released. Returns 1.
    static int Track(ICanvasWindow& window, const POINT& press, const CTransform2D& transform,
                     CVector3& rotation, EffectChangeCallback changed);

private:
    CViewTransform m_view;
    CTransform2D m_transform;
    CVector3& m_rotation;
    EffectChangeCallback m_changed;
    POINT m_last{0, 0};
};

class CRotate3DEffect : public C3DFormEffect<CRotate3DParam> {
public:
    CFPoint center{50, 50}; // percent of the width and height

    CRotate3DEffect() : C3DFormEffect(kRotate3DEffectId) {}
    int IsStayOnly() const override { return 0; }
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                           const POINT& point) override {
        (void)flags;
        return std::make_unique<CRotateDrag>(view, point, transform, key.rotation, changeCallback);
    }
    // The centre, then the key.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;
};

class CScrollRotate3DEffect : public C3DFormEffect<CScrollRotate3DParam> {
public:
    CFPoint center{50, 50};
    int32_t direction = kScrollLeftToRight;
    float scrollLength = 50.0f; // percent

    CScrollRotate3DEffect() : C3DFormEffect(kScrollRotate3DEffectId) {}
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t flags, const CViewTransform& view,
                                           const POINT& point) override {
        (void)flags;
        return std::make_unique<CRotateDrag>(view, point, transform, key.rotation, changeCallback);
    }
    // The window's outline at the middle position, in red.
    void DrawOverlay(const CViewTransform& view) override;
    // The centre, the direction, Scroll Length, then the key.
    void Serialize(CArchive& ar) override;
    std::unique_ptr<CFormMesh> CreateRenderer() override;

private:
    std::unique_ptr<CRotate3DMesh> MakeMesh(float position) const;
};
