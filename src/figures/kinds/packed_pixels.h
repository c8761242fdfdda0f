// The packed bytes of a picture a figure stores by zlib (a Painter's block,
// a Simulate Control's picture), kept in place of its pixels while nothing
// reads them: a project's pictures cost their packed bytes until they are
// drawn or edited, not the gigabyte they may unpack to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CArgbImage;

class CPackedPixels {
public:
    // Takes the packed bytes of a picture of pixelCount pixels. False, with
    // nothing kept, when they do not unpack to exactly pixelCount x 4 bytes:
    // checked by unpacking them through a window of a few hundred kilobytes,
    // without making the picture.
    bool Take(std::vector<uint8_t> packed, uint64_t pixelCount);
    bool IsEmpty() const { return m_bytes.empty(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    void Clear() { m_bytes.clear(); }

    // Allocates the image's pixels (over its rect, which Take was given the
    // size of) and unpacks into them. False, with the image left without
    // pixels, when the memory is not there; the packed bytes stay.
    bool UnpackInto(CArgbImage& image) const;

private:
    std::vector<uint8_t> m_bytes;
};
