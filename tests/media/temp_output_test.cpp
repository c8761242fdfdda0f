// The temporary every media writer writes into, over a file already there.
#include "file_size_limit.h"
#include "media/temp_output.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An export over a file without write permission fails with a reason and
// leaves that file as it was; one over a writable file replaces it.
TEST(TemporaryOutput, AReadOnlyTargetIsRefusedAndKept) {
    const std::string folder = ::testing::TempDir() + "quorvane_temp_output_readonly";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        mode_t mode;
        bool replaced;
    };
    for (const Case& c : {Case{"readonly.htm", 0444, false}, Case{"writable.htm", 0644, true}}) {
        const std::string path = folder + "/" + c.name;
        {
            std::ofstream out(path, std::ios::binary);
            out << "old";
        }
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        CTemporaryOutput output;
        std::string error;
        const bool written = output.Create(path, error) && std::fputs("new", output.File()) >= 0 &&
                             output.Commit(error);
        EXPECT_EQ(written, c.replaced) << c.name << ": " << error;
        EXPECT_EQ(ReadText(path), c.replaced ? "new" : "old") << c.name;
        if (!c.replaced) {
            EXPECT_NE(error.find(path), std::string::npos) << error;
        }
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
    }
    // Nothing but the two files is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// An export named as long as the file system allows (255 bytes) is written,
// and its temporary is not left beside it.
TEST(TemporaryOutput, TheLongestNameTheFolderTakesIsWritten) {
    const std::string folder = ::testing::TempDir() + "quorvane_temp_output_long";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const std::string& name : {std::string(251, 'm') + ".gif", std::string(255, 'x')}) {
        const std::string path = folder + "/" + name;
        CTemporaryOutput output;
        std::string error;
        ASSERT_TRUE(output.Create(path, error)) << error;
        ASSERT_GE(std::fputs("movie", output.File()), 0);
        ASSERT_TRUE(output.Commit(error)) << error;
        EXPECT_EQ(ReadText(path), "movie");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
    std::filesystem::remove_all(folder);
}

} // namespace

namespace {

// Bytes that only fail to reach the disk at the commit (a full disk, a
// file-size limit) are reported with their own reason, not with that of the
// look at the target that follows. The limit stands in for a full disk.
TEST(TemporaryOutput, ACommitThatCannotWriteTheBytesGivesItsOwnReason) {
    const std::string folder = ::testing::TempDir() + "quorvane_temp_output_full";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/clip.gif";
    std::string error;
    bool created = false, written = false, committed = true;
    {
        CFileSizeLimit limit(16);
        ASSERT_TRUE(limit.IsSet());
        CTemporaryOutput output;
        created = output.Create(path, error);
        // Less than the stream's buffer: the bytes go out at the commit.
        const std::string bytes(1000, 'x');
        written =
            created && std::fwrite(bytes.data(), 1, bytes.size(), output.File()) == bytes.size();
        committed = written && output.Commit(error);
    }
    ASSERT_TRUE(created) << error;
    ASSERT_TRUE(written);
    EXPECT_FALSE(committed);
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    // Nothing is left: no file, no temporary.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
