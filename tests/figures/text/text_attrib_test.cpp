/*
 * Pins the stored form of a text record, its defaults, its copying and the default record kept in
 * the data folder. HeadBytes and PutArrangement build the expected bytes by hand, independently of
 * the archive operators that Store and the loading tests run. This matters because a reader and
 * writer changed together would still pass a round trip, though existing documents would no longer
 * load. The remaining tests cover damaged input, the characters that lie sideways in vertical
 * text, and the search for a first TrueType face.
 */
#include "figures/text/text_attrib.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/doc_version.h"
#include "record_bytes.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// The handles lie at different offsets from the anchor, so swapped points show up. The offsets are
// exact in binary, which lets the tests compare floats with ==.
CBezierNode Node(float x, float y, int32_t smooth, int32_t selected) {
    return CBezierNode{{x, y}, {x - 1.5f, y + 0.25f}, {x + 2.0f, y - 0.5f}, smooth, selected};
}

// A record with every field away from its default.
CTextAttrib Sample() {
    CTextAttrib a;
    // The line break and the two-byte character show that the text is stored byte for byte.
    a.text = "Hello\r\nW\xC3\xB6rld";
    a.pitch = 2.5f;
    a.lineDistance = -3.0f;
    a.vertical = 1;
    a.alignment = kAlignRight;
    a.fontStyle.faceName = "Times New Roman";
    a.fontStyle.width = 40;
    a.fontStyle.height = 60;
    a.fontStyle.italic = 1;
    a.fontStyle.bold = 1;
    a.symbolMode = 1;
    // The default is 1, so 0 is the value that proves this field is stored.
    a.rotateChar = 0;
    a.reverseCharOrder = 1;
    a.arrangement = kArrangeTopCurve;
    a.baseline = {Node(1, 2, 1, 1), Node(30, -4, 0, 0), Node(60, 8, 1, 1)};
    return a;
}

// The fields up to the font style, as every version stores them.
std::vector<uint8_t> HeadBytes(const CTextAttrib& a) {
    std::vector<uint8_t> b;
    AppendShortString(b, a.text);
    AppendFloat32(b, a.pitch);
    AppendFloat32(b, a.lineDistance);
    AppendInt32(b, a.vertical);
    AppendInt32(b, a.alignment);
    AppendShortString(b, a.fontStyle.faceName);
    AppendInt32(b, a.fontStyle.width);
    AppendInt32(b, a.fontStyle.height);
    AppendInt32(b, a.fontStyle.italic);
    AppendInt32(b, a.fontStyle.bold);
    return b;
}

// The node count comes before the nodes. A node takes 4 + 6 * 4 = 28 bytes, or 32 with its
// selected flag.
void PutArrangement(std::vector<uint8_t>& b, const CTextAttrib& a, bool withSelected) {
    AppendInt32(b, a.rotateChar);
    AppendInt32(b, a.reverseCharOrder);
    AppendInt32(b, a.arrangement);
    AppendInt32(b, int32_t(a.baseline.size()));
    for (const CBezierNode& n : a.baseline) {
        AppendInt32(b, n.smooth);
        for (const CFPoint* p : {&n.anchor, &n.inHandle, &n.outHandle}) {
            AppendFloat32(b, p->x);
            AppendFloat32(b, p->y);
        }
        if (withSelected)
            AppendInt32(b, n.selected);
    }
}

std::vector<uint8_t> Store(const CTextAttrib& a) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << a;
    EXPECT_TRUE(ar.IsOk());
    return file.Detach();
}

void ExpectNodesEqual(const CBezierNodeArray& a, const CBezierNodeArray& b) {
    // The assertion leaves this helper before the loop could index past the shorter array.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].anchor, b[i].anchor) << i;
        EXPECT_EQ(a[i].inHandle, b[i].inHandle) << i;
        EXPECT_EQ(a[i].outHandle, b[i].outHandle) << i;
        EXPECT_EQ(a[i].smooth, b[i].smooth) << i;
        EXPECT_EQ(a[i].selected, b[i].selected) << i;
    }
}

void ExpectSameAttrib(const CTextAttrib& a, const CTextAttrib& b) {
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.pitch, b.pitch);
    EXPECT_EQ(a.lineDistance, b.lineDistance);
    EXPECT_EQ(a.vertical, b.vertical);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.fontStyle.faceName, b.fontStyle.faceName);
    EXPECT_EQ(a.fontStyle.width, b.fontStyle.width);
    EXPECT_EQ(a.fontStyle.height, b.fontStyle.height);
    EXPECT_EQ(a.fontStyle.italic, b.fontStyle.italic);
    EXPECT_EQ(a.fontStyle.bold, b.fontStyle.bold);
    EXPECT_EQ(a.symbolMode, b.symbolMode);
    EXPECT_EQ(a.rotateChar, b.rotateChar);
    EXPECT_EQ(a.reverseCharOrder, b.reverseCharOrder);
    EXPECT_EQ(a.arrangement, b.arrangement);
    ExpectNodesEqual(a.baseline, b.baseline);
}

TEST(TextAttrib, Defaults) {
    // Loading relies on these values too: a field that an old version did not store keeps its
    // default, so changing one here changes how old documents read.
    const CTextAttrib a;
    EXPECT_EQ(a.text, "Motion");
    EXPECT_EQ(a.pitch, 5.0f);
    EXPECT_EQ(a.lineDistance, 0.0f);
    EXPECT_EQ(a.vertical, 0);
    EXPECT_EQ(a.alignment, 0);
    EXPECT_EQ(a.fontStyle.faceName, "Arial");
    EXPECT_EQ(a.fontStyle.width, 144);
    EXPECT_EQ(a.fontStyle.height, 144);
    EXPECT_EQ(a.fontStyle.italic, 0);
    EXPECT_EQ(a.fontStyle.bold, 0);
    EXPECT_EQ(a.symbolMode, 0);
    EXPECT_EQ(a.rotateChar, 1);
    EXPECT_EQ(a.reverseCharOrder, 0);
    EXPECT_EQ(a.arrangement, 0);
    EXPECT_TRUE(a.baseline.empty());
}

TEST(TextAttrib, StoresTheFixedLayout) {
    const CTextAttrib a = Sample();
    std::vector<uint8_t> expected = HeadBytes(a);
    // The symbol mode stands between the font style and the arrangement.
    AppendInt32(expected, a.symbolMode);
    PutArrangement(expected, a, true);
    EXPECT_EQ(Store(a), expected);
}

TEST(TextAttrib, RoundTripsAtTheCurrentVersion) {
    const CTextAttrib a = Sample();
    const std::vector<uint8_t> bytes = Store(a);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CTextAttrib back;
    ar >> back;
    ASSERT_TRUE(ar.IsOk()) << ar.Error();
    // A record that leaves bytes unread would shift whatever is read after it.
    EXPECT_EQ(ar.BytesLeft(), 0u);
    ExpectSameAttrib(back, a);
}

// Each version reads exactly the bytes its writer stored and keeps the
// constructor's values for the rest.
TEST(TextAttrib, ReadsOlderVersions) {
    const CTextAttrib full = Sample();
    struct Case {
        uint16_t version;
        bool symbolMode;
        bool arrangement;
        bool selected;
    };
    // The pairs 6 and 7, 21 and 22, 56 and 57 straddle the versions where the symbol mode, the
    // arrangement and the selected flag came in.
    const Case cases[] = {
        {6, false, false, false},
        {7, true, false, false},
        {21, true, false, false},
        {22, true, true, false},
        {56, true, true, false},
        {57, true, true, true},
        {kProgramDocumentVersion, true, true, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = HeadBytes(full);
        if (c.symbolMode)
            AppendInt32(bytes, full.symbolMode);
        if (c.arrangement)
            PutArrangement(bytes, full, c.selected);

        // The record carries no version of its own, so the scope must be in force while the
        // archive reads.
        CDocumentVersionScope scope(c.version);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        CTextAttrib back;
        ar >> back;
        ASSERT_TRUE(ar.IsOk()) << c.version << ": " << ar.Error();
        EXPECT_EQ(ar.BytesLeft(), 0u) << c.version;

        CTextAttrib expected = full;
        const CTextAttrib defaults;
        if (!c.symbolMode)
            expected.symbolMode = defaults.symbolMode;
        if (!c.arrangement) {
            expected.rotateChar = defaults.rotateChar;
            expected.reverseCharOrder = defaults.reverseCharOrder;
            expected.arrangement = defaults.arrangement;
            expected.baseline.clear();
        }
        // Without stored flags the nodes load unselected. For versions with no arrangement the
        // baseline is already empty and the loop does nothing.
        if (!c.selected) {
            for (CBezierNode& n : expected.baseline)
                n.selected = 0;
        }
        // ExpectSameAttrib does not know the version, so the trace adds it to its failures.
        SCOPED_TRACE(c.version);
        ExpectSameAttrib(back, expected);
    }
}

TEST(TextAttrib, ZeroNodesClearTheBaseline) {
    CTextAttrib stored = Sample();
    stored.baseline.clear();
    const std::vector<uint8_t> bytes = Store(stored);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    // Starting with three nodes proves that a count of zero removes old ones.
    CTextAttrib back = Sample();
    ar >> back;
    ASSERT_TRUE(ar.IsOk());
    EXPECT_TRUE(back.baseline.empty());
}

TEST(TextAttrib, NodeCountsBeyondTheBytesFail) {
    const CTextAttrib a = Sample();
    // Four is the smallest count that fails: it needs 4 * 32 = 128 bytes and 96 follow. The
    // largest one times 32 does not fit in 32 bits.
    const int32_t counts[] = {-1, 4, 1000000, 0x7FFFFFFF};
    for (int32_t count : counts) {
        std::vector<uint8_t> bytes = HeadBytes(a);
        // The symbol mode, rotateChar and reverseCharOrder come first, in stored order.
        AppendInt32(bytes, 0);
        AppendInt32(bytes, 1);
        AppendInt32(bytes, 0);
        AppendInt32(bytes, kArrangeCurve);
        AppendInt32(bytes, count);
        // Three nodes' worth of bytes follow, fewer than any count above asks.
        bytes.resize(bytes.size() + 3 * 32);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        CTextAttrib back;
        ar >> back;
        EXPECT_TRUE(ar.IsBad()) << count;
        EXPECT_TRUE(back.baseline.empty()) << count;
    }
}

TEST(TextAttrib, TruncatedRecordsFail) {
    const std::vector<uint8_t> bytes = Store(Sample());
    // Five bytes end inside the text, half the record ends among the nodes, and the last size cuts
    // one byte off the final selected flag.
    for (size_t size : {size_t(0), size_t(5), bytes.size() / 2, bytes.size() - 1}) {
        CMemFile file(bytes.data(), size);
        CArchive ar(&file, CArchive::load);
        CTextAttrib back;
        ar >> back;
        EXPECT_TRUE(ar.IsBad()) << size;
    }
}

TEST(TextAttrib, CopyIsDeepAndExact) {
    CTextAttrib source = Sample();
    CTextAttrib target;
    // Five nodes are more than the source has, so any left over would show.
    target.baseline.assign(5, Node(9, 9, 1, 1));
    target.Copy(source);
    ExpectSameAttrib(target, source);
    ASSERT_EQ(target.baseline.size(), 3u);
    // The copy shares no node storage with its source.
    source.baseline[0].anchor = CFPoint(-100, -100);
    EXPECT_EQ(target.baseline[0].anchor, CFPoint(1, 2));
    // Copying a record onto itself must keep its nodes, which clearing the target first would
    // lose.
    EXPECT_EQ(&target.Copy(target), &target);
    EXPECT_EQ(target.baseline.size(), 3u);
}

TEST(TextAttrib, SidewaysCharacters) {
    struct Case {
        char32_t code;
        int sideways;
    };
    // The last two codes have the low 16 bits of A, so cutting a code to 16 bits would wrongly
    // turn them sideways. Fullwidth A (0xFF21) stays upright although the ASCII one does not.
    const Case cases[] = {
        {U'Z', 1},   {U'#', 1},   {U'*', 1},   {U'=', 1},    {U'}', 1},    {U'0', 1},
        {U'9', 1},   {U'@', 1},   {U'A', 1},   {U'a', 1},    {U'z', 1},    {U' ', 1},
        {U'[', 1},   {U']', 1},   {U'{', 1},   {U'<', 1},    {U'>', 1},    {U'(', 1},
        {U'\'', 1},  {U'!', 0},   {U'/', 0},   {U'^', 0},    {U'~', 0},    {U'"', 0},
        {U'+', 0},   {U'.', 0},   {U'\\', 0},  {U'_', 0},    {U'`', 0},    {U'|', 0},
        {U'?', 0},   {U':', 0},   {U'\n', 0},  {0x7F, 0},    {0xE9, 0},    {0xFF5D, 1},
        {0xFF5B, 1}, {0xFF08, 1}, {0xFF09, 1}, {0xFF3B, 1},  {0xFF3D, 1},  {0x2018, 1},
        {0x201D, 1}, {0x300A, 1}, {0x3011, 1}, {0x3016, 1},  {0x4E2D, 0},  {0x3042, 0},
        {0x30A2, 0}, {0xAC00, 0}, {0xFF01, 0}, {0xFF21, 0},  {0x3001, 0},  {0x3002, 0},
        {0x3014, 0}, {0x3008, 0}, {0x0391, 0}, {0x1F600, 0}, {0x10041, 0}, {0x20041, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSidewaysChar(c.code), c.sideways) << std::hex << uint32_t(c.code);
}

TEST(TextAttrib, FirstTrueTypeFaceProcKeepsTheFirstOutlineFamily) {
    std::string buffer;
    EXPECT_EQ(FirstTrueTypeFaceProc("Bitmap Family", 1, buffer), 1);
    EXPECT_EQ(buffer, "");
    EXPECT_EQ(FirstTrueTypeFaceProc("First", kTrueTypeFontType, buffer), 1);
    EXPECT_EQ(buffer, "First");
    // The callback returns 1 even after a match, so later families still arrive and must not
    // replace the name already held.
    EXPECT_EQ(FirstTrueTypeFaceProc("Second", kTrueTypeFontType, buffer), 1);
    EXPECT_EQ(buffer, "First");
    EXPECT_FALSE(GetFirstTrueTypeFace().empty());
}

TEST(TextAttribFile, MissingFileLeavesTheRecord) {
    CCapturingReportSink sink;
    CTempHome home;
    CTextAttrib a = Sample();
    EXPECT_EQ(LoadDefaultTextAttrib(a), 0);
    ExpectSameAttrib(a, Sample());
    // A missing file is an ordinary case and stays silent, unlike a damaged one.
    EXPECT_TRUE(sink.entries.empty());
}

TEST(TextAttribFile, RoundTripsThroughTheDataFolder) {
    CTempHome home;
    const CTextAttrib a = Sample();
    // The test makes no data folder itself; saving has to cope with that.
    ASSERT_EQ(SaveDefaultTextAttrib(a), 1);
    const std::string path = home.Path() + "/Data/Text_Attrib.dat";
    ASSERT_TRUE(std::filesystem::exists(path));
    // The file is the bare record, with no length prefix.
    EXPECT_EQ(ReadFileBytes(path), Store(a));
    CTextAttrib back;
    EXPECT_EQ(LoadDefaultTextAttrib(back), 1);
    ExpectSameAttrib(back, a);
}

TEST(TextAttribFile, DamagedFileIsReportedAndChangesNothing) {
    CCapturingReportSink sink;
    CTempHome home;
    std::vector<uint8_t> bytes = Store(Sample());
    // The cut falls in the last node, after all other fields. Loading straight into the caller's
    // record would therefore leave the sample's text behind.
    bytes.resize(bytes.size() - 7);
    std::filesystem::create_directories(home.Path() + "/Data");
    WriteFileBytes(home.Path() + "/Data/Text_Attrib.dat", bytes);
    CTextAttrib a;
    EXPECT_EQ(LoadDefaultTextAttrib(a), 0);
    ExpectSameAttrib(a, CTextAttrib());
    // The next line indexes the first entry, so an empty list must stop the test here.
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].detail.find("Text_Attrib.dat"), std::string::npos);
}

TEST(TextAttribFile, UnwritableFolderFails) {
    CCapturingReportSink sink;
    CTempHome home;
    // A file where the data folder should be.
    WriteFileBytes(home.Path() + "/Data", {1});
    EXPECT_EQ(SaveDefaultTextAttrib(CTextAttrib()), 0);
    // A failed save is reported once as well as returning 0.
    EXPECT_EQ(sink.entries.size(), 1u);
}

} // namespace
