// A first title made in the shown main window, on a virtual X display, as
// a new user makes it: a new project, figures drawn with the tools, their
// colours chosen in the swatches and the "Color And Texture" panel. Each
// test walks one part of that road: new work shows on the page, keys go
// where the focus is, the colour swatches open their choosers, texture
// swatches show their pictures, a click picks what it is on, panels and
// overlays follow a change at once, the star says it waits for its second
// drag; the last one makes a whole title and keeps a screenshot of each
// figure as it is drawn.
#include "app/canvas/canvas_window.h"
#include "app/core/command_ids.h"
#include "app/core/status_bar.h"
#include "app/dialogs/project_setup_dlg.h"
#include "app/panels/attribute_panel.h"
#include "app/panels/brush_draw_ctrl.h"
#include "app/panels/brush_edit_dlg.h"
#include "app/panels/colour/colour_page.h"
#include "app/panels/colour/colour_texture_dlg.h"
#include "app/panels/colour/gradient_page.h"
#include "app/panels/colour/material_page.h"
#include "app/panels/decoration/decoration_page.h"
#include "app/panels/paint_tool_panels.h"
#include "app/panels/text_input_panel.h"
#include "app/panels/transform_alpha_page.h"
#include "app/shell/main_frame.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_strip_window.h"
#include "dialogs/dialog_input.h"
#include "effects/core/form_effect.h"
#include "figures/decorations/adron.h"
#include "figures/decorations/adron_list.h"
#include "figures/editing/tool_ids.h"
#include "figures/kinds/graph.h"
#include "foundation/raster/argb_image.h"
#include "gl_canvas_fixture.h"
#include "panel_clicks.h"
#include "scene/settings_records.h"
#include "scene/undo_manager.h"
#include "tools/paint/paint_tools.h"
#include "tools/painter/paint_selection.h"
#include "tools/shape_tools.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/image_list_ctrl.h"
#include "ui/value_edit.h"
#include "ui/vary_colour_bar.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

int ChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// The main window after File New, shown and active, the canvas at actual
// size; dialogs are answered in place of the user: Project Setup with the
// size asked for, the others by the test's answer, else accepted.
class GlFirstTitle : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->resize(1200, 980);
        frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
        context.runModal = [this](QDialog& dialog) {
            if (auto* setup = qobject_cast<CProjectSetupDlg*>(&dialog)) {
                EnterValue(setup, CProjectSetupDlg::kSceneWidthId, QString::number(size.width()));
                EnterValue(setup, CProjectSetupDlg::kSceneHeightId, QString::number(size.height()));
                setup->accept();
                return int(QDialog::Accepted);
            }
            return answer ? answer(dialog) : int(QDialog::Accepted);
        };
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        SettleCanvasLayout(*frame);
        ASSERT_TRUE(frame->Commands().Run(kCmdFileNew));
        frame->CanvasArea()->SetActualSize();
        QTest::qWait(30);
        ASSERT_TRUE(frame->Canvas()->IsAttached()) << "no OpenGL context for the canvas";
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }

    // The page in canvas-widget pixels.
    QRect Page() const {
        const POINT canvas = scene->GetCanvasSize();
        RECT page;
        frame->Canvas()->View().MapRectToScreen(page, RECT{0, 0, canvas.x, canvas.y});
        return QRect(QPoint(page.left, page.top), QPoint(page.right - 1, page.bottom - 1));
    }
    void Drag(QPoint from, QPoint to) { DragOnCanvas(frame->Canvas(), from, to, 8); }
    void Click(QPoint at) { QTest::mouseClick(frame->Canvas(), Qt::LeftButton, {}, at); }
    void UseTool(int32_t id) {
        scene->GetToolManager().SelectToolById(id);
        QTest::qWait(10);
    }
    // The colour icon id of the option panel Panel that the tool shows,
    // or null.
    template <class Panel> CColorIconCtrl* ToolSwatch(int32_t tool, int id) {
        UseTool(tool);
        auto* options = frame->findChild<Panel*>();
        if (!options) {
            ADD_FAILURE() << "the tool " << tool << " shows no option panel";
            return nullptr;
        }
        return options->template findChild<CColorIconCtrl*>(QString::number(id));
    }
    // A rectangle drawn with the rectangle tool over the page's rect.
    CGraph* DrawRectangle(const QRect& r) {
        UseTool(kToolRect);
        const int count = scene->GetObjectCount();
        Drag(r.topLeft(), r.bottomRight());
        UseTool(kToolSelection);
        return scene->GetObjectCount() == count + 1 ? scene->GetObjectAt(count) : nullptr;
    }
    // The tests' rectangle, 100 x 60 at (40, 40) on the page, made the
    // current figure.
    CGraph* DrawCurrentRectangle() {
        CGraph* figure = DrawRectangle(QRect(Page().topLeft() + QPoint(40, 40), QSize(100, 60)));
        if (figure) {
            scene->SelectOnly(*figure);
            scene->NotifyObservers(kHintProject);
        }
        return figure;
    }
    QImage CanvasPicture() {
        PaintCanvasNow(*frame->Canvas());
        return frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    }
    // What the screen shows of the canvas: its window's pixels as the X
    // server has them, not a fresh rendering.
    QImage ShownCanvas() {
        QTest::qWait(60);
        QWidget* canvas = frame->Canvas();
        const QPoint at = canvas->mapTo(frame.get(), QPoint(0, 0));
        return frame->screen()
            ->grabWindow(frame->winId(), at.x(), at.y(), canvas->width(), canvas->height())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
    CColorTextureDlg* OpenColourPanel() {
        CColorTextureDlg* panel = frame->ColourPanel();
        if (!panel->isVisible())
            frame->Commands().Action(kCmdColourTexture)->trigger();
        return panel;
    }
    static void TypeChannels(CColorPage& page, int red, int green, int blue) {
        const std::pair<ColourChannel, int> channels[] = {
            {ColourChannel::Red, red}, {ColourChannel::Green, green}, {ColourChannel::Blue, blue}};
        for (const auto& [channel, value] : channels) {
            CValueEdit* edit = page.Edit(channel)->Edit();
            QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, 4));
            edit->selectAll();
            QTest::keyClicks(edit, QString::number(value));
            QTest::keyClick(edit, Qt::Key_Return);
        }
    }
    void Shot(const QString& name) {
        QTest::qWait(30);
        QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
        EXPECT_TRUE(frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/") + name));
    }

    QSize size{320, 240};
    std::function<int(QDialog&)> answer;
    std::unique_ptr<CMainFrame> frame;
};

// A 4 x 3 picture whose red channel differs in every pixel; green and blue
// hold other values, so that a grey preview shows which channel it took.
std::string WriteTexturePicture(const std::string& path) {
    QImage picture(4, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, qRgb(10 + 20 * (x + 4 * y), 200, 7));
    EXPECT_TRUE(picture.save(QString::fromStdString(path)));
    return path;
}

int TextureRed(int x, int y) {
    return 10 + 20 * (x + 4 * y);
}

} // namespace

// The new project's page is the grid while System Setup's grid pattern is
// on: a new figure in the default black face stands out on it. Switched
// off, the page shows the project's fill colour; exported frames keep the
// fill either way.
TEST_F(GlFirstTitle, ANewBlackFigureStandsOutOnTheGridAndThePageShowsItsFillWithout) {
    ASSERT_EQ(scene->GetSystemSettings()[SystemWord::ShowGrid], 1) << "on for a new user";
    const uint32_t fill = uint32_t(scene->GetProjectSettings()[ProjectWord::FillColor]);
    const QRect page = Page();
    CGraph* figure = DrawRectangle(QRect(page.topLeft() + QPoint(60, 60), QSize(120, 80)));
    ASSERT_NE(figure, nullptr);
    scene->DeselectAll();
    scene->NotifyObservers(kHintProject);
    const int cell = scene->GetSystemSettings()[SystemWord::GridSize];
    const QPoint inside = page.topLeft() + QPoint(120, 100);
    const QPoint even = page.topLeft() + QPoint(cell / 2, cell / 2);
    const QPoint odd = even + QPoint(cell, 0);

    const QImage grid = CanvasPicture();
    EXPECT_LE(ChannelDifference(grid.pixel(inside), qRgb(0, 0, 0)), 2);
    EXPECT_LE(ChannelDifference(grid.pixel(even), qRgb(212, 212, 212)), 2);
    EXPECT_LE(ChannelDifference(grid.pixel(odd), qRgb(255, 255, 255)), 2);
    Shot(QStringLiteral("quorvane-new-figure-on-the-grid.png"));

    // System Setup as the user finds it: the box is ticked; a click
    // clears it.
    answer = [](QDialog& dialog) {
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("Check1252"));
        EXPECT_TRUE(box && box->isChecked());
        if (box)
            box->click();
        dialog.accept();
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(frame->Commands().Run(kCmdSystemSetup));
    ASSERT_EQ(scene->GetSystemSettings()[SystemWord::ShowGrid], 0);
    const QImage plain = CanvasPicture();
    const QRgb fillRgb = fill & 0xFFFFFFu;
    EXPECT_LE(ChannelDifference(plain.pixel(even), fillRgb), 2);
    EXPECT_LE(ChannelDifference(plain.pixel(odd), fillRgb), 2);

    // The exported frame: the page is the fill, the figure in its place.
    const CArgbImage* output = frame->Canvas()->RenderOutputFrame();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->Row(5)[5], fill | 0xFF000000u);
    EXPECT_EQ(output->Row(100 - 0)[120] & 0xFFFFFFu, 0u) << "the black figure";
}

// Keys go where the focus is: into the gradient bar, a value edit, the
// canvas or the object list. The window's figure keys act on figures only
// from the canvas and the object list.
TEST_F(GlFirstTitle, KeysTypedIntoAFocusedControlGoToThatControl) {
    const QRect page = Page();
    CGraph* figure = DrawCurrentRectangle();
    ASSERT_NE(figure, nullptr);
    const int figures = scene->GetObjectCount();

    // The gradient bar: Delete removes the selected stop, down to two.
    CColorTextureDlg* panel = OpenColourPanel();
    // The panel's window takes the keys, as a click in it gives it them.
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor(
        [panel] { return QGuiApplication::focusWindow() == panel->windowHandle(); }, 3000));
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(1).center());
    CVaryColorBar& bar = *panel->GradientPage()->Bar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.StopHandle(1).center());
    ASSERT_EQ(QApplication::focusWidget(), &bar);
    const int stops = bar.Stops().Count();
    ASSERT_GT(stops, 2);
    for (int pressed = 1; pressed <= stops; ++pressed) {
        QTest::keyClick(&bar, Qt::Key_Delete);
        EXPECT_EQ(bar.Stops().Count(), std::max(stops - pressed, 2)) << "press " << pressed;
    }
    EXPECT_EQ(scene->GetObjectCount(), figures) << "Delete in the bar took a figure";

    // A number field: Ctrl+A selects its text.
    CValueEdit* red = panel->ColourPage()->Edit(ColourChannel::Red)->Edit();
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(0).center());
    QTest::mouseClick(red, Qt::LeftButton, {}, QPoint(2, 2));
    red->deselect();
    QTest::keyClick(red, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(red->text().isEmpty());
    EXPECT_EQ(red->selectedText(), red->text());
    EXPECT_TRUE(scene->GetCurrentObject() == figure) << "Ctrl+A selected the figures";
    panel->SetPanelVisible(false);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

    // The canvas and the object list: Delete takes the selected figure.
    struct Case {
        const char* focus;
        std::function<void()> focusIt;
    };
    CTimelineWnd* strip = frame->FrameEditBar()->TimelinePane()->StripWindow();
    frame->ShowTimelinePane();
    const Case cases[] = {
        {"canvas",
         [&] {
             Click(page.topLeft() + QPoint(90, 70));
             ASSERT_EQ(QApplication::focusWidget(), frame->Canvas());
         }},
        {"object list",
         [&] {
             strip->setFocus();
             scene->SelectOnly(*scene->GetObjectAt(scene->GetObjectCount() - 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus);
        DrawCurrentRectangle();
        const int count = scene->GetObjectCount();
        c.focusIt();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(scene->GetObjectCount(), count - 1);
    }
}

// The colour icons: the panel shows the selected figure's colour; RGB
// typed for a gradient stop reaches the stop; a click on the brush's
// colour swatch opens the panel for it and the colour chosen there reaches
// the brush; a swatch of a modal dialog gets a panel it can be used with.
TEST_F(GlFirstTitle, AClickOnAColourIconOpensItsChooserAndTheColourArrives) {
    CGraph* figure = DrawCurrentRectangle();
    ASSERT_NE(figure, nullptr);
    const CAdron& face = *figure->decorations->decorations.front();
    ASSERT_EQ(face.kind, CAdron::kFace);

    CColorTextureDlg* panel = OpenColourPanel();
    EXPECT_EQ(panel->AttachedIconCtrl(), nullptr);
    EXPECT_EQ(panel->ColourPage()->GetColor(), face.fill.colour) << "the figure's own colour";

    // A stop of the gradient, its colour typed into the picker.
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(1).center());
    CVaryColorBar& bar = *panel->GradientPage()->Bar();
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.StopHandle(1).center());
    QTest::mouseClick(panel->GradientPage()->StopColour(), Qt::LeftButton, {}, QPoint(6, 6));
    CColorPage* picker = panel->ColourPicker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible()) << "the stop's swatch opens Color Pic";
    TypeChannels(*picker, 17, 34, 51);
    EXPECT_EQ(bar.Stops().Stop(1).colour & 0xFFFFFFu, 0x112233u);
    picker->hide();

    // The brush's colour: a click opens the panel for the swatch.
    auto* swatch = ToolSwatch<CBrushToolOptionDlg>(kToolPainter, CBrushToolOptionDlg::kColourId);
    ASSERT_NE(swatch, nullptr);
    panel->SetPanelVisible(false);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->AttachedIconCtrl(), swatch);
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(0).center());
    TypeChannels(*panel->ColourPage(), 10, 200, 30);
    auto* brush = dynamic_cast<CBrushTool*>(scene->GetToolManager().FindTool(kToolPainter));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->Brush().paint.colour & 0xFFFFFFu, 0x0AC81Eu);
    EXPECT_EQ(swatch->GetFillStyle().colour & 0xFFFFFFu, 0x0AC81Eu);

    // Project Setup's fill colour, in a modal dialog: the panel opened for
    // it takes the user's double click on its first swatch (white), which
    // the modal dialog would otherwise hold back.
    UseTool(kToolSelection);
    uint32_t before = 0, chosen = 0, white = 0;
    context.runModal = [&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            auto* fill = FindControlAs<CColorIconCtrl>(&dialog, CProjectSetupDlg::kFillColourId);
            EXPECT_NE(fill, nullptr);
            if (fill) {
                before = fill->GetFillStyle().colour;
                QTest::mouseClick(fill, Qt::LeftButton, {}, QPoint(6, 6));
                EXPECT_TRUE(QTest::qWaitForWindowExposed(panel));
                CColorPage& colours = *panel->ColourPage();
                auto* list = FindControlAs<CImageListCtrl>(&colours, CMaterialPage::kSwatchListId);
                EXPECT_NE(list, nullptr);
                if (list && !colours.Swatches().empty()) {
                    white = colours.Swatches().front().colour;
                    const QPoint first = list->mapTo(panel, list->CellRect(0).center());
                    QTest::mouseDClick(panel->windowHandle(), Qt::LeftButton, {}, first);
                }
                chosen = fill->GetFillStyle().colour;
            }
            dialog.reject();
        });
        return dialog.exec();
    };
    ASSERT_TRUE(frame->Commands().Run(kCmdProjectSetup));
    EXPECT_NE(white, before);
    EXPECT_EQ(chosen, white) << "the swatch double-clicked in the panel reached the dialog";
    EXPECT_EQ(panel->parentWidget(), frame.get()) << "the panel came back to its window";
}

// Texture swatches show the picture the brush lays: the Brush Edit dialog's
// material and tone pictures in grey, tiled at the brush's scale, the tone
// negative while Reverse is ticked; its brush texture and the Clone tool's
// material as the program draws them.
TEST_F(GlFirstTitle, TextureSwatchesShowThePictureTheBrushLays) {
    const std::string picture = WriteTexturePicture(TempPath("texture.png"));
    auto* brushTool = dynamic_cast<CBrushTool*>(scene->GetToolManager().FindTool(kToolPainter));
    ASSERT_NE(brushTool, nullptr);
    CPaintBrush& brush = brushTool->Brush();
    brush.materialTexture.path = picture;
    brush.materialTexture.amount = 0.0f; // no contrast change
    brush.materialTexture.scale = 200.0f;
    brush.tone.path = picture;
    brush.tone.amount = 0.0f;
    brush.tone.scale = 100.0f;
    brush.tone.mode = 1; // Reverse
    brush.shapeTexture.path = picture;
    UseTool(kToolPainter);
    auto* brushPanel = frame->findChild<CBrushToolOptionDlg*>();
    ASSERT_NE(brushPanel, nullptr);

    struct Expected {
        const char* name;
        std::function<int(int x, int y)> grey;
    };
    bool ran = false;
    answer = [&](QDialog& dialog) {
        auto* edit = qobject_cast<CBrushEditDlg*>(&dialog);
        if (!edit)
            return int(QDialog::Rejected);
        ran = true;
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        edit->Tabs()->setCurrentIndex(1);
        QTest::qWait(20);
        const std::pair<CColorIconCtrl*, Expected> swatches[] = {
            {edit->MaterialPage()->findChild<CColorIconCtrl*>(QStringLiteral("1111")),
             {"material at twice its size",
              [](int x, int y) { return TextureRed(x % 8 / 2, y % 6 / 2); }}},
            {edit->MaterialPage()->findChild<CColorIconCtrl*>(QStringLiteral("1110")),
             {"reversed tone", [](int x, int y) { return 255 - TextureRed(x % 4, y % 3); }}},
        };
        for (const auto& [swatch, expected] : swatches) {
            SCOPED_TRACE(expected.name);
            EXPECT_NE(swatch, nullptr);
            if (!swatch)
                continue;
            const CArgbImage& shown = swatch->Preview();
            int wrong = 0;
            for (int y = 0; y < shown.Height(); ++y)
                for (int x = 0; x < shown.Width(); ++x)
                    wrong +=
                        shown.Row(y)[x] != 0xFF000000u + uint32_t(expected.grey(x, y)) * 0x010101u;
            EXPECT_EQ(wrong, 0) << "of " << shown.Width() * shown.Height() << " pixels";
        }
        // The brush texture: the picture itself, not the bare checkerboard.
        edit->Tabs()->setCurrentIndex(2);
        QTest::qWait(20);
        auto* shape = edit->ShapePage()->findChild<CColorIconCtrl*>(QStringLiteral("1111"));
        EXPECT_NE(shape, nullptr);
        if (shape) {
            const CArgbImage& shown = shape->Preview();
            int green = 0;
            for (int y = 0; y < shown.Height(); ++y)
                for (int x = 0; x < shown.Width(); ++x)
                    green += ((shown.Row(y)[x] >> 8) & 0xFF) == 200;
            EXPECT_GT(green, shown.Width() * shown.Height() / 2) << "the picture's green";
        }
        Shot(QStringLiteral("quorvane-brush-edit-textures.png"));
        QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
        edit->Tabs()->setCurrentIndex(1);
        QTest::qWait(20);
        EXPECT_TRUE(dialog.grab().save(
            QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-brush-edit-material.png")));
        return int(QDialog::Rejected);
    };
    auto* preview = brushPanel->findChild<CBrushDrawCtrl*>();
    ASSERT_NE(preview, nullptr);
    auto* edit =
        preview->findChild<QAbstractButton*>(QString::number(CBrushDrawCtrl::kEditButtonId));
    ASSERT_NE(edit, nullptr);
    edit->click();
    EXPECT_TRUE(ran) << "the Brush Edit dialog did not open";

    // The Clone tool's material: its brick wall, as it paints it.
    auto* material = ToolSwatch<CCloneToolOptionDlg>(kToolClone, CCloneToolOptionDlg::kMaterialId);
    ASSERT_NE(material, nullptr);
    const CArgbImage& shown = material->Preview();
    const CArgbImage bricks = MakeBrickMaterial(shown.Width(), shown.Height());
    int same = 0;
    for (int y = 0; y < shown.Height(); ++y)
        for (int x = 0; x < shown.Width(); ++x)
            same += shown.Row(y)[x] == bricks.Row(y)[x];
    EXPECT_EQ(same, shown.Width() * shown.Height());
    Shot(QStringLiteral("quorvane-clone-material.png"));
}

// A click picks the figure it is on: the rectangle drawn over the new
// project's Painter, wherever in it, its middle too; and a click on a
// figure's name in the object list, duration included, selects it.
TEST_F(GlFirstTitle, AClickPicksTheFigureItIsOnOnTheCanvasAndInTheObjectList) {
    const QRect page = Page();
    const QRect r(page.topLeft() + QPoint(50, 40), QSize(120, 70));
    CGraph* figure = DrawRectangle(r);
    ASSERT_NE(figure, nullptr);
    CGraph* painter = scene->GetObjectAt(0);
    ASSERT_EQ(painter->GetTypeName(), "Painter");
    const QPoint points[] = {r.center(), r.center() + QPoint(30, 17), r.center() - QPoint(30, 17),
                             r.center() + QPoint(40, -20)};
    for (const QPoint& at : points) {
        scene->DeselectAll();
        scene->NotifyObservers(kHintProject);
        Click(at);
        EXPECT_EQ(scene->GetCurrentObject(), figure) << at.x() << ", " << at.y();
    }

    frame->ShowTimelinePane();
    QTest::qWait(20);
    CTimelineWnd* strip = frame->FrameEditBar()->TimelinePane()->StripWindow();
    CTimelineTree& tree = frame->FrameEditBar()->TimelinePane()->Tree();
    // Where the rectangle's name starts: the first point of its label.
    QPoint name(-1, -1);
    const CTCItem* row = nullptr;
    for (int y = 0; y < strip->height() && !row; ++y)
        for (int x = 0; x < strip->width() && !row; ++x) {
            const CLabelHit hit = strip->HitTest(QPoint(x, y));
            if (hit.zone == LabelZone::Label && hit.row &&
                tree.GetOwnerFigure(*hit.row) == figure) {
                row = hit.row;
                name = QPoint(x, y + 4);
            }
        }
    ASSERT_NE(row, nullptr) << "the rectangle has no name in the object list";
    const QFontMetrics metrics = strip->fontMetrics();
    const int label = metrics.horizontalAdvance(QString::fromStdString(row->label));
    const int duration = metrics.horizontalAdvance(QStringLiteral(" [00:00"));
    for (const int dx : {label / 2, label + duration / 2, label + duration}) {
        scene->SelectOnly(*painter);
        scene->NotifyObservers(kHintProject);
        QTest::mouseClick(strip, Qt::LeftButton, {}, name + QPoint(dx, 0));
        EXPECT_EQ(scene->GetCurrentObject(), figure) << "click " << dx << " pixels into the name";
    }
}

// Panels and overlays follow a change at once: the transform page after
// "Make Object's Size Same As Canvas"; the Painter's selection outline
// after undo and after another project is opened.
TEST_F(GlFirstTitle, PanelsAndOverlaysFollowAChangeAtOnce) {
    const QRect page = Page();
    CGraph* figure = DrawCurrentRectangle();
    ASSERT_NE(figure, nullptr);
    scene->DeselectAll();
    Click(page.topLeft() + QPoint(90, 70));
    ASSERT_EQ(scene->GetCurrentObject(), figure);
    CTransformAlphaPage* transform = frame->AttributePanel()->TransformPage();
    ASSERT_TRUE(transform->isVisible());
    ASSERT_NEAR(ShownValue(transform, CTransformAlphaPage::kScaleX), 1.0, 0.005);
    frame->Commands().Action(kCmdFigureToCanvasSize)->trigger();
    const float scaleX = figure->GetTransform().scale.x, scaleY = figure->GetTransform().scale.y;
    ASSERT_GT(scaleX, 1.5f);
    EXPECT_NEAR(ShownValue(transform, CTransformAlphaPage::kScaleX), scaleX, 0.005);
    EXPECT_NEAR(ShownValue(transform, CTransformAlphaPage::kScaleY), scaleY, 0.005);
    EXPECT_NEAR(ShownValue(transform, CTransformAlphaPage::kPositionX),
                figure->GetTransform().position.x, 0.05);
    ASSERT_TRUE(frame->Commands().Run(kCmdEditUndo));

    // The Painter's selection: drawn, undone, drawn again, another project.
    scene->SelectOnly(*scene->GetObjectAt(0));
    scene->NotifyObservers(kHintProject);
    UseTool(kToolPainterClip);
    const QRect area(page.topLeft() + QPoint(150, 120), QSize(80, 60));
    const QImage without = ShownCanvas();
    const auto outlineChanges = [&area](const QImage& a, const QImage& b) {
        int changed = 0;
        for (int x = area.left(); x <= area.right(); ++x)
            changed += (a.pixel(x, area.top()) != b.pixel(x, area.top())) +
                       (a.pixel(x, area.bottom()) != b.pixel(x, area.bottom()));
        return changed;
    };
    Drag(area.topLeft(), area.bottomRight());
    auto* selection = dynamic_cast<CPaintSelection*>(scene->GetPaintSelectionArea());
    ASSERT_NE(selection, nullptr);
    ASSERT_FALSE(selection->IsEmpty());
    EXPECT_GT(outlineChanges(without, ShownCanvas()), area.width() / 2) << "no ants shown";
    QTest::keyClick(frame->Canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(selection->IsEmpty());
    EXPECT_EQ(outlineChanges(without, ShownCanvas()), 0) << "the undone outline still shows";

    Drag(area.topLeft(), area.bottomRight());
    ASSERT_FALSE(selection->IsEmpty());
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    EXPECT_TRUE(selection->IsEmpty()) << "the last project's selection area stays";
    EXPECT_FALSE(selection->CanRestore()) << "and could be brought back into this one";
}

// The star waits for its second drag with nothing on the canvas to say
// so: the status bar says it, as long as it waits.
TEST_F(GlFirstTitle, TheStatusBarSaysWhatTheStarsSecondDragDoes) {
    const QRect page = Page();
    UseTool(kToolStar);
    const QPoint from = page.topLeft() + QPoint(60, 60);
    Drag(from, from + QPoint(90, 90));
    const QString waiting = QString::fromLatin1(kStarSecondDragText);
    EXPECT_EQ(frame->StatusBar()->StatusText(), waiting);
    // The pointer moving over the page keeps the words.
    QTest::mouseMove(frame->Canvas(), from + QPoint(20, 30));
    QTest::mouseMove(frame->Canvas(), from + QPoint(25, 35));
    EXPECT_EQ(frame->StatusBar()->StatusText(), waiting);
    const int count = scene->GetObjectCount();
    Drag(from + QPoint(45, 45), from + QPoint(60, 50));
    EXPECT_EQ(scene->GetObjectCount(), count + 1) << "the second drag made the star";
    EXPECT_NE(frame->StatusBar()->StatusText(), waiting);
}

namespace {

class GlFirstTitleWhole : public GlFirstTitle {
protected:
    void SetUp() override {
        size = QSize(1280, 720);
        GlFirstTitle::SetUp();
        ASSERT_TRUE(frame->Commands().Run(kCmdFullCanvas));
        QTest::qWait(30);
    }
    // A canvas point of the title in canvas-widget pixels.
    QPoint At(float x, float y) const {
        CMatrix3 m;
        frame->Canvas()->View().BuildMatrix(m);
        const CFPoint p = m.MapPoint(CFPoint(x, y));
        return QPoint(int(std::lround(p.x)), int(std::lround(p.y)));
    }
    // Pixels of the canvas that changed between the two pictures.
    static int Changed(const QImage& before, const QImage& after) {
        int changed = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                changed += ChannelDifference(before.pixel(x, y), after.pixel(x, y)) > 24;
        return changed;
    }
    QAction* EffectCommand(const QString& name) const {
        for (QAction* family : frame->EffectMenu()->actions())
            if (family->menu())
                for (QAction* action : family->menu()->actions())
                    if (action->text() == name)
                        return action;
        return nullptr;
    }
};

} // namespace

// A 1280 x 720 title from nothing: a text with a gradient, an edge and a
// shadow; a star with an effect; strokes painted on a Painter.
// Every new figure and change shows on the canvas as it is made; the
// screenshots are kept.
TEST_F(GlFirstTitleWhole, ATitleMadeFromNothingShowsEachFigureAsItIsDrawn) {
    ASSERT_EQ(scene->GetCanvasSize().x, 1280);
    ASSERT_EQ(scene->GetCanvasSize().y, 720);
    QImage before = CanvasPicture();
    Shot(QStringLiteral("quorvane-first-title-0-new-project.png"));

    // The text, typed into the text panel and dragged out on the page.
    UseTool(kToolText);
    auto* textPanel = frame->findChild<CTextInputPanel*>();
    ASSERT_NE(textPanel, nullptr);
    textPanel->TextEdit()->clear();
    QTest::keyClicks(textPanel->TextEdit(), QStringLiteral("Quorvane"));
    const int painterAndText = scene->GetObjectCount() + 1;
    Drag(At(160, 240), At(1000, 460));
    ASSERT_EQ(scene->GetObjectCount(), painterAndText);
    CGraph* text = scene->GetObjectAt(painterAndText - 1);
    ASSERT_EQ(text->GetTypeName(), "Text");
    UseTool(kToolSelection);
    QImage now = CanvasPicture();
    EXPECT_GT(Changed(before, now), 2000) << "the new text does not show";
    Shot(QStringLiteral("quorvane-first-title-1-text.png"));
    before = now;

    // Its gradient: the panel opens on the text's colour; a stop of the
    // Gradient page dragged gives the text the gradient.
    scene->SelectOnly(*text);
    scene->NotifyObservers(kHintProject);
    CColorTextureDlg* panel = OpenColourPanel();
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(1).center());
    CVaryColorBar& bar = *panel->GradientPage()->Bar();
    const QPoint stop = bar.StopHandle(0).center();
    QTest::mousePress(&bar, Qt::LeftButton, {}, stop);
    for (int dx = 4; dx <= 40; dx += 4) {
        const QPointF at(stop + QPoint(dx, 0));
        QMouseEvent move(QEvent::MouseMove, at, bar.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&bar, &move);
    }
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, stop + QPoint(40, 0));
    // Its two ends coloured in the picker: orange to magenta.
    const struct {
        int stop;
        int red, green, blue;
    } ends[] = {{0, 255, 170, 0}, {bar.Stops().Count() - 1, 230, 20, 140}};
    for (const auto& end : ends) {
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.StopHandle(end.stop).center());
        QTest::mouseClick(panel->GradientPage()->StopColour(), Qt::LeftButton, {}, QPoint(6, 6));
        ASSERT_NE(panel->ColourPicker(), nullptr);
        TypeChannels(*panel->ColourPicker(), end.red, end.green, end.blue);
        panel->ColourPicker()->hide();
    }
    panel->SetPanelVisible(false);
    const CAdron& face = *text->decorations->decorations.front();
    EXPECT_EQ(face.fill.kind, 1) << "the text's face took no gradient";
    now = CanvasPicture();
    EXPECT_GT(Changed(before, now), 2000) << "the gradient does not show";
    Shot(QStringLiteral("quorvane-first-title-2-text-gradient.png"));
    before = now;

    // Its edge and its shadow, added on the decoration page and sent behind
    // the face.
    UseTool(kToolSkirl);
    CObjectPropertyDlg* decorations = frame->AttributePanel()->DecorationPage();
    ASSERT_TRUE(decorations->isVisible());
    for (const QString& kind : {QStringLiteral("Edge"), QStringLiteral("Shadow")}) {
        ClickPanelWidget(StripButton(decorations->Strip(), CObjectPropertyDlg::kAddCommand));
        QAction* add = nullptr;
        for (QAction* action : decorations->AddMenu()->actions())
            if (action->text() == kind)
                add = action;
        ASSERT_NE(add, nullptr) << kind.toStdString();
        add->trigger();
        decorations->AddMenu()->hide();
        // Behind the face, which keeps its gradient in front.
        ClickPanelWidget(StripButton(decorations->Strip(), CObjectPropertyDlg::kBackCommand));
    }
    UseTool(kToolSelection);
    now = CanvasPicture();
    EXPECT_GT(Changed(before, now), 1000) << "the edge and the shadow do not show";
    Shot(QStringLiteral("quorvane-first-title-3-text-edge-shadow.png"));
    before = now;

    // The star: two drags.
    UseTool(kToolStar);
    const int withStar = scene->GetObjectCount() + 1;
    Drag(At(1020, 60), At(1220, 260));
    Drag(At(1120, 160), At(1150, 175));
    ASSERT_EQ(scene->GetObjectCount(), withStar);
    CGraph* star = scene->GetObjectAt(withStar - 1);
    ASSERT_EQ(star->GetTypeName(), "star");
    UseTool(kToolSelection);
    now = CanvasPicture();
    EXPECT_GT(Changed(before, now), 2000) << "the new star does not show";
    Shot(QStringLiteral("quorvane-first-title-4-star.png"));
    before = now;

    // Its effect, from the Effect menu, shown half way through the title.
    scene->SelectOnly(*star);
    scene->NotifyObservers(kHintProject);
    QAction* twirl = EffectCommand(QStringLiteral("Twirl"));
    ASSERT_NE(twirl, nullptr);
    twirl->trigger();
    ASSERT_NE(star->GetFormEffect(), nullptr);
    EXPECT_EQ(star->GetFormEffect()->GetName(), "Twirl");
    scene->SetCurrentFrame(10, true);
    scene->NotifyObservers(kHintTimeline);
    UseTool(kToolSelection);
    scene->DeselectAll();
    scene->NotifyObservers(kHintProject);
    now = CanvasPicture();
    EXPECT_GT(Changed(before, now), 500) << "the star's effect does not show";
    Shot(QStringLiteral("quorvane-first-title-5-star-twirl.png"));
    before = now;

    // Strokes on a new Painter as large as the canvas (Paint Object, "New
    // empty Paint Object"), in the colour chosen through the brush's
    // swatch.
    ASSERT_TRUE(frame->Commands().Run(kCmdNewPainter));
    ASSERT_NE(scene->GetCurrentObject(), nullptr);
    ASSERT_EQ(scene->GetCurrentObject()->GetTypeName(), "Painter");
    auto* swatch = ToolSwatch<CBrushToolOptionDlg>(kToolPainter, CBrushToolOptionDlg::kColourId);
    ASSERT_NE(swatch, nullptr);
    QTest::mouseClick(swatch, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_EQ(panel->AttachedIconCtrl(), swatch);
    QTest::mouseClick(panel->Tabs(), Qt::LeftButton, {}, panel->Tabs()->tabRect(0).center());
    TypeChannels(*panel->ColourPage(), 40, 190, 250);
    panel->SetPanelVisible(false);
    Drag(At(80, 560), At(1200, 600));
    Drag(At(80, 620), At(1200, 660));
    UseTool(kToolSelection);
    scene->DeselectAll();
    scene->NotifyObservers(kHintProject);
    now = CanvasPicture();
    EXPECT_GT(Changed(before, now), 1000) << "the strokes do not show";
    const QRgb stroke = now.pixel(At(640, 580));
    EXPECT_LE(ChannelDifference(stroke, qRgb(40, 190, 250)), 40)
        << std::hex << "stroke pixel 0x" << stroke;
    Shot(QStringLiteral("quorvane-first-title-6-painted-painter.png"));

    // The title as it is exported at that frame.
    const CArgbImage* output = frame->Canvas()->RenderOutputFrame();
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(QImage(reinterpret_cast<const uchar*>(output->Pixels()), output->Width(),
                       output->Height(), output->Width() * 4, QImage::Format_ARGB32)
                    .save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR
                                         "/quorvane-first-title-7-exported-frame.png")));
}
