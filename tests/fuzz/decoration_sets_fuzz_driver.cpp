// libFuzzer entry around the decoration library reader: the bytes as a
// "Favorate.Sys". Whatever the bytes, the reader must refuse or read them
// without a crash, and a library that reads whole must write back the same
// bytes.
#include "figures/decorations/decoration_library.h"
#include "foundation/io/archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    CDecorationSets sets;
    if (!ReadDecorationSets(ar, sets))
        return 0;
    CMemFile out;
    CArchive store(&out, CArchive::store);
    WriteDecorationSets(store, sets);
    if (out.GetLength() != size || std::memcmp(out.Data(), data, size) != 0)
        std::abort();
    return 0;
}
