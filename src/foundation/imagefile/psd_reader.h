// Photoshop files. Reading their merged picture is not built yet: Load
// opens the file, tells a Photoshop file from others by its signature, and
// refuses it with a clear reason.
#pragma once

#include "foundation/imagefile/image_codecs.h"

#include <cstdint>
#include <memory>
#include <string>

class CPsdReader {
public:
    // 0 on success; -1 the file cannot be opened; -2 not a Photoshop file
    // (no "8BPS" signature); -8 a picture this reader cannot decode.
    int Load(const std::string& path);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Width x height pixels, top row first, after a successful Load.
    const uint32_t* Pixels() const { return m_pixels.get(); }
    const std::string& GetError() const { return m_error; }

private:
    int m_width = -1;
    int m_height = -1;
    std::unique_ptr<uint32_t[]> m_pixels;
    std::string m_error;
};

// The image file reader's doors to Photoshop files: the header, reported as
// 0, 0, width, height, 32, 0, 0; and the merged picture, made opaque, into a
// width x height buffer of the file's size. 1 on success; else 0 with the
// reason.
int ReadPsdInfo(const std::string& path, ImageFileInfo& info, std::string& error);
int ReadPsdPixels(const std::string& path, uint32_t* pixels, int width, int height,
                  std::string& error);
