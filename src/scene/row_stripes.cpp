#include "scene/row_stripes.h"

#include "foundation/raster/colour.h"

#include <algorithm>
#include <cstdint>

namespace {

uint32_t Lighten(uint32_t channel, uint32_t limit) {
    const uint32_t light = channel + 18;
    return light > 245 ? limit : light;
}

} // namespace

uint32_t RowStripeLightColor(uint32_t base) {
    return MakeArgb(ArgbAlpha(base), Lighten(ArgbRed(base), 245), Lighten(ArgbGreen(base), 238),
                    Lighten(ArgbBlue(base), 245));
}

void FillRowStripes(const RECT& area, int32_t scrollY, uint32_t base,
                    const std::function<void(const RECT& band, uint32_t color)>& fillBand) {
    // A scroll above the first row only shifts the bands.
    if (scrollY < 0)
        scrollY = (scrollY % kTimelineRowHeight + kTimelineRowHeight) % kTimelineRowHeight;
    const uint32_t light = RowStripeLightColor(base);
    bool useBase = (scrollY / kTimelineRowHeight + 1) % 2 == 1;
    // 64-bit so that an area reaching the largest y still ends the loop.
    for (int64_t top = -(scrollY % kTimelineRowHeight); top <= area.bottom;
         top += kTimelineRowHeight) {
        fillBand(RECT{0, int32_t(top), area.right,
                      int32_t(std::min<int64_t>(top + kTimelineRowHeight, INT32_MAX))},
                 useBase ? base : light);
        useBase = !useBase;
    }
}
