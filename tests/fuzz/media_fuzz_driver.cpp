// libFuzzer driver of a media reader: built as fuzz_flic, as fuzz_wave
// (QUORVANE_FUZZ_WAVE), as fuzz_package (QUORVANE_FUZZ_PACKAGE), as
// fuzz_gif_animation (QUORVANE_FUZZ_GIF_ANIMATION) and as fuzz_abr
// (QUORVANE_FUZZ_ABR), whose corpora are the folders of those names here.
#include "media/abr_reader.h"
#include "media/flic_file.h"
#include "media/media_import_gif.h"
#include "media/package_file.h"
#include "media/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if defined(QUORVANE_FUZZ_ABR)
    FuzzAbr(data, size);
#elif defined(QUORVANE_FUZZ_WAVE)
    FuzzWave(data, size);
#elif defined(QUORVANE_FUZZ_PACKAGE)
    FuzzPackage(data, size);
#elif defined(QUORVANE_FUZZ_GIF_ANIMATION)
    FuzzGifAnimation(data, size);
#else
    FuzzFlic(data, size);
#endif
    return 0;
}
