// The brush library in the shown main window, as a user works with it: the
// brush tool's current brush opens "Brush Style" from its menu, a Photoshop
// brush file written by scripts/make-abr-corpus.py is imported, a brush is
// double-clicked into the tool and a stroke is painted with it on a new
// Painter. A screenshot of the window with the library is kept.
#include "app/canvas/canvas_window.h"
#include "app/panels/brush_draw_ctrl.h"
#include "app/panels/brush_style_dlg.h"
#include "app/panels/paint_tool_panels.h"
#include "app/shell/main_frame.h"
#include "figures/editing/tool_ids.h"
#include "figures/kinds/painter_object.h"
#include "gl_canvas_fixture.h"
#include "tools/paint/paint_tools.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/image_list_ctrl.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GlBrushLibrary : public CGlCanvasTest {
protected:
    void Drag(QPoint from, QPoint to) { DragOnCanvas(frame->Canvas(), from, to, 16); }
    uint32_t PixelAt(CPainterObject& painter, QPoint window) {
        const POINT p =
            WindowToBlockPixel(painter, window.x(), window.y(), frame->Canvas()->View());
        return painter.GetBlock()->Row(p.y)[p.x];
    }
};

} // namespace

TEST_F(GlBrushLibrary, AnImportedPhotoshopBrushPaintsAStroke) {
    // A new white Painter.
    scene->GetToolManager().SelectToolById(kToolPaintObject);
    Drag(QPoint(120, 100), QPoint(520, 400));
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    scene->GetToolManager().SelectToolById(kToolPainterFill);
    QTest::qWait(10);
    auto* fillPanel = frame->findChild<CFillToolOptionDlg*>();
    ASSERT_NE(fillPanel, nullptr);
    CFillStyle white;
    white.kind = 0;
    white.SetSolidColour(0xFFFFFFFFu);
    fillPanel->findChild<CColorIconCtrl*>(QString::number(CFillToolOptionDlg::kColourId))
        ->ChangeFillFromUser(white);
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    ASSERT_EQ(PixelAt(*painter, QPoint(300, 200)), 0xFFFFFFFFu);

    // The brush tool's panel and its current brush.
    scene->GetToolManager().SelectToolById(kToolPainter);
    QTest::qWait(10);
    auto* panel = frame->findChild<CBrushToolOptionDlg*>();
    ASSERT_NE(panel, nullptr);
    CBrushDrawCtrl* current = panel->Preview();
    ASSERT_EQ(current->Library(), frame->BrushLibrary()) << "the panel reaches the library";
    CFillStyle blue;
    blue.kind = 0;
    blue.SetSolidColour(0xFF1030D0u);
    panel->findChild<CColorIconCtrl*>(QString::number(CBrushToolOptionDlg::kColourId))
        ->ChangeFillFromUser(blue);

    // "Favorite Style Library" from the current brush's menu shows the
    // library beside it.
    QTest::mouseClick(current, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    current->Menu()
        ->findChild<QAction*>(QString::number(CBrushDrawCtrl::kCmdShowLibrary))
        ->trigger();
    CBrushStyleDlg* library = frame->BrushLibrary();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(library));
    EXPECT_EQ(library->BrushPanel(), panel);

    // "Import Photoshop Brushes": the file chosen in the open dialog.
    const std::string abr = TempPath("Strokes.abr");
    WriteFileBytes(abr, ReadFuzzCorpus("abr", "good-v6-2-large-brush.abr").at(0).bytes);
    QString asked;
    context.chooseOpenFile = [&](const QString& title, const QString&, const QString&) {
        asked = title;
        return QString::fromStdString(abr);
    };
    library->Menu()->findChild<QAction*>(QString::number(CBrushStyleDlg::kCmdImport))->trigger();
    EXPECT_EQ(asked, QStringLiteral("PhotoShop Brush File"));
    EXPECT_TRUE(reports.entries.empty());
    EXPECT_EQ(library->Library().CurrentSet(), kBrushSetPhotoshop);
    ASSERT_EQ(library->List()->Count(), 1);
    const CPaintBrush& imported = library->Library().List()[0];
    EXPECT_EQ(imported.name, "Brush_1");
    EXPECT_FLOAT_EQ(imported.size, 44.0f); // (48 + 40) / 2

    // A double click on the brush gives it to the tool, which keeps blue.
    CImageListCtrl* list = library->List();
    const QPoint cell = list->CellRect(0).center();
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(list, Qt::LeftButton, Qt::NoModifier, cell);
    auto* tool = dynamic_cast<CBrushTool*>(scene->GetToolManager().FindTool(kToolPainter));
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Brush().shapeTexture.path, imported.shapeTexture.path);
    EXPECT_EQ(tool->Brush().shape, 1);
    EXPECT_EQ(tool->Brush().paint.colour, 0xFF1030D0u);
    EXPECT_FLOAT_EQ(current->GetBrush().size, 44.0f);

    // A stroke with it: blue paint along the line, the picture's empty
    // corners leave gaps at its edge.
    Drag(QPoint(180, 250), QPoint(460, 250));
    int painted = 0;
    for (int x = 200; x <= 440; x += 10) {
        const uint32_t c = PixelAt(*painter, QPoint(x, 252));
        // Over white, blue paint leaves the blue channel and takes red.
        if (((c >> 16) & 0xFF) < 0xC0 && (c & 0xFF) > 0xC0)
            ++painted;
    }
    EXPECT_GE(painted, 20) << "the stroke is painted in the tool's blue";
    EXPECT_EQ(PixelAt(*painter, QPoint(320, 150)), 0xFFFFFFFFu) << "nothing away from it";

    // The window and the library beside it.
    frame->Canvas()->update();
    QTest::qWait(50);
    const QPixmap window = frame->grab();
    const QPixmap side = library->grab();
    QImage shot(window.width() + side.width() + 8, std::max(window.height(), side.height()),
                QImage::Format_RGB32);
    shot.fill(Qt::darkGray);
    QPainter composer(&shot);
    composer.drawPixmap(0, 0, window);
    composer.drawPixmap(window.width() + 8, 0, side);
    composer.end();
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        shot.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-brush-library.png")));
}
