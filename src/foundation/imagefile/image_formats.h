// The table of image formats: one row for every format the program reads or
// writes, and the lookups every other part derives from it (the image file
// reader's extension and kind, the stored image type number, the fuzz
// driver's format names, the corpus replay and the conformance suite).
//
// What adding a reader takes is written at the table, kImageFormats in
// image_formats.cpp.
#pragma once

#include "foundation/imagefile/image_codecs.h"
#include "foundation/imagefile/image_file_reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using ImageDecoder = bool (*)(const uint8_t* data, size_t size, CImageDecode& decode);
// 1 on success; else 0 with the reason, which names the path.
using ImageInfoReader = int (*)(const std::string& path, ImageFileInfo& info, std::string& error);
using ImagePixelReader = int (*)(const std::string& path, uint32_t* pixels, int width, int height,
                                 std::string& error);
using ImageWriter = int (*)(const std::string& path, const CImageToWrite& picture,
                            std::string& error);
using ImageFuzzEntry = void (*)(const uint8_t* data, size_t size);

struct CImageFormat {
    // Lower-case: the fuzz driver's format name and the corpus folder's name.
    // Every report about the format carries it in capitals.
    const char* name;
    // File-name endings, lower-case, without the dot; a null slot is unused.
    // The reader goes by a path's last three characters, so a longer ending
    // (".wbmp") is served by the row of its last three (".bmp"); the stored
    // image type number goes by the whole ending.
    std::array<const char*, 2> extensions;
    // The image type number of ImageTypeFromExtension.
    int type;
    // What CImageFileReader::GetKind reports for the format's files.
    CImageFileReader::Kind kind;
    // The file's bytes in memory: what the reader decodes, the corpus replay
    // checks and the conformance suite reads.
    ImageDecoder decode;
    // Null: the decoder's header, reported as 0, 0, width, height, 32, 0, 0.
    ImageInfoReader readInfo;
    // Null: the decoder into the caller's buffer.
    ImagePixelReader readPixels;
    // Null when the program does not write the format.
    ImageWriter write;
    // What a written file keeps: its alpha, and every pixel exactly.
    bool writesAlpha;
    bool writesLossless;
    // Null for formats refused before their bytes are parsed.
    ImageFuzzEntry fuzz;
};

// Every row, in the table's order.
std::span<const CImageFormat> ImageFormats();
// The readers of outside bytes: the rows with a fuzz entry, in the table's
// order.
std::vector<const CImageFormat*> ImageReaders();
// The row of the given name; null when none has it.
const CImageFormat* FindImageFormat(std::string_view name);
// The row whose three-letter extension is the path's last three characters
// in any case; null when none is.
const CImageFormat* ImageFormatOfPath(const std::string& path);

// The lower-case last three characters of a path ("" when shorter).
std::string LowerExtension3(const std::string& path);
