// Hand-built little-endian records and archive round trips for the figure
// tests.
#pragma once

#include "archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void PutInt(std::vector<uint8_t>& b, int32_t v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}

inline void PutFloat(std::vector<uint8_t>& b, float v) {
    uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}

// The bytes record.Serialize writes; the archive must stay good.
template <class T> std::vector<uint8_t> StoreRecord(T& record) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    record.Serialize(ar);
    EXPECT_TRUE(ar.IsOk()) << ar.Error();
    return file.Detach();
}

// Reads record from bytes; returns whether the archive stayed good.
template <class T> bool LoadRecord(T& record, const std::vector<uint8_t>& bytes) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    record.Serialize(ar);
    return ar.IsOk();
}
