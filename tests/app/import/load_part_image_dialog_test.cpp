// The Load Part of Image dialog: the picture's size and a selection of all
// of it to begin with; a drag draws a new selection, a typed size is kept
// even past the picture; a picture that cannot be read shows nothing and
// says so.
#include "app/import/load_part_image_dialog.h"
#include "app_fixture.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

using LoadPartImageDialog = CAppTest;

std::string WritePicture(const std::string& path, int width, int height) {
    CArgbImage picture(RECT{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Row(y)[x] = 0xFF000000u | uint32_t(x * 255 / width) << 16 |
                                uint32_t(y * 255 / height) << 8 | 0x60;
    CImageFileReader().Save(path, 0, 0, width, height, picture.Pixels(), 0);
    return path;
}

TEST_F(LoadPartImageDialog, StartsWithTheWholePictureAndFollowsTheMouse) {
    CLoadPartImageDlg dialog;
    ASSERT_TRUE(
        dialog.SetImagePath(QString::fromStdString(WritePicture(TempPath("p.png"), 800, 600))));
    EXPECT_EQ(dialog.GetSizeText(), QStringLiteral("800 X 600"));
    const RECT whole = dialog.GetSelectedRect();
    EXPECT_EQ(whole.right, 800);
    EXPECT_EQ(whole.bottom, 600);

    dialog.show();
    // The picture shows at half size in the 400-pixel square, from row 50;
    // a press outside the selection draws a new one.
    QWidget* view = nullptr;
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (child->size() == QSize(400, 400))
            view = child;
    ASSERT_TRUE(view);
    dialog.SetSelection(QRect(0, 0, 10, 10));
    auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(100, 75), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(300, 200), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(300, 200), Qt::NoButton);
    const RECT drawn = dialog.GetSelectedRect();
    EXPECT_EQ(drawn.left, 200);
    EXPECT_EQ(drawn.top, 50);
    EXPECT_EQ(drawn.right, 600);
    EXPECT_EQ(drawn.bottom, 300);
    // A press inside moves it, kept inside the picture.
    send(QEvent::MouseButtonPress, QPoint(200, 100), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(390, 100), Qt::LeftButton);
    EXPECT_EQ(dialog.GetSelectedRect().right, 800);
    EXPECT_EQ(dialog.GetSelectedRect().bottom, 300);

    dialog.SetSelection(QRect(100, 50, 200, 150));
    const RECT chosen = dialog.GetSelectedRect();
    EXPECT_EQ(chosen.left, 100);
    EXPECT_EQ(chosen.top, 50);
    EXPECT_EQ(chosen.right, 300);
    EXPECT_EQ(chosen.bottom, 200);
    const auto edits = dialog.findChildren<QSpinBox*>();
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits[0]->value(), 200);
    EXPECT_EQ(edits[1]->value(), 150);
    // A typed width past the picture stays; the importer clips it.
    edits[0]->setValue(1000);
    EXPECT_EQ(dialog.GetSelectedRect().right, 1100);

    const QString artifacts = QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR);
    QDir().mkpath(artifacts);
    dialog.grab().save(artifacts + QStringLiteral("/load_part_image_dialog.png"));
}

TEST_F(LoadPartImageDialog, TheHandlesSizeTheSelection) {
    CLoadPartImageDlg dialog;
    ASSERT_TRUE(
        dialog.SetImagePath(QString::fromStdString(WritePicture(TempPath("p.png"), 800, 600))));
    dialog.show();
    QWidget* view = nullptr;
    for (QWidget* child : dialog.findChildren<QWidget*>())
        if (child->size() == QSize(400, 400))
            view = child;
    ASSERT_TRUE(view);
    auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    // The whole picture shows at half size from row 50: its handles lie on
    // the corners and edge middles of (0, 50) to (400, 350).
    const struct {
        const char* handle;
        QPoint press, release;
        RECT chosen;
    } cases[] = {{"top-right", {400, 50}, {500, 0}, {0, 0, 800, 600}},
                 {"bottom-right", {400, 350}, {300, 250}, {0, 0, 600, 400}},
                 {"near bottom-right", {397, 347}, {297, 247}, {0, 0, 600, 400}},
                 {"top-left", {0, 50}, {100, 100}, {200, 100, 800, 600}},
                 {"right middle", {400, 200}, {350, 120}, {0, 0, 700, 600}},
                 {"bottom middle", {200, 350}, {230, 200}, {0, 0, 800, 300}}};
    for (const auto& c : cases) {
        dialog.SetSelection(QRect(0, 0, 800, 600));
        send(QEvent::MouseButtonPress, c.press, Qt::LeftButton);
        send(QEvent::MouseMove, c.release, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, c.release, Qt::NoButton);
        const RECT got = dialog.GetSelectedRect();
        EXPECT_TRUE(got == c.chosen) << c.handle << ": " << got.left << "," << got.top << ","
                                     << got.right << "," << got.bottom;
    }
    // The edits follow a sized selection.
    const auto edits = dialog.findChildren<QSpinBox*>();
    ASSERT_EQ(edits.size(), 2);
    EXPECT_EQ(edits[0]->value(), 800);
    EXPECT_EQ(edits[1]->value(), 300);
}

TEST_F(LoadPartImageDialog, APictureThatCannotBeReadShowsNothing) {
    CLoadPartImageDlg dialog;
    EXPECT_FALSE(dialog.SetImagePath(QString::fromStdString(TempPath("missing.png"))));
    ASSERT_FALSE(reports.entries.empty());
    EXPECT_NE(reports.entries[0].text.find("could not read!"), std::string::npos);
    EXPECT_EQ(dialog.GetSizeText(), QStringLiteral("0 X 0"));
}

} // namespace
