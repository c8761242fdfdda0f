#include "foundation/imagefile/psd_reader.h"

#include "foundation/io/archive.h"

#include <cerrno>
#include <cstring>

int CPsdReader::Load(const std::string& path) {
    m_error.clear();
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        m_error = path + ": cannot be opened (" + std::strerror(errno) + ")";
        return -1;
    }
    char signature[4] = {};
    if (file.Read(signature, 4) != 4 || std::memcmp(signature, "8BPS", 4) != 0) {
        m_error = path + ": PSD: the file does not begin with the signature \"8BPS\"";
        return -2;
    }
    m_error = path + ": PSD: Photoshop pictures cannot be read yet";
    return -8;
}

int ReadPsdInfo(const std::string& path, ImageFileInfo& info, std::string& error) {
    CPsdReader psd;
    const bool ok = psd.Load(path) == 0;
    error = psd.GetError();
    if (ok)
        info = ImageFileInfo{0, 0, psd.Width(), psd.Height(), 32, 0, 0};
    return ok ? 1 : 0;
}

int ReadPsdPixels(const std::string& path, uint32_t* pixels, int width, int height,
                  std::string& error) {
    CPsdReader psd;
    if (psd.Load(path) != 0) {
        error = psd.GetError();
        return 0;
    }
    if (psd.Width() != width || psd.Height() != height) {
        error = path + ": PSD: size " + std::to_string(psd.Width()) + "x" +
                std::to_string(psd.Height()) + " differs from the " + std::to_string(width) + "x" +
                std::to_string(height) + " buffer given";
        return 0;
    }
    const uint32_t* source = psd.Pixels();
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i)
        pixels[i] = source[i] | 0xFF000000u;
    return 1;
}
