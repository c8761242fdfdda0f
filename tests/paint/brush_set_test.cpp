/*
 * Checks how brush sets are stored and read back, through files in a temporary home and through
 * in-memory archives. The tests build a small list, serialise it with WriteBrushSet, and then load
 * those bytes whole, cut or patched. A list that was read only in part carries a partial mark, and
 * SaveBrushSet refuses such a list so the file's remaining data is not lost. Tests that touch
 * files declare a CTempHome before asking for a path.
 */
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "paint/brush_set.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Gives sizes 10, 30 and 50, styles 0 to 2 and blues 0x00, 0x40 and 0x80, so a mixed-up order or
// field shows. The names are all seven characters long, which keeps the three records equally
// long; the damage test relies on that to find the second one.
CBrushList ThreeBrushes() {
    CBrushList list;
    for (int i = 0; i < 3; ++i) {
        CPaintBrush brush;
        brush.name = "Brush_" + std::to_string(i + 1);
        brush.size = float(10 + i * 20);
        brush.style = i;
        brush.paint.SetSolidColour(0xFF000000u | uint32_t(i * 0x40));
        list.push_back(brush);
    }
    return list;
}

// The data folder of a fresh temporary home, made for hand-written files.
std::string MakeDataDir() {
    const std::string dir = GetBrushSetPath("");
    std::filesystem::create_directories(dir);
    return dir;
}

// Yields the bytes a set file should hold, without touching the disk, so tests can compare files
// with it or damage a copy.
std::vector<uint8_t> SetBytes(const CBrushList& list) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    WriteBrushSet(ar, list);
    return file.Detach();
}

TEST(BrushSet, RoundTripsThroughItsFile) {
    CTempHome home;
    const CBrushList written = ThreeBrushes();
    const std::string path = GetBrushSetPath("BrushTest.Sys");
    ASSERT_EQ(SaveBrushSet(written, path), BrushSetResult::Ok);
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 3); // int32 count first, no header
    EXPECT_EQ(bytes, SetBytes(written));

    CBrushList read;
    // Seven brushes are already in the list, so a load that appended or only overwrote the front
    // would not end with three.
    read.resize(7);
    ASSERT_EQ(LoadBrushSet(read, path), BrushSetResult::Ok);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[2].name, "Brush_3");
    EXPECT_EQ(read[1].size, 30.0f);
    EXPECT_FALSE(read.IsPartial());
    // Writing the loaded list again and comparing bytes covers every stored field, beyond the few
    // checked by hand above.
    EXPECT_EQ(SetBytes(read), bytes);
}

TEST(BrushSet, CountZeroEmptiesTheList) {
    CTempHome home;
    MakeDataDir();
    const std::string path = GetBrushSetPath("Empty.Sys");
    // Four zero bytes are an int32 count of 0, a valid empty set. Unlike a missing file, it must
    // clear the three brushes already in the list.
    WriteFileBytes(path, {0, 0, 0, 0});
    CBrushList list = ThreeBrushes();
    EXPECT_EQ(LoadBrushSet(list, path), BrushSetResult::Ok);
    EXPECT_TRUE(list.empty());
}

TEST(BrushSet, MissingFileLeavesTheListAlone) {
    CTempHome home;
    CBrushList list = ThreeBrushes();
    EXPECT_EQ(LoadBrushSet(list, GetBrushSetPath("Nowhere.Sys")), BrushSetResult::Missing);
    EXPECT_EQ(list.size(), 3u);
}

TEST(BrushSet, DamagedFilesKeepTheBrushesReadBeforeAndAreNeverWrittenBack) {
    CTempHome home;
    MakeDataDir();
    const std::vector<uint8_t> good = SetBytes(ThreeBrushes());
    // Takes off the 4-byte count and divides by three, which is right only while all records have
    // the same length.
    const size_t recordSize = (good.size() - 4) / 3;
    // The kept number is how many whole records come before the damage. Losing the last 10 bytes
    // spoils only the third record, so 2 remain; a bad count leaves 0, since no record can be read
    // without it.
    const struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t kept;
    } cases[] = {
        {"cut in the third record", {good.begin(), good.end() - 10}, 2},
        {"cut in the count", {good.begin(), good.begin() + 2}, 0},
        {"count far above the bytes", {0xFF, 0xFF, 0xFF, 0x0F}, 0},
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, 0},
    };
    // A second record whose curve claims 300 points.
    std::vector<uint8_t> bad = good;
    // Skips the count and the whole first record, then goes 28 bytes into the second. The
    // assertion below confirms that the byte there holds the expected 2 before it is patched, so a
    // changed record layout stops the test here.
    const size_t countOffset = 4 + recordSize + 28;
    ASSERT_EQ(bad[countOffset], 2);
    // Low byte first, 0x2C and 0x01 make 0x012C, which is 300.
    bad[countOffset] = 0x2C;
    bad[countOffset + 1] = 0x01;
    auto check = [&](const char* what, const std::vector<uint8_t>& bytes, size_t expectKept) {
        const std::string path = GetBrushSetPath("Damaged.Sys");
        WriteFileBytes(path, bytes);
        // A new sink for each case, in scope before the load, so the single report expected below
        // belongs to this case alone.
        CCapturingReportSink sink;
        CBrushList list;
        EXPECT_EQ(LoadBrushSet(list, path), BrushSetResult::Damaged) << what;
        EXPECT_EQ(list.size(), expectKept) << what;
        EXPECT_TRUE(list.IsPartial()) << what;
        ASSERT_EQ(sink.entries.size(), 1u) << what;
        EXPECT_NE(sink.entries[0].detail.find("Damaged.Sys"), std::string::npos) << what;
        // Saving the partial list to its own path must be refused, and the next check proves that
        // the damaged file was not touched on the way.
        EXPECT_EQ(SaveBrushSet(list, path), BrushSetResult::Refused) << what;
        EXPECT_EQ(ReadFileBytes(path), bytes) << what;
    };
    for (const Case& c : cases)
        check(c.what, c.bytes, c.kept);
    check("curve count 300", bad, 1);
}

TEST(BrushSet, ACountTheBytesCannotHoldIsRefusedBeforeAnyRecordIsRead) {
    // 64 records in 1024 bytes: 16 bytes a record, far less than the
    // smallest brush record.
    std::vector<uint8_t> bytes = {64, 0, 0, 0};
    // The count takes 4 bytes, so exactly 1024 are left for records, the number the error text
    // must give.
    bytes.resize(4 + 1024, 0);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CBrushList list;
    EXPECT_FALSE(ReadBrushSet(ar, list));
    EXPECT_TRUE(list.empty());
    EXPECT_NE(ar.Error().find("brush set: count 64"), std::string::npos) << ar.Error();
    EXPECT_NE(ar.Error().find("exceeds the 1024 bytes left"), std::string::npos) << ar.Error();
}

TEST(BrushSet, TheSmallestRecordsStillRead) {
    // Every variable part at its least: no curve points, no names or paths.
    CBrushList list;
    // The other side of the count check: its minimum size per record must not be larger than the
    // smallest record that can really be written, or this valid set would be refused.
    list.resize(2);
    for (CPaintBrush& brush : list) {
        brush.transparencyCount = 0;
        brush.alphaSensitivity.count = 0;
        brush.sizeSensitivity.count = 0;
        brush.name.clear();
    }
    const std::vector<uint8_t> bytes = SetBytes(list);
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    CBrushList read;
    EXPECT_TRUE(ReadBrushSet(ar, read)) << ar.Error();
    EXPECT_EQ(read.size(), 2u);
}

// A brush set read in the middle of an older document reads in the
// program's layout and leaves the document's version in force after it.
TEST(BrushSet, ReadingInsideAnOlderDocumentLeavesItsVersion) {
    // Serialised before the version scope opens, so the bytes are in the program's own layout and
    // not that of version 38.
    const std::vector<uint8_t> bytes = SetBytes(ThreeBrushes());
    const CDocumentVersionScope document(38);
    {
        // The inner block ends the archive and file before the version is checked, so the check
        // also covers anything their destructors do.
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        CBrushList read;
        ASSERT_TRUE(ReadBrushSet(ar, read)) << ar.Error();
        EXPECT_EQ(read.size(), 3u);
    }
    EXPECT_EQ(GetDocumentVersion(), 38);
}

} // namespace
