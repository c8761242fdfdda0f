// The sample projects installed under data/Sample are the ones the code
// builds. To make the files again after a change of a sample:
//
//   QUORVANE_UPDATE_SAMPLE=1 build/dev/tests/builtins/quorvane_builtins_tests
//       --gtest_filter='*InstalledSample*'   (one command line)
#include "builtins/builtins.h"
#include "builtins/sample_projects.h"
#include "effects/core/effect_ids.h"
#include "effects/core/form_effect.h"
#include "figures/kinds/graph.h"
#include "figures/kinds/painter_object.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

const std::string kSampleFolder = std::string(QUORVANE_TEST_SOURCE_DIR) + "/../../data/Sample/";

class InstalledSample : public testing::TestWithParam<CSampleProject> {
protected:
    void SetUp() override { RegisterBuiltins(); }
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

std::vector<std::string> Kinds(CSceneManager& scene) {
    std::vector<std::string> kinds;
    for (int i = 0; i < scene.GetObjectCount(); ++i)
        kinds.push_back(scene.GetObjectAt(i)->GetTypeName());
    return kinds;
}

} // namespace

TEST_P(InstalledSample, TheStoredFileIsTheOneTheCodeBuilds) {
    GetParam().build(scene);
    EXPECT_FALSE(scene.IsModified());
    const std::string built = home.Path() + "/" + GetParam().fileName;
    ASSERT_TRUE(scene.SaveFile(built));
    const std::string stored = kSampleFolder + GetParam().fileName;
    if (std::getenv("QUORVANE_UPDATE_SAMPLE"))
        std::filesystem::copy_file(built, stored,
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(ReadFileBytes(stored), ReadFileBytes(built))
        << stored << " is out of date: see the top of " << __FILE__;
}

// Each sample opens as it was built, with a canvas, a length and figures
// that live inside the project.
TEST_P(InstalledSample, TheStoredFileOpensWithEveryFigureInsideTheProject) {
    GetParam().build(scene);
    const std::vector<std::string> kinds = Kinds(scene);
    CSceneManager opened(SceneSettingsFiles::Ignore);
    ASSERT_TRUE(opened.OpenFile(kSampleFolder + GetParam().fileName, RECT{0, 0, 0, 0}));
    EXPECT_EQ(Kinds(opened), kinds);
    EXPECT_EQ(opened.GetFrameCount(), scene.GetFrameCount());
    ASSERT_GT(opened.GetObjectCount(), 0);
    for (int i = 0; i < opened.GetObjectCount(); ++i) {
        const CGraph* figure = opened.GetObjectAt(i);
        EXPECT_GE(figure->GetStartFrame(), 0);
        EXPECT_LE(figure->GetEndFrame(), opened.GetFrameCount());
        EXPECT_LT(figure->GetStartFrame(), figure->GetEndFrame());
    }
}

INSTANTIATE_TEST_SUITE_P(Installed, InstalledSample, testing::ValuesIn(SampleProjects()),
                         [](const testing::TestParamInfo<CSampleProject>& info) {
                             std::string name = info.param.fileName;
                             std::erase_if(name, [](char c) {
                                 return !std::isalnum(static_cast<unsigned char>(c));
                             });
                             return name;
                         });

// The samples show different families of the program's work: the text
// sample text figures, the form-effect sample three different form
// effects, the painting sample Painter figures with painted pixels.
TEST(SampleFamilies, EachSampleShowsItsOwnFamily) {
    RegisterBuiltins();
    CTempHome home;
    CSceneManager scene(SceneSettingsFiles::Ignore);
    BuildTextEffectsSample(scene);
    EXPECT_EQ(Kinds(scene), std::vector<std::string>(4, "Text"));
    // Each title comes in: on its first frame it stands, turns, scales or
    // shows otherwise than once it is in.
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        CGraph& text = *scene.GetObjectAt(i);
        text.ApplyKeys(text.GetStartFrame(), KeyMode::Evaluate);
        const CTransform2D first = text.GetTransform();
        const float firstOpacity = text.GetOpacity();
        text.ApplyKeys(text.GetStartFrame() + 20, KeyMode::Evaluate);
        EXPECT_TRUE(first != text.GetTransform() || firstOpacity != text.GetOpacity())
            << "text " << i << " does not come in";
    }

    BuildFormEffectsSample(scene);
    std::set<int> effects;
    for (int i = 0; i < scene.GetObjectCount(); ++i)
        if (scene.GetObjectAt(i)->GetFormEffect()->GetId() != kNoEffectId)
            effects.insert(scene.GetObjectAt(i)->GetFormEffect()->GetId());
    EXPECT_EQ(effects, (std::set<int>{kTwirlEffectId, kSphereWaveEffectId, kFlagEffectId}));

    BuildPaintingSample(scene);
    ASSERT_EQ(Kinds(scene), (std::vector<std::string>{"Painter", "Painter"}));
    auto* sky = dynamic_cast<CPainterObject*>(scene.GetObjectAt(0));
    ASSERT_TRUE(sky && sky->GetBlock());
    // The sun's dab lies on the sky: its middle is lighter than the sky
    // beside it at the same height.
    const CArgbImage& block = *sky->GetBlock();
    const auto red = [&block](int x, int y) {
        return (block.Pixels()[size_t(y) * size_t(block.Width()) + size_t(x)] >> 16) & 0xff;
    };
    EXPECT_GT(red(470, 120), red(100, 120));
}
