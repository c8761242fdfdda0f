// The print preview: the frame on the page as large as it prints, the
// zoom, and the drag that moves where it prints.
#include "app/core/command_ids.h"
#include "app/dialogs/print_preview.h"
#include "dialog_input.h"
#include "main_frame_fixture.h"
#include "ui/slider_bar.h"

#include <QAction>
#include <QMouseEvent>
#include <QPrinter>
#include <QTimer>

namespace {

// Fixture with a high-resolution printer and a solid 400 by 300 frame. The print placement is
// static state of CVornixDoc and outlives each dialog, so it is reset before and after every test;
// otherwise a zoom or offset left by one test would become the starting point of the next.
class PrintPreview : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        CVornixDoc::SetPrintPlacement(CPrintPlacement{});
        frame.fill(QColor(0x20, 0x80, 0xff));
    }
    void TearDown() override {
        CVornixDoc::SetPrintPlacement(CPrintPlacement{});
        CAppTest::TearDown();
    }
    // Sends press, move and release straight to the view, synchronously. The move names no changed
    // button but reports the left one as held, as Qt does for a real drag; the release reports
    // none held.
    static void Drag(QWidget* view, QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, view->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &press);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
    }

    QPrinter printer{QPrinter::HighResolution};
    QImage frame{400, 300, QImage::Format_ARGB32};
};

} // namespace

// At scale 10 the frame takes the share of the page that its output size
// takes of the printer's page; the zoom scales it.
TEST_F(PrintPreview, ScaleTenShowsTheFrameAtItsOutputSize) {
    CPrintPreviewDlg preview(printer, frame, {});
    preview.resize(600, 700);
    preview.show();
    const CMyPreviewView* view = preview.View();
    const QRectF page = view->PageRect();
    ASSERT_GT(page.width(), 0);
    // Both sides are shares of a page width, so the size of the dialog on screen cancels out.
    EXPECT_NEAR(view->FrameRect().width() / page.width(), 400.0 / printer.width(), 1e-3);
    EXPECT_NEAR(view->FrameRect().height() / page.height(), 300.0 / printer.height(), 1e-3);
    EXPECT_EQ(preview.Zoom()->GetValue(), 10.0f);
    EnterValue(preview.Zoom()->Edit()->Edit(), QStringLiteral("300"));
    EXPECT_DOUBLE_EQ(CVornixDoc::GetPrintPlacement().scale, 300.0);
    // Scale 300 is 30 times scale 10, so the 400-pixel frame spans 12000 printer pixels; scale 1
    // below gives a tenth, 40.
    EXPECT_NEAR(view->FrameRect().width() / page.width(), 400.0 * 30 / printer.width(), 1e-3);
    EnterValue(preview.Zoom()->Edit()->Edit(), QStringLiteral("1"));
    EXPECT_NEAR(view->FrameRect().width() / page.width(), 40.0 / printer.width(), 1e-3);
}

TEST_F(PrintPreview, DraggingHalfThePageMovesTheOffsetHalfThePrinterWidth) {
    CPrintPreviewDlg preview(printer, frame, {});
    preview.resize(600, 700);
    preview.show();
    CMyPreviewView* view = preview.View();
    const QRectF page = view->PageRect();
    const QPoint from = page.center().toPoint();
    const int half = int(page.width() / 2);
    Drag(view, from, from + QPoint(half, 0));
    const QPoint offset = CVornixDoc::GetPrintPlacement().offset;
    EXPECT_NEAR(offset.x(), half * printer.width() / page.width(), 2.0);
    // The drag is cut to whole view pixels, so the exact half is missed by up to one of them. With
    // a page 400 view pixels wide and 4800 printer pixels, that is 12, plus 2 for rounding.
    EXPECT_NEAR(offset.x(), printer.width() / 2.0, printer.width() / page.width() + 2);
    EXPECT_EQ(offset.y(), 0);
    SaveArtifact(&preview, QStringLiteral("quorvane-print-preview.png"));
    // Another preview starts where this one left the frame and the scale.
    EnterValue(preview.Zoom()->Edit()->Edit(), QStringLiteral("25"));
    // Built while the first dialog still exists, so the values must come from the shared
    // placement, and construction must not reset it.
    CPrintPreviewDlg again(printer, frame, {});
    EXPECT_EQ(again.Zoom()->GetValue(), 25.0f);
    EXPECT_EQ(CVornixDoc::GetPrintPlacement().offset, offset);
}

TEST_F(PrintPreview, PrintPrintsThroughTheChosenPrinterAndCloses) {
    int printed = 0;
    CPrintPreviewDlg preview(printer, frame, [&printed](QPrinter&) { ++printed; });
    // The asker stands in for the printer choice; when it returns false, the print callback must
    // not run.
    preview.SetPrintAsker([](QPrinter&) { return false; });
    preview.Print();
    EXPECT_EQ(printed, 0);
    preview.SetPrintAsker([](QPrinter&) { return true; });
    preview.Print();
    EXPECT_EQ(printed, 1);
    EXPECT_EQ(preview.result(), QDialog::Accepted);
}
