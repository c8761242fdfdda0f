#include "file_size_limit.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "quorvane/version.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> StoreString(const std::string& s) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << s;
    EXPECT_TRUE(ar.IsOk());
    return file.Detach();
}

TEST(Archive, StringLengthPrefixBoundaries) {
    struct Case {
        size_t length;
        std::vector<uint8_t> prefix;
    };
    const Case cases[] = {
        {0, {0}},
        {254, {254}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        const std::string s(c.length, 'q');
        const std::vector<uint8_t> bytes = StoreString(s);
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
        EXPECT_EQ(bytes.size(), CArchive::StringRecordSize(c.length));
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        std::string back;
        ar >> back;
        EXPECT_TRUE(ar.IsOk());
        EXPECT_EQ(back, s) << c.length;
        EXPECT_EQ(ar.BytesLeft(), 0u);
    }
}

TEST(Archive, NumbersAreLittleEndian) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    ar << int32_t(0x01020304) << uint16_t(0xA0B0) << 1.0f;
    const std::vector<uint8_t> expected = {4, 3, 2, 1, 0xB0, 0xA0, 0, 0, 0x80, 0x3F};
    EXPECT_EQ(file.Bytes(), expected);
}

TEST(Archive, StickyErrorOnTruncatedData) {
    const std::vector<uint8_t> bytes = {1, 0, 0, 0, 2, 0};
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    int32_t a = -1, b = -1, c = -1;
    ar >> a >> b >> c;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0); // only two bytes were left: the failed read gives zero
    EXPECT_EQ(c, 0); // after the failure reads give zeros
    EXPECT_TRUE(ar.IsBad());
    EXPECT_FALSE(ar.Error().empty());
}

TEST(Archive, StringLongerThanDataFailsWithoutAllocating) {
    // Claims a 4 GB string in a 7-byte stream.
    const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    std::string s = "old";
    ar >> s;
    EXPECT_TRUE(ar.IsBad());
    EXPECT_TRUE(s.empty());
}

TEST(Archive, StringsBeyondTheirBoundFailBeforeTheirBytesAreRead) {
    // A string record of n bytes, all of them present.
    const auto record = [](uint32_t n) {
        std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF};
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(uint8_t(n >> shift));
        bytes.resize(bytes.size() + n, 'a');
        return bytes;
    };
    struct Case {
        uint32_t length;
        size_t bound;      // 0: the general bound of every string
        const char* error; // empty: reads
    };
    const Case cases[] = {
        {4096, 4096, ""},
        {4097, 4096, "path length 4097 exceeds 4096 bytes"},
        {uint32_t(CArchive::kMaxStringBytes) + 1, 0, "string length 16777217 exceeds"},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = record(c.length);
        CMemFile in(bytes);
        CArchive ar(&in, CArchive::load);
        std::string s = "old";
        if (c.bound)
            ar.ReadString(s, c.bound, "path");
        else
            ar >> s;
        if (*c.error == '\0') {
            EXPECT_TRUE(ar.IsOk()) << ar.Error();
            EXPECT_EQ(s.size(), c.length);
            continue;
        }
        EXPECT_TRUE(ar.IsBad());
        EXPECT_TRUE(s.empty());
        EXPECT_NE(ar.Error().find(c.error), std::string::npos) << ar.Error();
    }
}

TEST(DiskFile, APipeIsRefusedWithoutWaitingForAWriter) {
    const std::string path = testing::TempDir() + "/archive_test_pipe";
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    CDiskFile f;
    EXPECT_FALSE(f.Open(path, CDiskFile::Mode::Read));
    std::remove(path.c_str());
}

TEST(Archive, CheckCountRejectsNegativeAndOversized) {
    const std::vector<uint8_t> bytes(40, 0);
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    EXPECT_TRUE(ar.CheckCount(10, 4, "ints"));
    EXPECT_FALSE(ar.CheckCount(11, 4, "ints"));
    EXPECT_TRUE(ar.IsBad());
    CMemFile in2(bytes);
    CArchive ar2(&in2, CArchive::load);
    EXPECT_FALSE(ar2.CheckCount(-1, 4, "ints"));
    CMemFile in3(bytes);
    CArchive ar3(&in3, CArchive::load);
    EXPECT_FALSE(ar3.CheckCount(INT64_MAX, 8, "huge"));
}

TEST(Archive, LegacyTextIsConvertedToUtf8) {
    const std::vector<uint8_t> bytes = {4, 'c', 0xE9, 0x80, 'x'};
    CMemFile in(bytes);
    CArchive ar(&in, CArchive::load);
    std::string s;
    ar >> s;
    EXPECT_EQ(s, "c\xC3\xA9\xE2\x82\xAC"
                 "x"); // c, e-acute, euro sign, x
    // Valid UTF-8 passes unchanged.
    EXPECT_EQ(TextToUtf8("\xE2\x82\xAC"), "\xE2\x82\xAC");
    EXPECT_FALSE(IsValidUtf8("\xC0\x80"));     // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80")); // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));     // cut short
}

TEST(DocumentVersion, HeaderAndScope) {
    EXPECT_EQ(GetDocumentVersion(), 62);
    const CDocVersionHeader h = GetProgramVersionHeader();
    EXPECT_EQ(h.productVersionMS, 1u);
    EXPECT_EQ(h.productVersionLS, 0x003E0000u);
    EXPECT_EQ(h.fileDateMS, 0u);
    EXPECT_EQ(h.fileDateLS, 0u);
    EXPECT_EQ(h.structVersion, 0x00010000u);
    {
        CDocumentVersionScope scope(40);
        EXPECT_EQ(GetDocumentVersion(), 40);
    }
    EXPECT_EQ(GetDocumentVersion(), 62);
    CFixedFileInfo info;
    ASSERT_TRUE(GetExeVersionInfo(info));
    EXPECT_EQ(info.signature, 0xFEEF04BDu);
    EXPECT_EQ(info.productVersionMS, uint32_t(kQuorvaneVersionMajor) << 16 | kQuorvaneVersionMinor);
    EXPECT_EQ(info.productVersionLS, uint32_t(kQuorvaneVersionPatch) << 16 | kQuorvaneVersionTweak);
}

TEST(DiskFile, AtomicWriteKeepsOldFileOnAbandon) {
    const std::string path = ::testing::TempDir() + "quorvane_atomic.bin";
    {
        CDiskFile f;
        ASSERT_TRUE(f.Open(path, CDiskFile::Mode::AtomicWrite));
        ASSERT_TRUE(f.Write("old", 3));
        ASSERT_TRUE(f.Close());
    }
    {
        CDiskFile f;
        ASSERT_TRUE(f.Open(path, CDiskFile::Mode::AtomicWrite));
        ASSERT_TRUE(f.Write("new data", 8));
        f.Abandon();
    }
    CDiskFile r;
    ASSERT_TRUE(r.Open(path, CDiskFile::Mode::Read));
    EXPECT_EQ(r.GetLength(), 3u);
    char buffer[3];
    EXPECT_EQ(r.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "old");
    r.Close();
    std::remove(path.c_str());
}

// Saving over a file keeps what the file was: its permissions, and a link
// stays a link to the file that gets the new bytes.
TEST(DiskFile, AtomicWriteReplacesTheFileALinkNamesAndKeepsItsPermissions) {
    const std::string folder = ::testing::TempDir() + "quorvane_atomic_keep";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/real");
    const std::string target = folder + "/real/project.bin";
    const std::string link = folder + "/link.bin";
    const auto write = [](const std::string& path, const std::string& bytes) {
        CDiskFile f;
        return f.Open(path, CDiskFile::Mode::AtomicWrite) && f.Write(bytes.data(), bytes.size()) &&
               f.Close();
    };
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    ASSERT_TRUE(write(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    std::filesystem::create_symlink(target, link);

    struct Case {
        const char* through;
        std::string path;
    };
    for (const Case& c : {Case{"the file", target}, Case{"a link", link}}) {
        const std::string bytes = std::string("new through ") + c.through;
        ASSERT_TRUE(write(c.path, bytes)) << c.through;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.through;
        EXPECT_EQ(read(target), bytes) << c.through;
        EXPECT_EQ(mode(target), 0600) << c.through;
    }
    // Nothing is left beside either name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder + "/real"), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    std::filesystem::remove_all(folder);
}

// A file without write permission is not saved over, neither straight nor
// through a link: the open fails with EACCES and the file keeps its bytes,
// its inode and its permissions.
TEST(DiskFile, AtomicWriteRefusesAReadOnlyFile) {
    const std::string folder = ::testing::TempDir() + "quorvane_atomic_readonly";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/project.bin";
    const std::string link = folder + "/link.bin";
    {
        std::ofstream out(target, std::ios::binary);
        out << "old";
    }
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    std::filesystem::create_symlink(target, link);
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    for (const std::string& path : {target, link}) {
        CDiskFile f;
        errno = 0;
        EXPECT_FALSE(f.Open(path, CDiskFile::Mode::AtomicWrite)) << path;
        EXPECT_EQ(errno, EACCES) << path;
        // A write and close after the failed open change nothing either.
        f.Write("new", 3);
        f.Close();
        struct stat after {};
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << path;
        EXPECT_EQ(after.st_mode & 07777, 0444u) << path;
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old") << path;
    }
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    std::filesystem::remove_all(folder);
}

// A file written whole has no name in its folder until it is closed (the
// temporary folder's file system has unnamed files), so a writer that
// fails or is killed on the way leaves nothing there; closed, it replaces
// the older file in one step and keeps its permissions.
TEST(DiskFile, AnAtomicWriteHasNoNameUntilItIsClosed) {
    const std::string folder = ::testing::TempDir() + "quorvane_atomic_unnamed";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/frame.png";
    const auto text = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        return found;
    };
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over a file" : "a new file");
        if (existing) {
            std::ofstream(path, std::ios::binary) << "old";
            ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        }
        const std::vector<std::string> before = names();
        CDiskFile f;
        ASSERT_TRUE(f.Open(path, CDiskFile::Mode::AtomicWrite)) << std::strerror(errno);
        ASSERT_TRUE(f.Write("new", 3));
        EXPECT_EQ(names(), before);
        ASSERT_TRUE(f.Close()) << std::strerror(errno);
        EXPECT_EQ(names(), std::vector<std::string>{"frame.png"});
        EXPECT_EQ(text(), "new");
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        if (existing) {
            EXPECT_EQ(st.st_mode & 07777, 0640u);
        }
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(folder);
}

TEST(DiskFile, OpenFailures) {
    CDiskFile f;
    EXPECT_FALSE(f.Open("/nonexistent-folder/x.bin", CDiskFile::Mode::Read));
    EXPECT_FALSE(f.Open("/nonexistent-folder/x.bin", CDiskFile::Mode::AtomicWrite));
    EXPECT_FALSE(f.Open("/", CDiskFile::Mode::Read));
}

} // namespace

namespace {

// A file name as long as the file system takes (255 bytes), in ASCII and in
// three-byte UTF-8 characters, is written whole and nothing else is left
// beside it: the temporary the bytes go to first must fit there too.
TEST(DiskFile, AtomicWriteTakesTheLongestNameTheFolderTakes) {
    const std::string folder = ::testing::TempDir() + "quorvane_atomic_long";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::string cjk;
    while (cjk.size() + 3 <= 251)
        cjk += "\xe6\x97\xa5"; // U+65E5
    for (const std::string& name :
         {std::string(255, 'n'), std::string(251, 'a') + ".QRV", cjk + ".gif"}) {
        SCOPED_TRACE(name.size());
        const std::string path = folder + "/" + name;
        for (const char* bytes : {"first", "second"}) {
            CDiskFile f;
            ASSERT_TRUE(f.Open(path, CDiskFile::Mode::AtomicWrite)) << std::strerror(errno);
            ASSERT_TRUE(f.Write(bytes, std::strlen(bytes)));
            ASSERT_TRUE(f.Close()) << std::strerror(errno);
        }
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3);
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// Bytes that only fail to reach the disk when the file is closed (a full
// disk, a file-size limit) fail the close with their own reason, not with
// that of the clean-up after it. The limit stands in for a full disk.
TEST(DiskFile, ACloseThatCannotWriteTheBytesGivesItsOwnReason) {
    const std::string folder = ::testing::TempDir() + "quorvane_atomic_full";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/frame.png";
    int reason = 0;
    bool closed = true;
    {
        CFileSizeLimit limit(16);
        ASSERT_TRUE(limit.IsSet());
        CDiskFile f;
        const bool opened = f.Open(path, CDiskFile::Mode::AtomicWrite);
        // Less than the stream's buffer: the bytes go out at the close.
        const std::string bytes(1000, 'x');
        const bool written = opened && f.Write(bytes.data(), bytes.size());
        errno = 0;
        closed = f.Close();
        reason = errno;
        limit.Lift();
        ASSERT_TRUE(opened);
        ASSERT_TRUE(written);
    }
    EXPECT_FALSE(closed);
    EXPECT_EQ(reason, EFBIG) << std::strerror(reason);
    // Nothing is left: no file, no temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
