// libFuzzer entry around loading a project and rendering its frame 0 off
// screen at a small output size; scripts/fuzz-smoke.sh gives it its time
// and memory budget.
#include "builtins/project_fuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzProjectRender(data, size);
    return 0;
}
