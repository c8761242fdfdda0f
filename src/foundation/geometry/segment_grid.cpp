/*
 * Threads one linked list per pixel through a single entry vector. Links are indices, so they
 * survive the vector growing. SetRect must come before Push, and again after Free, which drops the
 * cells but keeps the rectangle.
 */
#include "foundation/geometry/segment_grid.h"

#include <cstdint>

void CSegmentGrid::SetRect(const RECT& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    entries.clear();
    cells.assign(size_t(Width()) * size_t(Height()), -1);
}

void CSegmentGrid::Push(int column, int row, int32_t contour, int32_t segment) {
    if (column < 0 || row < 0 || column >= Width() || row >= Height())
        return;
    // Entries are named by int32 indices.
    if (entries.size() >= size_t(INT32_MAX))
        return;
    int32_t& head = cells[size_t(row) * size_t(Width()) + size_t(column)];
    entries.push_back({contour, segment, head});
    head = int32_t(entries.size() - 1);
}

const CSegmentGridEntry* CSegmentGrid::First(int column, int row) const {
    if (column < 0 || row < 0 || column >= Width() || row >= Height() || cells.empty())
        return nullptr;
    const int32_t head = cells[size_t(row) * size_t(Width()) + size_t(column)];
    // The pointer goes stale at the next Push, which may reallocate the entries, so finish walking
    // a list before adding to the grid.
    return head >= 0 ? &entries[size_t(head)] : nullptr;
}

void CSegmentGrid::Free() {
    entries.clear();
    entries.shrink_to_fit();
    cells.clear();
    cells.shrink_to_fit();
}
