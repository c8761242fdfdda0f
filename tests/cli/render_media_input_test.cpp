// quorvane-render takes what the open command takes: a GIF animation, a
// movie or a picture becomes the project its import makes, and renders.
#include "command_runner.h"
#include "foundation/imagefile/image_file_reader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class RenderMediaInput : public ::testing::Test {
protected:
    void SetUp() override {
        if (!CommandSucceeds({"convert", "-version"}))
            GTEST_SKIP() << "ImageMagick makes the inputs and is not installed";
    }
    CCommandResult Render(const std::vector<std::string>& args) {
        std::vector<std::string> command{QUORVANE_RENDER_BIN};
        command.insert(command.end(), args.begin(), args.end());
        return RunCommand(command, home.Path());
    }
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }

    // The colour at the centre of a written frame; 0 when it cannot be read.
    uint32_t CentreOf(const std::string& path) {
        CImageFileReader reader;
        int x = 0, y = 0, width = 0, height = 0;
        if (!reader.Open(path) || !reader.GetInfo(x, y, width, height))
            return 0;
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        if (!reader.ReadPixels(pixels.data(), width, height))
            return 0;
        return pixels[size_t(height / 2) * size_t(width) + size_t(width / 2)];
    }

    CTempHome home;
};

// Each picture keeps its delay: 8 hundredths are two frames at the new
// project's 25 frames per second.
TEST_F(RenderMediaInput, GifAnimationRendersEachPictureForItsDelay) {
    ASSERT_TRUE(CommandSucceeds({"convert", "-delay", "8", "-size", "8x6", "xc:red", "xc:lime",
                                 "xc:blue", "-loop", "0", Path("clip.gif")}));
    const CCommandResult run = Render({Path("clip.gif"), "-o", Path("f_%04d.png")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(std::filesystem::exists(Path("f_0006.png")));
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int f = 0; f < 6; ++f) {
        char name[32];
        std::snprintf(name, sizeof name, "f_%04d.png", f);
        EXPECT_EQ(CentreOf(Path(name)), colours[f / 2]) << name;
    }
}

TEST_F(RenderMediaInput, PicturesOfEveryReaderRender) {
    for (const char* name : {"pic.psd", "pic.tga", "pic.PNG"}) {
        ASSERT_TRUE(CommandSucceeds({"convert", "-size", "6x4", "xc:#336699", Path(name)}));
        const CCommandResult run = Render({Path(name), "--frames", "0-0", "-o", Path("p_%d.png")});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(CentreOf(Path("p_0.png")), 0xFF336699u) << name;
    }
}

// A photograph beyond the picture budget becomes a project of its halved
// size, its frames written with a warning and exit status 3.
TEST_F(RenderMediaInput, APhotographBeyondTheBudgetRendersHalvedWithExitStatus3) {
    ASSERT_TRUE(CommandSucceeds(
        {"convert", "-size", "8200x4200", "xc:#336699", "-quality", "95", Path("photo.jpg")}));
    const CCommandResult run =
        Render({Path("photo.jpg"), "--frames", "0-0", "-o", Path("p_%d.png")});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_NE(run.err.find("scaled down to 4100x2100"), std::string::npos) << run.err;
    CImageFileReader reader;
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(reader.Open(Path("p_0.png")) && reader.GetInfo(x, y, width, height))
        << reader.GetError();
    EXPECT_EQ(width, 4100);
    EXPECT_EQ(height, 2100);
    const uint32_t centre = CentreOf(Path("p_0.png"));
    for (const int shift : {16, 8, 0})
        EXPECT_NEAR(int(centre >> shift & 0xFF), int(0x336699u >> shift & 0xFF), 2) << shift;
}

// A movie opened as input gives the project its frames. A QuickTime, AVI or
// Flash movie gives at most 200 of them, and says so with its own count:
// the frames written are fewer than the file's, exit status 3. Any other
// movie (MPEG-4, FLIC) gives them all.
TEST_F(RenderMediaInput, AMovieGivesEveryFrameOrSaysHowManyItLeftOut) {
    for (const char* name : {"in.mp4", "in.mov"})
        ASSERT_TRUE(CommandSucceeds({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=32x24:rate=25", "-frames:v", "300", "-pix_fmt",
                                     "yuv420p", Path(name)}));
    const struct {
        const char* input;
        // Made first from the MPEG-4 movie by the program's own export.
        bool madeHere;
        int frames;
        int status;
        const char* warning;
    } cases[] = {
        {"in.mp4", false, 300, 0, nullptr},
        {"in.flc", true, 300, 0, nullptr},
        {"in.mov", false, 200, 3, "the movie has 300 frames; its first 200 are taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        if (c.madeHere) {
            const CCommandResult made = Render({Path("in.mp4"), "-o", Path(c.input)});
            ASSERT_EQ(made.status, 0) << made.err;
        }
        const std::string folder = Path(std::string(c.input) + "-frames");
        std::filesystem::create_directories(folder);
        const CCommandResult run = Render({Path(c.input), "-o", folder + "/f_%03d.png"});
        EXPECT_EQ(run.status, c.status) << run.err;
        const auto written = std::distance(std::filesystem::directory_iterator(folder), {});
        EXPECT_EQ(written, c.frames);
        if (c.warning) {
            EXPECT_NE(run.err.find(Path(c.input) + ": " + c.warning), std::string::npos) << run.err;
        }
    }
}

TEST_F(RenderMediaInput, AFileThatCannotBeReadFailsWithTheProgramsMessage) {
    WriteFileBytes(Path("broken.gif"), {'G', 'I', 'F', '8', '9', 'a', 0});
    const struct {
        const char* name;
        const char* message;
    } cases[] = {{"broken.gif", "Open File Error!"},
                 {"missing.mov", "Open File Error!"},
                 {"missing.png", "could not read!"}};
    for (const auto& c : cases) {
        const CCommandResult run = Render({Path(c.name), "-o", Path("x_%d.png")});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_FALSE(std::filesystem::exists(Path("x_0.png"))) << c.name;
    }
}

} // namespace
