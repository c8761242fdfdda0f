// Opening a file the media readers read.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// The file opened for reading and its length; null with the reason in why
// when it cannot be opened or is no regular file (a folder, a device).
inline std::FILE* OpenInputFile(const std::string& path, uint64_t& length, std::string& why) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        why = "not a file";
        return nullptr;
    }
    length = uint64_t(info.st_size);
    return file;
}
