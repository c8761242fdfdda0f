// quorvane-render's single-file outputs and the options of each format,
// judged by ffprobe and ImageMagick.
#include "command_runner.h"
#include "media/movie_formats.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs the render program as a child process in a temporary folder and checks its exit status, its
// messages and the files it leaves. Run, Path and Probe share that folder: Run makes it the
// child's working directory, so a relative -o name in the arguments is the file Path finds
// afterwards. The parameterised suite checks one movie per row, while the other tests compare JPEG
// sizes, expect exit status 2 for unsuitable options, and compare the help and quality messages
// with the MovieFormats table.
class RenderOutputs : public ::testing::Test {
protected:
    // Takes the arguments by value, so adding the program in front and the shared options behind
    // leaves the caller's case data unchanged. The range 3-5 makes three frames, so a %d pattern
    // yields names with 3, 4 and 5.
    CCommandResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), QUORVANE_RENDER_BIN);
        // Small and short: the output format is what is tested.
        args.insert(args.end(), {"--size", "96x72", "--frames", "3-5"});
        return RunCommand(args, home.Path());
    }
    std::string Path(const std::string& name) const { return home.Path() + "/" + name; }
    // Returns standard output only and drops the exit status, so a failed probe shows up as text
    // that does not match. The nw=1 setting leaves out the section wrapper lines, giving bare
    // key=value lines.
    static std::string Probe(const std::string& path, const std::string& entries) {
        return RunCommand({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           entries, "-of", "default=nw=1", path})
            .out;
    }

    // GoogleTest builds a new fixture for each test and each parameter row, so rows that write the
    // same file name do not meet.
    CTempHome home;
};

// The file member is the name expected on disk, which can differ from the one in args: Clip.mov is
// expected as clip.mov.
struct CMovieCase {
    std::vector<std::string> args;
    std::string file;
    // What ffprobe names the video codec; empty for our own FLC variant,
    // which only our reader reads.
    std::string codec;
};

class RenderMovies : public RenderOutputs, public testing::WithParamInterface<CMovieCase> {};

TEST_P(RenderMovies, AreWrittenInTheirFormat) {
    const CMovieCase& c = GetParam();
    const CCommandResult run = Run(c.args);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(fs::exists(Path(c.file))) << c.file;
    if (c.codec.empty()) {
        const std::vector<uint8_t> bytes = ReadFileBytes(Path(c.file));
        // Stops the test before bytes 4 and 5 are read from a file too short to have them.
        ASSERT_GT(bytes.size(), 6u);
        // Joins two bytes in little-endian order: 0x02 followed by 0x0B gives 0x0B02.
        EXPECT_EQ(bytes[4] | bytes[5] << 8, 0x0B02) << "the 32-bit FLIC variant";
        return;
    }
    // Comes after the status and existence checks, so those still count on a machine without
    // ffprobe.
    if (!CommandSucceeds({"ffprobe", "-version"}))
        GTEST_SKIP() << "ffprobe is not installed";
    const std::string probe = Probe(Path(c.file), "stream=codec_name,width,height");
    EXPECT_EQ(probe, "codec_name=" + c.codec + "\nwidth=96\nheight=72\n");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RenderMovies,
    testing::Values(CMovieCase{{"-o", "Clip.mov"}, "clip.mov", "h264"},
                    CMovieCase{{"-o", "clip.mov", "--quality", "lossless"}, "clip.mov", "qtrle"},
                    CMovieCase{{"-o", "clip.avi"}, "clip.avi", "mjpeg"},
                    CMovieCase{{"-o", "clip.avi", "--codec", "ffv1"}, "clip.avi", "ffv1"},
                    CMovieCase{{"-o", "anim.gif"}, "anim.gif", "gif"},
                    CMovieCase{{"-o", "Anim.flc"}, "anim.flc", ""},
                    CMovieCase{{"-o", "clip.swf", "--quality", "50"}, "clip.swf", "mjpeg"}));

TEST_F(RenderOutputs, JpegFramesTakeTheQuality) {
    ASSERT_EQ(Run({"-o", "low_%d.jpg", "--quality", "5"}).status, 0);
    ASSERT_EQ(Run({"-o", "high_%d.jpg", "--quality", "95"}).status, 0);
    // These numbers must match the frame range that Run appends.
    for (const int frame : {3, 4, 5})
        EXPECT_LT(fs::file_size(Path("low_" + std::to_string(frame) + ".jpg")),
                  fs::file_size(Path("high_" + std::to_string(frame) + ".jpg")));
}

TEST_F(RenderOutputs, OptionsThatDoNotFitTheFormatAreRefused) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"-o", "a.mov", "--quality", "best"}, "--quality best: expected normal, high or lossless"},
        {{"-o", "f_%d.jpg", "--quality", "101"}, "--quality 101: expected 1 to 100"},
        {{"-o", "f_%d.png", "--quality", "50"}, "png has no quality"},
        {{"-o", "a.avi", "--codec", "cinepak"}, "--codec cinepak: expected one of"},
        {{"-o", "a.mov", "--codec", "h264"}, "mov has no codec choice"},
        {{"-o", "a.mov", "--format", "avi"}, "must end in .avi"},
        {{"-o", "a.swf", "--quality", "0"}, "--quality 0: expected 1 to 100"},
        {{"-o", "a.swf", "--codec", "mjpeg"}, "swf has no codec choice"},
        {{"-o", "show", "--format", "exe", "--quality", "5"}, "exe has no quality"},
    };
    for (const auto& c : cases) {
        const CCommandResult run = Run(c.args);
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Checked once after the loop, so a leftover file from any case fails here without telling
    // which case wrote it.
    EXPECT_TRUE(fs::is_empty(home.Path())) << "nothing may be written";
}

// The renderer takes its formats from the media library's table, the one
// the export commands' dialogs read: its help names every row, and each
// row's quality choice is what --quality is checked against.
TEST_F(RenderOutputs, FormatsAndTheirQualityComeFromTheFormatTable) {
    // Calls RunCommand directly because Run would append the size and frame options.
    const CCommandResult help = RunCommand({QUORVANE_RENDER_BIN, "--help"}, home.Path());
    std::string names;
    for (const CMovieFormat& format : MovieFormats())
        names += (names.empty() ? "" : "|") + std::string(format.name);
    // The closing newline makes the match cover the whole list: with rows a and b, "--format
    // a|b|c" would not pass.
    EXPECT_NE(help.out.find("--format " + names + "\n"), std::string::npos) << help.out;

    for (const CMovieFormat& format : MovieFormats()) {
        const std::string name(format.name);
        // Formats that write one file per frame need a frame-number field in the name.
        const std::string output = format.oneFile ? "out." + name : "out_%d." + name;
        const CCommandResult run = Run({"-o", output, "--format", name, "--quality", "unheard-of"});
        const std::string message = format.quality == EQualityChoice::None
                                        ? name + " has no quality"
                                        : "expected " + QualityChoiceText(format.quality);
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_NE(run.err.find(message), std::string::npos) << name << ": " << run.err;
    }
    EXPECT_TRUE(fs::is_empty(home.Path())) << "nothing may be written";
}

} // namespace
