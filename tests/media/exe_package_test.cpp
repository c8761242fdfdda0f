// The self-running package's data: the attribute record's fixed bytes, the
// palette picture blocks, the entries and trailer appended to the player,
// and what the reader says of damaged packages.
#include "foundation/imagefile/image_file_reader.h"
#include "media/byte_order_p.h"
#include "media/exe_package.h"
#include "test_support.h"

#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

// A palette picture whose pixel (x, y) is colour (x + 3y) mod colours.
std::unique_ptr<CPaletteImage> TestPicture(int width, int height, int colours) {
    auto image = std::make_unique<CPaletteImage>(width, height, 8);
    std::vector<CPaletteEntry> palette;
    for (int i = 0; i < colours; ++i)
        palette.push_back(CPaletteEntry{uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3), 0});
    image->SetPalette(palette.data(), colours);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixelIndex(x, y, uint8_t((x + 3 * y) % colours));
    return image;
}

bool SamePicture(const CPaletteImage& a, const CPaletteImage& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const CPaletteEntry& pa = a.Palette()[a.PixelIndex(x, y)];
            const CPaletteEntry& pb = b.Palette()[b.PixelIndex(x, y)];
            if (pa.red != pb.red || pa.green != pb.green || pa.blue != pb.blue)
                return false;
        }
    return true;
}

// A package file in memory: fake player bytes, then the entries of a
// two-frame 5x3 animation, then the trailer.
std::vector<uint8_t> TestPackage(const std::vector<CPackageEntry>& entries) {
    std::vector<uint8_t> file(100, 0x7F);
    const std::vector<uint8_t> data = EncodePackageData(entries, file.size());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::vector<CPackageEntry> TestEntries(const CExeAnimAttrib& attrib = {}) {
    const auto a = TestPicture(5, 3, 4), b = TestPicture(5, 3, 2);
    return {{"IMAGE_DATA", "IDR_IMAGE_DATA1", MakeAnimationBlock({a.get(), b.get()}, 12)},
            {"IMAGE_DATA", "IDR_ANIM_ATTRIB", attrib.Encode()}};
}

CExeAnimAttrib NoBackground() {
    CExeAnimAttrib attrib;
    attrib.hasBackground = 0;
    return attrib;
}

TEST(AnimAttrib, RecordHoldsTheFieldsAtTheirOffsets) {
    CExeAnimAttrib attrib;
    attrib.message = "Hello";
    attrib.loopCount = 7;
    attrib.textColour = 0x00FF8040;
    const std::vector<uint8_t> bytes = attrib.Encode();
    ASSERT_EQ(bytes.size(), 5u + 127u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data()), "Arial");
    struct Field {
        size_t offset;
        uint32_t value;
    };
    const Field fields[] = {{68, 0},  {72, 1},  {76, 1},           {80, 0},    {84, 1},
                            {88, 5},  {92, 9},  {96, 1},           {100, 256}, {104, 256},
                            {108, 1}, {112, 7}, {116, 0x00FF8040}, {120, 0}};
    for (const Field& field : fields)
        EXPECT_EQ(ReadLe32(bytes.data() + field.offset), field.value) << "offset " << field.offset;
    EXPECT_EQ(ReadLe16(bytes.data() + 64), 24);
    EXPECT_EQ(ReadLe16(bytes.data() + 66), 48);
    EXPECT_EQ(ReadLe16(bytes.data() + 124), 5);
    EXPECT_EQ(std::string(bytes.begin() + 126, bytes.end()), std::string("Hello\0", 6));

    CExeAnimAttrib read;
    std::string error;
    ASSERT_TRUE(read.Decode(bytes.data(), bytes.size(), error)) << error;
    EXPECT_EQ(read.Encode(), bytes);
}

TEST(AnimAttrib, OneCharacterMessageMakesA128ByteRecord) {
    CExeAnimAttrib attrib;
    attrib.message = "x";
    EXPECT_EQ(attrib.Encode().size(), 128u);
}

TEST(PictureBlock, RoundTripsPaletteIndicesAndDelay) {
    // Widths around the 4-byte row padding.
    for (const int width : {1, 4, 6, 33}) {
        const auto picture = TestPicture(width, 5, 200);
        std::vector<uint8_t> block;
        WritePictureBlock(*picture, 9, block);
        EXPECT_EQ(ReadLe32(block.data()), uint32_t(width));
        EXPECT_EQ(ReadLe32(block.data() + 8), 1u);
        const uint32_t raw = ReadLe32(block.data() + 12);
        EXPECT_EQ(raw, 8u + 4u * 200u + (uint32_t(width) + 3) / 4 * 4 * 5);
        size_t offset = 0;
        CPackagePicture read;
        std::string error;
        ASSERT_TRUE(ReadPictureBlock(block.data(), block.size(), offset, read, error)) << error;
        EXPECT_EQ(offset, block.size());
        EXPECT_EQ(read.delay, 9);
        EXPECT_TRUE(SamePicture(*read.image, *picture)) << "width " << width;
    }
}

TEST(PackageFile, ReadsBackWhatWasAppended) {
    CExeAnimAttrib attrib = NoBackground();
    attrib.message = "Bye";
    const std::vector<uint8_t> file = TestPackage(TestEntries(attrib));
    std::vector<CPackageEntry> entries;
    std::string error;
    ASSERT_TRUE(ParsePackage(file.data(), file.size(), entries, error)) << error;
    CAnimationPackage package;
    ASSERT_TRUE(LoadAnimationPackage(entries, package, error)) << error;
    EXPECT_EQ(package.width, 5);
    EXPECT_EQ(package.height, 3);
    EXPECT_EQ(package.framesPerSecond, 12);
    ASSERT_EQ(package.frames.size(), 2u);
    EXPECT_TRUE(SamePicture(*package.frames[1].image, *TestPicture(5, 3, 2)));
    EXPECT_EQ(package.attrib.message, "Bye");
    EXPECT_FALSE(package.background.image);

    // The same through the file reader, which reads the end alone.
    CTempHome home;
    WriteFileBytes(home.Path() + "/p", file);
    std::vector<CPackageEntry> fromFile;
    ASSERT_TRUE(ReadPackage(home.Path() + "/p", fromFile, error)) << error;
    ASSERT_EQ(fromFile.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(fromFile[i].data, entries[i].data);
}

// Rewrites the trailer's checksum, so that a damage behind it is found by
// the check that belongs to it.
TEST(AnimAttrib, ALongMessageIsCutBetweenCharacters) {
    // 0xFFFF bytes end one or two bytes into a character of 2, 3 or 4 bytes.
    struct Case {
        std::string head;
        std::string character;
        size_t kept;
    };
    const Case cases[] = {
        {"a", "\xD0\x96", 0xFFFF},           // ends on a whole character
        {"", "\xD0\x96", 0xFFFE},            // cut one byte into Cyrillic
        {"a", "\xE4\xB8\xAD", 0xFFFD},       // cut two bytes into an ideograph
        {"ab", "\xE4\xB8\xAD", 0xFFFE},      // cut one byte into an ideograph
        {"abc", "\xF0\x9F\x98\x80", 0xFFFF}, // whole characters
        {"a", "\xF0\x9F\x98\x80", 0xFFFD},   // cut two bytes into an emoji
    };
    for (const Case& c : cases) {
        CExeAnimAttrib attrib;
        attrib.message = c.head;
        while (attrib.message.size() < 0x10000 + 8)
            attrib.message += c.character;
        const std::vector<uint8_t> bytes = attrib.Encode();
        ASSERT_EQ(ReadLe16(bytes.data() + 124), c.kept) << c.head << c.character;
        CExeAnimAttrib read;
        std::string error;
        ASSERT_TRUE(read.Decode(bytes.data(), bytes.size(), error)) << error;
        EXPECT_EQ(read.message, attrib.message.substr(0, c.kept)) << c.head << c.character;
    }
}

void Reseal(std::vector<uint8_t>& file) {
    const size_t trailer = file.size() - 32;
    const size_t start = size_t(ReadLe32(file.data() + trailer + 8));
    WriteLe32(file.data() + trailer + 28,
              uint32_t(crc32(0, file.data() + start, uInt(trailer - start))));
}

struct CDamage {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    const char* message;
};

// Where the first entry's data starts in TestPackage: after the player's
// 100 bytes and the entry's type, name and size.
size_t FirstData(const std::vector<uint8_t>&) {
    return 100 + 2 + 10 + 2 + 15 + 4;
}

const CDamage kDamages[] = {
    {"no trailer", [](auto& f) { f.resize(100); }, "no animation package"},
    {"cut short", [](auto& f) { f.erase(f.begin() + 150); }, "does not match the file's size"},
    {"trailer points past the end",
     [](auto& f) { WriteLe32(f.data() + f.size() - 24, 0x7FFFFFFF); },
     "does not match the file's size"},
    {"flipped byte", [](auto& f) { f[FirstData(f) + 30] ^= 0x40; }, "checksum"},
    {"one entry too many", [](auto& f) { WriteLe32(f.data() + f.size() - 8, 3); }, "is cut short"},
    {"entry size past the end",
     [](auto& f) {
         WriteLe32(f.data() + FirstData(f) - 4, 0xFFFFFF);
         Reseal(f);
     },
     "is cut short"},
    {"not an animation",
     [](auto& f) {
         f[FirstData(f)] = 'X';
         Reseal(f);
     },
     "not an animation block"},
    {"no frames",
     [](auto& f) {
         WriteLe32(f.data() + FirstData(f) + 16, 0);
         Reseal(f);
     },
     "has 0 frames"},
    {"huge picture",
     [](auto& f) {
         WriteLe32(f.data() + FirstData(f) + 24, 100000);
         Reseal(f);
     },
     "frame 0 of the animation: a picture of 100000x3"},
    {"packed data damaged",
     [](auto& f) {
         f[FirstData(f) + 24 + 23 + 4] ^= 0xFF;
         Reseal(f);
     },
     "packed data is damaged"},
    {"packed size past the end",
     [](auto& f) {
         WriteLe32(f.data() + FirstData(f) + 24 + 16, 1u << 30);
         Reseal(f);
     },
     "runs past the end"},
    {"raw size too large",
     [](auto& f) {
         WriteLe32(f.data() + FirstData(f) + 24 + 12, 1u << 30);
         Reseal(f);
     },
     "does not fit its 5x3 pixels"},
};

// A project may run at any rate of 1 or more; its package must still play,
// at the fastest rate the player takes.
TEST(PackageFile, AnyProjectRateMakesAPackageThatLoads) {
    const auto frame = TestPicture(5, 3, 4);
    for (const auto& [rate, played] :
         {std::pair{1, 1}, {25, 25}, {1000, 1000}, {1001, 1000}, {2000, 1000}, {INT32_MAX, 1000}}) {
        const std::vector<CPackageEntry> entries = {
            {"IMAGE_DATA", "IDR_IMAGE_DATA1", MakeAnimationBlock({frame.get()}, rate)},
            {"IMAGE_DATA", "IDR_ANIM_ATTRIB", NoBackground().Encode()}};
        CAnimationPackage package;
        std::string error;
        ASSERT_TRUE(LoadAnimationPackage(entries, package, error)) << rate << ": " << error;
        EXPECT_EQ(package.framesPerSecond, played) << rate;
    }
}

TEST(PackageFile, DamagedPackagesAreRefusedWithTheReason) {
    const std::vector<uint8_t> good = TestPackage(TestEntries(NoBackground()));
    for (const CDamage& d : kDamages) {
        std::vector<uint8_t> file = good;
        d.damage(file);
        std::vector<CPackageEntry> entries;
        CAnimationPackage package;
        std::string error;
        const bool read = ParsePackage(file.data(), file.size(), entries, error) &&
                          LoadAnimationPackage(entries, package, error);
        EXPECT_FALSE(read) << d.name;
        EXPECT_NE(error.find(d.message), std::string::npos) << d.name << ": " << error;
        FuzzPackage(file.data(), file.size());
    }
}

// The frames a run shows, wake by wake, until the loops are done or the
// wakes run out.
std::vector<int> ShownFrames(CPackagePlayback& playback, int wakes) {
    std::vector<int> frames{playback.Frame()};
    for (int i = 0; i < wakes && playback.Step(); ++i)
        frames.push_back(playback.Frame());
    return frames;
}

TEST(PackagePlayback, ShowsEveryFrameOfEachLoopThenEnds) {
    const struct {
        int frames, loopMode, loopCount;
        std::vector<int> shown;
    } cases[] = {
        {3, 1, 1, {0, 1, 2}}, {3, 1, 2, {0, 1, 2, 0, 1, 2}},    {1, 1, 1, {0}},
        {1, 1, 3, {0, 0, 0}}, {2, 0, 1, {0, 1, 0, 1, 0, 1, 0}}, // for ever: only the wakes end it
    };
    for (const auto& c : cases) {
        CPackagePlayback playback(c.frames, 25, c.loopMode, c.loopCount);
        EXPECT_EQ(ShownFrames(playback, 6), c.shown)
            << c.frames << " frames, loop mode " << c.loopMode << " x" << c.loopCount;
    }
}

// Runs the package to its end on a timer that wakes when asked, except
// that the wakes listed in late come that many ms late. Returns when each
// frame of the run showed (frame 0 at 0) and when the window closed.
std::vector<int64_t> RunOnTimer(CPackagePlayback& playback,
                                const std::vector<std::pair<int, int64_t>>& late = {}) {
    std::vector<int64_t> times{0};
    int64_t now = 0;
    for (int wake = 0; wake < 100000; ++wake) {
        now += playback.WaitMs(now);
        for (const auto& [at, ms] : late)
            if (at == wake)
                now += ms;
        times.push_back(now);
        if (!playback.Step())
            break;
    }
    return times;
}

// Frame k of the run shows k x 1000 / fps ms after the start, whether or
// not a frame time is a whole number of ms, and the last frame keeps its
// frame time before the window closes.
TEST(PackagePlayback, FramesKeepTheFrameRate) {
    const struct {
        int fps, frames, loops;
    } cases[] = {{25, 50, 1}, {30, 45, 2}, {60, 120, 1}, {24, 24, 3}, {7, 10, 1}};
    for (const auto& c : cases) {
        CPackagePlayback playback(c.frames, c.fps, 1, c.loops);
        const std::vector<int64_t> times = RunOnTimer(playback);
        const size_t run = size_t(c.frames) * size_t(c.loops);
        ASSERT_EQ(times.size(), run + 1) << c.fps << " fps";
        for (size_t k = 0; k <= run; ++k)
            ASSERT_EQ(times[k], int64_t(k) * 1000 / c.fps) << c.fps << " fps, frame " << k;
    }
}

// A late wake shows the next frame, then the ones that are due follow at
// once, one a wake, until the run is back on time: none is skipped and the
// run ends when it would have.
TEST(PackagePlayback, ALateWakeIsMadeUpWithoutSkippingFrames) {
    CPackagePlayback playback(60, 60, 1, 1);
    const std::vector<int64_t> times = RunOnTimer(playback, {{10, 100}});
    ASSERT_EQ(times.size(), 61u);
    EXPECT_EQ(times[11], 11 * 1000 / 60 + 100);
    for (size_t k = 12; k < 18; ++k)
        EXPECT_EQ(times[k], times[11]) << "frame " << k << " is due already";
    for (size_t k = 18; k <= 60; ++k)
        EXPECT_EQ(times[k], int64_t(k) * 1000 / 60) << "frame " << k;
}

TEST(PackageFile, RecordsThatDisagreeWithTheirEntriesAreRefused) {
    struct Case {
        const char* name;
        std::vector<CPackageEntry> entries;
        const char* message;
    };
    CExeAnimAttrib withSound = NoBackground();
    withSound.hasSound = 1;
    std::vector<CPackageEntry> shortAttrib = TestEntries(NoBackground());
    shortAttrib[1].data.pop_back();
    CExeAnimAttrib message = NoBackground();
    message.message = "abc";
    std::vector<CPackageEntry> badAttrib = TestEntries(message);
    badAttrib[1].data.pop_back();
    std::vector<CPackageEntry> badLoops = TestEntries(NoBackground());
    WriteLe32(badLoops[1].data.data() + 112, 0);
    const auto wide = TestPicture(6, 3, 4);
    std::vector<CPackageEntry> mixed = TestEntries(NoBackground());
    const auto narrow = TestPicture(5, 3, 4);
    mixed[0].data = MakeAnimationBlock({narrow.get(), wide.get()}, 12);
    const Case cases[] = {
        {"background promised", TestEntries(), "background picture: missing"},
        {"sound promised", TestEntries(withSound), "sound is missing"},
        {"attributes cut", shortAttrib, "126 bytes, too short"},
        {"message cut", badAttrib, "hold 129 bytes for a message of 3"},
        {"no loops", badLoops, "out of range"},
        {"frames of two sizes", mixed, "frame 1 of the animation is not 5x3"},
        {"no attributes", {TestEntries()[0]}, "no animation or no attributes"},
    };
    for (const Case& c : cases) {
        CAnimationPackage package;
        std::string error;
        EXPECT_FALSE(LoadAnimationPackage(c.entries, package, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PackageFile, PixelNamingAColourBeyondThePaletteIsRefused) {
    const auto picture = TestPicture(4, 2, 3);
    std::vector<uint8_t> block;
    WritePictureBlock(*picture, 0, block);
    // Unpack, point one pixel past the palette, pack again.
    std::vector<uint8_t> raw(ReadLe32(block.data() + 12));
    uLongf size = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &size, block.data() + 23, ReadLe32(block.data() + 16)), Z_OK);
    raw[8 + 3 * 4] = 3;
    uLongf packed = compressBound(uLong(raw.size()));
    std::vector<uint8_t> zipped(packed);
    ASSERT_EQ(compress2(zipped.data(), &packed, raw.data(), uLong(raw.size()), 9), Z_OK);
    block.resize(23);
    WriteLe32(block.data() + 16, uint32_t(packed));
    block.insert(block.end(), zipped.begin(), zipped.begin() + ptrdiff_t(packed));
    size_t offset = 0;
    CPackagePicture read;
    std::string error;
    EXPECT_FALSE(ReadPictureBlock(block.data(), block.size(), offset, read, error));
    EXPECT_NE(error.find("names colour 3 of 3"), std::string::npos) << error;
}

TEST(PackageFile, FuzzCorpusReplays) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("package", [](const CCorpusFile& input, std::string& error) {
            FuzzPackage(input.bytes.data(), input.bytes.size());
            std::vector<CPackageEntry> entries;
            CAnimationPackage package;
            return ParsePackage(input.bytes.data(), input.bytes.size(), entries, error) &&
                   LoadAnimationPackage(entries, package, error);
        });
    EXPECT_GE(counts.good, 1);
}

// A palette picture of the given colours (0xRRGGBB), one index per pixel
// row by row.
std::unique_ptr<CPaletteImage> IndexedPicture(int width, int height,
                                              const std::vector<uint32_t>& colours,
                                              const std::vector<uint8_t>& indices) {
    auto image = std::make_unique<CPaletteImage>(width, height, 8);
    std::vector<CPaletteEntry> palette;
    for (const uint32_t c : colours)
        palette.push_back(CPaletteEntry{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(0)});
    image->SetPalette(palette.data(), int(palette.size()));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->SetPixelIndex(x, y, indices[size_t(y * width + x)]);
    return image;
}

// A package of one 2 x 1 frame of the two colours in the dimension mode.
CAnimationPackage TwoByOnePackage(int dimensionMode, const std::vector<uint32_t>& colours) {
    CAnimationPackage package;
    package.width = 2;
    package.height = 1;
    package.attrib.dimensionMode = dimensionMode;
    package.frames.resize(1);
    package.frames[0].image = IndexedPicture(2, 1, colours, {0, 1});
    return package;
}

std::vector<uint32_t> Row(const CArgbImage& image, int y) {
    return std::vector<uint32_t>(image.Row(y), image.Row(y) + image.Width());
}

// The window's picture without its message: the animation centred on the
// background, whose transparent colour is left out, or stretched to the
// custom size.
TEST(PackageFrame, TheFrameLiesCentredOnTheBackgroundWithoutItsTransparentColour) {
    CAnimationPackage package = TwoByOnePackage(0, {0x112233, 0x445566});
    // Red 0x0000FF as a COLORREF: the background's red is transparent.
    package.attrib.transparentColour = 0xFF0000FF;
    package.frames.resize(2);
    package.frames[1].image = IndexedPicture(2, 1, {0x778899, 0xAABBCC}, {1, 0});
    // 6 x 3: red, then blue, in alternate columns.
    std::vector<uint8_t> columns;
    for (int i = 0; i < 18; ++i)
        columns.push_back(uint8_t(i % 2));
    package.background.image = IndexedPicture(6, 3, {0xFF0000, 0x0000FF}, columns);

    const CArgbImage first = ComposePackagePicture(package, 0);
    ASSERT_EQ(first.Width(), 6);
    ASSERT_EQ(first.Height(), 3);
    const uint32_t clear = 0, blue = 0xFF0000FFu;
    EXPECT_EQ(Row(first, 0), (std::vector<uint32_t>{clear, blue, clear, blue, clear, blue}));
    // The 2 x 1 frame at ((6 - 2) / 2, (3 - 1) / 2).
    EXPECT_EQ(Row(first, 1),
              (std::vector<uint32_t>{clear, blue, 0xFF112233u, 0xFF445566u, clear, blue}));
    EXPECT_EQ(Row(first, 2), Row(first, 0));
    const CArgbImage second = ComposePackagePicture(package, 1);
    EXPECT_EQ(Row(second, 1),
              (std::vector<uint32_t>{clear, blue, 0xFFAABBCCu, 0xFF778899u, clear, blue}));

    // Without a background the window is the animation's size.
    package.background.image.reset();
    const CArgbImage bare = ComposePackagePicture(package, 0);
    ASSERT_EQ(bare.Width(), 2);
    ASSERT_EQ(bare.Height(), 1);
    EXPECT_EQ(Row(bare, 0), (std::vector<uint32_t>{0xFF112233u, 0xFF445566u}));
}

// Stretched to the custom size, a black and white pair of pixels becomes a
// ramp: each window pixel mixes the two pixels nearest its centre (at a
// quarter and three quarters between them), the outer ones are held.
TEST(PackageFrame, AStretchedFrameIsFilteredLinearly) {
    CAnimationPackage package = TwoByOnePackage(1, {0x000000, 0xFFFFFF});
    package.attrib.width = 4;
    package.attrib.height = 2;
    const CArgbImage stretched = ComposePackagePicture(package, 0);
    ASSERT_EQ(stretched.Width(), 4);
    ASSERT_EQ(stretched.Height(), 2);
    const double expected[] = {0, 63.75, 191.25, 255};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint32_t pixel = stretched.Row(y)[x];
            EXPECT_EQ(pixel >> 24, 0xFFu) << x << ", " << y;
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(double(pixel >> shift & 0xFF), expected[x], 1.0)
                    << x << ", " << y << " shift " << shift;
        }
}

class ExePackageWrite : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }
    void SetUp() override { WriteFileBytes(Path("player"), {'\x7F', 'E', 'L', 'F', 1, 2, 3}); }

    CAnimationPackage Load(const std::string& path) {
        std::vector<CPackageEntry> entries;
        CAnimationPackage package;
        std::string error;
        EXPECT_TRUE(ReadPackage(path, entries, error) &&
                    LoadAnimationPackage(entries, package, error))
            << error;
        return package;
    }

    std::vector<uint8_t> Animation() {
        const auto frame = TestPicture(8, 8, 16);
        return MakeAnimationBlock({frame.get()}, 10);
    }

    CTempHome home;
};

TEST_F(ExePackageWrite, StartsWithThePlayerAndIsExecutable) {
    std::string error;
    ASSERT_TRUE(
        WriteExePackage(Path("player"), Path("show"), "", "", CExeAnimAttrib{}, Animation(), error))
        << error;
    const std::vector<uint8_t> bytes = ReadFileBytes(Path("show"));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
              ReadFileBytes(Path("player")));
    struct stat info {};
    ASSERT_EQ(stat(Path("show").c_str(), &info), 0);
    EXPECT_NE(info.st_mode & S_IXUSR, 0u);
    const CAnimationPackage package = Load(Path("show"));
    // No picture was given: the record says so.
    EXPECT_EQ(package.attrib.hasBackground, 0);
    EXPECT_EQ(package.attrib.hasSound, 0);
    EXPECT_EQ(package.frames.size(), 1u);
    // No temporary is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("show.", 0), 0u) << entry.path();
}

TEST_F(ExePackageWrite, SoundKindFollowsTheExtension) {
    const struct {
        const char* name;
        int wave;
    } cases[] = {{"a.WAV", 1}, {"b.wav", 1}, {"c.mp3", 0}, {"d.Mp3", 0}};
    for (const auto& c : cases) {
        WriteFileBytes(Path(c.name), {1, 2, 3, 4});
        std::string error;
        ASSERT_TRUE(WriteExePackage(Path("player"), Path("show"), Path(c.name), "",
                                    CExeAnimAttrib{}, Animation(), error))
            << error;
        const CAnimationPackage package = Load(Path("show"));
        EXPECT_EQ(package.attrib.hasSound, 1) << c.name;
        EXPECT_EQ(package.attrib.soundIsWave, c.wave) << c.name;
        EXPECT_EQ(package.sound, (std::vector<uint8_t>{1, 2, 3, 4})) << c.name;
    }
}

TEST_F(ExePackageWrite, UnreadablePictureLeavesThePackageWithoutOne) {
    WriteFileBytes(Path("style.gif"), {'G', 'I', 'F'});
    CCapturingReportSink reports;
    std::string error;
    ASSERT_TRUE(WriteExePackage(Path("player"), Path("show"), "", Path("style.gif"),
                                CExeAnimAttrib{}, Animation(), error))
        << error;
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_NE(reports.entries[0].text.find(Path("style.gif")), std::string::npos);
    EXPECT_EQ(Load(Path("show")).attrib.hasBackground, 0);
}

TEST_F(ExePackageWrite, BackgroundKeepsItsSizeAndItsWhiteIsTransparent) {
    // A 6x4 picture: white with a blue middle.
    std::vector<uint32_t> pixels(24, 0xFFFFFFFF);
    pixels[8] = pixels[9] = pixels[14] = pixels[15] = 0xFF0000FF;
    CImageFileReader png;
    ASSERT_TRUE(png.Save(Path("style.png"), 0, 0, 6, 4, pixels.data(), 0));
    CExeAnimAttrib attrib;
    attrib.dimensionMode = 0;
    std::string error;
    ASSERT_TRUE(WriteExePackage(Path("player"), Path("show"), "", Path("style.png"), attrib,
                                Animation(), error))
        << error;
    const CAnimationPackage package = Load(Path("show"));
    ASSERT_TRUE(package.background.image);
    EXPECT_EQ(package.background.image->Width(), 6);
    EXPECT_EQ(package.background.image->Height(), 4);
    EXPECT_EQ(package.attrib.transparentColour, 0xFFFFFFFFu);
    const CPaletteEntry middle =
        package.background.image->Palette()[package.background.image->PixelIndex(2, 1)];
    EXPECT_EQ(middle.blue, 255);
    EXPECT_EQ(middle.red, 0);
}

TEST_F(ExePackageWrite, EmptyPathAsksForTheFile) {
    std::string error;
    EXPECT_FALSE(WriteExePackage(Path("player"), "", "", "", CExeAnimAttrib{}, Animation(), error));
    EXPECT_EQ(error, "Please enter executable file!");
}

} // namespace
