// The sample project stored under data/ is the one the code builds, so the
// file stays in step with the code that makes it. To make the file again
// after a change of the sample:
//
//   QUORVANE_UPDATE_SAMPLE=1 build/dev/tests/scene/quorvane_scene_tests
//       --gtest_filter='SampleFile.*'   (one command line)
#include "builtins/builtins.h"
#include "foundation/io/archive.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kSampleFile =
    std::string(QUORVANE_TEST_SOURCE_DIR) + "/../../data/Sample/Sample.QRV";

class SampleFile : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

TEST_F(SampleFile, TheStoredSampleIsTheOneTheCodeBuilds) {
    BuildSampleProject(scene);
    EXPECT_FALSE(scene.IsModified());
    const std::string built = home.Path() + "/Sample.QRV";
    ASSERT_TRUE(scene.SaveFile(built));
    if (std::getenv("QUORVANE_UPDATE_SAMPLE")) {
        std::filesystem::create_directories(std::filesystem::path(kSampleFile).parent_path());
        std::filesystem::copy_file(built, kSampleFile,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(ReadFileBytes(kSampleFile), ReadFileBytes(built))
        << kSampleFile << " is out of date: see the top of " << __FILE__;
}

TEST_F(SampleFile, TheStoredSampleOpensAsTheSample) {
    ASSERT_TRUE(scene.OpenFile(kSampleFile, RECT{0, 0, 0, 0}));
    EXPECT_EQ(scene.GetCanvasSize(), (POINT{kSampleWidth, kSampleHeight}));
    EXPECT_EQ(scene.GetOutputSize(), (POINT{kSampleWidth, kSampleHeight}));
    EXPECT_EQ(scene.GetFrameCount(), kSampleFrames);
    EXPECT_EQ(scene.GetProjectSettings()[ProjectWord::FrameRate], kSampleFrameRate);
    std::vector<std::string> kinds;
    for (int i = 0; i < scene.GetObjectCount(); ++i)
        kinds.push_back(scene.GetObjectAt(i)->GetTypeName());
    EXPECT_EQ(kinds, (std::vector<std::string>{"Elipse", "star", "Text"}));
}
