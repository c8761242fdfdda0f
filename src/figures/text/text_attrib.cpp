/*
 * Reads and writes text attributes as archive records, and keeps one such record as the default
 * settings file. The stream operators must agree on field order, and loading leaves out the fields
 * that the document version does not have. The rest tells which characters lie on their side in a
 * column and picks the first outline font family for styles that name none.
 */
#include "figures/text/text_attrib.h"

#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/doc_version.h"
#include "foundation/io/report.h"
#include "foundation/text/font_list.h"

#include <algorithm>
#include <filesystem>

namespace {

// Bytes of one stored baseline node: smooth, three points, then selected
// from kNodeSelectedSince on.
constexpr size_t kNodeBytes = 32;
// One 4-byte flag and three points of 8 bytes each make 28; the selected flag adds 4 more.
constexpr size_t kOldNodeBytes = 28;

constexpr const char* kDefaultFileName = "Text_Attrib";

// The full-width quotes, brackets, parentheses and braces that lie on their
// side in a column, as they are numbered in Unicode.
constexpr char32_t kSidewaysWide[] = {
    0x2018, 0x2019, 0x201C, 0x201D,                 // single and double quotes
    0x300A, 0x300B, 0x300C, 0x300D, 0x300E, 0x300F, // angle and corner brackets
    0x3010, 0x3011, 0x3016, 0x3017,                 // lenticular brackets
    0xFF08, 0xFF09, 0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D, // ( ) [ ] { }
};

} // namespace

CTextAttrib& CTextAttrib::Copy(const CTextAttrib& other) {
    // Copying a record onto itself does nothing, so callers may pass their own attributes.
    if (this != &other)
        *this = other;
    return *this;
}

CArchive& operator<<(CArchive& ar, const CFontStyle& style) {
    return ar << style.faceName << style.width << style.height << style.italic << style.bold;
}

CArchive& operator>>(CArchive& ar, CFontStyle& style) {
    return ar >> style.faceName >> style.width >> style.height >> style.italic >> style.bold;
}

CArchive& operator<<(CArchive& ar, const CTextAttrib& a) {
    ar << a.text << a.pitch << a.lineDistance << a.vertical << a.alignment << a.fontStyle;
    ar << a.symbolMode << a.rotateChar << a.reverseCharOrder << a.arrangement;
    // The count goes before the nodes, as the reader needs it to size the array.
    ar << int32_t(a.baseline.size());
    for (const CBezierNode& n : a.baseline)
        ar << n.smooth << n.anchor << n.inHandle << n.outHandle << n.selected;
    return ar;
}

CArchive& operator>>(CArchive& ar, CTextAttrib& a) {
    ar >> a.text >> a.pitch >> a.lineDistance >> a.vertical >> a.alignment >> a.fontStyle;
    // The record holds no version of its own; the document version current at the time of the call
    // decides its layout.
    const uint16_t version = GetDocumentVersion();
    if (version >= kTextSymbolModeSince)
        ar >> a.symbolMode;
    const bool hasArrangement = version >= kTextArrangementSince;
    // An older record ends here; the rotation, order, arrangement and baseline keep whatever
    // values a already had.
    if (!hasArrangement)
        return ar;
    ar >> a.rotateChar >> a.reverseCharOrder >> a.arrangement;
    int32_t count = 0;
    ar >> count;
    const bool withSelected = version >= kNodeSelectedSince;
    // The count is checked against the bytes each node takes before it sizes the array. On failure
    // the old baseline stays, though the fields above have already been overwritten.
    if (!ar.CheckCount(count, withSelected ? kNodeBytes : kOldNodeBytes, "text baseline nodes"))
        return ar;
    // Nodes start from their defaults, so selected has a defined value where the record does not
    // store it.
    a.baseline.assign(size_t(count), CBezierNode{});
    for (CBezierNode& n : a.baseline) {
        ar >> n.smooth >> n.anchor >> n.inHandle >> n.outHandle;
        if (withSelected)
            ar >> n.selected;
    }
    return ar;
}

int IsSidewaysChar(char32_t c) {
    // The middle range starts at '@', the character just before 'A', so it counts as well.
    if ((c >= '0' && c <= '9') || (c >= '@' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return 1;
    // The first range covers # $ % & ' ( ) and *, the second < = and >.
    if ((c >= '#' && c <= '*') || (c >= '<' && c <= '>'))
        return 1;
    if (c == ' ' || c == '[' || c == ']' || c == '{' || c == '}')
        return 1;
    return std::find(std::begin(kSidewaysWide), std::end(kSidewaysWide), c) !=
                   std::end(kSidewaysWide)
               ? 1
               : 0;
}

int FirstTrueTypeFaceProc(const std::string& familyName, int fontType, std::string& buffer) {
    // Only the first match is kept: once buffer holds a name, later families leave it alone.
    if (fontType == kTrueTypeFontType && buffer.empty())
        buffer = familyName;
    return 1;
}

std::string GetFirstTrueTypeFace() {
    std::vector<std::string> families;
    EnumTrueTypeFamilies(families);
    std::string face;
    for (const std::string& family : families) {
        if (!FirstTrueTypeFaceProc(family, kTrueTypeFontType, face))
            break;
    }
    // Empty when no family was listed.
    return face;
}

int LoadDefaultTextAttrib(CTextAttrib& attrib) {
    const std::string path = GetDataFilePath(kDefaultFileName);
    std::error_code ec;
    // A missing file is not an error: attrib stays as it is and no message appears.
    if (!std::filesystem::exists(path, ec))
        return 0;
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        ReportMessage("The default text settings could not be read.", ReportKind::Warning,
                      path + ": " + LastErrorText());
        return 0;
    }
    // Read into a scratch record so that a damaged file changes nothing.
    CTextAttrib read;
    CArchive ar(&file, CArchive::load);
    ar >> read;
    // Checked after the whole record is read, since a failure can come at any field; attrib is
    // only written once this passes.
    if (ar.IsBad()) {
        ReportMessage("The default text settings could not be read.", ReportKind::Warning,
                      path + ": " + ar.Error());
        return 0;
    }
    attrib.Copy(read);
    return 1;
}

int SaveDefaultTextAttrib(const CTextAttrib& attrib) {
    // The file is the bare archive record, without the length prefix of the
    // other settings blocks.
    class CRecord : public CObject {
    public:
        explicit CRecord(const CTextAttrib& a) : m_attrib(a) {}
        void Serialize(CArchive& ar) override { ar << m_attrib; }

    private:
        // A reference, not a copy: the attributes must outlive the record, which here lasts only
        // for this call.
        const CTextAttrib& m_attrib;
    };
    CRecord record(attrib);
    return SaveDataObject(kDefaultFileName, record) ? 1 : 0;
}
