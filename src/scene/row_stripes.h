// The alternating 18-pixel row stripes behind the timeline's rows, shared by
// the timeline track and strip windows. The window layer paints the bands
// this hands it.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <functional>

constexpr int32_t kTimelineRowHeight = 18;

// The lighter stripe colour: each channel of base + 18, red and blue at most
// 245, green at most 238 once above 245. Alpha is kept. Colours 0xAARRGGBB.
uint32_t RowStripeLightColor(uint32_t base);

// Hands fillBand every stripe that covers area scrolled down by scrollY
// pixels: 18-pixel bands from x = 0 to area.right, the first starting at
// -(scrollY mod 18), alternating base and light colour so that each row
// keeps its colour while scrolling, down to the first band starting below
// area.bottom.
void FillRowStripes(const RECT& area, int32_t scrollY, uint32_t base,
                    const std::function<void(const RECT& band, uint32_t color)>& fillBand);
