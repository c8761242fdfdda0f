// libFuzzer entry around the ".are" selection area stream.
#include "tools/painter/paint_selection.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSelectionArea(data, size);
    return 0;
}
