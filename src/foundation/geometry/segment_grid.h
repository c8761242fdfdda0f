// Per-pixel lists of the outline segments that pass near each pixel, for
// effects that need the distance to the outline everywhere around it.
#pragma once

#include "foundation/geometry/geometry.h"

#include <cstdint>
#include <vector>

// Names one segment of one contour of an outline raster. Contour and segment
// numbers are 32-bit: a long text has more contours than 16 bits count.
struct CSegmentGridEntry {
    int32_t contour;
    int32_t segment;
    int32_t next; // index of the next entry of the same list, -1 at its end
};

class CSegmentGrid {
public:
    int32_t left = 0; // pixels
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    // One list head per pixel, row by row: the index of the list's first
    // entry (the one entered last), -1 for an empty list.
    std::vector<int32_t> cells;
    std::vector<CSegmentGridEntry> entries;

    // Takes the rectangle and gives every pixel an empty list.
    void SetRect(const RECT& r);
    int32_t Width() const { return right > left ? right - left : 0; }
    int32_t Height() const { return bottom > top ? bottom - top : 0; }
    // Pushes an entry on the list of the pixel at (column, row) from the
    // grid's top-left corner; nothing outside the grid.
    void Push(int column, int row, int32_t contour, int32_t segment);
    // The first entry of the pixel at (column, row) from the top-left corner,
    // or null; walk on with Next.
    const CSegmentGridEntry* First(int column, int row) const;
    const CSegmentGridEntry* Next(const CSegmentGridEntry& entry) const {
        return entry.next >= 0 ? &entries[size_t(entry.next)] : nullptr;
    }
    // Deletes every entry and the list heads.
    void Free();
};
