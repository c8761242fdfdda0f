// The work of the outline scans, counted so that tests can bound it.
#pragma once

#include <cstdint>

// Comparisons of edge order made by the outline scans of the calling
// thread so far.
uint64_t GetOutlineScanComparisons();
void AddOutlineScanComparisons(uint64_t count);
