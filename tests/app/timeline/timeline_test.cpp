// The timeline pane, the frame edit bar and playback as widgets on the
// offscreen platform: mouse drags on the tracks and their undo, the label
// column's buttons and tool tips, navigation, and playback that shows
// every frame and stops on a click.
#include "app/sound/player_controller.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/keyframes_setup_dialog.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_strip_window.h"
#include "app/timeline/timeline_track_window.h"
#include "app_fixture.h"
#include "figures/animation/float_key_track.h"
#include "figures/kinds/star_object.h"
#include "scene/clipboard.h"
#include "scene/row_stripes.h"
#include "scene/undo_manager.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Drives the timeline widgets with synthetic mouse and key events and reads the outcome back from
// the scene, the key tracks and the undo manager. The fixture builds a pane over one star that
// lives from frame 10 to 30 with opacity keys at 12 and 20, and most expected numbers follow from
// those four. Row positions exist only after LayoutRows(), so it has to run before a test aims at
// a row. Events are delivered synchronously, while the playback tests need the event loop to run.
constexpr int kScale = 20; // one pixel per frame: x = frame + 40

// Delivers the event before returning, so a test can check its effect on the next line. The
// buttons argument is the state after the event, hence NoButton on a release, and a move names no
// button of its own, as Qt expects.
void SendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

// Goes through a halfway point, so the widget sees a move in progress before the final one. With
// from equal to to it acts as a plain click, which several tests use to select a bar or a key.
void Drag(QWidget* w, QPoint from, QPoint to) {
    SendMouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    SendMouse(w, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class TimelineWidgetTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        scene->SetFrameRange(0, 100);
        auto star = std::make_unique<CStarObject>();
        star->radius = 10;
        star->SetSpan(10, 30);
        scene->AddObject(std::move(star));
        figure = scene->GetObjectAt(0);
        for (int frame : {12, 20})
            figure->GetKeyTracks().GetOpacityTrack()->AddKeyAt(frame);
        // Expanded so that the opacity row is among the visible rows and gets a position to click
        // on.
        figure->GetTimelineItem()->expanded = 1;
        pane = std::make_unique<CTimelineDlg>(*scene, clipboard);
        pane->resize(640, 240);
        pane->TrackWindow()->SetScale(kScale);
        pane->show();
        // Fills in the y of each visible row; RowY() reads it without laying anything out itself.
        pane->StripWindow()->LayoutRows();
    }
    void TearDown() override {
        // The pane works on the scene by reference, so it goes before the base class tears the
        // scene down.
        pane.reset();
        CAppTest::TearDown();
    }
    // Key times in track order, so an expected list also checks that the track stays sorted after
    // a move.
    std::vector<int> Keys() const {
        std::vector<int> times;
        const CKeyTrack& track = *figure->GetKeyTracks().GetOpacityTrack();
        for (int i = 0; i < track.GetKeyCount(); ++i)
            times.push_back(track.GetKey(i)->GetTime());
        return times;
    }
    // The y is the middle of the row, not its top, so it can be used as a click position as it is.
    int RowY(const CTCItem& row) const { return row.y; }
    // The opacity row is the second child of the figure's row; a change in the order of the child
    // rows breaks every test that clicks on keys.
    CTCItem& OpacityRow() const { return *figure->GetTimelineItem()->GetChildAt(1); }

    CMemoryClipboard clipboard;
    CGraph* figure = nullptr;
    std::unique_ptr<CTimelineDlg> pane;
};

} // namespace

TEST_F(TimelineWidgetTest, DraggingAKeyMovesItAndUndoPutsItBack) {
    QWidget* track = pane->TrackWindow();
    const int y = RowY(OpacityRow());
    // Grabs the key at frame 12 (52 - 40) and drops it at 22 (62 - 40), past its neighbour at 20,
    // so the two keys change places in the track. The current frame follows the key to 22.
    Drag(track, QPoint(52, y), QPoint(62, y));
    EXPECT_EQ(Keys(), (std::vector<int>{20, 22}));
    EXPECT_EQ(scene->GetCurrentFrame(), 22);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(Keys(), (std::vector<int>{12, 20}));
    ASSERT_EQ(scene->GetUndoManager().Redo(), 1);
    EXPECT_EQ(Keys(), (std::vector<int>{20, 22}));
}

TEST_F(TimelineWidgetTest, DraggingASpanMovesTheFigureAndUndoPutsItBack) {
    QWidget* track = pane->TrackWindow();
    const int y = RowY(*figure->GetTimelineItem());
    // Pixel 55 is frame 15, inside the bar and away from its ends, so the whole span moves instead
    // of one edge. The 30 pixels to 85 shift the span 10..30 to 40..60 and take the keys along, 12
    // to 42 and 20 to 50.
    Drag(track, QPoint(55, y), QPoint(85, y));
    EXPECT_EQ(figure->GetStartFrame(), 40);
    EXPECT_EQ(figure->GetEndFrame(), 60);
    EXPECT_EQ(Keys(), (std::vector<int>{42, 50}));
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(figure->GetStartFrame(), 10);
    EXPECT_EQ(figure->GetEndFrame(), 30);
    EXPECT_EQ(Keys(), (std::vector<int>{12, 20}));
    // The press, both moves and the release make one step, and the fixture's own setup leaves none
    // behind it.
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}

// An edit in time shows the figure as it is at the current frame at once,
// as a step away and back would, and tells the canvas; its undo and redo
// do the same.
TEST_F(TimelineWidgetTest, TimeEditsShowTheFiguresAtTheCurrentFrame) {
    // Stands in for the canvas by counting the scene's update notices.
    struct Counter : CSceneObserver {
        void OnSceneUpdate() override { ++updates; }
        int updates = 0;
    };
    CTimelineTrackWnd* track = pane->TrackWindow();
    const int spanY = RowY(*figure->GetTimelineItem());
    const int keyY = RowY(OpacityRow());
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    // Opaque at the key at frame 12, clear at the one at 20; frame 16 lies
    // between them, and every edit below makes the figure opaque there.
    const Case cases[] = {
        {"bar dragged 4 frames on", [&] { Drag(track, QPoint(55, spanY), QPoint(59, spanY)); }},
        {"all stretched", [&] { track->RunCommand(kCmdStretchAllToLength); }},
        {"selected stretched",
         [&] {
             // A click without movement selects the figure, which the command for selected figures
             // needs.
             Drag(track, QPoint(55, spanY), QPoint(55, spanY));
             track->RunCommand(kCmdStretchSelectedToLength);
         }},
        {"key deleted",
         [&] {
             // Pixel 60 is the key at frame 20. Picking a key can move the current frame to it, so
             // the next line goes back to 16 before the delete. With the clear key gone only the
             // opaque one at 12 is left, and it holds at 16.
             Drag(track, QPoint(60, keyY), QPoint(60, keyY));
             scene->SetCurrentFrame(16, true);
             track->RunCommand(kCmdDeleteKeys);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writes the key values afresh for each case: the opacity is set on the figure and then
        // recorded into the existing key at that frame.
        figure->GetOpacity() = 1.0f;
        figure->ApplyKeys(12, KeyMode::Record);
        figure->GetOpacity() = 0.0f;
        figure->ApplyKeys(20, KeyMode::Record);
        scene->SetCurrentFrame(16, true);
        const float before = figure->GetOpacity();
        // Makes sure the figure starts out partly clear, or the later check for 1.0 would pass
        // even if the edit refreshed nothing.
        ASSERT_LT(before, 0.9f);

        // Attached only after the preparation, so that just the notices caused by the edit are
        // counted.
        Counter canvas;
        canvas.Attach(scene);
        c.edit();
        EXPECT_GT(canvas.updates, 0);
        ASSERT_EQ(scene->GetCurrentFrame(), 16);
        // Has to be read before the next line sets the frame again, since that evaluates the
        // tracks and would hide a figure the edit left stale.
        const float shown = figure->GetOpacity();
        scene->SetCurrentFrame(16, true);
        EXPECT_FLOAT_EQ(shown, figure->GetOpacity());
        EXPECT_FLOAT_EQ(shown, 1.0f);

        // The opacity is read straight after each undo and redo, with no frame change between, so
        // those must refresh the figure themselves. The last undo restores the keys at 12 and 20
        // for the next case.
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_FLOAT_EQ(figure->GetOpacity(), before);
        ASSERT_EQ(scene->GetUndoManager().Redo(), 1);
        EXPECT_FLOAT_EQ(figure->GetOpacity(), 1.0f);
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_EQ(Keys(), (std::vector<int>{12, 20}));
    }
}

// However many rows there are, the last one can be scrolled up clear of the
// time ruler along the tracks' bottom, and rows that fit above the ruler do
// not scroll.
TEST_F(TimelineWidgetTest, TheLastRowScrollsClearOfTheRuler) {
    CTimelineTrackWnd* track = pane->TrackWindow();
    QScrollBar* bar = pane->ScrollBar();
    const int rulerTop = track->height() - CTimelineTrackWnd::kRulerHeight;
    // Lays the rows out again first, because a row's y depends on the scroll position. The
    // callback returns true to go on, so y ends up as that of the last visible row, and half a row
    // height below it is its bottom edge.
    const auto lastRowBottom = [this] {
        pane->StripWindow()->LayoutRows();
        int y = 0;
        pane->Tree().ForEachVisibleRow([&y](CTCItem& row) {
            y = row.y;
            return true;
        });
        return y + kTimelineRowHeight / 2;
    };
    // Each round adds a figure at its end, so the list grows from one that may fit to one that
    // overflows, and both sides of the limit get checked.
    for (int added = 0; added < 12; ++added) {
        SCOPED_TRACE(added);
        pane->Refresh();
        bar->setValue(0);
        // Measured with the bar at 0; at any other position the rows would already be shifted and
        // an overflowing list could seem to fit.
        const bool fits = lastRowBottom() <= rulerTop;
        EXPECT_EQ(bar->maximum() == 0, fits);
        bar->setValue(bar->maximum());
        EXPECT_LE(lastRowBottom(), rulerTop);
        // Rows that overflow scroll no further than that.
        if (!fits) {
            EXPECT_GT(lastRowBottom() + kTimelineRowHeight, rulerTop);
        }
        auto star = std::make_unique<CStarObject>();
        star->SetSpan(0, 50);
        scene->AddObject(std::move(star));
    }
}

TEST_F(TimelineWidgetTest, CopyAndPasteKeysThroughTheContextCommands) {
    CTimelineTrackWnd* track = pane->TrackWindow();
    const int y = RowY(OpacityRow());
    // Copy needs a selected key and paste needs something on the clipboard; neither is there yet.
    EXPECT_FALSE(track->IsCommandEnabled(kCmdCopyKeys));
    EXPECT_FALSE(track->IsCommandEnabled(kCmdPasteKeys));
    // Clicks the key at frame 12 without moving it, which selects it and enables the copy command.
    Drag(track, QPoint(52, y), QPoint(52, y));
    ASSERT_TRUE(track->IsCommandEnabled(kCmdCopyKeys));
    track->RunCommand(kCmdCopyKeys);
    EXPECT_TRUE(track->IsCommandEnabled(kCmdPasteKeys));
    scene->SetCurrentFrame(25, true);
    // Pastes at the current frame, so the copy of key 12 lands at 25. The pasted key becomes the
    // selected one, which is why the delete below removes 25 and not 12.
    track->RunCommand(kCmdPasteKeys);
    EXPECT_EQ(Keys(), (std::vector<int>{12, 20, 25}));
    track->RunCommand(kCmdDeleteKeys);
    EXPECT_EQ(Keys(), (std::vector<int>{12, 20}));
}

TEST_F(TimelineWidgetTest, LabelColumnButtonsAndToolTips) {
    CTimelineWnd* strip = pane->StripWindow();
    CTCItem& row = *figure->GetTimelineItem();
    // The figure row's expand button collapses it and its rows.
    SendMouse(strip, QEvent::MouseButtonPress, QPoint(row.x, row.y), Qt::LeftButton);
    // The row's x and y are the centre of the expand button, and the show button sits 18 pixels to
    // its right.
    SendMouse(strip, QEvent::MouseButtonRelease, QPoint(row.x, row.y), Qt::NoButton);
    EXPECT_FALSE(row.expanded);
    EXPECT_EQ(strip->HitTest(QPoint(row.x + 18, row.y)).zone, LabelZone::Show);
    EXPECT_EQ(CTimelineWnd::ToolTipText(LabelZone::Show), "Show/Hide object(attributes)");
    EXPECT_TRUE(CTimelineWnd::ToolTipText(LabelZone::Label).isEmpty());
    // A label click on a figure living after the current frame moves there.
    scene->SetCurrentFrame(0, true);
    const POINT label = pane->Tree().GetLabelOrigin(row);
    // The press alone is enough, no release is sent. The figure starts at 10, after the current
    // frame 0, so the scene moves to its first frame and selects it.
    SendMouse(strip, QEvent::MouseButtonPress, QPoint(label.x + 4, row.y), Qt::LeftButton);
    EXPECT_EQ(scene->GetCurrentFrame(), 10);
    EXPECT_TRUE(figure->IsSelected());
}

// The add-key key (Insert) keys the rows marked in the label column. A row
// marked with its figure loses the mark once another figure is selected on
// the canvas: neither shown nor keyed then. Whatever it keys, one undo
// takes back.
TEST_F(TimelineWidgetTest, InsertKeysOnlyTheMarkedRowsOfSelectedFiguresAsOneStep) {
    auto star = std::make_unique<CStarObject>();
    star->radius = 10;
    star->SetSpan(10, 30);
    scene->AddObject(std::move(star));
    CGraph* other = scene->GetObjectAt(1);
    other->GetTimelineItem()->expanded = 1;
    // The second figure and its expanded rows have no positions until this runs; clickLabel()
    // would aim at stale ones.
    pane->StripWindow()->LayoutRows();
    CTimelineWnd* strip = pane->StripWindow();
    const auto clickLabel = [&](CTCItem& row, Qt::KeyboardModifiers modifiers) {
        const POINT label = pane->Tree().GetLabelOrigin(row);
        SendMouse(strip, QEvent::MouseButtonPress, QPoint(label.x + 4, row.y), Qt::LeftButton,
                  modifiers);
        SendMouse(strip, QEvent::MouseButtonRelease, QPoint(label.x + 4, row.y), Qt::NoButton,
                  modifiers);
    };
    const auto opacityKeys = [](CGraph& f) {
        std::vector<int> times;
        const CKeyTrack& track = *f.GetKeyTracks().GetOpacityTrack();
        for (int i = 0; i < track.GetKeyCount(); ++i)
            times.push_back(track.GetKey(i)->GetTime());
        return times;
    };
    // The second figure starts without opacity keys, so any key found on it comes from Insert.
    CTCItem& otherOpacity = *other->GetTimelineItem()->GetChildAt(1);
    struct Case {
        const char* name;
        bool bothMarked; // the second row ctrl-clicked; else the other figure picked on the canvas
        std::vector<int> first, second;
    };
    const Case cases[] = {
        {"other figure picked on the canvas", false, {12, 20}, {}},
        {"both rows marked", true, {12, 15, 20}, {15}},
    };
    for (const Case& c : cases) {
        // Starts from an empty history, so that CanUndo() turning false after one Undo() proves
        // the insert was a single step.
        scene->GetUndoManager().ClearAll();
        // Frame 15 lies within both spans and on none of the keys, so a row that is keyed shows a
        // new time.
        scene->SetCurrentFrame(15, true);
        clickLabel(OpacityRow(), Qt::NoModifier);
        ASSERT_TRUE(OpacityRow().selected) << c.name;
        if (c.bothMarked) {
            // Ctrl adds this row to the marked ones; a plain click would not leave both marked.
            clickLabel(otherOpacity, Qt::ControlModifier);
        } else {
            scene->SelectOnly(*other);
            // Selecting on the scene alone does not go through the pane, so observers are told of
            // the change as a canvas pick would do.
            scene->NotifyObservers(nullptr, 4);
        }
        QTest::keyClick(pane.get(), Qt::Key_Insert);
        EXPECT_EQ(Keys(), c.first) << c.name;
        EXPECT_EQ(opacityKeys(*other), c.second) << c.name;
        // With the other figure picked nothing is keyed, so there is nothing to undo. After the
        // undo here both cases end with the tracks as they began, which the checks below confirm.
        if (c.bothMarked) {
            EXPECT_EQ(scene->GetUndoManager().Undo(), 1) << c.name;
            EXPECT_FALSE(scene->GetUndoManager().CanUndo()) << c.name;
        }
        EXPECT_EQ(Keys(), (std::vector<int>{12, 20})) << c.name;
        EXPECT_EQ(opacityKeys(*other), std::vector<int>{}) << c.name;
    }
}

// Zooming in lowers the scale and zooming out raises it: 256 becomes 128 on one step in. At 2 and
// at 256 a further step outwards from the range leaves the scale as it is.
TEST_F(TimelineWidgetTest, ZoomStopsAtTheScaleLimits) {
    pane->TrackWindow()->SetScale(2);
    pane->ZoomIn();
    EXPECT_EQ(pane->TrackWindow()->GetScale(), 2);
    pane->TrackWindow()->SetScale(256);
    pane->ZoomOut();
    EXPECT_EQ(pane->TrackWindow()->GetScale(), 256);
    pane->ZoomIn();
    EXPECT_EQ(pane->TrackWindow()->GetScale(), 128);
}

TEST_F(TimelineWidgetTest, AStoredSplitBeyondThePaneIsPulledIn) {
    QSettings profile(QString::fromStdString(TempPath("profile.ini")), QSettings::IniFormat);
    profile.setValue(QStringLiteral("Timeline/Time Split"), 5000);
    // The stored 5000 is far wider than the 640 pixel pane, which would push the tracks out of
    // sight.
    pane->RestoreSplit(profile);
    EXPECT_LT(pane->GetSplit(), pane->width());
    EXPECT_GT(pane->TrackWindow()->width(), 0);
}

// A damaged profile entry keeps the split where it was instead of hiding
// the row labels.
TEST_F(TimelineWidgetTest, ADamagedStoredSplitKeepsTheRowLabels) {
    // Covers text that is no number, negative values down to the smallest 32-bit integer, and a
    // number with text after it: "12abc" must not be taken as 12.
    for (const char* stored : {"zz", "", "-50", "-2147483648", "12abc"}) {
        SCOPED_TRACE(stored);
        QSettings profile(QString::fromStdString(TempPath("damaged.ini")), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Timeline/Time Split"), QString::fromLatin1(stored));
        auto fresh = std::make_unique<CTimelineDlg>(*scene, clipboard);
        fresh->resize(640, 240);
        fresh->show();
        fresh->RestoreSplit(profile);
        // The default split; the label column is 4 pixels narrower than the split position.
        EXPECT_EQ(fresh->GetSplit(), 240);
        EXPECT_EQ(fresh->StripWindow()->width(), 240 - 4);
    }
}

// The pane is laid out small before the window gets its size: the split the
// profile gives still shows once the pane is wide, a drag moves the bar from
// where it is seen, and the profile keeps what the user set.
TEST_F(TimelineWidgetTest, TheSplitFollowsTheProfileAndTheDrag) {
    struct Case {
        const char* name;
        int stored; // -1: none in the profile
        int width;
        int shown;
        int dx;
        int dragged;
        int saved;
    };
    // The widest split leaves the tracks their room: width - 30.
    const Case cases[] = {
        {"default", -1, 640, 240, 10, 250, 250},
        {"stored", 300, 640, 300, -20, 280, 280},
        {"wider than the pane", 900, 640, 610, 0, 610, 900},
        {"wide pane", 900, 1200, 900, 0, 900, 900},
        {"dragged past the tracks", -1, 640, 240, 500, 610, 610},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings profile(QString::fromStdString(TempPath(std::string(c.name) + ".ini")),
                          QSettings::IniFormat);
        if (c.stored >= 0)
            profile.setValue(QStringLiteral("Timeline/Time Split"), c.stored);
        auto fresh = std::make_unique<CTimelineDlg>(*scene, clipboard);
        // Restores at a width of 100, too small for any of the splits below, and widens the pane
        // after that. A split clamped for good at this point would show up as far too narrow.
        fresh->resize(100, 240);
        fresh->show();
        fresh->RestoreSplit(profile);
        fresh->resize(c.width, 240);
        EXPECT_EQ(fresh->GetSplit(), c.shown);
        EXPECT_EQ(fresh->StripWindow()->width(), c.shown - 4);
        if (c.dx != 0) {
            QWidget* button = fresh->findChild<QWidget*>(QStringLiteral("TimelineSplitButton"));
            ASSERT_NE(button, nullptr);
            // Positions are relative to the button, so the distance from press to release, dx, is
            // what the bar moves by. It must start from the split shown, not the stored one.
            SendMouse(button, QEvent::MouseButtonPress, QPoint(1, 10), Qt::LeftButton);
            SendMouse(button, QEvent::MouseButtonRelease, QPoint(1 + c.dx, 10), Qt::NoButton);
        }
        EXPECT_EQ(fresh->GetSplit(), c.dragged);
        EXPECT_EQ(fresh->StripWindow()->width(), c.dragged - 4);
        fresh->SaveSplit(profile);
        EXPECT_EQ(profile.value(QStringLiteral("Timeline/Time Split")).toInt(), c.saved);
    }
}

TEST_F(TimelineWidgetTest, PaneScreenshot) {
    pane->TrackWindow()->SetScale(kScale);
    // Saving a pixmap does not create directories, so the folder has to exist first.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    ASSERT_TRUE(pane->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/timeline-pane.png")));
}

TEST_F(TimelineWidgetTest, FrameEditBarNavigatesAndStopsAtTheEnds) {
    CFrameEditBar bar(*scene, clipboard);
    QSignalSpy notices(&bar, &CFrameEditBar::notice);
    scene->SetCurrentFrame(99, true);
    // Called by hand so that the bar's buttons reflect frame 99, the last of the 100, before they
    // are checked.
    bar.OnSceneUpdate();
    EXPECT_FALSE(bar.Action(kCmdNextFrame)->isEnabled());
    // At the last frame this neither moves nor sends a notice.
    bar.Next();
    EXPECT_EQ(scene->GetCurrentFrame(), 99);
    EXPECT_EQ(notices.count(), 0);
    bar.Previous();
    EXPECT_EQ(scene->GetCurrentFrame(), 98);
    EXPECT_EQ(bar.FrameEdit()->value(), 98);
    // Typing a frame moves the scene but sends no notice, so the count below stays at two: one for
    // Previous() and one for First().
    bar.FrameEdit()->setValue(40);
    EXPECT_EQ(scene->GetCurrentFrame(), 40);
    bar.First();
    EXPECT_EQ(scene->GetCurrentFrame(), 0);
    EXPECT_FALSE(bar.Action(kCmdPreviousFrame)->isEnabled());
    ASSERT_EQ(notices.count(), 2);
    EXPECT_EQ(notices.at(0).at(0).value<FrameNotice>(), FrameNotice::Previous);
    EXPECT_EQ(notices.at(1).at(0).value<FrameNotice>(), FrameNotice::First);
    // Turning the movie by 90 degrees twice gives the canvas size back.
    const POINT size = scene->GetCanvasSize();
    bar.Action(kCmdMovieRotate)->trigger();
    bar.Action(kCmdMovieRotate)->trigger();
    EXPECT_EQ(scene->GetCanvasSize().x, size.x);
    EXPECT_EQ(scene->GetCanvasSize().y, size.y);
    // Each movie button changes a word the project file keeps, so closing
    // offers to save it.
    for (const int id : {kCmdMovieNoAudio, kCmdMovieFlipX, kCmdMovieFlipY, kCmdMovieRotate}) {
        SCOPED_TRACE(id);
        // Cleared before each button, or the flag left by the one before would make the check
        // pass.
        scene->SetModified(0);
        bar.Action(id)->trigger();
        EXPECT_TRUE(scene->IsModified());
    }
}

// Every button of the bar shows a picture of the program's own, with its
// text as the tip; none shows clipped text. The timeline's zoom buttons
// too. The bar and the pane are kept as screenshots at scale 1 and 2.
TEST_F(TimelineWidgetTest, FrameEditBarButtonsShowPicturesWithTheirNames) {
    CFrameEditBar bar(*scene, clipboard);
    bar.resize(700, 200);
    bar.show();
    const QList<QToolBar*> bars = bar.findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 1);
    const QList<QAction*> actions = bars.front()->actions();
    ASSERT_EQ(actions.size(), 12);
    for (QAction* action : actions) {
        SCOPED_TRACE(action->text().toStdString());
        EXPECT_FALSE(action->icon().isNull());
        // A sharp picture for each scale: the 2x pixmap has twice the pixels.
        EXPECT_EQ(action->icon().pixmap(QSize(16, 16), 2.0).deviceIndependentSize(),
                  QSizeF(16, 16));
        // Pixel size against the device-independent 16 x 16 above: an icon with only a 1x picture
        // would give fewer than 32 pixels here.
        EXPECT_EQ(action->icon().pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
        EXPECT_FALSE(action->toolTip().isEmpty());
        auto* button = qobject_cast<QToolButton*>(bars.front()->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(bar.Action(kCmdPreviousFrame)->toolTip(), QStringLiteral("Previous frame"));
    for (QToolButton* zoom : pane->findChildren<QToolButton*>())
        EXPECT_FALSE(zoom->icon().isNull()) << zoom->toolTip().toStdString();
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    for (const qreal ratio : {1.0, 2.0}) {
        // At ratio 2 the 700 x 200 bar is drawn into 1400 x 400 pixels. The fill is needed because
        // a new pixmap has undefined contents.
        QPixmap shot(bar.size() * ratio);
        shot.setDevicePixelRatio(ratio);
        shot.fill(Qt::white);
        bar.render(&shot);
        ASSERT_TRUE(shot.save(
            QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/frame-edit-bar-%1x.png").arg(int(ratio))));
    }
}

TEST_F(TimelineWidgetTest, PlaybackShowsEveryFrameInOrderAndPutsTheStartBack) {
    scene->SetFrameRange(0, 6);
    scene->GetProjectSettings()[ProjectWord::FrameRate] = 50;
    // With looping off, playback ends by itself after the last frame and the stopped signal
    // arrives.
    scene->GetSystemSettings()[SystemWord::PlayLoop] = 0;
    scene->SetCurrentFrame(2, true);
    CPlayerController player(*scene);
    std::vector<int> shown;
    QObject::connect(&player, &CPlayerController::frameShown,
                     [&shown](int frame) { shown.push_back(frame); });
    // The spy is set up before Play(), so that no signal can be missed.
    QSignalSpy stopped(&player, &CPlayerController::stopped);
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(scene->IsPlaying());
    // Runs the event loop that playback depends on; the limit makes a playback that does not end
    // fail the test instead of hanging it.
    ASSERT_TRUE(stopped.wait(2000));
    // The range 0..6 ends before 6, so starting at 2 shows four frames, and the current frame then
    // goes back to 2.
    EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(scene->GetCurrentFrame(), 2);
    EXPECT_FALSE(scene->IsPlaying());
    EXPECT_EQ(player.Player().GetShownCount(), 4);
}

// Each frame played shows the figures as their tracks have them there.
TEST_F(TimelineWidgetTest, PlaybackShowsEachFrameWithTheFiguresKeyedThere) {
    scene->SetFrameRange(0, 6);
    scene->GetProjectSettings()[ProjectWord::FrameRate] = 50;
    scene->GetSystemSettings()[SystemWord::PlayLoop] = 0;
    auto star = std::make_unique<CStarObject>();
    // Taken before the pointer is moved into the scene; the object stays at the same address. It
    // hides the fixture's member of the same name, so the lines below act on this star.
    CStarObject& figure = *star;
    scene->AddObject(std::move(star));
    figure.SetSpan(0, 6);
    figure.GetOpacity() = 1.0f;
    figure.ApplyKeys(0, KeyMode::Record);
    figure.GetOpacity() = 0.0f;
    figure.ApplyKeys(5, KeyMode::Record);
    scene->SetCurrentFrame(0, true);
    CPlayerController player(*scene);
    std::vector<float> opacities;
    // Reads the opacity while the signal is being sent, so each value belongs to the frame just
    // shown.
    QObject::connect(&player, &CPlayerController::frameShown,
                     [&](int) { opacities.push_back(figure.GetOpacity()); });
    QSignalSpy stopped(&player, &CPlayerController::stopped);
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(stopped.wait(2000));
    // Linear from 1 at frame 0 to 0 at frame 5, a fifth less per frame: frame 2 has 1 - 2/5 = 0.6.
    // The tolerance allows for float rounding.
    const std::vector<float> expected{1.0f, 0.8f, 0.6f, 0.4f, 0.2f, 0.0f};
    ASSERT_EQ(opacities.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(opacities[i], expected[i], 1e-4) << "frame " << i;
    // The start frame is back, and the figure with it.
    EXPECT_FLOAT_EQ(figure.GetOpacity(), 1.0f);
}

TEST_F(TimelineWidgetTest, AClickStopsPlayback) {
    scene->SetCurrentFrame(5, true);
    CPlayerController player(*scene);
    QSignalSpy stopped(&player, &CPlayerController::stopped);
    ASSERT_TRUE(player.Play());
    // Lets the event loop run for a moment, so the click arrives during playback.
    QTest::qWait(30);
    // The press goes to the label column, not to the player. No wait follows, so playback has to
    // stop, and the frame has to return to 5, while the press is being delivered.
    SendMouse(pane->StripWindow(), QEvent::MouseButtonPress, QPoint(500, 200), Qt::LeftButton);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(scene->GetCurrentFrame(), 5);
}

TEST_F(TimelineWidgetTest, KeyframesSetupCancelKeepsTheDefaults) {
    CSystemSettings& system = scene->GetSystemSettings();
    // A value unlike the 50 entered below, so that a cancelled dialog writing its controls back
    // would be noticed.
    system[SystemWord::EffectStay] = 33;
    {
        CKeyframesSetupDlg dialog(*scene, false);
        dialog.StayEdit()->setValue(50);
        dialog.reject();
    }
    EXPECT_EQ(system[SystemWord::EffectStay], 33);
    // A new dialog loads its fields from the settings, so the 33 shows that the cancelled 50 was
    // dropped. Only accept() writes the fields back.
    CKeyframesSetupDlg dialog(*scene, false);
    EXPECT_EQ(dialog.StayEdit()->value(), 33);
    dialog.StayEdit()->setValue(50);
    dialog.OutEdit()->setValue(7);
    dialog.accept();
    EXPECT_EQ(system[SystemWord::EffectStay], 50);
    EXPECT_EQ(system[SystemWord::EffectOut], 7);
}
