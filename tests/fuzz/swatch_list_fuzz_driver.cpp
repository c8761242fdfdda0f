// libFuzzer entry around the colour panel's swatch lists and material record.
#include "foundation/fill/swatch_files.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSwatchFiles(data, size);
    return 0;
}
