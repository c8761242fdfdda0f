// The paint tools in the shown main window, on a virtual X display, as a
// user works with them: a new Painter is dragged out, filled white, a
// closed square is painted with the brush, its inside filled, an edge
// blurred and a corner erased, each through the toolbox's tool and its
// option panel; the project is saved, opened again and rendered by the
// headless renderer. A screenshot is kept.
#include "app/canvas/canvas_window.h"
#include "app/core/document.h"
#include "app/panels/paint_tool_panels.h"
#include "app/panels/toolbox_window.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "figures/kinds/painter_object.h"
#include "gl_canvas_fixture.h"
#include "scene/undo_manager.h"
#include "tools/paint/paint_tools.h"
#include "ui/colour_icon_ctrl.h"
#include "ui/picture_button.h"
#include "ui/value_edit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class GlPaintTools : public CGlCanvasTest {
protected:
    void Drag(QPoint from, QPoint to) { DragOnCanvas(frame->Canvas(), from, to, 12); }
    void Click(QPoint at) {
        QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    }
    template <typename Panel> Panel* Use(int32_t toolId) {
        scene->GetToolManager().SelectToolById(toolId);
        QTest::qWait(10);
        return frame->findChild<Panel*>();
    }
    // The user picks a colour for a swatch of a panel.
    static void PickColour(QWidget* panel, int swatchId, uint32_t colour) {
        auto* swatch = panel->findChild<CColorIconCtrl*>(QString::number(swatchId));
        ASSERT_NE(swatch, nullptr);
        CFillStyle fill;
        fill.kind = 0;
        fill.SetSolidColour(colour);
        swatch->ChangeFillFromUser(fill);
    }
    static void SetValue(QWidget* panel, int id, double value) {
        auto* edit = panel->findChild<CValueEditCtrl*>(QString::number(id));
        ASSERT_NE(edit, nullptr);
        edit->SetValue(value);
    }
    uint32_t PixelAt(CPainterObject& painter, QPoint window) {
        const POINT p =
            WindowToBlockPixel(painter, window.x(), window.y(), frame->Canvas()->View());
        return painter.GetBlock()->Row(p.y)[p.x];
    }
};

} // namespace

TEST_F(GlPaintTools, APainterIsPaintedFilledBlurredErasedSavedAndRendered) {
    // A new Painter over (120, 100)-(520, 400).
    scene->GetToolManager().SelectToolById(kToolPaintObject);
    Drag(QPoint(120, 100), QPoint(520, 400));
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(painter, nullptr);

    // Filled white where it is transparent.
    auto* fillPanel = Use<CFillToolOptionDlg>(kToolPainterFill);
    ASSERT_NE(fillPanel, nullptr) << "the Fill tool shows its panel";
    PickColour(fillPanel, CFillToolOptionDlg::kColourId, 0xFFFFFFFFu);
    Click(QPoint(300, 250));
    ASSERT_EQ(PixelAt(*painter, QPoint(300, 250)), 0xFFFFFFFFu);

    // A closed blue square with the brush, size 10.
    auto* brushPanel = Use<CBrushToolOptionDlg>(kToolPainter);
    ASSERT_NE(brushPanel, nullptr);
    SetValue(brushPanel, CBrushToolOptionDlg::kSizeId, 10);
    PickColour(brushPanel, CBrushToolOptionDlg::kColourId, 0xFF2040C0u);
    const CUndoStack& undo = scene->GetUndoManager().GetUndoStack();
    const int beforeStroke = undo.GetCount();
    const std::vector<QPoint> corners{{200, 160}, {440, 160}, {440, 340}, {200, 340}};
    for (size_t i = 0; i < 4; ++i)
        Drag(corners[i], corners[(i + 1) % 4]);
    const uint32_t edge = PixelAt(*painter, QPoint(320, 160));
    EXPECT_LT((edge >> 16) & 0xFF, 0x80u) << std::hex << edge;
    EXPECT_GT(edge & 0xFF, 0xA0u) << std::hex << edge;
    EXPECT_GT(undo.GetCount(), beforeStroke);

    // The inside filled orange.
    fillPanel = Use<CFillToolOptionDlg>(kToolPainterFill);
    PickColour(fillPanel, CFillToolOptionDlg::kColourId, 0xFFFF8000u);
    Click(QPoint(320, 250));
    EXPECT_EQ(PixelAt(*painter, QPoint(320, 250)), 0xFFFF8000u);
    EXPECT_EQ(PixelAt(*painter, QPoint(150, 120)), 0xFFFFFFFFu) << "the fill left the square";

    // The left edge blurred (daub off), then a corner erased.
    auto* blurPanel = Use<CBlurToolOptionDlg>(kToolBlur);
    ASSERT_NE(blurPanel, nullptr) << "the Blur tool is reachable from its toolbox group";
    auto* daub = blurPanel->findChild<QCheckBox*>(QString::number(CBlurToolOptionDlg::kDaubId));
    ASSERT_NE(daub, nullptr);
    if (daub->isChecked())
        QTest::mouseClick(daub, Qt::LeftButton, Qt::NoModifier, QPoint(4, daub->height() / 2));
    ASSERT_EQ(dynamic_cast<CBlurTool*>(scene->GetToolManager().FindTool(kToolBlur))->daub, 0);
    Drag(QPoint(200, 180), QPoint(200, 320));
    const uint32_t blurred = PixelAt(*painter, QPoint(205, 250));
    EXPECT_NE(blurred, 0xFF2040C0u);
    EXPECT_NE(blurred, 0xFFFF8000u);

    auto* erasePanel = Use<CEreaseToolOptionDlg>(kToolPainterErase);
    ASSERT_NE(erasePanel, nullptr);
    Drag(QPoint(470, 360), QPoint(510, 390));
    EXPECT_LT(PixelAt(*painter, QPoint(490, 375)) >> 24, 0x40u);
    EXPECT_TRUE(scene->IsModified());

    // The canvas shows every stroke, not only the last change before a
    // redraw: the square's far edges, painted between redraws, show blue.
    frame->Canvas()->update();
    QTest::qWait(50);
    const QImage shown = frame->Canvas()->grabFramebuffer();
    for (const QPoint& p : {QPoint(320, 160), QPoint(440, 250), QPoint(320, 340)}) {
        const QRgb c = shown.pixel(p);
        EXPECT_GT(qBlue(c), 0xA0) << p.x() << "," << p.y();
        EXPECT_LT(qRed(c), 0x80) << p.x() << "," << p.y();
    }
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        frame->grab().save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-painting.png")));

    // Saved, opened again: the same pixels.
    const CArgbImage painted = *painter->GetBlock();
    // The new Painter lives on the frame it was made on.
    const int frameNumber = scene->GetCurrentFrame();
    const std::string path = TempPath("painting.QRV");
    ASSERT_TRUE(frame->Document().SaveDocument(QString::fromStdString(path)));
    ASSERT_TRUE(frame->OpenDocumentFile(QString::fromStdString(path)));
    CPainterObject* reopened = nullptr;
    for (int i = 0; i < scene->GetObjectCount(); ++i)
        if (auto* p = dynamic_cast<CPainterObject*>(scene->GetObjectAt(i)))
            reopened = p;
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->GetBlock()->PixelCount(), painted.PixelCount());
    EXPECT_TRUE(std::equal(painted.Pixels(), painted.Pixels() + painted.PixelCount(),
                           reopened->GetBlock()->Pixels()));

    // The headless renderer shows the orange square.
    const std::string pattern = TempPath("painting_%d.png");
    const std::string range = std::to_string(frameNumber) + "-" + std::to_string(frameNumber);
    const CCommandResult run =
        RunCommand({QUORVANE_RENDER_BIN, path, "-o", pattern, "--frames", range});
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage rendered(
        QString::fromStdString(TempPath("painting_" + std::to_string(frameNumber) + ".png")));
    ASSERT_FALSE(rendered.isNull());
    int orange = 0;
    for (int y = 0; y < rendered.height(); y += 2)
        for (int x = 0; x < rendered.width(); x += 2) {
            const QRgb c = rendered.pixel(x, y);
            orange += qRed(c) > 230 && qGreen(c) > 100 && qGreen(c) < 160 && qBlue(c) < 40;
        }
    // About 230 x 170 canvas pixels of orange, sampled every other pixel.
    EXPECT_GT(orange, 5000);
}

// Each paint tool chosen in the toolbox changes the canvas's cursor as the
// pointer passes over the Painter: the tools that lay dabs show a circle as
// wide as the dab shows, Fill a bucket and the picker an eyedropper, all
// drawn by the program rather than the arrow, each with its hot spot on a
// drawn pixel. A screenshot shows them over the canvas.
TEST_F(GlPaintTools, EachPaintToolChosenInTheToolboxShowsItsCursor) {
    scene->GetToolManager().SelectToolById(kToolPaintObject);
    Drag(QPoint(120, 100), QPoint(520, 400));
    auto* painter = dynamic_cast<CPainterObject*>(scene->GetCurrentObject());
    ASSERT_NE(painter, nullptr);
    ASSERT_EQ(painter->GetTransform().scale, CFPoint(1, 1));
    CToolboxDlg* toolbox = frame->Toolbox();
    CToolManager& tools = scene->GetToolManager();
    // A click on the tool's button; a member of a group is then picked from
    // the button's member menu.
    auto choose = [&](int32_t id) {
        const int code = tools.FindToolIndex(id);
        ASSERT_GE(code, 0) << id;
        const int base = CToolManager::kMemberCodeBase;
        const int entry = code >= base ? (code - base) / base : code;
        QTest::mouseClick(toolbox->Button(entry), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        if (code >= base)
            toolbox->OnSubCommand((code - base) % base);
        CTool* current = tools.GetCurrentTool();
        if (auto* group = dynamic_cast<CToolGroup*>(current))
            current = group->GetActiveMember();
        ASSERT_NE(current, nullptr);
        ASSERT_EQ(current->GetId(), id);
    };
    QWidget* canvas = frame->Canvas();
    const QPoint over(320, 250);
    // A move with no button down, as the pointer passes.
    auto hover = [&] {
        QMouseEvent move(QEvent::MouseMove, QPointF(over), canvas->mapToGlobal(QPointF(over)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &move);
    };

    // The brush at size 20, then 40, typed into its panel: the circle
    // grows with the brush.
    choose(kToolPainter);
    auto* brushPanel = frame->findChild<CBrushToolOptionDlg*>();
    ASSERT_NE(brushPanel, nullptr);
    auto typeSize = [&](const char* size) {
        auto* control =
            brushPanel->findChild<CValueEditCtrl*>(QString::number(CBrushToolOptionDlg::kSizeId));
        ASSERT_NE(control, nullptr);
        QLineEdit* edit = control->Edit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(size));
        QTest::keyClick(edit, Qt::Key_Return);
    };
    typeSize("20");
    hover();
    ASSERT_TRUE(canvas->testAttribute(Qt::WA_SetCursor));
    ASSERT_EQ(canvas->cursor().shape(), Qt::BitmapCursor);
    const QCursor small = canvas->cursor();
    typeSize("40");
    hover();
    const QCursor large = canvas->cursor();
    // Twenty pixels more of brush: twenty more at the canvas's zoom.
    const qreal ratio = canvas->devicePixelRatioF();
    const qreal zoom = frame->Canvas()->View().GetZoom();
    ASSERT_LE(40 * zoom, 256) << "the outline fits a cursor";
    const QSizeF largeSize = large.pixmap().deviceIndependentSize();
    EXPECT_NEAR(largeSize.width() - small.pixmap().deviceIndependentSize().width(),
                20 * zoom / ratio, 1.5);
    EXPECT_NEAR(large.hotSpot().x(), largeSize.width() / 2, 1) << "the dab's centre is the point";
    EXPECT_NEAR(large.hotSpot().y(), largeSize.height() / 2, 1);

    struct Case {
        const char* name;
        int32_t id;
    };
    const Case cases[] = {{"erase", kToolPainterErase}, {"fill", kToolPainterFill},
                          {"picker", kToolColorAbsorb}, {"blur", kToolBlur},
                          {"clone", kToolClone},        {"spray", kToolGun}};
    std::vector<std::pair<const char*, QCursor>> shown{{"brush", large}};
    for (const Case& c : cases) {
        choose(c.id);
        // Back to the arrow first, so that each tool is seen to set its
        // own cursor.
        canvas->setCursor(Qt::ArrowCursor);
        hover();
        EXPECT_TRUE(canvas->testAttribute(Qt::WA_SetCursor)) << c.name;
        EXPECT_EQ(canvas->cursor().shape(), Qt::BitmapCursor) << c.name;
        const QImage picture = canvas->cursor().pixmap().toImage();
        ASSERT_FALSE(picture.isNull()) << c.name;
        const QPoint hot = canvas->cursor().hotSpot() * ratio;
        EXPECT_GT(qAlpha(picture.pixel(hot)), 0) << c.name << ": the point is drawn on";
        shown.emplace_back(c.name, canvas->cursor());
    }
    // Fill and the picker each have a picture of their own.
    auto image = [&](const char* name) {
        for (const auto& [n, cursor] : shown)
            if (std::string(n) == name)
                return cursor.pixmap().toImage();
        return QImage();
    };
    EXPECT_NE(image("fill"), image("picker"));
    EXPECT_NE(image("fill"), image("brush"));
    EXPECT_NE(image("picker"), image("brush"));

    // The cursors over the canvas, side by side.
    frame->Canvas()->update();
    QTest::qWait(50);
    QImage sheet = frame->Canvas()->grabFramebuffer();
    {
        QPainter paint(&sheet);
        int x = 140;
        for (const auto& [name, cursor] : shown) {
            const QPixmap pixmap = cursor.pixmap();
            paint.drawPixmap(QPoint(x, 250) - cursor.hotSpot(), pixmap);
            paint.setPen(Qt::black);
            paint.drawText(QPoint(x - 16, 300), QString::fromLatin1(name));
            x += 56;
        }
    }
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(
        sheet.save(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-paint-cursors.png")));
}
