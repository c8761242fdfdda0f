// The paint tools driven as the canvas drives them: gestures replayed
// through the canvas routing on a Painter, each stroke one undo step that
// gives back the exact bytes before it, and redo the bytes after it.
#include "../tool_test_scene.h"
#include "figures/kinds/painter_object.h"
#include "foundation/raster/argb_image.h"
#include "scene/undo_manager.h"
#include "tools/paint/paint_tools.h"

#include <algorithm>
#include <vector>

namespace {

// Every channel of c lies between those of from and to (inclusive), and c
// is nearer to to than from is: a soft dab laid to over from.
bool MovedToward(uint32_t c, uint32_t from, uint32_t to) {
    int moved = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int v = int((c >> shift) & 0xFF), f = int((from >> shift) & 0xFF),
                  t = int((to >> shift) & 0xFF);
        if (v < std::min(f, t) || v > std::max(f, t))
            return false;
        moved += std::abs(v - f) > std::abs(t - f) / 2;
    }
    return moved > 0;
}

std::vector<uint32_t> Bytes(const CPainterObject& painter) {
    const CArgbImage& block = *painter.GetBlock();
    return std::vector<uint32_t>(block.Pixels(), block.Pixels() + block.PixelCount());
}

// A canvas host that reads a fixed colour, and counts the timer requests.
class CPickHost : public ICanvasHost {
public:
    POINT GetClientSize() const override { return POINT{400, 300}; }
    CViewTransform& View() override { return view; }
    void Redraw() override {}
    void UpdateScrollBars(bool) override {}
    void ZoomChanged() override {}
    void ShowRubberBand(const RECT*) override {}
    void ShowStatusText(const std::string& text) override { status = text; }
    bool ReadScreenPixel(int x, int y, uint32_t& rgb) override {
        if (x < 0)
            return false;
        rgb = uint32_t(x) << 16 | uint32_t(y);
        return true;
    }
    void SetToolTimer(int periodMs) override { timers.push_back(periodMs); }
    CViewTransform view;
    std::string status;
    std::vector<int> timers;
};

class PaintTools : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        site.SetHost(&host);
        painter = scene.CreatePainterObject(0, 0xFFFFFFFFu);
        ASSERT_NE(painter, nullptr);
    }
    template <typename Tool> Tool& Use(int32_t id) {
        Tools().SelectToolById(id);
        auto* tool = dynamic_cast<Tool*>(Tools().FindTool(id));
        EXPECT_NE(tool, nullptr);
        return *tool;
    }
    // The block pixel under a canvas point (the Painter covers the canvas).
    uint32_t At(int x, int y) {
        const POINT p = WindowToBlockPixel(*painter, x, y, site.View());
        return painter->GetBlock()->Row(p.y)[p.x];
    }
    // A stroke is one undo step: undo restores before, redo after.
    void ExpectOneStep(const std::vector<uint32_t>& before, int recordsBefore) {
        const std::vector<uint32_t> after = Bytes(*painter);
        EXPECT_NE(after, before);
        EXPECT_GT(scene.GetUndoManager().GetUndoStack().GetCount(), recordsBefore);
        ASSERT_EQ(scene.GetUndoManager().Undo(), 1);
        EXPECT_EQ(Bytes(*painter), before);
        ASSERT_EQ(scene.GetUndoManager().Redo(), 1);
        EXPECT_EQ(Bytes(*painter), after);
    }

    CPickHost host;
    CPainterObject* painter = nullptr;
};

TEST_F(PaintTools, ABrushStrokeIsOneUndoStepAndMarksTheProject) {
    CBrushTool& brush = Use<CBrushTool>(kToolPainter);
    brush.Brush().size = 8;
    brush.Brush().paint.SetSolidColour(0xFF0000FFu);
    brush.ApplyOptionPanel(nullptr);
    scene.SetModified(0);
    const std::vector<uint32_t> before = Bytes(*painter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    Drag(POINT{50, 50}, POINT{150, 80});
    EXPECT_TRUE(MovedToward(At(100, 65), 0xFFFFFFFFu, 0xFF0000FFu)) << std::hex << At(100, 65);
    EXPECT_EQ(At(100, 120), 0xFFFFFFFFu);
    EXPECT_TRUE(scene.IsModified());
    ExpectOneStep(before, records);
}

TEST_F(PaintTools, AClickPaintsOneDabAtThePoint) {
    CBrushTool& brush = Use<CBrushTool>(kToolPainter);
    brush.Brush().size = 6;
    brush.Brush().paint.SetSolidColour(0xFFFF0000u);
    brush.ApplyOptionPanel(nullptr);
    Replay({{CGestureStep::Press, 200, 100}, {CGestureStep::Release, 200, 100}});
    EXPECT_TRUE(MovedToward(At(200, 100), 0xFFFFFFFFu, 0xFFFF0000u)) << std::hex << At(200, 100);
    EXPECT_EQ(At(210, 100), 0xFFFFFFFFu);
}

// Alt at the press starts at pressure 0 and adds 0.01 per move; Control
// later jumps to 1 and takes 0.01 off per move.
TEST_F(PaintTools, AltAndControlSimulateThePressureOfTheStrokeEnds) {
    CBrushTool& brush = Use<CBrushTool>(kToolPainter);
    Replay({{CGestureStep::Press, 10, 10, CToolEvent::kAlt}});
    EXPECT_FLOAT_EQ(brush.GetPressure(), 0.0f);
    for (int i = 1; i <= 5; ++i) {
        Replay({{CGestureStep::Move, 10 + i, 10}});
        EXPECT_NEAR(brush.GetPressure(), 0.01f * float(i), 1e-5f) << i;
    }
    Replay({{CGestureStep::Move, 20, 10, CToolEvent::kControl}});
    EXPECT_NEAR(brush.GetPressure(), 0.99f, 1e-5f);
    Replay({{CGestureStep::Move, 21, 10, CToolEvent::kControl}});
    EXPECT_NEAR(brush.GetPressure(), 0.98f, 1e-5f);
    Replay({{CGestureStep::Release, 21, 10}});
}

TEST_F(PaintTools, ShiftLocksTheStrokeToTheAxisOfItsFirstMove) {
    struct Case {
        int dx, dy, mode;
    };
    for (const Case& c : {Case{10, 2, 0}, Case{2, 10, 1}, Case{5, 5, 2}, Case{5, -5, 3}}) {
        CBrushTool& brush = Use<CBrushTool>(kToolPainter);
        Replay({{CGestureStep::Press, 100, 100},
                {CGestureStep::Move, 100 + c.dx, 100 + c.dy, CToolEvent::kShift}});
        EXPECT_EQ(brush.GetAxisMode(), c.mode) << c.dx << "," << c.dy;
        Replay({{CGestureStep::Release, 100 + c.dx, 100 + c.dy}});
    }
}

// On a Painter turned by 90 degrees, a click paints the block pixel under
// the cursor, found through the turn.
TEST_F(PaintTools, PaintingOnATurnedPainterMapsThroughItsTransform) {
    painter->GetTransform().angle = 90.0f;
    CBrushTool& brush = Use<CBrushTool>(kToolPainter);
    brush.Brush().size = 4;
    brush.Brush().paint.SetSolidColour(0xFF00FF00u);
    brush.ApplyOptionPanel(nullptr);
    Replay({{CGestureStep::Press, 210, 140}, {CGestureStep::Release, 210, 140}});
    const POINT p = WindowToBlockPixel(*painter, 210, 140, site.View());
    EXPECT_TRUE(MovedToward(painter->GetBlock()->Row(p.y)[p.x], 0xFFFFFFFFu, 0xFF00FF00u));
    // Unturned, the same window point lies elsewhere in the block.
    painter->GetTransform().angle = 0.0f;
    const POINT q = WindowToBlockPixel(*painter, 210, 140, site.View());
    EXPECT_FALSE(p.x == q.x && p.y == q.y);
}

// A pen stroke paints with the pressure of every report and marks the
// project; the pen's eraser end erases whatever tool is current.
TEST_F(PaintTools, APenStrokeFollowsThePressureAndTheEraserEndErases) {
    CBrushTool& brush = Use<CBrushTool>(kToolPainter);
    scene.SetModified(0);
    CToolEvent pen;
    pen.view = site.View();
    pen.x = 100;
    pen.y = 100;
    pen.pressure = 0.3f;
    pen.flags = CToolEvent::kLeftButton;
    ASSERT_TRUE(input.PenPress(pen, PenButton::Tip));
    EXPECT_FLOAT_EQ(brush.GetPressure(), 0.3f);
    pen.x = 140;
    pen.pressure = 0.7f;
    input.Move(pen);
    EXPECT_FLOAT_EQ(brush.GetPressure(), 0.7f);
    input.Release(pen);
    EXPECT_TRUE(scene.IsModified());
    EXPECT_NE(At(120, 100), 0xFFFFFFFFu);

    pen.x = 300;
    pen.y = 200;
    ASSERT_TRUE(input.PenPress(pen, PenButton::Eraser));
    input.Release(pen);
    EXPECT_LT(At(300, 200) >> 24, 0x40u);
}

// A press whose first move report comes at the press point still erases.
TEST_F(PaintTools, AClickErasesOneDabEvenAfterAMoveAtThePressPoint) {
    CEreaseTool& erase = Use<CEreaseTool>(kToolPainterErase);
    erase.Brush().size = 10;
    erase.ApplyOptionPanel(nullptr);
    const std::vector<uint32_t> before = Bytes(*painter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    Replay({{CGestureStep::Press, 60, 60},
            {CGestureStep::Move, 60, 60},
            {CGestureStep::Release, 60, 60}});
    EXPECT_LT(At(60, 60) >> 24, 0x40u);
    // No halo: pixels beside the tip keep their alpha.
    EXPECT_EQ(At(80, 60), 0xFFFFFFFFu);
    ExpectOneStep(before, records);
}

TEST_F(PaintTools, FillFloodsTheClosedAreaUnderTheClick) {
    // A closed black square outline on the white Painter.
    for (int i = 100; i <= 140; ++i) {
        for (const POINT& p : {POINT{i, 100}, POINT{i, 140}, POINT{100, i}, POINT{140, i}}) {
            const POINT b = WindowToBlockPixel(*painter, p.x, p.y, site.View());
            painter->GetBlock()->Row(b.y)[b.x] = 0xFF000000u;
        }
    }
    CFillTool& fill = Use<CFillTool>(kToolPainterFill);
    fill.colour = 0xFFFF8000u;
    fill.tolerance = 0;
    const std::vector<uint32_t> before = Bytes(*painter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    Replay({{CGestureStep::Press, 120, 120}, {CGestureStep::Release, 120, 120}});
    EXPECT_EQ(At(120, 120), 0xFFFF8000u);
    EXPECT_EQ(At(139, 139), 0xFFFF8000u);
    EXPECT_EQ(At(140, 120), 0xFF000000u);
    EXPECT_EQ(At(160, 120), 0xFFFFFFFFu);
    ExpectOneStep(before, records);
}

TEST_F(PaintTools, ThePickerSetsTheColoursOfTheToolsItIsToldTo) {
    uint32_t panelColour = 0, libraryAdds = 0;
    services.setCurrentColour = [&](uint32_t c) { panelColour = c; };
    services.addCurrentColourToLibrary = [&] { ++libraryAdds; };
    auto& fill = *dynamic_cast<CFillTool*>(Tools().FindTool(kToolPainterFill));
    auto& gun = *dynamic_cast<CGunTool*>(Tools().FindTool(kToolGun));
    auto& brush = *dynamic_cast<CBrushTool*>(Tools().FindTool(kToolPainter));
    CAbsorbTool& picker = Use<CAbsorbTool>(kToolColorAbsorb);
    picker.setSpray = 0;
    Replay({{CGestureStep::Press, 0x12, 0x34}, {CGestureStep::Move, 0x56, 0x78}});
    EXPECT_EQ(panelColour, 0xFF560078u);
    EXPECT_EQ(fill.colour, 0xFF560078u);
    EXPECT_EQ(brush.Brush().paint.colour, 0xFF560078u);
    EXPECT_NE(gun.colour, 0xFF560078u);
    EXPECT_EQ(libraryAdds, 0u);
    // Outside what can be read: a message, and the colour stays.
    Replay({{CGestureStep::Move, -5, 10}});
    EXPECT_FALSE(host.status.empty());
    EXPECT_EQ(fill.colour, 0xFF560078u);
    Replay({{CGestureStep::Release, -5, 10}});
    EXPECT_EQ(libraryAdds, 1u);
}

TEST_F(PaintTools, SprayPaintsOnTimerTicksOnly) {
    CGunTool& gun = Use<CGunTool>(kToolGun);
    gun.degree = 90;
    const std::vector<uint32_t> before = Bytes(*painter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    // A press and release before the first tick sprays nothing.
    Replay({{CGestureStep::Press, 100, 100}, {CGestureStep::Release, 100, 100}});
    EXPECT_EQ(Bytes(*painter), before);
    ASSERT_EQ(host.timers.size(), 2u);
    EXPECT_EQ(host.timers[0], 40);
    EXPECT_EQ(host.timers[1], 0);
    // ... and leaves no undo step.
    EXPECT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), records);
    Replay({{CGestureStep::Press, 100, 100}});
    CToolEvent tick;
    tick.x = 100;
    tick.y = 100;
    input.Timer(tick);
    EXPECT_GT(gun.LastTickCount(), 0);
    EXPECT_LE(gun.LastTickCount(), 90 * 4); // n x n x 90% tries at n = 20
    tick.x = 130;
    input.Timer(tick);
    Replay({{CGestureStep::Release, 130, 100}});
    ExpectOneStep(before, records);
}

TEST_F(PaintTools, BlurStrokeSoftensAndUndoes) {
    for (int y = 0; y < painter->GetBlock()->Height(); ++y)
        for (int x = 0; x < painter->GetBlock()->Width(); ++x)
            painter->GetBlock()->Row(y)[x] = ((x / 3 + y / 3) % 2) ? 0xFF000000u : 0xFFFFFFFFu;
    CBlurTool& blur = Use<CBlurTool>(kToolBlur);
    blur.daub = 0;
    blur.Brush().size = 12;
    blur.ApplyOptionPanel(nullptr);
    const std::vector<uint32_t> before = Bytes(*painter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    Drag(POINT{100, 100}, POINT{160, 100});
    int grey = 0;
    for (int x = 100; x < 160; ++x) {
        const uint32_t c = At(x, 100) & 0xFF;
        grey += c != 0 && c != 0xFF;
    }
    EXPECT_GT(grey, 30);
    ExpectOneStep(before, records);
}

TEST_F(PaintTools, CloneLaysTheMaterialAlignedWithTheBlock) {
    CCloneTool& clone = Use<CCloneTool>(kToolClone);
    clone.material.kind = -1;
    clone.Brush().size = 10;
    clone.ApplyOptionPanel(nullptr);
    const std::vector<uint32_t> before = Bytes(*painter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    Drag(POINT{100, 100}, POINT{140, 100});
    ASSERT_NE(clone.GetTexture(), nullptr);
    const POINT p = WindowToBlockPixel(*painter, 120, 100, site.View());
    const CArgbImage& texture = *clone.GetTexture();
    EXPECT_TRUE(MovedToward(At(120, 100), 0xFFFFFFFFu, texture.Row(p.y)[p.x]));
    ExpectOneStep(before, records);
}

using PaintToolsWithoutPainter = ToolTest;

TEST_F(PaintToolsWithoutPainter, APressWithoutAPainterSaysSoAndRecordsNothing) {
    CPickHost host;
    site.SetHost(&host);
    Tools().SelectToolById(kToolPainter);
    const int records = scene.GetUndoManager().GetUndoStack().GetCount();
    Replay({{CGestureStep::Press, 390, 290}, {CGestureStep::Release, 390, 290}});
    EXPECT_EQ(host.status, "There is not selected painter object for paint!");
    EXPECT_EQ(scene.GetUndoManager().GetUndoStack().GetCount(), records);
    site.SetHost(nullptr);
}

} // namespace

// Over the canvas each paint tool shows its own cursor: the tools that lay
// dabs the outline of a dab as wide as it shows (its size by the view's
// zoom and the Painter's scale), Fill the bucket, the picker the
// eyedropper.
TEST_F(PaintTools, EachToolShowsItsCursorAndTheDabOutlineFollowsSizeAndZoom) {
    ASSERT_EQ(scene.GetCurrentObject(), painter);
    painter->GetTransform().scale = CFPoint(1.5f, -2.5f); // shows twice its size
    Use<CBrushTool>(kToolPainter).Brush().size = 10;
    Use<CEreaseTool>(kToolPainterErase).Brush().size = 6;
    Use<CBlurTool>(kToolBlur).Brush().size = 8;
    Use<CCloneTool>(kToolClone).Brush().size = 5;
    Use<CGunTool>(kToolGun).size = 20;
    CViewTransform view;
    view.SetZoom(3);
    struct Case {
        int32_t id;
        CursorShape shape;
        float width; // on the canvas, for the outline
    };
    const Case cases[] = {
        {kToolPainter, CursorShape::BrushOutline, 60},
        {kToolPainterErase, CursorShape::BrushOutline, 36},
        {kToolBlur, CursorShape::BrushOutline, 48},
        {kToolClone, CursorShape::BrushOutline, 30},
        {kToolGun, CursorShape::BrushOutline, 120},
        {kToolPainterFill, CursorShape::Bucket, 0},
        {kToolColorAbsorb, CursorShape::Eyedropper, 0},
    };
    for (const Case& c : cases) {
        Tools().SelectToolById(c.id);
        CToolEvent event;
        event.view = view;
        event.x = 120;
        event.y = 90;
        ASSERT_TRUE(input.SetCursor(event)) << c.id;
        ASSERT_TRUE(event.cursor.has_value()) << c.id;
        EXPECT_EQ(*event.cursor, c.shape) << c.id;
        if (c.shape == CursorShape::BrushOutline) {
            EXPECT_FLOAT_EQ(event.cursorSize, c.width) << c.id;
        }
    }

    // Without a current Painter only the zoom counts.
    scene.DeselectAll();
    ASSERT_EQ(scene.GetCurrentObject(), nullptr);
    Tools().SelectToolById(kToolPainter);
    CToolEvent event;
    event.view = view;
    ASSERT_TRUE(input.SetCursor(event));
    EXPECT_FLOAT_EQ(event.cursorSize, 30);
}
