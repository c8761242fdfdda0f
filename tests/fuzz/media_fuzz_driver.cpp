// libFuzzer driver of a media reader: built as fuzz_flic, as fuzz_wave
// (QUORVANE_FUZZ_WAVE) and as fuzz_package (QUORVANE_FUZZ_PACKAGE), whose
// corpora are the folders of those names here.
#include "media/flic_file.h"
#include "media/package_file.h"
#include "media/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if defined(QUORVANE_FUZZ_WAVE)
    FuzzWave(data, size);
#elif defined(QUORVANE_FUZZ_PACKAGE)
    FuzzPackage(data, size);
#else
    FuzzFlic(data, size);
#endif
    return 0;
}
