// The rows of a picture handed over a band at a time, as a writer or a
// colour reduction asks for them: a frame too large to hold twice is read
// back from the surface it was drawn on band by band, never whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CPictureRows {
public:
    virtual ~CPictureRows() = default;
    // Rows top .. top + count - 1 (count at most BandRows()) of 0xAARRGGBB
    // pixels, top row first, valid until the next call; null when they
    // could not be had (Error says why).
    virtual const uint32_t* Rows(int top, int count) = 0;
    // The most rows one call hands over.
    virtual int BandRows() const = 0;
    virtual std::string Error() const { return {}; }
};

// The rows of a picture held whole: one band.
class CWholePictureRows : public CPictureRows {
public:
    CWholePictureRows(const uint32_t* pixels, int width, int height)
        : m_pixels(pixels), m_width(width), m_height(height) {}
    const uint32_t* Rows(int top, int) override { return m_pixels + size_t(top) * size_t(m_width); }
    int BandRows() const override { return m_height; }

private:
    const uint32_t* m_pixels;
    int m_width;
    int m_height;
};

// Row after row of a picture's rows, each band asked for once when the
// rows are taken in one direction: down from the top, or up from the
// bottom.
class CRowCursor {
public:
    enum class Direction { Down, Up };
    CRowCursor(CPictureRows& rows, int width, int height, Direction direction)
        : m_rows(rows), m_width(width), m_height(height), m_direction(direction) {}
    // Row y; valid until a row of another band is asked for. Null when its
    // band could not be had.
    const uint32_t* Row(int y);

private:
    CPictureRows& m_rows;
    int m_width;
    int m_height;
    Direction m_direction;
    const uint32_t* m_band = nullptr;
    int m_top = 0;
    int m_count = 0;
};
