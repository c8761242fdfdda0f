// Grabbing runs of frames out of a movie we write: how many come back, which
// frames they are, the area clipped to the picture, a cancelled run; the
// step an interval comes to, and the time label.
#include "builtins/builtins.h"
#include "figures/kinds/painter_object.h"
#include "media/frame_images.h"
#include "media/movie_frame_source.h"
#include "media/movie_grab.h"
#include "movie_fixtures.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes small movies whose pixels encode their own position and frame number, grabs runs of
// frames back out, and compares size, order and content exactly. The grab takes its frame count
// and area by reference: they go in as the request and come back as what was really taken, so the
// tests check both. Two table tests pin the arithmetic for the frame step and the time text. The
// last test hands ready-made images to a scene and follows them through placement, scaling, undo
// and redo, with no movie involved.
constexpr int kWidth = 16, kHeight = 12;

// Pixel (x, y) of frame i: red x, green y, blue i.
uint32_t MoviePixel(int x, int y, int frame) {
    // Each value must fit its eight bits, so x, y and the frame number have to stay below 256.
    // Pixel (10, 8) of frame 1 is 0xFF0A0801.
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(frame);
}

std::string WriteMovie(const std::string& folder, int frames) {
    // The name depends only on the frame count, so two movies of one length in the same folder
    // share a path and the later one is written over the earlier. Their contents are the same.
    const std::string path = folder + "/run" + std::to_string(frames) + ".mov";
    CMovieWriter writer;
    // The video has to be lossless because the grabbed pixels are compared for equality, with no
    // tolerance.
    EXPECT_TRUE(
        writer.Open(path, CMovieContainer{"mov", {}}, LosslessVideo(kWidth, kHeight, 25), nullptr))
        << writer.GetError();
    std::vector<uint32_t> pixels(kWidth * kHeight);
    for (int i = 0; i < frames; ++i) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[size_t(y * kWidth + x)] = MoviePixel(x, y, i);
        EXPECT_TRUE(writer.AddFrame(pixels.data()));
    }
    // Finish comes after the last frame and before the path is handed out, since the callers open
    // the file for reading at once.
    EXPECT_TRUE(writer.Finish()) << writer.GetError();
    return path;
}

TEST(MovieGrab, RunsAreCutToTheMovieAndTheArea) {
    CTempHome home;
    CCapturingReportSink reports;
    CInstalledReportSink installed(reports);
    struct Case {
        int movieFrames, start, asked, step;
        RECT area;
        std::vector<int> frames; // the movie frames expected, in order
        RECT clipped;
    };
    const RECT whole{0, 0, kWidth, kHeight};
    // Asking for 10 frames of a 5-frame movie from frame 2 leaves 2, 3 and 4. Step 4 from frame 1
    // gives 1, 5 and 9, and a step of 0 or -2 acts as 1. A start at frame 5 of 5 gives an empty
    // run, which is no error. An area of 10, 8 to 40, 30 is cut to 16, 12 at its far corner, and
    // negative corners move to 0.
    const std::vector<Case> cases = {
        {4, 0, 10, 1, whole, {0, 1, 2, 3}, whole},
        {5, 2, 10, 1, whole, {2, 3, 4}, whole},
        {10, 1, 3, 4, whole, {1, 5, 9}, whole},
        {10, 7, 2, 0, whole, {7, 8}, whole},
        {10, 3, 3, -2, whole, {3, 4, 5}, whole},
        {5, 5, 3, 1, whole, {}, whole},
        {4, 0, 2, 1, RECT{10, 8, 40, 30}, {0, 1}, RECT{10, 8, kWidth, kHeight}},
        {4, 1, 1, 1, RECT{-5, -3, 4, 2}, {1}, RECT{0, 0, 4, 2}},
    };
    for (const Case& c : cases) {
        const std::string path = WriteMovie(home.Path(), c.movieFrames);
        // Both are copies because the call overwrites them with the number of frames taken and the
        // clipped area.
        int count = c.asked;
        RECT area = c.area;
        std::vector<CArgbImage> frames;
        EXPECT_EQ(GrabMovieFrames(path, c.start, count, c.step, frames, area), GrabResult::Done);
        SCOPED_TRACE(std::to_string(c.movieFrames) + " frames from " + std::to_string(c.start));
        // These are assertions, so a wrong count ends the test before the loop below indexes
        // c.frames with the position of a grabbed frame.
        ASSERT_EQ(count, int(c.frames.size()));
        ASSERT_EQ(frames.size(), c.frames.size());
        EXPECT_EQ(area.left, c.clipped.left);
        EXPECT_EQ(area.top, c.clipped.top);
        EXPECT_EQ(area.right, c.clipped.right);
        EXPECT_EQ(area.bottom, c.clipped.bottom);
        for (size_t i = 0; i < frames.size(); ++i) {
            const CArgbImage& frame = frames[i];
            ASSERT_EQ(frame.Width(), c.clipped.right - c.clipped.left);
            ASSERT_EQ(frame.Height(), c.clipped.bottom - c.clipped.top);
            for (int y = 0; y < frame.Height(); ++y)
                for (int x = 0; x < frame.Width(); ++x)
                    ASSERT_EQ(frame.Row(y)[x],
                              MoviePixel(c.clipped.left + x, c.clipped.top + y, c.frames[i]))
                        << "frame " << i << " at " << x << "," << y;
        }
    }
    // One sink covers all the cases, so neither a shortened run nor the empty one may have
    // reported anything.
    EXPECT_TRUE(reports.entries.empty());
}

TEST(MovieGrab, ACancelledRunKeepsTheFramesTakenAndSaysHowMany) {
    CTempHome home;
    const std::string path = WriteMovie(home.Path(), 10);
    CGrabCancel cancel;
    int count = 8;
    RECT area{0, 0, kWidth, kHeight};
    std::vector<CArgbImage> frames;
    // The callback gets the number of frames done so far. Setting the flag at 3 must stop the run
    // before a fourth frame is kept, so count drops from 8 to 3 and the frames are 0, 1 and 2.
    const GrabResult result =
        GrabMovieFrames(path, 0, count, 1, frames, area, &cancel, [&cancel](int done, int) {
            if (done == 3)
                cancel.requested = true;
        });
    EXPECT_EQ(result, GrabResult::Cancelled);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].Row(0)[0], MoviePixel(0, 0, 2));
}

TEST(MovieGrab, FailuresAreReportedAndGiveNoFrames) {
    CTempHome home;
    const std::string movie = WriteMovie(home.Path(), 4);
    const std::string notMovie = home.Path() + "/text.mov";
    WriteFileBytes(notMovie, std::vector<uint8_t>(300, 'x'));
    struct Case {
        std::string path;
        RECT area;
    };
    // The three failures are a file of 300 letters, an area that begins at 20 in a picture 16
    // wide, and an area with equal left and right edges, which has no width.
    for (const Case& c : {Case{notMovie, RECT{0, 0, 8, 8}}, Case{movie, RECT{20, 0, 30, 8}},
                          Case{movie, RECT{4, 4, 4, 9}}}) {
        // A new sink for each case lets the check below demand exactly one report per failure.
        CCapturingReportSink reports;
        CInstalledReportSink installed(reports);
        int count = 3;
        RECT area = c.area;
        std::vector<CArgbImage> frames;
        // A failure still returns Done; it shows in the zero count and the report. Cancelled is
        // kept for runs stopped through the flag.
        EXPECT_EQ(GrabMovieFrames(c.path, 0, count, 1, frames, area), GrabResult::Done);
        EXPECT_EQ(count, 0);
        EXPECT_TRUE(frames.empty());
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].text, "Open File Error!");
    }
}

TEST(MovieGrab, StepFollowsTheIntervalInItsUnit) {
    struct Case {
        GrabTimeUnit unit;
        int frameCount;
        double interval;
        int length;
        int step;
    };
    // With Milliseconds the interval is in seconds while the length is in milliseconds: 250 frames
    // over 10000 ms are 25 a second, so 2.0 gives 50 and 0.5 gives 12.5, cut to 12. With Frames
    // the interval is itself the step, so 3.7 becomes 3. Results below 1, and a length of 0, give
    // 1, so that a run always moves forward.
    const Case cases[] = {
        {GrabTimeUnit::Milliseconds, 250, 2.0, 10000, 50},
        {GrabTimeUnit::Milliseconds, 250, 0.5, 10000, 12},
        {GrabTimeUnit::Milliseconds, 250, 0.001, 10000, 1},
        {GrabTimeUnit::Milliseconds, 250, 2.0, 0, 1},
        {GrabTimeUnit::Milliseconds, 250, -3.0, 10000, 1},
        {GrabTimeUnit::Frames, 250, 3.7, 250, 3},
        {GrabTimeUnit::Frames, 250, 0.0, 250, 1},
        {GrabTimeUnit::Frames, 250, -4.0, 250, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrabFrameStep(c.unit, c.frameCount, c.interval, c.length), c.step)
            << c.interval << " over " << c.length;
}

TEST(MovieGrab, TimeLabel) {
    struct Case {
        GrabTimeUnit unit;
        int position, length;
        const char* text;
    };
    // The position is held between 0 and the length: 95000 of 90000 shows as 01:30 and -400 as
    // 00:00. Part seconds are dropped, so 83500 ms is 01:23. Minutes run on past 59: 3725 seconds
    // are 62:05.
    const Case cases[] = {
        {GrabTimeUnit::Milliseconds, 83500, 90000, "01:23 / 01:30"},
        {GrabTimeUnit::Milliseconds, 95000, 90000, "01:30 / 01:30"},
        {GrabTimeUnit::Milliseconds, -400, 5000, "00:00 / 00:05"},
        {GrabTimeUnit::Milliseconds, 3725000, 3725000, "62:05 / 62:05"},
        {GrabTimeUnit::Frames, 12, 250, "12 / 250"},
        {GrabTimeUnit::Frames, 300, 250, "250 / 250"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGrabTime(c.unit, c.position, c.length), c.text);
}

class FrameImages : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.ClearProject();
        scene.SetCanvasSize(POINT{40, 30});
        // Cleared last, so that the single undo in the test can only meet the step made by adding
        // the images.
        scene.GetUndoManager().ClearAll();
    }
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
};

TEST_F(FrameImages, GrabbedFramesFollowEachOtherScaledAndUndoAsOne) {
    // The project has frames 0 to 2 and the current one is 2, so three images placed from there
    // need frames 2, 3 and 4. The frame count must therefore grow to at least 5.
    scene.GetProjectSettings()[ProjectWord::FrameCount] = 3;
    scene.SetCurrentFrame(2, false);
    std::vector<CArgbImage> frames;
    for (uint32_t colour : {0xFF102030u, 0xFF405060u, 0xFF708090u}) {
        frames.emplace_back(RECT{0, 0, 8, 6});
        frames.back().Fill(colour);
    }
    // Half scale turns the 8 by 6 images into 4 by 3. Each is one flat colour, so scaling cannot
    // blend it into another value and the pixels can be compared exactly.
    EXPECT_EQ(AddFrameImages(scene, frames, 0.5f), 3);
    ASSERT_EQ(scene.GetObjectCount(), 3);
    EXPECT_GE(scene.GetProjectSettings()[ProjectWord::FrameCount], 5);
    const uint32_t colours[] = {0xFF102030u, 0xFF405060u, 0xFF708090u};
    for (int i = 0; i < 3; ++i) {
        auto* painter = dynamic_cast<CPainterObject*>(scene.GetObjectAt(i));
        ASSERT_NE(painter, nullptr);
        EXPECT_EQ(painter->GetStartFrame(), 2 + i);
        // Each object ends at the frame where the next one starts: 2 to 3, 3 to 4, 4 to 5.
        EXPECT_EQ(painter->GetEndFrame(), 3 + i);
        ASSERT_EQ(painter->GetBlock()->Width(), 4);
        ASSERT_EQ(painter->GetBlock()->Height(), 3);
        EXPECT_EQ(painter->GetBlock()->Pixels()[5], colours[i]);
    }
    // One undo must remove all three objects, and one redo must bring them back with their frames
    // and pixels.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene.GetObjectCount(), 0);
    ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
    ASSERT_EQ(scene.GetObjectCount(), 3);
    auto* third = dynamic_cast<CPainterObject*>(scene.GetObjectAt(2));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetStartFrame(), 4);
    EXPECT_EQ(third->GetBlock()->Pixels()[0], colours[2]);
}

} // namespace
