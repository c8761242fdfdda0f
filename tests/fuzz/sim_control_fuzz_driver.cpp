// libFuzzer entry around the Simulate Control figure's own stream: the
// control kind, the item block and the packed picture.
#include "simctl/sim_control_object.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzSimControlStream(data, size);
    return 0;
}
