// The five-entry image cache: keyed by path and file stamp, filled only
// while the file watcher is enabled, registering files it serves again.
#include "foundation/imagefile/image_cache.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/file_watcher.h"
#include "image_test_support.h"
#include "test_support.h"
#include "watch_receiver.h"

#include <gtest/gtest.h>

namespace {

// Writes a PNG with a fixed modification time; same-size pictures with the
// same time cannot be told apart by the cache, which is what the tests use
// to see whether a read decoded the file or served the cached copy.
void WritePng(const std::string& path, const CArgbImage& picture, int64_t seconds = 1000000) {
    WriteFileBytes(path, EncodePngForTest(picture));
    SetModificationTime(path, seconds);
}

// A picture of the given size whose pixels depend on seed.
CArgbImage Picture(int seed) {
    CArgbImage picture(RECT{0, 0, 6, 4});
    picture.Fill(0xFF000000u | uint32_t(seed * 0x010203));
    return picture;
}

std::vector<uint32_t> ReadThroughReader(const std::string& path) {
    CImageFileReader reader;
    int x, y, w, h;
    if (!reader.Open(path) || !reader.GetInfo(x, y, w, h))
        return {};
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    if (!reader.ReadPixels(pixels.data(), w, h))
        return {};
    return pixels;
}

TEST(ImageCache, FillsFreeEntriesThenAlwaysEntryZero) {
    CTempFolder folder;
    CImageCache cache;
    const CArgbImage picture = Picture(1);
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(folder.File("f" + std::to_string(i) + ".png"));
        WritePng(paths.back(), picture);
        cache.Store(paths.back(), picture.Pixels(), 6, 4);
    }
    EXPECT_EQ(cache.EntryPath(0), paths[5]);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(cache.Find(paths[size_t(i)]), i);
    EXPECT_EQ(cache.Find(paths[0]), -1);
    cache.Store(paths[0], picture.Pixels(), 6, 4);
    EXPECT_EQ(cache.Find(paths[0]), 0);
    EXPECT_EQ(cache.Find(paths[5]), -1);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(cache.Find(paths[size_t(i)]), i);
}

TEST(ImageCache, ChangedFileNoLongerMatchesAndKeepsItsSlot) {
    CTempFolder folder;
    CImageCache cache;
    const std::string path = folder.File("a.png");
    const CArgbImage first = Picture(1), second = Picture(2);
    WritePng(path, first, 1000);
    cache.Store(path, first.Pixels(), 6, 4);
    ASSERT_EQ(cache.Find(path), 0);
    SetModificationTime(path, 1000, 1);
    EXPECT_EQ(cache.Find(path), -1);
    cache.Store(path, second.Pixels(), 6, 4);
    EXPECT_EQ(cache.Find(path), 1);
    EXPECT_EQ(cache.EntryPath(0), path);

    std::vector<uint32_t> pixels(24);
    EXPECT_EQ(cache.ReadPixels(path, pixels.data(), 6, 4), 1);
    EXPECT_EQ(pixels, PixelsOf(second));
    EXPECT_EQ(cache.ReadPixels(path, pixels.data(), 4, 6), 0);
    int x = 9, y = 9, w = 0, h = 0;
    EXPECT_EQ(cache.GetInfo(path, x, y, w, h), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);

    std::remove(path.c_str());
    EXPECT_EQ(cache.Find(path), -1);
    EXPECT_EQ(cache.GetInfo(path, x, y, w, h), 0);
}

TEST(ImageCache, OneFileByTwoSpellingsIsCachedTwice) {
    CTempFolder folder;
    CImageCache cache;
    const std::string path = folder.File("a.png");
    const std::string other = folder.Path() + "/./a.png";
    const CArgbImage picture = Picture(3);
    WritePng(path, picture);
    cache.Store(path, picture.Pixels(), 6, 4);
    EXPECT_EQ(cache.Find(other), -1);
    cache.Store(other, picture.Pixels(), 6, 4);
    EXPECT_EQ(cache.Find(path), 0);
    EXPECT_EQ(cache.Find(other), 1);
}

TEST(ImageCacheWithWatcher, UnchangedFileIsDecodedOnce) {
    EnableFileWatcher();
    CTempFolder folder;
    const std::string path = folder.File("once.png");
    WritePng(path, Picture(1));
    ASSERT_EQ(ReadThroughReader(path), PixelsOf(Picture(1)));
    // Same size, same time, other pixels: only a decode would see them.
    WritePng(path, Picture(2));
    EXPECT_EQ(ReadThroughReader(path), PixelsOf(Picture(1)));
    // A new time makes the next read decode afresh.
    WritePng(path, Picture(2), 2000000);
    EXPECT_EQ(ReadThroughReader(path), PixelsOf(Picture(2)));
}

TEST(ImageCacheWithWatcher, CachedFileOpensWithoutTheDecoders) {
    EnableFileWatcher();
    CTempFolder folder;
    const std::string path = folder.File("served.png");
    WritePng(path, Picture(4));
    ASSERT_FALSE(ReadThroughReader(path).empty());
    // Garbage of the same size and time: Open, GetInfo and ReadPixels are
    // served by the cache.
    const auto size = ReadFileBytes(path).size();
    WriteFileBytes(path, std::vector<uint8_t>(size, 0xEE));
    SetModificationTime(path, 1000000);
    CImageFileReader reader;
    int x, y, w, h;
    ASSERT_EQ(reader.Open(path), 1) << reader.GetError();
    ASSERT_EQ(reader.GetInfo(x, y, w, h), 1);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    std::vector<uint32_t> pixels(24);
    ASSERT_EQ(reader.ReadPixels(pixels.data(), 6, 4), 1);
    EXPECT_EQ(pixels, PixelsOf(Picture(4)));
}

TEST(ImageCacheWithWatcher, SecondReadRegistersTheFileForTheMainWindow) {
    EnableFileWatcher();
    auto main = std::make_shared<CRecordingReceiver>();
    SetMainFileWatchReceiver(main);
    CTempFolder folder;
    const std::string path = folder.File("watched.png");
    WritePng(path, Picture(5));
    ASSERT_FALSE(ReadThroughReader(path).empty());
    ASSERT_FALSE(ReadThroughReader(path).empty());
    WritePng(path, Picture(6), 3000000);
    EXPECT_TRUE(main->WaitFor(path));
    SetMainFileWatchReceiver({});
}

// Runs in a process of its own (see CMakeLists.txt): the watcher is never
// enabled there.
TEST(WatcherDisabledImageCache, EveryReadDecodes) {
    if (IsFileWatcherEnabled())
        GTEST_SKIP() << "the file watcher was enabled earlier in this process";
    CTempFolder folder;
    const std::string path = folder.File("twice.png");
    WritePng(path, Picture(1));
    ASSERT_EQ(ReadThroughReader(path), PixelsOf(Picture(1)));
    WritePng(path, Picture(2));
    EXPECT_EQ(ReadThroughReader(path), PixelsOf(Picture(2)));
    EXPECT_EQ(GetImageCache().Find(path), -1);
}

} // namespace
