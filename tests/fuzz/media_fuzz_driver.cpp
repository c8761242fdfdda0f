// libFuzzer driver of the media readers: QUORVANE_FUZZ_MEDIA names the
// reader ("flic" or "wave"), whose corpus is the folder of that name here.
#include "media/flic_file.h"
#include "media/wave_file.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* reader = std::getenv("QUORVANE_FUZZ_MEDIA");
    if (reader && std::strcmp(reader, "wave") == 0)
        FuzzWave(data, size);
    else
        FuzzFlic(data, size);
    return 0;
}
