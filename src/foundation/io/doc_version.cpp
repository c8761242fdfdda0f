#include "foundation/io/doc_version.h"

#include "quorvane/version.h"

namespace {

// A version's two words: major.minor in the high one, patch.tweak in the low.
constexpr uint32_t kProductVersionMS =
    uint32_t(kQuorvaneVersionMajor) << 16 | kQuorvaneVersionMinor;
constexpr uint32_t kProductVersionLS =
    uint32_t(kQuorvaneVersionPatch) << 16 | kQuorvaneVersionTweak;

constexpr CFixedFileInfo kProgramVersion = {
    0xFEEF04BDu,       // signature
    0x00010000u,       // structure version 1.0
    kProductVersionMS, // file version
    kProductVersionLS,
    kProductVersionMS, // product version
    kProductVersionLS,
    0x0000003Fu, // flags mask
    0u,          // flags
    0x00040004u, // 32-bit Windows NT
    1u,          // application
    0u,          // subtype
    0u,          // file date high
    0u,          // file date low
};

// Spelled out rather than taken from kProgramVersion: these are stored
// bytes, which a new product version must not change.
constexpr CDocVersionHeader kDocumentHeader = {
    0x00000001u,                             // product version 0.1 ...
    uint32_t(kProgramDocumentVersion) << 16, // ... .62.0
    0u,                                      // file date high
    0u,                                      // file date low
    0x00010000u,                             // structure version 1.0
};

CDocVersionHeader g_documentVersion = kDocumentHeader;
int g_projectSerialization = 0;

} // namespace

bool GetExeVersionInfo(CFixedFileInfo& info) {
    info = kProgramVersion;
    return true;
}

CDocVersionHeader GetProgramVersionHeader() {
    return kDocumentHeader;
}

uint16_t GetDocumentVersion() {
    return g_documentVersion.Version();
}
const CDocVersionHeader& GetDocumentVersionRecord() {
    return g_documentVersion;
}
void SetDocumentVersionRecord(const CDocVersionHeader& header) {
    g_documentVersion = header;
}

void SetDocumentVersion(uint16_t version) {
    g_documentVersion = kDocumentHeader;
    g_documentVersion.productVersionLS = uint32_t(version) << 16;
}

void ResetDocumentVersion() {
    g_documentVersion = kDocumentHeader;
}

int GetProjectSerializationFlag() {
    return g_projectSerialization;
}
void SetProjectSerializationFlag(int flag) {
    g_projectSerialization = flag;
}
