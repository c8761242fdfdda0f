// The commands that change the project as a whole, run from the command
// table of a main window that is not shown: the tween through its dialog,
// the two size commands, the new paint object, the screen grabs where the
// platform gives no screen, the region picker, the help pages and the
// desktop's sound tools.
#include "app/commands/screen_capture.h"
#include "app/commands/tween_dialog.h"
#include "app/core/command_ids.h"
#include "figures/kinds/compound_object.h"
#include "figures/kinds/elipse_object.h"
#include "figures/kinds/painter_object.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "main_frame_fixture.h"
#include "scene/clipboard.h"
#include "scene/tween.h"
#include "tools/painter/paint_selection.h"

#include <QDir>
#include <QFile>
#include <QSpinBox>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

class ProjectCommands : public CMainFrameTest {
protected:
    void SetUp() override {
        CMainFrameTest::SetUp();
        ClearTweenTags();
        scene->ClearProject();
        scene->GetUndoManager().ClearAll();
    }
    void TearDown() override {
        ClearTweenTags();
        CMainFrameTest::TearDown();
    }
    // An ellipse w x h centred at (x, y), over frames start to end.
    CGraph& AddEllipse(int w, int h, float x, float y, int start, int end) {
        auto figure = std::make_unique<CElipseObject>();
        const RECT rect{0, 0, w, h};
        figure->RebuildPath(&rect);
        figure->GetTransform().position = CFPoint(x, y);
        figure->SetSpan(start, end);
        scene->AddObject(std::move(figure));
        return *scene->GetObjectAt(scene->GetObjectCount() - 1);
    }
    std::vector<uint8_t> ProjectBytes() {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            std::string error;
            EXPECT_TRUE(scene->SerializeProject(ar, error)) << error;
        }
        return file.Detach();
    }
    bool Run(int id) {
        frame->Commands().UpdateActions();
        return frame->Commands().Run(id);
    }
};

// E over [10, 40) and L over [20, 50) in 60 frames, five copies asked for in
// the dialog: copies over [11, 12) ... [15, 16), 74 frames, and the whole
// tween is one step to undo and redo.
TEST_F(ProjectCommands, TweenFromTheDialogIsOneUndoStep) {
    scene->SetFrameRange(0, 60);
    CGraph& early = AddEllipse(40, 20, 100, 100, 10, 40);
    CGraph& late = AddEllipse(40, 20, 300, 200, 20, 50);
    // The end tag on the earlier figure: the order of the tags does not
    // matter.
    SetTweenFigure(*scene, &late, 0);
    SetTweenFigure(*scene, &early, 1);
    scene->GetUndoManager().ClearAll();
    const std::vector<uint8_t> before = ProjectBytes();
    int shown = 0;
    context.runModal = [&](QDialog& dialog) {
        ++shown;
        auto& tween = dynamic_cast<CTweenDlg&>(dialog);
        EXPECT_EQ(tween.CountEdit()->value(), 5);
        tween.accept();
        return dialog.result();
    };
    ASSERT_TRUE(Run(kCmdCreateTween));
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(scene->GetObjectCount(), 7);
    EXPECT_EQ(scene->GetFrameCount(), 74);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(scene->GetObjectAt(2 + k)->GetStartFrame(), 11 + k);
        EXPECT_EQ(scene->GetObjectAt(2 + k)->GetEndFrame(), 12 + k);
    }
    EXPECT_FALSE(Enabled(kCmdCreateTween));
    const std::vector<uint8_t> after = ProjectBytes();

    ASSERT_TRUE(Run(kCmdEditUndo));
    EXPECT_EQ(scene->GetObjectCount(), 2);
    EXPECT_EQ(scene->GetFrameCount(), 60);
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_FALSE(Enabled(kCmdEditUndo)) << "the tween took more than one step";
    ASSERT_TRUE(Run(kCmdEditRedo));
    EXPECT_EQ(scene->GetObjectCount(), 7);
    EXPECT_EQ(scene->GetFrameCount(), 74);
    EXPECT_EQ(ProjectBytes(), after);
}

TEST_F(ProjectCommands, CancelledTweenDialogChangesNothing) {
    scene->SetFrameRange(0, 60);
    SetTweenFigure(*scene, &AddEllipse(40, 20, 100, 100, 10, 40), 0);
    SetTweenFigure(*scene, &AddEllipse(40, 20, 300, 200, 20, 50), 1);
    const std::vector<uint8_t> before = ProjectBytes();
    context.runModal = [](QDialog&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(Run(kCmdCreateTween));
    EXPECT_EQ(ProjectBytes(), before);
    EXPECT_TRUE(Enabled(kCmdCreateTween));
    EXPECT_FALSE(scene->GetUndoManager().CanUndo());
}

// Make Object's Size Same As Canvas scales by (canvas + 6) / bounds each
// way and moves by the bounds' top left; Make Canvas's Size Same As Object
// takes the bounds, at least 4 pixels a side. Each is one undo step that
// puts the project's bytes back.
TEST_F(ProjectCommands, SizeCommandsAreOneUndoStepEach) {
    scene->SetCanvasSize(POINT{200, 150});
    struct Case {
        const char* name;
        int id;
        int width, height;
    };
    const Case cases[] = {
        {"figure to canvas", kCmdFigureToCanvasSize, 97, 40},
        {"canvas to figure", kCmdCanvasToFigureSize, 60, 30},
        {"canvas to a thin figure", kCmdCanvasToFigureSize, 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ClearProject();
        scene->SetCanvasSize(POINT{200, 150});
        CGraph& figure = AddEllipse(c.width, c.height, 80, 60, 0, 20);
        scene->SelectOnly(figure);
        scene->GetUndoManager().ClearAll();
        const RECT bounds = GetSceneBounds(figure);
        const CTransform2D start = figure.GetTransform();
        const std::vector<uint8_t> before = ProjectBytes();
        ASSERT_TRUE(Run(c.id));
        if (c.id == kCmdFigureToCanvasSize) {
            const CTransform2D& now = scene->GetCurrentObject()->GetTransform();
            EXPECT_FLOAT_EQ(now.scale.x,
                            start.scale.x * 206.0f / float(bounds.right - bounds.left));
            EXPECT_FLOAT_EQ(now.scale.y,
                            start.scale.y * 156.0f / float(bounds.bottom - bounds.top));
            EXPECT_FLOAT_EQ(now.position.x, start.position.x - float(bounds.left));
            EXPECT_FLOAT_EQ(now.position.y, start.position.y - float(bounds.top));
        } else {
            const POINT canvas = scene->GetCanvasSize();
            EXPECT_EQ(canvas.x, std::max<int>(bounds.right - bounds.left, 4));
            EXPECT_EQ(canvas.y, bounds.bottom - bounds.top);
        }
        ASSERT_TRUE(Run(kCmdEditUndo));
        EXPECT_EQ(ProjectBytes(), before);
        EXPECT_FALSE(scene->GetUndoManager().CanUndo()) << "more than one step";
    }
}

// New From Clipboard makes the canvas as large as what the clipboard
// holds, and what it pastes lies on that canvas, whatever its place in the
// project it came from: a picture, a figure copied far from the corner, or
// the selected pixels of a paint object.
// Shown (New From Clipboard acts on a shown window), with its canvas: on
// the virtual X display.
class GlProjectCommands : public ProjectCommands {};

TEST_F(GlProjectCommands, NewFromClipboardPutsWhatItPastesOnTheNewCanvas) {
    frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    IClipboard& clipboard = frame->Clipboard();
    const struct {
        const char* name;
        std::function<void()> fill;
    } cases[] = {
        {"a picture",
         [&] {
             CArgbImage picture(RECT{0, 0, 24, 16});
             std::fill(picture.Pixels(), picture.Pixels() + picture.PixelCount(), 0xFF20C040u);
             clipboard.Open();
             clipboard.Empty();
             clipboard.SetPicture(picture);
             clipboard.Close();
         }},
        {"a figure far from the corner",
         [&] {
             scene->SelectOnly(AddEllipse(40, 20, 300, 200, 0, 20));
             ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
         }},
        {"the selected pixels of a paint object",
         [&] {
             CPainterObject* painter = scene->CreatePainterObject(0, 0xFF3366CCu);
             ASSERT_NE(painter, nullptr);
             auto* selection = dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea());
             ASSERT_NE(selection, nullptr);
             selection->SetRect(RECT{150, 100, 200, 130}, CViewTransform());
             selection->GetMask();
             painter->BuildSelectionMask();
             ASSERT_TRUE(CopyObjects(*scene, clipboard, false, false, false));
             selection->Clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->ClearProject();
        scene->SetCanvasSize(POINT{640, 480});
        scene->SetCurrentFrame(0, true);
        c.fill();
        if (HasFatalFailure())
            return;
        const POINT size = GetClipboardPictureSize(*scene, clipboard);
        ASSERT_GT(size.x, 0);
        ASSERT_TRUE(Run(kCmdNewFromClipboard));
        EXPECT_EQ(scene->GetCanvasSize().x, size.x);
        EXPECT_EQ(scene->GetCanvasSize().y, size.y);
        EXPECT_FALSE(scene->GetUndoManager().CanUndo());
        // The new project's empty paint object, then what was pasted.
        ASSERT_EQ(scene->GetObjectCount(), 2);
        const RECT bounds = GetSceneBounds(*scene->GetObjectAt(1));
        EXPECT_EQ(bounds.left, 0);
        EXPECT_EQ(bounds.top, 0);
        EXPECT_NEAR(bounds.right, size.x, 2);
        EXPECT_NEAR(bounds.bottom, size.y, 2);
    }
}

TEST_F(ProjectCommands, NewPaintObjectCoversTheCanvasFromTheCurrentFrame) {
    scene->SetCanvasSize(POINT{120, 90});
    scene->SetFrameRange(0, 60);
    scene->SetCurrentFrame(7, true);
    ASSERT_TRUE(Run(kCmdNewPainter));
    ASSERT_EQ(scene->GetObjectCount(), 1);
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(0));
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->GetStartFrame(), 7);
    EXPECT_TRUE(painter->IsSelected());
    const RECT bounds = GetSceneBounds(*painter);
    EXPECT_EQ(bounds.right - bounds.left, 120);
    EXPECT_EQ(bounds.bottom - bounds.top, 90);
    ASSERT_TRUE(Run(kCmdEditUndo));
    EXPECT_EQ(scene->GetObjectCount(), 0);
}

// Without a screen to read (the offscreen platform here, Wayland
// elsewhere), the grabs say so and add nothing; picking a window says
// what to use instead.
TEST_F(ProjectCommands, ScreenGrabsWithoutAScreenSayWhyAndChangeNothing) {
    ASSERT_FALSE(CanGrabScreen());
    AddEllipse(40, 20, 100, 100, 0, 20);
    const std::vector<uint8_t> before = ProjectBytes();
    for (int id : {kCmdCaptureDesktop, kCmdCaptureWindow, kCmdCaptureRegion}) {
        SCOPED_TRACE(id);
        reports.entries.clear();
        ASSERT_TRUE(Run(id));
        ASSERT_EQ(reports.entries.size(), 1u);
        EXPECT_EQ(reports.entries[0].kind, ReportKind::Information);
        EXPECT_EQ(ProjectBytes(), before);
    }
    EXPECT_NE(reports.entries[0].text.find("X11"), std::string::npos);
}

// A picture taken from the screen becomes an opaque Painter on top, as
// one undo step.
TEST_F(ProjectCommands, ACapturedPictureIsAnOpaquePainterOnTop) {
    AddEllipse(40, 20, 100, 100, 0, 20);
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 0));
    picture.setPixel(3, 2, qRgba(250, 0, 0, 255));
    scene->GetUndoManager().ClearAll();
    ASSERT_TRUE(AddCapturedPicture(*scene, picture));
    ASSERT_EQ(scene->GetObjectCount(), 2);
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetObjectAt(1));
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->IsSelected());
    const CArgbImage* pixels = painter->GetBlock();
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(pixels->Width(), 7);
    ASSERT_EQ(pixels->Height(), 5);
    EXPECT_EQ(pixels->Pixels()[0], 0xFF0AC81Eu);
    EXPECT_EQ(pixels->Pixels()[2 * 7 + 3], 0xFFFA0000u);
    ASSERT_TRUE(Run(kCmdEditUndo));
    EXPECT_EQ(scene->GetObjectCount(), 1);
    EXPECT_FALSE(AddCapturedPicture(*scene, QImage()));
}

// The region picker keeps the dragged rectangle of the desktop's picture,
// whichever way it was dragged; a click alone keeps nothing, and a right
// click or Escape cancels.
TEST_F(ProjectCommands, RegionPickerKeepsTheDraggedRectangle) {
    QImage desktop(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            desktop.setPixel(x, y, qRgb(x, y, 0));
    struct Case {
        const char* name;
        QPoint from, to;
        QRect kept;
    };
    const Case cases[] = {
        {"down right", {20, 10}, {70, 40}, QRect(20, 10, 50, 30)},
        {"up left", {70, 40}, {20, 10}, QRect(20, 10, 50, 30)},
        {"one pixel", {5, 5}, {6, 6}, QRect(5, 5, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRegionPicker picker(desktop);
        picker.resize(200, 100);
        QTest::mousePress(&picker, Qt::LeftButton, {}, c.from);
        QTest::mouseMove(&picker, c.to);
        if (&c == &cases[0]) {
            // The desktop dimmed around the region being dragged.
            QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
            picker.grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/region-picker.png"));
        }
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, c.to);
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.SelectedRect(), c.kept);
        const QImage kept = picker.SelectedPicture();
        ASSERT_EQ(kept.size(), c.kept.size());
        EXPECT_EQ(kept.pixel(0, 0), desktop.pixel(c.kept.topLeft()));
    }
    CRegionPicker click(desktop);
    click.resize(200, 100);
    QTest::mouseClick(&click, Qt::LeftButton, {}, QPoint(30, 30));
    EXPECT_TRUE(click.SelectedRect().isEmpty());
    EXPECT_NE(click.result(), QDialog::Accepted);
    QTest::mouseClick(&click, Qt::RightButton, {}, QPoint(30, 30));
    EXPECT_EQ(click.result(), QDialog::Rejected);
    EXPECT_TRUE(click.SelectedPicture().isNull());
}

// Help opens the page shipped with the program by its full path, also
// while the settings live in a folder of their own (the test's home) that
// holds no pages; a page that folder holds comes first. The home page and
// the support mail go to the desktop.
TEST_F(ProjectCommands, HelpGoesToTheDesktopByFullPath) {
    std::vector<QUrl> opened;
    context.openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    const QString shipped = QFileInfo(QString::fromUtf8(SampleProjectPath())).absolutePath() +
                            QStringLiteral("/../Help/Quorvane.html");
    ASSERT_TRUE(QFileInfo(shipped).isFile()) << shipped.toStdString();
    ASSERT_TRUE(Run(kCmdHelpFile));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].isLocalFile());
    EXPECT_TRUE(QFileInfo(opened[0].toLocalFile()).isAbsolute());
    EXPECT_EQ(QFileInfo(opened[0].toLocalFile()).canonicalFilePath(),
              QFileInfo(shipped).canonicalFilePath());

    // A page of the settings' folder comes first.
    QDir(QString::fromStdString(home.Path())).mkpath(QStringLiteral("Help"));
    ASSERT_TRUE(QFile::copy(shipped, QString::fromStdString(TempPath("Help/Quorvane.html"))));
    ASSERT_TRUE(Run(kCmdHelpFile));
    ASSERT_TRUE(Run(kCmdHomepage));
    ASSERT_TRUE(Run(kCmdSupport));
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(
        QFileInfo(opened[1].toLocalFile()).canonicalFilePath(),
        QFileInfo(QString::fromStdString(TempPath("Help/Quorvane.html"))).canonicalFilePath());
    EXPECT_EQ(opened[2].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened[3].scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(reports.entries.empty());
}

// With none of the desktop's sound tools installed, the Audio commands
// name the tools they looked for.
TEST_F(ProjectCommands, SoundToolsThatAreNotInstalledAreNamed) {
    const std::string kept = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", home.Path().c_str(), 1);
    ASSERT_TRUE(Run(kCmdVolumeControl));
    ASSERT_TRUE(Run(kCmdSoundSettings));
    setenv("PATH", kept.c_str(), 1);
    ASSERT_EQ(reports.entries.size(), 2u);
    EXPECT_NE(reports.entries[0].text.find("pavucontrol"), std::string::npos);
    EXPECT_NE(reports.entries[1].text.find("gnome-control-center"), std::string::npos);
}

} // namespace
