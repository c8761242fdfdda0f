// The GIF decoder's LZW reader: pictures written by giflib's own writer
// (codes growing to 12 bits, the table filled and cleared) come back
// exactly, and hand-written code streams show each rule: a clear code
// before every code, a code defined by itself, damaged and short data.
#include "media/media_import_gif.h"
#include "media_test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct CCode {
    int code;
    int bits;
};

// The picture data of a stream of codes: the LZW code size (2), the codes
// packed from the lowest bit up in sub-blocks of at most 255 bytes, any
// extra sub-block, and the empty block that ends them.
std::vector<uint8_t> PackCodes(const std::vector<CCode>& codes,
                               const std::vector<uint8_t>& extraBlock = {}) {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int count = 0;
    for (const CCode& c : codes) {
        acc |= uint32_t(c.code) << count;
        count += c.bits;
        while (count >= 8) {
            bytes.push_back(uint8_t(acc));
            acc >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        bytes.push_back(uint8_t(acc));
    std::vector<uint8_t> data = {2};
    for (size_t i = 0; i < bytes.size(); i += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - i);
        data.push_back(uint8_t(n));
        data.insert(data.end(), bytes.begin() + long(i), bytes.begin() + long(i + n));
    }
    if (!extraBlock.empty()) {
        data.push_back(uint8_t(extraBlock.size()));
        data.insert(data.end(), extraBlock.begin(), extraBlock.end());
    }
    data.push_back(0);
    return data;
}

const uint32_t kColours[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

// A GIF89a of a width x 1 screen with the four colours above, holding
// one picture of the screen's size for each data given.
std::vector<uint8_t> GifOfRow(int width, const std::vector<std::vector<uint8_t>>& pictures) {
    std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a'};
    gif.insert(gif.end(), {uint8_t(width), uint8_t(width >> 8), 1, 0, 0xF1, 0, 0});
    for (const uint32_t c : kColours)
        gif.insert(gif.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    for (const std::vector<uint8_t>& data : pictures) {
        gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), 1, 0, 0});
        gif.insert(gif.end(), data.begin(), data.end());
    }
    gif.push_back(0x3B);
    return gif;
}

std::vector<uint32_t> Colours(const std::vector<int>& indices) {
    std::vector<uint32_t> colours;
    for (const int i : indices)
        colours.push_back(kColours[i]);
    return colours;
}

// Codes of 2-bit pictures: 4 clears the table, 5 ends the data, 6 is the
// first string the table learns.
constexpr int kClear = 4, kEnd = 5;

TEST(GifLzw, HandWrittenCodeStreamsDecode) {
    const struct {
        const char* name;
        std::vector<CCode> codes;
        std::vector<int> pixels;
    } cases[] = {
        {"a clear code before every code",
         {{kClear, 3},
          {1, 3},
          {kClear, 3},
          {2, 3},
          {kClear, 3},
          {3, 3},
          {kClear, 3},
          {0, 3},
          {kEnd, 3}},
         {1, 2, 3, 0}},
        // 6 is the string being defined: 1 and its own first index.
        {"a code defined by itself", {{kClear, 3}, {1, 3}, {6, 3}, {kEnd, 3}}, {1, 1, 1}},
        // 1, 2 teaches 6 = "1 2"; 6 then teaches 7 = "2 1", after which
        // the next code (8) needs four bits.
        {"a learnt string, then wider codes",
         {{kClear, 3}, {1, 3}, {2, 3}, {6, 3}, {3, 4}, {kEnd, 4}},
         {1, 2, 1, 2, 3}},
        // A stream need not start with a clear code nor end with the end
        // code once its pixels are all there.
        {"no clear code first, no end code", {{3, 3}, {3, 3}}, {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> gif = GifOfRow(int(c.pixels.size()), {PackCodes(c.codes)});
        CGifAnimation animation;
        std::string error;
        ASSERT_TRUE(DecodeGifAnimation(gif.data(), gif.size(), animation, error)) << error;
        ASSERT_EQ(animation.frames.size(), 1u);
        EXPECT_EQ(animation.frames[0], Colours(c.pixels));
    }
}

TEST(GifLzw, DamagedOrShortDataIsRefused) {
    const struct {
        const char* name;
        int width;
        std::vector<CCode> codes;
        const char* message;
    } cases[] = {
        {"an end code before the last pixel",
         3,
         {{kClear, 3}, {1, 3}, {kEnd, 3}},
         "its end code comes after 1 of its 3 pixels"},
        // Eight codes of three bits fill three bytes exactly.
        {"data that stops short",
         6,
         {{kClear, 3}, {1, 3}, {2, 3}, {kClear, 3}, {1, 3}, {2, 3}, {kClear, 3}, {1, 3}},
         "it ends after 5 of its 6 pixels"},
        {"a code the table does not hold yet",
         3,
         {{kClear, 3}, {1, 3}, {7, 3}, {kEnd, 3}},
         "code 7 is not defined yet"},
        {"a learnt code right after a clear code",
         2,
         {{kClear, 3}, {6, 3}, {kEnd, 3}},
         "code 6 is not defined yet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> gif = GifOfRow(c.width, {PackCodes(c.codes)});
        CGifAnimation animation;
        std::string error;
        EXPECT_FALSE(DecodeGifAnimation(gif.data(), gif.size(), animation, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find("(frame 0)"), std::string::npos) << error;
    }
}

// Bytes left in a picture's data after its last pixel are passed over:
// the next picture is read from its own descriptor.
TEST(GifLzw, DataAfterTheLastPixelIsSkipped) {
    const std::vector<uint8_t> gif =
        GifOfRow(2, {PackCodes({{kClear, 3}, {1, 3}, {1, 3}, {2, 3}, {3, 3}}, {0xFF, 0x17, 0x2C}),
                     PackCodes({{kClear, 3}, {2, 3}, {3, 3}, {kEnd, 3}})});
    CGifAnimation animation;
    std::string error;
    ASSERT_TRUE(DecodeGifAnimation(gif.data(), gif.size(), animation, error)) << error;
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.frames[0], Colours({1, 1}));
    EXPECT_EQ(animation.frames[1], Colours({2, 3}));
}

// giflib's writer fills the 4096-entry table and clears it again many
// times over a picture of 256-colour noise, and grows its codes through
// every width; the decoder gives back every index, on the screen and as a
// movie's frame alike.
TEST(GifLzw, GiflibWrittenNoiseComesBackExactly) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.push_back(i * 0x010305u & 0xFFFFFFu);
    std::mt19937 random(79);
    CTestGifFrame noise;
    noise.width = 301;
    noise.height = 203;
    for (int i = 0; i < noise.width * noise.height; ++i)
        noise.indices.push_back(uint8_t(random() % (i % 3 == 0 ? 256 : 7)));
    const CTestGifFrame pattern = PatternFrame(0, 0, 301, 203, 256);
    const std::vector<uint8_t> gif = MakeTestGif(301, 203, palette, {noise, pattern});
    CGifAnimation animation;
    std::string error;
    ASSERT_TRUE(DecodeGifAnimation(gif.data(), gif.size(), animation, error)) << error;
    ASSERT_EQ(animation.frames.size(), 2u);
    CGifMovie movie;
    ASSERT_TRUE(movie.Open(gif, error)) << error;
    std::vector<uint32_t> frame(size_t(301 * 203));
    for (size_t f = 0; f < 2; ++f) {
        const CTestGifFrame& source = f == 0 ? noise : pattern;
        std::vector<uint32_t> expected;
        for (const uint8_t index : source.indices)
            expected.push_back(0xFF000000u | palette[index]);
        EXPECT_EQ(animation.frames[f], expected) << "frame " << f;
        ASSERT_TRUE(movie.Frame(int(f), frame.data(), error)) << error;
        EXPECT_EQ(frame, expected) << "movie frame " << f;
    }
}

} // namespace
