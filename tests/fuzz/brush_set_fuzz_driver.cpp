// libFuzzer entry around the brush set reader: the bytes as a ".Sys" set.
// Whatever the bytes, the reader must refuse or read them without a crash,
// and a set that reads whole must be written again.
#include "foundation/io/archive.h"
#include "paint/brush_set.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    CBrushList list;
    if (!ReadBrushSet(ar, list))
        return 0;
    CMemFile out;
    CArchive store(&out, CArchive::store);
    WriteBrushSet(store, list);
    return 0;
}
