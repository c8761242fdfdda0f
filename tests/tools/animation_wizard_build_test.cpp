// The Animation Wizard's project: the spans of its pictures and movies, the
// overlap of one's out with the next one's in, and the files it cannot
// open.
#include "builtins/builtins.h"
#include "figures/kinds/graph.h"
#include "foundation/imagefile/image_codecs.h"
#include "scene/scene_manager.h"
#include "scene/undo_manager.h"
#include "still_movie_frames.h"
#include "test_support.h"
#include "tools/animation_wizard_build.h"

#include <gtest/gtest.h>

namespace {

// Each test builds into a fresh scene. Members are made in order, so QUORVANE_HOME already points
// at the temporary folder when the scene is constructed, and the scene is destroyed before that
// folder is removed.
class WizardBuild : public testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.SetMovieOpener(&OpenStillMovie);
        // The shape is a global that tests change, so it is reset lest one test's frame count leak
        // into the next.
        g_stillMovie = CStillMovieShape{};
    }
    std::string Picture(const std::string& name) {
        const std::string path = home.Path() + "/" + name;
        const std::vector<uint32_t> pixels(8 * 6, 0xFF2080FFu);
        std::vector<uint8_t> png;
        std::string error;
        EXPECT_TRUE(EncodePng(pixels.data(), 8, 6, png, error)) << error;
        EXPECT_TRUE(WriteImageFile(path, png, error)) << error;
        return path;
    }
    // Start and end frames of the objects from index from onwards; the tests pass 1 to skip the
    // Painter at index 0.
    static std::vector<std::pair<int, int>> Spans(CSceneManager& scene, int from) {
        std::vector<std::pair<int, int>> spans;
        for (int i = from; i < scene.GetObjectCount(); ++i)
            spans.emplace_back(scene.GetObjectAt(i)->GetStartFrame(),
                               scene.GetObjectAt(i)->GetEndFrame());
        return spans;
    }

    CTempHome home;
    CCapturingReportSink reports;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

TEST(WizardMovies, TheExtensionDecidesInAnyCase) {
    // The false cases cover a name with no dot before its ending and a dot that belongs to a
    // folder; in the last case only the final extension counts.
    const std::pair<const char*, bool> cases[] = {
        {"clip.AVI", true},       {"clip.gif", true},
        {"clip.Flc", true},       {"clip.mpg", false},
        {"photo.png", false},     {"xavi", false},
        {"a.gif/b", false},       {"folder.gif/pic.jpg", false},
        {"archive.tar.gif", true}};
    for (const auto& [path, movie] : cases)
        EXPECT_EQ(IsWizardMovie(path), movie) << path;
}

TEST_F(WizardBuild, EachPictureComesInWhileTheOneBeforeGoesOut) {
    std::vector<CWizardItem> items(2);
    items[0].path = Picture("one.png");
    items[1].path = Picture("two.png");
    // Empties the undo history first, so that the CanUndo check below speaks of the build alone.
    scene.GetUndoManager().ClearAll();
    const CWizardBuild build = BuildWizardProject(scene, 320, 240, items);
    EXPECT_TRUE(build.failed.empty());
    EXPECT_EQ(build.end, 30);
    EXPECT_EQ(scene.GetCanvasSize(), (POINT{320, 240}));
    EXPECT_EQ(scene.GetOutputSize(), (POINT{320, 240}));
    // The new project's Painter, then the pictures.
    ASSERT_EQ(scene.GetObjectCount(), 3);
    EXPECT_EQ(scene.GetObjectAt(0)->GetTypeName(), "Painter");
    // The numbers fit 6 frames in, 6 staying and 6 out. The first picture's out starts at 12,
    // where the second comes in; 12 + 18 = 30 is the build's end, and a picture's span ends one
    // frame past its times, at 19 and 31.
    EXPECT_EQ(Spans(scene, 1), (std::vector<std::pair<int, int>>{{0, 19}, {12, 31}}));
    EXPECT_GE(scene.GetFrameCount(), 31);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
    // The out effect fades the first one: gone by frame 18, seen at 6.
    CGraph& first = *scene.GetObjectAt(1);
    // Opacity follows the keys only once they are applied for a frame, so each check needs its own
    // ApplyKeys before it.
    first.ApplyKeys(6, KeyMode::Evaluate);
    EXPECT_NEAR(first.GetOpacity(), 1.0f, 1e-4);
    first.ApplyKeys(18, KeyMode::Evaluate);
    EXPECT_NEAR(first.GetOpacity(), 0.0f, 1e-4);
}

TEST_F(WizardBuild, AMovieLongerThanItsTimesStaysLonger) {
    // Must precede the build, because a still movie copies the frame count when it is opened.
    g_stillMovie.frames = 40;
    std::vector<CWizardItem> items(2);
    items[0].path = home.Path() + "/clip.gif";
    items[1].path = Picture("after.png");
    const CWizardBuild build = BuildWizardProject(scene, 320, 240, items);
    // The build writes the stay time back into the item: 40 frames less 6 in and 6 out leave 28.
    EXPECT_EQ(items[0].stayTime, 28);
    // 40 frames; the picture comes in over the movie's last 6.
    EXPECT_EQ(Spans(scene, 1), (std::vector<std::pair<int, int>>{{0, 40}, {34, 53}}));
    // The picture starts at 40 - 6 = 34 and takes 18 frames, which gives 52.
    EXPECT_EQ(build.end, 52);
}

TEST_F(WizardBuild, AShortMovieEndsWithItsTimes) {
    g_stillMovie.frames = 10;
    std::vector<CWizardItem> items(1);
    items[0].path = home.Path() + "/short.AVI";
    BuildWizardProject(scene, 320, 240, items);
    // Ten frames are fewer than the 18 of its times, so the span runs to 18. A movie's span ends
    // at that number itself, without the extra frame a picture gets.
    EXPECT_EQ(Spans(scene, 1), (std::vector<std::pair<int, int>>{{0, 18}}));
    EXPECT_EQ(items[0].stayTime, 6);
}

TEST_F(WizardBuild, FilesThatDoNotOpenAreNamedAndTakeNoFrames) {
    std::vector<CWizardItem> items(3);
    items[0].path = Picture("one.png");
    items[1].path = home.Path() + "/missing.gif";
    items[2].path = home.Path() + "/nothing-here.png";
    const CWizardBuild build = BuildWizardProject(scene, 320, 240, items);
    // One failure comes from the movie opener and one from the picture reader; both are listed in
    // item order.
    EXPECT_EQ(build.failed, (std::vector<std::string>{items[1].path, items[2].path}));
    // The same span and end as a single picture has, so the failed items leave no gap.
    EXPECT_EQ(Spans(scene, 1), (std::vector<std::pair<int, int>>{{0, 19}}));
    EXPECT_EQ(build.end, 18);
}

TEST_F(WizardBuild, NoFilesLeaveANewProjectAtTheSize) {
    std::vector<CWizardItem> items;
    // Zero and negative sizes are passed on purpose: the canvas must still come out positive both
    // ways.
    const CWizardBuild build = BuildWizardProject(scene, 0, -5, items);
    EXPECT_EQ(build.end, 0);
    // With no items, only the new project's own object remains.
    EXPECT_EQ(scene.GetObjectCount(), 1);
    EXPECT_GE(scene.GetFrameCount(), 1);
    const POINT canvas = scene.GetCanvasSize();
    EXPECT_GT(canvas.x, 0);
    EXPECT_GT(canvas.y, 0);
}
