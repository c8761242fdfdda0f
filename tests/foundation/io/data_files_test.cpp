/*
 * Checks where program and data files are looked up, how blocks, records and objects are saved and
 * loaded, and which font families are listed. The file tests run against a temporary home folder,
 * and the expected paths are built from its Path(). Blocks are written through the public save
 * calls, then read back either through the matching load call or as raw bytes to pin the format.
 * Damaged files are written byte by byte, because a save would not produce them.
 */
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/text/font_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The data folder path ends in a slash and the home path does not, so a file name is appended to
// it directly. The space in "Scene Form" is kept.
TEST(DataFiles, FoldersFollowQuorvaneHome) {
    CTempHome home;
    EXPECT_EQ(GetExeDir(), home.Path());
    EXPECT_EQ(GetDataDir(), home.Path() + "/Data/");
    EXPECT_EQ(GetDataFilePath("Scene Form"), home.Path() + "/Data/Scene Form.dat");
}

// Read-only resources come from QUORVANE_HOME first and, where it lacks
// them, from the source tree's data folder (this build's install); a
// resource no folder holds is named where the install would hold it.
TEST(DataFiles, ResourcesTheHomeLacksComeFromTheInstall) {
    CTempHome home;
    const std::vector<std::string> dirs = GetProgramDirs();
    ASSERT_EQ(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], home.Path());
    const std::string installed = dirs[1];
    // Without this check the help page cases below could pass by accident, since a resource found
    // nowhere is also named under the install.
    ASSERT_TRUE(std::filesystem::is_regular_file(installed + "/Help/Quorvane.html")) << installed;

    struct Case {
        const char* relative;
        std::string expected;
    };
    // Help now exists in both places but holds just Own.html in the home. The lookup therefore has
    // to go by the whole relative path: the folder itself resolves to the home, while
    // Help/Quorvane.html still comes from the install.
    std::filesystem::create_directories(home.Path() + "/Help");
    WriteFileBytes(home.Path() + "/Help/Own.html", {'x'});
    const Case cases[] = {
        {"Sample", installed + "/Sample"},
        {"Help/Quorvane.html", installed + "/Help/Quorvane.html"},
        {"/Help/Quorvane.html", installed + "/Help/Quorvane.html"},
        {"Help/Own.html", home.Path() + "/Help/Own.html"},
        {"Help", home.Path() + "/Help"},
        {"Texture/None.dat", installed + "/Texture/None.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(FindProgramPath(c.relative), c.expected);
    }
    // The install's copy is only read: nothing is made in the home.
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/Sample"));
}

TEST(DataFiles, SaveCreatesFolderAndRoundTrips) {
    CTempHome home;
    ASSERT_FALSE(std::filesystem::exists(home.Path() + "/Data"));
    const std::vector<uint8_t> block = {1, 2, 3, 4, 5};
    ASSERT_TRUE(SaveDataFile("Some Block", block));
    EXPECT_TRUE(std::filesystem::is_directory(home.Path() + "/Data"));
    const std::vector<uint8_t> file = ReadFileBytes(home.Path() + "/Data/Some Block.dat");
    // The block follows its length, stored as four bytes with the lowest first: 5 bytes of data
    // make a file of 9.
    EXPECT_EQ(file, (std::vector<uint8_t>{5, 0, 0, 0, 1, 2, 3, 4, 5}));
    std::vector<uint8_t> back;
    ASSERT_TRUE(LoadDataFile("Some Block", back));
    EXPECT_EQ(back, block);
}

TEST(DataFiles, EmptyBlock) {
    CTempHome home;
    ASSERT_TRUE(SaveDataFile("Empty", nullptr, 0));
    EXPECT_EQ(ReadFileBytes(home.Path() + "/Data/Empty.dat").size(), 4u);
    // The stale 9 shows that loading an empty block clears the vector instead of leaving it as it
    // was.
    std::vector<uint8_t> back = {9};
    ASSERT_TRUE(LoadDataFile("Empty", back));
    EXPECT_TRUE(back.empty());
}

TEST(DataFiles, DamagedFilesCountAsMissing) {
    CTempHome home;
    std::filesystem::create_directories(home.Path() + "/Data");
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The first four bytes are read as a signed length. They give -1, then 2147483647 with two
    // bytes behind it, then 10 with three bytes behind it; the last file is too short to hold a
    // length.
    const Case cases[] = {
        {"negative", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}},
        {"huge", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
        {"truncated", {10, 0, 0, 0, 1, 2, 3}},
        {"no length", {1, 0}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(home.Path() + "/Data/" + c.name + ".dat", c.bytes);
        // The 42 must survive, so a failed load may not clear or partly fill the caller's buffer.
        std::vector<uint8_t> back = {42};
        EXPECT_FALSE(LoadDataFile(c.name, back)) << c.name;
        EXPECT_EQ(back, std::vector<uint8_t>{42}) << c.name;
    }
    std::vector<uint8_t> none;
    EXPECT_FALSE(LoadDataFile("missing", none));
}

TEST(DataFiles, RecordOfWrongLengthKeepsDefaults) {
    CTempHome home;
    const int32_t stored[3] = {7, 8, 9};
    ASSERT_TRUE(SaveDataFile("Record", stored, sizeof stored));
    // The file holds 12 bytes and this record takes 8. Copying the part that fits would turn
    // record[0] into 7.
    int32_t record[2] = {1, 2};
    EXPECT_FALSE(LoadDataRecord("Record", record, sizeof record));
    EXPECT_EQ(record[0], 1);
    int32_t exact[3] = {0, 0, 0};
    EXPECT_TRUE(LoadDataRecord("Record", exact, sizeof exact));
    EXPECT_EQ(exact[2], 9);
}

TEST(DataFiles, UnwritableFolderReportsSystemError) {
    CCapturingReportSink sink;
    CTempHome home;
    // A file where the data folder should be makes the folder impossible.
    WriteFileBytes(home.Path() + "/Data", {1});
    EXPECT_FALSE(SaveDataFile("Block", std::vector<uint8_t>{1}));
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].kind, ReportKind::Information);
    EXPECT_FALSE(sink.entries[0].text.empty());
}

TEST(DataFiles, NamesCannotLeaveTheFolder) {
    CCapturingReportSink sink;
    CTempHome home;
    // Appended to the data folder, this name would resolve to escape.dat in the home itself, which
    // is the path checked next.
    EXPECT_FALSE(SaveDataFile("../escape", std::vector<uint8_t>{1}));
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "/escape.dat"));
}

class CPairRecord : public CObject {
public:
    int32_t a = 0;
    std::string text;
    // Loading must read the fields in the order storing wrote them.
    void Serialize(CArchive& ar) override {
        if (ar.IsStoring())
            ar << a << text;
        else
            ar >> a >> text;
    }
};

TEST(DataFiles, ObjectFiles) {
    CTempHome home;
    CPairRecord out;
    out.a = 17;
    out.text = "brush";
    ASSERT_TRUE(SaveDataObject("Pair", out));
    CPairRecord in;
    ASSERT_TRUE(LoadDataObject("Pair", in));
    EXPECT_EQ(in.a, 17);
    EXPECT_EQ(in.text, "brush");
    CPairRecord missing;
    EXPECT_FALSE(LoadDataObject("Nothing", missing));
}

TEST(Fonts, ListsScalableFamiliesOnce) {
    std::vector<std::string> families;
    EnumTrueTypeFamilies(families);
    ASSERT_FALSE(families.empty());
    // Sorting a copy brings duplicates side by side, where adjacent_find can see them.
    std::vector<std::string> sorted = families;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Passes where the machine has at least one family whose name starts with DejaVu or
    // Liberation.
    EXPECT_NE(std::find_if(families.begin(), families.end(),
                           [](const std::string& f) {
                               return f.find("DejaVu") == 0 || f.find("Liberation") == 0;
                           }),
              families.end());
}

} // namespace
