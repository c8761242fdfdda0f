// A slow, literal model of the rasteriser's scan and coverage rules, kept
// apart from the renderer so that the renderer's shortcuts (summing whole
// stretches of rows, taking spans apart analytically, reusing pairings)
// can be checked against it exactly.
#pragma once

#include "foundation/raster/outline_raster.h"

#include <cstdint>
#include <vector>

enum class ReferenceBuilder { Plain, Offset, Extruded, OffsetExtruded };

struct ReferenceParams {
    ReferenceBuilder builder = ReferenceBuilder::Plain;
    int offset = 0; // outline units, as the builders take them
    int depth = 0;
    int angle = 0;
};

// The box filter: 16 x 16 samples per pixel. The mask starts as `initial`
// (so tests can see which bytes are written).
std::vector<uint8_t> ReferenceBox(COutlineRaster& raster, int width, int height,
                                  const ReferenceParams& params, uint8_t initial = 0);
// The disc filter.
std::vector<uint8_t> ReferenceDisc(COutlineRaster& raster, int width, int height,
                                   const ReferenceParams& params, uint8_t initial = 0);
// One sample per pixel.
std::vector<uint8_t> ReferenceAliased(COutlineRaster& raster, int width, int height,
                                      const ReferenceParams& params, uint8_t initial = 0);
