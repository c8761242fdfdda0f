// The Photoshop brush reader: PackBits runs, the corpus written by
// scripts/make-abr-corpus.py (tests/fuzz/abr/) read brush by brush against
// the pattern the script draws, cuts of every good file, and the import's
// GIF pictures as ImageMagick reads them.
#include "command_runner.h"
#include "figures/decorations/brush_services.h"
#include "foundation/imagefile/image_file_reader.h"
#include "media/abr_reader.h"
#include "paint/brush_library.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// The script's Pattern(width, height, seed).
std::vector<uint8_t> Pattern(int width, int height, int seed) {
    // In every third row (y % 3 == 0) the left half is zero, with the half rounded down, and every
    // other pixel steps by 7 across and 13 down, modulo 256. For 5 x 4 with seed 1, row 0 is 0, 0,
    // 15, 22, 29 and row 1 is 14, 21, 28, 35, 42. The formula must stay equal to the script's, or
    // every good file fails its comparison.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(y % 3 == 0 && x < width / 2 ? 0
                                                        : uint8_t((seed + 7 * x + 13 * y) % 256));
    return bytes;
}

// What one brush of a good file must come back as. The number counts from 0 over the brushes in
// the file, including those passed over, so it can differ from the index in the list of brushes
// read.
struct Expected {
    int number, width, height, seed;
};

// Copies each brush out of the callback, so the list stays valid after the reader returns. Brushes
// handed over before an error are still returned; callers look at both the list and the result.
std::vector<CAbrBrush> ReadAll(const std::vector<uint8_t>& bytes, CAbrReadResult& result) {
    std::vector<CAbrBrush> brushes;
    result = ReadAbrBrushes(bytes.data(), bytes.size(),
                            [&](CAbrBrush& brush) { brushes.push_back(brush); });
    return brushes;
}

// A control byte n below 0x80 copies the next n + 1 bytes; from 0x80 up it repeats the next byte
// 257 - n times. So 0xFF gives 2, 0xFD gives 4 and 0x80 gives 129, where the usual PackBits rule
// makes 0x80 a no-op.
TEST(AbrReader, PackBitsRuns) {
    const struct {
        std::vector<uint8_t> packed;
        std::vector<uint8_t> unpacked;
    } cases[] = {
        {{0xFF, 7}, {7, 7}},
        {{0x80, 9}, std::vector<uint8_t>(129, 9)},
        {{0x00, 5}, {5}},
        {{0x02, 1, 2, 3, 0xFD, 4}, {1, 2, 3, 4, 4, 4, 4}},
        // A copy cut short by the end takes what is there.
        {{0x05, 1, 2}, {1, 2}},
        // A control byte with nothing after it ends the data.
        {{0x01, 4, 5, 0xFE}, {4, 5}},
        {{0xFE}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnpackBitsRle(c.packed.data(), c.packed.size()), c.unpacked)
            << "packed of " << c.packed.size() << " bytes";
}

TEST(AbrReader, CorpusBrushesFollowTheScriptsPattern) {
    const std::map<std::string, std::vector<Expected>> good = {
        {"good-v1-computed-then-sampled.abr", {{1, 5, 4, 1}}},
        {"good-v2-packed-named.abr", {{0, 9, 6, 2}}},
        {"good-v2-long-runs.abr", {{0, 129, 3, 3}}},
        {"good-v6-1-two-brushes.abr", {{0, 3, 3, 4}, {1, 16, 16, 5}}},
        {"good-v6-2-section-tail.abr", {{0, 7, 5, 6}}},
        {"good-v6-2-large-brush.abr", {{0, 48, 40, 9}}},
    };
    // The lambda returns true only for a file read without any complaint, and fills the error
    // otherwise. For good files it also compares every brush while it is at it.
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("abr", [&](const CCorpusFile& file, std::string& error) {
            CAbrReadResult result;
            const std::vector<CAbrBrush> brushes = ReadAll(file.bytes, result);
            error = result.error;
            // A refused brush does not set result.error, so the refusals are joined on here;
            // without this a file whose only fault is one bad brush would count as read.
            for (const std::string& line : result.refused)
                error += (error.empty() ? "" : "; ") + line;
            if (file.IsGood()) {
                // Throws for a good file the table does not list, so a new good file in the corpus
                // needs a row above and a higher count below.
                const std::vector<Expected>& expected = good.at(file.name);
                EXPECT_EQ(brushes.size(), expected.size()) << file.name;
                // The size check above does not stop the test, so the loop is bounded by the
                // shorter list.
                for (size_t i = 0; i < std::min(brushes.size(), expected.size()); ++i) {
                    const Expected& e = expected[i];
                    EXPECT_EQ(brushes[i].number, e.number) << file.name;
                    EXPECT_EQ(brushes[i].width, e.width) << file.name;
                    EXPECT_EQ(brushes[i].height, e.height) << file.name;
                    EXPECT_EQ(brushes[i].pixels, Pattern(e.width, e.height, e.seed)) << file.name;
                }
            }
            return error.empty();
        });
    // Ties the corpus to the table: a good file that went missing would otherwise be skipped
    // without a failure.
    EXPECT_EQ(counts.good, 6);
    EXPECT_GE(counts.broken, 8);
}

// Each of these files yields no brush and exactly one refusal. The words are only a part of that
// message, which may say more. In the last case 8192 bytes are 4096 row lengths of two bytes each,
// with no packed data behind them.
TEST(AbrReader, RefusedBrushesAreNamedAndTheRestRead) {
    const struct {
        const char* file;
        const char* words;
    } cases[] = {
        {"hand-v2-depth-16.abr", "brush 0: its pixels have 16 bits"},
        {"hand-v1-unknown-type.abr", "brush 0: type 7"},
        {"hand-v2-bounds-inverted.abr", "brush 0: bounds of -4 x -4"},
        {"hand-v6-rows-past-brush.abr", "brush 0: row 0: packed row"},
        {"hand-v1-empty-rows.abr",
         "brush 0: bounds of 4096 x 4096 pixels from 8192 bytes of row lengths and packed rows"},
    };
    for (const auto& c : cases) {
        CAbrReadResult result;
        const std::vector<CAbrBrush> brushes =
            ReadAll(ReadFuzzCorpus("abr", c.file).at(0).bytes, result);
        EXPECT_TRUE(brushes.empty()) << c.file;
        ASSERT_EQ(result.refused.size(), 1u) << c.file;
        EXPECT_NE(result.refused[0].find(c.words), std::string::npos)
            << c.file << ": " << result.refused[0];
    }
}

// Sixteen copies of the corpus' brush of empty rows (4096 x 4096 pixels
// declared by 8 KB each): the import refuses each by name before its
// picture is made or written, costing a few megabytes where each brush
// read would cost 16 MB and a picture on disk.
TEST(AbrReader, BrushesOfEmptyRowsAreRefusedAtLittleCost) {
    CTempHome home;
    const std::vector<uint8_t> one = ReadFuzzCorpus("abr", "hand-v1-empty-rows.abr").at(0).bytes;
    // Keeps begin() + 4 below inside the file.
    ASSERT_GT(one.size(), 4u);
    constexpr int kBrushes = 16;
    // A header of two big-endian 16-bit values: version 1, then the brush count. Each copy
    // appended below leaves out its own four header bytes.
    std::vector<uint8_t> file{0, 1, 0, kBrushes};
    for (int i = 0; i < kBrushes; ++i)
        file.insert(file.end(), one.begin() + 4, one.end());
    const std::string abr = home.Path() + "/empty.abr";
    WriteFileBytes(abr, file);
    // The problems travel out through the message string, one per line, and the lambda's return
    // value is the number of pictures reported, so a status of 0 goes with no picture written.
    const CBoundedRun run = RunBounded(
        [&](std::string& message) {
            int written = 0;
            const CAbrImportResult result = ImportPhotoshopBrushes(
                abr, home.Path() + "/", [&](int, const std::string&) { ++written; });
            for (const std::string& problem : result.problems)
                message += problem + "\n";
            return written;
        },
        60);
    EXPECT_EQ(run.status, 0) << run.message;
    size_t refusals = 0;
    // Counts the matches: each search starts one character past the start of the last match, and
    // npos ends the loop.
    for (size_t at = 0; (at = run.message.find("bounds of 4096 x 4096 pixels from 8192 bytes of "
                                               "row lengths and packed rows",
                                               at)) != std::string::npos;
         ++at)
        ++refusals;
    EXPECT_EQ(refusals, size_t(kBrushes)) << run.message;
    // The limit of 8 MB is half of what the pixels of a single 4096 x 4096 brush take at one byte
    // each, so unpacking even one brush breaks it.
    EXPECT_LT(run.grownKilobytes, 8 * 1024);
}

TEST(AbrReader, EveryCutOfAGoodFileStopsCleanly) {
    for (const CCorpusFile& file : ReadFuzzCorpus("abr", "good-")) {
        CAbrReadResult whole;
        // The uncut file sets the number of brushes that no cut may exceed.
        const size_t all = ReadAll(file.bytes, whole).size();
        ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
            CAbrReadResult result;
            const std::vector<CAbrBrush> brushes = ReadAll(cut, result);
            EXPECT_LE(brushes.size(), all) << file.name << " cut at " << size;
            // A cut inside the brushes is named; only the closing tail of a
            // version 6 section may go unnoticed.
            if (brushes.size() < all) {
                // Either report will do: an error that ends the whole read, or a refusal of the
                // brush that was cut.
                EXPECT_FALSE(result.error.empty() && result.refused.empty())
                    << file.name << " cut at " << size;
            }
        });
    }
}

TEST(AbrReader, ImportWritesGreyGifsAndMakesLibraryBrushes) {
    CTempHome home;
    RegisterFigureBrushServices();
    const std::string root = home.Path() + "/BrushTexture/";
    const std::string abr = home.Path() + "/strokes.abr";
    WriteFileBytes(abr, ReadFuzzCorpus("abr", "good-v1-computed-then-sampled.abr").at(0).bytes);

    std::vector<CPaintBrush> added;
    std::vector<std::string> pictures;
    const CAbrImportResult result =
        ImportPhotoshopBrushes(abr, root, [&](int number, const std::string& picture) {
            pictures.push_back(picture);
            added.push_back(MakeTextureBrush(number, picture));
        });
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.version, 1);
    EXPECT_TRUE(result.problems.empty());
    ASSERT_EQ(added.size(), 1u);
    // Only the sampled brush, number 1, is written and added.
    EXPECT_EQ(pictures[0], root + "Photoshop_Brush_strokes.abr/Brush_1.gif");
    // The library name counts from 1 while the picture's file name keeps the number from 0, so
    // number 1 gives Brush_2 beside Brush_1.gif.
    EXPECT_EQ(added[0].name, "Brush_2");
    EXPECT_EQ(added[0].shape, 1);
    EXPECT_FLOAT_EQ(added[0].spacing, 50.0f);
    EXPECT_FLOAT_EQ(added[0].size, 4.5f); // (5 + 4) / 2
    EXPECT_FLOAT_EQ(added[0].transparencyPoints[1].y, 255.0f);

    // ImageMagick is the judge of the picture: its size and its greys.
    const CCommandResult size = RunCommand({"identify", "-format", "%w %h %m", pictures[0]});
    ASSERT_EQ(size.status, 0) << size.err;
    EXPECT_EQ(size.out, "5 4 GIF");
    // "gray:-" sends bare grey levels to standard output, one byte a pixel and no header, so the
    // 20 bytes compare directly with the pattern.
    const CCommandResult grey = RunCommand({"convert", pictures[0], "-depth", "8", "gray:-"});
    ASSERT_EQ(grey.status, 0) << grey.err;
    const std::vector<uint8_t> levels(grey.out.begin(), grey.out.end());
    EXPECT_EQ(levels, Pattern(5, 4, 1));

    // A second import writes into the same folder and replaces its picture.
    const CAbrImportResult again =
        ImportPhotoshopBrushes(abr, root, [](int, const std::string&) {});
    // The import counts the brush itself; the callback here does nothing.
    EXPECT_EQ(again.added, 1);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(root + "Photoshop_Brush_strokes.abr"))
        ++files;
    EXPECT_EQ(files, 1u);
}

namespace {

// A packed sampled brush of version 1: rows of width zeros, each packed as
// runs of 128, or rows that claim no bytes when empty.
std::vector<uint8_t> PackedZeroBrush(int width, int height, bool empty) {
    std::vector<uint8_t> row;
    // A run of n zeros has the control byte 257 - n, so a full run is 129 and a row of 8192 takes
    // 64 runs, or 128 bytes. A remainder of 1 gives 256, which wraps to 0: a copy of one byte,
    // still a single zero.
    for (int left = width; !empty && left > 0; left -= 128)
        row.insert(row.end(), {uint8_t(257 - std::min(left, 128)), 0});
    std::vector<uint8_t> data{0, 0, 0, 0, 0, 25, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    // The bounds go in as top, left, bottom, right, each a big-endian 32-bit value, so height
    // comes before width. 8192 becomes 0, 0, 32, 0.
    for (const int v : {0, 0, height, width})
        data.insert(data.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    data.insert(data.end(), {0, 8, 1});
    // All the row lengths, two bytes each, come before the first packed row. Empty rows have
    // length 0, so this table is then all the pixel data there is.
    for (int y = 0; y < height; ++y)
        data.insert(data.end(), {uint8_t(row.size() >> 8), uint8_t(row.size())});
    for (int y = 0; y < height; ++y)
        data.insert(data.end(), row.begin(), row.end());
    // Taken once the data is complete, and it leaves out the six bytes of type and length put in
    // front.
    const uint32_t length = uint32_t(data.size());
    std::vector<uint8_t> brush{
        0, 2, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    brush.insert(brush.end(), data.begin(), data.end());
    return brush;
}

} // namespace

// The largest brush read is a picture the program's own picture reader
// takes back as a texture; one row more, or rows whose bytes cannot hold
// their pixels, are refused before anything is unpacked or written.
TEST(AbrReader, ImportedPicturesAreOnesTheProgramReads) {
    CTempHome home;
    // 8192 x 4096 is exactly the limit of 33554432 pixels, and 4097 rows go 8192 over it with both
    // sides still allowed. The third brush is well under the limit but has only 64 x 2 = 128 bytes
    // for its rows.
    const std::vector<std::vector<uint8_t>> brushes = {PackedZeroBrush(8192, 4096, false),
                                                       PackedZeroBrush(8192, 4097, false),
                                                       PackedZeroBrush(8192, 64, true)};
    std::vector<uint8_t> file{0, 1, 0, uint8_t(brushes.size())};
    for (const std::vector<uint8_t>& brush : brushes)
        file.insert(file.end(), brush.begin(), brush.end());
    const std::string abr = home.Path() + "/limits.abr";
    WriteFileBytes(abr, file);

    std::vector<std::string> pictures;
    const CAbrImportResult result =
        ImportPhotoshopBrushes(abr, home.Path() + "/", [&](int, const std::string& picture) {
            pictures.push_back(picture);
        });
    ASSERT_EQ(pictures.size(), 1u);
    ASSERT_EQ(result.problems.size(), 2u);
    // A refused brush keeps its place in the numbering, and the import goes on to the next one
    // after it.
    EXPECT_NE(result.problems[0].find("brush 1: bounds of 8192 x 4097 pixels (1 to 16384 a side "
                                      "and 33554432 pixels are read)"),
              std::string::npos)
        << result.problems[0];
    EXPECT_NE(result.problems[1].find("brush 2: bounds of 8192 x 64 pixels from 128 bytes"),
              std::string::npos)
        << result.problems[1];

    CImageFileReader reader;
    ASSERT_EQ(reader.Open(pictures[0]), 1) << reader.GetError();
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_EQ(reader.GetInfo(x, y, width, height), 1);
    EXPECT_EQ(width, 8192);
    EXPECT_EQ(height, 4096);
    // Filled with 1, a value the picture does not hold, so a pixel the reader left untouched at
    // either end shows up in the checks below.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 1);
    ASSERT_EQ(reader.ReadPixels(pixels.data(), width, height), 1) << reader.GetError();
    EXPECT_EQ(pixels.front(), 0xFF000000u);
    EXPECT_EQ(pixels.back(), 0xFF000000u);
}

TEST(AbrReader, LargeImportedBrushesStopAt128Pixels) {
    CTempHome home;
    RegisterFigureBrushServices();
    const std::string picture = home.Path() + "/wide.gif";
    // The mean of the sides is (300 + 200) / 2 = 250, which is cut to 128; the 5 x 4 brush above
    // keeps its 4.5.
    const std::vector<uint8_t> bytes(300 * 200, 255);
    std::string error;
    ASSERT_TRUE(WriteGreyGif(picture, bytes.data(), 300, 200, error)) << error;
    const CPaintBrush brush = MakeTextureBrush(0, picture);
    EXPECT_FLOAT_EQ(brush.size, 128.0f);
    EXPECT_FLOAT_EQ(brush.spacing, 50.0f);
    EXPECT_EQ(brush.name, "Brush_1");
}

// Only the last part of the path is used, after a slash or a backslash, and a control character
// becomes an underscore. The prefix turns ".." into an ordinary name instead of a step up to the
// parent folder.
TEST(AbrReader, OutputFolderStaysUnderTheRoot) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/home/me/brushes/Leaves.ABR", "/t/Photoshop_Brush_Leaves.ABR"},
        {"C:\\Brushes\\Grass.abr", "/t/Photoshop_Brush_Grass.abr"},
        {"/x/..", "/t/Photoshop_Brush_.."},
        {"odd\x01name.abr", "/t/Photoshop_Brush_odd_name.abr"},
    };
    for (const auto& c : cases) {
        const std::string folder = AbrOutputFolder("/t/", c.path);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(std::filesystem::path(folder).parent_path(), "/t") << c.path;
    }
}

TEST(AbrReader, UnreadableFilesImportNothing) {
    CTempHome home;
    int calls = 0;
    // Shared by both imports, so the final zero covers the missing file as well as the unsupported
    // version.
    const auto count = [&](int, const std::string&) { ++calls; };
    const CAbrImportResult missing =
        ImportPhotoshopBrushes(home.Path() + "/none.abr", home.Path() + "/", count);
    EXPECT_FALSE(missing.opened);
    EXPECT_FALSE(missing.problems.empty());
    const std::string other = home.Path() + "/v3.abr";
    WriteFileBytes(other, ReadFuzzCorpus("abr", "hand-version-3.abr").at(0).bytes);
    const CAbrImportResult version = ImportPhotoshopBrushes(other, home.Path() + "/", count);
    // The file itself could be opened, so opened is true and the version found is still reported;
    // the refusal shows only in the problems.
    EXPECT_TRUE(version.opened);
    EXPECT_EQ(version.version, 3);
    ASSERT_EQ(version.problems.size(), 1u);
    EXPECT_NE(version.problems[0].find("version 3"), std::string::npos);
    EXPECT_EQ(calls, 0);
}

} // namespace
