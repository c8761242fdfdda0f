// The tween of two tagged figures: the copies' frames and interpolation,
// the project's growth, the tags' life and the refusals.
#include "figures/animation/float_key_track.h"
#include "scene/tween.h"
#include "scene/undo_commands.h"
#include "scene/undo_manager.h"
#include "undo_fixture.h"

#include <gtest/gtest.h>

namespace {

class Tween : public UndoScene {
protected:
    void SetUp() override {
        UndoScene::SetUp();
        ClearTweenTags();
    }
    void TearDown() override {
        ClearTweenTags();
        UndoScene::TearDown();
    }
    // Two stars: opacity 0 at (0, 0) and opacity 0.6 at (60, 120).
    void AddPair(int earlyStart, int earlyEnd, int lateStart, int lateEnd) {
        scene->AddObject(TaggedStar(0.0f, earlyStart, earlyEnd));
        scene->AddObject(TaggedStar(0.6f, lateStart, lateEnd));
        scene->GetObjectAt(1)->GetTransform().position = CFPoint{60, 120};
        for (int i = 0; i < 2; ++i)
            scene->GetObjectAt(i)->SetSelected(1);
    }
};

TEST_F(Tween, CopiesStepFromTheEarlierFigureTowardTheLaterOne) {
    struct CCase {
        int count;
        bool endTagOnEarlier;
        int frameCount; // after the tween, from 60
    };
    const CCase cases[] = {{5, false, 74}, {5, true, 74}, {1, false, 70}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " " << c.endTagOnEarlier);
        while (scene->GetObjectCount() > 0)
            scene->RemoveObjectAt(0);
        scene->SetFrameRange(0, 60);
        AddPair(10, 40, 20, 50);
        CGraph* early = scene->GetObjectAt(0);
        CGraph* late = scene->GetObjectAt(1);
        SetTweenFigure(*scene, c.endTagOnEarlier ? late : early, 0);
        SetTweenFigure(*scene, c.endTagOnEarlier ? early : late, 1);
        ASSERT_TRUE(CanCreateTween(*scene));

        ASSERT_EQ(CreateTweenObjects(*scene, c.count), TweenResult::Created);
        ASSERT_EQ(scene->GetObjectCount(), 2 + c.count);
        EXPECT_EQ(scene->GetFrameCount(), c.frameCount);
        for (int k = 0; k < c.count; ++k) {
            CGraph& copy = *scene->GetObjectAt(2 + k);
            const float t = float(k + 1) / float(c.count + 1);
            EXPECT_EQ(copy.GetStartFrame(), 11 + k);
            EXPECT_EQ(copy.GetEndFrame(), 12 + k);
            EXPECT_NEAR(copy.GetOpacity(), 0.6f * t, 1e-5f);
            EXPECT_NEAR(copy.GetTransform().position.x, 60 * t, 1e-3f);
            EXPECT_NEAR(copy.GetTransform().position.y, 120 * t, 1e-3f);
            EXPECT_FALSE(copy.IsSelected());
            // The state is kept as keys at the copy's frame.
            const CFloatKeyTrack& opacity = *copy.GetKeyTracks().GetOpacityTrack();
            ASSERT_EQ(opacity.GetKeyCount(), 1);
            EXPECT_EQ(opacity.GetKey(0)->GetTime(), 11 + k);
        }
        // The two figures themselves are untouched.
        EXPECT_EQ(early->GetStartFrame(), 10);
        EXPECT_EQ(late->GetOpacity(), 0.6f);
        EXPECT_FALSE(HasTweenTag());
        EXPECT_FALSE(CanCreateTween(*scene));
    }
}

TEST_F(Tween, RefusalsChangeNothingAndKeepTheTags) {
    scene->SetFrameRange(0, 60);
    AddPair(10, 40, 10, 50);
    CGraph* a = scene->GetObjectAt(0);
    CGraph* b = scene->GetObjectAt(1);
    SetTweenFigure(*scene, a, 0);
    EXPECT_FALSE(CanCreateTween(*scene));
    EXPECT_EQ(CreateTweenObjects(*scene, 5), TweenResult::NeedTwoFigures);
    // Tagging the start figure as the end moves the tag.
    SetTweenFigure(*scene, a, 1);
    EXPECT_FALSE(IsTweenFigure(a, 0));
    EXPECT_FALSE(HasTweenFigure(0)) << "the start is left empty";
    EXPECT_TRUE(IsTweenFigure(a, 1));
    SetTweenFigure(*scene, b, 0);
    EXPECT_EQ(CreateTweenObjects(*scene, 5), TweenResult::SameStartFrame);
    EXPECT_EQ(scene->GetObjectCount(), 2);
    EXPECT_EQ(scene->GetFrameCount(), 60);
    EXPECT_TRUE(IsTweenFigure(b, 0));

    // A tag on a figure that left the scene stays set but counts for nothing.
    scene->RemoveObjectAt(1);
    EXPECT_TRUE(HasTweenTag());
    EXPECT_FALSE(CanCreateTween(*scene));
    EXPECT_EQ(CreateTweenObjects(*scene, 5), TweenResult::NeedTwoFigures);
    EXPECT_EQ(scene->GetObjectCount(), 1);
    ClearTweenTags();
    EXPECT_FALSE(HasTweenTag());
}

// A tagged figure that leaves the list takes its tag's reference with it:
// the figure that stands at its place in memory afterwards, the same one put
// back or a new one made there, is not tagged (the canvas would mark it as
// the tween's start, the tween would copy it), while the tag stays set and
// counts for nothing. A tag on a figure that stays is kept.
TEST_F(Tween, AFigureThatLeftTheListTakesNoTagBackIntoIt) {
    struct CCase {
        const char* how;
        // Takes the tagged figure at index 0 out of the list; returns the
        // figure that now stands in the list at its place in memory.
        CGraph* (*leaveAndReturn)(CSceneManager& scene);
        bool endTagStays;
    };
    const CCase cases[] = {
        {"deleted, then its deletion undone",
         [](CSceneManager& scene) {
             scene.DeselectAll();
             scene.GetObjectAt(0)->SetSelected(1);
             scene.RemoveAllSelectedObjects();
             scene.GetUndoManager().Undo();
             return scene.GetObjectAt(0);
         },
         true},
        {"grouped with another figure, then ungrouped",
         [](CSceneManager& scene) {
             CGraph* figure = scene.GetObjectAt(0);
             scene.DeselectAll();
             figure->SetSelected(1);
             scene.GetObjectAt(2)->SetSelected(1);
             scene.GroupSelection();
             scene.UngroupCurrentObject();
             return figure;
         },
         true},
        {"deleted, then a figure of its kind made",
         [](CSceneManager& scene) {
             scene.RemoveObjectAt(0);
             scene.AddObject(TaggedStar(0.9f, 10, 40));
             return scene.GetObjectAt(scene.GetObjectCount() - 1);
         },
         true},
        {"its project closed, then a figure of its kind made",
         [](CSceneManager& scene) {
             scene.ClearProject();
             scene.AddObject(TaggedStar(0.9f, 10, 40));
             return scene.GetObjectAt(0);
         },
         false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.how);
        ClearTweenTags();
        scene->ClearProject();
        scene->SetFrameRange(0, 60);
        AddPair(10, 40, 20, 50);
        scene->AddObject(TaggedStar(0.3f, 0, 60));
        CGraph* late = scene->GetObjectAt(1);
        SetTweenFigure(*scene, scene->GetObjectAt(0), 0);
        SetTweenFigure(*scene, late, 1);
        ASSERT_TRUE(CanCreateTween(*scene));

        // Compared by its address alone once it has gone: the next figure
        // made there must not find the tag.
        const CGraph* const left = scene->GetObjectAt(0);
        CGraph* standing = c.leaveAndReturn(*scene);
        ASSERT_GE(scene->FindObject(standing), 0);
        EXPECT_FALSE(IsTweenFigure(left, 0));
        EXPECT_FALSE(IsTweenFigure(standing, 0));
        EXPECT_TRUE(HasTweenFigure(0));
        EXPECT_FALSE(IsTweenFigure(standing, 1));
        // The end figure went with the project in the last case.
        if (c.endTagStays) {
            EXPECT_TRUE(IsTweenFigure(late, 1));
        }
        EXPECT_TRUE(HasTweenFigure(1));
        EXPECT_FALSE(CanCreateTween(*scene));
        const int count = scene->GetObjectCount();
        EXPECT_EQ(CreateTweenObjects(*scene, 5), TweenResult::NeedTwoFigures);
        EXPECT_EQ(scene->GetObjectCount(), count);
    }
}

// The figure an undo puts back in place of a changed one is a fresh copy;
// it is the same figure to the tags, which keep naming it, and the tween is
// made from it. A figure added and then undone away leaves its tag naming
// nothing, and the figure a redo brings back is not tagged.
TEST_F(Tween, UndoneChangesKeepTheTagAndUndoneAdditionsDropIt) {
    scene->SetFrameRange(0, 60);
    AddPair(10, 40, 20, 50);
    CGraph* early = scene->GetObjectAt(0);
    SetTweenFigure(*scene, early, 0);
    SetTweenFigure(*scene, scene->GetObjectAt(1), 1);
    scene->GetUndoManager().ClearAll();
    scene->RecordObjectChange(*early, 0, 0);
    early->GetOpacity() = 0.3f;
    scene->RecordObjectChange(*early, 1, 0);
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    CGraph* copy = scene->GetObjectAt(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOpacity(), 0.0f);
    EXPECT_TRUE(IsTweenFigure(copy, 0));
    ASSERT_TRUE(CanCreateTween(*scene));
    ASSERT_EQ(CreateTweenObjects(*scene, 1), TweenResult::Created);
    // One copy halfway from the copy's opacity 0 toward 0.6.
    ASSERT_EQ(scene->GetObjectCount(), 3);
    EXPECT_NEAR(scene->GetObjectAt(2)->GetOpacity(), 0.3f, 1e-5f);

    scene->GetUndoManager().ClearAll();
    CGraph& added = *TaggedStar(0.9f, 30, 50).release();
    scene->AddObject(std::unique_ptr<CGraph>(&added));
    const CObjectListCmd recorded(*scene, added);
    SetTweenFigure(*scene, &added, 1);
    SetTweenFigure(*scene, scene->GetObjectAt(0), 0);
    ASSERT_TRUE(CanCreateTween(*scene));
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetObjectCount(), 3);
    EXPECT_TRUE(HasTweenFigure(1));
    EXPECT_FALSE(CanCreateTween(*scene));
    ASSERT_EQ(scene->GetUndoManager().Redo(), 1);
    ASSERT_EQ(scene->GetObjectCount(), 4);
    EXPECT_FALSE(IsTweenFigure(scene->GetObjectAt(3), 1));
    EXPECT_FALSE(CanCreateTween(*scene));
}

// Tags held in one scene name nothing in another, even when both scenes
// gave out the same ids.
TEST_F(Tween, TagsOfOneSceneNameNoFigureOfAnother) {
    AddPair(10, 40, 20, 50);
    SetTweenFigure(*scene, scene->GetObjectAt(0), 0);
    SetTweenFigure(*scene, scene->GetObjectAt(1), 1);
    CSceneManager other(SceneSettingsFiles::Ignore);
    other.AddObject(TaggedStar(0.0f, 10, 40));
    other.AddObject(TaggedStar(0.6f, 20, 50));
    EXPECT_EQ(other.TakeFigureId(other.GetObjectAt(0)), scene->FindFigureId(scene->GetObjectAt(0)));
    EXPECT_FALSE(IsTweenFigure(other.GetObjectAt(0), 0));
    EXPECT_FALSE(CanCreateTween(other));
    EXPECT_TRUE(CanCreateTween(*scene));
}

} // namespace
