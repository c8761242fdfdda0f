// libFuzzer entry around the project file reader's fuzz entry.
#include "builtins/project_fuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzProjectFile(data, size);
    return 0;
}
