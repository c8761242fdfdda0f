/*
 * Keeps the fixed list of effects and answers lookups over it with a linear scan. A row is found
 * by kind and id together, and the name lookup goes through the row lookup, so both agree on what
 * exists. The other two functions do not read the table: one adjusts a stored name for showing,
 * the other turns a family into a menu title. The table is constant and lives as long as the
 * program, so spans and row pointers handed out stay valid.
 */
#include "effects/core/effect_table.h"

#include "effects/core/effect_ids.h"

namespace {

constexpr EEffectKind kForm = EEffectKind::Form;
constexpr EEffectKind kImage = EEffectKind::Image;

// The key is the pair of kind and id, not the id alone: both placeholder rows carry kNoEffectId
// and differ just in kind. The family is chosen row by row and does not follow from the name or
// the id; "Water wave" is Form2D while "Circle water wave" is Form3D.
constexpr CEffectRow kEffectTable[] = {
    {kForm, kNoEffectId, "No Form FX", EEffectFamily::Form2D},
    {kImage, kNoEffectId, "No Image FX", EEffectFamily::Image},

    {kForm, kFreeFormEffectId, "Free form", EEffectFamily::Form2D},
    {kForm, kGridFormEffectId, "Grid Form", EEffectFamily::Form2D},
    {kForm, kMorpherEffectId, "Morpher", EEffectFamily::Form2D},
    {kForm, kWaterWobbleEffectId, "Water wobble", EEffectFamily::Form2D},
    {kForm, kLensFormEffectId, "Lens Form", EEffectFamily::Form2D},
    {kForm, kFlagEffectId, "Flag", EEffectFamily::Form3D},
    {kForm, kCircleWaterWaveEffectId, "Circle water wave", EEffectFamily::Form3D},
    {kForm, kWaterWaveEffectId, "Water wave", EEffectFamily::Form2D},
    {kForm, kRotate3DEffectId, "Rotate 3D", EEffectFamily::Form3D},
    {kForm, kPageCurlEffectId, "Page Curl", EEffectFamily::Form3D},
    {kForm, kFlyEffectId, "Fly", EEffectFamily::Form2D},
    {kForm, kSprayLightEffectId, "Spray Light", EEffectFamily::Special},
    {kForm, kScrollRotate3DEffectId, "Scroll With Rotate 3D", EEffectFamily::Form3D},
    {kForm, kParticleEffectId, "Particle", EEffectFamily::Special},
    {kForm, kSkewEffectId, "Skew", EEffectFamily::Form2D},
    {kForm, kTwistEffectId, "Twist", EEffectFamily::Form3D},
    {kForm, kExplodeEffectId, "Explode", EEffectFamily::Form3D},
    {kForm, kTwirlEffectId, "Twirl", EEffectFamily::Form2D},
    {kForm, kCylinderEffectId, "Cylinder", EEffectFamily::Form3D},
    {kForm, kSphereEffectId, "Sphere", EEffectFamily::Form3D},
    {kForm, kIllusionEffectId, "Illusion", EEffectFamily::Form2D},
    {kForm, kTileEffectId, "Tile", EEffectFamily::Form3D},
    {kForm, kFeatureFormEffectId, "Feature Form", EEffectFamily::Form2D},
    {kForm, kSphereWaveEffectId, "Sphere Wave", EEffectFamily::Form2D},
    {kForm, kScaleLenEffectId, "Scale Len", EEffectFamily::Form2D},
    {kForm, kCircleFormEffectId, "Circle Form", EEffectFamily::Form2D},
    {kForm, kBlockScaleFormEffectId, "BlockScale Form", EEffectFamily::Form2D},
    {kForm, kLibrateFormEffectId, "Librate Form", EEffectFamily::Form2D},
    {kForm, kRotateCircleEffectId, "Rotate Circle", EEffectFamily::Form2D},
    {kForm, kRotateBlurEffectId, "Rotate Blur", EEffectFamily::Special},
    {kForm, kZoomBlurEffectId, "Zoom Blur", EEffectFamily::Special},
    {kForm, kTileTransitionEffectId, "Tile Transition", EEffectFamily::Form3D},
    {kForm, kFireEffectId, "Fire", EEffectFamily::Special},
    {kForm, kPathFormEffectId, "PathForm", EEffectFamily::Form2D},

    {kImage, kLightEffectId, "Light", EEffectFamily::Image},
    {kImage, kWipeEffectId, "Wipe", EEffectFamily::Image},
    {kImage, kBlurEffectId, "Blur", EEffectFamily::Image},
    {kImage, kColorChangeEffectId, "Color Change", EEffectFamily::Image},
    {kImage, kGrayEffectId, "Gray", EEffectFamily::Image},
    {kImage, kEmbossEffectId, "Emboss", EEffectFamily::Image},
    {kImage, kBrightContrastEffectId, "Bright Contrast", EEffectFamily::Image},
    {kImage, kNoiseEffectId, "Noise", EEffectFamily::Image},
    {kImage, kFlareEffectId, "Flare", EEffectFamily::Image},
    {kImage, kMosaicEffectId, "Mosaic", EEffectFamily::Image},
    {kImage, kCrackEffectId, "Crack", EEffectFamily::Image},
    {kImage, kColorWipeEffectId, "Color Wipe", EEffectFamily::Image},
    {kImage, kDissolveEffectId, "Dissolve", EEffectFamily::Image},
    {kImage, kRippleEffectId, "Ripple", EEffectFamily::Image},
};

} // namespace

// Hands out a view of the table itself, with the length taken from the array, so an added row
// needs no count changed here.
std::span<const CEffectRow> EffectTable() {
    return kEffectTable;
}

// Returns the first match in table order, so a second row with the same kind and id would never be
// found. The pointer refers to the static table and must not be freed.
const CEffectRow* FindEffectRow(EEffectKind kind, int32_t id) {
    for (const CEffectRow& row : kEffectTable)
        if (row.kind == kind && row.id == id)
            return &row;
    return nullptr;
}

// An unknown id gives an empty view, which differs from the "none" choice: kNoEffectId with the
// Form kind gives "No Form FX".
std::string_view EffectRowName(EEffectKind kind, int32_t id) {
    const CEffectRow* row = FindEffectRow(kind, id);
    return row ? row->name : std::string_view();
}

// The match is exact, and other names come back as the caller's own view, not a copy. The
// characters behind the argument must therefore outlive the result.
std::string_view EffectDisplayName(std::string_view name) {
    if (name == "Scale Len")
        return "Scale Lens";
    return name;
}

std::string_view EffectFamilyMenuTitle(EEffectFamily family) {
    switch (family) {
    case EEffectFamily::Form2D:
        return "2D Form Effect";
    case EEffectFamily::Form3D:
        return "3D Form Effect";
    case EEffectFamily::Special:
        return "Special Effect";
    case EEffectFamily::Image:
        return "Image Effect";
    }
    // Reached just for a value outside the four enumerators. As the switch has no default label, a
    // compiler can warn when a newly added family lacks a case.
    return "2D Form Effect";
}
