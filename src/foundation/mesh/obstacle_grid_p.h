// A uniform grid of cells, each listing the segments that pass near it, so
// that the triangulator's visibility test looks at the obstacles around a
// new segment instead of at every edge made so far.
#pragma once

#include "foundation/geometry/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class CObstacleGrid {
public:
    // Cells of about `cellSize` over the bounds; false (and no grid) when
    // the bounds are not finite.
    bool Reset(const CFRect& bounds, float cellSize, size_t idCount) {
        m_cells.clear();
        if (!(std::isfinite(bounds.left) && std::isfinite(bounds.right) &&
              std::isfinite(bounds.top) && std::isfinite(bounds.bottom) && cellSize > 0))
            return false;
        m_left = bounds.left;
        m_top = bounds.top;
        m_columns = std::clamp(int(bounds.Width() / cellSize) + 1, 1, 2048);
        m_rows = std::clamp(int(bounds.Height() / cellSize) + 1, 1, 2048);
        m_cellWidth = std::max(bounds.Width() / float(m_columns), 1e-6f);
        m_cellHeight = std::max(bounds.Height() / float(m_rows), 1e-6f);
        m_cells.assign(size_t(m_columns) * size_t(m_rows), {});
        m_stamps.assign(idCount, 0);
        m_stamp = 0;
        return true;
    }

    void Insert(int32_t id, const CFPoint& a, const CFPoint& b) {
        if (size_t(id) >= m_stamps.size())
            m_stamps.resize(size_t(id) + 1, 0);
        VisitCells(a, b, [&](std::vector<int32_t>& cell) {
            cell.push_back(id);
            return false;
        });
    }

    void Remove(int32_t id, const CFPoint& a, const CFPoint& b) {
        VisitCells(a, b, [&](std::vector<int32_t>& cell) {
            const auto it = std::find(cell.begin(), cell.end(), id);
            if (it != cell.end()) {
                *it = cell.back();
                cell.pop_back();
            }
            return false;
        });
    }

    // Calls test once for every segment that shares a cell with a-b; stops
    // at the first one for which it returns true and then returns true.
    template <typename Test> bool AnyNear(const CFPoint& a, const CFPoint& b, Test test) {
        if (++m_stamp == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0);
            m_stamp = 1;
        }
        return VisitCells(a, b, [&](std::vector<int32_t>& cell) {
            for (int32_t id : cell) {
                if (m_stamps[size_t(id)] == m_stamp)
                    continue;
                m_stamps[size_t(id)] = m_stamp;
                if (test(id))
                    return true;
            }
            return false;
        });
    }

private:
    int Column(float x) const {
        const float c = std::floor((x - m_left) / m_cellWidth);
        return int(std::clamp(c, 0.0f, float(m_columns - 1)));
    }
    int Row(float y) const {
        const float r = std::floor((y - m_top) / m_cellHeight);
        return int(std::clamp(r, 0.0f, float(m_rows - 1)));
    }

    // Row by row from a's end, the cells the segment passes through within
    // that row's band, widened by one cell on each side: rounding near a
    // cell border can then never hide a crossing, and segments within a
    // hair's width (the collinear-overlap tolerance) share a cell. Stops when
    // visit returns true, and returns whether it did.
    template <typename Visit> bool VisitCells(const CFPoint& a, const CFPoint& b, Visit visit) {
        if (m_cells.empty())
            return false;
        const bool down = !(b.y < a.y);
        const int first = std::clamp(Row(a.y) + (down ? -1 : 1), 0, m_rows - 1);
        const int last = std::clamp(Row(b.y) + (down ? 1 : -1), 0, m_rows - 1);
        const int step = down ? 1 : -1;
        for (int r = first;; r += step) {
            const float bandTop = m_top + float(r) * m_cellHeight;
            const float bandBottom = bandTop + m_cellHeight;
            float x0, x1;
            if (a.y == b.y) {
                x0 = std::min(a.x, b.x);
                x1 = std::max(a.x, b.x);
            } else {
                const float y0 = std::clamp(bandTop, std::min(a.y, b.y), std::max(a.y, b.y));
                const float y1 = std::clamp(bandBottom, std::min(a.y, b.y), std::max(a.y, b.y));
                const float s0 = (y0 - a.y) / (b.y - a.y), s1 = (y1 - a.y) / (b.y - a.y);
                const float xa = a.x + (b.x - a.x) * s0, xb = a.x + (b.x - a.x) * s1;
                x0 = std::min(xa, xb);
                x1 = std::max(xa, xb);
            }
            const int c0 = std::max(Column(x0) - 1, 0);
            const int c1 = std::min(Column(x1) + 1, m_columns - 1);
            for (int c = c0; c <= c1; ++c)
                if (visit(m_cells[size_t(r) * size_t(m_columns) + size_t(c)]))
                    return true;
            if (r == last)
                return false;
        }
    }

    float m_left = 0;
    float m_top = 0;
    float m_cellWidth = 1;
    float m_cellHeight = 1;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::vector<int32_t>> m_cells;
    std::vector<uint32_t> m_stamps;
    uint32_t m_stamp = 0;
};
