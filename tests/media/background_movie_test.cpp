// The project's background movie: opened with the project, following the
// frame, drawn under the figures in output frames, in the exports and in
// quorvane-render. The movies are written by the test (lossless, so that
// every pixel of a frame is known).
#include "builtins/builtins.h"
#include "command_runner.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "figures/kinds/painter_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"
#include "media/flic_file.h"
#include "media/frame_export.h"
#include "media/movie_frame_source.h"
#include "movie_fixtures.h"
#include "png_file.h"
#include "scene/frame_renderer.h"
#include "scene/movie_track.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr int kMovieFrames = 4;
constexpr uint32_t kFigureColour = 0xFFFF0000u;
constexpr uint32_t kFillColour = 0xFF204060u;

// The colour of quadrant q (0 top left, 1 top right, 2 bottom left, 3
// bottom right) of movie frame i: every frame and quadrant its own.
uint32_t QuadrantColour(int frame, int quadrant) {
    return 0xFF000000u | uint32_t(40 + 50 * frame) << 16 | uint32_t(30 + 60 * quadrant) << 8 |
           uint32_t(200 - 40 * quadrant);
}

int Quadrant(int x, int y, int width, int height) {
    return (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
}

// kMovieFrames frames of four quadrants at 30000/1001 frames per second.
std::string WriteQuadrantMovie(const std::string& folder) {
    const std::string path = folder + "/background.mov";
    CVideoEncoding video = LosslessVideo(kWidth, kHeight, 30000);
    video.frameTicks = 1001;
    CMovieWriter writer;
    EXPECT_TRUE(writer.Open(path, CMovieContainer{"mov", {}}, video, nullptr)) << writer.GetError();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int i = 0; i < kMovieFrames; ++i) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[size_t(y) * kWidth + size_t(x)] =
                    QuadrantColour(i, Quadrant(x, y, kWidth, kHeight));
        EXPECT_TRUE(writer.AddFrame(pixels.data())) << writer.GetError();
    }
    EXPECT_TRUE(writer.Finish()) << writer.GetError();
    return path;
}

class BackgroundMovie : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.SetCanvasSize(POINT{kWidth, kHeight});
        scene.GetProjectSettings()[ProjectWord::FillColor] = int32_t(kFillColour);
        scene.GetProjectSettings()[ProjectWord::FrameCount] = 10;
        if (!scene.AttachWindow(nullptr, kWidth, kHeight))
            GTEST_SKIP() << "no off-screen OpenGL context";
        movie = WriteQuadrantMovie(home.Path());
    }

    // A Painter over the canvas whose left half is opaque and right half
    // clear: the movie shows through on the right only.
    void AddHalfFigure() {
        CPainterObject* painter = scene.CreatePainterObject(0, 0);
        ASSERT_NE(painter, nullptr);
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth / 2; ++x)
                pixels[size_t(y) * kWidth + size_t(x)] = kFigureColour;
        ASSERT_TRUE(painter->SetPixels(pixels.data(), kWidth, kHeight));
        painter->SetSpan(0, 100);
    }

    CArgbImage Render(int frame) {
        CArgbImage image(RECT{0, 0, kWidth, kHeight});
        EXPECT_TRUE(scene.GetFrameRenderer()->RenderFrame(frame, image));
        return image;
    }

    // The right half shows movie frame i, the left half the figure.
    static void ExpectMovieUnderFigure(const CArgbImage& image, int frame) {
        for (int y = 2; y < kHeight; y += kHeight / 2)
            for (int x = 2; x < kWidth; x += kWidth / 4) {
                const uint32_t expected =
                    x < kWidth / 2 ? kFigureColour
                                   : QuadrantColour(frame, Quadrant(x, y, kWidth, kHeight));
                EXPECT_EQ(image.Row(y)[x], expected)
                    << "frame " << frame << " at (" << x << ", " << y << ")";
            }
    }

    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
    std::string movie;
};

TEST_F(BackgroundMovie, OpeningSetsTheProjectsLengthAndRate) {
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    EXPECT_EQ(scene.GetFrameCount(), kMovieFrames);
    // 29.97 frames per second rounds to 30.
    EXPECT_EQ(scene.GetProjectSettings()[ProjectWord::FrameRate], 30);
    EXPECT_TRUE(scene.IsModified());
}

TEST_F(BackgroundMovie, EachFrameShowsItsMovieFrameUnderTheFigures) {
    AddHalfFigure();
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    // Out of order and again: each frame is the movie's own, whatever was
    // drawn before.
    for (int frame : {0, 3, 1, 2, 0})
        ExpectMovieUnderFigure(Render(frame), frame);
    EXPECT_EQ(scene.GetCurrentFrame(), 0);
}

TEST_F(BackgroundMovie, FramesPastTheMoviesEndShowTheFill) {
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    scene.GetProjectSettings()[ProjectWord::FrameCount] = kMovieFrames + 2;
    const CArgbImage image = Render(kMovieFrames + 1);
    EXPECT_EQ(image.Row(kHeight - 1)[kWidth - 1], kFillColour);
}

struct COrientationCase {
    const char* name;
    ProjectWord flag;
    // The movie quadrant that shows in each quadrant of the page.
    std::array<int, 4> shown;
};

class BackgroundMovieOrientation : public BackgroundMovie,
                                   public ::testing::WithParamInterface<COrientationCase> {};

TEST_P(BackgroundMovieOrientation, TurnsAndMirrorsAsTheProjectAsks) {
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    scene.GetProjectSettings()[GetParam().flag] = 1;
    const CArgbImage image = Render(1);
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        const int x = quadrant % 2 ? kWidth * 3 / 4 : kWidth / 4;
        const int y = quadrant / 2 ? kHeight * 3 / 4 : kHeight / 4;
        EXPECT_EQ(image.Row(y)[x], QuadrantColour(1, GetParam().shown[size_t(quadrant)]))
            << "page quadrant " << quadrant;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, BackgroundMovieOrientation,
    testing::Values(COrientationCase{"MirrorX", ProjectWord::MovieMirrorX, {1, 0, 3, 2}},
                    COrientationCase{"MirrorY", ProjectWord::MovieMirrorY, {2, 3, 0, 1}},
                    // A quarter turn clockwise: the movie's left edge is at the top.
                    COrientationCase{"Rotate90", ProjectWord::MovieRotate90, {2, 0, 3, 1}}),
    [](const testing::TestParamInfo<COrientationCase>& info) { return info.param.name; });

TEST_F(BackgroundMovie, OpensWithTheProjectFile) {
    AddHalfFigure();
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    ASSERT_TRUE(scene.SaveFile(Path("with-movie.qrv")));

    CSceneManager loaded{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
    ASSERT_TRUE(loaded.OpenFile(Path("with-movie.qrv"), RECT{0, 0, 0, 0}));
    EXPECT_TRUE(loaded.GetMovieTrack().IsOpen());
    EXPECT_EQ(loaded.GetFrameCount(), kMovieFrames);
    EXPECT_FALSE(loaded.IsModified());
}

// The project's own length and rate, changed after the movie was opened,
// stay when the project is opened again; a movie that has become shorter
// does not shorten it.
TEST_F(BackgroundMovie, ReopeningKeepsTheProjectsLengthAndRate) {
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    scene.GetProjectSettings()[ProjectWord::FrameCount] = 12;
    scene.GetProjectSettings()[ProjectWord::FrameRate] = 15;
    ASSERT_TRUE(scene.SaveFile(Path("longer.qrv")));
    for (const bool shortened : {false, true}) {
        if (shortened) {
            // The movie's file now holds a single picture.
            CVideoEncoding video = LosslessVideo(kWidth, kHeight, 30);
            CMovieWriter writer;
            ASSERT_TRUE(writer.Open(movie, CMovieContainer{"mov", {}}, video, nullptr));
            const std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, kFigureColour);
            ASSERT_TRUE(writer.AddFrame(pixels.data()));
            ASSERT_TRUE(writer.Finish());
        }
        CSceneManager loaded{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
        ASSERT_TRUE(loaded.OpenFile(Path("longer.qrv"), RECT{0, 0, 0, 0}));
        EXPECT_TRUE(loaded.GetMovieTrack().IsOpen());
        EXPECT_EQ(loaded.GetMovieTrack().FrameCount(), shortened ? 1 : kMovieFrames);
        EXPECT_EQ(loaded.GetFrameCount(), 12) << shortened;
        EXPECT_EQ(loaded.GetProjectSettings()[ProjectWord::FrameRate], 15) << shortened;
        EXPECT_FALSE(loaded.IsModified());
    }
}

TEST_F(BackgroundMovie, AMissingMovieIsReportedOnceAndTheProjectStillLoads) {
    AddHalfFigure();
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    scene.GetProjectSettings()[ProjectWord::FrameCount] = 7;
    ASSERT_TRUE(scene.SaveFile(Path("moved.qrv")));
    std::filesystem::remove(movie);

    CCapturingReportSink reports;
    CSceneManager loaded{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
    ASSERT_TRUE(loaded.OpenFile(Path("moved.qrv"), RECT{0, 0, 0, 0}));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "Open File Error!");
    EXPECT_FALSE(loaded.GetMovieTrack().IsOpen());
    // The project keeps naming the movie, and its own length.
    EXPECT_EQ(loaded.GetMovieTrack().GetPath(), movie);
    EXPECT_EQ(loaded.GetFrameCount(), 7);
}

// A project moved together with its movies and sound (its stored paths
// name the old folder) finds them beside it: the background movie and the
// movie figure play, the sound is the one beside it, and nothing is told
// missing.
TEST_F(BackgroundMovie, AProjectMovedWithItsFilesFindsThemBesideIt) {
    const std::string before = Path("before");
    std::filesystem::create_directory(before);
    const std::string moved = WriteQuadrantMovie(before);
    WriteFileBytes(before + "/sound.wav", {1, 2, 3});
    ASSERT_TRUE(scene.OpenBackgroundMovie(moved));
    auto figure = std::make_unique<CMovieObject>();
    ResetOutlineToSize(*figure, 10, 10);
    figure->SetMoviePath(moved);
    scene.AddObject(std::move(figure));
    scene.SetAudioPath(before + "/sound.wav");
    ASSERT_TRUE(scene.SaveFile(before + "/p.QRV"));
    std::filesystem::rename(before, Path("after"));

    CCapturingReportSink reports;
    CSceneManager loaded{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
    ASSERT_TRUE(loaded.OpenFile(Path("after/p.QRV"), RECT{0, 0, 0, 0}));
    for (const auto& entry : reports.entries)
        ADD_FAILURE() << entry.text << " " << entry.detail;
    EXPECT_TRUE(loaded.GetMovieTrack().IsOpen());
    EXPECT_EQ(loaded.GetMovieTrack().GetPath(), Path("after/background.mov"));
    auto* opened = dynamic_cast<CMovieObject*>(loaded.GetObjectAt(0));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetFrameCount(), kMovieFrames);
    EXPECT_EQ(opened->GetMoviePath(), moved);
    EXPECT_EQ(loaded.GetAudioPath(), Path("after/sound.wav"));
    SetProjectFolder("");
}

TEST_F(BackgroundMovie, AFileThatIsNoMovieOpensNothing) {
    WriteFileBytes(Path("not-a-movie.mov"), {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v'});
    CCapturingReportSink reports;
    EXPECT_FALSE(scene.OpenBackgroundMovie(Path("not-a-movie.mov")));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "Open File Error!");
    EXPECT_FALSE(reports.entries[0].detail.empty());
    EXPECT_EQ(scene.GetFrameCount(), 10);
}

TEST_F(BackgroundMovie, ExportsCarryTheMovie) {
    AddHalfFigure();
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    CSilentProgress silent;
    const CExportResult result =
        RenderFlcMovie(scene, Path("out.flc"), CExportFrames{0, kMovieFrames}, silent);
    ASSERT_EQ(result.status, ExportStatus::Done) << result.error;
    CFlicFile flic;
    ASSERT_TRUE(flic.Open(result.path, nullptr, true)) << flic.GetError();
    CArgbImage frame(RECT{0, 0, kWidth, kHeight});
    for (int i = 0; i < kMovieFrames; ++i) {
        ASSERT_TRUE(flic.GetFrame(i, frame.Pixels(), kWidth)) << flic.GetError();
        ExpectMovieUnderFigure(frame, i);
    }
}

TEST_F(BackgroundMovie, TheHeadlessRendererDrawsIt) {
    AddHalfFigure();
    ASSERT_TRUE(scene.OpenBackgroundMovie(movie));
    ASSERT_TRUE(scene.SaveFile(Path("render.qrv")));
    const CCommandResult run = RunCommand(
        {QUORVANE_RENDER_BIN, Path("render.qrv"), "-o", Path("frame_%d.png"), "--frames", "1-2"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (int i = 1; i <= 2; ++i) {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        ASSERT_TRUE(ReadRgbaPng(Path("frame_" + std::to_string(i) + ".png"), rgba, width, height));
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        CArgbImage image(RECT{0, 0, kWidth, kHeight});
        for (size_t p = 0; p < image.PixelCount(); ++p)
            image.Pixels()[p] = uint32_t(rgba[4 * p + 3]) << 24 | uint32_t(rgba[4 * p]) << 16 |
                                uint32_t(rgba[4 * p + 1]) << 8 | rgba[4 * p + 2];
        ExpectMovieUnderFigure(image, i);
    }
}

} // namespace
