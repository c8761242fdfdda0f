// libFuzzer entry around one image reader's fuzz entry.
#include "foundation/imagefile/image_codecs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QUORVANE_FUZZ_ENTRY(data, size);
    return 0;
}
