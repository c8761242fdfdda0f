// The effects of a figure that shows no deformation ("No Form FX") and whose
// pixels are not processed ("No Image FX"), both under the id -1. The form
// placeholder still draws the picture, as one flat textured quad.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/core/effect_key_fields.h"
#include "effects/core/effect_param.h"
#include "effects/core/form_effect.h"
#include "effects/core/image_effect.h"

#include <tuple>

// The key of both placeholders: the id -1 and no parameters, no presets and
// no stream.
class CNoEffectParam : public CEffectKeyT<CNoEffectParam> {
public:
    int GetId() const override { return kNoEffectId; }
    static std::tuple<> Fields() { return {}; }
};

class CNoFormEffect : public CFormEffectT<CNoEffectParam> {
public:
    CNoFormEffect() : CFormEffectT(kNoEffectId) {}
    std::unique_ptr<CFormMesh> CreateRenderer() override;
    // The quad is the picture's rectangle: the transform and the opacity
    // are applied when the list is called.
    bool MeshFollowsKeys() const override { return false; }

protected:
    // Binds the texture with nearest-pixel sampling, or linear while bit 2
    // of the render flags is set, and draws the quad.
    void DrawMesh(uint32_t colour) override;
    int64_t ListContent(uint32_t colour) const override;
};

class CNoImageEffect : public CImageEffectT<CNoEffectParam> {
public:
    CNoImageEffect() : CImageEffectT(kNoEffectId) {}
    int Prepare(const uint32_t* pixels, CPixelSize size, int flag) override;
    void Process(const uint32_t* source, CPixelSize sourceSize, uint32_t* destination,
                 CPixelSize destinationSize) override;
};

// Registers "No Form FX" (form registry, category 1) and "No Image FX"
// (image registry) under -1.
void RegisterNoEffectPlaceholders();
