/*
 * Checks the timeline tree: where its rows, buttons and labels lie, what a point in the label or
 * track area hits, how collapsing hides rows, and how the key buttons find a neighbouring key. The
 * fixture builds the tree over a real scene, and a figure's rows are reached through its timeline
 * item. Hit tests read the row positions that Layout stores, so the tests call Layout first. Label
 * widths come from a measuring function passed in, which keeps the expected pixels independent of
 * fonts.
 */
#include "scene/timeline_scale.h"
#include "still_movie_frames.h"
#include "timeline_fixture.h"

namespace {

// A still movie with a sound track when g_movieSound is set.
bool g_movieSound = false;

class CSoundingMovieFrames : public CStillMovieFrames {
public:
    // The flag is read at the time of the call, so changing it also changes the answer of a movie
    // that is already open.
    bool HasSound() const override { return g_movieSound; }
};

// The path and the error text are ignored, so the file name a test gives need not exist.
std::unique_ptr<IMovieFrames> OpenSoundingMovie(const std::string&, std::string&) {
    return std::make_unique<CSoundingMovieFrames>();
}

// Every label 50 pixels wide.
int Fixed(const std::string&) {
    return 50;
}

} // namespace

using TimelineTree = TimelineScene;

TEST_F(TimelineTree, LaysRowsOutEighteenPixelsApartAndIndentsAttributes) {
    CGraph& figure = AddFigure(0, 50);
    tree->Layout(9, 9);
    CTCItem& row = *figure.GetTimelineItem();
    EXPECT_EQ(tree->Root().y, 9);
    EXPECT_EQ(row.x, 9);
    EXPECT_EQ(row.y, 27);
    // The figure row's buttons are centred at 9 and 27, its label at 36.
    EXPECT_EQ(tree->GetButtonRect(row, 0, Fixed).left, 0);
    EXPECT_EQ(tree->GetButtonRect(row, 1, Fixed).left, 18);
    EXPECT_EQ(tree->GetLabelOrigin(row).x, 36);
    CTCItem& transform = *row.GetChildAt(0);
    EXPECT_EQ(transform.x, 41);
    EXPECT_EQ(transform.y, 45);
    // "Transform" lists its three rows before "Transparency".
    EXPECT_EQ(transform.GetChildAt(2)->x, 73);
    // Six rows below the root: the figure, "Transform" with its three children, then this one, so
    // 9 + 6 * 18 = 117.
    EXPECT_EQ(OpacityRow(figure).y, 117);
}

TEST_F(TimelineTree, KeyButtonsLineUpRightOfTheFiguresWidestLabel) {
    CGraph& figure = AddFigure(0, 50);
    tree->Layout(9, 9);
    CTCItem& opacity = OpacityRow(figure);
    // The widest label of the figure's rows: "Position" and its siblings
    // under "Transform", at x 73 + 9.
    const int right = 73 + 9 + 50;
    // Buttons are centred 18 pixels apart: right is 132, so the previous-key button is at 150 and
    // the next-key one at 168.
    const RECT previous = tree->GetButtonRect(opacity, 1, Fixed);
    EXPECT_EQ((previous.left + previous.right) / 2, right + 18);
    EXPECT_EQ(tree->GetLabelOrigin(opacity).x, 41 + 9);
    const CLabelHit hit = tree->HitTestLabel(POINT{right + 36, opacity.y}, Fixed);
    EXPECT_EQ(hit.row, &opacity);
    EXPECT_EQ(hit.zone, LabelZone::NextKey);
    // The label starts at x 50 and is 50 wide, so 60 falls inside it, while 600 is beyond the last
    // button.
    EXPECT_EQ(tree->HitTestLabel(POINT{60, opacity.y}, Fixed).zone, LabelZone::Label);
    EXPECT_EQ(tree->HitTestLabel(POINT{600, opacity.y}, Fixed).zone, LabelZone::None);
}

TEST_F(TimelineTree, CollapsingHidesDescendantsAndExpandingDoesNotReopenThem) {
    CGraph& figure = AddFigure(0, 50, {10});
    CTCItem& row = *figure.GetTimelineItem();
    CTCItem& transform = *row.GetChildAt(0);
    ASSERT_TRUE(transform.expanded);
    tree->ToggleExpanded(row);
    EXPECT_FALSE(row.expanded);
    EXPECT_FALSE(transform.expanded);
    // The mark is set on the row itself while its parent is collapsed: the searches skip hidden
    // rows, whatever their own state.
    OpacityRow(figure).selected = 1;
    EXPECT_EQ(tree->FindSelectedRow(), nullptr);
    EXPECT_EQ(tree->FindRowOfKey(figure.GetKeyTracks().GetOpacityTrack()->GetKey(0)), nullptr);
    tree->ToggleExpanded(row);
    EXPECT_TRUE(row.expanded);
    EXPECT_FALSE(transform.expanded);
    // The mark outlived the collapse. The row is a direct child of the figure's row, so it is
    // listed again although "Transform" stays closed.
    EXPECT_EQ(tree->FindSelectedRow(), &OpacityRow(figure));
}

TEST_F(TimelineTree, TrackHitsFindKeysAndSpanParts) {
    // The key at frame 0 lies outside the figure's span of 10 to 29, and its row must still report
    // a hit on it.
    CGraph& figure = AddFigure(10, 30, {0});
    tree->Layout(9, 9);
    const int scale = 20; // one pixel per frame
    const int y = figure.GetTimelineItem()->y;
    struct Case {
        int x;
        TrackZone zone;
    };
    // a = x of frame 10 = 50, b = x of frame 29 = 69.
    const Case cases[] = {{45, TrackZone::SpanStart}, {50, TrackZone::SpanBar},
                          {68, TrackZone::SpanBar},   {69, TrackZone::SpanEnd},
                          {80, TrackZone::SpanEnd},   {81, TrackZone::None}};
    // Where the bar and the right handle meet, at x 69, the handle wins; it reaches 11 pixels
    // further, to 80. On the left the bar wins at 50.
    for (const Case& c : cases) {
        const CTrackHit hit = tree->HitTestTrack(POINT{c.x, y}, 0, scale);
        EXPECT_EQ(hit.zone, c.zone) << c.x;
    }
    const CTrackHit key = tree->HitTestTrack(POINT{40, OpacityRow(figure).y}, 0, scale);
    EXPECT_EQ(key.zone, TrackZone::Key);
    EXPECT_EQ(key.row, &OpacityRow(figure));
    EXPECT_EQ(key.key, 0);
    // The root bar has its right handle only: after frame 99 (x 139).
    const int rootY = tree->Root().y;
    EXPECT_EQ(tree->HitTestTrack(POINT{45, rootY}, 0, scale).zone, TrackZone::None);
    EXPECT_EQ(tree->HitTestTrack(POINT{140, rootY}, 0, scale).zone, TrackZone::SpanEnd);
    // With the length locked, the same point that was the end handle hits nothing.
    tree->SetProjectLengthLocked(true);
    EXPECT_EQ(tree->HitTestTrack(POINT{140, rootY}, 0, scale).zone, TrackZone::None);
}

// The search is strict: a key standing on the frame itself is passed over. The result is the key's
// index in the track, not its time, and -1 when there is no key on that side or no track.
TEST(NeighbourKey, FindsTheKeyBeyondTheFrameInEachDirection) {
    CFloatKeyTrack track(nullptr);
    for (int frame : {10, 20}) {
        auto key = std::make_unique<CFloatKey>();
        key->SetTime(frame);
        track.InsertKey(std::move(key));
    }
    struct Case {
        KeyDirection direction;
        int frame;
        int index;
    };
    const Case cases[] = {
        {KeyDirection::Next, 16, 1}, // reaches 20, not past it
        {KeyDirection::Previous, 16, 0},  {KeyDirection::Next, 10, 1},
        {KeyDirection::Previous, 20, 0},  {KeyDirection::Next, 20, -1},
        {KeyDirection::Previous, 10, -1}, {KeyDirection::Next, 0, 0},
        {KeyDirection::Previous, 99, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindNeighbourKey(c.direction, &track, c.frame), c.index) << c.frame;
    EXPECT_EQ(FindNeighbourKey(KeyDirection::Next, nullptr, 0), -1);
}

TEST_F(TimelineTree, KeyButtonWalkMovesToTheMarkedRowsNeighbour) {
    CGraph& figure = AddFigure(0, 50, {10, 20});
    scene->SetCurrentFrame(16, true);
    // Without a marked row the given frame comes back unchanged, so a caller can use the result as
    // a frame without testing it.
    EXPECT_EQ(tree->NeighbourKeyFrame(KeyDirection::Next, 16), 16); // no marked row
    OpacityRow(figure).selected = 1;
    EXPECT_EQ(tree->NeighbourKeyFrame(KeyDirection::Next, 16), 20);
    EXPECT_EQ(tree->NeighbourKeyFrame(KeyDirection::Previous, 16), 10);
    EXPECT_TRUE(selection->GoToNeighbourKey(KeyDirection::Next));
    EXPECT_EQ(scene->GetCurrentFrame(), 20);
    // Frame 20 holds the last key, so there is nowhere further to go and the call reports false.
    EXPECT_FALSE(selection->GoToNeighbourKey(KeyDirection::Next));
}

TEST_F(TimelineTree, RootLabelShowsTheProjectLength) {
    scene->GetProjectSettings()[ProjectWord::FrameRate] = 25;
    // 50 frames at 25 a second last two seconds, the 02 in the middle of the label.
    scene->SetFrameRange(0, 50);
    tree->UpdateRootLabel();
    EXPECT_EQ(tree->Root().label, "Objects list [00:02:00]");
}

// A background movie whose sound the project keeps fixes the project's
// length: the root's right handle cannot be grabbed then.
TEST_F(TimelineTree, ABackgroundMovieWithItsSoundLocksTheRootHandle) {
    scene->SetMovieOpener(OpenSoundingMovie);
    // The destructor resets the global flag even when an ASSERT returns early from the test, so
    // later tests do not start with sound on.
    struct Uninstall {
        ~Uninstall() { g_movieSound = false; }
    } uninstall;
    // The movie's shape is global too; resetting it gives the 40 frames that the hit at x 80
    // relies on.
    g_stillMovie = CStillMovieShape{};
    struct Case {
        bool sound;
        int32_t audioRemoved;
        TrackZone zone;
    };
    const Case cases[] = {
        {true, 0, TrackZone::None}, {true, 1, TrackZone::SpanEnd}, {false, 0, TrackZone::SpanEnd}};
    for (const Case& c : cases) {
        // The flag is set before the movie is opened and the audio word after it, both ahead of
        // Layout and the hit test. Only sound that is present and not removed locks the handle.
        g_movieSound = c.sound;
        ASSERT_TRUE(scene->OpenBackgroundMovie("back.mov"));
        scene->GetProjectSettings()[ProjectWord::MovieAudioRemoved] = c.audioRemoved;
        tree->Layout(9, 9);
        // The movie's 40 frames: the root's bar ends at frame 39 (x 79).
        const CTrackHit hit = tree->HitTestTrack(POINT{80, tree->Root().y}, 0, 20);
        EXPECT_EQ(hit.zone, c.zone) << c.sound << " " << c.audioRemoved;
    }
}
