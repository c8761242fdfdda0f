// The Load Part of Image dialog as a user meets it: the picture's size and
// a selection of all of it to begin with, the handles and the inside
// dragged with the mouse, typed sizes, Ok only while some of the picture
// is chosen, and the chosen part imported pixel for pixel.
#include "app/import/load_part_image_dialog.h"
#include "app/import/media_import_commands.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"
#include "figures/kinds/painter_object.h"
#include "foundation/imagefile/image_file_reader.h"
#include "foundation/raster/argb_image.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace {

using LoadPartImageDialog = CAppTest;

std::string Text(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}

// Every pixel tells where it is: red the column / 4, green the row / 4,
// blue the column and row's low bits.
uint32_t PixelAt(int x, int y) {
    return 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 4) << 8 |
           uint32_t((x & 3) << 2 | (y & 3));
}

std::string WritePicture(const std::string& path, int width, int height) {
    CArgbImage picture(RECT{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Row(y)[x] = PixelAt(x, y);
    CImageFileReader().Save(path, 0, 0, width, height, picture.Pixels(), 0);
    return path;
}

// The mouse over the dialog's picture, in its own coordinates.
class CCropMouse {
public:
    explicit CCropMouse(QDialog& dialog) {
        m_view = dialog.findChild<QWidget*>(QStringLiteral("CropView"));
    }
    QWidget* View() const { return m_view; }
    void Drag(QPoint from, QPoint to) const {
        Send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // Through a point half-way, as a hand would.
        Send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Send(QEvent::MouseMove, to, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    Qt::CursorShape CursorOver(QPoint at) const {
        Send(QEvent::MouseMove, at, Qt::NoButton);
        return m_view->cursor().shape();
    }

private:
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) const {
        QMouseEvent event(type, QPointF(at), m_view->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view, &event);
    }
    QWidget* m_view = nullptr;
};

// An 800 x 600 picture shows at half size: 400 x 300 from (3, 53) of the
// view (a 3-pixel margin round the 400-pixel square, centred in it).
constexpr int kLeft = 3, kTop = 53;

QPoint OnView(int x, int y) {
    return QPoint(kLeft + x, kTop + y);
}

TEST_F(LoadPartImageDialog, HandlesAndTheInsideAreDraggedAndTheEditsFollow) {
    CLoadPartImageDlg dialog;
    ASSERT_TRUE(
        dialog.SetImagePath(QString::fromStdString(WritePicture(TempPath("p.png"), 800, 600))));
    EXPECT_EQ(dialog.GetSizeText(), QStringLiteral("800 X 600"));
    EXPECT_TRUE((dialog.GetSelectedRect() == RECT{0, 0, 800, 600}));
    dialog.show();
    CCropMouse mouse(dialog);
    ASSERT_TRUE(mouse.View());
    const auto edits = dialog.findChildren<QSpinBox*>();
    ASSERT_EQ(edits.size(), 2);

    // Each drag starts from the whole picture, in display pixels.
    const struct {
        const char* what;
        QPoint from, to;
        RECT chosen;
    } cases[] = {
        {"top-left in", OnView(0, 0), OnView(100, 50), {200, 100, 800, 600}},
        {"near the bottom-right", OnView(397, 297), OnView(297, 197), {0, 0, 600, 400}},
        {"right middle in", OnView(400, 150), OnView(350, 150), {0, 0, 700, 600}},
        // Crosses the left edge: the selection turns over, and its right
        // edge is the old left one.
        {"right middle across", OnView(400, 150), OnView(-50, 100), {0, 0, 0, 0}},
        {"bottom middle up", OnView(200, 300), OnView(230, 150), {0, 0, 800, 300}},
        // Moved right and down from inside: the part past the picture is
        // cut off.
        {"inside", OnView(200, 150), OnView(300, 200), {200, 100, 800, 600}},
        // Away from the selection: nothing changes.
        {"outside", QPoint(1, 1), OnView(100, 100), {0, 0, 800, 600}},
    };
    for (const auto& c : cases) {
        dialog.SetSelection(QRect(0, 0, 800, 600));
        mouse.Drag(c.from, c.to);
        EXPECT_TRUE(dialog.GetSelectedRect() == c.chosen)
            << c.what << ": " << Text(dialog.GetSelectedRect());
    }
    // The selection turned over past the left edge is kept whole; only
    // what is handed on is cut.
    dialog.SetSelection(QRect(0, 0, 800, 600));
    mouse.Drag(OnView(400, 150), OnView(-50, 150));
    EXPECT_EQ(edits[0]->value(), 100);
    EXPECT_EQ(edits[1]->value(), 600);
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Ok"))
            ok = button;
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->isEnabled());

    // Typed sizes move the right and bottom edges, even past the picture.
    dialog.SetSelection(QRect(100, 50, 200, 150));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(edits[0]->value(), 200);
    EXPECT_EQ(edits[1]->value(), 150);
    edits[0]->setValue(1000);
    EXPECT_TRUE((dialog.GetSelectedRect() == RECT{100, 50, 800, 200}))
        << Text(dialog.GetSelectedRect());
    EXPECT_EQ(edits[0]->value(), 1000);

    // The cursor tells what a press would take.
    dialog.SetSelection(QRect(0, 0, 800, 600));
    EXPECT_EQ(mouse.CursorOver(OnView(0, 0)), Qt::SizeFDiagCursor);
    EXPECT_EQ(mouse.CursorOver(OnView(400, 0)), Qt::SizeBDiagCursor);
    EXPECT_EQ(mouse.CursorOver(OnView(200, 300)), Qt::SizeVerCursor);
    EXPECT_EQ(mouse.CursorOver(OnView(0, 150)), Qt::SizeHorCursor);
    EXPECT_EQ(mouse.CursorOver(OnView(100, 100)), Qt::SizeAllCursor);
    EXPECT_EQ(mouse.CursorOver(QPoint(1, 1)), Qt::ArrowCursor);
}

TEST_F(LoadPartImageDialog, TheDraggedPartIsWhatTheImportLoads) {
    const std::string path = WritePicture(TempPath("part.png"), 800, 600);
    CMainFrame frame(*scene, context);
    frame.SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    auto* imports = frame.findChild<CMediaImportCommands*>();
    ASSERT_TRUE(imports);
    // The file dialog is answered; the part dialog is the real one, driven
    // once its modal loop runs.
    imports->SetFileChooser(
        [&](MediaImport, const QString&) { return QString::fromStdString(path); });
    bool driven = false;
    QTimer::singleShot(0, [&] {
        CLoadPartImageDlg* dialog = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* part = dynamic_cast<CLoadPartImageDlg*>(window); part && part->isVisible())
                dialog = part;
        if (!dialog)
            return;
        CCropMouse mouse(*dialog);
        // The top-left handle in, the bottom-right one in, then the whole
        // selection a little right and down.
        mouse.Drag(OnView(0, 0), OnView(100, 50));
        mouse.Drag(OnView(400, 300), OnView(300, 200));
        mouse.Drag(OnView(200, 100), OnView(210, 105));
        const QString artifacts = QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR);
        QDir().mkpath(artifacts);
        dialog->grab().save(artifacts + QStringLiteral("/load_part_image_dialog.png"));
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Ok"))
                button->click();
        driven = true;
    });
    ASSERT_TRUE(frame.Commands().Run(32912)); // a new project from a picture
    ASSERT_TRUE(driven);

    ASSERT_EQ(scene->GetObjectCount(), 1);
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    ASSERT_TRUE(painter);
    const CArgbImage* block = painter->GetBlock();
    ASSERT_TRUE(block);
    // Display (110, 55) to (310, 205) at half size.
    ASSERT_EQ(block->Width(), 400);
    ASSERT_EQ(block->Height(), 300);
    int wrong = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            wrong += block->Row(y)[x] != PixelAt(220 + x, 110 + y);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(block->Row(0)[0], PixelAt(220, 110));
    EXPECT_EQ(block->Row(299)[399], PixelAt(619, 409));
}

TEST_F(LoadPartImageDialog, APictureThatCannotBeReadShowsNothing) {
    CLoadPartImageDlg dialog;
    const std::string broken = TempPath("broken.png");
    WriteFileBytes(broken, {0x89, 'P', 'N', 'G', 0, 0});
    EXPECT_FALSE(dialog.SetImagePath(QString::fromStdString(broken)));
    ASSERT_EQ(reports.entries.size(), 1u);
    EXPECT_EQ(reports.entries[0].text, broken + " could not read!");
    EXPECT_EQ(dialog.GetSizeText(), QStringLiteral("0 X 0"));
    // A file that is not there is passed over without a word.
    EXPECT_FALSE(dialog.SetImagePath(QString::fromStdString(TempPath("missing.png"))));
    EXPECT_EQ(reports.entries.size(), 1u);
}

} // namespace
