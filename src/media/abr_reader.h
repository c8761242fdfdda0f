// Photoshop brush files (".abr"): the sampled brushes of versions 1, 2 and
// 6, each turned into a grey GIF picture that a library brush takes as its
// shape texture. Computed (parametric) brushes are passed over.
//
// Layout (big-endian). Versions 1 and 2: int16 version, int16 count, then
// per brush int16 type (1 computed, 2 sampled), int32 length of the data
// that follows, and the data; a sampled brush's data is int32 misc, int16
// spacing, (version 2) int32 name length n and 2n bytes of UTF-16 name, one
// anti-aliasing byte, 4 x int16 short bounds, 4 x int32 bounds (top, left,
// bottom, right), int16 depth, one compression byte (0 raw, else PackBits
// per row), height x int16 packed row lengths when compressed, the pixels.
// Version 6: int16 version, int16 sub-version (1 or 2), an 8-byte section
// signature, int32 section length L, then per brush int32 length d, a key
// (variable-length size, bytes), 10 (sub-version 1) or 264 (2) bytes, the
// bounds, depth, compression, row lengths and pixels as above, padded to a
// multiple of 4.
#pragma once

#include "foundation/raster/pixel_budget.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// PackBits: a control byte c of 128 or more repeats the next byte 257 - c
// times (128 gives 129 copies), a smaller one copies the next c + 1 bytes.
// Fewer than two bytes unpack to nothing. A copy cut short by the end takes
// the bytes there are; a repeat without its byte ends the data.
std::vector<uint8_t> UnpackBitsRle(const uint8_t* packed, size_t count);

// A sampled brush: width x height bytes, row by row, 0 no paint to 255 full
// paint. number is the brush's index in the file (versions 1 and 2 count
// the computed brushes too) or in the version 6 section.
struct CAbrBrush {
    int number = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

struct CAbrReadResult {
    // The file's version; 0 when too short to hold one.
    int version = 0;
    // One line per brush left out, naming the brush and why.
    std::vector<std::string> refused;
    // Why reading stopped before the end of the brushes ("" when it did not).
    std::string error;
};

// Largest brush side, and pixel count, read; Photoshop's own brushes stay
// well within both. A brush becomes a picture that the brush library reads
// back as a texture, so it holds no more than a picture read from a file may
// (kPicturePixelBudget): the importer writes nothing its own readers refuse.
constexpr int kAbrMaxSide = 16384;
constexpr int64_t kAbrMaxPixels = kPicturePixelBudget;
// The most pixels a packed brush may have for each byte of its row lengths
// and packed rows. PackBits turns two bytes into at most 129 pixels (a run),
// and every row costs its 2-byte length besides: a row of w pixels needs at
// least 2 + 2 x ceil(w / 129) bytes, fewer than one for 64.5 pixels. Rows
// that claim a length of 0 unpack to nothing, so without this a few bytes
// a row would declare a picture of any size.
constexpr int64_t kAbrPixelsPerPackedByte = 65;

// Reads the sampled brushes of an ABR file held in memory and hands each to
// take in file order. Every length, count and row is checked against the
// bytes present; a brush that breaks a check, has a depth other than 8 bits
// or is of an unknown type is left out and named in refused.
CAbrReadResult ReadAbrBrushes(const uint8_t* data, size_t size,
                              const std::function<void(CAbrBrush&)>& take);

// An 8-bit GIF with a palette of 256 greys (entry i = grey i) whose pixel
// values are the bytes, written through a temporary file renamed into
// place. False with the reason in error.
bool WriteGreyGif(const std::string& path, const uint8_t* bytes, int width, int height,
                  std::string& error);

// The folder the brushes of an ABR file are written into: textureRoot (with
// its trailing slash) + "Photoshop_Brush_" + the file's name. Separators and
// control characters in the name become '_', so the folder is always one
// level under textureRoot.
std::string AbrOutputFolder(const std::string& textureRoot, const std::string& abrPath);

struct CAbrImportResult {
    bool opened = false;
    int version = 0;
    int added = 0;
    // What the user is told: the brushes left out and any damage; empty
    // when everything was imported.
    std::vector<std::string> problems;
};

// Reads the ABR file and writes each sampled brush as the picture
// AbrOutputFolder(...) + "/Brush_<number>.gif" (the folder is made when
// missing), then calls add with the number and the picture's path. A
// picture that cannot be written is reported in problems and its brush is
// still added, as the library expects every number it saw.
CAbrImportResult ImportPhotoshopBrushes(const std::string& abrPath, const std::string& textureRoot,
                                        const std::function<void(int, const std::string&)>& add);

// The fuzz entry: the bytes as an ABR file, read without writing anything.
void FuzzAbr(const uint8_t* data, size_t size);
