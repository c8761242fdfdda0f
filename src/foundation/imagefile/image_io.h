// The table of formats' doors by a path's extension: each operation reads or
// writes one file through the row of the path's last three characters (see
// image_formats.h); pixels are 0xAARRGGBB, top row first. No cache and no
// kinds: CImageFileReader adds those.
//
// Loads take the caller's buffer with its size and refuse a file whose
// picture has another size. Every failure returns 0 and leaves the reason in
// GetError(); nothing is shown to the user here.
#pragma once

#include "foundation/imagefile/image_codecs.h"

#include <cstdint>
#include <string>

class CImageIO {
public:
    int LoadByExtension(const std::string& path, uint32_t* pixels, int width, int height);
    // The format's header: the origin (TGA), size, bits per pixel and
    // compression (BMP) where it reads them itself, else 0, 0, width,
    // height, 32, 0, 0.
    int GetInfoByExtension(const std::string& path, ImageFileInfo& info);
    // Writes the formats that have a writer; every other extension writes
    // nothing and fails.
    int SaveByExtension(const std::string& path, const CImageToWrite& picture);
    int SaveByExtension(const std::string& path, int width, int height, const uint32_t* pixels) {
        return SaveByExtension(path, CImageToWrite{pixels, width, height});
    }

    const std::string& GetError() const { return m_error; }
    // What the last load noted of a picture it read (one decoded scaled
    // down), with the path; "" for nothing.
    const std::string& GetNotice() const { return m_notice; }

private:
    std::string m_error;
    std::string m_notice;
};
