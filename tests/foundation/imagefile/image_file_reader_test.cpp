// The image file reader's kinds, types and picture folders.
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/data_files.h"
#include "foundation/io/string_array.h"
#include "image_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Checks how a path becomes a picture: first the type number its ending gives, then opening,
// measuring, saving and failing through the reader, and last the search for files whose stored
// path no longer exists. Reader tests mostly save a small picture and open it again, so writing
// and reading are checked against each other. The search tests work in a temporary home that
// stands for the program folder. Project folder, settings switch and unread count outlive a single
// call, so the test that changes them puts them back.
TEST(ImageTypeFromExtension, NamesTheKnownTypes) {
    const struct {
        const char* path;
        int type;
    } cases[] = {{"a.avi", 0},      {"a.gif", 1},          {"a.tga", 2}, {"a.bmp", 3},
                 {"x.JPG", 4},      {"a.pcx", 5},          {"a.ico", 6}, {"a.emf", 7},
                 {"a.WMF", 7},      {"a.png", 8},          {"a.tif", 9}, {"pic.WBMP", 10},
                 {"pic.wbmp", 10},  {"a.psd", 11},         {".png", 8},  {"x.jpeg", -1},
                 {"a.tiff", -1},    {"apng", -1},          {"png", -1},  {"", -1},
                 {"dir.png/x", -1}, {"/a/b.c/pic.Tga", 2}, {"wbmp", 10}, {"a.txt", -1}};
    // Case is ignored and the ending must match in full: "a.tiff" and "x.jpeg" give -1 although
    // "a.tif" and "x.JPG" are known. A dot is required for "png" but not for "wbmp", which gives
    // 10 on its own. A dot in a folder name does not count, as "dir.png/x" shows.
    for (const auto& c : cases)
        EXPECT_EQ(ImageTypeFromExtension(c.path), c.type) << c.path;
}

// PNG has no kind of its own and is reported as kOther, so a caller cannot tell it by GetKind.
TEST(ImageFileReader, KindFollowsTheExtension) {
    CTempFolder folder;
    const CArgbImage picture = MakePicture(3, 2, true);
    const struct {
        const char* name;
        CImageFileReader::Kind kind;
    } cases[] = {{"a.tga", CImageFileReader::kTga},
                 {"a.BMP", CImageFileReader::kBmp},
                 {"a.png", CImageFileReader::kOther},
                 {"a.jpg", CImageFileReader::kJpg}};
    for (const auto& c : cases) {
        CImageFileReader reader;
        ASSERT_EQ(reader.Save(folder.File(c.name), 0, 0, 3, 2, picture.Pixels(), 0), 1);
        ASSERT_EQ(reader.Open(folder.File(c.name)), 1) << reader.GetError();
        EXPECT_EQ(reader.GetKind(), c.kind) << c.name;
    }
    // Save does not write GIF, so the bytes come from the test encoder.
    WriteFileBytes(folder.File("a.GIF"), EncodeGifForTest(MakePalettePicture(3, 2)));
    CImageFileReader gif;
    ASSERT_EQ(gif.Open(folder.File("a.GIF")), 1);
    EXPECT_EQ(gif.GetKind(), CImageFileReader::kGif);
}

TEST(ImageFileReader, NothingOpenGivesNoInfoAndNoPixels) {
    CImageFileReader reader;
    int x = 7, y = 7, w = 7, h = 7;
    EXPECT_EQ(reader.GetKind(), CImageFileReader::kUnopened);
    EXPECT_EQ(reader.GetInfo(x, y, w, h), 0);
    uint32_t pixel = 0;
    EXPECT_EQ(reader.ReadPixels(&pixel, 1, 1), 0);

    CTempFolder folder;
    // A failed Open leaves the reader as it was when new, without info or pixels, but with an
    // error that names the file.
    EXPECT_EQ(reader.Open(folder.File("missing.png")), 0);
    EXPECT_EQ(reader.GetInfo(x, y, w, h), 0);
    EXPECT_EQ(reader.ReadPixels(&pixel, 1, 1), 0);
    EXPECT_NE(reader.GetError().find("missing.png"), std::string::npos);
}

TEST(ImageFileReader, TgaOriginComesFromTheHeader) {
    CTempFolder folder;
    const std::string path = folder.File("o.tga");
    const CArgbImage picture = MakePicture(2, 2, true);
    CImageFileReader writer;
    // Two different non-zero values, so a lost or swapped origin would show.
    ASSERT_EQ(writer.Save(path, 12, 34, 2, 2, picture.Pixels(), 0), 1);
    CImageFileReader reader;
    int x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(reader.Open(path) && reader.GetInfo(x, y, w, h));
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
}

TEST(ImageFileReader, SaveWritesOnlyItsFourFormats) {
    CTempFolder folder;
    const CArgbImage picture = MakePicture(2, 2, true);
    // "a.jpeg" is refused although "a.jpg" can be saved, and a name without an extension is
    // refused too. The refusal must come before the file is created, since not even an empty one
    // may be left.
    for (const char* name : {"a.gif", "a.tif", "a.pcx", "a.ico", "a.psd", "a.jpeg", "a"}) {
        CImageFileReader writer;
        EXPECT_EQ(writer.Save(folder.File(name), 0, 0, 2, 2, picture.Pixels(), 0), 0) << name;
        EXPECT_FALSE(fs::exists(folder.File(name))) << name;
    }
}

TEST(ImageFileReader, JpegQualityIsPassedOn) {
    CTempFolder folder;
    const CArgbImage picture = MakePicture(64, 64, false);
    CImageFileReader low, high;
    low.SetQuality(10);
    high.SetQuality(95);
    ASSERT_EQ(low.Save(folder.File("low.jpg"), 0, 0, 64, 64, picture.Pixels(), 0), 1);
    ASSERT_EQ(high.Save(folder.File("high.jpg"), 0, 0, 64, 64, picture.Pixels(), 0), 1);
    // Asks for less than half the size, so a quality that was ignored, giving equal files, fails
    // clearly.
    EXPECT_LT(fs::file_size(folder.File("low.jpg")) * 2, fs::file_size(folder.File("high.jpg")));
}

TEST(ImageFileReader, UnservedFormatsFailWithTheirReason) {
    CTempFolder folder;
    // The extension picks the reader, not the content: b.psd holds the start of a GIF and is
    // refused for lacking the 8BPS signature. a.psd has that signature but ends after 6 of the 26
    // header bytes. WMF and EMF have a type number, 7, yet cannot be opened.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"a.wmf", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, "not supported"},
        {"a.emf", {1, 0, 0, 0}, "not supported"},
        {"a.psd", {'8', 'B', 'P', 'S', 0, 1}, "26-byte header"},
        {"b.psd", {'G', 'I', 'F'}, "8BPS"},
        {"a.xyz", {1, 2, 3}, "extension \"xyz\""},
    };
    for (const auto& c : cases) {
        WriteFileBytes(folder.File(c.name), c.bytes);
        CImageFileReader reader;
        EXPECT_EQ(reader.Open(folder.File(c.name)), 0) << c.name;
        EXPECT_NE(reader.GetError().find(c.reason), std::string::npos) << reader.GetError();
        // Created after Open, so the single entry expected below comes from ReportReadFailure. Its
        // text is fixed, and the reason travels in the detail.
        CCapturingReportSink sink;
        reader.ReportReadFailure();
        ASSERT_EQ(sink.entries.size(), 1u);
        EXPECT_EQ(sink.entries[0].text, "could not read!");
        EXPECT_EQ(sink.entries[0].detail, reader.GetError());
    }
}

TEST(StringArray, StoresACountAndStringRecords) {
    CStringArray list;
    list.items = {"ab", "c"};
    CMemFile file;
    CArchive store(&file, CArchive::store);
    list.Serialize(store);
    // The count takes two bytes, low byte first, then each string is one length byte and its
    // characters: 2 0, then 2 a b, then 1 c.
    EXPECT_EQ(file.Bytes(), (std::vector<uint8_t>{2, 0, 2, 'a', 'b', 1, 'c'}));

    // Writing left the position at the end, so loading has to start over from the first byte.
    file.Seek(0);
    CArchive load(&file, CArchive::load);
    CStringArray read;
    read.Serialize(load);
    EXPECT_TRUE(load.IsOk());
    EXPECT_EQ(read.items, list.items);

    // A count larger than the bytes that follow is refused before allocating.
    CMemFile damaged(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 'x'});
    CArchive bad(&damaged, CArchive::load);
    CStringArray untouched;
    // Filled beforehand to show that a refused load leaves the old items alone; the failure is
    // seen on the archive, as Serialize returns nothing here.
    untouched.items = {"kept"};
    untouched.Serialize(bad);
    EXPECT_TRUE(bad.IsBad());
    EXPECT_EQ(untouched.items, std::vector<std::string>{"kept"});
}

// Gives the searches a home with a Material folder and two folders outside it. Image and Mask are
// left out on purpose of the checks that a search does not create them.
class PictureFolders : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_home.Path() + "/Material");
        fs::create_directories(m_elsewhere.Path() + "/one");
        fs::create_directories(m_elsewhere.Path() + "/two");
    }
    // The searches look for the file's presence, not its content, so one byte will do. The folder
    // must exist already.
    std::string Touch(const std::string& path) {
        WriteFileBytes(path, {1});
        return path;
    }
    // Stores the list where ResolveImagePath reads it. The key has to keep this exact spelling, or
    // the search would not find the list.
    void SetImageFolders(const std::vector<std::string>& folders) {
        CStringArray list;
        list.items = folders;
        ASSERT_TRUE(SaveDataObject("IAMGE_PATH", list));
    }

    CTempHome m_home;
    CTempFolder m_elsewhere;
};

TEST_F(PictureFolders, ResourcePathFallsBackToTheProgramFolder) {
    const std::string inMaterial = m_home.Path() + "/Material/tex.bmp";
    // Asked before the file is made, so the hits that follow are known to come from it.
    EXPECT_EQ(ResolveResourcePath("/nowhere/tex.bmp", "\\Material\\"), "");
    Touch(inMaterial);
    EXPECT_EQ(ResolveResourcePath("/nowhere/tex.bmp", "\\Material\\"), inMaterial);
    // The name is what follows the last slash of either kind, so a Windows path finds its file
    // here as well. The folder argument may use either kind too.
    EXPECT_EQ(ResolveResourcePath("C:\\old\\tex.bmp", "/Material/"), inMaterial);
    EXPECT_EQ(ResolveResourcePath("tex.bmp", "\\Material\\"), inMaterial);
    const std::string existing = Touch(m_elsewhere.File("one/own.bmp"));
    // A path that exists is returned unchanged, without a look in the program folder.
    EXPECT_EQ(ResolveResourcePath(existing, "\\Material\\"), existing);
    // A bare name without an extension, or no name, finds nothing.
    Touch(m_home.Path() + "/Material/noext");
    EXPECT_EQ(ResolveResourcePath("noext", "\\Material\\"), "");
    EXPECT_EQ(ResolveResourcePath("", "\\Material\\"), "");
    // Looking never makes the folder: a refused project leaves none behind.
    EXPECT_EQ(ResolveResourcePath("/nowhere/m.png", "\\Mask\\"), "");
    EXPECT_FALSE(fs::exists(m_home.Path() + "/Mask"));
}

TEST_F(PictureFolders, ImagePathSearchesTheListedFoldersInOrder) {
    const std::string one = m_elsewhere.File("one/");
    const std::string two = m_elsewhere.File("two");
    // One folder is listed with a closing slash and one without; both forms must work.
    SetImageFolders({one, two});
    const std::string inTwo = Touch(m_elsewhere.File("two/p.png"));
    EXPECT_EQ(ResolveImagePath("/gone/p.png"), inTwo);
    EXPECT_EQ(ResolveImagePath("D:\\gone\\p.png"), inTwo);
    // Now both folders hold p.png and the answer moves from two to one, because the first listed
    // folder wins.
    const std::string inOne = Touch(m_elsewhere.File("one/p.png"));
    EXPECT_EQ(ResolveImagePath("/gone/p.png"), inOne);
    EXPECT_EQ(ResolveImagePath("p.png"), inOne);
    // The path exists, so it is kept even though the earlier folder has a file of the same name.
    EXPECT_EQ(ResolveImagePath(inTwo), inTwo);
}

TEST_F(PictureFolders, ImagePathEndsInTheProgramsImageFolder) {
    // An empty list leaves the program's Image folder as the one place to look.
    SetImageFolders({});
    EXPECT_EQ(ResolveImagePath("/gone/q.png"), "");
    EXPECT_FALSE(fs::exists(m_home.Path() + "/Image"));
    fs::create_directories(m_home.Path() + "/Image");
    const std::string inImage = Touch(m_home.Path() + "/Image/q.png");
    EXPECT_EQ(ResolveImagePath("/gone/q.png"), inImage);
    // A bare name is looked for in the listed folders only.
    EXPECT_EQ(ResolveImagePath("q.png"), "");
    EXPECT_EQ(ResolveImagePath(""), "");
}

// Both copies of s.png exist throughout, so the answer depends on the two settings alone. With
// both sources available the project folder wins; with neither, nothing is found.
TEST_F(PictureFolders, TheProjectFolderComesFirstAndTheSettingsListOnlyWhileRead) {
    const std::string listed = m_elsewhere.File("one/");
    SetImageFolders({listed});
    const std::string inListed = Touch(m_elsewhere.File("one/s.png"));
    const std::string beside = Touch(m_elsewhere.File("two/s.png"));
    struct Case {
        std::string projectFolder;
        bool settingsRead;
        std::string found;
    };
    const Case cases[] = {
        {"", true, inListed},
        {m_elsewhere.File("two"), true, beside},
        {"", false, ""},
        {m_elsewhere.File("two"), false, beside},
    };
    for (const Case& c : cases) {
        SetProjectFolder(c.projectFolder);
        SetUserDataFilesEnabled(c.settingsRead);
        // Starts the count afresh for each case, so the expected value is 0 or 1 and does not add
        // up over the rows.
        ResetUnreadPictureCount();
        EXPECT_EQ(ResolveImagePath("/gone/s.png"), c.found) << c.projectFolder;
        // A picture named but not found is counted.
        EXPECT_EQ(GetUnreadPictureCount(), c.found.empty() ? 1 : 0) << c.projectFolder;
    }
    // These settings would otherwise carry over into later tests of the process, which rely on the
    // stored folder list being read.
    SetProjectFolder("");
    SetUserDataFilesEnabled(true);
    ResetUnreadPictureCount();
    // An empty path names no picture, so finding nothing is not counted as a miss.
    EXPECT_EQ(ResolveImagePath(""), "");
    EXPECT_EQ(GetUnreadPictureCount(), 0);
}

// Unlike the test with an empty list, this one stores no list at all; the search must go on to the
// Image folder just the same.
TEST_F(PictureFolders, MissingImageFolderListSearchesOnlyTheImageFolder) {
    // The comma operator creates the folder before Touch writes into it.
    const std::string inImage =
        Touch((fs::create_directories(m_home.Path() + "/Image"), m_home.Path() + "/Image/r.png"));
    EXPECT_EQ(ResolveImagePath("/gone/r.png"), inImage);
}

} // namespace
