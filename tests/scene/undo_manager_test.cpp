// The undo manager and the undo commands without a window: build a scene,
// perform, undo, redo, and compare the figures or the project bytes.
#include "effects/core/form_effect.h"
#include "figures/animation/motion_path_track.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/object_change_cmd.h"
#include "figures/kinds/text_object.h"
#include "record_bytes.h"
#include "scene/timeline_align.h"
#include "scene/undo_command.h"
#include "scene/undo_commands.h"
#include "undo_fixture.h"

#include <functional>
#include <random>

namespace {

// Makes a four-byte record whose bytes all hold fill, so that a popped record tells by its first
// byte which push it came from. The cast keeps the low eight bits: a fill above 255 would come
// back as a smaller number.
std::vector<uint8_t> Bytes(int32_t fill) {
    return std::vector<uint8_t>(4, uint8_t(fill));
}

// Takes the top record off the stack and returns its first byte, or -1 when there is nothing to
// pop. A byte is 0 to 255, so -1 cannot be mistaken for a record. The record must hold at least
// one byte; its role is dropped.
int PopFill(CUndoStack& stack) {
    std::vector<uint8_t> record;
    UndoPairRole role;
    if (!stack.Pop(record, role))
        return -1;
    return record[0];
}

} // namespace

// --- The stacks ------------------------------------------------------------

TEST(UndoStack, AFullStackDropsItsOldestRecord) {
    // The number given to a stack counts records, not steps: a pair takes two of the ten places.
    CUndoStack stack(10);
    for (int i = 1; i <= 11; ++i)
        stack.Push(Bytes(i), UndoPairRole::Single);
    EXPECT_EQ(stack.GetCount(), 10);
    // Eleven pushes into ten places cost record 1. The pops give 11 down to 2, newest first, and
    // the next one finds the stack empty.
    for (int i = 11; i >= 2; --i)
        EXPECT_EQ(PopFill(stack), i);
    EXPECT_EQ(PopFill(stack), -1);
    EXPECT_TRUE(stack.IsEmpty());
}

// Record 5 needs a place in a full stack of four, so record 1 goes. It is the first half of a
// pair, and its second half alone could not take an edit back, so record 2 goes with it: 5 - 2 = 3
// records stay, the whole pair 3 and 4 and the single 5.
TEST(UndoStack, DroppingTheFirstHalfOfAPairDropsItsPartner) {
    CUndoStack stack(4);
    stack.Push(Bytes(1), UndoPairRole::First);
    stack.Push(Bytes(2), UndoPairRole::Second);
    stack.Push(Bytes(3), UndoPairRole::First);
    stack.Push(Bytes(4), UndoPairRole::Second);
    stack.Push(Bytes(5), UndoPairRole::Single);
    EXPECT_EQ(stack.GetCount(), 3);
    EXPECT_EQ(PopFill(stack), 5);
    EXPECT_EQ(PopFill(stack), 4);
    EXPECT_EQ(PopFill(stack), 3);
    EXPECT_TRUE(stack.IsEmpty());
}

// --- The manager -----------------------------------------------------------

using UndoManager = UndoScene;

// The manager's stack holds two records for each level, enough for five pairs at level five. An
// order change is one complete record, not a pair, so the same ten places hold ten such steps, and
// the eleventh pushes out the first.
TEST_F(UndoManager, ElevenCompleteStepsAtLevelFiveLeaveTenUndoable) {
    // Adding figures straight to the scene records nothing, so the history starts empty.
    AddTags({0.1f, 0.2f});
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_FALSE(Undo().CanRedo());
    // Eleven swaps of the two figures, each recorded.
    for (int i = 0; i < 11; ++i) {
        // The figure at the back is another one in each pass, since the last swap moved the former
        // one to place 1. The record names the places 0 and 1, not the figure.
        CGraph* back = scene->GetObjectAt(0);
        scene->BringForward(back);
        CZOrderCmd(*scene, 0, 1, UndoZOrder::Forward);
    }
    EXPECT_TRUE(Undo().CanUndo());
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 10);
    int undone = 0;
    // Undo returns 1 for a step taken and 0 when there is none to take, which ends the loop.
    while (Undo().Undo() == 1)
        ++undone;
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(Undo().Undo(), 0);
    // Ten of eleven swaps taken back: one swap remains.
    EXPECT_EQ(Tags(), (std::vector<float>{0.2f, 0.1f}));
    // Undone records move to the redo stack; the dropped eleventh is on neither stack.
    EXPECT_EQ(Undo().GetRedoStack().GetCount(), 10);
}

TEST_F(UndoManager, ASnapshotPairMovesWholeAndRestoresBothStates) {
    AddTags({0.1f, 0.2f});
    // ProjectBytes also deselects everything, so selection has to be set again after a call
    // wherever a test needs it.
    const std::vector<uint8_t> before = ProjectBytes();
    // A figure change is recorded around the edit: a record with 0 as second argument holds the
    // state before, one with 1 the state after. Each record object sits in its own block, so it is
    // finished before the next line touches the figure.
    CGraph* figure = scene->GetObjectAt(1);
    { CObjectChangeCmd record(*figure, 0, 0); }
    figure->GetOpacity() = 0.7f;
    figure->GetTransform().position = CFPoint{30, 40};
    { CObjectChangeCmd record(*figure, 1, 0); }
    const std::vector<uint8_t> after = ProjectBytes();
    // Without this check the comparisons below would pass even if undo and redo did nothing.
    ASSERT_NE(before, after);
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 2);

    // One step moves both halves of the pair, so the counts go from 2 and 0 to 0 and 2, and never
    // stop at 1 and 1, where the figure would be left between two records.
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 0);
    EXPECT_EQ(Undo().GetRedoStack().GetCount(), 2);
    EXPECT_EQ(ProjectBytes(), before);

    EXPECT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 2);
    EXPECT_EQ(Undo().GetRedoStack().GetCount(), 0);
    EXPECT_EQ(ProjectBytes(), after);
}

// An edit still open when a step is asked for (its after-record to come)
// is closed first, once, and the step then takes back the whole edit.
TEST_F(UndoManager, AnOpenEditIsClosedBeforeAStep) {
    AddTags({0.1f, 0.2f});
    const std::vector<uint8_t> before = ProjectBytes();
    // The closer below keeps this pointer, so the figure must still be in the scene when the
    // closer runs. It runs before the step puts any older state back.
    CGraph* figure = scene->GetObjectAt(1);
    { CObjectChangeCmd record(*figure, 0, 0); }
    figure->GetOpacity() = 0.7f;
    int closed = 0;
    // The closer itself makes a record, and making a record also closes an open edit. That closed
    // ends at 1 shows the manager does not call the closer again from inside it.
    Undo().SetPendingEditCloser([this, figure, &closed] {
        ++closed;
        CObjectChangeCmd record(*figure, 1, 0);
    });
    // Taken while the edit is still open: the bytes are those the closer's record will store, so
    // the redo below can be compared with them.
    const std::vector<uint8_t> after = ProjectBytes();

    // The closer's after-record completes the pair, and the step then takes back that pair.
    // Without it the before-record would stand alone on the stack.
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(closed, 1) << "closed once";
    EXPECT_EQ(ProjectBytes(), after);

    // A closer forgotten does not run.
    Undo().SetPendingEditCloser([&closed] { ++closed; });
    // Setting nullptr takes the closer off without running it, for an edit that was ended some
    // other way. The undo that follows has the redone pair to work on, so it returns 1 and closed
    // stays 1.
    Undo().SetPendingEditCloser(nullptr);
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(closed, 1);
}

// The record of another edit, and clearing the stacks, close the open edit
// first: its after-record lands before the new record, never after it.
TEST_F(UndoManager, AnotherRecordOrAClearClosesTheOpenEditFirst) {
    AddTags({0.1f, 0.2f});
    CGraph* first = scene->GetObjectAt(0);
    CGraph* second = scene->GetObjectAt(1);
    { CObjectChangeCmd record(*first, 0, 0); }
    first->GetOpacity() = 0.3f;
    // The first edit has its before-record only. Its after-record is left to the closer, which the
    // before-record of the second edit sets off.
    Undo().SetPendingEditCloser([first] { CObjectChangeCmd record(*first, 1, 0); });
    // The first figure is changed and the second not yet: the state that undoing the second edit
    // alone must give.
    const std::vector<uint8_t> firstChanged = ProjectBytes();
    { CObjectChangeCmd record(*second, 0, 0); }
    second->GetOpacity() = 0.9f;
    { CObjectChangeCmd record(*second, 1, 0); }
    // The stack holds, from the bottom, first before, first after, second before, second after.
    // Had the closer run late, the first edit's after-record would stand inside the second pair
    // and split both.
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 4);
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(ProjectBytes(), firstChanged) << "the second edit went back alone";

    int closed = 0;
    Undo().SetPendingEditCloser([&closed] { ++closed; });
    // Clearing runs the closer once and forgets it, so the undo on the empty history below finds
    // none to run.
    Undo().ClearAll();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(closed, 1);
}

// Only a before-record begins a new edit, so it drops the redo stack. An after-record belongs to
// an edit already begun and leaves the redo stack alone.
TEST_F(UndoManager, RecordingKeepsOrDropsTheRedoStackAsAsked) {
    AddTags({0.1f, 0.2f});
    CGraph* figure = scene->GetObjectAt(0);
    { CObjectChangeCmd record(*figure, 0, 0); }
    { CObjectChangeCmd record(*figure, 1, 0); }
    // The pair holds two equal states, yet it counts as a step: the manager does not compare them.
    ASSERT_EQ(Undo().Undo(), 1);
    // The records below fetch the figure from the scene again, since an undone figure change may
    // have put another object in the place of the one figure points to.
    ASSERT_TRUE(Undo().CanRedo());
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 1, 0); }
    EXPECT_TRUE(Undo().CanRedo()) << "asked to keep the redo stack";
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 0, 0); }
    EXPECT_FALSE(Undo().CanRedo());
}

// A command that records itself whole is a new edit: a redo record made
// against the figure list before it would land on another figure.
TEST_F(UndoManager, AnEditAfterAnUndoLeavesNothingToRedo) {
    // Three edits that need no before-record. The first really removes a figure; the other two
    // only write their record and leave the figures where they are, which is enough to test what
    // recording does to the redo stack.
    const std::function<void()> edits[] = {
        [this] {
            // This takes away the figure that the waiting redo record names. Figure 2 then moves
            // down to place 1, where that record would change it instead.
            scene->SelectOnly(*scene->GetObjectAt(1));
            scene->RemoveSelectedObjects();
        },
        [this] { CZOrderCmd(*scene, 1, 2, UndoZOrder::Forward); },
        [this] { CObjectListCmd(*scene, *scene->GetObjectAt(2)); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        // The trace adds the index of the edit to a failure message, as the edits have no names.
        SCOPED_TRACE(i);
        scene->ClearProject();
        Undo().ClearAll();
        AddTags({0.1f, 0.2f, 0.3f});
        { CObjectChangeCmd record(*scene->GetObjectAt(1), 0, 0); }
        scene->GetObjectAt(1)->GetOpacity() = 0.9f;
        { CObjectChangeCmd record(*scene->GetObjectAt(1), 1, 0); }
        // Leaves a pair for figure 1 on the redo stack, which the edit below must drop.
        ASSERT_EQ(Undo().Undo(), 1);
        edits[i]();
        // Taken after the edit, so that a redo which changed anything would show, whichever figure
        // it landed on.
        const std::vector<uint8_t> edited = ProjectBytes();
        EXPECT_FALSE(Undo().CanRedo());
        EXPECT_EQ(Undo().Redo(), 0);
        EXPECT_EQ(ProjectBytes(), edited);
    }
}

TEST_F(UndoManager, ClearingEmptiesBothStacksAndSavingClears) {
    AddTags({0.1f, 0.2f});
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 0, 0); }
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 1, 0); }
    { CObjectChangeCmd record(*scene->GetObjectAt(1), 0, 0); }
    { CObjectChangeCmd record(*scene->GetObjectAt(1), 1, 0); }
    // One of the two edits is undone, so each stack holds a pair and the clearing has something to
    // empty in both.
    ASSERT_EQ(Undo().Undo(), 1);
    Undo().ClearAll();
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_FALSE(Undo().CanRedo());
    EXPECT_EQ(Undo().Undo(), 0);

    { CObjectChangeCmd record(*scene->GetObjectAt(0), 0, 0); }
    // The record made just above is the only one in the history, so CanUndo is false afterwards
    // only if saving cleared it.
    ASSERT_TRUE(scene->SaveFile(home.Path() + "/saved.qrv"));
    EXPECT_FALSE(Undo().CanUndo());
}

// A refused step cannot run later either, nor can the steps made before
// it: they go, and Undo is no longer offered for nothing.
TEST_F(UndoManager, ARecordNamingAMissingFigureIsRefusedWithTheOlderSteps) {
    AddTags({0.1f, 0.2f, 0.3f});
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 0, 0); }
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 1, 0); }
    { CObjectChangeCmd record(*scene->GetObjectAt(2), 0, 0); }
    { CObjectChangeCmd record(*scene->GetObjectAt(2), 1, 0); }
    // Removes the figure behind the history's back: RemoveObjectAt makes no record, so the newest
    // pair names place 2 in a list that now ends at place 1.
    scene->RemoveObjectAt(2);
    const std::vector<uint8_t> before = ProjectBytes();
    // The refused step returns 0, like an empty history, and must leave the project bytes alone.
    EXPECT_EQ(Undo().Undo(), 0);
    EXPECT_EQ(ProjectBytes(), before);
    // The step for figure 0 could still find its figure, but it was made before the refused one
    // and goes too. Nothing is moved to the redo stack either.
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_FALSE(Undo().CanRedo());
    EXPECT_EQ(Undo().Undo(), 0);
    // A new edit is undone as usual.
    CZOrderCmd(*scene, 0, 1, UndoZOrder::Forward);
    EXPECT_TRUE(Undo().CanUndo());
}

// A record of a type the manager cannot make a command for is not the same as a refused one: it
// counts as a step, passes to the redo stack and changes nothing, so the steps below it stay
// within reach.
TEST_F(UndoManager, ARecordOfAnUnknownTypeMovesWithoutRunning) {
    AddTags({0.1f});
    // A complete command whose record is then given an id nothing uses: the
    // manager only sees bytes, so the record is swapped in through a stack.
    CZOrderCmd(*scene, 0, 0, UndoZOrder::Forward);
    std::vector<uint8_t> unknown;
    // A record begins with its type number written twice; here both agree, so only the type itself
    // is unknown.
    AppendInt32(unknown, 5);
    AppendInt32(unknown, 5);
    // The manager hands out its stack as const. The cast lets the test put its own bytes in the
    // place of the record just made.
    CUndoStack& stack = const_cast<CUndoStack&>(Undo().GetUndoStack());
    std::vector<uint8_t> dropped;
    UndoPairRole role;
    ASSERT_TRUE(stack.Pop(dropped, role));
    stack.Push(unknown, UndoPairRole::Single);
    EXPECT_EQ(Undo().Undo(), 1);
    EXPECT_TRUE(Undo().CanRedo());
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f}));
}

// --- Worked cases of the commands ------------------------------------------

TEST_F(UndoManager, DeletingFiguresOneAndThreeOfFiveRedoesAndUndoesInPlace) {
    AddTags({0.1f, 0.2f, 0.3f, 0.4f, 0.5f});
    scene->GetObjectAt(1)->SetSelected(1);
    scene->GetObjectAt(3)->SetSelected(1);
    scene->RemoveSelectedObjects();
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.3f, 0.5f}));
    // Another selection is made before the undo, so that the check below shows the undo setting
    // the selection itself: the two figures it brings back are selected and figure 0 no longer is.
    scene->GetObjectAt(0)->SetSelected(1);

    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 0, 1, 0}));

    // Redo removes the figures by their recorded places, 1 and 3 in the full list, and not by what
    // is selected.
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.3f, 0.5f}));
}

// The third argument of a figure change is the number of frames the edit appends. Undo takes that
// many off the frame count and redo puts them on again.
TEST_F(UndoManager, UndoingAppendedFramesKeepsTheCurrentFrameInside) {
    AddTags({0.1f});
    scene->SetFrameRange(0, 100);
    CGraph* figure = scene->GetObjectAt(0);
    // The editing code knows beforehand how many frames its change appends.
    { CObjectChangeCmd record(*figure, 0, 10); }
    scene->SetFrameRange(0, 110);
    // Frame 105 exists only while the ten frames are there. With 110 - 10 = 100 frames the last
    // one is 99, so the undo has to move the current frame there.
    scene->SetCurrentFrame(105, false);
    { CObjectChangeCmd record(*figure, 1, 10); }

    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(scene->GetFrameCount(), 100);
    EXPECT_EQ(scene->GetCurrentFrame(), 99);
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(scene->GetFrameCount(), 110);
}

namespace {

// Every figure of the scene moves from its own place at frame 0 to x at
// frame, each to its own height.
void MoveEveryFigureBy(CSceneManager& scene, int frame, float x) {
    for (int i = 0; i < scene.GetObjectCount(); ++i) {
        CGraph& figure = *scene.GetObjectAt(i);
        figure.GetTransform().position = CFPoint{float(10 + 40 * i), 20};
        figure.ApplyKeys(0, KeyMode::Record);
        figure.GetTransform().position = CFPoint{x, float(150 + 30 * i)};
        figure.ApplyKeys(frame, KeyMode::Record);
    }
}

} // namespace

// Taking appended frames back moves the current frame when it stood past the
// new end; the figures then show that frame, as after any move, and not the
// values of the frame left or of the moment the change was recorded.
TEST_F(UndoManager, UndoingAppendedFramesShowsTheFiguresAtTheNewCurrentFrame) {
    // The span reaches to 150 because a figure takes a key only at a frame it lives at: with
    // TaggedStar's usual end of 100, the key at 120 below would not be taken.
    for (float tag : {0.1f, 0.2f})
        scene->AddObject(TaggedStar(tag, 0, 150));
    scene->SetFrameRange(0, 100);
    MoveEveryFigureBy(*scene, 120, 300);
    // The change is recorded at frame 0 and undone at frame 140, so neither state can pass for
    // frame 99, which lies between the keys at 0 and 120.
    scene->SetCurrentFrame(0, true);
    CGraph* figure = scene->GetObjectAt(0);
    { CObjectChangeCmd record(*figure, 0, 50); }
    scene->SetFrameRange(0, 150);
    { CObjectChangeCmd record(*figure, 1, 50); }
    scene->SetCurrentFrame(140, true);

    ASSERT_EQ(Undo().Undo(), 1);
    // 150 - 50 = 100 frames are left, so the current frame goes from 140 to the new last frame,
    // 99.
    ASSERT_EQ(scene->GetCurrentFrame(), 99);
    const std::vector<uint8_t> shown = ProjectBytes();
    // Moving to the frame the scene is already at evaluates the keys once more. The bytes stay the
    // same only if the undo had done this itself, for both figures.
    scene->SetCurrentFrame(99, true);
    EXPECT_EQ(ProjectBytes(), shown) << "the figures stand as frame 99 puts them";
}

// A figure change made at one frame and undone or redone at another: the
// figure put back stands as the shown frame puts it, like the figures
// around it, and not as it stood where the change was made.
TEST_F(UndoManager, AFigureChangeUndoneElsewhereShowsTheFigureAtTheShownFrame) {
    AddTags({0.1f, 0.2f});
    MoveEveryFigureBy(*scene, 60, 200);
    scene->SetCurrentFrame(0, true);
    CGraph* figure = scene->GetObjectAt(1);
    { CObjectChangeCmd record(*figure, 0, 0); }
    // The edit turns the figure at frame 40 while frame 0 is shown: the key at 40 holds 90
    // degrees, and the angle is then set back to 0, as frame 0 has it. The records thus hold a
    // figure standing as at frame 0.
    figure->GetTransform().angle = 90;
    figure->ApplyKeys(40, KeyMode::Record);
    figure->GetTransform().angle = 0;
    { CObjectChangeCmd record(*figure, 1, 0); }

    for (const char* step : {"undo", "redo"}) {
        // Frame 30 lies between the position keys at 0 and 60 and, once the edit is redone, before
        // the turn at 40. A figure left as it was recorded would stand at its frame 0 place here.
        scene->SetCurrentFrame(30, true);
        // The first letter of the step's name chooses undo or redo, so one body checks both
        // directions and the failure message names the one that failed.
        ASSERT_EQ(step[0] == 'u' ? Undo().Undo() : Undo().Redo(), 1) << step;
        const std::vector<uint8_t> shown = ProjectBytes();
        scene->SetCurrentFrame(30, true);
        EXPECT_EQ(ProjectBytes(), shown) << step << ": the figure stands as frame 30 puts it";
    }
}

TEST_F(UndoManager, AChangeThatAppendedNoFramesNeverChangesTheFrameCount) {
    AddTags({0.1f});
    scene->SetFrameRange(0, 7);
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 0, 0); }
    { CObjectChangeCmd record(*scene->GetObjectAt(0), 1, 0); }
    // The count was 7 when the change was recorded. Undo subtracts the frames appended, here 0,
    // and does not put an old count back, so the 9 set since then stays.
    scene->SetFrameRange(0, 9);
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(scene->GetFrameCount(), 9);
}

TEST_F(UndoManager, AnAddedFigureGoesOnUndoAndComesBackAtItsPlace) {
    AddTags({0.1f, 0.2f});
    scene->InsertObject(TaggedStar(0.5f), 1);
    // The added figure is recorded after it is in the scene, because the record stores its place:
    // redo has to put it back at 1, between the others, and not at the end of the list.
    CObjectListCmd(*scene, *scene->GetObjectAt(1));
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f}));
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.5f, 0.2f}));
}

// The list runs from back to front: place 0 is the back and the last place the front. Each case
// gives the order after its operation.
TEST_F(UndoManager, ZOrderMovesReplayByOperation) {
    struct Case {
        UndoZOrder operation;
        int from;
        std::vector<float> moved;
    };
    const Case cases[] = {
        {UndoZOrder::Forward, 0, {0.2f, 0.1f, 0.3f}},
        {UndoZOrder::Backward, 2, {0.1f, 0.3f, 0.2f}},
        {UndoZOrder::ToFront, 0, {0.2f, 0.3f, 0.1f}},
        {UndoZOrder::ToBack, 2, {0.3f, 0.1f, 0.2f}},
    };
    for (const Case& c : cases) {
        scene->ClearProject();
        Undo().ClearAll();
        AddTags({0.1f, 0.2f, 0.3f});
        CGraph* figure = scene->GetObjectAt(c.from);
        switch (c.operation) {
        case UndoZOrder::Forward:
            scene->BringForward(figure);
            break;
        case UndoZOrder::Backward:
            scene->SendBackward(figure);
            break;
        case UndoZOrder::ToFront:
            scene->BringToFront(figure);
            break;
        case UndoZOrder::ToBack:
            scene->SendToBack(figure);
            break;
        }
        // Recorded after the move, so FindObject gives the place the figure ended at. ToFront from
        // place 0 of three records 0 and 2; undoing it has to bring the figure from 2 back to 0,
        // and not just one place down.
        CZOrderCmd(*scene, c.from, scene->FindObject(figure), c.operation);
        ASSERT_EQ(Tags(), c.moved) << int(c.operation);
        ASSERT_EQ(Undo().Undo(), 1);
        EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f})) << int(c.operation);
        ASSERT_EQ(Undo().Redo(), 1);
        EXPECT_EQ(Tags(), c.moved) << int(c.operation);
    }
}

// The order commands record a move only: a figure already at the end it
// is sent to leaves the history as it was.
TEST_F(UndoManager, OrderCommandsRecordOnlyAMoveAndUndoItExactly) {
    struct Case {
        UndoZOrder operation;
        int from;
        std::vector<float> moved; // empty: nothing moves
    };
    // Each operation comes twice: once from a place where it moves the figure, and once from the
    // end it leads to, where it cannot.
    const Case cases[] = {
        {UndoZOrder::Forward, 0, {0.2f, 0.1f, 0.3f}},  {UndoZOrder::Forward, 2, {}},
        {UndoZOrder::Backward, 2, {0.1f, 0.3f, 0.2f}}, {UndoZOrder::Backward, 0, {}},
        {UndoZOrder::ToFront, 0, {0.2f, 0.3f, 0.1f}},  {UndoZOrder::ToFront, 2, {}},
        {UndoZOrder::ToBack, 2, {0.3f, 0.1f, 0.2f}},   {UndoZOrder::ToBack, 0, {}},
    };
    const std::vector<float> start{0.1f, 0.2f, 0.3f};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.operation) << " from " << c.from);
        scene->ClearProject();
        Undo().ClearAll();
        AddTags({0.1f, 0.2f, 0.3f});
        // An older step that names the figure by its place.
        { CObjectChangeCmd record(*scene->GetObjectAt(c.from), 0, 0); }
        scene->GetObjectAt(c.from)->GetTransform().position = CFPoint{50, 60};
        { CObjectChangeCmd record(*scene->GetObjectAt(c.from), 1, 0); }
        // The state between the two steps: the figure is already moved on the canvas and the order
        // not yet changed.
        const std::vector<uint8_t> changed = ProjectBytes();

        const bool moves = !c.moved.empty();
        // MoveInZOrder does the move and makes its record, and returns whether there was a move.
        EXPECT_EQ(MoveInZOrder(*scene, scene->GetObjectAt(c.from), c.operation), moves);
        EXPECT_EQ(Tags(), moves ? c.moved : start);
        // The position change is two records. A move adds one complete record; without a move the
        // count stays 2, so no empty step is offered to the user.
        EXPECT_EQ(Undo().GetUndoStack().GetCount(), moves ? 3 : 2);
        if (moves) {
            ASSERT_EQ(Undo().Undo(), 1);
            EXPECT_EQ(ProjectBytes(), changed);
            ASSERT_EQ(Undo().Redo(), 1);
            EXPECT_EQ(Tags(), c.moved);
            // Takes the order back a second time, after the redo, so that the older step is on top
            // again and its place number fits the list.
            ASSERT_EQ(Undo().Undo(), 1);
        }
        // The older step finds its own figure again.
        ASSERT_EQ(Undo().Undo(), 1);
        EXPECT_EQ(Tags(), start);
        // All three figures are looked at: had the older step landed on a neighbour, the moved
        // figure would still stand at x = 50.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(scene->GetObjectAt(i)->GetTransform().position.x, 0.0f) << i;
    }
}

// However many figures an alignment moves, it is one step, so that five
// levels take back an alignment of six.
TEST_F(UndoManager, AnAlignmentOfSixFiguresIsOneStep) {
    AddTags({0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f});
    // Each figure gets a place of its own, so that an alignment has something to move, and a key
    // for it at the current frame, so that evaluating the figure gives the same place again.
    for (int i = 0; i < scene->GetObjectCount(); ++i) {
        CGraph& figure = *scene->GetObjectAt(i);
        figure.GetTransform().position = CFPoint{float(30 + 17 * i), float(20 + 9 * i)};
        figure.ApplyKeys(scene->GetCurrentFrame(), KeyMode::Record);
        figure.SetSelected(1);
    }
    const std::vector<uint8_t> before = ProjectBytes();
    // ProjectBytes above deselected the figures, and the alignment works on the selection.
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        scene->GetObjectAt(i)->SetSelected(1);
    scene->AlignSelection(0);
    const std::vector<uint8_t> aligned = ProjectBytes();
    ASSERT_NE(aligned, before);
    // One pair covers all six figures. A pair for each would be 12 records, more than the ten that
    // level five keeps, and one undo would move a single figure.
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 2);

    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_FALSE(Undo().CanUndo());
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(ProjectBytes(), aligned);
}

// A move between two keys adds a key where it was made; undoing it takes
// that key away again, so the animation before and after the frame is as
// it was, whatever frame the undo is made at.
TEST_F(UndoManager, AMoveBetweenKeysUndoesToTheSameAnimation) {
    AddTags({0.1f, 0.2f});
    MoveEveryFigureBy(*scene, 60, 200);
    struct Case {
        const char* name;
        int undoFrame; // the frame the undo and redo are made at
    };
    for (const Case& c : {Case{"undone where it was made", 30}, Case{"undone elsewhere", 45}}) {
        // Frame 30 is between the keys at 0 and 60, so the alignment has to add keys there. Every
        // comparison below comes back to this frame, as the stream also holds where the figures
        // stand.
        scene->SetCurrentFrame(30, true);
        scene->DeselectAll();
        const std::vector<uint8_t> before = ProjectBytes();
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            scene->GetObjectAt(i)->SetSelected(1);
        scene->AlignSelection(2);
        const std::vector<uint8_t> aligned = ProjectBytes();
        ASSERT_NE(aligned, before) << c.name;
        // In the second case the step runs at frame 45, while the key it takes away is at 30. An
        // undo that worked at the frame shown would leave the key at 30 or touch the wrong frame.
        scene->SetCurrentFrame(c.undoFrame, true);
        ASSERT_EQ(Undo().Undo(), 1) << c.name;
        scene->SetCurrentFrame(30, true);
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            scene->GetObjectAt(i)->SetSelected(0);
        EXPECT_EQ(ProjectBytes(), before) << c.name;
        scene->SetCurrentFrame(c.undoFrame, true);
        ASSERT_EQ(Undo().Redo(), 1) << c.name;
        scene->SetCurrentFrame(30, true);
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            scene->GetObjectAt(i)->SetSelected(1);
        EXPECT_EQ(ProjectBytes(), aligned) << c.name;
        // Leaves the figures as the case found them, so the next case starts from the same
        // animation. Clearing then drops the pair waiting on the redo stack.
        ASSERT_EQ(Undo().Undo(), 1) << c.name;
        Undo().ClearAll();
    }
}

// Each of align, align time, group and ungroup changes the project, so marks it
// modified, as a drag does.
TEST_F(UndoManager, AlignsGroupAndUngroupMarkTheProjectModified) {
    const std::function<void()> nothing = [] {};
    // prepare brings the scene into the state the command needs and run is the command itself;
    // only ungrouping needs something prepared.
    const struct {
        const char* name;
        std::function<void()> prepare, run;
    } cases[] = {
        {"align left", nothing, [this] { scene->AlignSelection(0); }},
        {"align centre", nothing, [this] { scene->AlignSelection(4); }},
        {"align time", nothing,
         [this] { AlignSelectionTime(*scene, 10, AlignTimeStyle::FirstObject); }},
        {"group", nothing, [this] { scene->GroupSelection(); }},
        {"ungroup", [this] { scene->GroupSelection(); }, [this] { scene->UngroupCurrentObject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ClearProject();
        AddTags({0.1f, 0.2f});
        for (int i = 0; i < scene->GetObjectCount(); ++i) {
            CGraph& figure = *scene->GetObjectAt(i);
            figure.GetTransform().position = CFPoint{float(30 + 40 * i), float(20 + 25 * i)};
            figure.ApplyKeys(scene->GetCurrentFrame(), KeyMode::Record);
            figure.SetSelected(1);
        }
        // Grouped, the figures are one selected Compound.
        c.prepare();
        // Set back after the preparation, since grouping marks the project too and would hide an
        // ungrouping that does not.
        scene->SetModified(0);
        const std::vector<uint8_t> before = ProjectBytes();
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            scene->GetObjectAt(i)->SetSelected(1);
        c.run();
        // Makes sure the command did something in this scene, so that the mark tested next stands
        // for a real change.
        ASSERT_NE(ProjectBytes(), before);
        EXPECT_TRUE(scene->IsModified());
    }
}

TEST_F(UndoManager, GroupAndUngroupReplayThroughTheScenesGrouping) {
    AddTags({0.1f, 0.2f, 0.3f});
    // Figures 1 and 2 become one group at place 1, so a grouped scene has two figures, the second
    // of type Compound.
    const auto groupAtOne = [this] {
        return scene->GetObjectCount() == 2 && scene->GetObjectAt(1)->GetTypeName() == "Compound";
    };
    scene->GetObjectAt(1)->SetSelected(1);
    scene->GetObjectAt(2)->SetSelected(1);
    scene->GroupSelection();
    ASSERT_TRUE(groupAtOne());

    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_TRUE(groupAtOne());

    // The history now holds the grouping, and the ungrouping is recorded on top of it as a second
    // step.
    scene->SelectOnly(*scene->GetObjectAt(1));
    scene->UngroupCurrentObject();
    ASSERT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_TRUE(groupAtOne());
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(Tags(), (std::vector<float>{0.1f, 0.2f, 0.3f}));

    // Without these operations the manager has nobody to do a grouping for it. The two steps left
    // on the undo stack then part ways: the ungrouping needs no operations to be undone, the
    // grouping does.
    Undo().SetGroupOperations(nullptr);
    // Undoing the ungrouping puts the group back from its own copy; undoing
    // the grouping replays through the scene's grouping.
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_TRUE(groupAtOne());
    EXPECT_EQ(Undo().Undo(), 0) << "without the scene's grouping nothing is replayed";
}

TEST_F(UndoManager, AlignUndoRestoresTransformsAsKeysAtTheCurrentFrame) {
    AddTags({0.1f, 0.2f});
    // Frame 20 is where the undo has to write its keys; it differs from frame 0, so a key put at
    // the wrong frame shows up.
    scene->SetCurrentFrame(20, false);
    CAlignCmd(*scene, {0, 1}, false);
    // The transforms are changed without recording keys, so any key found at frame 20 later comes
    // from the undo.
    scene->GetObjectAt(0)->GetTransform().position = CFPoint{50, 60};
    scene->GetObjectAt(1)->GetTransform().angle = 45;
    CAlignCmd(*scene, {0, 1}, true);
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTransform().position.x, 0.0f);
    EXPECT_EQ(scene->GetObjectAt(1)->GetTransform().angle, 0.0f);
    // The restored transform is a key at frame 20: a move away and back
    // to the frame gives it again.
    scene->GetObjectAt(0)->GetTransform().position = CFPoint{9, 9};
    // Evaluating overwrites the attributes with what the keys give at frame 20. The x of 9 becomes
    // 0 only if the undo left a key there.
    scene->GetObjectAt(0)->ApplyKeys(20, KeyMode::Evaluate);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTransform().position.x, 0.0f);
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTransform().position.x, 50.0f);
}

TEST_F(UndoManager, TimelineSpansComeBackExactly) {
    AddTags({0.1f});
    CGraph* figure = scene->GetObjectAt(0);
    figure->SetSpan(5, 15);
    CTimelineChangeCmd(*scene, {0}, false);
    // Keys and span move by the same 25 frames, 5 to 30 and 15 to 40, as when a bar is dragged
    // along the timeline.
    figure->GetKeyTracks().ShiftKeys(25);
    figure->SetSpan(30, 40);
    CTimelineChangeCmd(*scene, {0}, true);
    ASSERT_EQ(Undo().Undo(), 1);
    // The same pointer is used after undo and redo: this command changes the tracks and span of
    // the figure in place and does not put another object into the scene.
    EXPECT_EQ(figure->GetStartFrame(), 5);
    EXPECT_EQ(figure->GetEndFrame(), 15);
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(figure->GetStartFrame(), 30);
    EXPECT_EQ(figure->GetEndFrame(), 40);
}

// The motion path drawn on the canvas is the position keys: undoing and
// redoing a key edit, of one figure or on the timeline, brings it along.
TEST_F(UndoManager, KeyEditsTakeTheMotionPathAlongThroughUndoAndRedo) {
    // Lists the anchor points of a path, in node order, as pairs that can be compared and printed
    // on failure.
    const auto anchors = [](const CBezierPath& path) {
        CBezierNodeArray nodes;
        path.GetRelativeNodes(nodes);
        std::vector<std::pair<float, float>> points;
        for (const CBezierNode& node : nodes)
            points.emplace_back(node.anchor.x, node.anchor.y);
        return points;
    };
    using Points = std::vector<std::pair<float, float>>;
    struct Case {
        const char* name;
        std::function<void(bool after)> record;
    };
    // Both commands store the key tracks, one for a single figure and one for a list of them. The
    // lambdas read scene when they run, so they work on the scene MakeScene has just made.
    const Case cases[] = {
        {"key tracks", [&](bool after) { CKeyTrackChangeCmd(*scene, 0, after); }},
        {"timeline", [&](bool after) { CTimelineChangeCmd(*scene, {0}, after); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScene(5);
        AddTags({0.5f});
        CGraph& figure = *scene->GetObjectAt(0);
        // The path runs through the pivot point: an anchor is the key's position plus (5, 5). The
        // key at frame 40 has the position (40, 20), which gives the anchor (45, 25).
        figure.GetTransform().pivot = CFPoint{5, 5};
        for (int frame : {0, 40, 80}) {
            figure.GetTransform().position = CFPoint{float(frame), float(frame) / 2};
            figure.ApplyKeys(frame, KeyMode::Record);
        }
        scene->SetCurrentFrame(60, true);
        // The path is held by reference through the edit, the undo and the redo, so the figure
        // must go on using this object and refill it from the keys.
        const CBezierPath& path = *figure.GetMotionPath();
        const Points all{{5, 5}, {45, 25}, {85, 45}};
        ASSERT_EQ(anchors(path), all);

        c.record(false);
        CMotionPathTrack& track = *figure.GetKeyTracks().GetPositionTrack();
        // Keys count from 0 in frame order: key 1 is the one at frame 40, so the path keeps its
        // first and last anchors.
        track.GetKey(1)->selected = 1;
        track.RemoveSelectedKeys();
        c.record(true);
        const Points without{{5, 5}, {85, 45}};
        ASSERT_EQ(anchors(path), without);

        ASSERT_EQ(Undo().Undo(), 1);
        EXPECT_EQ(anchors(path), all);
        ASSERT_EQ(Undo().Redo(), 1);
        EXPECT_EQ(anchors(path), without);
    }
}

TEST_F(UndoManager, SetupChangesComeBack) {
    CSetupChangeCmd(*scene, false);
    scene->SetCanvasSize(POINT{640, 480});
    CSetupChangeCmd(*scene, true);
    ASSERT_EQ(Undo().Undo(), 1);
    // 256 by 256 is the canvas of a new scene, which the before-record stored.
    EXPECT_EQ(scene->GetCanvasSize(), (POINT{256, 256}));
    ASSERT_EQ(Undo().Redo(), 1);
    EXPECT_EQ(scene->GetCanvasSize(), (POINT{640, 480}));
}

TEST_F(UndoManager, FigureTextConversionIsOneUndoStep) {
    auto text = std::make_unique<CTextObject>();
    // The scene takes the text object over; this pointer only names it for the conversion and is
    // not used afterwards, as another figure then stands in its place.
    CTextObject* live = text.get();
    scene->AddObject(std::move(text));
    const std::vector<uint8_t> before = ProjectBytes();
    ASSERT_NE(ConvertTextToFigureText(*live), nullptr);
    ASSERT_EQ(scene->GetObjectAt(0)->GetTypeName(), "Figure Text");
    ASSERT_EQ(Undo().Undo(), 1);
    EXPECT_EQ(scene->GetObjectAt(0)->GetTypeName(), "Text");
    // The bytes show that the text came back with its attributes, and that one step was enough for
    // both the removal and the addition.
    EXPECT_EQ(ProjectBytes(), before);
}

// --- Record layouts --------------------------------------------------------

namespace {

// The given values as the record's integers, four bytes each, in order.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> bytes;
    for (int32_t v : values)
        AppendInt32(bytes, v);
    return bytes;
}

void Append(std::vector<uint8_t>& bytes, const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
}

// The layout in which a record holds a whole figure: its type name as a short string, then its
// stored bytes. The name comes first because a reader has to make an object of that type before it
// can load the rest.
std::vector<uint8_t> Snapshot(CGraph& figure) {
    std::vector<uint8_t> bytes;
    AppendShortString(bytes, figure.GetTypeName());
    Append(bytes, StoreToBytes(figure));
    return bytes;
}

} // namespace

// Builds the expected bytes by hand and compares them with what the commands write. Each record
// begins with its type number twice; the fields follow without names or separators, so a changed
// order or width would misread everything after it.
TEST_F(UndoManager, RecordsHoldTheirFieldsInTheirLayouts) {
    AddTags({0.1f, 0.2f, 0.3f});
    CGraph& first = *scene->GetObjectAt(0);
    CGraph& last = *scene->GetObjectAt(2);
    first.GetTransform().position = CFPoint{1.5f, -2};
    first.GetTransform().angle = 30;

    // Type 1, an added figure: its snapshot, then its place, 2.
    std::vector<uint8_t> added = Ints({1, 1});
    Append(added, Snapshot(last));
    Append(added, Ints({2}));

    // Type 10, a figure change: the snapshot, the figure's place, 0, and the number of frames
    // appended, 12.
    std::vector<uint8_t> changed = Ints({10, 10});
    Append(changed, Snapshot(first));
    Append(changed, Ints({0, 12}));

    // Type 6, deleted figures: a count, then for each figure its place and snapshot. The command
    // is given the places 2, 0, 2 and must write 0 and 2: sorted upwards and without the repeat,
    // so that putting them back in order gives each its old place.
    std::vector<uint8_t> deleted = Ints({6, 6, 2, 0});
    Append(deleted, Snapshot(first));
    Append(deleted, Ints({2}));
    Append(deleted, Snapshot(last));

    // The group's snapshot follows the child indices.
    std::vector<uint8_t> ungrouped = Ints({15, 15, 1, 2, 1, 2});
    Append(ungrouped, Snapshot(*scene->GetObjectAt(1)));

    // Type 17, transforms: the count, the places, then eleven numbers for each figure, the
    // position first and the angle ninth. The command is given the places 0 and 7; no figure
    // stands at 7, so the count is 1.
    std::vector<uint8_t> aligned = Ints({17, 17, 1, 0});
    for (float v : {1.5f, -2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 30.0f, 0.0f, 0.0f})
        AppendFloat32(aligned, v);

    std::vector<uint8_t> tracks = Ints({19, 19, 2});
    Append(tracks, StoreToBytes(last.GetKeyTracks()));

    // Type 20, the timeline: the count and the places, then for each figure its key tracks and its
    // first and last frame. The places stay in the order given, 2 before 0, unlike those of
    // deleted figures.
    std::vector<uint8_t> timeline = Ints({20, 20, 2, 2, 0});
    Append(timeline, StoreToBytes(last.GetKeyTracks()));
    Append(timeline, Ints({0, 100}));
    Append(timeline, StoreToBytes(first.GetKeyTracks()));
    Append(timeline, Ints({0, 100}));

    const CProjectSettings& p = scene->GetProjectSettings();
    // Type 7, the project setup: the listed settings in this order, with no count before them.
    std::vector<uint8_t> setup = Ints({7, 7});
    for (ProjectWord w :
         {ProjectWord::CanvasWidth, ProjectWord::CanvasHeight, ProjectWord::FillColor,
          ProjectWord::Quality, ProjectWord::AntiAlias, ProjectWord::FrameRate,
          ProjectWord::OutputWidth, ProjectWord::OutputHeight, ProjectWord::MovieAudioRemoved,
          ProjectWord::MovieMirrorX, ProjectWord::MovieMirrorY, ProjectWord::MovieRotate90,
          ProjectWord::FrameCount})
        Append(setup, Ints({p[w]}));

    struct Case {
        const char* name;
        std::function<void()> record;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"added", [&] { CObjectListCmd(*scene, last); }, added},
        {"z-order", [&] { CZOrderCmd(*scene, 2, 0, UndoZOrder::ToBack); }, Ints({2, 2, 2, 0, 3})},
        {"deleted",
         [&] {
             CDeleteObjectsCmd(*scene).Record({2, 0, 2});
         },
         deleted},
        {"setup", [&] { CSetupChangeCmd(*scene, false); }, setup},
        {"changed", [&] { CObjectChangeUndoCmd(*scene, first, false, 12); }, changed},
        {"grouped",
         [&] {
             // The selection is saved before the group exists, as the places of the children are
             // those from before the grouping. Figure 1 plays the group here, and nothing is
             // really grouped.
             scene->GetObjectAt(0)->SetSelected(1);
             scene->GetObjectAt(2)->SetSelected(1);
             CGroupCmd group(*scene);
             group.SaveSelection();
             group.Record(*scene->GetObjectAt(1));
             scene->DeselectAll();
         },
         Ints({14, 14, 1, 2, 0, 2})},
        {"ungrouped",
         [&] {
             CUngroupCmd ungroup(*scene);
             ungroup.SetGroup(1, *scene->GetObjectAt(1));
             ungroup.Record({1, 2});
         },
         ungrouped},
        {"aligned",
         [&] {
             CAlignCmd(*scene, {0, 7}, false);
         },
         aligned},
        {"key tracks", [&] { CKeyTrackChangeCmd(*scene, 2, false); }, tracks},
        {"timeline",
         [&] {
             CTimelineChangeCmd(*scene, {2, 0}, false);
         },
         timeline},
        {"selection area", [&] { CSelectionAreaCmd(*scene, false); }, Ints({21, 21, 0})},
    };
    for (const Case& c : cases) {
        c.record();
        // Only the newest record is looked at, through a copy of the stack, so records pushed out
        // of the full stack along the way do not matter.
        EXPECT_EQ(TopRecord(), c.expected) << c.name;
    }
    // The form effect's own record follows the index.
    std::vector<uint8_t> effect = Ints({18, 18, 1});
    CGraph& middle = *scene->GetObjectAt(1);
    std::vector<uint8_t> effectRecord;
    {
        // The archive stores into memory, and Detach hands over the bytes. The block ends the
        // archive before the file it writes to.
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        middle.GetFormEffect()->Serialize(ar);
        effectRecord = file.Detach();
    }
    Append(effect, effectRecord);
    CFormEffectStateCmd(*scene, middle, false);
    EXPECT_EQ(TopRecord(), effect);
}

TEST_F(UndoManager, DamagedRecordsAreRefusedWithoutChangingTheScene) {
    AddTags({0.1f, 0.2f});
    // Each record is wrong in one way: its type numbers, a count or place that does not fit, or
    // bytes that end too soon. Counts need checking before anything is reserved or multiplied:
    // 0x40000000 times four is 2 to the 32nd, which a 32-bit number holds as 0.
    const std::vector<std::vector<uint8_t>> records = {
        Ints({2}),                          // no second id
        Ints({2, 3, 0, 1, 0}),              // second id differs
        Ints({6, 6, 1000000, 0}),           // count beyond the bytes
        Ints({6, 6, -1}),                   // negative count
        Ints({17, 17, 2, 0, 1}),            // transforms missing
        Ints({20, 20, 1, 5}),               // index beyond the list
        Ints({21, 21, 3, 0x40000000}),      // selection points beyond the bytes
        Ints({11, 11, 0, 1, 0, 0, 64, 64}), // paint block pixels missing
    };
    const std::vector<uint8_t> before = ProjectBytes();
    for (const std::vector<uint8_t>& record : records) {
        CMemFile file(record.data(), record.size());
        CArchive ar(&file, CArchive::load);
        std::unique_ptr<CUndoCommand> command = CreateUndoCommand(ar, *scene);
        // A damaged record may be refused at either of two points: no command is made, or the
        // command made returns false from both directions.
        if (command) {
            EXPECT_FALSE(command->Undo());
            EXPECT_FALSE(command->Redo());
        }
        // Compared after each record, so a command that changed part of the scene before it
        // noticed the damage fails here.
        EXPECT_EQ(ProjectBytes(), before);
    }
}

// --- A long session --------------------------------------------------------

TEST_F(UndoManager, ARandomSessionUndoesToTheStartAndRedoesToTheEnd) {
    const unsigned seed = 18;
    SCOPED_TRACE("seed " + std::to_string(seed));
    // 200 levels are room for 400 records. The 120 passes below make at most one pair each, 240
    // records, so none is dropped and the undo can reach the start.
    MakeScene(200);
    std::mt19937 random(seed);
    // A number from 0 to n - 1; n must be above 0. The generator's output is laid down by the
    // standard and the remainder is taken by hand, so a seed gives the same session with every
    // library, which a standard distribution would not promise.
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    AddTags({0.1f, 0.2f, 0.3f, 0.4f});
    // Every edit keeps the figures' attributes as keys at the current frame,
    // as the editing tools do, so that restoring tracks and evaluating them
    // gives the attributes back.
    auto keep = [this](CGraph& figure) {
        figure.ApplyKeys(scene->GetCurrentFrame(), KeyMode::Record);
    };
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        keep(*scene->GetObjectAt(i));
    Undo().ClearAll();
    const std::vector<uint8_t> start = ProjectBytes();

    int steps = 0;
    for (int i = 0; i < 120; ++i) {
        const int count = scene->GetObjectCount();
        // With fewer than two figures the pass adds one, so the other edits always have a figure
        // to work on and deletions cannot leave the session stuck at an empty scene.
        const int kind = count < 2 ? 0 : pick(8);
        const int at = count ? pick(count) : 0;
        switch (kind) {
        case 0: {
            // One more than the last place is allowed, which puts the figure at the front end of
            // the list.
            const int index = pick(count + 1);
            scene->InsertObject(TaggedStar(0.01f * float(pick(100))), index);
            keep(*scene->GetObjectAt(index));
            CObjectListCmd(*scene, *scene->GetObjectAt(index));
            break;
        }
        case 1:
            scene->DeselectAll();
            scene->GetObjectAt(at)->SetSelected(1);
            // Both picks may name the same figure; the step then deletes one and not two.
            scene->GetObjectAt(pick(count))->SetSelected(1);
            scene->RemoveSelectedObjects();
            break;
        case 2: {
            CGraph* figure = scene->GetObjectAt(at);
            scene->BringToFront(figure);
            // The figure may have been in front already. The record then has equal places, and
            // still counts as a step that must undo and redo without effect.
            CZOrderCmd(*scene, at, scene->FindObject(figure), UndoZOrder::ToFront);
            break;
        }
        case 3: {
            CGraph* figure = scene->GetObjectAt(at);
            { CObjectChangeCmd record(*figure, 0, 0); }
            figure->GetOpacity() = 0.01f * float(pick(100));
            // Values in braces are evaluated from left to right, so the two picks come in the same
            // order with every compiler, which the arguments of a call would not ensure.
            figure->GetTransform().position = CFPoint{float(pick(200)), float(pick(200))};
            keep(*figure);
            { CObjectChangeCmd record(*figure, 1, 0); }
            break;
        }
        case 4: {
            // The same figure may be listed twice, so its transform is recorded twice and turned
            // twice between the two records.
            const std::vector<int> indices{at, pick(count)};
            CAlignCmd(*scene, indices, false);
            for (int index : indices) {
                scene->GetObjectAt(index)->GetTransform().angle = float(pick(360));
                keep(*scene->GetObjectAt(index));
            }
            CAlignCmd(*scene, indices, true);
            break;
        }
        case 5: {
            CTimelineChangeCmd(*scene, {at}, false);
            CGraph* figure = scene->GetObjectAt(at);
            const int shift = pick(20);
            // Keys and span move together, so a key inside the span stays inside it. A shift of 0
            // is still a recorded step.
            figure->GetKeyTracks().ShiftKeys(shift);
            figure->SetSpan(figure->GetStartFrame() + shift, figure->GetEndFrame() + shift);
            CTimelineChangeCmd(*scene, {at}, true);
            break;
        }
        case 6:
            CSetupChangeCmd(*scene, false);
            scene->SetCanvasSize(POINT{100 + pick(500), 100 + pick(500)});
            CSetupChangeCmd(*scene, true);
            break;
        default: {
            // A key edit: only a figure living at the frame takes a key there.
            if (!scene->GetObjectAt(at)->IsInSpan(scene->GetCurrentFrame()))
                break;
            // The check above comes before this record: leaving after it would put a lone
            // before-record on the stack. A figure that case 5 has shifted past the current frame
            // makes no step in this pass.
            CKeyTrackChangeCmd(*scene, at, false);
            scene->GetObjectAt(at)->GetOpacity() = 0.01f * float(pick(100));
            keep(*scene->GetObjectAt(at));
            CKeyTrackChangeCmd(*scene, at, true);
            break;
        }
        }
    }
    // Count the steps by undoing them.
    const std::vector<uint8_t> end = ProjectBytes();
    // The loop also ends when a step is refused, and a refusal empties the undo stack as well. The
    // comparison with the start tells that end from a complete undo.
    while (Undo().Undo() == 1)
        ++steps;
    EXPECT_FALSE(Undo().CanUndo());
    EXPECT_EQ(ProjectBytes(), start);
    int redone = 0;
    while (Undo().Redo() == 1)
        ++redone;
    // Every step taken back must be redone: a step lost between the stacks would end the redo
    // early.
    EXPECT_EQ(redone, steps);
    EXPECT_EQ(ProjectBytes(), end);
}
