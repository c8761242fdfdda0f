// The print preview from the File menu shows the project's frame, rendered
// at its output size, on the page where it prints.
#include "app/core/command_ids.h"
#include "app/dialogs/print_preview.h"
#include "dialog_input.h"
#include "gl_canvas_fixture.h"

#include <QAction>
#include <QPrinter>

namespace {

using GlPrintPreview = CGlCanvasTest;

} // namespace

TEST_F(GlPrintPreview, PreviewShowsTheFrameOnThePage) {
    CVornixDoc::SetPrintPlacement(CPrintPlacement{});
    QImage shown;
    int dpi = 0;
    QRectF frameRect, pageRect;
    context.runModal = [&](QDialog& dialog) {
        auto* preview = qobject_cast<CPrintPreviewDlg*>(&dialog);
        if (!preview)
            return int(QDialog::Rejected);
        dpi = preview->Printer().resolution();
        preview->resize(700, 800);
        preview->show();
        shown = preview->View()->grab().toImage();
        frameRect = preview->View()->FrameRect();
        pageRect = preview->View()->PageRect();
        SaveArtifact(preview, QStringLiteral("quorvane-print-preview-sample.png"));
        return int(QDialog::Rejected);
    };
    frame->Commands().Action(kCmdFilePrintPreview)->trigger();
    ASSERT_FALSE(shown.isNull()) << "the preview did not open";
    // The page of the print itself: a preview at screen resolution would
    // show the frame many times larger than it prints.
    EXPECT_EQ(dpi, QPrinter(QPrinter::HighResolution).resolution());
    // The frame at the page's top-left, as wide as 640 output pixels are on
    // the printer's page.
    EXPECT_NEAR(frameRect.left(), pageRect.left(), 1.0);
    EXPECT_GT(frameRect.width(), 4.0);
    const double ratio = shown.devicePixelRatio();
    const QColor inside = shown.pixelColor((frameRect.center() * ratio).toPoint());
    const QColor page =
        shown.pixelColor(((pageRect.bottomRight() - QPointF(10, 10)) * ratio).toPoint());
    EXPECT_EQ(page, QColor(Qt::white));
    EXPECT_NE(inside, QColor(Qt::white)) << "no frame on the page";
}
