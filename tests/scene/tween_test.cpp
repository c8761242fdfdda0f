// The tween of two tagged figures: the copies' frames and interpolation,
// the project's growth, the tags' life and the refusals.
#include "figures/animation/float_key_track.h"
#include "scene/tween.h"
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
        SetTweenFigure(c.endTagOnEarlier ? late : early, 0);
        SetTweenFigure(c.endTagOnEarlier ? early : late, 1);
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
    SetTweenFigure(a, 0);
    EXPECT_FALSE(CanCreateTween(*scene));
    EXPECT_EQ(CreateTweenObjects(*scene, 5), TweenResult::NeedTwoFigures);
    // Tagging the start figure as the end moves the tag.
    SetTweenFigure(a, 1);
    EXPECT_FALSE(IsTweenFigure(a, 0));
    EXPECT_TRUE(IsTweenFigure(a, 1));
    SetTweenFigure(b, 0);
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

} // namespace
