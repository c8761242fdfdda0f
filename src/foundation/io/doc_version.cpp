#include "foundation/io/doc_version.h"

namespace {

constexpr CFixedFileInfo kProgramVersion = {
    0xFEEF04BDu,                             // signature
    0x00010000u,                             // structure version 1.0
    0x00000001u,                             // file version 0.1 ...
    uint32_t(kProgramDocumentVersion) << 16, // ... .62.0
    0x00000001u,                             // product version 0.1 ...
    uint32_t(kProgramDocumentVersion) << 16, // ... .62.0
    0x0000003Fu,                             // flags mask
    0u,                                      // flags
    0x00040004u,                             // 32-bit Windows NT
    1u,                                      // application
    0u,                                      // subtype
    0u,                                      // file date high
    0u,                                      // file date low
};

CDocVersionHeader ProgramHeader() {
    return CDocVersionHeader{kProgramVersion.productVersionMS, kProgramVersion.productVersionLS,
                             kProgramVersion.fileDateMS, kProgramVersion.fileDateLS,
                             kProgramVersion.structVersion};
}

CDocVersionHeader g_documentVersion = ProgramHeader();
int g_projectSerialization = 0;

} // namespace

bool GetExeVersionInfo(CFixedFileInfo& info) {
    info = kProgramVersion;
    return true;
}

CDocVersionHeader GetProgramVersionHeader() {
    return ProgramHeader();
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
    g_documentVersion = ProgramHeader();
    g_documentVersion.productVersionLS = uint32_t(version) << 16;
}

void ResetDocumentVersion() {
    g_documentVersion = ProgramHeader();
}

int GetProjectSerializationFlag() {
    return g_projectSerialization;
}
void SetProjectSerializationFlag(int flag) {
    g_projectSerialization = flag;
}
