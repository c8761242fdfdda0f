#include "foundation/imagefile/image_io.h"

#include <cctype>
#include <vector>

namespace {

// The ".bmp" slot: a wireless bitmap (whose ".wbmp" name ends in the same
// three letters) first, then a Windows bitmap, with the report of the one
// the file's first bytes point to.
bool DecodeWbmpOrBmp(const uint8_t* data, size_t size, CImageDecode& decode) {
    CImageDecode wireless(decode);
    if (DecodeWbmp(data, size, wireless)) {
        decode = wireless;
        return true;
    }
    CImageDecode windows(decode);
    if (DecodeBmp(data, size, windows)) {
        decode = windows;
        return true;
    }
    const bool looksWindows = size >= 2 && data[0] == 'B' && data[1] == 'M';
    return decode.Fail(looksWindows ? windows.Error() : wireless.Error());
}

bool DecodeMetafile(const uint8_t*, size_t, CImageDecode& decode) {
    return decode.Fail("WMF and EMF pictures are not supported on Linux");
}

} // namespace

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
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes, m_error))
        return 0;
    if (!pixels) {
        m_error = path + ": no pixel buffer given";
        return 0;
    }
    CImageDecode decode(pixels, width, height);
    if (!decoder(bytes.data(), bytes.size(), decode)) {
        m_error = path + ": " + decode.Error();
        return 0;
    }
    return 1;
}

int CImageIO::Info(const std::string& path, Decoder decoder, ImageFileInfo& info) {
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(path, bytes, m_error))
        return 0;
    CImageDecode decode;
    if (!decoder(bytes.data(), bytes.size(), decode)) {
        m_error = path + ": " + decode.Error();
        return 0;
    }
    info = ImageFileInfo{0, 0, decode.Width(), decode.Height(), 32, 0, 0};
    return 1;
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
