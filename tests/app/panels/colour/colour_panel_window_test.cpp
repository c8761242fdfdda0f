// The user's road through the colour-and-texture panel in the main window:
// the sample opened, its title selected, the panel opened from its menu
// command, a colour clicked in the field, then a gradient stop dragged;
// each change is saved and rendered with the headless renderer, and undo
// brings the project's saved bytes back.
#include "app/core/command_ids.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/colour/colour_page.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/colour/gradient_page.h"
#include "app/panels/decoration/decoration_page.h"
#include "app/panels/decoration/decoration_sub_panels.h"
#include "app/panels/texture_effect_dialog.h"
#include "app/panels/toolbox_window.h"
#include "command_runner.h"
#include "figure_bytes.h"
#include "figures/decorations/adron.h"
#include "figures/kinds/text_object.h"
#include "main_frame_fixture.h"
#include "scene/undo_manager.h"
#include "tools/tool_table.h"
#include "ui/colour_field.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/picture_button.h"
#include "ui/vary_colour_bar.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {

class ColourPanelWindow : public CMainFrameTest {
protected:
    std::vector<uint8_t> SavedBytes(const std::string& name) {
        const std::string path = TempPath(name);
        EXPECT_TRUE(scene->SaveFile(path));
        QFile file(QString::fromStdString(path));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // The project saved under name and its first frame as the headless
    // renderer draws it.
    QImage SavedFrame(const std::string& name) {
        SavedBytes(name + ".QRV");
        const std::string pattern = TempPath(name + "_%d.png");
        const CCommandResult run = RunCommand(
            {QUORVANE_RENDER_BIN, TempPath(name + ".QRV"), "-o", pattern, "--frames", "0-0"});
        EXPECT_EQ(run.status, 0) << run.err;
        return QImage(QString::fromStdString(TempPath(name + "_0.png")))
            .convertToFormat(QImage::Format_ARGB32);
    }
    // Pixels that differ between the frames, and whether all of them lie
    // inside area.
    static int ChangedPixels(const QImage& a, const QImage& b, const QRect& area, bool& inside) {
        int changed = 0;
        inside = true;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++changed;
                    inside = inside && area.contains(x, y);
                }
        return changed;
    }
};

TEST_F(ColourPanelWindow, AColourThenAGradientReachTheRenderedTitleAndUndoGoesBack) {
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    CTextObject* title = nullptr;
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        if (auto* text = dynamic_cast<CTextObject*>(scene->GetObjectAt(i)))
            title = text;
    ASSERT_NE(title, nullptr);
    scene->SelectOnly(*title);
    scene->GetUndoManager().ClearAll();
    const std::vector<uint8_t> original = SavedBytes("original.QRV");
    const QImage start = SavedFrame("start");
    ASSERT_FALSE(start.isNull());
    // Where the title lies in the frame, with room for its edge and shadow.
    RECT bounds;
    title->GetDecoratedBounds(bounds);
    const CFPoint at = title->GetTransform().position;
    const int reach = std::max(bounds.right - bounds.left, bounds.bottom - bounds.top);
    const QRect titleArea(int(at.x) - reach, int(at.y) - reach, 2 * reach, 2 * reach);

    QAction* command = frame->Commands().Action(kCmdColourTexture);
    ASSERT_NE(command, nullptr);
    command->trigger();
    CColorTextureDlg* panel = frame->ColourPanel();
    ASSERT_TRUE(panel->isVisible());
    frame->Commands().UpdateActions();
    EXPECT_TRUE(command->isChecked());

    // The two changes the user makes: a colour, a click in the field; a
    // gradient, the Gradient tab and then a stop dragged along the bar.
    QTabBar& tabs = *panel->Tabs();
    const auto pickColour = [&] {
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(0).center());
        QTest::mouseClick(panel->ColourPage()->Field(), Qt::LeftButton, {}, QPoint(30, 20));
    };
    const auto dragGradientStop = [&] {
        QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center());
        CVaryColorBar& bar = *panel->GradientPage()->Bar();
        // The first stop: the panel shows the title's own gradient, which
        // may have no more than two.
        const QPoint stop = bar.StopHandle(0).center();
        QTest::mousePress(&bar, Qt::LeftButton, {}, stop);
        for (int dx = 3; dx <= 30; dx += 3) {
            const QPointF at(stop + QPoint(dx, 0));
            QMouseEvent move(QEvent::MouseMove, at, bar.mapToGlobal(at), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&bar, &move);
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, stop + QPoint(30, 0));
    };

    // Saving clears the undo history: first both changes and their undo,
    // then the same changes again, each saved and rendered.
    CComandmanger& undo = scene->GetUndoManager();
    pickColour();
    EXPECT_EQ(title->fill.kind, 0);
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 2) << "one before/after pair";
    dragGradientStop();
    EXPECT_EQ(title->fill.kind, 1);
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 4) << "the drag is one step";
    ASSERT_EQ(undo.Undo(), 1);
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(SavedBytes("undone.QRV"), original);

    const QString artifacts = QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR);
    QDir().mkpath(artifacts);
    pickColour();
    EXPECT_TRUE(
        panel->grab().save(artifacts + QStringLiteral("/quorvane-colour-panel-color-page.png")));
    const QImage coloured = SavedFrame("coloured");
    bool inside = false;
    EXPECT_GT(ChangedPixels(start, coloured, titleArea, inside), 100);
    EXPECT_TRUE(inside) << "only the title changes";
    dragGradientStop();
    const QImage graded = SavedFrame("graded");
    EXPECT_GT(ChangedPixels(coloured, graded, titleArea, inside), 100);
    EXPECT_TRUE(inside) << "only the title changes";

    EXPECT_TRUE(panel->grab().save(artifacts + QStringLiteral("/quorvane-colour-panel.png")));
    EXPECT_TRUE(graded.save(artifacts + QStringLiteral("/quorvane-colour-panel-frame.png")));
}

TEST_F(ColourPanelWindow, TheMenuCommandShowsAndHidesThePanelForTheNextStartToo) {
    QAction* command = frame->Commands().Action(kCmdColourTexture);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->statusTip(), QStringLiteral("Show or hide Color and Texture modify"));
    EXPECT_EQ(frame->ColourPanel(), context.colourPanel.data());
    for (const bool shown : {true, false, true}) {
        command->trigger();
        frame->Commands().UpdateActions();
        EXPECT_EQ(frame->ColourPanel()->isVisible(), shown);
        EXPECT_EQ(command->isChecked(), shown);
        // The next main window starts with the panel as this one left it.
        frame.reset();
        frame = std::make_unique<CMainFrame>(*scene, context);
        command = frame->Commands().Action(kCmdColourTexture);
        EXPECT_EQ(frame->ColourPanel()->isVisible(), shown);
    }
}

TEST_F(ColourPanelWindow, ASwatchOfTheAttributePanelOpensThePanelForItself) {
    CColorTextureDlg* panel = frame->ColourPanel();
    CColorIconCtrl* swatch = nullptr;
    for (CColorIconCtrl* icon : frame->findChildren<CColorIconCtrl*>())
        if (!panel->isAncestorOf(icon) && !icon->AcceptedFillKind(icon->Style()) &&
            !(icon->Style() & CColorIconCtrl::kStyleFixedColour))
            swatch = icon;
    ASSERT_NE(swatch, nullptr) << "the decoration page places fill swatches";
    panel->SetPanelVisible(false);
    // A gradient: without the panel's hook the swatch would open nothing.
    CFillStyle gradient;
    gradient.kind = 1;
    swatch->SetFillStyle(gradient);
    // What a click on the swatch runs (the page's sub-panels stay disabled
    // until a figure is loaded into them).
    swatch->OpenChooser();
    EXPECT_EQ(panel->Tabs()->currentIndex(), 1);
    EXPECT_EQ(panel->AttachedIconCtrl(), swatch);
    EXPECT_TRUE(panel->isVisible());
}

// The texture of a fill: the title's Face swatch on the decoration page
// opens "Texture Effect Setup" and Wood is chosen. Confirmed, it is one
// undo step, and the saved project renders the title differently; undo
// gives back its bytes; cancelled, it leaves them and records nothing.
TEST_F(ColourPanelWindow, WoodChosenForTheTitlesFaceReachesTheRenderedTitle) {
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    CTextObject* title = nullptr;
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        if (auto* text = dynamic_cast<CTextObject*>(scene->GetObjectAt(i)))
            title = text;
    ASSERT_NE(title, nullptr);
    int face = -1;
    for (size_t i = 0; i < title->decorations->decorations.size(); ++i)
        if (title->decorations->decorations[i]->kind == CAdron::kFace && face < 0)
            face = int(i);
    ASSERT_GE(face, 0) << "the sample's title has a face";
    scene->SelectOnly(*title);
    scene->NotifyObservers(kHintProject);
    scene->GetUndoManager().ClearAll();
    const std::vector<uint8_t> original = SavedBytes("original.QRV");
    const QImage start = SavedFrame("start");
    const std::vector<uint8_t> plain = FigureBytes(*title);

    // The decoration tool shows the page; the face is chosen in its list.
    CToolManager& tools = scene->GetToolManager();
    ASSERT_TRUE(frame->Toolbox()->SelectToolByIndex(tools.FindToolIndex(kToolSkirl)));
    CObjectPropertyDlg& page = *frame->AttributePanel()->DecorationPage();
    page.List()->setCurrentRow(face);
    ASSERT_NE(page.DecorationPanel(), nullptr);
    auto* swatch =
        qobject_cast<CColorIconCtrl*>(page.DecorationPanel()->Control(CAdronOptionDlg::kColourId));
    ASSERT_NE(swatch, nullptr);
    ASSERT_NE(swatch->TextureButton(), nullptr) << "a decoration's fill may carry a texture";

    int runs = 0;
    bool accept = true;
    context.runModal = [&](QDialog& dialog) {
        ++runs;
        auto* setup = dynamic_cast<CTextureEffectDlg*>(&dialog);
        if (!setup)
            return int(QDialog::Rejected);
        dialog.show();
        QComboBox* list = setup->EffectList();
        list->showPopup();
        list->view()->setCurrentIndex(list->model()->index(list->findText("Wood"), 0));
        QTest::keyClick(list->view(), Qt::Key_Return);
        for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons())
            if (dialog.findChild<QDialogButtonBox*>()->buttonRole(button) ==
                (accept ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole))
                QTest::mouseClick(button, Qt::LeftButton);
        return dialog.result();
    };
    QTest::mouseClick(swatch->TextureButton(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(title->decorations->decorations[size_t(face)]->fill.texture.name, "Wood");
    CComandmanger& undo = scene->GetUndoManager();
    EXPECT_EQ(undo.GetUndoStack().GetCount(), 2) << "one before/after pair";

    RECT bounds;
    title->GetDecoratedBounds(bounds);
    const CFPoint at = title->GetTransform().position;
    const int reach = std::max(bounds.right - bounds.left, bounds.bottom - bounds.top);
    const QRect titleArea(int(at.x) - reach, int(at.y) - reach, 2 * reach, 2 * reach);
    EXPECT_NE(FigureBytes(*title), plain);
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(undo.CanUndo());
    // Undo puts a new figure in the title's place.
    const auto faceSwatch = [&] {
        for (int i = 0; i < scene->GetObjectCount(); ++i)
            if (auto* text = dynamic_cast<CTextObject*>(scene->GetObjectAt(i)))
                title = text;
        scene->SelectOnly(*title);
        scene->NotifyObservers(kHintProject);
        page.List()->setCurrentRow(face);
        return qobject_cast<CColorIconCtrl*>(
            page.DecorationPanel()->Control(CAdronOptionDlg::kColourId));
    };
    swatch = faceSwatch();
    EXPECT_EQ(FigureBytes(*title), plain);

    // Wood chosen, then cancelled: the title keeps its bytes, no step.
    accept = false;
    QTest::mouseClick(swatch->TextureButton(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(FigureBytes(*title), plain);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_EQ(SavedBytes("wood-undone.QRV"), original);

    // Again, confirmed, saved and rendered.
    accept = true;
    swatch = faceSwatch();
    QTest::mouseClick(swatch->TextureButton(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
    const QImage wood = SavedFrame("wood");
    bool inside = false;
    EXPECT_GT(ChangedPixels(start, wood, titleArea, inside), 100);
    EXPECT_TRUE(inside) << "only the title changes";
    EXPECT_TRUE(
        wood.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-colour-panel-wood.png")));
}

} // namespace
