#include "foundation/io/string_array.h"

void CStringArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (items.size() < 0xFFFF) {
            ar << uint16_t(items.size());
        } else {
            ar << uint16_t(0xFFFF) << uint32_t(items.size());
        }
        for (const std::string& item : items)
            ar << item;
        return;
    }
    uint16_t shortCount = 0;
    ar >> shortCount;
    uint32_t count = shortCount;
    if (shortCount == 0xFFFF)
        ar >> count;
    // Every string record takes at least its one-byte length.
    if (!ar.CheckCount(count, 1, "string array"))
        return;
    // Grown as the strings are read rather than made at the stored count:
    // an empty string takes one byte of the file but 32 of memory.
    std::vector<std::string> read;
    for (uint32_t i = 0; i < count && ar.IsOk(); ++i) {
        std::string item;
        ar >> item;
        read.push_back(std::move(item));
    }
    if (ar.IsOk())
        items.swap(read);
}
