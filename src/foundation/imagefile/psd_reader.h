// Photoshop files: the merged (flattened) picture, in every colour mode a
// file may hold it in (bitmap, greyscale, duotone, indexed, RGB, CMYK,
// multichannel, Lab), 1, 8 or 16 bits a channel, raw or run-length coded.
// Layers are not read.
//
// Layout (big-endian): a 26-byte header ("8BPS", version 1, six zero bytes,
// channels, height, width, depth, mode); colour mode data (length, bytes:
// the 768-byte palette of indexed pictures); image resources (length,
// "8BIM" blocks); layer and mask information (length, skipped); then the
// merged picture: compression 0 raw or 1 run-length (PackBits rows after a
// table of 2-byte row lengths), channel by channel, each channel all of its
// rows.
#pragma once

#include "foundation/imagefile/image_codecs.h"

#include <cstdint>
#include <memory>
#include <string>

class CPsdReader {
public:
    // Result codes of Load.
    enum Result : int {
        kOk = 0,
        kCannotOpen = -1,
        kBadHeader = -2,
        kBadColourModeData = -3,
        kBadResources = -4,
        kBadImageData = -6,
        kUnsupported = -8,
        kNoMemory = -9,
    };

    // Reads the merged picture of the file. GetError() tells why a load
    // failed, naming the path, the field and the value found.
    int Load(const std::string& path);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Width x height opaque pixels, top row first, after a successful Load.
    const uint32_t* Pixels() const { return m_pixels.get(); }
    const std::string& GetError() const { return m_error; }

private:
    int m_width = -1;
    int m_height = -1;
    std::unique_ptr<uint32_t[]> m_pixels;
    std::string m_error;
};

// The merged picture of a Photoshop file held in memory, as every decoder of
// the table of formats; one of CPsdReader's result codes.
int DecodePsdPicture(const uint8_t* data, size_t size, CImageDecode& decode);
// The table's decoder: DecodePsdPicture succeeded.
bool DecodePsd(const uint8_t* data, size_t size, CImageDecode& decode);
void FuzzPsd(const uint8_t* data, size_t size);
