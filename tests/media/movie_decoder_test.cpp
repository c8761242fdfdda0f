// The movie decoder's frame count, judged by FFmpeg's ffprobe counting the
// frames it decodes: containers that store no frame count, whose durations
// say otherwise (a sound track longer than the video, an MPEG program
// stream's guessed duration), give every frame the file holds and none
// more. A count that runs past the video leaves frames that fail to decode,
// which a Movie figure would show differently alone and inside a run.
#include "command_runner.h"
#include "foundation/raster/argb_image.h"
#include "media/movie_decoder.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

bool HaveTool(const char* tool) {
    return CommandSucceeds({tool, "-version"});
}

struct CMovieCase {
    const char* name;
    const char* rate;
    const char* seconds;
    bool sound; // a sine of twice the video's length
    std::vector<std::string> codecs;
};

void PrintTo(const CMovieCase& c, std::ostream* out) {
    *out << c.name;
}

class MovieDecoderCount : public ::testing::TestWithParam<CMovieCase> {
protected:
    CTempHome home;
};

TEST_P(MovieDecoderCount, CountsEveryFrameTheFileHolds) {
    if (!HaveTool("ffmpeg") || !HaveTool("ffprobe"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const CMovieCase& c = GetParam();
    const std::string path = home.Path() + "/" + c.name;
    std::vector<std::string> command = {
        "ffmpeg", "-v",    "error", "-y",
        "-f",     "lavfi", "-i",    std::string("testsrc=s=64x48:r=") + c.rate + ":d=" + c.seconds};
    if (c.sound) {
        const double length = 2 * std::stod(c.seconds);
        command.insert(command.end(), {"-f", "lavfi", "-i", "sine=d=" + std::to_string(length)});
    }
    command.insert(command.end(), c.codecs.begin(), c.codecs.end());
    command.push_back(path);
    const CCommandResult made = RunCommand(command);
    if (made.status != 0)
        GTEST_SKIP() << "this FFmpeg cannot write " << c.name << ": " << made.err;
    const CCommandResult probe =
        RunCommand({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                    "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
    ASSERT_EQ(probe.status, 0) << probe.err;
    const int expected = std::stoi(probe.out);
    ASSERT_GT(expected, 1);

    CMovieDecoder movie;
    ASSERT_TRUE(movie.Open(path)) << movie.GetError();
    EXPECT_EQ(movie.FrameCount(), expected);
    CArgbImage image;
    for (int i = 0; i < expected; ++i)
        ASSERT_TRUE(movie.GetFrame(i, image)) << "frame " << i << ": " << movie.GetError();
    EXPECT_FALSE(movie.GetFrame(expected, image)) << "a frame past the last";
    // After the end, from the start again.
    ASSERT_TRUE(movie.GetFrame(0, image)) << movie.GetError();
}

INSTANTIATE_TEST_SUITE_P(
    ContainersWithoutACount, MovieDecoderCount,
    ::testing::Values(
        CMovieCase{"long_sound.webm", "10", "1", true, {"-c:v", "libvpx", "-c:a", "libvorbis"}},
        CMovieCase{"long_sound.mpg", "10", "1", true, {"-c:v", "mpeg2video", "-c:a", "mp2"}},
        CMovieCase{"guessed.mpg", "25", "1", false, {"-c:v", "mpeg2video"}},
        CMovieCase{"long_sound.mkv", "15", "2", true, {"-c:v", "mpeg4", "-c:a", "mp2"}},
        CMovieCase{"stored.avi", "12", "2", false, {"-c:v", "mpeg4"}}),
    [](const ::testing::TestParamInfo<CMovieCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '.')
                ch = '_';
        return name;
    });

} // namespace
