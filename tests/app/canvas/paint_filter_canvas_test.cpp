// A user's run of a paint filter on the shown canvas, on a virtual X
// display: a painted Painter, a selection over part of it, the
// "Saturation/Hue Adjust" dialog from the menu with its hue slider dragged
// (the canvas shows the preview), OK, then undo. A screenshot of the canvas
// with the dialog over it is kept.
#include "app/panels/paint_filter_dialogs.h"
#include "figures/kinds/painter_object.h"
#include "gl_canvas_fixture.h"
#include "imagefx/filters/paint_filter.h"
#include "panel_clicks.h"
#include "scene/undo_manager.h"
#include "tools/painter/paint_selection.h"
#include "ui/slider_bar.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint32_t> BlockPixels(const CPainterObject& painter) {
    const CArgbImage& block = *painter.GetBlock();
    return std::vector<uint32_t>(block.Pixels(), block.Pixels() + block.PixelCount());
}

class GlPaintFilter : public CGlCanvasTest {};

} // namespace

TEST_F(GlPaintFilter, HueSaturationPreviewsOnTheCanvasAndOkIsOneUndoStep) {
    // A Painter painted with bands of saturated colours over the middle of
    // the canvas.
    const int w = 480, h = 320;
    std::vector<uint32_t> paint(size_t(w) * size_t(h));
    const uint32_t bands[] = {0xFFE03020, 0xFF20C040, 0xFF3050E0, 0xFFE0C020, 0xFFC020C0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            paint[size_t(y) * size_t(w) + size_t(x)] = bands[size_t((x + y) / 40 % 5)];
    auto made = std::make_unique<CPainterObject>();
    ASSERT_TRUE(made->SetPixels(paint.data(), w, h));
    const POINT canvas = scene->GetCanvasSize();
    made->GetTransform().position = CFPoint{float(canvas.x / 2), float(canvas.y / 2)};
    CPainterObject& painter = *made;
    scene->AddObject(std::move(made));
    scene->SelectOnly(painter);
    scene->GetUndoManager().ClearAll();
    scene->NotifyObservers(kHintProject);

    // The selection: a window rectangle over part of it.
    auto* selection = dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea());
    ASSERT_NE(selection, nullptr);
    selection->SetRect(RECT{200, 150, 460, 330}, frame->Canvas()->View());
    selection->BuildMask(RegionPoints::Keep);
    painter.BuildSelectionMask();
    const CSelectionBounds bounds = painter.GetSelectionBounds();
    ASSERT_FALSE(bounds.IsEmpty()) << "the selection lies over the Painter";
    ASSERT_EQ(bounds.space, PixelSpace::Canvas);
    const std::vector<uint32_t> before = BlockPixels(painter);
    frame->Canvas()->update();
    QTest::qWait(20);
    const QImage canvasBefore = frame->Canvas()->grabFramebuffer();

    // The menu item, as the user finds it.
    QMenu* menu = frame->menuBar()->findChild<QMenu*>(QStringLiteral("Paint Fi&lter"));
    ASSERT_NE(menu, nullptr);
    QMenu* colour = menu->findChild<QMenu*>(QStringLiteral("Color"));
    ASSERT_NE(colour, nullptr);
    QAction* hueSat = nullptr;
    for (QAction* action : colour->actions())
        if (action->text() == QStringLiteral("Saturation/Hue Adjust"))
            hueSat = action;
    ASSERT_NE(hueSat, nullptr);
    frame->Commands().UpdateActions();
    ASSERT_TRUE(hueSat->isEnabled());

    std::vector<uint32_t> preview;
    bool canvasShowedIt = false;
    context.runModal = [&](QDialog& dialog) {
        auto* dlg = dynamic_cast<CHueSatDlg*>(&dialog);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dialog.move(frame->geometry().right() - dialog.sizeHint().width() - 20,
                    frame->geometry().top() + 80);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_FALSE(dlg->Slider(CHueSatDlg::kBrightnessId)->isVisible());
        EXPECT_FALSE(dlg->Slider(CHueSatDlg::kContrastId)->isVisible());
        CSliderCtrlEdit* hue = dlg->Slider(CHueSatDlg::kHueId);
        EXPECT_TRUE(hue->isVisible());
        // A quick drag: many values, one after the other.
        const int left = hue->LeftEnd(), right = hue->RightEnd();
        std::vector<int> xs;
        for (int i = 0; i <= 20; ++i)
            xs.push_back(left + (right - left) * (10 + i) / 40);
        DragSlider(hue, xs);
        EXPECT_GT(hue->GetValue(), 20.0f);
        // Wait (a guard against a hang) until the worker has shown the last
        // value and its preview has reached the Painter.
        const bool settled = QTest::qWaitFor(
            [&] {
                return dlg->Filter().Settled() && dlg->PreviewsApplied() >= 1 &&
                       BlockPixels(painter) != before;
            },
            60000);
        EXPECT_TRUE(settled);
        QTest::qWait(50); // the last queued preview, and a redraw
        preview = BlockPixels(painter);
        frame->Canvas()->update();
        QTest::qWait(30);
        const QImage shown = frame->Canvas()->grabFramebuffer();
        canvasShowedIt = shown != canvasBefore;

        QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
        QImage shot = frame->grab().toImage();
        {
            QPainter over(&shot);
            over.drawPixmap(dialog.frameGeometry().topLeft() - frame->geometry().topLeft(),
                            dialog.grab());
        }
        EXPECT_TRUE(
            shot.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-paint-filter.png")));
        dialog.accept();
        return int(QDialog::Accepted);
    };
    hueSat->trigger();
    context.runModal = nullptr;
    EXPECT_TRUE(canvasShowedIt) << "the canvas shows the preview";

    const std::vector<uint32_t> after = BlockPixels(painter);
    EXPECT_EQ(after, preview) << "OK applies what the last preview showed";
    // Inside the selection the colours turned; outside they stayed.
    const CArgbImage& block = *painter.GetBlock();
    const int ox = int(painter.GetTransform().position.x) + block.rect.left;
    const int oy = int(painter.GetTransform().position.y) + block.rect.top;
    int insideChanged = 0, inside = 0, outsideChanged = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int cx = x + ox, cy = y + oy;
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const RECT& r = bounds.rect;
            const bool in =
                cx >= r.left + 2 && cx < r.right - 2 && cy >= r.top + 2 && cy < r.bottom - 2;
            const bool out =
                cx < r.left - 2 || cx >= r.right + 2 || cy < r.top - 2 || cy >= r.bottom + 2;
            if (in) {
                ++inside;
                insideChanged += after[i] != before[i];
            } else if (out) {
                outsideChanged += after[i] != before[i];
            }
        }
    }
    EXPECT_GT(inside, 1000);
    EXPECT_EQ(insideChanged, inside);
    EXPECT_EQ(outsideChanged, 0);

    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    auto* undone = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(BlockPixels(*undone), before) << "one undo step takes the filter back";
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
    selection->Cancel();
}
