// A figure changed through CFigureChange: one undo step that takes the
// figure back to its stored bytes and brings the change again, the project
// marked modified, and the observers told once, after the step is whole.
#include "figure_bytes.h"
#include "scene/figure_change.h"
#include "undo_fixture.h"

namespace {

// Counts kHintProject notices and notes whether the step they announce was
// already whole (both halves on the undo stack) when each came.
class CChangeObserver : public CSceneObserver {
public:
    explicit CChangeObserver(CSceneManager& scene) : m_scene(scene) {
        SetHints({kHintProject});
        Attach(&scene);
    }
    void OnSceneUpdate() override {
        ++notices;
        stackAtNotice = m_scene.GetUndoManager().GetUndoStack().GetCount();
    }
    int notices = 0;
    int stackAtNotice = -1;

private:
    CSceneManager& m_scene;
};

class FigureChange : public UndoScene {};

// How a change is made: in one call, or held open across several edits.
struct ChangeCase {
    const char* name;
    void (*change)(CSceneManager&, CStarObject&);
};

void Grow(CStarObject& star) {
    star.radius += 15;
    star.SetStarParams(0.25f, 7, 0.1f, 30.0f, 1);
}

void InOneCall(CSceneManager& scene, CStarObject& star) {
    ChangeFigure(scene, star, [&] { Grow(star); });
}

void HeldAcrossEditsThenCommitted(CSceneManager& scene, CStarObject& star) {
    CFigureChange change(scene, star);
    star.radius += 5;
    Grow(star);
    change.Commit();
    change.Commit();
}

void HeldUntilItGoes(CSceneManager& scene, CStarObject& star) {
    CFigureChange change(scene, star);
    Grow(star);
}

const ChangeCase kChangeCases[] = {
    {"InOneCall", &InOneCall},
    {"HeldAcrossEditsThenCommitted", &HeldAcrossEditsThenCommitted},
    {"HeldUntilItGoes", &HeldUntilItGoes},
};

} // namespace

TEST_F(FigureChange, IsOneUndoStepThatRestoresTheStoredBytesAndIsToldOnce) {
    for (const ChangeCase& c : kChangeCases) {
        SCOPED_TRACE(c.name);
        MakeScene(5);
        AddTags({1.0f, 0.5f});
        auto& star = dynamic_cast<CStarObject&>(*scene->GetObjectAt(1));
        // Selected, as the figure a panel changes is: an undo selects the
        // figure it restores.
        scene->SelectOnly(star);
        const std::vector<uint8_t> before = FigureBytes(star);
        const std::vector<uint8_t> other = FigureBytes(*scene->GetObjectAt(0));
        CChangeObserver observer(*scene);
        scene->SetModified(0);

        c.change(*scene, star);
        const std::vector<uint8_t> after = FigureBytes(*scene->GetObjectAt(1));
        ASSERT_NE(after, before);
        EXPECT_EQ(Undo().GetUndoStack().GetCount(), 2) << "one before/after pair";
        EXPECT_EQ(observer.notices, 1);
        EXPECT_EQ(observer.stackAtNotice, 2) << "told once the step is whole";
        EXPECT_TRUE(scene->IsModified());

        ASSERT_EQ(Undo().Undo(), 1);
        EXPECT_EQ(FigureBytes(*scene->GetObjectAt(1)), before);
        EXPECT_FALSE(Undo().CanUndo()) << "the change was a single step";
        ASSERT_EQ(Undo().Redo(), 1);
        EXPECT_EQ(FigureBytes(*scene->GetObjectAt(1)), after);
        EXPECT_EQ(FigureBytes(*scene->GetObjectAt(0)), other) << "the other figure is untouched";
    }
}

TEST_F(FigureChange, StartsANewHistoryOfRedo) {
    AddTags({1.0f});
    auto& star = dynamic_cast<CStarObject&>(*scene->GetObjectAt(0));
    ChangeFigure(*scene, star, [&] { Grow(star); });
    ASSERT_EQ(Undo().Undo(), 1);
    ASSERT_TRUE(Undo().CanRedo());
    auto& restored = dynamic_cast<CStarObject&>(*scene->GetObjectAt(0));
    ChangeFigure(*scene, restored, [&] { restored.radius = 3; });
    EXPECT_FALSE(Undo().CanRedo());
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 2);
}

TEST_F(FigureChange, AFigureThatLeftTheSceneMeanwhileRecordsNoAfterAndTellsNobody) {
    AddTags({1.0f, 0.5f});
    CChangeObserver observer(*scene);
    {
        CFigureChange change(*scene, *scene->GetObjectAt(1));
        scene->RemoveObjectAt(1);
        // Commit runs as the change goes, and must not touch the deleted figure.
    }
    EXPECT_EQ(Undo().GetUndoStack().GetCount(), 1) << "only the before half";
    EXPECT_EQ(observer.notices, 0);
    EXPECT_EQ(Tags(), (std::vector<float>{1.0f}));
}
