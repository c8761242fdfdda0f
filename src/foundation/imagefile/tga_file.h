// The program's own Targa codec: reads uncompressed TGA files and writes
// 32-bit ones (type 2, top row first, 8 alpha bits).
#pragma once

#include "foundation/imagefile/image_codecs.h"

#include <cstdint>
#include <string>

// The 18-byte TGA header, little-endian on disk.
struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colourMapType = 0;
    uint8_t imageType = 0;
    uint16_t firstIndex = 0;
    uint16_t mapLength = 0;
    uint8_t entrySize = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 0;
    uint8_t descriptor = 0;
};

class CTgaFile {
public:
    // Fills x, y, width, height and bits from the header. Fails when the
    // file cannot be opened, is shorter than a header, or its size is empty
    // or beyond the decoders' limits.
    int ReadHeader(const std::string& path, ImageFileInfo& info);
    // Decodes the file into width x height pixels, which must be the
    // header's size. Refuses run-length and other kinds it does not decode.
    int ReadPixels(const std::string& path, uint32_t* pixels, int width, int height);
    // Writes a 32-bit file; any other bits value, or a size that a TGA
    // header cannot hold, writes nothing and returns 0.
    int Write(const std::string& path, int x, int y, int width, int height, int bits,
              const uint32_t* pixels);
    // The same of rows handed over band by band.
    int Write(const std::string& path, int x, int y, int width, int height, int bits,
              CPictureRows& rows);

    const TgaHeader& Header() const { return m_header; }
    // Why the last operation failed.
    const std::string& GetError() const { return m_error; }

private:
    TgaHeader m_header;
    std::string m_error;
};

// The table of formats' TGA: the program's own rules first, which keep the
// file's alpha; a file they refuse (run-length and the other kinds) through
// DecodeTgaAnyKind, opaque, with its report.
bool DecodeTgaFile(const uint8_t* data, size_t size, CImageDecode& decode);
// CTgaFile::ReadHeader: the origin, size and depth.
int ReadTgaInfo(const std::string& path, ImageFileInfo& info, std::string& error);
// CTgaFile::Write of a 32-bit file at the picture's origin.
int SaveTgaFile(const std::string& path, const CImageToWrite& picture, std::string& error);

// The bytes CTgaFile::Write puts in a file.
bool EncodeTga32(const uint32_t* pixels, int x, int y, int width, int height,
                 std::vector<uint8_t>& out, std::string& error);
