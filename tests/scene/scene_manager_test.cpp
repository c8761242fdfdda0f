// The scene manager without OpenGL: its figure list, z-order, selection,
// frames and settings, and the project files it opens and saves.
#include "builtins/builtins.h"
#include "figures/decorations/adron_list.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/figure_factory.h"
#include "figures/kinds/figure_text_object.h"
#include "figures/kinds/image_object.h"
#include "figures/kinds/movie_object.h"
#include "figures/kinds/painter_object.h"
#include "figures/kinds/star_object.h"
#include "figures/kinds/text_object.h"
#include "figures/text/text_attrib.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/io/archive.h"
#include "foundation/io/doc_version.h"
#include "png_file.h"
#include "scene/frame_renderer.h"
#include "scene/project_file.h"
#include "scene/sample_project.h"
#include "scene/scene_manager.h"
#include "still_movie_frames.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// A figure spanning [start, end), named by its opacity so that the tests
// can tell the figures apart after they move.
std::unique_ptr<CGraph> Figure(float tag, int start = 0, int end = 100) {
    // The tag is stored as it is and read back through GetOpacity, so values above 1 work as names
    // too. The tests that need a real opacity pass 1.0f and record keys on it.
    auto figure = std::make_unique<CStarObject>();
    figure->radius = 10;
    figure->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
    figure->GetOpacity() = tag;
    figure->SetSpan(start, end);
    return figure;
}

// Counts the update calls it receives. The tests hook it up in two ways: Attach makes it an
// observer of the scene, AddFrameListener makes it hear of frame changes.
class CCountingObserver : public CSceneObserver {
public:
    void OnSceneUpdate() override { ++updates; }
    int updates = 0;
};

class SceneManager : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltins(); }
    // The document version is global state that loading an old file has to change for a while.
    // Checking it after each test pins a version left behind on the test that left it.
    void TearDown() override { EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion); }

    // The figures by tag, back to front.
    std::vector<float> Tags() const {
        std::vector<float> tags;
        for (int i = 0; i < scene.GetObjectCount(); ++i)
            tags.push_back(scene.GetObjectAt(i)->GetOpacity());
        return tags;
    }
    // Clears the modified mark that adding sets, so that a later IsModified tells only of what the
    // test itself did.
    void AddFigures(std::initializer_list<float> tags) {
        for (float tag : tags)
            scene.AddObject(Figure(tag));
        scene.SetModified(0);
    }
    // Writes the scene into memory through the same SerializeProject that loads it. Two results
    // can be compared byte for byte, which is how the tests below show that a project was not
    // touched: a change to anything that is stored shows up without a check of its own.
    std::vector<uint8_t> Saved() {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        std::string error;
        EXPECT_TRUE(scene.SerializeProject(ar, error)) << error;
        return file.Detach();
    }

    // Declared before the scene, so it is built first and destroyed last: the temporary home
    // exists for the whole life of the scene.
    CTempHome home;
    CSceneManager scene{SceneSettingsFiles::Ignore};
};

} // namespace

// --- Figure list and z-order ---------------------------------------------------

TEST_F(SceneManager, InsertingAtTheCountOrAtMinusOneAppendsAndAtZeroPutsAtTheBack) {
    AddFigures({1, 2});
    // Step by step: 3 at index 2 equals the count and gives 1 2 3; 4 at -1 gives 1 2 3 4; 5 at 0
    // gives 5 1 2 3 4; 6 at 2 goes in front of the figure that held that index and gives 5 1 6 2 3
    // 4.
    scene.InsertObject(Figure(3), 2);
    scene.InsertObject(Figure(4), -1);
    scene.InsertObject(Figure(5), 0);
    scene.InsertObject(Figure(6), 2);
    EXPECT_EQ(Tags(), (std::vector<float>{5, 1, 6, 2, 3, 4}));
    EXPECT_TRUE(scene.IsModified());
    // A null figure is dropped without taking a place in the list.
    scene.InsertObject(nullptr, 0);
    EXPECT_EQ(scene.GetObjectCount(), 6);
}

TEST_F(SceneManager, IndexesOutsideTheListDoNothing) {
    AddFigures({1, 2, 3});
    // With three figures the valid indexes are 0 to 2. The list covers the first index past each
    // end and values far enough out to upset careless index arithmetic.
    for (int index : {-1, 3, 4, 1 << 30, -(1 << 30)}) {
        EXPECT_EQ(scene.GetObjectAt(index), nullptr) << index;
        scene.RemoveObjectAt(index);
        EXPECT_EQ(Tags(), (std::vector<float>{1, 2, 3})) << index;
    }
    scene.RemoveObjectAt(1);
    EXPECT_EQ(Tags(), (std::vector<float>{1, 3}));
    EXPECT_EQ(scene.FindObject(nullptr), -1);
}

TEST_F(SceneManager, ReplacingAFigureHandsTheOldOneBack) {
    AddFigures({1, 2});
    // Ownership passes both ways: the scene takes the new figure and the caller receives the old
    // one, still alive with its opacity of 2.
    std::unique_ptr<CGraph> old = scene.ReplaceObjectAt(1, Figure(5));
    ASSERT_NE(old, nullptr);
    EXPECT_FLOAT_EQ(old->GetOpacity(), 2);
    EXPECT_EQ(Tags(), (std::vector<float>{1, 5}));
    EXPECT_TRUE(scene.IsModified());
    // An index outside the list gives back null, and the figure that was passed in does not enter
    // the list.
    for (int index : {-1, 2})
        EXPECT_EQ(scene.ReplaceObjectAt(index, Figure(9)), nullptr) << index;
    EXPECT_EQ(Tags(), (std::vector<float>{1, 5}));

    scene.SelectAll();
    // The figure put in by the replacement must answer to selection like one that was added:
    // SelectOnly clears figure 0 and leaves it selected.
    scene.SelectOnly(*scene.GetObjectAt(1));
    EXPECT_FALSE(scene.GetObjectAt(0)->IsSelected());
    EXPECT_TRUE(scene.GetObjectAt(1)->IsSelected());
    // What the figures ask of their scene reaches the observers.
    CCountingObserver observer;
    observer.Attach(&scene);
    GetScene().NotifyObservers(kHintProject);
    EXPECT_EQ(observer.updates, 1);
}

TEST_F(SceneManager, ZOrderMoves) {
    using Move = void (CSceneManager::*)(CGraph*);
    struct Case {
        const char* name;
        Move move;
        int figure;
        std::vector<float> expected;
        bool modified;
    };
    // Each row starts again from 1 2 3 4, and the figure column is an index into that, not a tag.
    // SendBackward on index 2 swaps tag 3 with tag 2 and gives 1 3 2 4. The first four rows ask
    // for a move that is already at its end, which must not mark the project modified.
    const Case cases[] = {
        {"SendBackward at the back", &CSceneManager::SendBackward, 0, {1, 2, 3, 4}, false},
        {"BringForward at the top", &CSceneManager::BringForward, 3, {1, 2, 3, 4}, false},
        {"SendToBack at the back", &CSceneManager::SendToBack, 0, {1, 2, 3, 4}, false},
        {"BringToFront at the top", &CSceneManager::BringToFront, 3, {1, 2, 3, 4}, false},
        {"SendBackward", &CSceneManager::SendBackward, 2, {1, 3, 2, 4}, true},
        {"BringForward", &CSceneManager::BringForward, 1, {1, 3, 2, 4}, true},
        {"SendToBack", &CSceneManager::SendToBack, 2, {3, 1, 2, 4}, true},
        {"BringToFront", &CSceneManager::BringToFront, 1, {1, 3, 4, 2}, true},
    };
    for (const Case& c : cases) {
        // Index 0 is removed again and again because the list closes up after each removal.
        while (scene.GetObjectCount() > 0)
            scene.RemoveObjectAt(0);
        // This also clears the modified mark left by the removals above, so the check after the
        // move sees the move alone.
        AddFigures({1, 2, 3, 4});
        (scene.*c.move)(scene.GetObjectAt(c.figure));
        EXPECT_EQ(Tags(), c.expected) << c.name;
        EXPECT_EQ(scene.IsModified(), c.modified) << c.name;
        (scene.*c.move)(nullptr);
        // A figure the scene does not own must be ignored just like null. It lives on the stack,
        // so a scene that took it into its list would later delete memory that is not on the heap.
        CStarObject stranger;
        (scene.*c.move)(&stranger);
        EXPECT_EQ(Tags(), c.expected) << c.name;
    }
}

TEST_F(SceneManager, MoveObjectToReinsertsAtTheIndexOrAppends) {
    AddFigures({1, 2, 3, 4});
    // The index counts in the list after the figure has been taken out. Taking 1 from 1 2 3 4
    // leaves 2 3 4, and index 2 there puts it between 3 and 4. In the last move, 99 lies past the
    // end and appends.
    scene.MoveObjectTo(scene.GetObjectAt(0), 2);
    EXPECT_EQ(Tags(), (std::vector<float>{2, 3, 1, 4}));
    scene.MoveObjectTo(scene.GetObjectAt(1), 3);
    EXPECT_EQ(Tags(), (std::vector<float>{2, 1, 4, 3}));
    scene.MoveObjectTo(scene.GetObjectAt(0), 99);
    EXPECT_EQ(Tags(), (std::vector<float>{1, 4, 3, 2}));
}

// --- Selection ---------------------------------------------------------------

TEST_F(SceneManager, TheCurrentFigureIsTheFirstSelectedOneVisibleAtTheCurrentFrame) {
    scene.AddObject(Figure(1, 50, 60)); // selected, not visible at frame 10
    scene.AddObject(Figure(2, 0, 20));
    scene.AddObject(Figure(3, 0, 20)); // selected and visible
    scene.SetCurrentFrame(10, false);
    EXPECT_EQ(scene.GetCurrentObject(), nullptr);
    scene.GetObjectAt(0)->SetSelected(1);
    // With no selected figure visible at frame 10, the first selected one is still current,
    // although its span starts at 50.
    EXPECT_EQ(scene.GetCurrentObject(), scene.GetObjectAt(0));
    scene.GetObjectAt(2)->SetSelected(1);
    EXPECT_EQ(scene.GetCurrentObject(), scene.GetObjectAt(2));
    EXPECT_EQ(scene.CountVisibleSelected(), 1);
    // The end frame is outside the span.
    scene.SetCurrentFrame(20, false);
    // Figure 2 spans 0 to 20 with the end left out, so at frame 20 it is gone and the current
    // figure falls back to the first selected one again.
    EXPECT_FALSE(scene.IsObjectVisible(scene.GetObjectAt(2)));
    EXPECT_EQ(scene.GetCurrentObject(), scene.GetObjectAt(0));
}

TEST_F(SceneManager, ShiftClickSelectsTheRangeFromTheAnchor) {
    struct Case {
        std::vector<int> selected;
        int clicked;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{}, 2, {2}},
        {{4}, 1, {1, 2, 3, 4}},    // anchor above: the first selected
        {{0, 1}, 3, {0, 1, 2, 3}}, // anchor below: the last selected
        {{1, 5}, 3, {1, 3, 4, 5}}, // the first selected is below: the last one anchors
        {{3}, 3, {3}},
    };
    AddFigures({0, 1, 2, 3, 4, 5});
    for (const Case& c : cases) {
        scene.DeselectAll();
        for (int i : c.selected)
            scene.GetObjectAt(i)->SetSelected(1);
        // The range is added to the selection instead of replacing it. With 1 and 5 selected, a
        // click on 3 runs from 5 up to 3 and adds 3 and 4; row 1 stays selected and row 2 stays
        // out.
        scene.SelectRangeTo(scene.GetObjectAt(c.clicked));
        std::vector<int> selected;
        for (int i = 0; i < scene.GetObjectCount(); ++i) {
            if (scene.GetObjectAt(i)->IsSelected())
                selected.push_back(i);
        }
        EXPECT_EQ(selected, c.expected) << "clicked " << c.clicked;
    }
}

// New figures copy the current decoration list; an empty list changes
// nothing, and the manager keeps a copy of its own.
TEST_F(SceneManager, NewFiguresCopyTheCurrentDecorationList) {
    // A figure takes the list from the current scene while it is being constructed, so the order
    // matters here: this one is built before any list is set and comes out bare.
    EXPECT_EQ(scene.GetCurrentAdronList(), nullptr);
    EXPECT_TRUE(CCurverObject().decorations->decorations.empty());
    CAdronList list;
    scene.SetCurrentAdronList(list);
    EXPECT_EQ(scene.GetCurrentAdronList(), nullptr);
    list.decorations.push_back(std::make_unique<CFaceAdron>());
    list.decorations.push_back(std::make_unique<CEdgeAdron>());
    scene.SetCurrentAdronList(list);
    // Emptying the caller's list shows that the manager does not share it, and handing the emptied
    // list in again shows that an empty list does not clear the one already set.
    list.DeleteAll();
    scene.SetCurrentAdronList(list);
    ASSERT_NE(scene.GetCurrentAdronList(), nullptr);
    const CCurverObject figure;
    const auto& copied = figure.decorations->decorations;
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[0]->kind, CAdron::kFace);
    EXPECT_EQ(copied[1]->kind, CAdron::kEdge);
    // The decorations themselves are copied, not just the pointers to them, so editing a figure's
    // face cannot reach the list that later figures start from.
    EXPECT_NE(copied[0].get(), scene.GetCurrentAdronList()->decorations[0].get());
}

TEST_F(SceneManager, RemovingSelectedFigures) {
    scene.AddObject(Figure(1, 0, 10));
    scene.AddObject(Figure(2, 50, 60));
    scene.AddObject(Figure(3, 0, 10));
    scene.SelectAll();
    scene.GetObjectAt(2)->SetSelected(0);
    CCountingObserver observer;
    observer.Attach(&scene);
    // Passing false moves the frame without applying tracks or telling listeners. Frame 5 lies
    // inside the span of figure 1 and outside that of figure 2, which makes the two removal calls
    // below differ.
    scene.SetCurrentFrame(5, false);
    scene.SetModified(0);
    scene.RemoveSelectedObjects(); // the visible selected one only
    EXPECT_EQ(Tags(), (std::vector<float>{2, 3}));
    EXPECT_TRUE(scene.IsModified());
    // This removal leaves telling the observers to its caller, while RemoveAllSelectedObjects
    // below ignores visibility and tells them once itself.
    EXPECT_EQ(observer.updates, 0);
    scene.RemoveAllSelectedObjects();
    EXPECT_EQ(Tags(), (std::vector<float>{3}));
    EXPECT_EQ(observer.updates, 1);
}

TEST_F(SceneManager, HitsGoToTheTopmostShownFigureAndSelectedHandlesFirst) {
    auto at = [](float x) {
        auto figure = std::make_unique<CStarObject>();
        // With a radius of 30 and centres 20 apart, the two stars overlap in the middle: x 60 lies
        // in both, x 28 in the lower one alone.
        figure->radius = 30;
        figure->SetStarParams(0.5f, 5, 0.0f, 0.0f, 1);
        figure->SetSpan(0, 50);
        figure->GetTransform().position = CFPoint(x, 50);
        return figure;
    };
    scene.AddObject(at(50)); // about x 20..80
    scene.AddObject(at(70)); // about x 40..100, on top
    CGraph* back = scene.GetObjectAt(0);
    CGraph* top = scene.GetObjectAt(1);
    int code = -1;
    EXPECT_EQ(scene.ObjectFromPoint(POINT{60, 50}, CViewTransform{}, &code), top);
    EXPECT_NE(code, kFigureHitOutside);
    EXPECT_EQ(scene.ObjectFromPoint(POINT{28, 50}, CViewTransform{}, &code), back);
    EXPECT_EQ(scene.ObjectFromPoint(POINT{200, 200}, CViewTransform{}, &code), nullptr);

    // A selected figure's handle wins over a figure above it.
    back->SetSelected(1);
    CFPoint handles[kHandlePointCount];
    back->GetEditState()->GetAllHandlePoints(handles, CViewTransform{});
    // The middle of its right edge.
    const POINT handle{int(std::lround(handles[6].x)), int(std::lround(handles[6].y))};
    // The case means something only while the upper figure covers this point as well. Without
    // that, the lower figure would be found even if handles had no precedence.
    ASSERT_TRUE(top->HitTest(handle, CViewTransform{}));
    EXPECT_EQ(scene.ObjectFromPoint(handle, CViewTransform{}, &code), back);
    EXPECT_EQ(code, kFigureHitHandle);
    // Deselected again, so that handle precedence plays no part in the checks that follow.
    back->SetSelected(0);

    // Hidden rows and figures outside their span at the current frame are
    // not hit.
    top->SetVisible(0);
    EXPECT_EQ(scene.ObjectFromPoint(POINT{60, 50}, CViewTransform{}, &code), back);
    scene.SetFrameRange(0, 100);
    // Both spans end at 50, so at frame 60 neither figure can be hit, though the lower one is
    // still shown.
    scene.SetCurrentFrame(60, false);
    EXPECT_EQ(scene.ObjectFromPoint(POINT{60, 50}, CViewTransform{}, &code), nullptr);
}

namespace {

// Raises the selection flag on a tool with a chosen id. The test gives it to two ids, to show that
// the flag alone does not allow editing.
class CSelectionTool : public CTool {
public:
    explicit CSelectionTool(int32_t id) : CTool(id) { m_selectionTool = true; }
};

} // namespace

TEST_F(SceneManager, OnlyTheCurrentFigureUnderASelectionToolIsEdited) {
    AddFigures({1, 2});
    CGraph* figure = scene.GetObjectAt(1);
    figure->SetSelected(1);
    EXPECT_FALSE(scene.IsEditingObject(figure)); // no tool
    scene.GetToolManager().AddTool(std::make_unique<CSelectionTool>(kToolSelection));
    scene.GetToolManager().AddTool(std::make_unique<CSelectionTool>(kToolMask));
    scene.GetToolManager().AddTool(std::make_unique<CTool>(kToolPainter));
    // The group and its first member share one id, so picking the group by id lands on the member
    // that counts as the sim control. The second member has the next id and is used at the end of
    // the test.
    auto group = std::make_unique<CToolGroup>(kToolSimControl);
    group->AddMember(std::make_unique<CTool>(kToolSimControl));
    group->AddMember(std::make_unique<CTool>(kToolSimControl + 1));
    scene.GetToolManager().AddTool(std::move(group));
    struct Case {
        int32_t tool;
        bool playing, exporting;
        bool editing, simControl;
    };
    // The mask row carries the selection flag and still gives no editing. Playback and export each
    // switch editing off under the selection tool, and playback switches the sim control off as
    // well.
    const Case cases[] = {
        {kToolSelection, false, false, true, false},  {kToolSelection, true, false, false, false},
        {kToolSelection, false, true, false, false},  {kToolMask, false, false, false, false},
        {kToolPainter, false, false, false, false},   {kToolSimControl, false, false, false, true},
        {kToolSimControl, true, false, false, false},
    };
    for (const Case& c : cases) {
        scene.GetToolManager().SelectToolById(c.tool);
        // SelectToolById must really have switched tools; otherwise a row would pass or fail on
        // the state the row before it left.
        ASSERT_EQ(scene.GetCurrentTool()->GetId(), c.tool);
        if (c.playing)
            scene.BeginPlayback();
        scene.SetExporting(c.exporting);
        EXPECT_EQ(scene.IsEditingObject(figure), c.editing) << c.tool;
        EXPECT_FALSE(scene.IsEditingObject(scene.GetObjectAt(0))) << c.tool;
        EXPECT_EQ(scene.IsSimControlToolActive(), c.simControl) << c.tool;
        // Runs for rows that did not start playback too, so each row begins with both states off.
        scene.EndPlayback();
        scene.SetExporting(false);
    }
    // The maker's other member is not the maker.
    scene.GetToolManager().SelectTool(1000 + 1000 * 3 + 1);
    EXPECT_FALSE(scene.IsSimControlToolActive());
}

// --- Frames ------------------------------------------------------------------

TEST_F(SceneManager, TheCurrentFrameStaysInsideTheProject) {
    scene.SetFrameRange(0, 125);
    struct Case {
        int asked, expected, playback;
    };
    // With 125 frames the last one is 124. An edit position is held to 0 to 124, while playback
    // may also stand on 125, just past the last frame: asked for 128, SetCurrentFrame gives 124
    // and SetPlaybackFrame gives 125.
    for (const Case& c : {Case{-5, 0, 0}, Case{0, 0, 0}, Case{124, 124, 124}, Case{128, 124, 125},
                          Case{125, 124, 125}}) {
        scene.SetCurrentFrame(c.asked, true);
        EXPECT_EQ(scene.GetCurrentFrame(), c.expected) << c.asked;
        scene.SetPlaybackFrame(c.asked);
        EXPECT_EQ(scene.GetCurrentFrame(), c.playback) << c.asked;
    }
}

// Rendering every picture again is not an edit: the document stays as
// modified as it was.
TEST_F(SceneManager, MarkingAllFiguresForRenderingKeepsTheModifiedState) {
    AddFigures({1, 2});
    for (const bool modified : {false, true}) {
        for (int i = 0; i < scene.GetObjectCount(); ++i)
            scene.GetObjectAt(i)->SetModified(0);
        // Set after the figures' own marks have been cleared, so nothing done to the figures can
        // alter the state under test.
        scene.SetModified(modified ? 1 : 0);
        scene.MarkAllModified();
        EXPECT_EQ(scene.IsModified(), modified);
        for (int i = 0; i < scene.GetObjectCount(); ++i)
            EXPECT_EQ(scene.GetObjectAt(i)->IsModified(), 1) << i;
    }
}

TEST_F(SceneManager, SettingTheFrameAppliesTheTracksAndTellsTheListeners) {
    auto figure = Figure(1.0f, 0, 100);
    // Two keys make a ramp: opacity 1 at frame 0 and 0 at frame 10. Record stores the values the
    // figure has at that moment, so each value must be in place before its call.
    figure->ApplyKeys(0, KeyMode::Record);
    figure->GetOpacity() = 0.0f;
    figure->ApplyKeys(10, KeyMode::Record);
    scene.AddObject(std::move(figure));
    CCountingObserver listener;
    scene.AddFrameListener(&listener);
    scene.SetCurrentFrame(5, false);
    EXPECT_EQ(listener.updates, 0);
    // The figure still holds the 0 left by recording the second key; the tracks have not been
    // applied to it.
    EXPECT_FLOAT_EQ(scene.GetObjectAt(0)->GetOpacity(), 0.0f);
    // The frame is 5 already, yet asking again with true still applies the tracks and tells the
    // listener. Halfway between the keys the opacity is 0.5.
    scene.SetCurrentFrame(5, true);
    EXPECT_EQ(listener.updates, 1);
    EXPECT_NEAR(scene.GetObjectAt(0)->GetOpacity(), 0.5f, 1e-4);
}

TEST_F(SceneManager, ProjectLengthCutsAndScalesSpans) {
    scene.SetFrameRange(0, 40);
    scene.AddObject(Figure(1, 0, 20));
    scene.AddObject(Figure(2, 60, 80));
    scene.AddObject(Figure(3, 0, 0));
    // Despite its name this also lengthens: with a project of 40, the figure ending at 20 and the
    // empty one ending at 0 both end at 40.
    scene.CutObjectsToProjectLength();
    EXPECT_EQ(scene.GetObjectAt(0)->GetEndFrame(), 40);
    // This figure starts at 60, beyond the project's end. Ending it at 40 would put the end before
    // the start, so it keeps one frame: 60 + 1.
    EXPECT_EQ(scene.GetObjectAt(1)->GetEndFrame(), 61);
    EXPECT_EQ(scene.GetObjectAt(2)->GetEndFrame(), 40);

    // Keys at 0 and 10 of a figure ending at 20 scale to 0 and 20 in 40.
    auto keyed = Figure(1.0f, 0, 20);
    keyed->ApplyKeys(0, KeyMode::Record);
    keyed->GetOpacity() = 0.0f;
    keyed->ApplyKeys(10, KeyMode::Record);
    scene.AddObject(std::move(keyed));
    scene.AddObject(Figure(4, 5, 0)); // ends at 0: not scaled, end still set
    scene.ScaleObjectsToProjectLength();
    CGraph* scaled = scene.GetObjectAt(3);
    EXPECT_EQ(scaled->GetEndFrame(), 40);
    // The factor is 40 / 20 = 2, which moves the key at 10 to 20. Frame 10 is then halfway between
    // the keys and gives 0.5; with unscaled keys it would give 0.
    scaled->ApplyKeys(10, KeyMode::Evaluate);
    EXPECT_NEAR(scaled->GetOpacity(), 0.5f, 1e-4);
    EXPECT_EQ(scene.GetObjectAt(4)->GetEndFrame(), 40);
}

TEST_F(SceneManager, SequencingStartsEachSelectedFigureAStepLater) {
    scene.AddObject(Figure(1, 10, 30));
    scene.AddObject(Figure(2, 0, 5));
    scene.AddObject(Figure(3, 50, 90));
    scene.GetObjectAt(0)->SetSelected(1);
    scene.GetObjectAt(2)->SetSelected(1);
    // The first selected figure keeps its start of 10 and the next one starts at 10 + 7 = 17. The
    // unselected figure between them neither moves nor uses up a step. Lengths are kept: 50 to 90
    // becomes 17 to 57.
    scene.SequenceSelection(7, false);
    EXPECT_EQ(scene.GetObjectAt(0)->GetStartFrame(), 10);
    EXPECT_EQ(scene.GetObjectAt(0)->GetEndFrame(), 30);
    EXPECT_EQ(scene.GetObjectAt(1)->GetStartFrame(), 0);
    EXPECT_EQ(scene.GetObjectAt(2)->GetStartFrame(), 17);
    EXPECT_EQ(scene.GetObjectAt(2)->GetEndFrame(), 57);
    scene.SetCurrentFrame(3, false);
    // With true the sequence starts at the current frame, 3. A step of 0 puts both figures there,
    // and the second ends at 3 + 40 = 43.
    scene.SequenceSelection(0, true);
    EXPECT_EQ(scene.GetObjectAt(0)->GetStartFrame(), 3);
    EXPECT_EQ(scene.GetObjectAt(2)->GetStartFrame(), 3);
    EXPECT_EQ(scene.GetObjectAt(2)->GetEndFrame(), 43);
}

TEST_F(SceneManager, EnsureFrameCountOnlyGrowsTheProject) {
    CFrameRenderer renderer(scene);
    scene.SetFrameRange(0, 125);
    renderer.EnsureFrameCount(300);
    EXPECT_EQ(renderer.GetFrameCount(), 300);
    // Asking for fewer frames than the project has is no error and changes nothing.
    renderer.EnsureFrameCount(20);
    EXPECT_EQ(renderer.GetFrameCount(), 300);
    scene.EnsureFrameCount(310);
    EXPECT_EQ(scene.GetFrameCount(), 310);
}

// However a project grows (a paste or a tween beyond its end, a drag of its
// end on the timeline), it stays a project that opens again.
TEST_F(SceneManager, AProjectGrowsOnlyAsLongAsAFileCanHold) {
    // Each row carries its own way to change the length as a callable, next to the length it must
    // end at. Lengths above kMaxFrameCount are held to it, and an empty range still leaves one
    // frame.
    const struct {
        const char* how;
        std::function<void()> grow;
        int frames;
    } cases[] = {
        {"grown to hold a figure", [this] { scene.EnsureFrameCount(kMaxFrameCount + 500); },
         kMaxFrameCount},
        {"its end dragged", [this] { scene.SetFrameRange(0, 3 * kMaxFrameCount); }, kMaxFrameCount},
        {"set to its longest", [this] { scene.SetFrameRange(0, kMaxFrameCount); }, kMaxFrameCount},
        {"set to an ordinary length", [this] { scene.SetFrameRange(0, 4321); }, 4321},
        {"set to nothing", [this] { scene.SetFrameRange(0, 0); }, 1},
    };
    for (const auto& c : cases) {
        // Back to 125 before each row, so the length a row ends at comes from its own call.
        scene.SetFrameRange(0, 125);
        c.grow();
        EXPECT_EQ(scene.GetFrameCount(), c.frames) << c.how;
        const std::vector<uint8_t> bytes = Saved();
        // Reading into a second scene shows that the reader accepts what the first one wrote, also
        // with the length right at the limit.
        CSceneManager other(SceneSettingsFiles::Ignore);
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        std::string error;
        EXPECT_TRUE(other.SerializeProject(ar, error)) << c.how << ": " << error;
        EXPECT_EQ(other.GetFrameCount(), c.frames) << c.how;
    }
}

// --- Settings ----------------------------------------------------------------

TEST_F(SceneManager, OutputSizeFollowsTheCanvasAtTheOutputScale) {
    scene.SetCanvasSize(POINT{640, 480});
    EXPECT_EQ(scene.GetOutputSize(), (POINT{640, 480}));
    EXPECT_FLOAT_EQ(scene.GetOutputScale(), 1.0f);
    // Half of the canvas width of 640 gives a scale of 0.5, and the height follows as 480 * 0.5 =
    // 240. No output height is set.
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 320;
    EXPECT_FLOAT_EQ(scene.GetOutputScale(), 0.5f);
    EXPECT_EQ(scene.GetOutputSize(), (POINT{320, 240}));
    // The scene the figures see is this one.
    EXPECT_EQ(&GetScene(), &scene);
}

// The output is as wide as asked and as high as the canvas at that scale,
// whole pixels cut off, whatever the sizes.
TEST_F(SceneManager, OutputSizeIsTheOutputWidthAndTheHeightAtItsScale) {
    struct Case {
        POINT canvas;
        int32_t outputWidth;
        POINT output;
    };
    // Fractions are dropped, not rounded: 600 * 106 / 800 = 79.5 gives 79, and 550 * 49 / 755 =
    // 35.7 gives 35. The square canvases must come out square: 1024 / 75 has no exact binary form,
    // so a scale rounded down and then multiplied by 75 could fall just below 1024 and lose a row.
    const Case cases[] = {
        {{800, 600}, 106, {106, 79}}, {{800, 600}, 53, {53, 39}},     {{600, 440}, 126, {126, 92}},
        {{755, 550}, 49, {49, 35}},   {{230, 100}, 4, {4, 1}},        {{7, 7}, 31, {31, 31}},
        {{300, 250}, 117, {117, 97}}, {{75, 75}, 1024, {1024, 1024}}, {{1024, 4}, 1024, {1024, 4}},
        {{4, 1024}, 4, {4, 1024}},    {{640, 480}, 321, {321, 240}},  {{336, 280}, 101, {101, 84}},
    };
    for (const Case& c : cases) {
        // The canvas comes first because setting it brings the output width along, as the test
        // above shows; the other order could lose the width of the row.
        scene.SetCanvasSize(c.canvas);
        scene.GetProjectSettings()[ProjectWord::OutputWidth] = c.outputWidth;
        EXPECT_EQ(scene.GetOutputSize(), c.output)
            << c.canvas.x << "x" << c.canvas.y << " at " << c.outputWidth;
    }
}

TEST_F(SceneManager, ANewSceneStartsAtTheDefaultLengthWhateverTheSettingsFileSays) {
    CProjectSettings stored;
    ProjectSettingsDefaults(stored);
    stored[ProjectWord::CanvasWidth] = 800;
    stored[ProjectWord::FrameCount] = 9;
    ASSERT_TRUE(SaveProjectSettings(stored));
    CSceneManager fromFiles(SceneSettingsFiles::Use);
    // Of the two stored words, the canvas width is taken over and the frame count of 9 is not.
    EXPECT_EQ(fromFiles.GetCanvasSize().x, 800);
    EXPECT_EQ(fromFiles.GetFrameCount(), 125);
    EXPECT_EQ(scene.GetCanvasSize().x, 256);
}

TEST_F(SceneManager, ResettingLeavesOneTransparentPainterOfTheDefaultLength) {
    AddFigures({1, 2});
    // Everything is moved off its default first, so a value that the reset forgets would show. The
    // canvas size is the one thing meant to survive: the output returns from 150 to the canvas
    // width of 300, the length from 7 to 125 and the frame from 5 to 0.
    scene.SetCanvasSize(POINT{300, 200});
    scene.GetProjectSettings()[ProjectWord::OutputWidth] = 150;
    scene.SetFrameRange(0, 7);
    scene.SetCurrentFrame(5, false);
    CCountingObserver observer;
    observer.Attach(&scene);
    scene.ResetProject();
    ASSERT_EQ(scene.GetObjectCount(), 1);
    const auto* painter = dynamic_cast<const CPainterObject*>(scene.GetObjectAt(0));
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->GetTypeName(), "Painter");
    EXPECT_TRUE(painter->IsSelected());
    EXPECT_EQ(painter->GetStartFrame(), 0);
    EXPECT_EQ(painter->GetEndFrame(), 125);
    const RECT block = painter->GetBlockRect();
    EXPECT_EQ(block.right - block.left, 300);
    EXPECT_EQ(block.bottom - block.top, 200);
    const CArgbImage& pixels = *painter->GetBlock();
    // A zero ARGB word has zero alpha, so the new painter hides nothing behind it.
    EXPECT_TRUE(std::all_of(pixels.Pixels(), pixels.Pixels() + pixels.PixelCount(),
                            [](uint32_t p) { return p == 0; }));
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
    EXPECT_EQ(scene.GetFrameCount(), 125);
    EXPECT_EQ(scene.GetCurrentFrame(), 0);
    EXPECT_EQ(scene.GetOutputSize(), (POINT{300, 200}));
    // The reset changes figures, settings and frame, yet observers hear of it once.
    EXPECT_EQ(observer.updates, 1);
}

// A new project starts without the last project's sound, which a save or
// an export of it would otherwise carry along.
TEST_F(SceneManager, ResettingDropsTheSoundFile) {
    scene.SetAudioPath("/takes/voice.wav");
    scene.ResetProject();
    EXPECT_EQ(scene.GetAudioPath(), "");
}

// --- Project files -----------------------------------------------------------

TEST_F(SceneManager, AWrittenFileStartsWithTheProgramsVersionHeader) {
    const std::vector<uint8_t> bytes = Saved();
    ASSERT_GE(bytes.size(), 20u);
    const std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 20);
    // Five little-endian 32-bit words. The second is 0x003E0000 and holds the document version,
    // 0x3E = 62, in its upper half. The test of older versions further down builds its headers in
    // the same layout.
    EXPECT_EQ(header, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0x3E, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0,    0, 1, 0}));
}

// Every kind the factory makes (but the bare base) survives a save and a
// load byte for byte, alone and together in one project.
TEST_F(SceneManager, ProjectsOfEveryFigureKindRoundTripByteForByte) {
    std::vector<std::string> kinds;
    for (const std::string& kind : GetFigureKindNames()) {
        if (kind != "Graph")
            kinds.push_back(kind);
    }
    ASSERT_GE(kinds.size(), 3u);
    // Gives a figure some content of its own kind, with sizes that depend on n so that figures in
    // one project differ. The plain CCurverObject branch comes last, so that an ellipse or star
    // reaches its own branch first. Kinds without a branch keep what the factory gave them.
    auto build = [](const std::string& kind, int n) {
        std::unique_ptr<CGraph> figure = CreateObjectByType(kind);
        CTextAttrib text;
        text.text = "Title " + std::to_string(n);
        text.fontStyle.faceName = "Liberation Sans";
        text.fontStyle.width = text.fontStyle.height = 40;
        if (auto* title = dynamic_cast<CTextObject*>(figure.get())) {
            title->SetTextAttrib(text);
        } else if (dynamic_cast<CFigureTextObject*>(figure.get())) {
            CTextObject source;
            source.SetTextAttrib(text);
            // The factory's figure is replaced by one made from a real title, so that the record
            // has actual letter outlines to carry.
            figure = source.CreateFigureText();
        } else if (auto* ellipse = dynamic_cast<CElipseObject*>(figure.get())) {
            const RECT rect{0, 0, 40 + n, 30};
            ellipse->RebuildPath(&rect);
        } else if (auto* star = dynamic_cast<CStarObject*>(figure.get())) {
            star->radius = 20.0f + float(n);
            star->SetStarParams(0.4f, 6, 0.2f, 10.0f, 1);
        } else if (auto* curver = dynamic_cast<CCurverObject*>(figure.get())) {
            CBezierPath path;
            path.AddNode(0, 0);
            path.AddNode(float(30 + n), 10);
            path.AddNode(5, 40);
            path.SetClosed(1);
            curver->SetOutlinePath(path);
            curver->SetLineWidth(2);
        }
        figure->SetSpan(n, 50 + n);
        figure->GetTransform().position = CFPoint(float(10 * n), 20);
        // Two keys with different opacities put real track data into the record. Span and keys
        // shift with n, like the sizes.
        figure->ApplyKeys(n, KeyMode::Record);
        figure->GetOpacity() = 0.5f;
        figure->ApplyKeys(n + 10, KeyMode::Record);
        return figure;
    };
    std::vector<std::vector<std::string>> projects;
    for (const std::string& kind : kinds)
        projects.push_back({kind});
    // One project for each kind alone comes first and names the kind at fault; the last project
    // holds them all, to show that each record ends where the next begins.
    projects.push_back(kinds);
    for (const auto& project : projects) {
        scene.ClearProject();
        int n = 0;
        for (const std::string& kind : project)
            scene.AddObject(build(kind, n++));
        scene.SetCurrentFrame(3, false);
        const std::vector<uint8_t> first = Saved();

        CSceneManager other(SceneSettingsFiles::Ignore);
        CMemFile file(first.data(), first.size());
        CArchive ar(&file, CArchive::load);
        std::string error;
        ASSERT_TRUE(other.SerializeProject(ar, error)) << project.front() << ": " << error;
        // The reader must use up exactly what was written. A record read too short could otherwise
        // pass unseen at the end of the file.
        EXPECT_EQ(ar.BytesLeft(), 0u);
        ASSERT_EQ(other.GetObjectCount(), int(project.size()));
        for (size_t i = 0; i < project.size(); ++i)
            EXPECT_EQ(other.GetObjectAt(int(i))->GetTypeName(), project[i]);
        EXPECT_EQ(other.GetCurrentFrame(), 3);
        CMemFile again;
        CArchive store(&again, CArchive::store);
        ASSERT_TRUE(other.SerializeProject(store, error)) << error;
        // Comparing a second save covers every stored field at once, including those no check here
        // names.
        EXPECT_EQ(again.Detach(), first) << project.front() << " (" << project.size() << ")";
    }
}

TEST_F(SceneManager, ProjectFilesOpenWhateverTheCaseOfTheirExtension) {
    AddFigures({1, 2});
    for (const char* name : {"a.qrv", "b.QRV", "c.Qrv", "d.qRv"}) {
        const std::string path = home.Path() + "/" + name;
        ASSERT_TRUE(scene.SaveFile(path)) << name;
        CSceneManager other(SceneSettingsFiles::Ignore);
        // Marked modified beforehand, so that the check below shows the opening clearing the mark
        // and not just a fresh scene.
        other.SetModified(1);
        EXPECT_TRUE(other.OpenFile(path, RECT{0, 0, 0, 0})) << name;
        EXPECT_EQ(other.GetObjectCount(), 2) << name;
        EXPECT_FALSE(other.IsModified()) << name;
        EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion);
    }
    // Other files need importers this program does not have yet.
    CCapturingReportSink reports;
    // The extension decides here, and the refusal must leave the two figures in place.
    WriteFileBytes(home.Path() + "/picture.png", {1, 2, 3});
    EXPECT_FALSE(scene.OpenFile(home.Path() + "/picture.png", RECT{0, 0, 0, 0}));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "Open File error!");
    EXPECT_EQ(scene.GetObjectCount(), 2);
}

TEST_F(SceneManager, AProjectWithoutFiguresLoadsEmpty) {
    const std::string path = home.Path() + "/empty.QRV";
    ASSERT_TRUE(scene.SaveFile(path));
    // These figures are added after the save, so the count of 0 shows that opening replaces the
    // old list even when the file brings nothing.
    AddFigures({1, 2});
    ASSERT_TRUE(scene.OpenFile(path, RECT{0, 0, 0, 0}));
    EXPECT_EQ(scene.GetObjectCount(), 0);
}

TEST_F(SceneManager, OpeningTellsObserversOnceAndLeavesTheProjectUnmodified) {
    const std::string path = home.Path() + "/p.QRV";
    AddFigures({1});
    ASSERT_TRUE(scene.SaveFile(path));
    CCountingObserver observer;
    observer.Attach(&scene);
    // Set after the save, which leaves something for the opening to clear.
    scene.SetModified(1);
    ASSERT_TRUE(scene.OpenFile(path, RECT{0, 0, 0, 0}));
    EXPECT_EQ(observer.updates, 1);
    EXPECT_FALSE(scene.IsModified());
}

TEST_F(SceneManager, TheStoredCurrentFrameIsClampedIntoTheProject) {
    struct Case {
        int32_t stored, expected;
    };
    for (const Case& c : {Case{5, 5}, Case{-7, 0}, Case{60, 59}, Case{INT32_MAX, 59}}) {
        CProjectRecord record;
        ProjectSettingsDefaults(record.settings);
        record.settings[ProjectWord::FrameCount] = 60;
        record.currentFrame = c.stored;
        // Supplies no figures, so SaveProjectFile can be called directly with a made-up record.
        // Going through a scene would not do: its own SetCurrentFrame holds the frame inside the
        // project before it could be stored out of range. With 60 frames, 60 and INT32_MAX both
        // come back as 59.
        class CNone : public IFigureRecords {
        public:
            int32_t GetFigureCount() const override { return 0; }
            std::string GetFigureTypeName(int32_t) const override { return {}; }
            void StoreFigure(CArchive&, int32_t) override {}
            bool LoadFigure(CArchive&, const std::string&) override { return false; }
        } none;
        const std::string path = home.Path() + "/frame.QRV";
        std::string detail;
        ASSERT_TRUE(SaveProjectFile(path, record, none, detail)) << detail;
        ASSERT_TRUE(scene.OpenFile(path, RECT{0, 0, 0, 0}));
        EXPECT_EQ(scene.GetCurrentFrame(), c.expected) << c.stored;
    }
}

// A damaged file is reported and the open project stays exactly as it was.
TEST_F(SceneManager, AFileThatCannotBeReadLeavesTheOpenProjectUntouched) {
    AddFigures({1, 2, 3});
    // Length, frame and modified mark all differ from those of a fresh scene, so a failed load
    // that resets one of them is noticed.
    scene.SetFrameRange(0, 80);
    scene.SetCurrentFrame(42, false);
    scene.SetModified(1);
    const std::vector<uint8_t> before = Saved();

    // A valid project of two figures, then ways to spoil it.
    auto project = [](std::unique_ptr<CGraph> a, std::unique_ptr<CGraph> b) {
        CSceneManager source(SceneSettingsFiles::Ignore);
        source.AddObject(std::move(a));
        source.AddObject(std::move(b));
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        std::string error;
        EXPECT_TRUE(source.SerializeProject(ar, error)) << error;
        return file.Detach();
    };
    const std::vector<uint8_t> valid = project(Figure(7), Figure(8));
    // A bare CGraph can be written but not read back, which makes a file that is whole in every
    // byte and still has to be refused.
    const std::vector<uint8_t> bareBase = project(Figure(7), std::make_unique<CGraph>());
    // Figure count: after header (20), settings (52), audio path (1),
    // current frame (4) and movie path (1).
    constexpr size_t kCountAt = 78;
    auto withCount = [&](int32_t count) {
        // Writes the count low byte first, as the archive stores it; going through uint32_t keeps
        // the shift well defined for -1.
        std::vector<uint8_t> bytes = valid;
        for (int i = 0; i < 4; ++i)
            bytes[kCountAt + size_t(i)] = uint8_t(uint32_t(count) >> (8 * i));
        return bytes;
    };
    auto withType = [&](const std::string& from, const std::string& to) {
        // Both names must have the same length, so that the stored string length and everything
        // behind it stay right and the type name is the one thing wrong.
        std::vector<uint8_t> bytes = valid;
        const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
        std::copy(to.begin(), to.end(), at);
        return bytes;
    };
    auto withCanvasWidth = [&](int32_t width) {
        std::vector<uint8_t> bytes = valid;
        // The canvas width is the first settings word and follows the 20-byte header directly.
        for (int i = 0; i < 4; ++i)
            bytes[20 + size_t(i)] = uint8_t(uint32_t(width) >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* detail;
    };
    // Figures count from 0 in the reports: cutting 9 bytes off the end spoils the second one,
    // figure 1, and a count of 3 makes the reader look for a figure 2 that is not there. Counts of
    // -1 and 0x7fffffff must be refused as counts, before a figure is read.
    const Case cases[] = {
        {"truncated header", std::vector<uint8_t>(valid.begin(), valid.begin() + 10),
         "version header"},
        {"truncated figure", std::vector<uint8_t>(valid.begin(), valid.end() - 9), "figure 1"},
        {"one figure more", withCount(3), "figure 2"},
        {"negative count", withCount(-1), "figure count"},
        {"absurd count", withCount(0x7fffffff), "figure count"},
        {"unknown type", withType("star", "stab"), "unknown figure type \"stab\""},
        {"the bare figure base", bareBase, "unknown figure type \"Graph\""},
        {"canvas width 0", withCanvasWidth(0), "project settings"},
        {"empty file", {}, "version header"},
    };
    for (const Case& c : cases) {
        const std::string path = home.Path() + "/damaged.QRV";
        WriteFileBytes(path, c.bytes);
        CCapturingReportSink reports;
        EXPECT_FALSE(scene.OpenFile(path, RECT{0, 0, 0, 0})) << c.name;
        ASSERT_EQ(reports.entries.size(), 1u) << c.name;
        EXPECT_EQ(reports.entries[0].text, "Load File Error!") << c.name;
        EXPECT_NE(reports.entries[0].detail.find(c.detail), std::string::npos)
            << c.name << ": " << reports.entries[0].detail;
        // Compares the whole project as it would be saved, so figures, settings and length are all
        // covered here.
        EXPECT_EQ(Saved(), before) << c.name;
        EXPECT_EQ(scene.GetCurrentFrame(), 42) << c.name;
        EXPECT_TRUE(scene.IsModified()) << c.name;
        EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion) << c.name;
    }

    CCapturingReportSink reports;
    EXPECT_FALSE(scene.OpenFile(home.Path() + "/missing.QRV", RECT{0, 0, 0, 0}));
    ASSERT_EQ(reports.entries.size(), 1u);
    // A file that is not there gives a different text from one that is found but cannot be read,
    // which reports "Load File Error!".
    EXPECT_EQ(reports.entries[0].text, "Open File error!");
    EXPECT_EQ(Saved(), before);
}

// A Movie figure read before the damage grows the project it is read into
// to its video's length; a failed open must not leave that growth on the
// project that stays open.
TEST_F(SceneManager, AFailedOpenKeepsTheLengthOfTheOpenProject) {
    scene.SetMovieOpener(OpenStillMovie);
    // g_stillMovie is global and a failing ASSERT leaves the test early, so a destructor puts the
    // shape back on each way out.
    struct Uninstall {
        ~Uninstall() { g_stillMovie = CStillMovieShape{}; }
    } uninstall;
    // The movie reports 200 frames, far more than the 30 the open project has, so growth caused by
    // reading it cannot go unnoticed.
    g_stillMovie = CStillMovieShape{32, 24, 200};
    auto movie = std::make_unique<CMovieObject>();
    movie->SetMoviePath(home.Path() + "/clip.avi");
    movie->SetSpan(0, 1);
    scene.AddObject(std::move(movie));
    AddFigures({1});
    // Set after the movie is added, since a movie can lengthen the project it belongs to; here the
    // project must stand at 30.
    scene.SetFrameRange(0, 30);
    const std::string saved = home.Path() + "/saved.QRV";
    ASSERT_TRUE(scene.SaveFile(saved));
    const std::vector<uint8_t> valid = ReadFileBytes(saved);
    const std::vector<uint8_t> before = Saved();
    const std::string path = home.Path() + "/cut.QRV";
    // The movie is stored first and the small figure last, so the lost 9 bytes belong to the
    // latter. The movie is read whole, and its effect on the length takes place, before the load
    // fails.
    WriteFileBytes(path, std::vector<uint8_t>(valid.begin(), valid.end() - 9));
    {
        CCapturingReportSink reports;
        EXPECT_FALSE(scene.OpenFile(path, RECT{0, 0, 0, 0}));
    }
    EXPECT_EQ(scene.GetFrameCount(), 30);
    EXPECT_EQ(Saved(), before);
}

// Figures read before the damage must not mark the open project modified.
TEST_F(SceneManager, AFailedOpenKeepsTheModifiedStateOfTheOpenProject) {
    AddFigures({1, 2});
    const std::string saved = home.Path() + "/saved.QRV";
    ASSERT_TRUE(scene.SaveFile(saved));
    const std::vector<uint8_t> valid = ReadFileBytes(saved);
    const std::vector<uint8_t> before = Saved();
    // The two like figures follow the figure count, which ends at byte 82.
    constexpr size_t kFiguresAt = 82;
    struct Case {
        const char* name;
        size_t length;
    };
    const Case cases[] = {
        {"empty", 0},
        {"cut inside the first figure", kFiguresAt + (valid.size() - kFiguresAt) / 4},
        {"cut inside the last figure", valid.size() - 9},
    };
    for (const Case& c : cases) {
        // Both states are tried: a failed open may neither mark a clean project nor clear the mark
        // of an edited one.
        for (const bool modified : {false, true}) {
            const std::string path = home.Path() + "/cut.QRV";
            WriteFileBytes(path, std::vector<uint8_t>(valid.begin(), valid.begin() + c.length));
            scene.SetModified(modified ? 1 : 0);
            CCapturingReportSink reports;
            EXPECT_FALSE(scene.OpenFile(path, RECT{0, 0, 0, 0})) << c.name;
            EXPECT_EQ(scene.IsModified(), modified) << c.name;
            EXPECT_EQ(Saved(), before) << c.name;
        }
    }
}

namespace {

// A figure whose record cannot be written.
class CUnwritableFigure : public CStarObject {
public:
    void Serialize(CArchive& ar) override {
        // The star's record is written first, so the failure comes after part of the file has
        // already been produced.
        CStarObject::Serialize(ar);
        if (ar.IsStoring())
            ar.Fail("no space left on device");
    }
};

} // namespace

TEST_F(SceneManager, AFailedSaveKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    const std::string folder = home.Path() + "/projects";
    fs::create_directories(folder);
    const std::string path = folder + "/p.QRV";
    AddFigures({1});
    ASSERT_TRUE(scene.SaveFile(path));
    const std::vector<uint8_t> before = ReadFileBytes(path);

    scene.AddObject(std::make_unique<CUnwritableFigure>());
    CCapturingReportSink reports;
    EXPECT_FALSE(scene.SaveFile(path));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, "Save File Error!");
    EXPECT_NE(reports.entries[0].detail.find("no space left on device"), std::string::npos);
    // The changes are still unsaved, so the mark has to stay.
    EXPECT_TRUE(scene.IsModified());
    EXPECT_EQ(ReadFileBytes(path), before);
    // Counts the entries of the folder: p.QRV alone may be left, without a half-written file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // Saving does not create folders; it fails with a second report.
    EXPECT_FALSE(scene.SaveFile(home.Path() + "/no/such/folder/p.QRV"));
    EXPECT_EQ(reports.entries.size(), 2u);
}

// Files as older versions of the program wrote them, made with our archive:
// the settings block's form and the audio path follow the version.
TEST_F(SceneManager, OlderDocumentVersionsOpen) {
    struct Case {
        uint16_t version;
        std::vector<int32_t> settings;
        bool audioPath;
        POINT canvas, output;
        int32_t frameCount;
    };
    // The present frame count is kept by documents without the block.
    const Case cases[] = {
        {12,
         {320, 200, 0x11223344, 2, 1, 1, 5, 1, 256, 0, 9, 9, 20, 20, 20, 10},
         false,
         {320, 200},
         {320, 200},
         125},
        {38,
         {320, 200, 0x11223344, 2, 1, 1, 5, 1, 256, 0, 9, 9, 20, 20, 20, 10, 0, 0, 0, 1},
         true,
         {320, 200},
         {320, 200},
         125},
        {40, {640, 360, 0x11223344, 2, 1, 15, 0, 0, 1, 0, 90}, true, {640, 360}, {640, 360}, 90},
        {41,
         {640, 360, 0x11223344, 2, 1, 15, 320, 180, 0, 0, 1, 0, 90},
         true,
         {640, 360},
         {320, 180},
         90},
    };
    for (const Case& c : cases) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            // The version goes into the upper half of the second word: 12 * 0x10000 = 0x000C0000.
            ar << uint32_t(1) << uint32_t(c.version) * 0x10000u << uint32_t(0) << uint32_t(0)
               << uint32_t(0x00010000u);
            for (int32_t word : c.settings)
                ar << word;
            if (c.audioPath)
                ar << std::string();
            // The tail is alike in all four versions: current frame, movie path and a figure count
            // of 0.
            ar << int32_t(4) << std::string("old.mov") << int32_t(0);
        }
        const std::string path = home.Path() + "/old.QRV";
        WriteFileBytes(path, file.Detach());
        CSceneManager opened(SceneSettingsFiles::Ignore);
        ASSERT_TRUE(opened.OpenFile(path, RECT{0, 0, 0, 0})) << c.version;
        EXPECT_EQ(opened.GetCanvasSize(), c.canvas) << c.version;
        EXPECT_EQ(opened.GetOutputSize(), c.output) << c.version;
        EXPECT_EQ(opened.GetFrameCount(), c.frameCount) << c.version;
        EXPECT_EQ(uint32_t(opened.GetBackgroundColor()), 0x11223344u) << c.version;
        EXPECT_EQ(opened.GetCurrentFrame(), 4) << c.version;
        EXPECT_EQ(opened.GetMovieTrack().GetPath(), "old.mov") << c.version;
        EXPECT_EQ(opened.GetObjectCount(), 0) << c.version;
        // Reading switched the global version to that of the file; it must be back for the next
        // save.
        EXPECT_EQ(GetDocumentVersion(), kProgramDocumentVersion);
    }
}

// A project whose outside files are away for a while (a folder moved, the
// project opened on another machine) keeps naming them: saved again, it is
// the same file, and once the files are back it shows them again. The
// sound the project names is told missing once, at the opening.
TEST_F(SceneManager, OutsideFilesMissingAtOpeningAreKeptBySaving) {
    const std::string media = home.Path() + "/media";
    fs::create_directory(media);
    // Three bytes are no real sound, picture or video. The files need to exist, not to be
    // readable, because the test is about the paths the project keeps.
    for (const char* name : {"sound.wav", "picture.png", "fill.png", "clip.gif", "back.avi"})
        WriteFileBytes(media + "/" + name, {1, 2, 3});

    scene.SetAudioPath(media + "/sound.wav");
    scene.GetMovieTrack().SetPath(media + "/back.avi");
    auto picture = std::make_unique<CImageObject>();
    picture->SetFileName(media + "/picture.png");
    scene.AddObject(std::move(picture));
    auto movie = std::make_unique<CMovieObject>();
    movie->SetMoviePath(media + "/clip.gif");
    scene.AddObject(std::move(movie));
    std::unique_ptr<CGraph> filled = Figure(1);
    filled->fill.kind = 2;
    filled->fill.SetImageFile(media + "/fill.png");
    scene.AddObject(std::move(filled));
    const std::string original = home.Path() + "/p.QRV";
    ASSERT_TRUE(scene.SaveFile(original));
    const std::vector<uint8_t> bytes = ReadFileBytes(original);

    // Renaming the folder takes all five files away at once without changing a path in the
    // project.
    fs::rename(media, home.Path() + "/away");
    const std::string again = home.Path() + "/again.QRV";
    {
        CCapturingReportSink reports;
        CSceneManager opened(SceneSettingsFiles::Ignore);
        ASSERT_TRUE(opened.OpenFile(original, RECT{0, 0, 0, 0}));
        EXPECT_EQ(opened.GetAudioPath(), media + "/sound.wav");
        // Counts the reports that name a file in either their text or their detail, so that a
        // second report of the same loss would show.
        const auto names = [&](const std::string& file) {
            return std::count_if(reports.entries.begin(), reports.entries.end(), [&](auto& e) {
                return (e.text + e.detail).find(file) != std::string::npos;
            });
        };
        EXPECT_EQ(names("sound.wav"), 1);
        // Finding the text at position 0 means that the report starts with it; what follows may
        // differ.
        EXPECT_TRUE(std::any_of(reports.entries.begin(), reports.entries.end(),
                                [](auto& e) { return e.text.rfind(kMissingSoundText, 0) == 0; }));
        ASSERT_TRUE(opened.SaveFile(again));
    }
    // Equal bytes mean that no path was emptied or rewritten because its file could not be found.
    EXPECT_EQ(ReadFileBytes(again), bytes);

    fs::rename(home.Path() + "/away", media);
    CCapturingReportSink reports;
    CSceneManager back(SceneSettingsFiles::Ignore);
    ASSERT_TRUE(back.OpenFile(again, RECT{0, 0, 0, 0}));
    EXPECT_EQ(back.GetAudioPath(), media + "/sound.wav");
    // Other reports are allowed, as the three-byte pictures cannot be decoded; the sound must not
    // be named again now that it is back.
    for (const auto& entry : reports.entries)
        EXPECT_EQ((entry.text + entry.detail).find("sound.wav"), std::string::npos) << entry.text;
    const std::string third = home.Path() + "/third.QRV";
    ASSERT_TRUE(back.SaveFile(third));
    EXPECT_EQ(ReadFileBytes(third), bytes);
}

// A project moved together with its pictures (its stored paths name the old
// folder) shows them from beside it once opened, in the window as in the
// headless renderer.
TEST_F(SceneManager, AMovedProjectFindsThePicturesMovedWithIt) {
    const std::string before = home.Path() + "/before";
    fs::create_directory(before);
    // 3 x 2 pixels of 4 bytes each. This has to be a real PNG, unlike the files of the test above,
    // because its size is read back below.
    const std::vector<uint8_t> rgba(3 * 2 * 4, 0xFF);
    ASSERT_TRUE(WriteRgbaPng(before + "/picture.png", rgba.data(), 3, 2));
    auto picture = std::make_unique<CImageObject>();
    picture->SetFileName(before + "/picture.png");
    scene.AddObject(std::move(picture));
    ASSERT_TRUE(scene.SaveFile(before + "/p.QRV"));
    // The project and its picture move together, so the stored path now names a folder that no
    // longer exists.
    fs::rename(before, home.Path() + "/after");

    CCapturingReportSink reports;
    CSceneManager moved(SceneSettingsFiles::Ignore);
    ASSERT_TRUE(moved.OpenFile(home.Path() + "/after/p.QRV", RECT{0, 0, 0, 0}));
    auto* opened = dynamic_cast<CImageObject*>(moved.GetObjectAt(0));
    ASSERT_NE(opened, nullptr);
    int width = 0, height = 0;
    // The size can come only from the picture itself, so 3 x 2 shows that it was found beside the
    // project.
    EXPECT_TRUE(opened->GetImageSize(width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // The stored name stays the old one: finding the picture elsewhere does not rewrite the path.
    EXPECT_EQ(opened->GetFileName(), before + "/picture.png");
    // The project folder is global and would otherwise still point into this test's temporary home
    // when later tests run.
    SetProjectFolder("");
}
