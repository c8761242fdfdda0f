#include "foundation/imagefile/image_formats.h"

#include "foundation/imagefile/bmp_file.h"
#include "foundation/imagefile/psd_reader.h"
#include "foundation/imagefile/tga_file.h"
#include "foundation/io/ascii_case.h"

namespace {

using K = CImageFileReader::Kind;

// Adding a reader takes three steps, and no other file changes:
//  1. The format's own file in this folder (such as png_codec.cpp): DecodeXxx,
//     which takes the file's bytes in memory and checks every size and offset
//     against the bytes there before it uses them (CImageBytes,
//     CImageDecode::SetSize); FuzzXxx, which is FuzzDecoder over DecodeXxx;
//     and, when the program writes the format, EncodeXxx and a SaveXxxFile
//     writer. Their declarations go beside the others in image_codecs.h.
//  2. One row here. Its name is lower-case, its reports carry the name in
//     capitals ("XXX: ..."), and a three-letter extension belongs to one row.
//  3. Its corpus folder tests/fuzz/<name>/, at least three files: good-*
//     files that must decode, hand-* files each broken to fail one check,
//     and any others as seeds for the fuzzer.
// The reader, the extension and kind lookups, the image type number, the
// corpus replay and the conformance suite then take it in, and
// QUORVANE_FUZZ_FORMAT=<name> fuzz_image fuzzes it. The conformance suite
// makes pictures of any size through the row's writer; a format the program
// only reads is checked on its corpus's good files.
//
// The order is the order of the reports' lists (the written formats: TGA,
// BMP, JPG or PNG).
// clang-format off
constexpr CImageFormat kImageFormats[] = {
    // name    extensions         type kind       decode            readInfo     readPixels     write         alpha  lossless fuzz
    {"tga",  {"tga", nullptr},    2, K::kTga,   DecodeTgaFile,    ReadTgaInfo, nullptr,       SaveTgaFile,  true,  true,  FuzzTga},
    {"bmp",  {"bmp", nullptr},    3, K::kBmp,   DecodeWbmpOrBmp,  ReadBmpInfo, nullptr,       SaveBmpFile,  false, true,  FuzzBmp},
    // Read through the ".bmp" row, whose decoder tries it first.
    {"wbmp", {"wbmp", nullptr},  10, K::kBmp,   DecodeWbmp,       nullptr,     nullptr,       nullptr,      false, false, FuzzWbmp},
    {"jpeg", {"jpg", nullptr},    4, K::kJpg,   DecodeJpeg,       nullptr,     nullptr,       SaveJpegFile, false, false, FuzzJpeg},
    {"png",  {"png", nullptr},    8, K::kOther, DecodePng,        nullptr,     nullptr,       SavePngFile,  true,  true,  FuzzPng},
    {"gif",  {"gif", nullptr},    1, K::kGif,   DecodeGif,        nullptr,     nullptr,       nullptr,      false, false, FuzzGif},
    {"pcx",  {"pcx", nullptr},    5, K::kOther, DecodePcx,        nullptr,     nullptr,       nullptr,      false, false, FuzzPcx},
    {"ico",  {"ico", nullptr},    6, K::kOther, DecodeIco,        nullptr,     nullptr,       nullptr,      false, false, FuzzIco},
    {"tiff", {"tif", nullptr},    9, K::kOther, DecodeTiff,       nullptr,     nullptr,       nullptr,      false, false, FuzzTiff},
    {"wmf",  {"wmf", "emf"},      7, K::kOther, DecodeMetafile,   nullptr,     nullptr,       nullptr,      false, false, nullptr},
    {"psd",  {"psd", nullptr},   11, K::kPsd,   DecodePsd,        nullptr,     nullptr,       nullptr,      false, false, FuzzPsd},
};
// clang-format on

} // namespace

std::span<const CImageFormat> ImageFormats() {
    return kImageFormats;
}

std::vector<const CImageFormat*> ImageReaders() {
    std::vector<const CImageFormat*> readers;
    for (const CImageFormat& format : kImageFormats)
        if (format.fuzz)
            readers.push_back(&format);
    return readers;
}

const CImageFormat* FindImageFormat(std::string_view name) {
    for (const CImageFormat& format : kImageFormats)
        if (name == format.name)
            return &format;
    return nullptr;
}

const CImageFormat* ImageFormatOfPath(const std::string& path) {
    const std::string ext = LowerExtension3(path);
    for (const CImageFormat& format : kImageFormats)
        for (const char* known : format.extensions)
            if (known && ext == known)
                return &format;
    return nullptr;
}

std::string LowerExtension3(const std::string& path) {
    if (path.size() < 3)
        return {};
    return AsciiLower(path.substr(path.size() - 3));
}
