// The Grab Frames player over a movie we write: positions in frames and
// milliseconds, the picture fitted into the dialog's area, selections and
// host rectangles mapped into video pixels.
#include "media/grab_frame_source.h"
#include "movie_fixtures.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A lossless 10-second movie at 25 frames per second whose frame i is
// filled with blue level i.
std::string WriteCountingMovie(const std::string& folder) {
    const std::string path = folder + "/count.mov";
    const CVideoEncoding video = LosslessVideo(16, 12, 25);
    CMovieWriter writer;
    EXPECT_TRUE(writer.Open(path, CMovieContainer{"mov", {}}, video, nullptr)) << writer.GetError();
    std::vector<uint32_t> pixels(16 * 12);
    for (int i = 0; i < 250; ++i) {
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u | uint32_t(i));
        EXPECT_TRUE(writer.AddFrame(pixels.data()));
    }
    EXPECT_TRUE(writer.Finish()) << writer.GetError();
    return path;
}

TEST(GrabFrameSource, AspectFitCentresThePicture) {
    const RECT wide = FitVideoIntoArea(640, 480, RECT{0, 0, 300, 300});
    EXPECT_EQ(wide.left, 0);
    EXPECT_EQ(wide.right, 300);
    EXPECT_EQ(wide.top, 37);
    EXPECT_EQ(wide.bottom - wide.top, 225);
    const RECT tall = FitVideoIntoArea(100, 400, RECT{10, 20, 210, 220});
    EXPECT_EQ(tall.top, 20);
    EXPECT_EQ(tall.bottom, 220);
    EXPECT_EQ(tall.right - tall.left, 50);
    EXPECT_EQ(tall.left, 10 + 75);
}

TEST(GrabFrameSource, PositionsInFramesAndMilliseconds) {
    CTempHome home;
    CGrabFrameSource source;
    source.SetPath(WriteCountingMovie(home.Path()));
    source.SetArea(RECT{0, 0, 160, 160});
    ASSERT_TRUE(source.Open()) << source.GetError();
    EXPECT_EQ(source.GetFrameCount(), 250);
    EXPECT_EQ(source.GetLength(), 250);
    source.SetTimeUnit(GrabTimeUnit::Milliseconds);
    EXPECT_EQ(source.GetLength(), 10000);
    source.Seek(4000); // frame 100
    EXPECT_EQ(source.GetCurrentFrame(), 100);
    EXPECT_EQ(source.GetPosition(), 4000);
    EXPECT_EQ(source.GetPicture().Pixels()[0] & 0xFF, 100u);
    // Back, then forward: the pixels are each frame's own.
    for (const int frame : {37, 38, 249, 3}) {
        source.SeekFrame(frame);
        EXPECT_EQ(source.GetPicture().Pixels()[0] & 0xFF, uint32_t(frame)) << frame;
    }
    source.SeekEnd();
    EXPECT_EQ(source.GetCurrentFrame(), 249);
    source.Play(); // from frame 0
    EXPECT_TRUE(source.Step());
    EXPECT_EQ(source.GetCurrentFrame(), 1);
    source.TogglePause();
    EXPECT_FALSE(source.Step());
    EXPECT_EQ(source.GetCurrentFrame(), 1);
}

TEST(GrabFrameSource, SelectionsStayInsideTheVideo) {
    CTempHome home;
    CGrabFrameSource source;
    source.SetPath(WriteCountingMovie(home.Path()));
    source.SetArea(RECT{10, 10, 42, 42}); // 32 x 24 shown, 4 below the top
    ASSERT_TRUE(source.Open());
    EXPECT_EQ(source.GetDisplayRect().top, 14);
    EXPECT_EQ(source.GetSelection().right, 16);
    source.SetSelection(RECT{-5, 3, 8, 40});
    EXPECT_EQ(source.GetSelection().left, 0);
    EXPECT_EQ(source.GetSelection().bottom, 12);
    // Host pixels at half scale, partly outside the picture.
    const RECT video = source.MapToVideo(RECT{0, 14, 20, 30});
    EXPECT_EQ(video.left, 0);
    EXPECT_EQ(video.top, 0);
    EXPECT_EQ(video.right, 5);
    EXPECT_EQ(video.bottom, 8);
}

TEST(GrabFrameSource, ANonMovieFailsWithTheReason) {
    CTempHome home;
    WriteFileBytes(home.Path() + "/not.mov", {'n', 'o', 't'});
    CGrabFrameSource source;
    source.SetPath(home.Path() + "/not.mov");
    EXPECT_FALSE(source.Open());
    EXPECT_NE(source.GetError().find("not.mov: cannot be opened as a movie"), std::string::npos)
        << source.GetError();
    EXPECT_EQ(source.GetLength(), 0);
}

} // namespace
