// libFuzzer entry around the figure clipboard reader's fuzz entry.
#include "builtins/builtins.h"
#include "scene/clipboard.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (RegisterBuiltins(), true);
    (void)registered;
    FuzzFigureClipboard(data, size);
    return 0;
}
