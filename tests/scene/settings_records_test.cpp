/*
 * Tests the fixed-size settings blocks: system settings of 17 words, project settings of 13 and
 * the older setup of 20. They are checked as defaults, as length-prefixed data files and, for the
 * last two, as archive data whose length on loading depends on the document version in force. The
 * usual pattern fills a record with defaults, loads a file or stream of known words over it and
 * compares the outcome. The path colours are process-wide state that loading and saving system
 * settings share, so the tests of that file use a fixture which puts them back.
 */
#include "foundation/geometry/path_colours.h"
#include "foundation/io/archive.h"
#include "foundation/io/data_files.h"
#include "foundation/io/doc_version.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// A data file as the program writes it: int32 length, then the bytes.
void WriteBlockFile(const std::string& name, const std::vector<int32_t>& words, size_t bytes) {
    std::filesystem::create_directories(GetDataDir());
    std::vector<uint8_t> file(4 + bytes);
    const int32_t length = int32_t(bytes);
    std::memcpy(file.data(), &length, 4);
    // Copies no more than either side holds: 52 bytes take the first 13 of 34 words, 67 cut the
    // 17th word one byte short, and bytes beyond the words stay zero.
    std::memcpy(file.data() + 4, words.data(), std::min(bytes, words.size() * 4));
    WriteFileBytes(GetDataFilePath(name), file);
}

std::vector<int32_t> CountingWords(size_t count, int32_t first) {
    std::vector<int32_t> words(count);
    for (size_t i = 0; i < count; ++i)
        words[i] = first + int32_t(i);
    return words;
}

std::vector<int32_t> ReadInts(const std::vector<uint8_t>& bytes) {
    std::vector<int32_t> ints(bytes.size() / 4);
    std::memcpy(ints.data(), bytes.data(), ints.size() * 4);
    return ints;
}

// Restores the process-wide path colours a test changes.
class PathColours : public ::testing::Test {
protected:
    void SetUp() override {
        SetPathLineColor(kDefaultPathLineColor);
        SetPathSelectedColor(kDefaultPathSelectedColor);
    }
    // The colours outlive the test's settings objects, so leaving them changed would alter what
    // later tests in the same process read and save.
    void TearDown() override { SetUp(); }
    CTempHome home;
};

using SystemSettingsFile = PathColours;

} // namespace

TEST(SettingsDefaults, SystemSettingsHoldTheirDocumentedValues) {
    CSystemSettings s;
    SystemSettingsDefaults(s);
    // Values are compared as unsigned because the colours have their top bit set and would be
    // negative as the stored int32.
    const std::pair<SystemWord, uint32_t> expected[] = {
        {SystemWord::PlayLoop, 1},
        {SystemWord::KeyStep, 1},
        {SystemWord::DefaultFrames, 125},
        {SystemWord::PaletteColors, 256},
        {SystemWord::EffectIn, 20},
        {SystemWord::EffectStay, 20},
        {SystemWord::EffectOut, 20},
        {SystemWord::GridSize, 10},
        {SystemWord::FeatherWidth, 0},
        {SystemWord::CaptureMouse, 1},
        {SystemWord::PathLineColor, 0xff0000ffu},
        {SystemWord::PathSelectedColor, 0xffff0000u},
        {SystemWord::Reserved14, 64},
        {SystemWord::ShowTimeline, 1},
        {SystemWord::UndoLevels, 5},
    };
    for (const auto& [word, value] : expected)
        EXPECT_EQ(uint32_t(s[word]), value) << "word " << int(word);
}

TEST(SettingsDefaults, ProjectSettingsHoldTheirDocumentedValues) {
    CProjectSettings p;
    ProjectSettingsDefaults(p);
    const std::pair<ProjectWord, uint32_t> expected[] = {
        {ProjectWord::CanvasWidth, 256},       {ProjectWord::CanvasHeight, 256},
        {ProjectWord::FillColor, 0xff000000u}, {ProjectWord::Quality, 1},
        {ProjectWord::AntiAlias, 0},           {ProjectWord::FrameRate, 25},
        {ProjectWord::MovieMirrorX, 0},        {ProjectWord::MovieMirrorY, 0},
        {ProjectWord::MovieRotate90, 0},       {ProjectWord::MovieAudioRemoved, 0},
        {ProjectWord::FrameCount, 1},
    };
    for (const auto& [word, value] : expected)
        EXPECT_EQ(uint32_t(p[word]), value) << "word " << int(word);
    // The defaults must pass the same check that refuses unusable blocks, or a fresh project would
    // begin unusable.
    std::string why;
    EXPECT_TRUE(CheckProjectSettings(p, why)) << why;
}

TEST(SettingsDefaults, OldSetupHoldsItsDocumentedValues) {
    COldSetup old;
    OldSetupDefaults(old);
    const int32_t expected[] = {256, 256, int32_t(0xff000000u), 1, 0, 1, 5, 1, 256};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(old.words[i], expected[i]) << "word " << i;
    // Word 9 holds the bits of a float. Reading them as an integer would give 1120403456 in place
    // of 100.
    EXPECT_EQ(std::bit_cast<float>(old.words[9]), 100.0f);
    const int32_t later[] = {256, 256, 20, 20, 20, 10, 0};
    for (size_t i = 0; i < std::size(later); ++i)
        EXPECT_EQ(old.words[10 + i], later[i]) << "word " << 10 + i;
    EXPECT_EQ(old.words[19], 1);
}

TEST_F(SystemSettingsFile, A68ByteBlockReplacesTheDefaultsAndSetsThePathColours) {
    std::vector<int32_t> words = CountingWords(17, 1000);
    // Loading checks the range of words 2 and 16. Counting makes word 2 a valid length of 1002,
    // and 3 is a valid undo level, so the block comes back unchanged.
    words[16] = 3; // undo levels
    words[12] = int32_t(0x80112233u);
    words[13] = int32_t(0x40445566u);
    WriteBlockFile("System_Set", words, 68);

    CSystemSettings s;
    SystemSettingsDefaults(s);
    ASSERT_TRUE(LoadSystemSettings(s));
    EXPECT_EQ(std::vector<int32_t>(s.words.begin(), s.words.end()), words);
    EXPECT_EQ(s[SystemWord::UndoLevels], 3);
    // Loading has an effect beyond s: words 12 and 13 become the process-wide path colours.
    EXPECT_EQ(GetPathLineColor(), 0x80112233u);
    EXPECT_EQ(GetPathSelectedColor(), 0x40445566u);
}

TEST_F(SystemSettingsFile, ABlockOfAnyOtherLengthKeepsTheDefaults) {
    // The lengths include one byte either side of 68, the 52 of a project block and twice the
    // right size, which shows that a longer block is not cut down to fit.
    for (size_t bytes : {size_t(0), size_t(52), size_t(67), size_t(69), size_t(136)}) {
        WriteBlockFile("System_Set", CountingWords(34, 7), bytes);
        CSystemSettings s, defaults;
        SystemSettingsDefaults(s);
        SystemSettingsDefaults(defaults);
        EXPECT_FALSE(LoadSystemSettings(s)) << bytes << " bytes";
        EXPECT_EQ(s, defaults) << bytes << " bytes";
        EXPECT_EQ(GetPathLineColor(), kDefaultPathLineColor) << bytes << " bytes";
    }
}

TEST_F(SystemSettingsFile, AFileShorterThanItsLengthKeepsTheDefaults) {
    // The length word promises 68 bytes but 60 follow. They are zeros, so taking them would
    // overwrite nonzero defaults and fail the comparison.
    std::vector<uint8_t> file(4 + 60);
    const int32_t length = 68;
    std::memcpy(file.data(), &length, 4);
    std::filesystem::create_directories(GetDataDir());
    WriteFileBytes(GetDataFilePath("System_Set"), file);
    CSystemSettings s, defaults;
    SystemSettingsDefaults(s);
    SystemSettingsDefaults(defaults);
    EXPECT_FALSE(LoadSystemSettings(s));
    EXPECT_EQ(s, defaults);
}

// Loading repairs these two words one by one instead of refusing the block. A value outside the
// range becomes the default and is not clamped: one above the largest undo level gives 5, while 1
// and the maximum are kept.
TEST_F(SystemSettingsFile, DamagedProjectLengthAndUndoLevelsTakeTheirDefaults) {
    struct Case {
        SystemWord word;
        int32_t stored;
        int32_t expected;
    };
    const int32_t most = std::numeric_limits<int32_t>::max();
    const int32_t least = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        {SystemWord::DefaultFrames, 0, 125},
        {SystemWord::DefaultFrames, -25, 125},
        {SystemWord::DefaultFrames, least, 125},
        {SystemWord::DefaultFrames, kMaxFrameCount + 1, 125},
        {SystemWord::DefaultFrames, 1, 1},
        {SystemWord::DefaultFrames, kMaxFrameCount, kMaxFrameCount},
        {SystemWord::UndoLevels, 0, 5},
        {SystemWord::UndoLevels, -3, 5},
        {SystemWord::UndoLevels, kMaxUndoLevels + 1, 5},
        {SystemWord::UndoLevels, most, 5},
        {SystemWord::UndoLevels, 1, 1},
        {SystemWord::UndoLevels, 200, 200},
        {SystemWord::UndoLevels, kMaxUndoLevels, kMaxUndoLevels},
    };
    for (const Case& c : cases) {
        CSystemSettings stored;
        SystemSettingsDefaults(stored);
        stored[SystemWord::GridSize] = 40;
        stored[c.word] = c.stored;
        WriteBlockFile("System_Set", std::vector<int32_t>(stored.words.begin(), stored.words.end()),
                       68);
        CSystemSettings s;
        SystemSettingsDefaults(s);
        ASSERT_TRUE(LoadSystemSettings(s));
        EXPECT_EQ(s[c.word], c.expected) << int(c.word) << " stored " << c.stored;
        EXPECT_EQ(s[SystemWord::GridSize], 40) << "the other words are still taken";
    }
}

// A damaged default length must not give the start project a length that
// its own file cannot hold.
TEST_F(SystemSettingsFile, AZeroDefaultLengthStillStartsASavableProject) {
    CSystemSettings stored;
    SystemSettingsDefaults(stored);
    stored[SystemWord::DefaultFrames] = 0;
    WriteBlockFile("System_Set", std::vector<int32_t>(stored.words.begin(), stored.words.end()),
                   68);
    // The constructor reads the settings, so the file has to be in place first. The stored 0 is
    // repaired to 125, which becomes the frame count of the start project.
    CSceneManager scene(SceneSettingsFiles::Use);
    std::string why;
    EXPECT_TRUE(CheckProjectSettings(scene.GetProjectSettings(), why)) << why;
    EXPECT_EQ(scene.GetFrameCount(), 125);
}

TEST_F(SystemSettingsFile, SavingStoresThePathColoursInWords12And13) {
    CSystemSettings s;
    SystemSettingsDefaults(s);
    s[SystemWord::DefaultFrames] = 300;
    // The colours are set apart from s, which still holds the default ones. Saving must fetch the
    // current values itself and put them into s too, or the comparison of s with the reloaded
    // record at the end would fail.
    SetPathLineColor(0xff00ff00u);
    SetPathSelectedColor(0xff123456u);
    ASSERT_TRUE(SaveSystemSettings(s));

    const std::vector<int32_t> file = ReadInts(ReadFileBytes(GetDataFilePath("System_Set")));
    ASSERT_EQ(file.size(), 1u + 17u);
    EXPECT_EQ(file[0], 68);
    EXPECT_EQ(file[1 + 2], 300);
    EXPECT_EQ(uint32_t(file[1 + 12]), 0xff00ff00u);
    EXPECT_EQ(uint32_t(file[1 + 13]), 0xff123456u);

    CSystemSettings loaded;
    SystemSettingsDefaults(loaded);
    ASSERT_TRUE(LoadSystemSettings(loaded));
    EXPECT_EQ(loaded, s);
}

TEST(ProjectSettingsFile, A48ByteBlockIsIgnored) {
    CTempHome home;
    // These are usable values, 640 by 480 at rate 30, lacking just the thirteenth word, the frame
    // count. The length alone rules the block out, and no part of it is taken.
    WriteBlockFile("Project_Set", {640, 480, 640, 480, 0, 2, 1, 30, 0, 0, 0, 0}, 48);
    CProjectSettings p;
    ProjectSettingsDefaults(p);
    EXPECT_FALSE(LoadProjectSettings(p));
    EXPECT_EQ(p[ProjectWord::CanvasWidth], 256);
    EXPECT_EQ(p[ProjectWord::CanvasHeight], 256);
    EXPECT_EQ(p[ProjectWord::FrameRate], 25);
}

TEST(ProjectSettingsFile, A52ByteBlockIsTakenAndRoundTrips) {
    CTempHome home;
    CProjectSettings saved;
    ProjectSettingsDefaults(saved);
    saved[ProjectWord::CanvasWidth] = 640;
    saved[ProjectWord::OutputHeight] = 120;
    saved[ProjectWord::FrameCount] = 250;
    ASSERT_TRUE(SaveProjectSettings(saved));
    EXPECT_EQ(ReadFileBytes(GetDataFilePath("Project_Set")).size(), 4u + 52u);

    CProjectSettings loaded;
    ProjectSettingsDefaults(loaded);
    ASSERT_TRUE(LoadProjectSettings(loaded));
    EXPECT_EQ(loaded, saved);
}

// The frames are the canvas at the output scale: a narrow canvas with a
// wide output makes frames higher than any side a project may have.
TEST(ProjectSettingsFile, OutputFramesHigherThanAnySideAreRefused) {
    struct Case {
        int32_t canvasWidth, canvasHeight, outputWidth;
        int64_t height;
        bool usable;
    };
    // The height is canvas height times output width divided by canvas width, rounded down: 600 *
    // 106 / 800 gives 79. At 1024 * 1025 / 64 the result 16400 passes the largest side, 16384, and
    // is refused, whereas 16384 itself is allowed. A height of 0 is not refused by this check.
    const Case cases[] = {
        {4, 1024, 1024, 262144, false},
        {1, kMaxFrameSide, kMaxFrameSide, int64_t(kMaxFrameSide) * kMaxFrameSide, false},
        {64, 1024, 1025, 16400, false},
        {64, 1024, 1024, 16384, true},
        {1024, 4, 4, 0, true},
        {800, 600, 106, 79, true},
    };
    for (const Case& c : cases) {
        CProjectSettings settings;
        ProjectSettingsDefaults(settings);
        settings[ProjectWord::CanvasWidth] = c.canvasWidth;
        settings[ProjectWord::CanvasHeight] = c.canvasHeight;
        settings[ProjectWord::OutputWidth] = c.outputWidth;
        EXPECT_EQ(ProjectOutputHeight(settings), c.height) << c.canvasWidth;
        std::string why;
        EXPECT_EQ(CheckProjectSettings(settings, why), c.usable) << c.canvasWidth << ": " << why;
        // The reason has to name the offending frame size, such as 1024x262144 in the first case,
        // since neither the canvas sides nor the output width are too large by themselves.
        if (!c.usable) {
            EXPECT_NE(why.find(std::to_string(c.outputWidth) + "x" + std::to_string(c.height)),
                      std::string::npos)
                << why;
        }
    }
}

TEST(ProjectSettingsFile, ABlockDescribingAnUnusableProjectIsIgnored) {
    CTempHome home;
    struct Case {
        ProjectWord word;
        int32_t value;
        const char* field;
    };
    const Case cases[] = {
        {ProjectWord::CanvasWidth, 0, "canvas width 0"},
        {ProjectWord::CanvasHeight, -4, "canvas height -4"},
        {ProjectWord::OutputWidth, kMaxFrameSide + 1, "output width 16385"},
        {ProjectWord::FrameCount, 0, "frame count 0"},
        {ProjectWord::FrameCount, kMaxFrameCount + 1, "frame count 1000001 is not in 1..1000000"},
        {ProjectWord::FrameCount, 0x7fffffff, "frame count 2147483647"},
        {ProjectWord::FrameRate, 0, "frame rate 0"},
        {ProjectWord::FrameRate, -25, "frame rate -25"},
        {ProjectWord::FrameRate, kMaxFrameRate + 1, "frame rate 601 is not in 1..600"},
        {ProjectWord::FrameRate, 0x7fffffff, "frame rate 2147483647"},
    };
    for (const Case& c : cases) {
        CProjectSettings bad;
        ProjectSettingsDefaults(bad);
        bad[c.word] = c.value;
        std::string why;
        EXPECT_FALSE(CheckProjectSettings(bad, why));
        EXPECT_NE(why.find(c.field), std::string::npos) << why;

        // The block has the right length of 52 and is refused for its content. Unlike the two
        // repaired system words, one bad project word costs the whole block.
        WriteBlockFile("Project_Set", std::vector<int32_t>(bad.words.begin(), bad.words.end()), 52);
        CProjectSettings p, defaults;
        ProjectSettingsDefaults(p);
        ProjectSettingsDefaults(defaults);
        EXPECT_FALSE(LoadProjectSettings(p)) << c.field;
        EXPECT_EQ(p, defaults) << c.field;
    }
}

TEST(ProjectSettingsArchive, StoringWritesThe52ByteFormInArchiveOrder) {
    CProjectSettings p;
    for (size_t i = 0; i < p.words.size(); ++i)
        p.words[i] = 100 + int32_t(i);
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    {
        // Even inside an old document's scope, this program writes the full form.
        CDocumentVersionScope old(38);
        SerializeProjectSettings(ar, p);
    }
    // Word i holds 100 + i, so the numbers show the order: words 4 to 7 go before 2 and 3, and
    // word 11 goes before 8.
    EXPECT_EQ(ReadInts(file.Bytes()), (std::vector<int32_t>{100, 101, 104, 105, 106, 107, 102, 103,
                                                            111, 108, 109, 110, 112}));
}

TEST(ProjectSettingsArchive, LoadingReads44BytesBeforeVersion41And52From41On) {
    struct Case {
        uint16_t version;
        size_t bytes;
    };
    // Versions 40 and 41 sit on the boundary. The shorter form lacks the output width and height,
    // two words of 4 bytes.
    for (const Case c : {Case{39, 44}, Case{40, 44}, Case{41, 52}, Case{62, 52}}) {
        // The stream: the block's words, then a marker word.
        std::vector<int32_t> stream = CountingWords(c.bytes / 4, 500);
        // Gives a reader that runs past the block something to consume, so the mistake shows in
        // the position and not as a failed read.
        stream.push_back(-1);
        CMemFile file(
            std::vector<uint8_t>(reinterpret_cast<uint8_t*>(stream.data()),
                                 reinterpret_cast<uint8_t*>(stream.data()) + stream.size() * 4));
        CArchive ar(&file, CArchive::load);
        CProjectSettings p;
        ProjectSettingsDefaults(p);
        // Values that do not occur in the stream show whether the output size was read or left
        // alone.
        p[ProjectWord::OutputWidth] = 77;
        p[ProjectWord::OutputHeight] = 66;
        {
            CDocumentVersionScope version(c.version);
            SerializeProjectSettings(ar, p);
        }
        ASSERT_TRUE(ar.IsOk());
        EXPECT_EQ(file.GetPosition(), c.bytes) << "version " << c.version;
        EXPECT_EQ(p[ProjectWord::CanvasWidth], 500);
        EXPECT_EQ(p[ProjectWord::CanvasHeight], 501);
        EXPECT_EQ(p[ProjectWord::FillColor], 502);
        EXPECT_EQ(p[ProjectWord::FrameRate], 505);
        // After the frame rate in stream word 5, the short form goes straight on to the audio word
        // at 6. The long form has the output size at 6 and 7, which moves the frame count from 10
        // to 12.
        if (c.bytes == 44) {
            EXPECT_EQ(p[ProjectWord::OutputWidth], 77);
            EXPECT_EQ(p[ProjectWord::OutputHeight], 66);
            EXPECT_EQ(p[ProjectWord::MovieAudioRemoved], 506);
            EXPECT_EQ(p[ProjectWord::FrameCount], 510);
        } else {
            EXPECT_EQ(p[ProjectWord::OutputWidth], 506);
            EXPECT_EQ(p[ProjectWord::OutputHeight], 507);
            EXPECT_EQ(p[ProjectWord::MovieAudioRemoved], 508);
            EXPECT_EQ(p[ProjectWord::FrameCount], 512);
        }
    }
}

TEST(OldSetupBlock, ItsLengthFollowsTheDocumentVersion) {
    struct Case {
        uint16_t version;
        size_t bytes;
    };
    // The cases straddle the versions at which the block grows: 3, 4, 11, 23, 34 and 37.
    const Case cases[] = {{0, 40},  {2, 40},  {3, 48},  {4, 60},  {10, 60}, {11, 64}, {22, 64},
                          {23, 68}, {33, 68}, {34, 76}, {36, 76}, {37, 80}, {38, 80}};
    for (const Case& c : cases) {
        std::vector<int32_t> stream = CountingWords(21, 1);
        CMemFile file(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(stream.data()),
                                           reinterpret_cast<uint8_t*>(stream.data()) + 84));
        CArchive ar(&file, CArchive::load);
        COldSetup old;
        OldSetupDefaults(old);
        {
            CDocumentVersionScope version(c.version);
            ReadOldSetup(ar, old);
        }
        ASSERT_TRUE(ar.IsOk());
        EXPECT_EQ(file.GetPosition(), c.bytes) << "version " << c.version;
        // The words read are the stream's first ones in order.
        for (size_t i = 0; i < 10; ++i)
            EXPECT_EQ(old.words[i], int32_t(i + 1)) << "version " << c.version << " word " << i;
    }
}

TEST(OldSetupBlock, WordsAbsentFromTheStreamKeepTheirDefaultsOrCopyTheCanvasSize) {
    std::vector<int32_t> stream = CountingWords(20, 1);
    // The stream holds all 20 words for each version, so a word keeps its default because the
    // version leaves it out and not because the data ran out. The version scope lasts until the
    // lambda returns.
    auto read = [&](uint16_t version) {
        CMemFile file(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(stream.data()),
                                           reinterpret_cast<uint8_t*>(stream.data()) + 80));
        CArchive ar(&file, CArchive::load);
        COldSetup old;
        OldSetupDefaults(old);
        CDocumentVersionScope scope(version);
        ReadOldSetup(ar, old);
        return old;
    };
    // Version 2 reads 10 words. Words 10 and 11 then copy the canvas size just read, 1 by 2, and
    // not the default 256, while words 12 and 19 keep their defaults of 20 and 1.
    const COldSetup v2 = read(2);
    EXPECT_EQ(v2.words[10], 1); // canvas width read as word 0
    EXPECT_EQ(v2.words[11], 2);
    EXPECT_EQ(v2.words[12], 20);
    EXPECT_EQ(v2.words[19], 1);

    // Version 23 reads 17 words, so word 16, holding 17, is the last to come from the stream.
    const COldSetup v23 = read(23);
    EXPECT_EQ(v23.words[16], 17);
    EXPECT_EQ(v23.words[17], 0);
    EXPECT_EQ(v23.words[19], 1);

    const COldSetup v37 = read(37);
    EXPECT_EQ(v37.words[19], 20);
}

TEST(OldSetupBlock, TheProjectTakesCanvasSizeFillQualityAndAntiAliasOnly) {
    COldSetup old;
    OldSetupDefaults(old);
    // The first five words have values of their own and the rest are 9, so a 9 in the project
    // would betray a word that should have been ignored.
    old.words = {320, 200, int32_t(0x11223344u), 2, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    CProjectSettings p;
    ProjectSettingsDefaults(p);
    // The frame count and rate differ from the defaults, so the comparison also catches a project
    // that is reset before the old words are applied.
    p[ProjectWord::FrameCount] = 90;
    p[ProjectWord::FrameRate] = 12;
    p[ProjectWord::OutputWidth] = 50;
    CProjectSettings expected = p;
    expected[ProjectWord::CanvasWidth] = 320;
    expected[ProjectWord::CanvasHeight] = 200;
    expected[ProjectWord::FillColor] = int32_t(0x11223344u);
    expected[ProjectWord::Quality] = 2;
    expected[ProjectWord::AntiAlias] = 1;
    ApplyOldSetup(old, p);
    EXPECT_EQ(p, expected);
}
