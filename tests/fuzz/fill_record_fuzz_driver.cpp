// libFuzzer entry around the transfer record of a dragged fill.
#include "foundation/fill/fill_style_record.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFillStyleRecord(data, size);
    return 0;
}
