#include "command_runner.h"
#include "golden_image.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

TEST(RunCommand, PassesEachArgumentWholeAndKeepsTheStreamsApart) {
    // Spaces, quotes and shell characters reach the program as they are.
    const CCommandResult run = RunCommand(
        {"sh", "-c", "printf '%s|' \"$@\"; printf err >&2; exit 3", "sh", "a b", "'c'", "$HOME;*"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "a b|'c'|$HOME;*|");
    EXPECT_EQ(run.err, "err");
}

TEST(RunCommand, RunsInTheFolderGivenWithEmptyInput) {
    CTempHome home;
    const CCommandResult pwd = RunCommand({"pwd", "-P"}, home.Path());
    EXPECT_EQ(pwd.out, std::filesystem::canonical(home.Path()).string() + "\n");
    EXPECT_EQ(RunCommand({"cat"}).out, "");
}

TEST(RunCommand, ReadsLargeOutputOnBothStreams) {
    // More than a pipe holds on each stream, so a runner that drains one
    // stream before the other would hang.
    const CCommandResult run =
        RunCommand({"sh", "-c", "head -c 300000 /dev/zero; head -c 300000 /dev/zero >&2"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.size(), 300000u);
    EXPECT_EQ(run.err.size(), 300000u);
}

TEST(RunCommand, AProgramThatCannotStartFails) {
    const CCommandResult run = RunCommand({"quorvane-no-such-program"});
    EXPECT_EQ(run.status, -1);
    EXPECT_NE(run.err.find("quorvane-no-such-program"), std::string::npos) << run.err;
    EXPECT_FALSE(CommandSucceeds({"quorvane-no-such-program"}));
    EXPECT_FALSE(CommandSucceeds({"false"}));
    EXPECT_TRUE(CommandSucceeds({"true"}));
}

CArgbImage Filled(int width, int height, uint32_t colour) {
    CArgbImage image(RECT{0, 0, width, height});
    image.Fill(colour);
    return image;
}

class GoldenImage : public ::testing::Test {
protected:
    // Stores the golden through the update switch, then compares with the
    // switch off whatever the caller's environment says.
    void SetUp() override {
        if (const char* update = std::getenv("QUORVANE_UPDATE_GOLDEN"))
            m_update = update;
        setenv("QUORVANE_UPDATE_GOLDEN", "1", 1);
        ASSERT_TRUE(MatchesGoldenIn(folder.Path(), "edge", Stored(), {}));
        unsetenv("QUORVANE_UPDATE_GOLDEN");
    }
    void TearDown() override {
        if (!m_update.empty())
            setenv("QUORVANE_UPDATE_GOLDEN", m_update.c_str(), 1);
    }
    // A grey edge: columns 0..3 black, 4..7 white.
    static CArgbImage Stored() {
        CArgbImage image = Filled(8, 4, 0xFF000000);
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x)
                image.Row(y)[x] = 0xFFFFFFFF;
        return image;
    }
    CTempHome folder;
    std::string m_update;
};

TEST_F(GoldenImage, ChannelToleranceNeighbourhoodAndShare) {
    CArgbImage nearly = Stored();
    nearly.Row(0)[0] = 0xFF030000; // red off by 3
    EXPECT_TRUE(MatchesGoldenIn(folder.Path(), "edge", nearly, {.channel = 3}));
    EXPECT_FALSE(MatchesGoldenIn(folder.Path(), "edge", nearly, {.channel = 2}));

    // The edge one column to the right: every pixel lies within its
    // neighbourhood in the other picture, none matches pixel for pixel.
    CArgbImage moved = Stored();
    for (int y = 0; y < 4; ++y)
        moved.Row(y)[4] = 0xFF000000;
    EXPECT_TRUE(MatchesGoldenIn(folder.Path(), "edge", moved, {.neighbourhood = 1}));
    EXPECT_FALSE(MatchesGoldenIn(folder.Path(), "edge", moved, {}));
    // 4 of 32 pixels differ.
    EXPECT_TRUE(MatchesGoldenIn(folder.Path(), "edge", moved, {.differingShare = 0.125}));
    EXPECT_FALSE(MatchesGoldenIn(folder.Path(), "edge", moved, {.differingShare = 0.1}));

    CArgbImage clearer = Stored();
    clearer.Row(3)[7] = 0xFEFFFFFF; // alpha counts as a channel
    EXPECT_FALSE(MatchesGoldenIn(folder.Path(), "edge", clearer, {}));
}

TEST_F(GoldenImage, FailuresWriteBothPicturesAndSayWhy) {
    const std::string actual = ::testing::TempDir() + "edge.actual.png";
    const std::string expected = ::testing::TempDir() + "edge.expected.png";
    std::filesystem::remove(actual);
    std::filesystem::remove(expected);
    const ::testing::AssertionResult wrongSize =
        MatchesGoldenIn(folder.Path(), "edge", Filled(8, 5, 0xFF000000), {});
    EXPECT_FALSE(wrongSize);
    EXPECT_NE(std::string(wrongSize.message()).find("size 8x5, golden 8x4"), std::string::npos)
        << wrongSize.message();
    EXPECT_TRUE(std::filesystem::exists(actual));
    EXPECT_TRUE(std::filesystem::exists(expected));

    const ::testing::AssertionResult missing =
        MatchesGoldenIn(folder.Path(), "absent", Stored(), {});
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("no golden picture"), std::string::npos);
}

} // namespace
