// Outline polygon blocks built and read by hand in tests: int32 byte size,
// float32 start x and y, then records of uint16 type, uint16 count and that
// many float32 point pairs.
#pragma once

#include "foundation/geometry/geometry.h"
#include "record_bytes.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct COutlineTestRecord {
    uint16_t type;
    std::vector<CFPoint> points;
};

inline std::vector<uint8_t> BuildOutlineBlock(const CFPoint& start,
                                              const std::vector<COutlineTestRecord>& records) {
    std::vector<uint8_t> b(4, 0);
    AppendFloat32(b, start.x);
    AppendFloat32(b, start.y);
    for (const COutlineTestRecord& r : records) {
        AppendUint16(b, r.type);
        AppendUint16(b, uint16_t(r.points.size()));
        for (const CFPoint& p : r.points) {
            AppendFloat32(b, p.x);
            AppendFloat32(b, p.y);
        }
    }
    const int32_t size = int32_t(b.size());
    std::memcpy(b.data(), &size, 4);
    return b;
}

inline CFPoint OutlineBlockStart(const uint8_t* block) {
    CFPoint p;
    std::memcpy(&p, block + 4, 8);
    return p;
}

// The records of a block; a record running past the end ends the list.
inline std::vector<COutlineTestRecord> ParseOutlineRecords(const uint8_t* block, size_t size) {
    std::vector<COutlineTestRecord> out;
    for (size_t at = 12; at + 4 <= size;) {
        COutlineTestRecord r;
        uint16_t count;
        std::memcpy(&r.type, block + at, 2);
        std::memcpy(&count, block + at + 2, 2);
        if (at + 4 + 8 * size_t(count) > size)
            break;
        r.points.resize(count);
        std::memcpy(r.points.data(), block + at + 4, 8 * size_t(count));
        at += 4 + 8 * size_t(count);
        out.push_back(r);
    }
    return out;
}

inline std::vector<COutlineTestRecord> ParseOutlineRecords(const std::vector<uint8_t>& block) {
    return ParseOutlineRecords(block.data(), block.size());
}
