// Little-endian writers for building stored records by hand in tests, so
// that a reader is checked against bytes laid out independently of its writer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

inline void AppendInt32(std::vector<uint8_t>& bytes, int32_t v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

inline void AppendFloat32(std::vector<uint8_t>& bytes, float v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

inline void AppendUint16(std::vector<uint8_t>& bytes, uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
}

// An archive string shorter than 255 bytes: one length byte, the bytes.
inline void AppendShortString(std::vector<uint8_t>& bytes, const std::string& s) {
    bytes.push_back(uint8_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
}

// Overwrites the int32 values starting the second run of the int32 values
// find with those of put (a field of the second of two like records); false
// when there is no second run.
inline bool OverwriteSecondInt32Run(std::vector<uint8_t>& bytes,
                                    std::initializer_list<int32_t> find,
                                    std::initializer_list<int32_t> put) {
    std::vector<uint8_t> needle, with;
    for (const int32_t v : find)
        AppendInt32(needle, v);
    for (const int32_t v : put)
        AppendInt32(with, v);
    auto at = std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end());
    if (at == bytes.end())
        return false;
    at = std::search(at + 1, bytes.end(), needle.begin(), needle.end());
    if (at == bytes.end() || size_t(bytes.end() - at) < with.size())
        return false;
    std::copy(with.begin(), with.end(), at);
    return true;
}
