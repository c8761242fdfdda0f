// "Twirl": the picture spun about the centre of its rectangle like a
// whirlpool and shrunk towards it, carried by a polar mesh clipped to the
// rectangle. The mesh is clipped once; a new value only turns and scales
// the stored rest positions.
#pragma once

#include "effects/core/effect_ids.h"
#include "effects/form_family.h"

inline constexpr CFloatKeyTraits kTwirlKey{kTwirlEffectId, EKeyCompare::Tolerant,
                                           EPresetTable::Shrink, 4.0f};
using CTwirlParam = CFormFloatParam<kTwirlKey>;

class CTwirlMesh : public CFamilyMesh {
public:
    // The most sectors: 3n² + 1 grid vertices must fit 16-bit indices, so
    // pictures of 1,480 pixels and more are meshed no finer than this.
    static constexpr int kMaxSectors = 147;

    // Clips the polar grid to the rectangle and keeps the rest positions.
    int Build() override;
    // Turns and shrinks the rest positions for amount a (0 to 1; values
    // beyond are held at the ends, where the formulas stay defined).
    void Deform(float a);

    // Sectors (and a third of the rings) for a picture of this frame.
    static int SectorCount(float width, float height);
    int Sectors() const { return sectors; }
    // Positions relative to the centre, before any turn.
    const std::vector<CFPoint>& RestPositions() const { return restPositions; }

private:
    int sectors = 0;
    std::vector<CFPoint> restPositions;
    std::vector<float> spinFactor; // 1 at the centre to 2 at the farthest vertex
};

class CTwirlEffect : public CFormFamilyEffect<CTwirlParam, EStepKind::Hold> {
public:
    // Stored and shown on the page's hidden control; the turn does not use it.
    float maxAngle = 180.0f;

    CTwirlEffect() : CFormFamilyEffect(kTwirlKey.id) {}
    // maxAngle, then the key (id and value).
    void Serialize(CArchive& ar) override;
    // Copies the clipped mesh, built once per picture frame, turned to the
    // key's value.
    std::unique_ptr<CFormMesh> CreateRenderer() override;

private:
    std::unique_ptr<CTwirlMesh> rest;
};
