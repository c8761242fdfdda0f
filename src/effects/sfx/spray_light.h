// "Spray Light": a special form effect that draws its figure under the
// perspective camera and sends coloured rays out of every point of its
// outline, all in one direction (a longitude and a latitude). Each ray is a
// band of smooth-shaded triangles, transparent at the outline, reaching the
// light colour's alpha a hundredth of the way along and fading out towards
// its end. Direction and length are keyed; the colour and the maximum
// length are settings of the effect.
//
// Nothing of it runs in time: a frame is drawn from the key its track gives
// at that frame and the figure's transform alone, so frames are the same
// whatever order they are drawn in.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/effect_key_fields.h"
#include "effects/core/form_effect.h"
#include "effects/sfx/effect_3d.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class CShape;

class CSprayLightParam : public CEffectKeyT<CSprayLightParam> {
public:
    int GetId() const override { return kSprayLightEffectId; }
    // Longitude, latitude, length: three floats, compared exactly. In and
    // out: length 0; stay: length 100; all three: direction 0, 0.
    static auto Fields() {
        return std::tuple{KeyField(&CSprayLightParam::longitude).Presets(0.0f, 0.0f, 0.0f),
                          KeyField(&CSprayLightParam::latitude).Presets(0.0f, 0.0f, 0.0f),
                          KeyField(&CSprayLightParam::length).Presets(0.0f, 0.0f, 100.0f)};
    }

    float longitude = 0; // degrees
    float latitude = 0;  // degrees, 0 towards the eye
    float length = 50;   // per cent of the maximum length
};

// The figure's picture as one textured quad in front of the camera.
class CSprayLightImageMesh : public C3DEffectMesh {
public:
    using C3DEffectMesh::C3DEffectMesh;
    int Build() override;
};

// The rays: three vertices per outline point (on the outline, at the end,
// and the near one where the full colour is reached) and four triangles
// joining each point to the next of its contour.
class CSprayLightMesh : public CProjectedMesh3D {
public:
    using CProjectedMesh3D::CProjectedMesh3D;
    using CColour = std::array<float, 4>; // red, green, blue, alpha; 0..1

    int Build() override;
    // One batch of smooth-shaded triangles, each vertex in its colour
    // (premultiplied, as the frame holds colour).
    void DrawRays() const;
    const std::vector<CColour>& Colours() const { return colours; }

    const CShape* outline = nullptr;
    uint32_t lightColour = 0x32FF0000u;
    float longitude = 0; // degrees
    float latitude = 0;  // degrees
    float length = 0;    // eye units
    float nearFraction = 0.01f;

private:
    // An object-space point moved under the figure and the view zoom and
    // taken to eye space at the camera distance, as the picture's quad is.
    CVector3 ObjectToEye(const CFPoint& p) const;

    std::vector<CColour> colours; // one per vertex
};

class CSprayLightEffect : public CFormEffectT<CSprayLightParam> {
public:
    static constexpr float kMaxLengthLimit = 1000.0f;

    CSprayLightEffect() : CFormEffectT(kSprayLightEffectId) {}

    int IsStayOnly() const override { return 0; }
    // The rays are cast from the outline.
    bool ReadsOutline() const override { return true; }
    // Each press animates the next key value: latitude, length, longitude.
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override;
    void Render(int alpha, const CFrameRequest& frame) override;
    // One more degree (longitude to 360, latitude to 90) or per cent of
    // length (to 100); past the top the value starts again at 0.
    void Step() override;
    // int32 light colour, float max length, then the key.
    void Serialize(CArchive& ar) override;
    // The picture's quad for the frame being drawn.
    std::unique_ptr<CFormMesh> CreateRenderer() override;
    // The rays of a frame with the current key, faces sorted.
    std::unique_ptr<CSprayLightMesh> CreateRayMesh(const CFrameRequest& drawing) const;

    CSprayLightParam& Key() { return key; }

    float maxLength = 50.0f;
    uint32_t lightColour = 0x32FF0000u; // red at alpha 50
    float nearFraction = 0.01f;
    int mode = 0; // 0 longitude, 1 latitude, 2 length
};

void RegisterSprayLightEffect();
