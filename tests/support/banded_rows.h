// A picture's rows handed over in bands of a given height, as a frame read
// back from its surface hands them over: what the banded writers and the
// banded palette mapping are tested with.
#pragma once

#include "foundation/raster/picture_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class CBandedTestRows : public CPictureRows {
public:
    CBandedTestRows(const std::vector<uint32_t>& pixels, int width, int band)
        : m_pixels(pixels), m_width(width), m_band(band) {}
    // A copy of the band, so that a row used after its band has gone is
    // caught rather than read from the whole picture.
    const uint32_t* Rows(int top, int count) override {
        EXPECT_LE(count, m_band);
        m_copy.assign(m_pixels.begin() + ptrdiff_t(top) * m_width,
                      m_pixels.begin() + ptrdiff_t(top + count) * m_width);
        return m_copy.data();
    }
    int BandRows() const override { return m_band; }

private:
    const std::vector<uint32_t>& m_pixels;
    int m_width;
    int m_band;
    std::vector<uint32_t> m_copy;
};
