// The two colours of the path overlays (0xAARRGGBB): the line of an edited
// path and its selected control points. They are process-wide because every
// path editor draws with them; the system settings block stores them.
#pragma once

#include <cstdint>

constexpr uint32_t kDefaultPathLineColor = 0xff0000ffu;
constexpr uint32_t kDefaultPathSelectedColor = 0xffff0000u;

uint32_t GetPathLineColor();
void SetPathLineColor(uint32_t argb);
uint32_t GetPathSelectedColor();
void SetPathSelectedColor(uint32_t argb);
