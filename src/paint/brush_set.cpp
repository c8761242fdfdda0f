#include "paint/brush_set.h"

#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"

#include <filesystem>
#include <system_error>

namespace {

// The bytes of the smallest record: every curve without points, every
// name and path empty, the paint without parts. Each record of a set holds
// at least as many, so a count that needs more than the bytes left is
// refused before anything is allocated.
size_t MinimumRecordBytes() {
    static const size_t bytes = [] {
        CPaintBrush smallest;
        smallest.transparencyCount = 0;
        smallest.alphaSensitivity.count = 0;
        smallest.sizeSensitivity.count = 0;
        for (CBlendParams* blend :
             {&smallest.shapeTexture, &smallest.materialTexture, &smallest.tone})
            blend->path.clear();
        smallest.paint = CFillStyle();
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        smallest.Serialize(ar);
        return size_t(file.GetLength());
    }();
    return bytes;
}

} // namespace

std::string GetBrushSetPath(const std::string& setName) {
    return GetDataDir() + setName;
}

bool ReadBrushSet(CArchive& ar, CBrushList& list) {
    const CDocumentVersionScope version(kProgramDocumentVersion);
    int32_t count = 0;
    ar >> count;
    if (!ar.CheckCount(count, MinimumRecordBytes(), "brush set"))
        return false;
    list.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // Read into a fresh record so a damaged one never leaves half its
        // fields in the list.
        CPaintBrush brush;
        brush.Serialize(ar);
        if (ar.IsBad()) {
            list.resize(size_t(i));
            return false;
        }
        list[size_t(i)] = brush;
    }
    return true;
}

void WriteBrushSet(CArchive& ar, const CBrushList& list) {
    ar << int32_t(list.size());
    for (const CPaintBrush& brush : list) {
        // Serialize is the framework's two-way form; store through a copy.
        CPaintBrush copy(brush);
        copy.Serialize(ar);
    }
}

BrushSetResult LoadBrushSet(CBrushList& list, const std::string& path) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read))
        return BrushSetResult::Missing;
    CArchive ar(&file, CArchive::load);
    const bool ok = ReadBrushSet(ar, list);
    list.SetPartial(!ok);
    if (ok)
        return BrushSetResult::Ok;
    ReportMessage("The brush set could not be read completely.", ReportKind::Warning,
                  path + ": " + ar.Error() + " (" + std::to_string(list.size()) + " brushes read)");
    return BrushSetResult::Damaged;
}

BrushSetResult SaveBrushSet(const CBrushList& list, const std::string& path) {
    if (list.IsPartial()) {
        ReportMessage("The brush set was not saved.", ReportKind::Warning,
                      path + ": the list was loaded only in part; saving it would lose brushes");
        return BrushSetResult::Refused;
    }
    // The data folder is made on first use.
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::AtomicWrite)) {
        ShowLastErrorMessage();
        return BrushSetResult::WriteFailed;
    }
    CArchive ar(&file, CArchive::store);
    WriteBrushSet(ar, list);
    if (ar.IsBad()) {
        file.Abandon();
        ReportMessage("The brush set was not saved.", ReportKind::Error, path + ": " + ar.Error());
        return BrushSetResult::WriteFailed;
    }
    if (!file.Close()) {
        ReportMessage("The brush set was not saved.", ReportKind::Error, path + ": write failed");
        return BrushSetResult::WriteFailed;
    }
    return BrushSetResult::Ok;
}
