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
