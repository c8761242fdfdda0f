// libFuzzer entry for every image reader of the table of formats: the reader
// is the row named by QUORVANE_FUZZ_FORMAT, which is also its corpus folder:
//   QUORVANE_FUZZ_FORMAT=png fuzz_image <work folder> tests/fuzz/png
#include "foundation/imagefile/image_formats.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

ImageFuzzEntry g_entry = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* name = std::getenv("QUORVANE_FUZZ_FORMAT");
    const CImageFormat* format = name ? FindImageFormat(name) : nullptr;
    if (format && format->fuzz) {
        g_entry = format->fuzz;
        return 0;
    }
    // Fail at once rather than fuzz nothing for the whole run.
    std::string known;
    for (const CImageFormat* reader : ImageReaders())
        known += std::string(known.empty() ? "" : " ") + reader->name;
    const std::string problem =
        name ? "QUORVANE_FUZZ_FORMAT=" + std::string(name) + " names no image reader"
             : std::string("QUORVANE_FUZZ_FORMAT is not set");
    std::fprintf(stderr, "fuzz_image: %s; the image readers are: %s\n", problem.c_str(),
                 known.c_str());
    std::exit(2);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_entry(data, size);
    return 0;
}
