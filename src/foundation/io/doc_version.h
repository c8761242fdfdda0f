// The program's version record, the document version that record readers
// test, and the project-serialization flag.
#pragma once

#include <cstdint>

// The program's fixed file-version record (52 bytes, the layout of the
// platform's fixed version-information block).
struct CFixedFileInfo {
    uint32_t signature;
    uint32_t structVersion;
    uint32_t fileVersionMS;
    uint32_t fileVersionLS;
    uint32_t productVersionMS;
    uint32_t productVersionLS;
    uint32_t fileFlagsMask;
    uint32_t fileFlags;
    uint32_t fileOS;
    uint32_t fileType;
    uint32_t fileSubtype;
    uint32_t fileDateMS;
    uint32_t fileDateLS;
};
static_assert(sizeof(CFixedFileInfo) == 52);

// The document version written into every saved project and assumed by
// the record readers while nothing is read. A stored-format constant: it
// moves only when a stored layout changes, by decision, and never with the
// product version.
constexpr uint16_t kProgramDocumentVersion = 62;

// Document versions from which records store a field, for fields that more
// than one record stores; a record's own fields have their versions beside
// the record.
// The selected flag of a Bezier node (paths, shape contours, text baselines).
constexpr uint16_t kNodeSelectedSince = 57;

// Copies the program's compiled-in version record, whose file and product
// versions are the product version (quorvane/version.h); always succeeds.
bool GetExeVersionInfo(CFixedFileInfo& info);

// The five words at the head of a project stream: product version high and
// low, file date high and low, structure version.
struct CDocVersionHeader {
    uint32_t productVersionMS;
    uint32_t productVersionLS;
    uint32_t fileDateMS;
    uint32_t fileDateLS;
    uint32_t structVersion;

    uint16_t Version() const { return uint16_t(productVersionLS >> 16); }
};

// The header every saved project opens with: the document version in the
// layout of the version record (product version 0.1.62.0, as the program
// that defined this document version wrote it).
CDocVersionHeader GetProgramVersionHeader();

// The document version V of the record being read, or the program's own
// while nothing is read. Record readers read later fields only when V is
// high enough.
uint16_t GetDocumentVersion();
const CDocVersionHeader& GetDocumentVersionRecord();
void SetDocumentVersionRecord(const CDocVersionHeader& header);
void SetDocumentVersion(uint16_t version);
// Back to the program's own values.
void ResetDocumentVersion();

// Sets V for a scope and puts back, when it ends, the version in force
// before it: a record read in the middle of another document leaves that
// document's version to the rest of its reading.
class CDocumentVersionScope {
public:
    explicit CDocumentVersionScope(uint16_t version) : m_saved(GetDocumentVersionRecord()) {
        SetDocumentVersion(version);
    }
    explicit CDocumentVersionScope(const CDocVersionHeader& header)
        : m_saved(GetDocumentVersionRecord()) {
        SetDocumentVersionRecord(header);
    }
    ~CDocumentVersionScope() { SetDocumentVersionRecord(m_saved); }
    CDocumentVersionScope(const CDocumentVersionScope&) = delete;
    CDocumentVersionScope& operator=(const CDocumentVersionScope&) = delete;

private:
    CDocVersionHeader m_saved;
};

// 1 while the project stream is written or read, else 0.
int GetProjectSerializationFlag();
void SetProjectSerializationFlag(int flag);
