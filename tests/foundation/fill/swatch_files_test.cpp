// The panel's swatch lists and material record: what is stored reads back
// to the same bytes, and files cut short, with trailing bytes or with a
// count the bytes cannot hold are refused, the caller's list untouched.
#include "foundation/fill/swatch_files.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds one list holding a solid colour, a gradient and an image path, so a single round trip
// goes through three differently filled records. The first swatch keeps its default kind, which
// the palette test expects to be 0 for solid colours. The other tests reuse this list, and the
// material test takes its second entry, so the order matters.
std::vector<CFillStyle> MixedSwatches() {
    std::vector<CFillStyle> swatches(3);
    swatches[0].SetSolidColour(0x80123456);
    swatches[1].kind = 1;
    CGradientFill gradient;
    gradient.stopCount = 3;
    gradient.colours[1] = 0xFF00FF00;
    gradient.positions[1] = 0.4f;
    gradient.positions[2] = 1.0f;
    gradient.shapeKind = 1;
    swatches[1].SetGradient(gradient);
    swatches[2].kind = 2;
    swatches[2].SetImageFile("Material/Stone.jpg");
    return swatches;
}

// Overwrites the leading four bytes, where the list keeps its record count, and leaves the records
// as they were. The vector comes in by value, so the caller's bytes stay intact; it must hold at
// least four bytes.
std::vector<uint8_t> WithCount(std::vector<uint8_t> bytes, int32_t count) {
    std::memcpy(bytes.data(), &count, sizeof count);
    return bytes;
}

TEST(SwatchFiles, ListRoundTripsByteForByte) {
    const std::vector<uint8_t> stored = StoreSwatchList(MixedSwatches());
    std::vector<CFillStyle> read;
    std::string error;
    ASSERT_TRUE(ReadSwatchList(stored.data(), stored.size(), read, error)) << error;
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].colour, 0x80123456u);
    EXPECT_EQ(read[1].kind, 1);
    std::string path;
    EXPECT_TRUE(read[2].GetImageFile(path));
    EXPECT_EQ(path, "Material/Stone.jpg");
    // Comparing the stored bytes again covers the fields that are not checked one by one above,
    // such as the gradient's stops and positions.
    EXPECT_EQ(StoreSwatchList(read), stored);
}

TEST(SwatchFiles, DamagedListsAreRefusedAndLeaveTheListAlone) {
    const std::vector<uint8_t> good = StoreSwatchList(MixedSwatches());
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    struct CCase {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The good list holds three records, so a count of 4 runs out of bytes one record too late,
    // while 0x10000000 asks for over 268 million. The two-byte case stops halfway through the
    // four-byte count.
    const CCase cases[] = {
        {"empty", {}},
        {"count cut short", {3, 0}},
        {"count larger than the records", WithCount(good, 4)},
        {"count past what the bytes hold", WithCount(good, 0x10000000)},
        {"negative count", WithCount(good, -1)},
        {"last record cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"bytes after the last record", trailing},
    };
    for (const CCase& c : cases) {
        // The list starts with one recognisable swatch, so a reader that clears or fills the
        // caller's list before it has checked all the bytes is caught.
        std::vector<CFillStyle> list(1);
        list[0].SetSolidColour(0xFFABCDEF);
        std::string error;
        EXPECT_FALSE(ReadSwatchList(c.bytes.data(), c.bytes.size(), list, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // This has to be an ASSERT: the next line indexes the list and would read past its end if
        // it had been emptied.
        ASSERT_EQ(list.size(), 1u) << c.name;
        EXPECT_EQ(list[0].colour, 0xFFABCDEFu) << c.name;
    }
    // Every shorter prefix of a good file is refused too.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<CFillStyle> list;
        std::string error;
        EXPECT_FALSE(ReadSwatchList(good.data(), n, list, error)) << n << " bytes";
    }
}

TEST(SwatchFiles, MaterialRecordRoundTripsAndRefusesCuts) {
    CMaterialRecord record;
    // The fill brings its own gradient, while the record's separate gradient gets an angle of 30,
    // so the two are told apart when read back.
    record.fill = MixedSwatches()[1];
    record.gradient.angle = 30.0f;
    record.imagePath = "/pictures/wood.png";
    const std::vector<uint8_t> stored = StoreMaterialRecord(record);
    CMaterialRecord read;
    std::string error;
    ASSERT_TRUE(ReadMaterialRecord(stored.data(), stored.size(), read, error)) << error;
    EXPECT_EQ(read.fill.kind, 1);
    EXPECT_EQ(read.gradient.angle, 30.0f);
    EXPECT_EQ(read.imagePath, "/pictures/wood.png");
    EXPECT_EQ(StoreMaterialRecord(read), stored);
    // Starts at zero bytes and ends one short of the full record, so a cut inside any field must
    // fail.
    for (size_t n = 0; n < stored.size(); ++n) {
        CMaterialRecord untouched;
        EXPECT_FALSE(ReadMaterialRecord(stored.data(), n, untouched, error)) << n << " bytes";
    }
}

TEST(SwatchFiles, FilesAreWrittenWholeAndReadBack) {
    const std::string dir = testing::TempDir();
    const std::string path = dir + "/swatch_files_test.dat";
    const std::vector<uint8_t> bytes = StoreSwatchList(MixedSwatches());
    std::string error;
    ASSERT_TRUE(WriteWholeFile(path, bytes, error)) << error;
    std::vector<uint8_t> read;
    ASSERT_TRUE(ReadWholeFile(path, read, error)) << error;
    EXPECT_EQ(read, bytes);
    // A missing file is no error: the page starts with no swatches.
    EXPECT_FALSE(ReadWholeFile(dir + "/no such swatches.dat", read, error));
    // ReadWholeFile returns false both for a missing file and for a failure; only the error text
    // separates them, so it must stay empty here.
    EXPECT_TRUE(error.empty()) << error;
    // A folder in the file's place cannot be replaced by a file.
    EXPECT_FALSE(WriteWholeFile(dir, bytes, error));
    // The text was empty just before, so whatever it holds now came from the failed write.
    EXPECT_FALSE(error.empty());
}

// The fuzz corpus (tests/fuzz/swatch_list/): good lists read and store
// again to the same bytes, no cut of them reads, and each hand-broken one
// fails one check.
TEST(SwatchFiles, CorpusVerdicts) {
    // The callback returns whether the list was read, and the helper holds that against the
    // verdict expected for the file. Good files also get the round trip and truncation checks.
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("swatch_list", [](const CCorpusFile& file, std::string& error) {
            std::vector<CFillStyle> list;
            const bool ok = ReadSwatchList(file.bytes.data(), file.bytes.size(), list, error);
            if (ok && file.IsGood()) {
                EXPECT_EQ(StoreSwatchList(list), file.bytes) << file.name;
                ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                    std::vector<CFillStyle> partial;
                    std::string cutError;
                    EXPECT_FALSE(ReadSwatchList(cut.data(), cut.size(), partial, cutError))
                        << file.name << " cut at " << size;
                });
            }
            // Runs for good and broken files alike, so the fuzz entry point sees the whole corpus
            // in an ordinary test run too.
            FuzzSwatchFiles(file.bytes.data(), file.bytes.size());
            return ok;
        });
    // Without these minimums, an empty or misplaced corpus folder would let the test pass with
    // nothing checked.
    EXPECT_GE(counts.good, 3);
    EXPECT_GE(counts.broken, 6);
}

TEST(SwatchFiles, DefaultPaletteRunsFromWhiteToTheDarkestRed) {
    const std::vector<CFillStyle> palette = DefaultColourSwatches();
    // 16 greys come first, then 126 colours in rows of seven hues: 16 + 18 x 7 = 142.
    ASSERT_EQ(palette.size(), 142u);
    for (const CFillStyle& swatch : palette) {
        EXPECT_EQ(swatch.kind, 0);
        EXPECT_EQ(swatch.colour >> 24, 0xFFu);
    }
    EXPECT_EQ(palette[0].colour, 0xFFFFFFFFu);
    // The greys fall by 0x11 a step, so the sixteenth, at index 15, lands exactly on black: 255 -
    // 15 x 17 = 0.
    EXPECT_EQ(palette[1].colour, 0xFFEEEEEEu);
    EXPECT_EQ(palette[15].colour, 0xFF000000u);
    // The first hue row: full value and saturation, red to magenta, and
    // 360 degrees red again.
    EXPECT_EQ(palette[16].colour, 0xFFFF0000u);
    // Hues are 60 degrees apart: index 18 is two steps past red, at 120 degrees, and index 22 is
    // six steps past it, at 360.
    EXPECT_EQ(palette[18].colour, 0xFF00FF00u);
    EXPECT_EQ(palette[22].colour, 0xFFFF0000u);
    // The last row: value 0.25, saturation 1/3: red 63, the others
    // 0.25 x 2/3 x 255 = 42.5, truncated.
    EXPECT_EQ(palette.back().colour, 0xFF3F2A2Au);
}

TEST(SwatchFiles, CellSizeLeavesTheScrollBarOut) {
    struct CCase {
        int width, height, columns;
        CSwatchCell cell;
    };
    // The height is split by the column count as well: 180 / 8 = 22.5, cut to 22. The widths come
    // from what the scroll bar leaves of 200, so 92 x 2 = 184 is the usable part. A panel narrower
    // than the bar gives width 0 and not a negative one, and zero columns give an empty cell
    // without dividing.
    const CCase cases[] = {
        {200, 180, 8, {23, 22}}, {200, 180, 4, {46, 45}}, {200, 180, 2, {92, 90}},
        {10, 10, 2, {0, 5}},     {200, 180, 0, {0, 0}},
    };
    for (const CCase& c : cases) {
        const CSwatchCell cell = SwatchCellSize(c.width, c.height, c.columns);
        EXPECT_EQ(cell.width, c.cell.width) << c.width << "x" << c.height << "/" << c.columns;
        EXPECT_EQ(cell.height, c.cell.height) << c.width << "x" << c.height << "/" << c.columns;
    }
}

} // namespace
