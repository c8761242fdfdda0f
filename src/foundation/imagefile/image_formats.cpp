#include "foundation/imagefile/image_formats.h"

#include "foundation/imagefile/bmp_file.h"
#include "foundation/imagefile/psd_reader.h"
#include "foundation/imagefile/tga_file.h"

#include <cctype>

namespace {

using K = CImageFileReader::Kind;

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
    // Opens its files to tell a Photoshop file from others, and refuses both.
    {"psd",  {"psd", nullptr},   11, K::kPsd,   nullptr,          ReadPsdInfo, ReadPsdPixels, nullptr,      false, false, nullptr},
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
    std::string ext = path.substr(path.size() - 3);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}
