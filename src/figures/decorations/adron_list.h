// A figure's decorations: the ordered layers, the background fill, the
// anti-alias mode of the outline, and the mask picture and material texture
// applied to the figure's picture.
#pragma once

#include "figures/decorations/adron.h"
#include "foundation/fill/blend_params.h"
#include "foundation/fill/fill_style.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchive;

// Document version from which a decoration list stores its raster mode.
constexpr uint16_t kDecorationRasterModeSince = 44;

class CAdronList {
public:
    std::vector<std::unique_ptr<CAdron>> decorations; // drawn in this order
    CFillStyle fill;                                  // kind 0, colour 0 at construction
    // 0 "Small Text Process", 1 "Normal Anti-Alias", 2 "Sharp", 3 "Smooth".
    int32_t rasterMode = 3;
    CBlendParams mask;     // cuts the figure's picture
    CBlendParams material; // modulates its brightness

    CAdronList();
    ~CAdronList();
    CAdronList(const CAdronList&) = delete;
    CAdronList& operator=(const CAdronList&) = delete;

    void DeleteAll();
    // Destroys the decoration at the index and closes the gap; 0 (and no
    // change) for an index outside the list.
    int RemoveAt(int index);
    // Swap with the previous or next decoration; nothing at the ends.
    void MoveUp(int index);
    void MoveDown(int index);
    // Clones the other's decorations and copies its fill and raster mode;
    // the mask and material records stay.
    void Copy(const CAdronList& other);
    // The blend of two lists at t: the fills always; the decorations when
    // the counts differ by at most one, the extra one fading in or out.
    void Interpolate(const CAdronList& a, const CAdronList& b, float t);
    // The decorations from last to first.
    void GetReversed(std::vector<CAdron*>& out) const;
    CFillStyle& GetFillStyle() { return fill; }
    CBlendParams& GetMask() { return mask; }
    CBlendParams& GetMaterial() { return material; }
    // True when the list's fill or a decoration's fill paints that image file.
    bool UsesImage(const std::string& path) const;

    // int32 count; per decoration its int32 kind tag and record; the fill;
    // [from kDecorationRasterModeSince] int32 raster mode; the mask; the
    // material. Reading resolves the two picture paths in the "Mask" and
    // "Material" folders.
    void Serialize(CArchive& ar);
};
