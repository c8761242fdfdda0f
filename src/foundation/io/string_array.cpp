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
    std::vector<std::string> read(count);
    for (std::string& item : read)
        ar >> item;
    if (ar.IsOk())
        items.swap(read);
}
