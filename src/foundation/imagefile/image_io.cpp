#include "foundation/imagefile/image_io.h"

#include "foundation/imagefile/bmp_file.h"

#include <cctype>
#include <vector>

std::string LowerExtension3(const std::string& path) {
    if (path.size() < 3)
        return {};
    std::string ext = path.substr(path.size() - 3);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

CImageIO::Decoder CImageIO::DecoderByExtension(const std::string& path) {
    const std::string ext = LowerExtension3(path);
    if (ext == "pcx")
        return DecodePcx;
    if (ext == "png")
        return DecodePng;
    if (ext == "ico")
        return DecodeIco;
    if (ext == "tif")
        return DecodeTiff;
    if (ext == "wmf" || ext == "emf")
        return DecodeMetafile;
    if (ext == "bmp")
        return DecodeWbmpOrBmp;
    m_error = path + ": extension \"" + ext + "\" is not one of pcx, png, ico, tif, bmp";
    return nullptr;
}

int CImageIO::Load(const std::string& path, Decoder decoder, uint32_t* pixels, int width,
                   int height) {
    return ReadImagePixels(path, decoder, pixels, width, height, m_error);
}

int CImageIO::Info(const std::string& path, Decoder decoder, ImageFileInfo& info) {
    return ReadImageInfo(path, decoder, info, m_error);
}

int CImageIO::LoadByExtension(const std::string& path, uint32_t* pixels, int width, int height) {
    m_error.clear();
    const Decoder decoder = DecoderByExtension(path);
    return decoder ? Load(path, decoder, pixels, width, height) : 0;
}

int CImageIO::GetInfoByExtension(const std::string& path, ImageFileInfo& info) {
    m_error.clear();
    const Decoder decoder = DecoderByExtension(path);
    return decoder ? Info(path, decoder, info) : 0;
}

int CImageIO::SaveByExtension(const std::string& path, int width, int height,
                              const uint32_t* pixels) {
    m_error.clear();
    if (LowerExtension3(path) != "png") {
        m_error = path + ": extension \"" + LowerExtension3(path) + "\" is not written, only png";
        return 0;
    }
    std::vector<uint8_t> bytes;
    const bool encoded = EncodePng(pixels, width, height, bytes, m_error);
    return SaveEncodedImage(path, encoded, bytes, m_error);
}

int CImageIO::LoadJpegOrTga(const std::string& path, uint32_t* pixels, int width, int height) {
    m_error.clear();
    return Load(path, LowerExtension3(path) == "tga" ? DecodeTgaAnyKind : DecodeJpeg, pixels, width,
                height);
}

int CImageIO::SaveJpeg(const std::string& path, int width, int height, int quality,
                       const uint32_t* pixels) {
    m_error.clear();
    std::vector<uint8_t> bytes;
    const bool encoded = EncodeJpeg(pixels, width, height, quality, bytes, m_error);
    return SaveEncodedImage(path, encoded, bytes, m_error);
}

int CImageIO::GetJpegInfo(const std::string& path, ImageFileInfo& info) {
    m_error.clear();
    return Info(path, DecodeJpeg, info);
}

int CImageIO::LoadGif(const std::string& path, uint32_t* pixels, int width, int height) {
    m_error.clear();
    return Load(path, DecodeGif, pixels, width, height);
}

int CImageIO::GetGifInfo(const std::string& path, ImageFileInfo& info) {
    m_error.clear();
    return Info(path, DecodeGif, info);
}
