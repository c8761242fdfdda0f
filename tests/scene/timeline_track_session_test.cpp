#include "scene/timeline_track_session.h"
#include "still_movie_frames.h"
#include "timeline_fixture.h"

namespace {

constexpr int kScale = 20; // one pixel per frame: x = frame + 40

} // namespace

class TrackSession : public TimelineScene {
protected:
    void SetUp() override {
        TimelineScene::SetUp();
        session = std::make_unique<CTimelineTrackSession>(*tree, *selection);
        session->SetScale(kScale);
    }
    void TearDown() override {
        session.reset();
        TimelineScene::TearDown();
    }
    // Press at from, move through the xs (same y), release at the last.
    void Drag(POINT from, std::initializer_list<int> xs, bool ctrl = false) {
        tree->Layout(9, 9);
        session->Press(from, ctrl);
        POINT at = from;
        for (int x : xs) {
            at.x = x;
            session->Move(at);
        }
        session->Release(at);
    }

    std::unique_ptr<CTimelineTrackSession> session;
};

TEST_F(TrackSession, MarkerStopsAtTheMarginAndTheLastFrame) {
    scene->SetCurrentFrame(10, true);
    session->SyncFrame();
    Drag(POINT{50, 2}, {20});
    EXPECT_EQ(scene->GetCurrentFrame(), 0);
    EXPECT_EQ(session->GetMarkerX(), 40);
    Drag(POINT{40, 2}, {400});
    EXPECT_EQ(scene->GetCurrentFrame(), 99);
    EXPECT_EQ(session->GetMarkerX(), FrameToX(99, kScale));
}

TEST_F(TrackSession, RootEndHandleSetsTheProjectLength) {
    AddFigure(0, 20);
    tree->Layout(9, 9);
    // The root's bar ends at frame 99: its right handle from x 139.
    Drag(POINT{145, tree->Root().y}, {245});
    EXPECT_EQ(scene->GetFrameCount(), 200);
}

// Like a figure's right handle, the root's makes the project's last frame
// current; a shorter project never keeps a current frame past its end.
TEST_F(TrackSession, RootEndHandleMakesTheLastFrameCurrent) {
    struct Case {
        int frameBefore;
        int releaseX;
        int count;
    };
    for (const Case& c : {Case{90, 75, 30}, Case{10, 75, 30}, Case{10, 245, 200}}) {
        scene->SetFrameRange(0, 100);
        scene->SetCurrentFrame(c.frameBefore, true);
        session->SyncFrame();
        tree->Layout(9, 9);
        Drag(POINT{145, tree->Root().y}, {c.releaseX});
        EXPECT_EQ(scene->GetFrameCount(), c.count);
        EXPECT_EQ(scene->GetCurrentFrame(), c.count - 1);
        EXPECT_EQ(session->GetMarkerX(), FrameToX(c.count - 1, kScale));
    }
}

TEST_F(TrackSession, LeftHandlePastTheEndStopsOneFrameBeforeIt) {
    CGraph& figure = AddFigure(10, 30);
    tree->Layout(9, 9);
    Drag(POINT{45, figure.GetTimelineItem()->y}, {90});
    EXPECT_EQ(Span(figure), (std::vector<int>{29, 30}));
    EXPECT_EQ(scene->GetCurrentFrame(), 29);
}

TEST_F(TrackSession, SpanDragMovesKeysAndUndoesAsOneStep) {
    CGraph& figure = AddFigure(10, 30, {15});
    const auto before = StateBytes();
    tree->Layout(9, 9);
    Drag(POINT{55, figure.GetTimelineItem()->y}, {60, 70});
    EXPECT_EQ(Span(figure), (std::vector<int>{25, 45}));
    EXPECT_EQ(OpacityKeys(figure), std::vector<int>{30});
    const auto after = StateBytes();
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(StateBytes(), before);
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(StateBytes(), after);
}

TEST_F(TrackSession, KeyDragMovesTheKeyAndTheCurrentFrameAndUndoes) {
    CGraph& figure = AddFigure(0, 100, {10, 50});
    const auto before = StateBytes();
    tree->Layout(9, 9);
    const int y = OpacityRow(figure).y;
    Drag(POINT{50, y}, {60, 70});
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{30, 50}));
    EXPECT_EQ(scene->GetCurrentFrame(), 30);
    EXPECT_EQ(scene->GetCurrentObject(), &figure);
    // Dragged onto the other key: it replaces it, and the drag still closes
    // its undo pair.
    Drag(POINT{70, y}, {90});
    EXPECT_EQ(OpacityKeys(figure), std::vector<int>{50});
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{30, 50}));
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(StateBytes(), before);
}

// A press on a key, a bar or a bar's ends that moves nothing (a click, a
// move of no length) leaves the history as it was, Redo included.
TEST_F(TrackSession, APressThatMovesNothingRecordsNoStep) {
    CGraph& figure = AddFigure(10, 30, {15});
    tree->Layout(9, 9);
    const int bar = figure.GetTimelineItem()->y;
    const int key = OpacityRow(figure).y;
    Drag(POINT{55, bar}, {60});
    ASSERT_EQ(Undo().Undo(), 1);
    const auto before = StateBytes();
    const int undoCount = Undo().GetUndoStack().GetCount();
    const int redoCount = Undo().GetRedoStack().GetCount();
    ASSERT_GT(redoCount, 0);
    const POINT presses[] = {{55, key}, {55, bar}, {50, bar}, {69, bar}};
    for (const POINT& at : presses) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        Drag(at, {});
        Drag(at, {at.x});
        EXPECT_EQ(Undo().GetUndoStack().GetCount(), undoCount);
        EXPECT_EQ(Undo().GetRedoStack().GetCount(), redoCount);
        EXPECT_EQ(StateBytes(), before);
    }
    // A real drag still records its step.
    Drag(POINT{55, key}, {60});
    EXPECT_EQ(OpacityKeys(figure), std::vector<int>{20});
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(StateBytes(), before);
}

TEST_F(TrackSession, CtrlPressAddsKeysPlainPressReplaces) {
    CGraph& figure = AddFigure(0, 100, {10, 20});
    tree->Layout(9, 9);
    const int y = OpacityRow(figure).y;
    Drag(POINT{50, y}, {});
    Drag(POINT{60, y}, {}, true);
    EXPECT_EQ(selection->CountSelectedKeys(), 2);
    Drag(POINT{50, y}, {});
    EXPECT_EQ(selection->CountSelectedKeys(), 1);
}

TEST_F(TrackSession, PanningNeverScrollsLeftOfZero) {
    tree->Layout(9, 9);
    Drag(POINT{300, 200}, {250});
    EXPECT_EQ(session->GetScroll(), 50);
    Drag(POINT{100, 200}, {300});
    EXPECT_EQ(session->GetScroll(), 0);
}

TEST_F(TrackSession, CtrlOnEmptySpaceRubberSelectsKeys) {
    CGraph& figure = AddFigure(0, 100, {10, 20, 80});
    tree->Layout(9, 9);
    selection->SelectSpan(false, {figure.GetTimelineItem(), -1, TrackZone::SpanBar}, kScale);
    const uint32_t effect = session->Press(POINT{300, 300}, true);
    ASSERT_TRUE(effect & kTrackStartRubberBand);
    EXPECT_TRUE(selection->Spans().empty());
    const int y = OpacityRow(figure).y;
    session->RubberSelect(RECT{45, y - 5, 65, y + 5});
    EXPECT_EQ(selection->CountSelectedKeys(), 2);
    EXPECT_EQ(session->GetDrag(), TrackDrag::Idle);
}

// At the zooms where a pixel is not a whole number of frames, the frame at a
// span's drawn x is not always its own frame: a click on the bar or either
// handle must still leave the figure, its keys and the history alone.
TEST_F(TrackSession, AClickOnASpanMovesNothingAtAnyZoom) {
    CGraph& figure = AddFigure(10, 30, {15});
    const auto before = StateBytes();
    for (int scale : {kTimeScaleDefault, 64, 16}) {
        session->SetScale(scale);
        tree->Layout(9, 9);
        const int y = figure.GetTimelineItem()->y;
        const int a = FrameToX(figure.GetStartFrame(), scale);
        const int b = FrameToX(figure.GetEndFrame() - 1, scale);
        for (const int x : {a - 3, (a + b) / 2, b + 3}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", x " << x);
            ASSERT_NE(tree->HitTestTrack(POINT{x, y}, 0, scale).row, nullptr);
            Drag(POINT{x, y}, {});
            EXPECT_EQ(Span(figure), (std::vector<int>{10, 30}));
            EXPECT_EQ(OpacityKeys(figure), std::vector<int>{15});
            EXPECT_FALSE(Undo().CanUndo());
            EXPECT_TRUE(StateBytes() == before);
        }
    }
}

namespace {

class CSoundingStillMovie : public CStillMovieFrames {
public:
    bool HasSound() const override { return true; }
};

std::unique_ptr<IMovieFrames> OpenSoundingStillMovie(const std::string&, std::string&) {
    return std::make_unique<CSoundingStillMovie>();
}

} // namespace

// A background movie whose sound the project keeps fixes the project's
// length: the root's right handle, chosen before the movie came, does not
// move with the other spans dragged with it.
TEST_F(TrackSession, ASoundingBackgroundMovieKeepsTheLengthWhenSpansAreDragged) {
    scene->SetMovieOpener(OpenSoundingStillMovie);
    CGraph& figure = AddFigure(10, 30);
    tree->Layout(9, 9);
    // The root's right handle chosen (a click: nothing moves).
    Drag(POINT{145, tree->Root().y}, {145}, true);
    ASSERT_EQ(scene->GetFrameCount(), 100);
    ASSERT_TRUE(scene->OpenBackgroundMovie("back.mov"));
    ASSERT_TRUE(scene->IsLengthFixedByMovie());
    const int length = scene->GetFrameCount();
    // The figure's bar dragged along with it.
    tree->Layout(9, 9);
    Drag(POINT{55, figure.GetTimelineItem()->y}, {60, 70}, true);
    EXPECT_EQ(Span(figure), (std::vector<int>{25, 45}));
    EXPECT_EQ(scene->GetFrameCount(), length);
}
