// The form-effect edit tool: a drag on the canvas edits the current
// figure's form effect as one undo step that leaves one key at the current
// frame, whether the effect follows the drag as a session, gets the gesture
// replayed to its TrackMouse, or has nothing to drag at all.
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/core/form_effect.h"
#include "effects/feature_form.h"
#include "effects/free_form.h"
#include "effects/skew_effect.h"
#include "figure_bytes.h"
#include "figures/animation/effect_key_track.h"
#include "figures/animation/key_item.h"
#include "imagefx/image_fx_effect.h"
#include "scene/undo_manager.h"
#include "tool_test_scene.h"
#include "tools/effect_tools.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The effect's stored record: what the drag changed of it.
std::vector<uint8_t> EffectBytes(CFormEffect& effect) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    effect.Serialize(ar);
    return file.Detach();
}

// A skew whose edit answers 0 through the replayed loop: the answer of an
// edit that changed nothing.
class CQuietSkew final : public CSkewEffect {
public:
    std::unique_ptr<CEffectDrag> BeginDrag(uint32_t, const CViewTransform&, const POINT&) override {
        return nullptr;
    }
    int TrackMouse(uint32_t flags, ICanvasWindow& window, const POINT& point) override {
        CSkewEffect::TrackMouse(flags, window, point);
        ++runs;
        return 0;
    }
    int runs = 0;
};

class FormEffectEditTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Tools().SelectToolById(kToolFormEffectEdit);
        ASSERT_NE(dynamic_cast<CFormEffectEditTool*>(Tools().GetCurrentTool()), nullptr);
    }
    // The star, selected, with the effect installed and no effect keys.
    CGraph& StarWith(std::unique_ptr<CFormEffect> effect) {
        CGraph& star = AddStar(200, 150);
        scene.SelectOnly(star);
        star.SetFormEffect(std::move(effect), nullptr);
        scene.GetUndoManager().ClearAll();
        return star;
    }
    // One undo step took the figure back to bytes (to no effect keys when
    // bytes is empty), and none is left.
    void ExpectOneStepBackTo(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
        CGraph& figure = *scene.GetObjectAt(scene.GetObjectCount() - 1);
        if (bytes.empty())
            EXPECT_EQ(EffectKeys(figure), 0);
        else
            EXPECT_EQ(FigureBytes(figure), bytes);
        EXPECT_FALSE(scene.GetUndoManager().CanUndo());
    }
    static int EffectKeys(CGraph& figure) {
        return figure.GetKeyTracks().GetFormEffectTrack()->GetKeyCount();
    }
};

} // namespace

// Every kind of edit: one undo step that undo takes back whole, and one key.
TEST_F(FormEffectEditTool, ADragIsOneUndoStepAndOneKey) {
    const struct {
        int id;
        bool changes; // the drag moves the effect's own values
        // A Grid Form figure's record does not come back byte for byte
        // from any undo snapshot, edited or not: only its keys are compared.
        bool sameBytes;
    } cases[] = {
        {kNoEffectId, false, true},        // the root edit: steps while the button is held
        {kSkewEffectId, true, true},       // a session, live
        {kRotate3DEffectId, true, true},   // a session, live
        {kGridFormEffectId, false, false}, // replayed to its TrackMouse
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CGraph& star = StarWith(CreateFormEffect(c.id));
        ASSERT_EQ(star.GetFormEffect()->GetId(), c.id);
        ASSERT_EQ(EffectKeys(star), 0);
        const std::vector<uint8_t> before = FigureBytes(star);
        const std::vector<uint8_t> effectBefore = EffectBytes(*star.GetFormEffect());

        Drag(Body(200, 150), POINT{230, 175});

        CGraph& edited = *scene.GetCurrentObject();
        EXPECT_EQ(EffectKeys(edited), 1);
        if (c.changes) {
            EXPECT_NE(EffectBytes(*edited.GetFormEffect()), effectBefore);
        }
        ExpectOneStepBackTo(c.sameBytes ? before : std::vector<uint8_t>{});
        scene.SelectOnly(*scene.GetObjectAt(0));
        scene.RemoveAllSelectedObjects();
    }
}

// The skew follows the drag while it runs: the canvas shows each move.
TEST_F(FormEffectEditTool, TheSkewFollowsEachMove) {
    CGraph& star = StarWith(CreateFormEffect(kSkewEffectId));
    auto& skew = dynamic_cast<CSkewEffect&>(*star.GetFormEffect());
    const std::vector<uint8_t> before = FigureBytes(star);
    const POINT press = Body(200, 150);
    Replay({{CGestureStep::Press, press.x, press.y}, {CGestureStep::Move, press.x + 10, press.y}});
    const CFPoint midway = skew.Key().skew;
    Replay({{CGestureStep::Move, press.x + 30, press.y},
            {CGestureStep::Release, press.x + 30, press.y}});
    EXPECT_NE(midway.x, 0.0f);
    EXPECT_GT(skew.Key().skew.x, midway.x);
    ExpectOneStepBackTo(before);
}

// An edit whose loop answers 0 leaves key-frame recording on, and the frame
// still moves on by the record step.
TEST_F(FormEffectEditTool, AQuietEditLeavesKeyRecordingOn) {
    auto quiet = std::make_unique<CQuietSkew>();
    CQuietSkew* effect = quiet.get();
    CGraph& star = StarWith(std::move(quiet));
    Tools().GetSettings().recordKeyFrames = true;
    const int frame = scene.GetCurrentFrame();
    Drag(Body(200, 150), POINT{210, 160});
    EXPECT_EQ(effect->runs, 1);
    EXPECT_TRUE(Tools().GetSettings().recordKeyFrames);
    EXPECT_GT(scene.GetCurrentFrame(), frame);
    EXPECT_EQ(EffectKeys(star), 1);
    EXPECT_NE(effect->Key().skew.x, 0.0f) << "the replayed moves reached the effect";
}

// A press on an unselected figure selects it and edits it at once; a press
// on empty canvas with no figure current does nothing.
TEST_F(FormEffectEditTool, APressSelectsTheFigureHit) {
    CGraph& star = AddStar(200, 150);
    star.SetFormEffect(CreateFormEffect(kSkewEffectId), nullptr);
    scene.DeselectAll();
    scene.GetUndoManager().ClearAll();
    Drag(POINT{20, 20}, POINT{40, 30});
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
    EXPECT_FALSE(star.IsSelected());
    const CFPoint skew = dynamic_cast<CSkewEffect&>(*star.GetFormEffect()).Key().skew;
    Drag(Body(200, 150), POINT{220, 170});
    EXPECT_TRUE(star.IsSelected());
    EXPECT_EQ(scene.GetCurrentObject(), &star);
    EXPECT_NE(dynamic_cast<CSkewEffect&>(*star.GetFormEffect()).Key().skew.x, skew.x);
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
}

// Free form through the tool: a held tool asks the canvas for 20 ms ticks
// and swells on each, in one undo step with a key; Shift with the press
// sets the tool size only: no step, no key, the grid as it was.
TEST_F(FormEffectEditTool, FreeFormTicksWhileHeldAndShiftSetsTheSize) {
    CGraph& star = StarWith(CreateFormEffect(kFreeFormEffectId));
    auto& effect = dynamic_cast<CFreeFormEffect&>(*star.GetFormEffect());
    effect.SetStrength(100);
    const POINT press = Body(200, 150);
    Replay({{CGestureStep::Press, press.x, press.y}});
    ASSERT_TRUE(input.IsDragging());
    EXPECT_EQ(input.DragTickPeriod(), CFreeFormEffect::kTickPeriodMs);
    const std::vector<CFPoint> pressed = effect.points;
    EXPECT_TRUE(input.Tick());
    EXPECT_NE(effect.points, pressed);
    Replay({{CGestureStep::Release, press.x, press.y}});
    EXPECT_FALSE(input.Tick());
    EXPECT_EQ(input.DragTickPeriod(), 0);
    EXPECT_EQ(EffectKeys(*scene.GetCurrentObject()), 1);
    ASSERT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), 2);

    CGraph& edited = *scene.GetCurrentObject();
    auto& swollen = dynamic_cast<CFreeFormEffect&>(*edited.GetFormEffect());
    const std::vector<uint8_t> afterSwell = FigureBytes(edited);
    Drag(press, POINT{press.x + 40, press.y + 30}, CToolEvent::kShift);
    EXPECT_EQ(FigureBytes(*scene.GetCurrentObject()), afterSwell);
    EXPECT_NE(swollen.GetToolSize(), 50.0f);
    EXPECT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), 2);
    // As with Grid Form, the figure's record does not come back byte for
    // byte (the grid is laid over the picture on the way): the keys and the
    // regular grid are compared.
    ExpectOneStepBackTo({});
    auto& undone = dynamic_cast<CFreeFormEffect&>(
        *scene.GetObjectAt(scene.GetObjectCount() - 1)->GetFormEffect());
    const std::vector<CFPoint> regular =
        RegularControlGrid(undone.GetRect(), undone.cols, undone.rows, true);
    ASSERT_EQ(undone.points.size(), regular.size());
    for (size_t i = 0; i < regular.size(); ++i) {
        EXPECT_NEAR(undone.points[i].x, regular[i].x, 1e-3f) << i;
        EXPECT_NEAR(undone.points[i].y, regular[i].y, 1e-3f) << i;
    }
}

// Feature Form on the canvas: a drag in the new-lines state draws a line;
// in the modify state a click on its end with Tab held closes it and with M
// held marks it as a mask, each click one undo step.
TEST_F(FormEffectEditTool, HeldTabAndMReachTheFeatureLines) {
    CGraph& star = StarWith(CreateFormEffect(kFeatureFormEffectId));
    auto& form = dynamic_cast<CFeatureFormEffect&>(*star.GetFormEffect());
    form.SetEditMode(CFeatureLines::kNewLines);
    Drag(POINT{185, 140}, POINT{215, 160});
    ASSERT_EQ(form.FeatureLines().lines.size(), 1u);
    ASSERT_GE(form.FeatureLines().lines[0].points.size(), 2u);
    ASSERT_EQ(form.FeatureLines().lines[0].closed, 0);
    ASSERT_EQ(form.FeatureLines().lines[0].mask, 0);
    form.SetEditMode(CFeatureLines::kModifyLines);

    const struct {
        uint32_t key;
        int closed;
        int mask;
    } clicks[] = {
        {0, 0, 0},                    // a plain click only selects
        {CToolEvent::kTabKey, 1, 0},  // Tab closes the open line
        {CToolEvent::kMaskKey, 1, 1}, // M flips the mask
        {CToolEvent::kTabKey, 0, 1},  // and Tab opens it again
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.key);
        CComandmanger& undo = scene.GetUndoManager();
        const int steps = undo.GetUndoStack().GetCount();
        Replay({{CGestureStep::Press, 215, 160, c.key}, {CGestureStep::Release, 215, 160, c.key}});
        auto& now = dynamic_cast<CFeatureFormEffect&>(*scene.GetCurrentObject()->GetFormEffect());
        ASSERT_EQ(now.FeatureLines().lines.size(), 1u);
        EXPECT_EQ(now.FeatureLines().lines[0].closed, c.closed);
        EXPECT_EQ(now.FeatureLines().lines[0].mask, c.mask);
        // One step: its before and after records.
        EXPECT_EQ(undo.GetUndoStack().GetCount(), steps + 2);
    }
    // Undo takes the last click back alone: the line is closed again.
    ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
    auto& back = dynamic_cast<CFeatureFormEffect&>(*scene.GetCurrentObject()->GetFormEffect());
    EXPECT_EQ(back.FeatureLines().lines[0].closed, 1);
    EXPECT_EQ(back.FeatureLines().lines[0].mask, 1);
}

// --- The image-effect edit tool ---

namespace {

// The Blur's one value starts at 4; each step adds 1 while it is below 100
// and goes back to 0 from there.
constexpr float kBlurStart = 4.0f;
float BlurAfterSteps(int steps) {
    float value = kBlurStart;
    for (int i = 0; i < steps; ++i)
        value = value < 100.0f ? value + 1.0f : 0.0f;
    return value;
}

class ImageEffectEditTool : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Tools().SelectToolById(kToolImageEffectEdit);
        ASSERT_NE(dynamic_cast<CImageEffectEditTool*>(Tools().GetCurrentTool()), nullptr);
    }
    // A star with a Blur, selected alone, at the current frame 10.
    CGraph& BlurredStar(float x, float y) {
        CGraph& star = AddStar(x, y);
        scene.SelectOnly(star);
        star.SetImageEffect(CreateImageEffect(kBlurEffectId), nullptr);
        scene.SetCurrentFrame(10, false);
        scene.GetUndoManager().ClearAll();
        return star;
    }
    static float BlurValue(CGraph& figure) {
        auto* key = dynamic_cast<CSingleValueParam*>(figure.GetImageEffect()->GetParamKey());
        return key ? key->value : -1.0f;
    }
    static int ImageKeys(CGraph& figure) {
        return figure.GetKeyTracks().GetImageEffectTrack()->GetKeyCount();
    }
    // A press at the point, the given number of timer ticks, then the end
    // of the hold: a release, or the right button when cancel is set.
    void Hold(POINT at, int ticks, bool cancel = false) {
        CToolEvent press;
        press.view = site.View();
        press.x = at.x;
        press.y = at.y;
        press.flags = CToolEvent::kLeftButton;
        input.Press(press);
        for (int i = 0; i < ticks; ++i) {
            ASSERT_EQ(input.DragTickPeriod(), CImageEffectEditTool::kStepPeriodMs);
            input.Tick();
        }
        if (cancel) {
            input.Cancel();
        } else {
            CToolEvent release = press;
            release.flags = 0;
            input.Release(release);
        }
    }
};

} // namespace

// Each tick of the hold steps the effect once; the release keys it at the
// current frame as one undo step, which takes it back to the press's
// settings. A hold without a tick changes nothing and records nothing.
TEST_F(ImageEffectEditTool, EachTickStepsTheEffectAndTheHoldIsOneUndoStep) {
    const struct {
        int ticks;
        bool cancel;
    } cases[] = {{0, false}, {1, false}, {3, false}, {3, true}, {97, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        CGraph& star = BlurredStar(200, 150);
        ASSERT_EQ(BlurValue(star), kBlurStart);
        const std::vector<uint8_t> before = FigureBytes(star);

        Hold(Body(200, 150), c.ticks, c.cancel);

        EXPECT_FALSE(input.IsDragging());
        EXPECT_EQ(input.DragTickPeriod(), 0);
        CGraph& held = *scene.GetObjectAt(0);
        EXPECT_EQ(BlurValue(held), BlurAfterSteps(c.ticks));
        CComandmanger& undo = scene.GetUndoManager();
        if (c.ticks == 0) {
            EXPECT_FALSE(undo.CanUndo());
            EXPECT_EQ(ImageKeys(held), 0);
        } else {
            EXPECT_EQ(ImageKeys(held), 1);
            EXPECT_EQ(held.GetKeyTracks().GetImageEffectTrack()->GetKey(0)->GetTime(), 10);
            EXPECT_EQ(undo.GetUndoStack().GetCount(), 2) << "one before/after pair";
            ASSERT_EQ(undo.Undo(), 1);
            EXPECT_FALSE(undo.CanUndo());
            EXPECT_EQ(FigureBytes(*scene.GetObjectAt(0)), before);
            EXPECT_EQ(BlurValue(*scene.GetObjectAt(0)), kBlurStart);
        }
        scene.SelectOnly(*scene.GetObjectAt(0));
        scene.RemoveAllSelectedObjects();
    }
}

// The current figure is the one stepped, wherever the press is; with none
// current the figure under the press is selected and stepped.
TEST_F(ImageEffectEditTool, TheCurrentFigureElseTheOneUnderThePress) {
    CGraph& left = BlurredStar(100, 150);
    CGraph& right = AddStar(300, 150);
    right.SetImageEffect(CreateImageEffect(kBlurEffectId), nullptr);
    scene.SelectOnly(left);
    Hold(Body(300, 150), 2);
    EXPECT_EQ(BlurValue(left), BlurAfterSteps(2));
    EXPECT_EQ(BlurValue(right), kBlurStart);

    scene.DeselectAll();
    Hold(Body(300, 150), 5);
    EXPECT_TRUE(right.IsSelected());
    EXPECT_EQ(scene.GetCurrentObject(), &right);
    EXPECT_EQ(BlurValue(right), BlurAfterSteps(5));
    EXPECT_EQ(BlurValue(left), BlurAfterSteps(2));
}

// A figure without an image effect is only selected; a press on the empty
// canvas with nothing current changes nothing.
TEST_F(ImageEffectEditTool, NoEffectNoFigureNoSteps) {
    CGraph& plain = AddStar(200, 150);
    scene.DeselectAll();
    scene.GetUndoManager().ClearAll();
    const std::vector<uint8_t> before = FigureBytes(plain);
    CToolEvent press;
    press.view = site.View();
    press.x = Body(200, 150).x;
    press.y = Body(200, 150).y;
    press.flags = CToolEvent::kLeftButton;
    input.Press(press);
    EXPECT_TRUE(plain.IsSelected());
    EXPECT_EQ(input.DragTickPeriod(), 0) << "nothing to step";
    input.Release(press);
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
    plain.SetSelected(0);
    EXPECT_EQ(FigureBytes(plain), before);

    press.x = press.y = 20;
    input.Press(press);
    EXPECT_EQ(input.DragTickPeriod(), 0) << "nothing to step";
    input.Release(press);
    EXPECT_FALSE(plain.IsSelected());
    EXPECT_FALSE(scene.GetUndoManager().CanUndo());
}
