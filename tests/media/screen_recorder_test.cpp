// The screen recorder over a source and a clock we drive: figures last as
// long as their picture stayed, unchanged pictures merge, the ring holds at
// most its slots, stopping hands over what is left as one undo step.
#include "builtins/builtins.h"
#include "figures/kinds/painter_object.h"
#include "media/movie_frame_source.h"
#include "media/screen_recorder.h"
#include "scene/scene_manager.h"
#include "scene/settings_records.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 6 x 4 screen of one colour; no colour: nothing to grab.
class CFakeScreen : public IScreenFrameSource {
public:
    uint32_t colour = 0xFF000000u;
    bool available = true;
    bool Grab(CArgbImage& picture) override {
        if (!available)
            return false;
        picture.Allocate(RECT{0, 0, 6, 4});
        picture.Fill(colour);
        return true;
    }
};

class ScreenRecorder : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterBuiltins();
        scene.ClearProject();
        scene.SetCanvasSize(POINT{20, 10});
        scene.GetProjectSettings()[ProjectWord::FrameRate] = 25;
        scene.GetProjectSettings()[ProjectWord::FrameCount] = 1;
        scene.GetUndoManager().ClearAll();
    }
    // Captures at the clock's time, then hands the picture over.
    void TakeAt(int64_t time, uint32_t colour) {
        now = time;
        screen.colour = colour;
        ASSERT_TRUE(recorder.Capture());
        ASSERT_TRUE(recorder.ConsumeFrame());
    }
    struct Span {
        int start, end;
        uint32_t colour;
    };
    std::vector<Span> Spans() const {
        std::vector<Span> out;
        for (int i = 0; i < scene.GetObjectCount(); ++i) {
            const auto* painter = dynamic_cast<const CPainterObject*>(scene.GetObjectAt(i));
            if (!painter || !painter->GetBlock())
                return {};
            out.push_back({painter->GetStartFrame(), painter->GetEndFrame(),
                           painter->GetBlock()->Pixels()[0]});
        }
        return out;
    }

    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore, &OpenMovieFrameSource};
    int64_t now = 1000;
    CFakeScreen screen;
    CScreenRecorder recorder{scene, [this] { return now; }};
};

// Time given far from zero: a clock that has run for weeks counts the
// same.
TEST_F(ScreenRecorder, AnUnchangedScreenLengthensOneFigure) {
    const int64_t base = int64_t(1) << 40;
    now = base;
    ASSERT_TRUE(recorder.Start(screen));
    for (int64_t t = 0; t < 2000; t += 40)
        TakeAt(base + t, 0xFFAA0000u);
    TakeAt(base + 2000, 0xFF00BB00u);
    EXPECT_EQ(scene.GetObjectCount(), 2);
    now = base + 2400;
    EXPECT_EQ(recorder.Stop(), 2);
    const std::vector<Span> spans = Spans();
    ASSERT_EQ(spans.size(), 2u);
    // 2 s at 25 frames a second.
    EXPECT_EQ(spans[0].start, 0);
    EXPECT_EQ(spans[0].end, 50);
    EXPECT_EQ(spans[0].colour, 0xFFAA0000u);
    EXPECT_EQ(spans[1].start, 50);
    EXPECT_EQ(spans[1].end, 60);
    EXPECT_EQ(spans[1].colour, 0xFF00BB00u);
    EXPECT_GE(scene.GetProjectSettings()[ProjectWord::FrameCount], 60);
}

TEST_F(ScreenRecorder, FiguresFollowTheTimesOfTheirPictures) {
    struct Take {
        int64_t time;
        uint32_t colour;
    };
    // Changes every half second, some pictures repeated, one change faster
    // than a frame.
    const Take takes[] = {{1000, 1}, {1200, 1}, {1520, 2}, {2000, 3},
                          {2010, 4}, {2300, 4}, {2500, 5}, {3000, 5}};
    scene.SetCurrentFrame(0, false);
    ASSERT_TRUE(recorder.Start(screen));
    for (const Take& take : takes)
        TakeAt(take.time, 0xFF000000u | take.colour);
    now = 3000;
    EXPECT_EQ(recorder.Stop(), 5);
    const std::vector<Span> expected = {{0, 13, 0xFF000001u},
                                        {13, 25, 0xFF000002u},
                                        {25, 26, 0xFF000003u},
                                        {26, 38, 0xFF000004u},
                                        {38, 50, 0xFF000005u}};
    const std::vector<Span> spans = Spans();
    ASSERT_EQ(spans.size(), expected.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(spans[i].start, expected[i].start) << i;
        EXPECT_EQ(spans[i].end, expected[i].end) << i;
        EXPECT_EQ(spans[i].colour, expected[i].colour) << i;
    }
}

TEST_F(ScreenRecorder, TheRingHoldsItsSlotsAndStoppingEmptiesIt) {
    ASSERT_TRUE(recorder.Start(screen));
    for (int i = 0; i < kRecorderSlots; ++i) {
        now = 1000 + 100 * i;
        screen.colour = 0xFF000000u | uint32_t(i);
        ASSERT_TRUE(recorder.Capture()) << i;
    }
    EXPECT_FALSE(recorder.Capture());
    EXPECT_EQ(recorder.GetPending(), kRecorderSlots);
    for (int i = 0; i < kRecorderSlots - 5; ++i)
        ASSERT_TRUE(recorder.ConsumeFrame());
    EXPECT_EQ(recorder.GetPending(), 5);
    EXPECT_EQ(scene.GetObjectCount(), kRecorderSlots - 5);
    now = 1000 + 100 * kRecorderSlots;
    EXPECT_EQ(recorder.Stop(), kRecorderSlots);
    EXPECT_EQ(scene.GetObjectCount(), kRecorderSlots);
    EXPECT_EQ(recorder.GetPending(), 0);
    EXPECT_TRUE(recorder.IsStopped());
    EXPECT_FALSE(recorder.Capture());
    // The whole recording goes back in one step.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene.GetObjectCount(), 0);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
}

TEST_F(ScreenRecorder, NoPictureAddsNothing) {
    screen.available = false;
    ASSERT_TRUE(recorder.Start(screen));
    EXPECT_FALSE(recorder.Start(screen));
    EXPECT_FALSE(recorder.Capture());
    EXPECT_FALSE(recorder.ConsumeFrame());
    EXPECT_EQ(recorder.Stop(), 0);
    EXPECT_EQ(scene.GetObjectCount(), 0);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
}

} // namespace
