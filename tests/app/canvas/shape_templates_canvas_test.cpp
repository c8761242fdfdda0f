// The Special Graphics tool in the shown main window, on a virtual X
// display, as a user works with it: the tool's panel shows the 18 shapes as
// thumbnails (making them is no change of the project), a click picks the
// heart, and a drag on the canvas creates it as one undo step. Screenshots
// are kept.
#include "app/core/app_paths.h"
#include "app/panels/shape_template_panel.h"
#include "gl_canvas_fixture.h"
#include "scene/undo_manager.h"
#include "tools/shape_template_tool.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QToolButton>

namespace {

class GlSpecialGraphics : public CGlCanvasTest {
protected:
    void DragOnCanvas(QPoint from, QPoint to) {
        QWidget* canvas = frame->Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 16; ++i) {
            const QPoint at = from + (to - from) * i / 16;
            QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        }
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
    }
};

// Dark, opaque pixels of a thumbnail: the shape drawn on the panel's face.
int ShapePixels(const QToolButton* button) {
    const QImage picture = button->icon().pixmap(24, 24).toImage();
    int dark = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            dark += qAlpha(c) > 200 && qRed(c) < 90 && qGreen(c) < 90 && qBlue(c) < 90;
        }
    return dark;
}

} // namespace

TEST_F(GlSpecialGraphics, AHeartPickedInThePanelIsDraggedOutOnTheCanvas) {
    scene->SetModified(0);
    scene->GetToolManager().SelectToolById(kToolSpecialGraph);
    QTest::qWait(20);
    auto* panel = frame->findChild<CSpecialGraphicPanel*>();
    ASSERT_NE(panel, nullptr) << "the tool shows its panel";
    EXPECT_FALSE(scene->IsModified()) << "making the thumbnails changes nothing of the project";
    EXPECT_TRUE(panel->Note()->isHidden()) << panel->Note()->text().toStdString();
    for (int i = 0; i < CSpecialGraphicPanel::kShapeCount; ++i)
        EXPECT_GT(ShapePixels(panel->ShapeButton(i)), 20) << "thumbnail " << i;
    auto* tool =
        dynamic_cast<CSpecialGraphicTool*>(scene->GetToolManager().FindTool(kToolSpecialGraph));
    ASSERT_NE(tool, nullptr);
    QTest::mouseClick(panel->ShapeButton(13), Qt::LeftButton);
    EXPECT_EQ(tool->GetSelectedShape(), 13);
    EXPECT_TRUE(panel->ShapeButton(13)->isChecked());

    // The objects wizard that follows a creation is not asked for here.
    QSettings(ProfilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("After Create Wizard/Never Ask"), 1);
    const int figures = scene->GetObjectCount();
    const int steps = scene->GetUndoManager().GetUndoStack().GetCount();
    DragOnCanvas(QPoint(220, 160), QPoint(380, 300));
    ASSERT_EQ(scene->GetObjectCount(), figures + 1);
    CGraph* heart = scene->GetObjectAt(figures);
    EXPECT_EQ(heart->GetTypeName(), "Curver");
    EXPECT_TRUE(heart->IsSelected());
    EXPECT_EQ(scene->GetUndoManager().GetUndoStack().GetCount(), steps + 1);

    frame->Canvas()->update();
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(frame->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-special-graphics.png")));
    EXPECT_TRUE(panel->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-special-graphics-panel.png")));

    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    EXPECT_EQ(scene->GetObjectCount(), figures);
}
