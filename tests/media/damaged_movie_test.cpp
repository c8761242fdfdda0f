// Movies that are damaged or gone after the project was saved:
// quorvane-render writes every frame, says which movie could not be opened
// or decoded (once, not on every frame) and exits with the "incomplete"
// status, for a Movie figure and for the project's background movie alike.
#include "builtins/builtins.h"
#include "command_runner.h"
#include "figures/kinds/movie_object.h"
#include "foundation/geometry/bezier_path.h"
#include "media/movie_frame_source.h"
#include "media/movie_writer.h"
#include "scene/scene_manager.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 16;
constexpr int kFrames = 10;

class DamagedMovie : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        if (!MovieEncoderAvailable("avi", "rawvideo"))
            GTEST_SKIP() << "no raw AVI encoder";
    }

    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    // kFrames uncompressed frames: the header counts them all, and a cut
    // file keeps that count while losing the frames past the cut.
    std::string WriteMovie(const std::string& name) {
        const std::string path = Path(name);
        CVideoEncoding video;
        video.encoder = "rawvideo";
        video.pixelFormat = "bgr24";
        video.width = kSide;
        video.height = kSide;
        video.timeScale = 10;
        CMovieWriter writer;
        EXPECT_TRUE(writer.Open(path, CMovieContainer{"avi", {}}, video, nullptr))
            << writer.GetError();
        std::vector<uint32_t> pixels(size_t(kSide) * kSide);
        for (int i = 0; i < kFrames; ++i) {
            std::fill(pixels.begin(), pixels.end(), 0xFF000000u | uint32_t(20 * i) << 8);
            EXPECT_TRUE(writer.AddFrame(pixels.data())) << writer.GetError();
        }
        EXPECT_TRUE(writer.Finish()) << writer.GetError();
        return path;
    }

    // Keeps the first part of the file: about half of its frames.
    static void Cut(const std::string& path) {
        const auto size = std::filesystem::file_size(path);
        std::filesystem::resize_file(path, size / 2);
    }

    // A project holding the movie as a figure over the page, or as its
    // background movie.
    std::string WriteProject(const std::string& name, const std::string& movie, bool background) {
        CSceneManager scene(SceneSettingsFiles::Ignore, &OpenMovieFrameSource);
        scene.SetCanvasSize(POINT{kSide * 2, kSide * 2});
        scene.GetProjectSettings()[ProjectWord::FrameCount] = kFrames;
        if (background) {
            EXPECT_TRUE(scene.OpenBackgroundMovie(movie));
        } else {
            auto figure = std::make_unique<CMovieObject>();
            CBezierPath rectangle;
            const RECT rect{0, 0, kSide * 2, kSide * 2};
            rectangle.CreateShape(0, &rect, 0.0f);
            rectangle.SetClosed(1);
            figure->SetOutlinePath(rectangle);
            figure->SetSpan(0, kFrames);
            figure->SetMoviePath(movie);
            scene.AddObject(std::move(figure));
        }
        const std::string path = Path(name);
        EXPECT_TRUE(scene.SaveFile(path));
        return path;
    }

    static size_t Count(const std::string& text, const std::string& part) {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++count;
        return count;
    }

    CTempHome home;
};

TEST_F(DamagedMovie, DamagedOrMissingMoviesAreToldOnceAndExitIncomplete) {
    enum class Damage { None, Cut, Gone };
    const char* const undecodable = "frames of this movie cannot be decoded";
    const char* const unopened = "Open File Error!";
    const struct {
        const char* name;
        bool background;
        Damage damage;
        int status;
        const char* told; // once, naming the movie
    } cases[] = {
        {"figure-whole", false, Damage::None, 0, nullptr},
        {"figure-cut", false, Damage::Cut, 3, undecodable},
        {"figure-gone", false, Damage::Gone, 3, unopened},
        {"background-whole", true, Damage::None, 0, nullptr},
        {"background-cut", true, Damage::Cut, 3, undecodable},
        {"background-gone", true, Damage::Gone, 3, unopened},
    };
    for (const auto& c : cases) {
        const std::string name = c.name;
        const std::string movie = WriteMovie(name + ".avi");
        const std::string project = WriteProject(name + ".QRV", movie, c.background);
        if (c.damage == Damage::Cut)
            Cut(movie);
        if (c.damage == Damage::Gone)
            std::filesystem::remove(movie);
        for (const std::string output : {"f_%d.png", "f.gif"}) {
            const CCommandResult run =
                RunCommand({QUORVANE_RENDER_BIN, project, "-o", Path(name + "_" + output),
                            "--frames", "0-" + std::to_string(kFrames - 1)});
            EXPECT_EQ(run.status, c.status) << name << " " << output << ": " << run.err;
            if (!c.told)
                continue;
            EXPECT_EQ(Count(run.err, c.told), 1u) << name << " " << output << ": " << run.err;
            EXPECT_NE(run.err.find(movie), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("is missing from them"), std::string::npos) << run.err;
        }
        // Every frame was written all the same.
        EXPECT_TRUE(
            std::filesystem::exists(Path(name + "_f_" + std::to_string(kFrames - 1) + ".png")))
            << name;
    }
}

} // namespace
