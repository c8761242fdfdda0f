// The icons of program files and icon files: the corpus of
// tests/fuzz/pe_icons/ (made by scripts/make-pe-icon-corpus.py) read whole,
// its hand-broken files and every cut of the good ones refused with a
// reason, and the pictures decoded with their transparency: soft alpha
// kept, a mask's transparent half cleared, a PNG's alpha kept.
#include "foundation/imagefile/pe_icons.h"
#include "foundation/raster/argb_image.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool ReadAll(const std::vector<uint8_t>& bytes, CIconFile& file, std::string& error) {
    if (!file.Open(bytes, error))
        return false;
    for (size_t i = 0; i < file.Groups().size(); ++i) {
        CArgbImage image;
        if (!file.LoadIcon(i, image, error))
            return false;
    }
    return true;
}

std::vector<uint8_t> CorpusFile(const std::string& name) {
    for (const CCorpusFile& file : ReadFuzzCorpus("pe_icons"))
        if (file.name == name)
            return file.bytes;
    ADD_FAILURE() << name << " is not in the corpus";
    return {};
}

TEST(ProgramIconCorpus, GoodFilesReadWholeAndBrokenOnesFailWithAReason) {
    const CCorpusCounts counts =
        ExpectCorpusVerdicts("pe_icons", [](const CCorpusFile& file, std::string& error) {
            CIconFile icons;
            const bool ok = ReadAll(file.bytes, icons, error);
            if (ok && file.IsGood()) {
                ForEachTruncation(file.bytes, [&](const std::vector<uint8_t>& cut, size_t size) {
                    CIconFile partial;
                    std::string cutError;
                    // A cut file may still list what lies before the cut;
                    // what it cannot read fails with a reason.
                    if (!ReadAll(cut, partial, cutError)) {
                        EXPECT_FALSE(cutError.empty()) << file.name << " cut at " << size;
                    }
                });
            }
            return ok;
        });
    EXPECT_GE(counts.good, 3);
    EXPECT_GE(counts.broken, 6);
}

TEST(ProgramIcons, GroupsAreListedInTheirOrderWithTheirNames) {
    for (const char* name : {"good-0.bin", "good-1.bin"}) {
        CIconFile file;
        std::string error;
        ASSERT_TRUE(file.Open(CorpusFile(name), error)) << name << ": " << error;
        ASSERT_EQ(file.Groups().size(), 3u) << name;
        EXPECT_TRUE(file.Groups()[0].isText);
        EXPECT_EQ(file.Groups()[0].text, "MAINICON");
        EXPECT_EQ(file.Groups()[1].id, 7u);
        EXPECT_EQ(file.Groups()[2].id, 9u);
        // Of 16 x 16 and 32 x 32, the 32 x 32 picture suits the display.
        ASSERT_EQ(file.Groups()[0].entries.size(), 2u);
        EXPECT_EQ(CIconFile::BestEntry(file.Groups()[0]), 1);
    }
}

TEST(ProgramIcons, SoftAlphaMasksAndPngAlphaAreKept) {
    CIconFile file;
    std::string error;
    ASSERT_TRUE(file.Open(CorpusFile("good-0.bin"), error)) << error;
    CArgbImage soft, masked, png;
    ASSERT_TRUE(file.LoadIcon(0, soft, error)) << error;
    ASSERT_TRUE(file.LoadIcon(1, masked, error)) << error;
    ASSERT_TRUE(file.LoadIcon(2, png, error)) << error;

    // The disc: opaque red at the centre, soft at the edge, 0 outside.
    ASSERT_EQ(soft.Width(), 32);
    EXPECT_EQ(soft.Row(16)[16], 0xFFE04020u);
    EXPECT_EQ(soft.Row(0)[0], 0u);
    int partial = 0;
    for (size_t i = 0; i < soft.PixelCount(); ++i) {
        const uint32_t a = soft.Pixels()[i] >> 24;
        partial += a > 0 && a < 255;
        if (a > 0) {
            EXPECT_EQ(soft.Pixels()[i] & 0xFFFFFFu, 0xE04020u);
        }
    }
    EXPECT_GT(partial, 20) << "the soft edge keeps partial alpha";

    // A 24-bit picture: its mask clears the left half.
    EXPECT_EQ(masked.Row(5)[3], 0u);
    EXPECT_EQ(masked.Row(5)[20], 0xFF0080FFu);

    // The PNG: its top half at alpha 128.
    ASSERT_EQ(png.Width(), 24);
    EXPECT_EQ(png.Row(2)[2], 0x8000C800u);
    EXPECT_EQ(png.Row(20)[2], 0xFF00C800u);
}

TEST(ProgramIcons, AnIconFileIsOneGroup) {
    CIconFile file;
    std::string error;
    ASSERT_TRUE(file.Open(CorpusFile("good-2.bin"), error)) << error;
    ASSERT_EQ(file.Groups().size(), 1u);
    CArgbImage icon;
    ASSERT_TRUE(file.LoadIcon(0, icon, error)) << error;
    EXPECT_EQ(icon.Width(), 32);
}

TEST(ProgramIcons, OffsetsOutsideTheFileFailCleanly) {
    // The corpus's hand-broken files, each with the field it breaks named
    // in the reason.
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"hand-0.bin", "PE header"},
        {"hand-1.bin", "resource directory"},
        {"hand-2.bin", "icon group"},
        {"hand-3.bin", "icon"},
        {"hand-4.bin", "resource types"},
        {"hand-5.bin", "icon picture"},
        {"hand-6.bin", "icon group names: a name of 16384 characters after 1048576"},
    };
    for (const auto& c : cases) {
        CIconFile file;
        std::string error;
        EXPECT_FALSE(ReadAll(CorpusFile(c.name), file, error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
    // Offsets and counts of awkward value laid over every field of the
    // headers and of the resource tree.
    const std::vector<uint8_t> good = CorpusFile("good-0.bin");
    for (size_t at = 0; at + 4 <= 0x400; ++at) {
        for (const uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000010u, 0x10000u, 40u}) {
            std::vector<uint8_t> bytes = good;
            std::memcpy(bytes.data() + at, &value, 4);
            CIconFile file;
            std::string error;
            if (!ReadAll(bytes, file, error)) {
                EXPECT_FALSE(error.empty()) << "at " << at;
            }
        }
    }
}

// Directories that make a reader repeat its work: 4096 root entries sharing
// one name of 24,576 characters (100 million characters copied, one per
// entry), 4096 groups of 256 pictures whose icon has a language directory
// of 4096 entries (4 x 10^9 entries read again per lookup), and the same
// groups naming the last of 4096 icons (4 x 10^9 comparisons searching
// them one by one). Each reads in a fraction of a second and a few
// megabytes; a minute of CPU stops a child that repeats the work.
TEST(ProgramIcons, RepeatedEntriesCostNoRepeatedWork) {
    const struct {
        const char* name;
        size_t groups;
    } cases[] = {{"work-0.bin", 0}, {"work-1.bin", 4096}, {"work-2.bin", 4096}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = CorpusFile(c.name);
        const CBoundedRun run = RunBounded(
            [&](std::string& message) {
                CIconFile file;
                if (!ReadAll(bytes, file, message))
                    return 1;
                size_t pictures = 0;
                for (const CIconGroup& group : file.Groups())
                    pictures += group.entries.size();
                message = std::to_string(file.Groups().size()) + " groups, " +
                          std::to_string(pictures) + " pictures";
                return 0;
            },
            60);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.message;
        EXPECT_EQ(run.message, std::to_string(c.groups) + " groups, " +
                                   std::to_string(c.groups * 256) + " pictures")
            << c.name;
        EXPECT_LT(run.grownKilobytes, 96 * 1024) << c.name;
    }
}

TEST(ProgramIcons, OtherFilesAreRefused) {
    CIconFile file;
    std::string error;
    EXPECT_FALSE(file.Open({'G', 'I', 'F', '8', '9', 'a', 0, 0}, error));
    EXPECT_NE(error.find("neither a program file nor an icon file"), std::string::npos) << error;
    EXPECT_FALSE(file.Open({}, error));
    EXPECT_TRUE(file.Groups().empty());
}

} // namespace
