/*
 * Stores decoration list records on disk and reads them back, either a counted run of them or a
 * single one. The public functions pass a callback for the record itself to LoadFile or SaveFile,
 * which open the file, report faults and choose the result code. Faults inside a record travel as
 * the archive's state, which is checked after the callback has run. Loads fill a local object
 * first, so a damaged file never hands a caller half a record.
 */
#include "figures/decorations/decoration_library.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"

#include <filesystem>
#include <functional>
#include <system_error>

namespace {

// The bytes of the smallest decoration list record: no decorations, a plain
// colour and empty picture paths. A stored count needing more than the
// bytes left is refused before anything is allocated.
size_t MinimumListBytes() {
    // Measured once by storing a default list, so the figure follows the record layout without a
    // constant to keep in step.
    static const size_t bytes = [] {
        CAdronList smallest;
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        smallest.Serialize(ar);
        return size_t(file.GetLength());
    }();
    return bytes;
}

bool ReadWholeList(CArchive& ar, CAdronList& list) {
    list.Serialize(ar);
    return ar.IsOk();
}

// A file read whole by read: missing says nothing, damage or bytes left
// after the record are reported with the file's path.
DecorationFileResult LoadFile(const std::string& path, const char* what,
                              const std::function<bool(CArchive&)>& read) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read))
        return DecorationFileResult::Missing;
    CArchive ar(&file, CArchive::load);
    const CDocumentVersionScope version(kProgramDocumentVersion);
    // Checked only after a good read, so that an earlier fault keeps its own message. Fail turns
    // the archive bad, which leads to the Damaged result below.
    if (read(ar) && ar.BytesLeft() != 0)
        ar.Fail(std::to_string(ar.BytesLeft()) + " bytes left after the last record");
    if (ar.IsOk())
        return DecorationFileResult::Ok;
    ReportMessage(std::string("The ") + what + " could not be read; the file is left as it is.",
                  ReportKind::Warning, path + ": " + ar.Error());
    return DecorationFileResult::Damaged;
}

DecorationFileResult SaveFile(const std::string& path, const char* what,
                              const std::function<void(CArchive&)>& write) {
    std::error_code ignored;
    // A failure here needs no report of its own: the Open below then fails and reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::AtomicWrite)) {
        ReportMessage(std::string("The ") + what + " was not saved.", ReportKind::Error,
                      path + ": " + LastErrorText());
        return DecorationFileResult::WriteFailed;
    }
    CArchive ar(&file, CArchive::store);
    write(ar);
    if (ar.IsBad()) {
        // The half-written temporary must be dropped before returning, or it could replace the old
        // file.
        file.Abandon();
        ReportMessage(std::string("The ") + what + " was not saved.", ReportKind::Error,
                      path + ": " + ar.Error());
        return DecorationFileResult::WriteFailed;
    }
    // Closing can still fail, so the save counts as done only after it.
    if (!file.Close()) {
        ReportMessage(std::string("The ") + what + " was not saved.", ReportKind::Error,
                      path + ": " + LastErrorText());
        return DecorationFileResult::WriteFailed;
    }
    return DecorationFileResult::Ok;
}

} // namespace

bool ReadDecorationSets(CArchive& ar, CDecorationSets& sets) {
    // The sets are emptied first and filled only after the last record, so every early return
    // leaves them empty.
    sets.clear();
    int32_t count = 0;
    ar >> count;
    if (!ar.CheckCount(count, MinimumListBytes(), "decoration sets"))
        return false;
    CDecorationSets read;
    read.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        auto list = std::make_unique<CAdronList>();
        if (!ReadWholeList(ar, *list))
            return false;
        read.push_back(std::move(list));
    }
    sets = std::move(read);
    return true;
}

// The order must match ReadDecorationSets: the count, then the records. No entry may be null.
void WriteDecorationSets(CArchive& ar, const CDecorationSets& sets) {
    ar << int32_t(sets.size());
    for (const auto& list : sets)
        list->Serialize(ar);
}

DecorationFileResult LoadDecorationSets(const std::string& path, CDecorationSets& sets) {
    CDecorationSets read;
    const DecorationFileResult result = LoadFile(
        path, "decoration library", [&](CArchive& ar) { return ReadDecorationSets(ar, read); });
    sets.clear();
    // The result decides, not the contents of read: with bytes left after the last record,
    // ReadDecorationSets has succeeded and filled read, yet the file is Damaged.
    if (result == DecorationFileResult::Ok)
        sets = std::move(read);
    return result;
}

DecorationFileResult SaveDecorationSets(const std::string& path, const CDecorationSets& sets) {
    return SaveFile(path, "decoration library",
                    [&](CArchive& ar) { WriteDecorationSets(ar, sets); });
}

DecorationFileResult LoadDecorationList(const std::string& path, CAdronList& list) {
    CAdronList read;
    const DecorationFileResult result = LoadFile(
        path, "current decoration list", [&](CArchive& ar) { return ReadWholeList(ar, read); });
    // After Missing or Damaged the caller's list keeps its former contents, unlike the sets in
    // LoadDecorationSets, which are emptied.
    if (result == DecorationFileResult::Ok) {
        list.Copy(read);
        list.mask.Copy(read.mask);
        list.material.Copy(read.material);
    }
    return result;
}

// The list is not const because the same Serialize also loads into it.
DecorationFileResult SaveDecorationList(const std::string& path, CAdronList& list) {
    return SaveFile(path, "current decoration list", [&](CArchive& ar) { list.Serialize(ar); });
}
