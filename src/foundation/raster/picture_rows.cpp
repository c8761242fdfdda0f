/*
 * Keeps the last band fetched and asks for another only when the wanted row falls outside it.
 */
#include "foundation/raster/picture_rows.h"

#include <algorithm>

const uint32_t* CRowCursor::Row(int y) {
    if (y < 0 || y >= m_height)
        return nullptr;
    if (!m_band || y < m_top || y >= m_top + m_count) {
        const int band = std::max(1, m_rows.BandRows());
        if (m_direction == Direction::Down) {
            m_top = y;
            m_count = std::min(band, m_height - y);
        } else {
            // Upwards, y becomes the band's last row: y 9 with bands of 4 gives rows 6 to 9.
            m_top = std::max(0, y - band + 1);
            m_count = y - m_top + 1;
        }
        m_band = m_rows.Rows(m_top, m_count);
        if (!m_band)
            return nullptr;
    }
    return m_band + size_t(y - m_top) * size_t(m_width);
}
