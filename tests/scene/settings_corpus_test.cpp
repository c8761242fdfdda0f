// Replays the settings blocks' fuzz corpus (tests/fuzz/settings/): each file
// is a data file as the data folder holds it. Good blocks are taken, the
// hand-broken ones refused, and while settings blocks are switched off
// (the headless renderer) none is read.
#include "foundation/io/data_files.h"
#include "scene/settings_records.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::filesystem::path kCorpus =
    std::filesystem::path(QUORVANE_TEST_SOURCE_DIR) / ".." / "fuzz" / "settings";

std::vector<uint8_t> CorpusFile(const char* name) {
    return ReadFileBytes((kCorpus / name).string());
}

// Installs the corpus file as the named block of a fresh data folder.
void Install(const char* file, const char* block) {
    std::filesystem::create_directories(GetDataDir());
    WriteFileBytes(GetDataFilePath(block), CorpusFile(file));
}

class SettingsCorpus : public ::testing::Test {
protected:
    void TearDown() override { SetUserDataFilesEnabled(true); }
    CTempHome home;
};

TEST_F(SettingsCorpus, GoodBlocksAreTakenAndBrokenOnesRefused) {
    struct Case {
        const char* file;
        bool taken;
    };
    const Case cases[] = {
        {"good-project-set.dat", true},
        {"hand-length-past-end.dat", false},
        {"hand-frame-count-max.dat", false},
    };
    for (const Case& c : cases) {
        Install(c.file, kProjectSettingsName);
        CProjectSettings settings;
        ProjectSettingsDefaults(settings);
        settings[ProjectWord::FrameRate] = 30; // not the file's 25
        EXPECT_EQ(LoadProjectSettings(settings), c.taken) << c.file;
        EXPECT_EQ(settings[ProjectWord::FrameRate], c.taken ? 25 : 30) << c.file;
    }
}

TEST_F(SettingsCorpus, NoBlockIsReadOrWrittenWhileSwitchedOff) {
    Install("good-project-set.dat", kProjectSettingsName);
    Install("good-system-set.dat", kSystemSettingsName);
    SetUserDataFilesEnabled(false);
    CProjectSettings project;
    ProjectSettingsDefaults(project);
    project[ProjectWord::FrameRate] = 30;
    EXPECT_FALSE(LoadProjectSettings(project));
    EXPECT_EQ(project[ProjectWord::FrameRate], 30);
    CSystemSettings system;
    EXPECT_FALSE(LoadSystemSettings(system));
    std::vector<uint8_t> block;
    EXPECT_FALSE(LoadDataFile(kProjectSettingsName, block));

    const std::vector<uint8_t> before = ReadFileBytes(GetDataFilePath(kProjectSettingsName));
    EXPECT_FALSE(SaveProjectSettings(project));
    EXPECT_EQ(ReadFileBytes(GetDataFilePath(kProjectSettingsName)), before);

    SetUserDataFilesEnabled(true);
    EXPECT_TRUE(LoadProjectSettings(project));
    EXPECT_EQ(project[ProjectWord::FrameRate], 25);
}

} // namespace
