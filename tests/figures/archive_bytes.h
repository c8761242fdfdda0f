// Hand-built little-endian records and archive round trips for the figure
// tests.
#pragma once

#include "foundation/io/archive.h"
#include "record_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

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
