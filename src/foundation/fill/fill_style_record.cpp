/*
 * Turns a fill style into a self-contained run of bytes and back. Both directions run the style's
 * own Serialize over a memory file, within a scope for the document version: the program's when
 * storing, the one named in the bytes when loading. Loading works on a local style, and the
 * caller's is assigned only after the last check.
 */
#include "foundation/fill/fill_style_record.h"

#include "foundation/fill/fill_style.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"

#include <cstring>

namespace {

constexpr char kTag[4] = {'Q', 'F', 'I', 'L'};
// The oldest version whose fill records this reader knows.
constexpr uint16_t kFirstRecordVersion = 1;

} // namespace

std::vector<uint8_t> StoreFillStyleRecord(const CFillStyle& fill) {
    const CDocumentVersionScope version(kProgramDocumentVersion);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar.Write(kTag, sizeof kTag);
    ar << kProgramDocumentVersion;
    // Serialize is one function for both directions, so it takes no const
    // fill; a copy keeps the caller's untouched.
    CFillStyle copy(fill);
    copy.Serialize(ar);
    return file.Detach();
}

bool ReadFillStyleRecord(const uint8_t* data, size_t size, CFillStyle& fill, std::string& error) {
    // Tag and version take 4 + 2 = 6 bytes, so both header reads below stay within the data.
    constexpr size_t kHeader = sizeof kTag + sizeof(uint16_t);
    if (!data || size < kHeader) {
        error = "fill record: " + std::to_string(size) + " bytes, at least " +
                std::to_string(kHeader) + " expected";
        return false;
    }
    if (std::memcmp(data, kTag, sizeof kTag) != 0) {
        error = "fill record: the bytes do not start with the tag \"QFIL\"";
        return false;
    }
    CMemFile file(data, size);
    CArchive ar(&file, CArchive::load);
    char tag[4];
    ar.Read(tag, sizeof tag);
    uint16_t written = 0;
    ar >> written;
    // Must pass before the version governs the load: a record of version 60, say, is read without
    // a texture reference.
    if (written < kFirstRecordVersion || written > kProgramDocumentVersion) {
        error = "fill record: document version " + std::to_string(written) + ", expected " +
                std::to_string(kFirstRecordVersion) + " to " +
                std::to_string(kProgramDocumentVersion);
        return false;
    }
    const CDocumentVersionScope version(written);
    CFillStyle read;
    read.Serialize(ar);
    // Comes before the other checks, since after a failed load neither the kind nor the bytes left
    // mean anything.
    if (ar.IsBad()) {
        error = "fill record: " + ar.Error();
        return false;
    }
    // Serialize may accept other kinds; RenderSwatchFill would paint a kind 3 as a plain colour.
    if (read.kind < 0 || read.kind > 2) {
        error = "fill record: fill kind " + std::to_string(read.kind) + ", expected 0 to 2";
        return false;
    }
    if (ar.BytesLeft() != 0) {
        error =
            "fill record: " + std::to_string(ar.BytesLeft()) + " bytes after the end of the fill";
        return false;
    }
    fill = read;
    return true;
}

void FuzzFillStyleRecord(const uint8_t* data, size_t size) {
    CFillStyle fill;
    std::string error;
    if (!ReadFillStyleRecord(data, size, fill, error))
        return;
    (void)StoreFillStyleRecord(fill);
}
