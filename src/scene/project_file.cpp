#include "scene/project_file.h"

#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"
#include "foundation/raster/pixel_budget.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace {

// The first version whose streams hold the audio path.
constexpr uint16_t kAudioPathSince = 13;

// Marks the project stream as being written or read for its lifetime, so
// that figure records can tell a project stream from an undo or clipboard
// record.
class CProjectSerializationScope {
public:
    CProjectSerializationScope() { SetProjectSerializationFlag(1); }
    ~CProjectSerializationScope() { SetProjectSerializationFlag(0); }
    CProjectSerializationScope(const CProjectSerializationScope&) = delete;
    CProjectSerializationScope& operator=(const CProjectSerializationScope&) = delete;
};

// The file and the system's reason for the last failure on it.
std::string ErrnoDetail(const std::string& path) {
    return path + ": " + std::error_code(errno, std::generic_category()).message();
}

bool Failed(const CArchive& ar, const std::string& field, std::string& error) {
    if (ar.IsOk())
        return false;
    error = field + ": " + ar.Error();
    return true;
}

bool StoreStream(CArchive& ar, CProjectRecord& record, IFigureRecords& figures,
                 std::string& error) {
    WriteVersionHeader(ar);
    SerializeProjectSettings(ar, record.settings);
    ar << record.audioPath << record.currentFrame;
    record.movieTrack.Serialize(ar);
    const int32_t count = figures.GetFigureCount();
    ar << count;
    for (int32_t i = 0; i < count && ar.IsOk(); ++i) {
        ar << figures.GetFigureTypeName(i);
        figures.StoreFigure(ar, i);
        if (Failed(ar, "figure " + std::to_string(i), error))
            return false;
    }
    return !Failed(ar, "project stream", error);
}

bool LoadStream(CArchive& ar, CProjectRecord& record, IFigureRecords& figures, std::string& error) {
    CDocVersionHeader header{};
    ReadVersionHeader(ar, header);
    if (Failed(ar, "version header", error))
        return false;
    // Every record reader from here on sees the file's version.
    const CDocumentVersionScope version(header);
    const uint16_t v = header.Version();

    if (v >= kProjectSettingsSince) {
        SerializeProjectSettings(ar, record.settings);
    } else {
        COldSetup setup;
        OldSetupDefaults(setup);
        ReadOldSetup(ar, setup);
        ApplyOldSetup(setup, record.settings);
    }
    if (Failed(ar, "project settings", error))
        return false;
    const bool hasOutputSize = v >= kOutputSizeSince;
    if (!hasOutputSize) {
        record.settings[ProjectWord::OutputWidth] = record.settings[ProjectWord::CanvasWidth];
        record.settings[ProjectWord::OutputHeight] = record.settings[ProjectWord::CanvasHeight];
    }
    if (std::string why; !CheckProjectSettings(record.settings, why)) {
        error = "project settings: " + why;
        return false;
    }

    record.audioPath.clear();
    if (v >= kAudioPathSince) {
        ar.ReadString(record.audioPath, kMaxStoredPathBytes, "path");
        // A sound not found where it was keeps its stored path, so that the
        // project saved again still names it.
        if (Failed(ar, "audio path", error))
            return false;
    }

    ar >> record.currentFrame;
    if (Failed(ar, "current frame", error))
        return false;
    record.movieTrack.Serialize(ar);
    if (Failed(ar, "background movie path", error))
        return false;

    int32_t count = 0;
    ar >> count;
    // Each figure record holds at least its type name's length byte.
    ar.CheckCount(count, 1, "figure count");
    if (Failed(ar, "figure count", error))
        return false;
    // The pictures the figures store unpack to many times their bytes: all
    // of them together are held to one budget, taken before each is made.
    ar.SetPixelBudget(kProjectPixelBudget);
    for (int32_t i = 0; i < count; ++i) {
        const std::string field = "figure " + std::to_string(i);
        std::string typeName;
        ar >> typeName;
        if (Failed(ar, field + " type name", error))
            return false;
        bool known = false;
        try {
            known = figures.LoadFigure(ar, typeName);
        } catch (const std::bad_alloc&) {
            // What the figure stores fits the budget but not the memory
            // there is: the project is refused whole, the open one kept.
            error = field + " (" + typeName + "): not enough memory to hold what it stores";
            return false;
        }
        if (!known) {
            error = field + ": unknown figure type \"" + typeName + "\"";
            return false;
        }
        if (Failed(ar, field + " (" + typeName + ")", error))
            return false;
    }
    return true;
}

} // namespace

void WriteVersionHeader(CArchive& ar) {
    const CDocVersionHeader header = GetProgramVersionHeader();
    ar << header.productVersionMS << header.productVersionLS << header.fileDateMS
       << header.fileDateLS << header.structVersion;
}

bool ReadVersionHeader(CArchive& ar, CDocVersionHeader& header) {
    ar >> header.productVersionMS >> header.productVersionLS >> header.fileDateMS >>
        header.fileDateLS >> header.structVersion;
    return ar.IsOk();
}

bool SerializeProjectStream(CArchive& ar, CProjectRecord& record, IFigureRecords& figures,
                            std::string& error) {
    const CProjectSerializationScope serializing;
    if (ar.IsStoring()) {
        // Figures write with the program's own version whatever was set.
        const CDocumentVersionScope version(GetProgramVersionHeader());
        return StoreStream(ar, record, figures, error);
    }
    return LoadStream(ar, record, figures, error);
}

namespace {

// Told for a project that loads but may hold more than this program reads.
constexpr const char* kProjectWarningText =
    "The project was loaded, but part of its file may not be read";

// The version of the program that wrote the project file at path, from its
// header; 0 when that does not read.
uint16_t StoredVersion(const std::string& path) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read))
        return 0;
    CArchive ar(&file, CArchive::load);
    CDocVersionHeader header{};
    ReadVersionHeader(ar, header);
    return ar.IsOk() ? header.Version() : 0;
}

} // namespace

ProjectFileStatus LoadProjectFile(const std::string& path, CProjectRecord& record,
                                  IFigureRecords& figures, std::string& detail) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        detail = ErrnoDetail(path);
        return ProjectFileStatus::OpenFailed;
    }
    CArchive ar(&file, CArchive::load);
    std::string error;
    if (!SerializeProjectStream(ar, record, figures, error)) {
        detail = path + ": " + error;
        return ProjectFileStatus::ReadFailed;
    }
    // A file of a newer program, or with bytes after the project's end, may
    // hold what this program does not read: it loads, with a word why.
    const uint16_t stored = StoredVersion(path);
    const uint16_t own = GetProgramVersionHeader().Version();
    if (stored > own)
        ReportMessage(kProjectWarningText, ReportKind::Warning,
                      path + ": written by a newer version of the program (file version " +
                          std::to_string(stored) + ", this one reads up to " + std::to_string(own) +
                          "); what it added is not read");
    if (const uint64_t left = ar.BytesLeft(); left > 0)
        ReportMessage(kProjectWarningText, ReportKind::Warning,
                      path + ": " + std::to_string(left) +
                          " bytes follow the end of the project and are not read");
    return ProjectFileStatus::Ok;
}

bool SaveProjectFile(const std::string& path, CProjectRecord& record, IFigureRecords& figures,
                     std::string& detail) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::AtomicWrite)) {
        detail = ErrnoDetail(path);
        return false;
    }
    CArchive ar(&file, CArchive::store);
    ar.SetPixelBudget(kProjectPixelBudget);
    std::string error;
    if (!SerializeProjectStream(ar, record, figures, error)) {
        file.Abandon();
        detail = path + ": " + error;
        return false;
    }
    if (!file.Close()) {
        detail = ErrnoDetail(path);
        return false;
    }
    // Saved all the same: refusing would lose the work. The user is told
    // what to remove for the file to open again.
    if (ar.GetPixelsTaken() > ar.GetPixelBudget())
        ReportMessage(kProjectBudgetWarningText, ReportKind::Warning,
                      path + ": the pictures its figures store hold " +
                          std::to_string(ar.GetPixelsTaken()) + " pixels, more than the " +
                          std::to_string(ar.GetPixelBudget()) +
                          " a project is opened with; remove or crop Painter or Simulate "
                          "Control figures and save again");
    return true;
}
