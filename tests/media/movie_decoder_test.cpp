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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

bool HaveTool(const char* tool) {
    return CommandSucceeds({tool, "-version"});
}

// A case's test name: its file name with the dot as an underscore.
template <class Case> std::string FileCaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '.')
            ch = '_';
    return name;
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
    FileCaseName<CMovieCase>);

// A movie written by the commands in turn (the last one writes the file):
// each frame asked for, in any order, is the picture FFmpeg decodes and
// converts to RGB itself.
struct COrderCase {
    const char* name;
    std::vector<std::vector<std::string>> commands;
    // Frames asked for in turn: out of order, past the end (which fails)
    // and back.
    std::vector<int> frames;
};

void PrintTo(const COrderCase& c, std::ostream* out) {
    *out << c.name;
}

class MovieDecoderOrder : public ::testing::TestWithParam<COrderCase> {
protected:
    CTempHome home;
};

// Every frame FFmpeg decodes from the file, as 0xAARRGGBB pixels.
std::vector<std::vector<uint32_t>> FfmpegFrames(const std::string& path, int width, int height,
                                                const std::string& decoder = {},
                                                const std::string& filter = {}) {
    std::vector<std::string> command = {"ffmpeg", "-v", "error"};
    if (!decoder.empty())
        command.insert(command.end(), {"-c:v", decoder});
    command.insert(command.end(), {"-i", path, "-vsync", "passthrough"});
    if (!filter.empty())
        command.insert(command.end(), {"-vf", filter});
    command.insert(command.end(), {"-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    const CCommandResult decoded = RunCommand(command);
    EXPECT_EQ(decoded.status, 0) << decoded.err;
    const size_t pixels = size_t(width) * size_t(height);
    std::vector<std::vector<uint32_t>> frames;
    for (size_t at = 0; at + pixels * 4 <= decoded.out.size(); at += pixels * 4) {
        std::vector<uint32_t> frame(pixels);
        std::memcpy(frame.data(), decoded.out.data() + at, pixels * 4);
        frames.push_back(std::move(frame));
    }
    return frames;
}

// The largest difference of one channel between the two pictures.
int LargestDifference(const uint32_t* a, const std::vector<uint32_t>& b) {
    int largest = 0;
    for (size_t i = 0; i < b.size(); ++i)
        for (int shift = 0; shift < 32; shift += 8)
            largest =
                std::max(largest, std::abs(int(a[i] >> shift & 0xFF) - int(b[i] >> shift & 0xFF)));
    return largest;
}

TEST_P(MovieDecoderOrder, EachFrameIsFfmpegsOwnInAnyOrder) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const COrderCase& c = GetParam();
    for (std::vector<std::string> command : c.commands) {
        for (std::string& word : command)
            if (word.rfind("@", 0) == 0)
                word = home.Path() + "/" + word.substr(1);
        const CCommandResult made = RunCommand(command);
        if (made.status != 0)
            GTEST_SKIP() << "this FFmpeg cannot write " << c.name << ": " << made.err;
    }
    const std::string path = home.Path() + "/" + c.name;
    CMovieDecoder movie;
    ASSERT_TRUE(movie.Open(path)) << movie.GetError();
    const std::vector<std::vector<uint32_t>> expected =
        FfmpegFrames(path, movie.Width(), movie.Height());
    ASSERT_GT(expected.size(), 1u);
    EXPECT_EQ(movie.FrameCount(), int(expected.size()));
    CArgbImage image;
    for (int index : c.frames) {
        if (index >= int(expected.size())) {
            EXPECT_FALSE(movie.GetFrame(index, image)) << "frame " << index << " is past the end";
            continue;
        }
        ASSERT_TRUE(movie.GetFrame(index, image)) << "frame " << index << ": " << movie.GetError();
        ASSERT_EQ(image.PixelCount(), expected[size_t(index)].size());
        // The frames before and after differ from it: the picture is this
        // frame's and no other's.
        for (int other : {index - 1, index + 1}) {
            if (other >= 0 && other < int(expected.size())) {
                ASSERT_GT(
                    LargestDifference(expected[size_t(other)].data(), expected[size_t(index)]), 16);
            }
        }
        EXPECT_LE(LargestDifference(image.Pixels(), expected[size_t(index)]), 2)
            << "frame " << index;
    }
}

// Grey ramps that move by 37 levels a frame: no two frames near each other
// alike.
std::vector<std::string> TestPicture(const char* seconds) {
    return {"ffmpeg",
            "-v",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            std::string("nullsrc=s=64x48:r=25:d=") + seconds +
                ",geq=lum='mod(X*4+N*37\\,256)':cb=128:cr=128"};
}

// Colour ramps that move a frame, through the conversion to YUV that the
// scale filter's options ask for (the matrix, the range).
std::vector<std::string> ColourPicture(const std::string& conversion) {
    return {"ffmpeg",
            "-v",
            "error",
            "-y",
            "-f",
            "lavfi",
            "-i",
            "nullsrc=s=64x48:r=25:d=0.4,format=gbrp,geq=r='mod(X*4+N*37\\,256)':g='mod(Y*5+N*"
            "11\\,256)':b='mod(X*2+Y*3+N*53\\,256)'",
            "-vf",
            "scale=" + conversion};
}

std::vector<std::string> Then(std::vector<std::string> command,
                              std::initializer_list<std::string> more) {
    command.insert(command.end(), more);
    return command;
}

const std::vector<int> kOrder = {30, 5, 0, 29, 40, 29, 12, 13, 11};

INSTANTIATE_TEST_SUITE_P(
    Containers, MovieDecoderOrder,
    ::testing::Values(
        // B-frames: the demuxer moves its times by the decoding delay.
        COrderCase{"b_frames.mp4",
                   {Then(TestPicture("1.2"), {"-c:v", "libx264", "-g", "10", "-bf", "2", "-pix_fmt",
                                              "yuv420p", "@b_frames.mp4"})},
                   kOrder},
        COrderCase{
            "b_frames.mov",
            {Then(TestPicture("1.2"), {"-c:v", "mpeg4", "-g", "10", "-bf", "2", "@b_frames.mov"})},
            kOrder},
        // No index to seek by.
        COrderCase{"raw.h264",
                   {Then(TestPicture("1.2"),
                         {"-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p", "@raw.h264"})},
                   kOrder},
        COrderCase{"stream.ts",
                   {Then(TestPicture("1.2"),
                         {"-c:v", "mpeg2video", "-g", "10", "-bf", "2", "@stream.ts"})},
                   kOrder},
        COrderCase{"key_frames.mkv",
                   {Then(TestPicture("1.2"), {"-c:v", "mpeg4", "-g", "10", "@key_frames.mkv"})},
                   kOrder},
        // Cut from a later frame than its key frame: the edit list leaves
        // out the frames before the cut, which the file still holds.
        COrderCase{"edit_list.mp4",
                   {Then(TestPicture("3"), {"-c:v", "mpeg4", "-g", "50", "@whole.mp4"}),
                    {"ffmpeg", "-v", "error", "-y", "-ss", "0.5", "-i", "@whole.mp4", "-c", "copy",
                     "-t", "1.3", "@edit_list.mp4"}},
                   kOrder},
        // Shown turned as the display matrix asks (FFmpeg's players turn
        // them too).
        COrderCase{"turned_90.mp4",
                   {Then(TestPicture("0.4"), {"-c:v", "mpeg4", "@stored.mp4"}),
                    {"ffmpeg", "-v", "error", "-y", "-i", "@stored.mp4", "-c", "copy",
                     "-metadata:s:v:0", "rotate=90", "@turned_90.mp4"}},
                   {0, 3, 1}},
        COrderCase{"turned_180.mov",
                   {Then(TestPicture("0.4"), {"-c:v", "mpeg4", "@stored.mov"}),
                    {"ffmpeg", "-v", "error", "-y", "-i", "@stored.mov", "-c", "copy",
                     "-metadata:s:v:0", "rotate=180", "@turned_180.mov"}},
                   {0, 3, 1}},
        // Sides that are no multiple of anything: the picture turns in
        // pieces.
        COrderCase{"turned_90_odd.mov",
                   {Then(TestPicture("0.4"), {"-vf", "scale=70:38:flags=neighbor,setsar=1", "-c:v",
                                              "mpeg4", "@odd.mov"}),
                    {"ffmpeg", "-v", "error", "-y", "-i", "@odd.mov", "-c", "copy",
                     "-metadata:s:v:0", "rotate=90", "@turned_90_odd.mov"}},
                   {0, 3, 1}},
        // Widths that are no multiple of 16: FFmpeg's fast conversions to
        // RGB write rows in whole groups of pixels.
        COrderCase{"width_70.mov",
                   {Then(TestPicture("0.4"), {"-vf", "scale=70:38:flags=neighbor,setsar=1", "-c:v",
                                              "mpeg4", "@width_70.mov"})},
                   {0, 3, 1}},
        COrderCase{"width_40.mov",
                   {Then(TestPicture("0.4"), {"-vf", "scale=40:38:flags=neighbor,setsar=1", "-c:v",
                                              "mpeg4", "@width_40.mov"})},
                   {0, 3, 1}},
        COrderCase{"turned_270.mp4",
                   {Then(TestPicture("0.4"), {"-c:v", "mpeg4", "@stored.mp4"}),
                    {"ffmpeg", "-v", "error", "-y", "-i", "@stored.mp4", "-c", "copy",
                     "-metadata:s:v:0", "rotate=270", "@turned_270.mp4"}},
                   {0, 3, 1}},
        // Colours by the matrix and the range the file states.
        COrderCase{"bt709.mp4",
                   {Then(ColourPicture("out_color_matrix=bt709"),
                         {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-colorspace", "bt709",
                          "@bt709.mp4"})},
                   {0, 3, 1}},
        COrderCase{
            "full_range.webm",
            {Then(ColourPicture("out_range=full"), {"-c:v", "libvpx-vp9", "-pix_fmt", "yuv420p",
                                                    "-color_range", "pc", "@full_range.webm"})},
            {0, 3, 1}},
        COrderCase{"bt709_full_range.mkv",
                   {Then(ColourPicture("out_color_matrix=bt709:out_range=full"),
                         {"-c:v", "ffv1", "-pix_fmt", "yuv444p", "-colorspace", "bt709",
                          "-color_range", "pc", "@bt709_full_range.mkv"})},
                   {0, 3, 1}},
        COrderCase{"bt2020_10_bits.mkv",
                   {Then(ColourPicture("out_color_matrix=bt2020"),
                         {"-c:v", "ffv1", "-pix_fmt", "yuv444p10le", "-colorspace", "bt2020nc",
                          "@bt2020_10_bits.mkv"})},
                   {0, 3, 1}}),
    FileCaseName<COrderCase>);

// What happens to an open movie's file on disk while frames are read.
struct CFileChangeCase {
    const char* name;
    // Another movie of the same codec and size takes the name; else the
    // name goes.
    bool replaced;
};

void PrintTo(const CFileChangeCase& c, std::ostream* out) {
    *out << c.name;
}

class MovieDecoderFileChange : public ::testing::TestWithParam<CFileChangeCase> {
protected:
    CTempHome home;
};

// An open movie stays the movie it was: stepping back after its file was
// replaced or removed gives its own frames, as FFmpeg decoded them before,
// and its frame count stays.
TEST_P(MovieDecoderFileChange, StepsBackThroughTheMovieItOpened) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    const CFileChangeCase& c = GetParam();
    const std::string path = home.Path() + "/movie.mp4";
    const std::string other = home.Path() + "/other.mp4";
    // B-frames: the demuxer's seek to the start is not to be trusted.
    const CCommandResult made =
        RunCommand(Then(TestPicture("1.2"),
                        {"-c:v", "libx264", "-g", "10", "-bf", "2", "-pix_fmt", "yuv420p", path}));
    if (made.status != 0)
        GTEST_SKIP() << "this FFmpeg cannot write H.264: " << made.err;
    // Another picture and length, the same codec and size.
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                          "nullsrc=s=64x48:r=25:d=0.4,geq=lum='mod(Y*5+N*91\\,256)':cb=90:cr=170",
                          "-c:v", "libx264", "-bf", "0", "-pix_fmt", "yuv420p", other})
                  .status,
              0);
    const std::vector<std::vector<uint32_t>> expected = FfmpegFrames(path, 64, 48);
    ASSERT_EQ(expected.size(), 30u);

    CMovieDecoder movie;
    ASSERT_TRUE(movie.Open(path)) << movie.GetError();
    CArgbImage image;
    ASSERT_TRUE(movie.GetFrame(20, image)) << movie.GetError();
    if (c.replaced)
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    else
        ASSERT_EQ(std::remove(path.c_str()), 0);
    for (int index : {5, 0, 29, 12}) {
        ASSERT_TRUE(movie.GetFrame(index, image)) << "frame " << index << ": " << movie.GetError();
        ASSERT_EQ(image.PixelCount(), expected[size_t(index)].size());
        EXPECT_LE(LargestDifference(image.Pixels(), expected[size_t(index)]), 2)
            << "frame " << index;
    }
    EXPECT_EQ(movie.FrameCount(), 30);
}

INSTANTIATE_TEST_SUITE_P(Changes, MovieDecoderFileChange,
                         ::testing::Values(CFileChangeCase{"replaced", true},
                                           CFileChangeCase{"removed", false}),
                         [](const ::testing::TestParamInfo<CFileChangeCase>& info) {
                             return std::string(info.param.name);
                         });

// A WebM movie whose VP8 or VP9 frames carry alpha beside the picture: the
// transparency is the one libvpx's decoder gives FFmpeg, not opaque.
TEST(MovieDecoderAlpha, WebmKeepsItsTransparency) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    CTempHome home;
    for (const auto& [encoder, decoder] :
         {std::pair<std::string, std::string>{"libvpx", "libvpx"}, {"libvpx-vp9", "libvpx-vp9"}}) {
        const std::string path = home.Path() + "/" + encoder + ".webm";
        // Alpha rises from the left edge to the right.
        const CCommandResult made = RunCommand(
            {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
             "testsrc2=s=64x48:r=25:d=0.2,format=rgba,geq=r='r(X\\,Y)':g='g(X\\,Y)':b='b(X\\,Y)"
             "':a='X*4'",
             "-c:v", encoder, "-pix_fmt", "yuva420p", "-auto-alt-ref", "0", path});
        if (made.status != 0)
            GTEST_SKIP() << "this FFmpeg cannot write " << encoder << ": " << made.err;
        CMovieDecoder movie;
        ASSERT_TRUE(movie.Open(path)) << movie.GetError();
        const std::vector<std::vector<uint32_t>> expected =
            FfmpegFrames(path, movie.Width(), movie.Height(), decoder);
        ASSERT_FALSE(expected.empty());
        // The judge sees the alpha: clear at the left, opaque at the right.
        ASSERT_LT(expected[0][size_t(24 * 64 + 1)] >> 24, 16u);
        ASSERT_GT(expected[0][size_t(24 * 64 + 63)] >> 24, 240u);
        CArgbImage image;
        ASSERT_TRUE(movie.GetFrame(0, image)) << movie.GetError();
        EXPECT_LE(LargestDifference(image.Pixels(), expected[0]), 2) << encoder;
    }
}

// Video of pixels that are not square (anamorphic DV, DVD) keeps its
// proportions: the frames are FFmpeg's scaled to square pixels.
TEST(MovieDecoderAspect, PixelsThatAreNotSquareAreMadeSquare) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    CTempHome home;
    for (const auto& [aspect, width] : {std::pair<std::string, int>{"2", 128}, {"3/4", 48}}) {
        const std::string path = home.Path() + "/aspect.mkv";
        const CCommandResult made =
            RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=s=64x48:r=25:d=0.2,setsar=" + aspect, "-c:v", "ffv1", path});
        ASSERT_EQ(made.status, 0) << made.err;
        CMovieDecoder movie;
        ASSERT_TRUE(movie.Open(path)) << movie.GetError();
        EXPECT_EQ(movie.Width(), width) << aspect;
        EXPECT_EQ(movie.Height(), 48) << aspect;
        const std::vector<std::vector<uint32_t>> expected =
            FfmpegFrames(path, width, 48, {}, "scale=iw*sar:ih:flags=bicubic");
        ASSERT_FALSE(expected.empty());
        CArgbImage image;
        ASSERT_TRUE(movie.GetFrame(0, image)) << movie.GetError();
        ASSERT_EQ(image.Width(), width) << aspect;
        EXPECT_LE(LargestDifference(image.Pixels(), expected[0]), 2) << aspect;
    }
}

// A sound file with its cover picture is no movie: opening it as one
// fails, as a sound without a cover does, instead of making a movie of one
// still frame. A movie that carries a cover as well shows its video.
TEST(MovieDecoderCover, ACoverPictureIsNoVideo) {
    if (!HaveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg is not installed";
    CTempHome home;
    const std::string cover = home.Path() + "/cover.png";
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=32x32",
                          "-frames:v", "1", cover})
                  .status,
              0);
    const std::string sound = home.Path() + "/sound.mp3";
    const CCommandResult madeSound = RunCommand(
        {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", "-i", cover, "-map", "0",
         "-map", "1", "-c:v", "png", "-disposition:v", "attached_pic", sound});
    if (madeSound.status != 0)
        GTEST_SKIP() << "this FFmpeg cannot write MP3 with a cover: " << madeSound.err;
    CMovieDecoder movie;
    EXPECT_FALSE(movie.Open(sound)) << movie.Width() << "x" << movie.Height();
    EXPECT_NE(movie.GetError().find("no video stream"), std::string::npos) << movie.GetError();

    const std::string video = home.Path() + "/video.mp4";
    const CCommandResult madeVideo = RunCommand({"ffmpeg",
                                                 "-v",
                                                 "error",
                                                 "-y",
                                                 "-i",
                                                 cover,
                                                 "-f",
                                                 "lavfi",
                                                 "-i",
                                                 "testsrc2=s=64x48:r=25:d=0.4",
                                                 "-map",
                                                 "0",
                                                 "-map",
                                                 "1",
                                                 "-c:v:0",
                                                 "png",
                                                 "-disposition:v:0",
                                                 "attached_pic",
                                                 "-c:v:1",
                                                 "mpeg4",
                                                 "-disposition:v:1",
                                                 "0",
                                                 video});
    if (madeVideo.status != 0)
        GTEST_SKIP() << "this FFmpeg cannot write MP4 with a cover: " << madeVideo.err;
    ASSERT_TRUE(movie.Open(video)) << movie.GetError();
    EXPECT_EQ(movie.Width(), 64);
    EXPECT_EQ(movie.FrameCount(), 10);
}

} // namespace
