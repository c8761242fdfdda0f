// The facade over the image codecs that the program does not write itself
// as its own file classes: PNG, JPEG, GIF, TIFF, PCX, ICO, WBMP and Windows
// bitmaps, and TGA files of every kind. Each operation reads or writes one
// file; pixels are 0xAARRGGBB, top row first.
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
    // By the lower-case last three characters: "pcx", "png" (alpha kept),
    // "ico", "tif", "bmp" (wireless bitmap first, then Windows bitmap);
    // "wmf" and "emf" are refused as unsupported; anything else fails.
    int LoadByExtension(const std::string& path, uint32_t* pixels, int width, int height);
    // The same table; the info is 0, 0, width, height, 32, 0, 0.
    int GetInfoByExtension(const std::string& path, ImageFileInfo& info);
    // Writes "png" files (with alpha, at their true width); every other
    // extension writes nothing and fails.
    int SaveByExtension(const std::string& path, int width, int height, const uint32_t* pixels);
    // TGA of any kind when the lower-case last three characters are "tga",
    // else JPEG; the pixels are opaque.
    int LoadJpegOrTga(const std::string& path, uint32_t* pixels, int width, int height);
    // quality: 0 to 100.
    int SaveJpeg(const std::string& path, int width, int height, int quality,
                 const uint32_t* pixels);
    int GetJpegInfo(const std::string& path, ImageFileInfo& info);
    // The first picture; the transparent index gives transparent black.
    int LoadGif(const std::string& path, uint32_t* pixels, int width, int height);
    int GetGifInfo(const std::string& path, ImageFileInfo& info);

    const std::string& GetError() const { return m_error; }

private:
    using Decoder = bool (*)(const uint8_t*, size_t, CImageDecode&);
    int Load(const std::string& path, Decoder decoder, uint32_t* pixels, int width, int height);
    int Info(const std::string& path, Decoder decoder, ImageFileInfo& info);
    Decoder DecoderByExtension(const std::string& path);

    std::string m_error;
};

// The lower-case last three characters of a path ("" when shorter).
std::string LowerExtension3(const std::string& path);
