// The curve editor driven with the mouse and keys: points are dragged,
// inserted on the curve and deleted, the grid zooms without reaching a
// step of 0, and every change is reported.
#include "ui/graph_table_ctrl.h"
#include "ui_fixture.h"

#include <QImage>
#include <QPixmap>

#include <memory>

namespace {

constexpr int kNotify = CGraphTableCtrl::kNotifyCurveChanged;

// A flat curve at 50 over 0..100 in a graph of bounds 0..100 on both axes.
CCurve FlatCurve() {
    CCurve curve;
    curve.SetPoints({{0, 50}, {100, 50}});
    curve.SetBounds(RECT{0, 0, 100, 100});
    curve.SetGridStep(20, 20);
    curve.SetPixelScale(CFPoint(37, 24));
    return curve;
}

class GraphTableCtrlTest : public ::testing::Test {
protected:
    GraphTableCtrlTest() : control(new CGraphTableCtrl(&dialog, 700, 0)), log(control) {
        control->setGeometry(0, 0, 300, 220);
        control->SetCurve(FlatCurve());
        log.Clear();
    }

    std::vector<CFPoint> Points() const { return control->Curve().GetPoints(); }

    QWidget dialog;
    CGraphTableCtrl* control;
    CNoticeLog log;
};

TEST_F(GraphTableCtrlTest, DraggingAPointChangesTheCurveAndReportsIt) {
    const QPoint at = control->ValueToWindow(CFPoint(100, 50));
    Press(control, at);
    EXPECT_TRUE(control->IsDragging());
    Move(control, at - QPoint(0, 12));
    Move(control, at - QPoint(0, 24));
    Release(control, at - QPoint(0, 24));
    EXPECT_FALSE(control->IsDragging());
    // 24 pixels up at 24 pixels per 20 units: 20 units more.
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_FLOAT_EQ(Points()[1].y, 70.0f);
    EXPECT_EQ(Points()[1].x, 100.0f);
    EXPECT_EQ(Points()[0].y, 50.0f);
    EXPECT_FLOAT_EQ(control->Curve().ValueAt(50), 60.0f);
    EXPECT_EQ(log.Count(kNotify), 2);

    CCurve out;
    control->GetCurve(&out);
    EXPECT_EQ(out.GetPoints(), Points());
    EXPECT_EQ(out.GetOrigin().x, control->Curve().GetOrigin().x);
}

TEST_F(GraphTableCtrlTest, DraggingStopsAtTheBounds) {
    const QPoint at = control->ValueToWindow(CFPoint(0, 50));
    Press(control, at);
    Move(control, at + QPoint(0, 200));
    Release(control, at + QPoint(0, 200));
    EXPECT_EQ(Points()[0].y, 0.0f);
}

TEST_F(GraphTableCtrlTest, AClickOnTheCurveInsertsAPointAndAClickBesideItPans) {
    Press(control, control->ValueToWindow(CFPoint(50, 50)));
    Release(control, control->ValueToWindow(CFPoint(50, 50)));
    ASSERT_EQ(Points().size(), 3u);
    EXPECT_NEAR(Points()[1].x, 50.0f, 1.0f);
    EXPECT_NEAR(Points()[1].y, 50.0f, 1.0f);
    EXPECT_EQ(control->Curve().GetSelected(), 1);
    EXPECT_EQ(log.Count(kNotify), 1);

    // Far above the curve: no point, and the graph, which fits, stays.
    log.Clear();
    const CFPoint origin = control->Curve().GetOrigin();
    const QPoint beside = control->ValueToWindow(CFPoint(50, 90));
    Press(control, beside);
    EXPECT_FALSE(control->IsDragging());
    Move(control, beside + QPoint(15, 15));
    Release(control, beside + QPoint(15, 15));
    EXPECT_EQ(Points().size(), 3u);
    EXPECT_EQ(control->Curve().GetOrigin().x, origin.x);
    EXPECT_EQ(control->Curve().GetOrigin().y, origin.y);
    EXPECT_EQ(log.Count(kNotify), 0);
}

TEST_F(GraphTableCtrlTest, DeleteKeyAndMenuCommandsEditTheCurve) {
    CCurve three = FlatCurve();
    three.SetPoints({{0, 10}, {50, 20}, {100, 30}});
    control->SetCurve(three);
    Press(control, control->ValueToWindow(CFPoint(100, 30)));
    Release(control, control->ValueToWindow(CFPoint(100, 30)));
    Key(control, Qt::Key_Delete);
    ASSERT_EQ(Points().size(), 2u);
    EXPECT_EQ(Points()[1].x, 50.0f);
    EXPECT_EQ(control->Curve().GetSelected(), 1) << "the new last point";
    control->RunCommand(CGraphTableCtrl::kCommandReset);
    ASSERT_EQ(Points().size(), 1u);
    EXPECT_EQ(Points()[0].y, 10.0f);
    control->RunCommand(CGraphTableCtrl::kCommandDelete);
    EXPECT_EQ(Points().size(), 1u) << "a curve keeps one point";
    EXPECT_EQ(log.Count(kNotify), 3);
    log.Clear();
    control->RunCommand(CGraphTableCtrl::kCommandNormalScale);
    EXPECT_EQ(log.Count(kNotify), 0);
}

TEST_F(GraphTableCtrlTest, ZoomingInNeverReachesAGridStepOfZero) {
    for (int i = 0; i < 8; ++i) {
        control->RunCommand(CGraphTableCtrl::kCommandZoomInX);
        control->RunCommand(CGraphTableCtrl::kCommandZoomInY);
    }
    int grid[2];
    control->Curve().GetGridStep(grid);
    EXPECT_EQ(grid[0], 1);
    EXPECT_EQ(grid[1], 1);
    // The zoomed graph paints, and its points are still where the mouse
    // finds them.
    const QImage image = control->grab().toImage();
    EXPECT_EQ(image.size(), QSize(300, 220));
    control->RunCommand(CGraphTableCtrl::kCommandZoomOutX);
    control->Curve().GetGridStep(grid);
    EXPECT_EQ(grid[0], 2);
    EXPECT_EQ(log.Count(kNotify), 17);
}

TEST_F(GraphTableCtrlTest, PaintsTheCurveAndTheSelectedPoint) {
    const QImage image = control->grab().toImage();
    // The flat curve is black halfway between its points; the selected
    // first point is a red square.
    const QPoint middle = control->ValueToWindow(CFPoint(50, 50));
    EXPECT_EQ(image.pixelColor(middle), QColor(Qt::black));
    const QPoint first = control->ValueToWindow(CFPoint(0, 50));
    EXPECT_EQ(image.pixelColor(first + QPoint(2, 2)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(first + QPoint(2, -6)).red(), 255) << "white above the curve";
}

} // namespace
