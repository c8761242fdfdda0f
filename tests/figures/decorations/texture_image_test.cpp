/*
 * Checks how LoadTextureImage turns a picture file into a byte mask: red channel, contrast,
 * inversion, scaling, folder lookup, error reports and caching. Each test creates a CTempHome
 * first, writes small pictures below its path and compares the mask's bytes with values worked out
 * by hand. The tests share the 4 x 2 picture of kReds, whose values lie at both ends of the range
 * and around 128, where clamping and rounding show.
 */
#include "figures/decorations/texture_image.h"
#include "foundation/imagefile/image_cache.h"
#include "foundation/imagefile/image_file_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A 4 x 2 picture whose red channel carries the values; green and blue
// carry noise the loader must ignore.
const std::vector<uint8_t> kReds = {0, 100, 200, 255, 10, 128, 129, 40};

// reds must hold exactly eight values, as Save reads 4 x 2 pixels whatever the vector's size.
// Green and blue differ from red, so a loader that took another channel or a grey mean would fail
// the comparisons. The result is checked with EXPECT because gtest's ASSERT macros need a function
// returning void.
std::string WritePicture(const std::string& folder, const std::string& name,
                         const std::vector<uint8_t>& reds = kReds) {
    std::filesystem::create_directories(folder);
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < reds.size(); ++i)
        pixels.push_back(0xFF000000u | uint32_t(reds[i]) << 16 | uint32_t(i * 37 % 256) << 8 |
                         uint32_t(255 - i));
    const std::string path = folder + "/" + name;
    CImageFileReader writer;
    EXPECT_EQ(writer.Save(path, 0, 0, 4, 2, pixels.data(), 0), 1) << writer.GetError();
    return path;
}

std::vector<uint8_t> Bytes(const CByteMask& mask) {
    return std::vector<uint8_t>(mask.Data(), mask.Data() + mask.ByteCount());
}

TEST(LoadTextureImage, RedChannelBecomesTheMask) {
    CTempHome home;
    const std::string path = WritePicture(home.Path() + "/pictures", "plain.png");
    std::unique_ptr<CByteMask> mask = LoadTextureImage(path, 0.0f, 1, 1.0f, false);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->width, 4);
    EXPECT_EQ(mask->height, 2);
    EXPECT_EQ(Bytes(*mask), kReds);
}

TEST(LoadTextureImage, ContrastByKind) {
    CTempHome home;
    const std::string path = WritePicture(home.Path() + "/pictures", "contrast.png");
    struct Case {
        float contrast;
        int kind;
        std::vector<uint8_t> expected;
    };
    // Fractions are dropped after scaling. For the material at contrast -1 the factor is 1 - 1/2 =
    // 0.5, so 255 gives 128 + 63.5 = 191.5, stored as 191. At contrast 1 the value 40 gives 128 -
    // 176 = -48, clamped to 0. For the brush at 0.5, 129 x 1.5 = 193.5 becomes 193.
    const Case cases[] = {
        // Material: stretched around 128 by 1 + contrast; 100 -> 72, 200 -> 255.
        {1.0f, kTextureMaterial, {0, 72, 255, 255, 0, 128, 130, 0}},
        // A negative contrast counts half: h = 0.5 pulls towards 128.
        {-1.0f, kTextureMaterial, {64, 114, 164, 191, 69, 128, 128, 84}},
        // Every other kind scales: 100 -> 200.
        {1.0f, 1, {0, 200, 255, 255, 20, 255, 255, 80}},
        {-1.0f, kTexturePattern, {0, 50, 100, 127, 5, 64, 64, 20}},
        {0.5f, kTextureBrush, {0, 150, 255, 255, 15, 192, 193, 60}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CByteMask> mask = LoadTextureImage(path, c.contrast, c.kind, 1.0f, false);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(Bytes(*mask), c.expected) << c.contrast << " kind " << c.kind;
    }
}

TEST(LoadTextureImage, PatternInvertsBeforeContrast) {
    CTempHome home;
    const std::string path = WritePicture(home.Path() + "/pictures", "invert.png");
    std::unique_ptr<CByteMask> pattern = LoadTextureImage(path, 0.0f, kTexturePattern, 1.0f, true);
    ASSERT_NE(pattern, nullptr);
    for (size_t i = 0; i < kReds.size(); ++i)
        EXPECT_EQ(pattern->Data()[i], 255 - kReds[i]);
    // Only patterns invert.
    std::unique_ptr<CByteMask> mask = LoadTextureImage(path, 0.0f, 1, 1.0f, true);
    EXPECT_EQ(Bytes(*mask), kReds);
    // 255 - 100 = 155, doubled and clamped.
    std::unique_ptr<CByteMask> both = LoadTextureImage(path, 1.0f, kTexturePattern, 1.0f, true);
    // These two bytes show the order of the steps. Contrast first would give 100 -> 200 -> 55 and
    // 10 -> 20 -> 235 instead of 255 for both.
    EXPECT_EQ(both->Data()[1], 255);
    EXPECT_EQ(both->Data()[4], 255);
}

TEST(LoadTextureImage, ScaleSamplesNearestPixels) {
    CTempHome home;
    const std::string path = WritePicture(home.Path() + "/pictures", "scale.png");
    struct Case {
        float scale;
        int width, height;
        std::vector<uint8_t> expected;
    };
    // Sizes and source positions both round down. At 0.75 the height 2 x 0.75 = 1.5 becomes 1, and
    // column 2 reads from 2 / 0.75 = 2.67, which is source column 2 (200); rounding to the nearest
    // would pick column 3 (255).
    const Case cases[] = {
        {0.5f, 2, 1, {0, 200}},
        {2.0f, 8, 4, {0,  0,  100, 100, 200, 200, 255, 255, 0,  0,  100, 100, 200, 200, 255, 255,
                      10, 10, 128, 128, 129, 129, 40,  40,  10, 10, 128, 128, 129, 129, 40,  40}},
        {0.75f, 3, 1, {0, 100, 200}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CByteMask> mask = LoadTextureImage(path, 0.0f, 1, c.scale, false);
        ASSERT_NE(mask, nullptr) << c.scale;
        EXPECT_EQ(mask->width, c.width) << c.scale;
        EXPECT_EQ(mask->height, c.height) << c.scale;
        EXPECT_EQ(Bytes(*mask), c.expected) << c.scale;
    }
    // A scale that leaves no pixel gives nothing.
    EXPECT_EQ(LoadTextureImage(path, 0.0f, 1, 0.1f, false), nullptr);
    EXPECT_EQ(LoadTextureImage(path, 0.0f, 1, -2.0f, false), nullptr);
}

TEST(LoadTextureImage, FindsPicturesInTheKindsFolders) {
    CTempHome home;
    const std::string root = home.Path();
    // Each folder's picture is filled with one value of its own, so the first byte of a mask tells
    // which folder it came from.
    WritePicture(root + "/Pattern", "p.png", {1, 1, 1, 1, 1, 1, 1, 1});
    WritePicture(root + "/BrushTexture", "b.png", {2, 2, 2, 2, 2, 2, 2, 2});
    WritePicture(root + "/Material", "m.png", {3, 3, 3, 3, 3, 3, 3, 3});
    WritePicture(root + "/Mask", "k.png", {4, 4, 4, 4, 4, 4, 4, 4});
    struct Case {
        const char* path;
        int kind;
        int expected; // the byte found, 0 for no picture
    };
    // Paths that lead nowhere still find their picture by file name alone, with backslashes as
    // well as slashes. Kind 99 shows that an unknown kind looks in the Mask folder.
    const Case cases[] = {
        {"C:\\Program\\Pattern\\p.png", kTexturePattern, 1},
        {"p.png", kTexturePattern, 1},
        {"/elsewhere/b.png", kTextureBrush, 2},
        {"m.png", kTextureMaterial, 3},
        {"k.png", 1, 4},
        {"k.png", 99, 4},
        // A brush texture is also looked for among the materials, nothing
        // else falls back.
        {"m.png", kTextureBrush, 3},
        {"m.png", kTexturePattern, 0},
        {"p.png", kTextureMaterial, 0},
        {"missing.png", kTextureBrush, 0},
        {"", 1, 0},
    };
    CCapturingReportSink sink;
    for (const Case& c : cases) {
        std::unique_ptr<CByteMask> mask = LoadTextureImage(c.path, 0.0f, c.kind, 1.0f, false);
        // 0 can stand for no picture because the values written above start at 1.
        if (c.expected == 0) {
            EXPECT_EQ(mask, nullptr) << c.path << " kind " << c.kind;
            continue;
        }
        ASSERT_NE(mask, nullptr) << c.path << " kind " << c.kind;
        EXPECT_EQ(mask->Data()[0], c.expected) << c.path << " kind " << c.kind;
    }
    EXPECT_TRUE(sink.entries.empty()); // a missing picture is not an error
}

// Unlike a missing picture, this file is found but can't be decoded, so the result is null and
// exactly one report names its path.
TEST(LoadTextureImage, UnreadablePictureIsReported) {
    CTempHome home;
    const std::string folder = home.Path() + "/Mask";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/broken.png";
    WriteFileBytes(path, {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    CCapturingReportSink sink;
    EXPECT_EQ(LoadTextureImage(path, 0.0f, 1, 1.0f, false), nullptr);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(sink.entries[0].text, path + " could not read!");
}

TEST(LoadTextureImage, PictureIsServedFromTheCacheUntilItChanges) {
    CTempHome home;
    const std::string path = WritePicture(home.Path() + "/pictures", "cached.png");
    ASSERT_NE(LoadTextureImage(path, 0.0f, 1, 1.0f, false), nullptr);
    EXPECT_GE(GetImageCache().Find(path), 0);

    // Drawn again, the picture comes from the cache, not from the file:
    // bytes that are no picture, with the same size and time, go unread.
    const auto stamp = std::filesystem::last_write_time(path);
    const size_t size = ReadFileBytes(path).size();
    WriteFileBytes(path, std::vector<uint8_t>(size, 'x'));
    std::filesystem::last_write_time(path, stamp);
    std::unique_ptr<CByteMask> again = LoadTextureImage(path, 0.0f, 1, 1.0f, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Bytes(*again), kReds);

    // A changed file is read afresh.
    std::vector<uint8_t> changed = kReds;
    changed[0] = 77;
    // This replaces the unreadable bytes with a valid picture. Its time is then moved five seconds
    // on, so the change shows even if the writes fall within one tick of the file clock.
    WritePicture(home.Path() + "/pictures", "cached.png", changed);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) +
                                               std::chrono::seconds(5));
    std::unique_ptr<CByteMask> fresh = LoadTextureImage(path, 0.0f, 1, 1.0f, false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->Data()[0], 77);
}

} // namespace
