// The selection area tools in the shown main window, on a virtual X
// display, as a user works with them: on a painted Painter the magic wand
// selects an orange square, the selection move tool copies it with Shift,
// the selection transform tool turns the selection and the Light tool
// darkens the copy; each step is then undone in turn. A screenshot is kept.
#include "app/canvas/canvas_window.h"
#include "app/panels/paint_tool_panels.h"
#include "app/panels/selection_tool_panels.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"
#include "figures/kinds/painter_object.h"
#include "gl_canvas_fixture.h"
#include "scene/undo_manager.h"
#include "tools/paint/selection_area_tools.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kOrange = 0xFFFF8000u;

class GlSelectionTools : public CGlCanvasTest {
protected:
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* canvas = frame->Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, keys, from);
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(canvas, from + (to - from) * i / 12);
        QTest::mouseRelease(canvas, Qt::LeftButton, keys, to);
    }
    void Click(QPoint at) {
        QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    }
    template <typename Panel> Panel* Use(int32_t toolId) {
        scene->GetToolManager().SelectToolById(toolId);
        QTest::qWait(10);
        return frame->findChild<Panel*>();
    }
    static void PickColour(QWidget* panel, int swatchId, uint32_t colour) {
        auto* swatch = panel->findChild<CColorIconCtrl*>(QString::number(swatchId));
        ASSERT_NE(swatch, nullptr);
        CFillStyle fill;
        fill.kind = 0;
        fill.SetSolidColour(colour);
        swatch->ChangeFillFromUser(fill);
    }
    uint32_t PixelAt(CPainterObject& painter, QPoint window) {
        const POINT p =
            WindowToBlockPixel(painter, window.x(), window.y(), frame->Canvas()->View());
        return painter.GetBlock()->Row(p.y)[p.x];
    }
    CPaintSelection& Selection() {
        return *dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea());
    }
    bool Selected(QPoint window) {
        return Selection().HitTest(CFPoint(float(window.x()), float(window.y())),
                                   frame->Canvas()->View());
    }
};

} // namespace

TEST_F(GlSelectionTools, WandMoveTurnAndLightenOnAPainterEachUndone) {
    scene->GetToolManager().SelectToolById(kToolPaintObject);
    Drag(QPoint(120, 100), QPoint(560, 420));
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    auto* fillPanel = Use<CFillToolOptionDlg>(kToolPainterFill);
    ASSERT_NE(fillPanel, nullptr);
    PickColour(fillPanel, CFillToolOptionDlg::kColourId, kWhite);
    Click(QPoint(300, 250));

    // An orange square: a rectangle selection filled, then let go by a
    // click outside it.
    scene->GetToolManager().SelectToolById(kToolPainterClip);
    Drag(QPoint(160, 140), QPoint(260, 240));
    EXPECT_TRUE(Selected(QPoint(200, 200)));
    PickColour(fillPanel = Use<CFillToolOptionDlg>(kToolPainterFill), CFillToolOptionDlg::kColourId,
               kOrange);
    Click(QPoint(200, 200));
    ASSERT_EQ(PixelAt(*painter, QPoint(200, 200)), kOrange);
    ASSERT_EQ(PixelAt(*painter, QPoint(300, 200)), kWhite) << "the fill kept to the selection";
    scene->GetToolManager().SelectToolById(kToolPainterClip);
    Click(QPoint(400, 350));
    EXPECT_FALSE(Selected(QPoint(200, 200)));

    CComandmanger& undo = scene->GetUndoManager();

    // The wand picks the square out of the white.
    auto* wandPanel = Use<CMagicWoodPanel>(kToolMagicWand);
    ASSERT_NE(wandPanel, nullptr) << "the wand shows its tolerance";
    EXPECT_EQ(wandPanel->GetTolerance(), 36);
    Click(QPoint(210, 190));
    EXPECT_TRUE(Selected(QPoint(170, 150)));
    EXPECT_TRUE(Selected(QPoint(250, 230)));
    EXPECT_FALSE(Selected(QPoint(270, 190)));

    // Shift-dragged 200 to the right: a copy moves, the square stays.
    scene->GetToolManager().SelectToolById(kToolPainterMove);
    Drag(QPoint(210, 190), QPoint(410, 190), Qt::ShiftModifier);
    EXPECT_EQ(PixelAt(*painter, QPoint(210, 190)), kOrange);
    EXPECT_EQ(PixelAt(*painter, QPoint(410, 190)), kOrange);
    EXPECT_EQ(PixelAt(*painter, QPoint(310, 190)), kWhite);
    EXPECT_TRUE(Selected(QPoint(410, 190)));
    EXPECT_FALSE(Selected(QPoint(210, 190)));

    // Turned by the turning handle a quarter round its centre: still the
    // square's place, the corner box grown into a diamond's.
    scene->GetToolManager().SelectToolById(kToolPainterTotalForm);
    QTest::qWait(10);
    EXPECT_TRUE(Selection().HandlesShown());
    CFPoint handles[CTransformHandles::kHandleCount];
    Selection().GetHandles().ComputeHandlePoints(handles, &frame->Canvas()->View());
    CMatrix3 toWindow;
    frame->Canvas()->View().BuildMatrix(toWindow);
    const CFPoint turn = toWindow.MapPoint(handles[CTransformHandles::kRotationHandle]);
    const CFPoint centre = toWindow.MapPoint(Selection().GetHandles().rect.CenterPoint());
    const QPoint from(int(std::lround(turn.x)), int(std::lround(turn.y)));
    const QPoint pivot(int(std::lround(centre.x)), int(std::lround(centre.y)));
    const int reach = from.x() - pivot.x();
    QTest::mousePress(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 9; ++i) {
        const double a = 3.14159265 / 4 * i / 9;
        QTest::mouseMove(frame->Canvas(), pivot + QPoint(int(std::lround(reach * std::cos(a))),
                                                         int(std::lround(reach * std::sin(a)))));
    }
    QTest::mouseRelease(
        frame->Canvas(), Qt::LeftButton, Qt::NoModifier,
        pivot + QPoint(int(std::lround(reach * 0.7071)), int(std::lround(reach * 0.7071))));
    // An eighth turn: the square's corners are cut, its edge middles pass
    // beyond the old sides.
    EXPECT_FALSE(Selected(pivot + QPoint(-46, -46)));
    EXPECT_TRUE(Selected(pivot + QPoint(-62, 0)));
    EXPECT_TRUE(Selected(pivot + QPoint(0, 62)));

    // Darkened with the Light tool across the copy.
    auto* lightPanel = Use<CLightOptionPanel>(kToolLight);
    ASSERT_NE(lightPanel, nullptr) << "the Light tool is reachable from its toolbox group";
    auto* bright = lightPanel->findChild<QCheckBox*>(QString::number(CLightOptionPanel::kBrightId));
    ASSERT_NE(bright, nullptr);
    ASSERT_TRUE(bright->isChecked());
    QTest::mouseClick(bright, Qt::LeftButton, Qt::NoModifier, QPoint(4, bright->height() / 2));
    auto* degree =
        lightPanel->findChild<CValueEditCtrl*>(QString::number(CLightOptionPanel::kDegreeId));
    ASSERT_NE(degree, nullptr);
    auto* typed = degree->findChild<QLineEdit*>();
    ASSERT_NE(typed, nullptr);
    typed->setFocus();
    typed->selectAll();
    QTest::keyClicks(typed, QStringLiteral("100"));
    QTest::keyClick(typed, Qt::Key_Return);
    auto& light = dynamic_cast<CLightTool&>(*scene->GetToolManager().FindTool(kToolLight));
    ASSERT_EQ(light.bright, 0);
    ASSERT_EQ(light.degree, 100);
    Drag(QPoint(380, 190), QPoint(440, 190));
    const uint32_t darker = PixelAt(*painter, QPoint(410, 190));
    EXPECT_LE((darker >> 16) & 0xFF, 0xF5u) << std::hex << darker;
    EXPECT_LE((darker >> 8) & 0xFF, 0x76u) << std::hex << darker;
    EXPECT_EQ(darker & 0xFF, 0u) << std::hex << darker;
    EXPECT_EQ(PixelAt(*painter, QPoint(210, 190)), kOrange) << "outside the selection";

    frame->Canvas()->update();
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-selection.png")));

    // Undone in turn: the stroke, the turn, the copy, the wand.
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_EQ(PixelAt(*painter, QPoint(410, 190)), kOrange);
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_TRUE(Selected(pivot + QPoint(-46, -46)));
    EXPECT_FALSE(Selected(pivot + QPoint(-62, 0)));
    ASSERT_EQ(undo.Undo(), 1);
    // The figure comes back as a copy of its record.
    painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(PixelAt(*painter, QPoint(410, 190)), kWhite);
    EXPECT_EQ(PixelAt(*painter, QPoint(210, 190)), kOrange);
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(Selected(QPoint(210, 190)));
    EXPECT_FALSE(Selected(QPoint(410, 190)));
}
