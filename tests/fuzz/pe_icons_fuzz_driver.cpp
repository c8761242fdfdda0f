// libFuzzer entry of the icon reader of program files and icon files:
//   fuzz_pe_icons <work folder> tests/fuzz/pe_icons
#include "foundation/imagefile/pe_icons.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzIconFile(data, size);
    return 0;
}
