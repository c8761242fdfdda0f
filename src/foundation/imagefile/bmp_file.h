// The program's own Windows bitmap writer (24 bits per pixel, rows bottom
// up) and header reader. Pixels of bitmap files are read by DecodeBmp.
#pragma once

#include "foundation/imagefile/image_codecs.h"

#include <cstdint>
#include <string>
#include <vector>

class CBmpFile {
public:
    // x and y 0, the header's width, height (negative for rows stored top
    // down), bit count and compression code. Fails when the file cannot be
    // opened, does not begin with "BM", is shorter than its headers, or
    // gives a size that is empty or beyond the decoders' limits.
    int ReadHeader(const std::string& path, ImageFileInfo& info);
    // Writes a 24-bit file (the alpha is dropped); any other bits value
    // writes nothing and returns 0.
    int Write(const std::string& path, int width, int height, int bits, const uint32_t* pixels);
    // The same of rows handed over band by band, the bottom band first.
    int Write(const std::string& path, int width, int height, int bits, CPictureRows& rows);

    const std::string& GetError() const { return m_error; }

private:
    std::string m_error;
};

// The ".bmp" slot: a wireless bitmap (whose ".wbmp" name ends in the same
// three letters) first, then a Windows bitmap, with the report of the one
// the file's first bytes point to.
bool DecodeWbmpOrBmp(const uint8_t* data, size_t size, CImageDecode& decode);

// The ".bmp" slot's header: CBmpFile::ReadHeader's, its height made
// positive (the size the caller allocates); a file it refuses through
// DecodeWbmpOrBmp, with that report.
int ReadBmpInfo(const std::string& path, ImageFileInfo& info, std::string& error);
// CBmpFile::Write of a 24-bit file (the alpha is dropped).
int SaveBmpFile(const std::string& path, const CImageToWrite& picture, std::string& error);

// The bytes CBmpFile::Write puts in a file.
bool EncodeBmp24(const uint32_t* pixels, int width, int height, std::vector<uint8_t>& out,
                 std::string& error);
