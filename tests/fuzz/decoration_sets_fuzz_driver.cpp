// libFuzzer entry around the decoration library reader: the bytes as a
// "Favorate.Sys". Whatever the bytes, the reader must refuse or read them
// without a crash, and a library that reads whole must write back bytes that
// read again to the same library: written once more, they come out equal.
// (The first writing may differ from the input where the input spelt a value
// in a form the program never writes, such as a fill part of a kind it does
// not know, which is read as no part.)
#include "figures/decorations/decoration_library.h"
#include "foundation/io/archive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Write(const CDecorationSets& sets) {
    CMemFile out;
    CArchive store(&out, CArchive::store);
    WriteDecorationSets(store, sets);
    return std::vector<uint8_t>(out.Data(), out.Data() + out.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    CDecorationSets sets;
    if (!ReadDecorationSets(ar, sets))
        return 0;
    const std::vector<uint8_t> written = Write(sets);
    if (written.size() == size && std::memcmp(written.data(), data, size) == 0)
        return 0;
    CMemFile again(written.data(), written.size());
    CArchive reread(&again, CArchive::load);
    CDecorationSets second;
    if (!ReadDecorationSets(reread, second) || Write(second) != written)
        std::abort();
    return 0;
}
