// The Painter selection area on the shown canvas, on a virtual X display: it
// shows as marching ants that crawl on the canvas's timer, Cancel takes it
// away and Restore brings it back, each one undo step; a screenshot with the
// ants is kept.
#include "app/core/command_ids.h"
#include "gl_canvas_fixture.h"
#include "scene/undo_manager.h"
#include "tools/painter/paint_selection.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class GlPaintSelection : public CGlCanvasTest {
protected:
    QImage Canvas() {
        frame->Canvas()->update();
        QTest::qWait(20);
        return frame->Canvas()->grabFramebuffer();
    }

    // How many pixels of the outline of the window rectangle differ between
    // the two pictures.
    static int OutlineChanges(const QImage& a, const QImage& b, const QRect& r) {
        int changed = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            changed += (a.pixel(x, r.top()) != b.pixel(x, r.top())) +
                       (a.pixel(x, r.bottom()) != b.pixel(x, r.bottom()));
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            changed += (a.pixel(r.left(), y) != b.pixel(r.left(), y)) +
                       (a.pixel(r.right(), y) != b.pixel(r.right(), y));
        return changed;
    }
};

} // namespace

TEST_F(GlPaintSelection, TheAreaShowsAsCrawlingAntsAndCancelRestoreAreUndone) {
    auto* selection = dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea());
    ASSERT_NE(selection, nullptr) << "the main window gives the scene its selection area";
    const QImage without = Canvas();
    const QRect window(120, 90, 301, 201); // window pixels (120, 90)-(420, 290)
    selection->SetRect(RECT{120, 90, 420, 290}, frame->Canvas()->View());
    selection->BuildMask(RegionPoints::Keep);
    const QImage with = Canvas();
    const int perimeter = 2 * (window.width() + window.height());
    // White and black dashes: over any background at least one of the two
    // differs from it, so about half the outline or more changes.
    EXPECT_GT(OutlineChanges(without, with, window), perimeter / 3);
    EXPECT_EQ(with.pixel(270, 190), without.pixel(270, 190)) << "the inside is not drawn over";

    // The canvas's timer moves the dashes on.
    QTest::qWait(350);
    const QImage later = Canvas();
    EXPECT_GT(OutlineChanges(with, later, window), perimeter / 8) << "the ants do not crawl";

    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(frame->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-paint-selection.png")));

    // Cancel through the menu command: the ants go; Restore brings them
    // back; undo takes each step back.
    CComandmanger& undo = scene->GetUndoManager();
    ASSERT_TRUE(frame->Commands().Run(kCmdCancelSelectionArea));
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_EQ(OutlineChanges(without, Canvas(), window), 0);
    ASSERT_TRUE(frame->Commands().Run(kCmdRestoreSelectionArea));
    EXPECT_FALSE(selection->IsEmpty());
    EXPECT_GT(OutlineChanges(without, Canvas(), window), perimeter / 3);
    EXPECT_EQ(undo.Undo(), 1);
    EXPECT_TRUE(selection->IsEmpty()) << "undoing Restore leaves the area cancelled";
    EXPECT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(selection->IsEmpty()) << "undoing Cancel brings the area back";
}
