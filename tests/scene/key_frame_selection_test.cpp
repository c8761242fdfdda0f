/*
 * Exercises the timeline's editing commands on selected keys and figure spans, along with time
 * alignment of figures and the storing of key time settings. Most cases follow one path: the
 * fixture adds figures with opacity keys, the selection picks keys, rows or spans, one command
 * runs, and key times, spans or undo state are compared. Whole-project checks compare the
 * project's bytes before a command with those after its undo. Cost is judged by counting calls
 * instead of measuring time: a track and two star classes raise a counter, which a test zeroes
 * after its setup because the setup may raise it too.
 */
#include "figures/animation/motion_path_track.h"
#include "figures/kinds/star_object.h"
#include "foundation/io/archive.h"
#include "scene/clipboard.h"
#include "scene/timeline_align.h"
#include "scene/timeline_scale.h"
#include "scene/undo_commands.h"
#include "timeline_fixture.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using KeyFrameSelection = TimelineScene;

// The keys copied from frames 10 and 30 both go to frame 50 and do not keep their distance, so
// they collapse into one key and the row gains a single time.
TEST_F(KeyFrameSelection, CopiedKeysPasteAtTheCurrentFrameOfTheirRow) {
    CGraph& figure = AddFigure(0, 100, {10, 30, 60});
    CTCItem& row = OpacityRow(figure);
    selection->AddSelectedKey(row, 0, kTimeScaleDefault);
    selection->AddSelectedKey(row, 1, kTimeScaleDefault);
    CMemoryClipboard clipboard;
    ASSERT_TRUE(selection->CopyKeys(clipboard));
    EXPECT_TRUE(selection->HasClipboardKeys(clipboard));

    scene->SetCurrentFrame(50, true);
    ASSERT_TRUE(selection->PasteKeys(clipboard));
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{10, 30, 50, 60}));
    // A count of one also shows that the two source keys have lost their selection to the pasted
    // key.
    ASSERT_EQ(selection->CountSelectedKeys(), 1);
    EXPECT_EQ(selection->Keys()[0].key->GetTime(), 50);

    // One undo pair: undo takes the pasted key away again.
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{10, 30, 60}));
    // Nothing left to undo shows that the paste made exactly one step, and that adding the figure,
    // selecting and changing the frame made none.
    EXPECT_FALSE(Undo().CanUndo());
}

// The clipboard entry names a row that went away with its figure. PasteKeys must not fall back to
// the opacity row of the new figure, yet it still returns true and still records a step, as the
// undo count of 1 proves.
TEST_F(KeyFrameSelection, PasteAfterTheSourceFigureWentPlacesNothingAndUndoesCleanly) {
    CGraph& source = AddFigure(0, 100, {10});
    selection->AddSelectedKey(OpacityRow(source), 0, kTimeScaleDefault);
    CMemoryClipboard clipboard;
    ASSERT_TRUE(selection->CopyKeys(clipboard));
    scene->RemoveObjectAt(0);
    CGraph& other = AddFigure(0, 100, {5});
    // Taken after the removal and the new figure, so the comparison covers the paste alone.
    const auto before = ProjectBytes();
    EXPECT_TRUE(selection->PasteKeys(clipboard));
    EXPECT_EQ(OpacityKeys(other), std::vector<int>{5});
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(ProjectBytes(), before);
}

// With nothing selected, CopyKeys returns false and puts no key data beside the unrelated format
// that is already there.
TEST_F(KeyFrameSelection, CopyWithoutSelectedKeysLeavesTheClipboardAlone) {
    AddFigure(0, 100, {10});
    CMemoryClipboard clipboard;
    clipboard.SetData("other", {1, 2});
    EXPECT_FALSE(selection->CopyKeys(clipboard));
    EXPECT_FALSE(selection->HasClipboardKeys(clipboard));
    clipboard.busy = true;
    EXPECT_FALSE(selection->PasteKeys(clipboard));
}

// Damage is handled at two levels. A record whose framing cannot be read is refused whole: the
// paste returns false and leaves no undo step. A record that reads but holds a bad key loses only
// that key.
TEST_F(KeyFrameSelection, DamagedClipboardBytesAreRefusedOrSkipped) {
    CGraph& figure = AddFigure(0, 100, {10});
    CTCItem& row = OpacityRow(figure);
    // A count larger than the bytes, a length past the end: refused whole.
    CMemoryClipboard clipboard;
    clipboard.SetData(kKeyFrameClipboardFormat, {0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_FALSE(selection->PasteKeys(clipboard));
    // The entry is written with three bytes of key data and the last byte is then cut off, so the
    // stored length claims more than is left to read.
    std::vector<uint8_t> past = WriteKeyClipboard({{row.id, row.label, {1, 2, 3}}});
    past.resize(past.size() - 1);
    clipboard.SetData(kKeyFrameClipboardFormat, past);
    EXPECT_FALSE(selection->PasteKeys(clipboard));
    EXPECT_FALSE(Undo().CanUndo());

    // A key record too short for its kind is skipped; the entry after it
    // still lands.
    selection->AddSelectedKey(row, 0, kTimeScaleDefault);
    ASSERT_TRUE(selection->CopyKeys(clipboard));
    // Read a genuine copy back into entries so that a damaged one can go in front of it. Being
    // first, it would keep the good key from landing if the paste gave up at the first failure.
    std::vector<uint8_t> good;
    clipboard.GetData(kKeyFrameClipboardFormat, good);
    std::vector<CKeyClipboardEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadKeyClipboard(good.data(), good.size(), entries, error)) << error;
    entries.insert(entries.begin(), CKeyClipboardEntry{row.id, row.label, {1, 2, 3}});
    clipboard.SetData(kKeyFrameClipboardFormat, WriteKeyClipboard(entries));
    // Frame 40 sets the pasted key apart from its source; at frame 10 the two would share a time
    // and the row would look unchanged.
    scene->SetCurrentFrame(40, true);
    EXPECT_TRUE(selection->PasteKeys(clipboard));
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{10, 40}));

    // Every truncation of a good record reads or fails without harm.
    for (size_t n = 0; n < good.size(); ++n)
        FuzzKeyFrameClipboard(good.data(), n);
}

// Stretching scales the span and its keys alike: 0 to 50 becomes 0 to 125, a factor of 2.5, so the
// keys at 10 and 40 go to 25 and 100.
TEST_F(KeyFrameSelection, SpanCommands) {
    scene->SetFrameRange(0, 125);
    CGraph& stretched = AddFigure(0, 50, {10, 40});
    selection->SelectSpan(false, {stretched.GetTimelineItem(), -1, TrackZone::SpanBar}, 32);
    selection->StretchSelectedToEnd();
    EXPECT_EQ(Span(stretched), (std::vector<int>{0, 125}));
    EXPECT_EQ(OpacityKeys(stretched), (std::vector<int>{25, 100}));

    // This span starts after the range has ended. Extending it to the end keeps the start at 130
    // and leaves a length of one frame, 130 to 131, instead of an end that lies before the start.
    CGraph& late = AddFigure(130, 140);
    // Set the range again once the late figure is in, so that 125 is the end whatever adding a
    // figure beyond it did.
    scene->SetFrameRange(0, 125);
    selection->SelectSpan(false, {late.GetTimelineItem(), -1, TrackZone::SpanBar}, 32);
    selection->ExtendSelectedToEnd();
    EXPECT_EQ(Span(late), (std::vector<int>{130, 131}));
}

// The first selected figure stays put and the next is moved, length kept, to start where the first
// one ends. A ends at 20, so B moves by -5 from 25 to 20 with its key going from 30 to 25, or by
// +15 from 5 to 20 with its key going from 10 to 25.
TEST_F(KeyFrameSelection, JoinChainsFiguresInSelectionOrder) {
    struct Case {
        int bStart, bEnd, bKey;
        std::vector<int> span;
        int key;
    };
    const Case cases[] = {{25, 40, 30, {20, 35}, 25}, {5, 15, 10, {20, 30}, 25}};
    for (const Case& c : cases) {
        // Each case starts from an empty scene, so its two figures are at places 0 and 1 again.
        while (scene->GetObjectCount() > 0)
            scene->RemoveObjectAt(0);
        CGraph& a = AddFigure(0, 20);
        CGraph& b = AddFigure(c.bStart, c.bEnd, {c.bKey});
        // False starts a selection and true adds to it, so both spans are held in the order they
        // were picked.
        selection->SelectSpan(false, {a.GetTimelineItem(), -1, TrackZone::SpanBar}, 32);
        selection->SelectSpan(true, {b.GetTimelineItem(), -1, TrackZone::SpanBar}, 32);
        EXPECT_EQ(selection->GetSpanFigureIndices(), (std::vector<int>{0, 1}));
        selection->JoinSelected();
        EXPECT_EQ(Span(a), (std::vector<int>{0, 20}));
        EXPECT_EQ(Span(b), c.span);
        EXPECT_EQ(OpacityKeys(b), std::vector<int>{c.key});
    }
}

// The root item stands for no figure and so has no place in the list. Selecting its span must give
// an empty result, not a stray entry such as -1.
TEST_F(KeyFrameSelection, SpanIndicesNeverHoldTheRoot) {
    AddFigure(0, 20);
    selection->SelectSpan(false, {&tree->Root(), -1, TrackZone::SpanEnd}, 32);
    EXPECT_TRUE(selection->GetSpanFigureIndices().empty());
}

// Deleting the key at index 1 takes away frame 20 and empties the key selection, but the mark on
// the row itself outlives the key.
TEST_F(KeyFrameSelection, DeleteAndAddKeysThroughTheRows) {
    CGraph& figure = AddFigure(0, 100, {10, 20, 30});
    selection->AddSelectedKey(OpacityRow(figure), 1, 32);
    selection->DeleteSelectedKeys();
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{10, 30}));
    EXPECT_EQ(selection->CountSelectedKeys(), 0);
    // AddSelectedKey marked the row: the add-key walk keys it.
    selection->AddKeysToSelectedRows(44);
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{10, 30, 44}));
}

// The first step moves 10 onto 11, a frame still held by the other moving key. The two have to be
// handled as a group: treating the key at 11 as one in the way would overwrite it and lose one of
// them.
TEST_F(KeyFrameSelection, MovingSelectedKeysPastEachOtherKeepsBoth) {
    CGraph& figure = AddFigure(0, 100, {10, 11, 50});
    CTCItem& row = OpacityRow(figure);
    selection->AddSelectedKey(row, 0, 20);
    int anchor = selection->AddSelectedKey(row, 1, 20);
    selection->MoveSelectedKeys(1, anchor, 20); // scale 20: one frame a pixel
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{11, 12, 50}));
    // A step counts from where the keys are now, not from where the drag began: 11 and 12 less 5
    // give 6 and 7.
    selection->MoveSelectedKeys(-5, anchor, 20);
    EXPECT_EQ(OpacityKeys(figure), (std::vector<int>{6, 7, 50}));
    EXPECT_EQ(selection->CountSelectedKeys(), 2);
}

namespace {

// A float track that counts the keys put into it one at a time.
class CCountingTrack : public CFloatKeyTrack {
public:
    using CFloatKeyTrack::CFloatKeyTrack;
    // A command that places its keys in bulk does not come through here, so its count stays 0.
    // Ownership of the key passes on to the base class, which does the real insertion.
    CKeyItem* InsertKey(std::unique_ptr<CKeyItem> key) override {
        ++inserts;
        return CFloatKeyTrack::InsertKey(std::move(key));
    }
    // Public so that a test can zero it after the setup and read it after the command.
    int inserts = 0;
};

} // namespace

// 2000 keys, at 0, 10 and so on up to 19990, move by one frame in a single step. Checking the
// number of InsertKey calls keeps the result independent of the machine's speed.
TEST_F(KeyFrameSelection, DraggingManyKeysPutsTheTrackInOrderOnceNotKeyByKey) {
    // Each key put in one at a time walks the whole track: a drag step over
    // thousands of selected keys would take seconds.
    constexpr int kKeys = 2000;
    CGraph& figure = AddFigure(0, 10 * kKeys);
    float value = 0;
    CCountingTrack track(&value);
    for (int i = 0; i < kKeys; ++i)
        track.AddKeyAt(10 * i);
    track.AddKeyAt(1); // unselected: the first key lands on it
    CTCItem& row = OpacityRow(figure);
    // The row is lent the counting track so that the selection works on it; its own track pointer
    // is kept here to be put back at the end.
    CKeyTrack* const own = row.track;
    row.track = &track;
    int anchor = selection->AddSelectedKey(row, 0, 20);
    // The key at frame 1 took index 1 and stays unselected, so the moving keys are index 0 and
    // indices 2 to 2000, 2000 in all.
    for (int i = 2; i <= kKeys; ++i)
        track.GetKey(i)->selected = 1;
    // Adding the keys above may have raised the count, and only the move is to be judged.
    track.inserts = 0;
    selection->MoveSelectedKeys(1, anchor, 20); // scale 20: one frame a pixel
    EXPECT_EQ(track.inserts, 0);
    std::vector<int> expected;
    // The key from frame 0 replaces the unselected one at 1, so 2001 keys become 2000, at 1, 11
    // and so on up to 19991.
    for (int i = 0; i < kKeys; ++i)
        expected.push_back(10 * i + 1);
    EXPECT_EQ(KeyTimes(track), expected);
    EXPECT_EQ(selection->CountSelectedKeys(), kKeys);
    // The counting track is a local that ends with this test, so the row must not go on pointing
    // at it.
    row.track = own;
}

TEST_F(KeyFrameSelection, PastingManyKeysPutsTheTrackInOrderOnceNotKeyByKey) {
    // Each key put in one at a time walks the whole track (and rebuilds a
    // motion path): pasting thousands of keys would take seconds.
    constexpr int kKeys = 2000;
    CGraph& figure = AddFigure(0, 10 * kKeys);
    float value = 0;
    CCountingTrack track(&value);
    for (int i = 0; i < kKeys; ++i) {
        // The track takes a new key's value from this variable, so key i holds the value i and the
        // key that survives the paste can be told by its value.
        value = float(i);
        track.AddKeyAt(10 * i);
    }
    CTCItem& row = OpacityRow(figure);
    CKeyTrack* const own = row.track;
    row.track = &track;
    for (int i = 0; i < kKeys; ++i)
        track.GetKey(i)->selected = 1;
    CMemoryClipboard clipboard;
    ASSERT_TRUE(selection->CopyKeys(clipboard));
    // Frame 15 lies between the keys at 10 and 20, so the pasted key gets index 2 and replaces
    // none of the originals.
    scene->SetCurrentFrame(15, true);
    track.inserts = 0;
    ASSERT_TRUE(selection->PasteKeys(clipboard));
    EXPECT_EQ(track.inserts, 0);
    // Every key lands on frame 15: the last copied stays, alone selected.
    ASSERT_EQ(track.GetKeyCount(), kKeys + 1);
    EXPECT_EQ(track.GetKey(2)->GetTime(), 15);
    // 1999 is the value of the key copied from frame 19990.
    EXPECT_EQ(track.GetTypedKey(2)->value.value, float(kKeys - 1));
    ASSERT_EQ(selection->CountSelectedKeys(), 1);
    EXPECT_EQ(selection->Keys()[0].key, track.GetKey(2));
    row.track = own;
}

// Keys of several rows and figures pasted together end as pasted one entry
// at a time, with rows left without keys, a damaged entry and rows that are
// gone; undo puts everything back.
TEST_F(KeyFrameSelection, PastingKeysTogetherEndsAsPastingThemOneByOne) {
    CGraph& a = AddFigure(0, 100, {10, 30, 60});
    CGraph& b = AddFigure(0, 100, {5, 50});
    CGraph& c = AddFigure(0, 100, {20});
    // Position keys give A and B a second keyed row each, with another type of value than opacity.
    for (CGraph* figure : {&a, &b}) {
        for (int frame : {0, 25, 70}) {
            figure->GetTransform().position = CFPoint{float(frame), float(frame) / 2};
            figure->GetKeyTracks().GetPositionTrack()->AddKeyAt(frame);
        }
    }
    auto selectAll = [](CKeyTrack& track) {
        for (int i = 0; i < track.GetKeyCount(); ++i)
            track.GetKey(i)->selected = 1;
    };
    selectAll(*a.GetKeyTracks().GetOpacityTrack());
    selectAll(*a.GetKeyTracks().GetPositionTrack());
    selectAll(*b.GetKeyTracks().GetOpacityTrack());
    selectAll(*b.GetKeyTracks().GetPositionTrack());
    selectAll(*c.GetKeyTracks().GetOpacityTrack());
    CMemoryClipboard clipboard;
    ASSERT_TRUE(selection->CopyKeys(clipboard));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(clipboard.GetData(kKeyFrameClipboardFormat, bytes));
    std::vector<CKeyClipboardEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadKeyClipboard(bytes.data(), bytes.size(), entries, error)) << error;
    // A's opacity row left empty, a damaged key first on it; C goes.
    const CTCItem& emptied = OpacityRow(a);
    entries.insert(entries.begin(), CKeyClipboardEntry{emptied.id, emptied.label, {1, 2}});
    // The repeat stands apart from the other entries of its row, so a paste that gathers keys by
    // row has to come back to a row it has already met.
    entries.push_back(entries[1]); // A's opacity again, after the others
    // Clear the marks used for copying first, or DeleteSelectedKeys would take the keys of every
    // marked row along with A's three opacity keys.
    selection->DeselectAllKeys();
    selection->AddSelectedKey(OpacityRow(a), 0, kTimeScaleDefault);
    selection->AddSelectedKey(OpacityRow(a), 1, kTimeScaleDefault);
    selection->AddSelectedKey(OpacityRow(a), 2, kTimeScaleDefault);
    selection->DeleteSelectedKeys();
    scene->RemoveObjectAt(2);
    selection->AddSelectedKey(OpacityRow(b), 0, kTimeScaleDefault); // dropped by the paste
    scene->SetCurrentFrame(40, true);

    // Both ways of pasting start from this state: the joint paste is undone back to it before the
    // single pastes begin.
    const auto before = ProjectBytes();
    clipboard.SetData(kKeyFrameClipboardFormat, WriteKeyClipboard(entries));
    ASSERT_TRUE(selection->PasteKeys(clipboard));
    int pasted = 0;
    for (const CSelectedKey& key : selection->Keys()) {
        EXPECT_EQ(key.key->GetTime(), 40);
        ++pasted;
    }
    EXPECT_EQ(pasted, 4); // one per row: A's opacity and position, B's
    // The two ways leave different keys selected, four here against those of the last single
    // paste, so the selection is cleared on both sides before the bytes are compared.
    selection->DeselectAllKeys();
    const auto together = ProjectBytes();
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(ProjectBytes(), before);

    // The result of each paste is not checked, as the list includes entries that place nothing.
    for (const CKeyClipboardEntry& entry : entries) {
        clipboard.SetData(kKeyFrameClipboardFormat, WriteKeyClipboard({entry}));
        selection->PasteKeys(clipboard);
    }
    selection->DeselectAllKeys();
    EXPECT_EQ(ProjectBytes(), together);
}

namespace {

// A star that counts the times its row is asked for: every walk of the
// timeline's rows from the top asks each figure once.
class CRowCountingStar : public CStarObject {
public:
    // The counter belongs to the test and is shared by all its stars, so it holds the sum over the
    // figures: one full walk over 100 of them adds 100.
    explicit CRowCountingStar(int& asked) : m_asked(asked) {}
    CTCItem* GetTimelineItem() override {
        ++m_asked;
        return CStarObject::GetTimelineItem();
    }

private:
    int& m_asked;
};

// A star that counts the times its start is asked for: finding the current
// figure asks each selected figure once.
class CStartCountingStar : public CStarObject {
public:
    explicit CStartCountingStar(int& asked) : m_asked(asked) {}
    // The counter is reached through a reference member, which is why a const method can still
    // raise it.
    int GetStartFrame() const override {
        ++m_asked;
        return CStarObject::GetStartFrame();
    }

private:
    int& m_asked;
};

// TStar needs a constructor that takes the counter. The scene takes ownership of the star, and the
// returned reference is to the last object in its list, where AddObject has put it.
template <class TStar = CRowCountingStar>
CGraph& AddCountingStar(CSceneManager& scene, int& asked, int start, int end) {
    auto star = std::make_unique<TStar>(asked);
    star->radius = 10;
    star->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    star->SetSpan(start, end);
    scene.AddObject(std::move(star));
    CGraph& figure = *scene.GetObjectAt(scene.GetObjectCount() - 1);
    figure.GetTimelineItem()->expanded = 1;
    return figure;
}

} // namespace

// One full walk asks each of the 100 figures once, so the limit of 4 walks allows 400 requests,
// while a walk per row would make at least 10,000. Each command gets a freshly built scene.
TEST_F(KeyFrameSelection, KeyCommandsOverManyFiguresWalkTheRowsAFewTimesNotOncePerRow) {
    // A walk per row or per key over thousands of figures takes seconds.
    constexpr int kFigures = 100;
    constexpr int kMostWalks = 4;
    enum class Command { Delete, AddToMarkedRows, Paste };
    for (Command command : {Command::Delete, Command::AddToMarkedRows, Command::Paste}) {
        while (scene->GetObjectCount() > 0)
            scene->RemoveObjectAt(0);
        int asked = 0;
        for (int i = 0; i < kFigures; ++i) {
            CGraph& figure = AddCountingStar(*scene, asked, 0, 100);
            for (int frame : {10, 20, 30})
                figure.GetKeyTracks().GetOpacityTrack()->AddKeyAt(frame);
            CKeyTrack& opacity = *OpacityRow(figure).track;
            // Keys 10 and 30 are selected and 20 is not, which is what delete and paste work from.
            // The row is marked as well, for the command that adds keys to marked rows.
            opacity.GetKey(0)->selected = 1;
            opacity.GetKey(2)->selected = 1;
            OpacityRow(figure).selected = 1;
        }
        CMemoryClipboard clipboard;
        ASSERT_TRUE(selection->CopyKeys(clipboard));
        scene->SetCurrentFrame(25, true);
        asked = 0;
        std::vector<int> expected;
        switch (command) {
        case Command::Delete:
            selection->DeleteSelectedKeys();
            expected = {20};
            break;
        case Command::AddToMarkedRows:
            selection->AddKeysToSelectedRows(25);
            expected = {10, 20, 25, 30};
            break;
        case Command::Paste:
            // The two copied keys of each row meet on frame 25, so a row gains one key, not two.
            ASSERT_TRUE(selection->PasteKeys(clipboard));
            expected = {10, 20, 25, 30};
            break;
        }
        // Read the count before the key checks below, since looking up a figure's row may raise
        // it.
        EXPECT_LE(asked, kMostWalks * kFigures) << int(command);
        for (int i = 0; i < kFigures; ++i)
            ASSERT_EQ(OpacityKeys(*scene->GetObjectAt(i)), expected) << int(command) << " " << i;
    }
}

// The limit of 2 walks allows 200 requests, counted anew for the drag, the index list, the join
// and the clearing. The commands build on one another: the join starts from the spans as the drag
// left them.
TEST_F(KeyFrameSelection, SpanCommandsOverManyFiguresWalkTheRowsAFewTimesNotOncePerSpan) {
    // A walk per span over thousands of figures makes every step of a drag
    // take seconds.
    constexpr int kFigures = 100;
    constexpr int kMostWalks = 2;
    int asked = 0;
    std::vector<int> all;
    for (int i = 0; i < kFigures; ++i) {
        CGraph& figure = AddCountingStar(*scene, asked, i, i + 10);
        figure.GetKeyTracks().GetOpacityTrack()->AddKeyAt(i + 5);
        // Only the first call starts a selection; the later ones add to it.
        selection->SelectSpan(i > 0, {figure.GetTimelineItem(), -1, TrackZone::SpanBar}, 20);
        all.push_back(i);
    }
    asked = 0;
    selection->DragSpans(3, 20); // scale 20: one frame a pixel
    EXPECT_LE(asked, kMostWalks * kFigures);
    for (int i = 0; i < kFigures; ++i) {
        CGraph& figure = *scene->GetObjectAt(i);
        ASSERT_EQ(Span(figure), (std::vector<int>{i + 3, i + 13})) << i;
        ASSERT_EQ(OpacityKeys(figure), std::vector<int>{i + 8}) << i;
    }
    asked = 0;
    EXPECT_EQ(selection->GetSpanFigureIndices(), all);
    EXPECT_LE(asked, kMostWalks * kFigures);
    asked = 0;
    selection->JoinSelected();
    EXPECT_LE(asked, kMostWalks * kFigures);
    // The spans are 10 frames long and overlap until they are joined. Figure 0 stays at 3 to 13,
    // while figure 2 goes from 5 to 15 to 23 to 33 and its key from 10 to 28, still 5 frames after
    // the start.
    for (int i = 0; i < kFigures; ++i) {
        CGraph& figure = *scene->GetObjectAt(i);
        ASSERT_EQ(Span(figure), (std::vector<int>{3 + 10 * i, 13 + 10 * i})) << i;
        ASSERT_EQ(OpacityKeys(figure), std::vector<int>{8 + 10 * i}) << i;
    }
    asked = 0;
    selection->ClearSpans();
    EXPECT_LE(asked, kMostWalks * kFigures);
    for (int i = 0; i < kFigures; ++i)
        EXPECT_EQ(scene->GetObjectAt(i)->GetTimelineItem()->dragZone, kSpanZoneNone) << i;
}

// Three figures with 200 keys each give 600 selected keys but are allowed only 6 start requests,
// so work repeated for each key would break the limit at once.
TEST_F(KeyFrameSelection, RubberSelectingManyKeysSelectsEachFigureOnceNotKeyByKey) {
    // Selecting a figure walks every figure to find the current one: done
    // key by key, a band over thousands of figures' keys takes seconds.
    constexpr int kFigures = 3;
    constexpr int kKeys = 200;
    int asked = 0;
    for (int i = 0; i < kFigures; ++i) {
        CGraph& figure = AddCountingStar<CStartCountingStar>(*scene, asked, 0, kKeys);
        for (int frame = 0; frame < kKeys; ++frame)
            figure.GetKeyTracks().GetOpacityTrack()->AddKeyAt(frame);
    }
    // Begin with no figure selected, then lay out the rows, since the band is matched against
    // their places.
    scene->DeselectAll();
    tree->Layout(9, 9);
    asked = 0;
    EXPECT_TRUE(selection->RubberSelect(RECT{0, -(1 << 20), 1 << 20, 1 << 20}, 0, 20));
    EXPECT_LE(asked, 2 * kFigures);
    EXPECT_EQ(selection->CountSelectedKeys(), kFigures * kKeys);
    // Keys of all three figures are selected, but only the last figure the band met ends up
    // selected itself.
    for (int i = 0; i < kFigures; ++i)
        EXPECT_EQ(scene->GetObjectAt(i)->IsSelected(), i == kFigures - 1 ? 1 : 0) << i;
}

TEST_F(KeyFrameSelection, FigureIndicesOfKeysSpansAndMarkedRowsFollowTheListOrder) {
    // Seeded figures whose list order no longer follows the order they were
    // made in, random keys and spans selected: each list names the figure
    // of each selected key or span by its place in the list, in walk order.
    std::mt19937 random(20261216);
    constexpr int kFigures = 30;
    for (int i = 0; i < kFigures; ++i) {
        std::vector<int> keys;
        // Frames begin at 0 to 4 and rise by 1 to 12, so a figure's keys are distinct and in
        // ascending order.
        for (int frame = int(random() % 5); frame < 100; frame += 1 + int(random() % 12))
            keys.push_back(frame);
        AddFigure(0, 100, keys);
    }
    for (int i = 0; i < kFigures; ++i)
        scene->MoveObjectTo(scene->GetObjectAt(int(random() % kFigures)), int(random() % kFigures));
    // Spans are picked while going through the list, so here the order of selection and the order
    // of the list are the same.
    std::vector<CGraph*> spanFigures;
    for (int i = 0; i < kFigures; ++i) {
        CGraph& figure = *scene->GetObjectAt(i);
        if (random() % 3 == 0) {
            selection->SelectSpan(!spanFigures.empty(),
                                  {figure.GetTimelineItem(), -1, TrackZone::SpanBar}, 32);
            spanFigures.push_back(&figure);
        }
    }
    for (int i = 0; i < kFigures; ++i) {
        CGraph& figure = *scene->GetObjectAt(i);
        CKeyTrack& opacity = *OpacityRow(figure).track;
        for (int k = 0; k < opacity.GetKeyCount(); ++k)
            opacity.GetKey(k)->selected = random() % 3 == 0 ? 1 : 0;
        OpacityRow(figure).selected = random() % 2 == 0 ? 1 : 0;
        // Some figures stay unselected while their rows are marked, so the list of marked figures
        // depends on both flags.
        figure.SetSelected(random() % 4 != 0 ? 1 : 0);
    }
    std::vector<int> keyFigures, markedFigures;
    // The expected lists come from a plain walk over the rows. Each selected key adds an index and
    // repeats are kept, so three selected keys of the figure at place 4 give 4, 4, 4. A marked row
    // adds its figure once, and only if that figure is selected. Returning true goes on to the
    // next row.
    tree->ForEachVisibleRow([&](CTCItem& row) {
        if (!row.track)
            return true;
        const int index = scene->FindObject(tree->GetOwnerFigure(row));
        for (int k = 0; k < row.track->GetKeyCount(); ++k) {
            if (row.track->GetKey(k)->selected)
                keyFigures.push_back(index);
        }
        if (row.selected && tree->GetOwnerFigure(row)->IsSelected() &&
            std::find(markedFigures.begin(), markedFigures.end(), index) == markedFigures.end())
            markedFigures.push_back(index);
        return true;
    });
    std::vector<int> spanIndices;
    for (CGraph* figure : spanFigures)
        spanIndices.push_back(scene->FindObject(figure));
    // Make sure the random scene is rich enough: more than 60 mentions over 30 figures means that
    // repeats do occur, and the insertion at offset 3 below has the elements it needs.
    ASSERT_GT(keyFigures.size(), size_t(2 * kFigures));
    ASSERT_GT(spanIndices.size(), 3u);
    ASSERT_GT(markedFigures.size(), 3u);

    EXPECT_EQ(selection->GetKeyFigureIndices(), keyFigures);
    EXPECT_EQ(selection->GetSpanFigureIndices(), spanIndices);

    // The undo record of a long list with repeats and stale indices names
    // each figure once, at its first mention, as the short list does.
    std::vector<int> mentioned = keyFigures;
    // Valid places are 0 to 29, so -1, 30 and 37 name no figure and must leave no trace in the
    // record.
    mentioned.insert(mentioned.begin() + 3, {-1, kFigures, kFigures + 7});
    mentioned.push_back(kFigures);
    std::vector<int> once;
    for (int index : mentioned) {
        if (index >= 0 && index < kFigures &&
            std::find(once.begin(), once.end(), index) == once.end())
            once.push_back(index);
    }
    // The unnamed command ends with its statement, and TopRecord then reads what it recorded. The
    // scene is not edited between the two commands, so the records could differ only through their
    // index lists.
    CTimelineChangeCmd(*scene, once, false);
    const std::vector<uint8_t> shortRecord = TopRecord();
    CTimelineChangeCmd(*scene, mentioned, false);
    EXPECT_EQ(TopRecord(), shortRecord);

    // Keys added at a frame on the marked rows of selected figures: the
    // step's record holds just those figures, each once.
    std::sort(markedFigures.begin(), markedFigures.end());
    selection->AddKeysAtFrame(97);
    // Keep these bytes before the next command puts its own record on top. That one is made with
    // the new keys already in the rows.
    const std::vector<uint8_t> added = TopRecord();
    CTimelineChangeCmd(*scene, markedFigures, false);
    EXPECT_EQ(TopRecord(), added);
}

TEST_F(KeyFrameSelection, RubberBandSelectsTheLastFigureItMeetsAloneUnlessItIsTheCurrentOne) {
    // Figure i has a key at frame 10 i + 5; at scale 20 and scroll 40 a
    // frame is at its own x.
    struct Case {
        // The figures selected beforehand, the band's frames with the end left out, the expected
        // return value and the figures selected afterwards.
        std::vector<int> before;
        int firstFrame, endFrame;
        bool changed;
        std::vector<int> after;
    };
    // The band from 10 to 20 meets only the key at 15, which is figure 1's; with 1 and 3 selected
    // that is the current figure, so both stay and the result is false. The band from 10 to 50
    // meets figures 1 to 4 and leaves 4 alone selected. A band that meets no key changes nothing.
    const Case cases[] = {
        {{}, 20, 60, true, {5}},   {{1, 3}, 10, 20, false, {1, 3}}, {{1, 3}, 10, 50, true, {4}},
        {{3}, 30, 40, false, {3}}, {{5}, 10, 30, true, {2}},        {{2, 6}, 60, 80, true, {7}},
        {{}, 200, 300, false, {}},
    };
    constexpr int kFigures = 8;
    for (int i = 0; i < kFigures; ++i)
        AddFigure(0, 100, {10 * i + 5});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstFrame) + ".." + std::to_string(c.endFrame));
        // The figures are shared by all cases, so the key and figure selections are both reset
        // before each one.
        selection->DeselectAllKeys();
        scene->DeselectAll();
        for (int i : c.before)
            scene->GetObjectAt(i)->SetSelected(1);
        tree->Layout(9, 9);
        const RECT band{c.firstFrame, -(1 << 20), c.endFrame, 1 << 20};
        // The result tells about the figure selection, not the keys: the band from 30 to 40
        // returns false although it selects the key at 35.
        EXPECT_EQ(selection->RubberSelect(band, 40, 20), c.changed);
        std::vector<int> flags(kFigures, 0);
        for (int i : c.after)
            flags[size_t(i)] = 1;
        EXPECT_EQ(Selected(), flags);
        for (int i = 0; i < kFigures; ++i) {
            const int frame = 10 * i + 5;
            const bool inside = frame >= c.firstFrame && frame < c.endFrame;
            EXPECT_EQ(OpacityRow(*scene->GetObjectAt(i)).track->GetKey(0)->selected, inside ? 1 : 0)
                << i;
        }
    }
}

// Starting at the current frame 0, each selected figure begins 10 frames after the one before it.
// Lengths are kept and keys move along, so the span 5 to 40 with its key at 7 becomes 10 to 45
// with the key at 12.
TEST_F(KeyFrameSelection, AlignTimeFromTheCurrentFrame) {
    const int spans[][2] = {{0, 30}, {5, 40}, {10, 50}};
    for (const auto& s : spans)
        AddFigure(s[0], s[1], {s[0] + 2});
    const auto before = ProjectBytes();
    for (int i = 0; i < 3; ++i)
        scene->GetObjectAt(i)->SetSelected(1);
    scene->SetCurrentFrame(0, true);
    AlignSelectionTime(*scene, 10, AlignTimeStyle::CurrentTime);
    const std::vector<int> expected[] = {{0, 30}, {10, 45}, {20, 60}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Span(*scene->GetObjectAt(i)), expected[i]);
        EXPECT_EQ(OpacityKeys(*scene->GetObjectAt(i)), std::vector<int>{expected[i][0] + 2});
    }
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(ProjectBytes(), before);

    // Select the figures again so that the second alignment does not depend on the selection the
    // undo left behind.
    for (int i = 0; i < 3; ++i)
        scene->GetObjectAt(i)->SetSelected(1);
    AlignSelectionTime(*scene, 0, AlignTimeStyle::FirstObject);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scene->GetObjectAt(i)->GetStartFrame(), 0);
}

// The figures moved in time show their keys at the current frame at once.
TEST_F(KeyFrameSelection, AlignedFiguresShowTheirKeysAtTheCurrentFrame) {
    for (int i = 0; i < 2; ++i) {
        CGraph& figure = AddFigure(0, 100);
        CFloatKeyTrack& opacity = *figure.GetKeyTracks().GetOpacityTrack();
        // Record mode stores the figure's present opacity as a key, so the value is set before
        // each call: 0 for frame 0 and 1 for frame 40.
        figure.GetOpacity() = 0.0f;
        opacity.Apply(0, KeyMode::Record);
        figure.GetOpacity() = 1.0f;
        opacity.Apply(40, KeyMode::Record);
        figure.SetSelected(1);
    }
    scene->SetCurrentFrame(20, true);
    ASSERT_NEAR(scene->GetObjectAt(0)->GetOpacity(), 0.5f, 1e-5f);
    // Both now start at frame 20, the second 10 frames later.
    AlignSelectionTime(*scene, 10, AlignTimeStyle::CurrentTime);
    // The first figure's keys went from 0 and 40 to 20 and 60, so the current frame 20 is now its
    // first key. No frame change comes in between, so the alignment itself has to apply the keys.
    EXPECT_NEAR(scene->GetObjectAt(0)->GetOpacity(), 0.0f, 1e-5f);
    EXPECT_EQ(scene->GetObjectAt(1)->GetStartFrame(), 30);
    // The second figure's keys are now at 30 and 70, so frame 40 is a quarter of the way: 10 / 40
    // = 0.25.
    scene->SetCurrentFrame(40, true);
    EXPECT_NEAR(scene->GetObjectAt(1)->GetOpacity(), 0.25f, 1e-5f);

    EXPECT_EQ(Undo().Undo(), 1);
    // With the keys back at 0 and 40 the current frame 40 shows full opacity, so undo has to apply
    // the keys as well.
    EXPECT_NEAR(scene->GetObjectAt(0)->GetOpacity(), 1.0f, 1e-5f);
}

// The flag given to Load also governs Store. With true, in and out read as 0 and the saved 7 and 9
// survive the store, even though in was set to 1 meanwhile. With false, they are read and written
// like the rest.
TEST(KeyFramesSetup, StayOnlyNeverTouchesInAndOut) {
    CSystemSettings settings;
    SystemSettingsDefaults(settings);
    settings[SystemWord::EffectIn] = 7;
    settings[SystemWord::EffectOut] = 9;
    CKeyFramesSetup setup = CKeyFramesSetup::Load(settings, true);
    EXPECT_EQ(setup.in, 0);
    EXPECT_EQ(setup.out, 0);
    // This is more than the settings accept; Store writes kKeyFrameTimeMax in its place.
    setup.stay = 200000;
    setup.in = 1;
    setup.Store(settings);
    EXPECT_EQ(settings[SystemWord::EffectStay], kKeyFrameTimeMax);
    EXPECT_EQ(settings[SystemWord::EffectIn], 7);
    EXPECT_EQ(settings[SystemWord::EffectOut], 9);

    setup = CKeyFramesSetup::Load(settings, false);
    EXPECT_EQ(setup.in, 7);
    setup.out = 3;
    setup.Store(settings);
    EXPECT_EQ(settings[SystemWord::EffectOut], 3);
}
