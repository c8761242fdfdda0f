// Little-endian writers for building stored records by hand in tests, so
// that a reader is checked against bytes laid out independently of its writer.
#pragma once

#include <cstdint>
#include <cstring>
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
