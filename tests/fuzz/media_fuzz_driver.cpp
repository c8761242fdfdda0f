// libFuzzer driver of a media reader: built as fuzz_flic and as fuzz_wave
// (QUORVANE_FUZZ_WAVE), whose corpora are the folders of those names here.
#include "media/flic_file.h"
#include "media/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef QUORVANE_FUZZ_WAVE
    FuzzWave(data, size);
#else
    FuzzFlic(data, size);
#endif
    return 0;
}
