// The background movie track in the scene, over movie frames the test
// gives its scene in place of a decoder: what opening a movie does to the
// project, and what a movie with sound fixes.
#include "builtins/builtins.h"
#include "figures/kinds/movie_frames.h"
#include "figures/kinds/movie_object.h"
#include "foundation/raster/argb_image.h"
#include "scene/movie_track.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

bool g_withSound = false;
double g_frameRate = 29.97;

class CFakeMovie : public IMovieFrames {
public:
    int Width() const override { return 8; }
    int Height() const override { return 6; }
    int FrameCount() const override { return 5; }
    double FrameRate() const override { return g_frameRate; }
    bool HasSound() const override { return g_withSound; }
    const CArgbImage* GetFrame(int index) override {
        m_frame.Allocate(RECT{0, 0, 8, 6});
        m_frame.Fill(0xFF000000u | uint32_t(index % FrameCount()));
        return &m_frame;
    }
    void Start(int) override {}
    const CArgbImage* TakeNextFrame() override { return nullptr; }
    void Stop() override {}

private:
    CArgbImage m_frame;
};

std::unique_ptr<IMovieFrames> OpenFake(const std::string& path, std::string& error) {
    if (path == "fake.mov")
        return std::make_unique<CFakeMovie>();
    error = path + ": not a movie";
    return nullptr;
}

class MovieTrack : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        g_withSound = false;
        g_frameRate = 29.97;
        scene.GetProjectSettings()[ProjectWord::FrameCount] = 50;
        scene.GetProjectSettings()[ProjectWord::FrameRate] = 12;
    }
    CCapturingReportSink reports;
    CSceneManager scene{SceneSettingsFiles::Ignore, &OpenFake};
};

TEST_F(MovieTrack, OpeningTakesTheMoviesLengthAndRoundedRate) {
    scene.SetCurrentFrame(40, false);
    ASSERT_TRUE(scene.OpenBackgroundMovie("fake.mov"));
    EXPECT_EQ(scene.GetFrameCount(), 5);
    EXPECT_EQ(scene.GetProjectSettings()[ProjectWord::FrameRate], 30);
    // The current frame stays inside the shorter project.
    EXPECT_EQ(scene.GetCurrentFrame(), 4);
    EXPECT_TRUE(reports.entries.empty());
}

// A movie opened to be the project's background shows as it is, whatever
// turn or mirror the movie before it was shown with; reopened with its
// project it keeps the project's.
TEST_F(MovieTrack, OpeningWithResizeTakesTheMoviesSizeUpright) {
    for (const ProjectWord word :
         {ProjectWord::MovieRotate90, ProjectWord::MovieMirrorX, ProjectWord::MovieMirrorY}) {
        SCOPED_TRACE(int(word));
        for (const bool resize : {true, false}) {
            scene.SetCanvasSize(POINT{30, 40});
            for (const ProjectWord other :
                 {ProjectWord::MovieRotate90, ProjectWord::MovieMirrorX, ProjectWord::MovieMirrorY})
                scene.GetProjectSettings()[other] = other == word ? 1 : 0;
            ASSERT_TRUE(scene.OpenBackgroundMovie("fake.mov", resize));
            const POINT canvas = scene.GetCanvasSize();
            const POINT expected = resize ? POINT{8, 6} : POINT{30, 40};
            EXPECT_TRUE(canvas == expected) << resize << ": " << canvas.x << "x" << canvas.y;
            EXPECT_TRUE(scene.GetOutputSize() == expected) << resize;
            EXPECT_EQ(scene.GetProjectSettings()[word], resize ? 0 : 1) << resize;
        }
    }
}

TEST_F(MovieTrack, AMoviesRateIsHeldToOneTheProjectCanKeep) {
    CTempHome home;
    struct CCase {
        double movieRate;
        int32_t projectRate;
    };
    for (const CCase c : {CCase{0.2, 1}, CCase{599.6, 600}, CCase{600.4, 600}, CCase{90000, 600},
                          CCase{1e12, 600}}) {
        g_frameRate = c.movieRate;
        ASSERT_TRUE(scene.OpenBackgroundMovie("fake.mov"));
        EXPECT_EQ(scene.GetProjectSettings()[ProjectWord::FrameRate], c.projectRate) << c.movieRate;
        // The project saved with that rate opens again.
        const std::string path = home.Path() + "/movie.qrv";
        ASSERT_TRUE(scene.SaveFile(path));
        CSceneManager other(SceneSettingsFiles::Ignore, &OpenFake);
        EXPECT_TRUE(other.OpenFile(path, RECT{0, 0, 0, 0})) << c.movieRate;
        EXPECT_EQ(other.GetProjectSettings()[ProjectWord::FrameRate], c.projectRate) << c.movieRate;
    }
    EXPECT_TRUE(reports.entries.empty());
}

TEST_F(MovieTrack, AMovieThatDoesNotOpenChangesNothingButThePath) {
    EXPECT_FALSE(scene.OpenBackgroundMovie("other.mov"));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "Open File Error!");
    EXPECT_EQ(reports.entries[0].detail, "other.mov: not a movie");
    EXPECT_EQ(scene.GetFrameCount(), 50);
    EXPECT_EQ(scene.GetProjectSettings()[ProjectWord::FrameRate], 12);
    EXPECT_EQ(scene.GetMovieTrack().GetPath(), "other.mov");

    // A scene given no decoder opens nothing, and the reason says so.
    scene.SetMovieOpener(nullptr);
    EXPECT_FALSE(scene.OpenBackgroundMovie("fake.mov"));
    ASSERT_EQ(reports.entries.size(), 2u);
    EXPECT_NE(reports.entries[1].detail.find("decoder"), std::string::npos);
}

// Two scenes in one process keep their own readers: a scene given none
// opens neither its background movie nor the Movie figures read while it
// is the figures' scene, and the scene beside it still opens both.
TEST_F(MovieTrack, EachSceneOpensMoviesWithTheReaderItWasGiven) {
    const auto figureOpens = [] {
        CMovieObject figure;
        figure.SetMoviePath("fake.mov");
        figure.PostLoad();
        return figure.HasVideo();
    };
    {
        CSceneManager bare(SceneSettingsFiles::Ignore);
        EXPECT_FALSE(bare.OpenBackgroundMovie("fake.mov"));
        EXPECT_FALSE(figureOpens());
        EXPECT_TRUE(scene.OpenBackgroundMovie("fake.mov"));
        ASSERT_EQ(reports.entries.size(), 2u);
        for (const CCapturingReportSink::Entry& entry : reports.entries)
            EXPECT_NE(entry.detail.find("no movie reader"), std::string::npos) << entry.detail;
    }
    EXPECT_TRUE(figureOpens());
    EXPECT_EQ(reports.entries.size(), 2u);
}

TEST_F(MovieTrack, AMovieWithKeptSoundFixesTheLength) {
    struct CCase {
        bool sound;
        int32_t audioRemoved;
        int expectedCount;
    };
    for (const CCase& c : {CCase{true, 0, 5}, CCase{true, 1, 80}, CCase{false, 0, 80}}) {
        g_withSound = c.sound;
        scene.GetProjectSettings()[ProjectWord::MovieAudioRemoved] = c.audioRemoved;
        ASSERT_TRUE(scene.OpenBackgroundMovie("fake.mov"));
        scene.EnsureFrameCount(80);
        EXPECT_EQ(scene.GetFrameCount(), c.expectedCount)
            << "sound " << c.sound << ", removed " << c.audioRemoved;
    }
}

TEST_F(MovieTrack, ANewProjectClosesTheMovie) {
    ASSERT_TRUE(scene.OpenBackgroundMovie("fake.mov"));
    scene.ResetProject();
    EXPECT_FALSE(scene.GetMovieTrack().IsOpen());
    EXPECT_TRUE(scene.GetMovieTrack().GetPath().empty());
}

} // namespace
