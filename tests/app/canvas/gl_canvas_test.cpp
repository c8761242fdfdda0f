// The shown main window with its OpenGL canvas, on a virtual X display: the
// canvas must show the frame the headless renderer writes, input must reach
// the figures, and a screenshot of the window is kept as a test artifact.
#include "app/canvas/canvas_window.h"
#include "app/core/report_sink.h"
#include "app/core/status_bar.h"
#include "app/shell/main_frame.h"
#include "app/sound/audio_panel.h"
#include "app/timeline/frame_edit_bar.h"
#include "app/timeline/timeline_pane.h"
#include "app/timeline/timeline_track_window.h"
#include "app_fixture.h"
#include "command_runner.h"
#include "figures/animation/key_mode.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/curver_object.h"
#include "figures/kinds/text_object.h"
#include "foundation/geometry/bezier_path.h"
#include "foundation/geometry/handle_scale.h"
#include "foundation/geometry/transform.h"
#include "foundation/gl/gl_overlay.h"
#include "foundation/gl/gl_renderer.h"
#include "foundation/raster/argb_image.h"
#include "gl_canvas_fixture.h"
#include "scene/frame_renderer.h"
#include "scene/undo_manager.h"
#include "tools/selection_tools.h"

#include <GL/gl.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// How far the canvas may stray from the headless frame. Inside the shapes
// and on the background the two agree; along the anti-aliased edges the
// canvas, which draws through the view in window pixels, lands its texels
// differently from the picture path. So: a small mean channel difference,
// and few pixels (the edges) far off.
constexpr double kMeanTolerance = 2.0;
constexpr int kFarOff = 32;
constexpr double kFarOffShare = 0.02;

int ChannelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

class GlMainWindow : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        // The page filled with the project's colour, as the headless frame
        // is, rather than the grid.
        scene->GetSystemSettings()[SystemWord::ShowGrid] = 0;
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->resize(1200, 980);
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        // The window's keys act while it is the active window.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        SettleCanvasLayout(*frame);
        frame->CanvasArea()->SetActualSize();
        QTest::qWait(50);
        ASSERT_TRUE(frame->Canvas()->IsAttached()) << "no OpenGL context for the canvas";
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }

    // The page (the project's frame) in canvas-widget pixels.
    QRect Page() const {
        const POINT size = scene->GetCanvasSize();
        RECT page;
        frame->Canvas()->View().MapRectToScreen(page, RECT{0, 0, size.x, size.y});
        return QRect(QPoint(page.left, page.top), QPoint(page.right - 1, page.bottom - 1));
    }

    // The headless renderer's picture of the current frame, rendered once
    // for the suite.
    QImage HeadlessFrame() {
        static QImage rendered;
        static int renderedFrame = -1;
        const int current = scene->GetCurrentFrame();
        if (renderedFrame == current)
            return rendered;
        const std::string pattern = TempPath("frame_%d.png");
        const std::string range = std::to_string(current) + "-" + std::to_string(current);
        const CCommandResult run = RunCommand(
            {QUORVANE_RENDER_BIN, SampleProjectPath(), "-o", pattern, "--frames", range});
        EXPECT_EQ(run.status, 0) << run.err;
        rendered =
            QImage(QString::fromStdString(TempPath("frame_" + std::to_string(current) + ".png")))
                .convertToFormat(QImage::Format_ARGB32);
        renderedFrame = rendered.isNull() ? -1 : current;
        return rendered;
    }

    QPoint FigurePoint(CGraph* wanted) {
        const QRect page = Page();
        for (int y = page.top(); y < page.bottom(); y += 4)
            for (int x = page.left(); x < page.right(); x += 4) {
                int code = 0;
                if (scene->ObjectFromPoint(POINT{x, y}, frame->Canvas()->View(), &code) == wanted)
                    return QPoint(x, y);
            }
        return QPoint(-1, -1);
    }

    std::unique_ptr<CMainFrame> frame;
};

TEST_F(GlMainWindow, CanvasShowsTheFrameOfTheHeadlessRenderer) {
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Sample.QRV")));
    const QImage canvas = frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    const QImage expected = HeadlessFrame();
    ASSERT_FALSE(expected.isNull());
    const QRect page = Page();
    ASSERT_EQ(page.size(), expected.size());
    const QRect shown = page.intersected(canvas.rect());
    ASSERT_GT(shown.width() * shown.height(), expected.width() * expected.height() / 2)
        << "too little of the page is in view";
    long long farOff = 0, sum = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x) {
            // The canvas is opaque; compare the colours.
            const int d =
                ChannelDifference(canvas.pixel(x, y) | 0xFF000000u,
                                  expected.pixel(x - page.left(), y - page.top()) | 0xFF000000u);
            farOff += d > kFarOff;
            sum += d;
        }
    const double count = double(shown.width()) * shown.height();
    EXPECT_LE(double(sum) / count, kMeanTolerance);
    EXPECT_LE(double(farOff) / count, kFarOffShare) << farOff << " pixels far off";

    // The screenshot artifact: the window with the sample open.
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    const QString shot = QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-main-window.png");
    ASSERT_TRUE(frame->grab().save(shot));
}

// The page shows the grid while the setting is on, whatever the page's
// colour: white and 212 grey cells; switched off, the page shows its
// colour, over the grey canvas in proportion to its alpha.
TEST_F(GlMainWindow, TheGridIsThePageWhileItIsOnAndThePageColourWhileOff) {
    const int cell = scene->GetSystemSettings()[SystemWord::GridSize];
    ASSERT_GE(cell, 4);
    const QRect page = Page();
    // Two neighbouring cells near the page's top-left corner, where the
    // sample draws no figure; their centres in canvas pixels.
    const QPoint even = page.topLeft() + QPoint(cell / 2, cell / 2);
    const QPoint odd = even + QPoint(cell, 0);
    struct Case {
        int grid;
        uint32_t fill;
        QRgb evenCell, oddCell;
    };
    // Straight alpha over the grey canvas (168): 0x80 / 255 of the colour.
    const auto mix = [](int colour, int under) { return (colour * 128 + under * 127 + 127) / 255; };
    const Case cases[] = {
        {1, 0x00102030u, qRgb(212, 212, 212), qRgb(255, 255, 255)},
        {1, 0xFF000000u, qRgb(212, 212, 212), qRgb(255, 255, 255)},
        {1, 0x80FF0000u, qRgb(212, 212, 212), qRgb(255, 255, 255)},
        {0, 0xFF102030u, qRgb(16, 32, 48), qRgb(16, 32, 48)},
        {0, 0x80FF0000u, qRgb(mix(255, 168), mix(0, 168), mix(0, 168)),
         qRgb(mix(255, 168), mix(0, 168), mix(0, 168))},
    };
    for (const Case& c : cases) {
        scene->GetSystemSettings()[SystemWord::ShowGrid] = c.grid;
        scene->GetProjectSettings()[ProjectWord::FillColor] = int32_t(c.fill);
        frame->Canvas()->update();
        QTest::qWait(30);
        const QImage canvas =
            frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
        // The canvas stays opaque whatever the page's alpha: the window
        // shows the colours it draws.
        for (const auto& [where, want] : {std::pair{even, c.evenCell}, std::pair{odd, c.oddCell}})
            EXPECT_LE(ChannelDifference(canvas.pixel(where), want | 0xFF000000u), 2)
                << std::hex << "grid " << c.grid << " fill 0x" << c.fill << " at " << std::dec
                << where.x() << "," << where.y() << ": 0x" << std::hex << canvas.pixel(where);
        if (c.grid == 0 && c.fill == 0x80FF0000u) {
            QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
            ASSERT_TRUE(frame->grab().save(QStringLiteral(
                QUORVANE_TEST_ARTIFACT_DIR "/quorvane-canvas-half-transparent-page.png")));
        }
    }
}

// What a new user sees first holds its texts whole: no label or button of
// the shown window (menus aside) is narrower than its text, and the status
// bar shows each lock indicator once, while its key is on.
TEST_F(GlMainWindow, TheShownWindowCutsNoLabelShort) {
    std::vector<std::string> cut;
    for (QWidget* widget : frame->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(frame.get()) || widget->width() <= 0)
            continue;
        const auto* label = qobject_cast<QLabel*>(widget);
        const bool texted = (label && !label->wordWrap() && !label->text().isEmpty()) ||
                            qobject_cast<QCheckBox*>(widget) ||
                            qobject_cast<QRadioButton*>(widget) ||
                            qobject_cast<QPushButton*>(widget);
        if (texted && widget->width() < widget->minimumSizeHint().width())
            cut.push_back(std::string(widget->metaObject()->className()) + " \"" +
                          widget->property("text").toString().toStdString() + "\" " +
                          std::to_string(widget->width()) + " < " +
                          std::to_string(widget->minimumSizeHint().width()));
    }
    EXPECT_EQ(cut, std::vector<std::string>{});
    frame->StatusBar()->ShowLockKeys(CLockKeys{true, false, false});
    int caps = 0;
    for (QLabel* label : frame->StatusBar()->findChildren<QLabel*>())
        caps += label->text() == QStringLiteral("CAP");
    EXPECT_EQ(caps, 1);
}

// The shown window is the program's only one: the pages it docks sit
// inside it, the audio page hidden until it is asked for.
TEST_F(GlMainWindow, ShownWindowIsTheOnlyWindow) {
    std::vector<QWidget*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            shown.push_back(widget);
    EXPECT_EQ(shown, std::vector<QWidget*>{frame.get()});
    EXPECT_FALSE(frame->AudioPanel()->isWindow());
    EXPECT_FALSE(frame->AudioPanel()->isVisible());
    EXPECT_TRUE(frame->isAncestorOf(frame->AudioPanel()));
}

TEST_F(GlMainWindow, OutputFrameMatchesTheHeadlessRenderer) {
    // The same off-screen path as the headless renderer, on a surface of the
    // frame's own height: the same pixels, edges included.
    for (const int current : {12, 40, 0}) {
        scene->SetCurrentFrame(current, true);
        const CArgbImage* picture = frame->Canvas()->RenderOutputFrame();
        ASSERT_NE(picture, nullptr);
        const QImage expected = HeadlessFrame();
        ASSERT_EQ(QSize(picture->Width(), picture->Height()), expected.size());
        int differing = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                differing += picture->Row(y)[x] != expected.pixel(x, y);
        EXPECT_EQ(differing, 0) << "frame " << current;
    }

    // Printing draws that frame onto the page.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QString::fromStdString(TempPath("printed.pdf"));
    printer.setOutputFileName(pdf);
    frame->PrintTo(printer);
    EXPECT_GT(QFileInfo(pdf).size(), 10000);

    // The canvas still draws after the off-screen frame.
    frame->Canvas()->update();
    QTest::qWait(30);
    EXPECT_FALSE(frame->Canvas()->grabFramebuffer().isNull());
}

// A printer that cannot make copies itself, such as printing to a file,
// gets the frame once per copy asked for in the print dialog.
TEST_F(GlMainWindow, PrintingMakesEveryCopyAskedFor) {
    for (const int copies : {1, 3}) {
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf =
            QString::fromStdString(TempPath("copies_" + std::to_string(copies) + ".pdf"));
        printer.setOutputFileName(pdf);
        printer.setCopyCount(copies);
        ASSERT_FALSE(printer.supportsMultipleCopies());
        frame->PrintTo(printer);
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Page objects, not the page tree ("/Pages"), and the pages whose
        // resources hold a picture: each copy shows the frame.
        EXPECT_EQ(bytes.count("/Type /Page\n"), copies);
        EXPECT_EQ(bytes.count("/XObject <<"), copies);
    }
}

// Over the figure being edited the status bar reads the pointer's place in
// the figure's picture.
TEST_F(GlMainWindow, ThePointerOverTheSelectedFigureReadsInItsPicture) {
    scene->DeselectAll();
    CGraph* top = scene->GetObjectAt(scene->GetObjectCount() - 1);
    const QPoint at = FigurePoint(top);
    ASSERT_GE(at.x(), 0) << "the top figure is nowhere on the page";
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(scene->GetCurrentObject(), top);
    ASSERT_NE(top->picture, nullptr);
    const QPoint over = at + QPoint(3, 2);
    QTest::mouseMove(frame->Canvas(), over);
    const std::string shown = frame->StatusBar()->StatusText().toStdString();
    EXPECT_EQ(shown.rfind("Position:(", 0), 0u) << shown;
    EXPECT_EQ(shown, PicturePositionText(*scene, frame->Canvas()->View(),
                                         CFPoint(float(over.x()), float(over.y()))));
}

// A text made longer away from the canvas, as typing into the text panel
// makes it, shows its new place in the status bar once it is drawn.
TEST_F(GlMainWindow, TheShownPlaceFollowsATextMadeLonger) {
    CTextObject* text = nullptr;
    for (int i = 0; i < scene->GetObjectCount() && !text; ++i)
        text = dynamic_cast<CTextObject*>(scene->GetObjectAt(i));
    ASSERT_NE(text, nullptr);
    scene->SelectOnly(*text);
    scene->NotifyObservers(kHintProject);
    QTest::qWait(50);
    frame->CanvasArea()->ShowCurrentBounds();
    const QString before = frame->StatusBar()->StatusText();
    ASSERT_EQ(before.toStdString(), BoundsStatusText(*text));

    CTextAttrib attrib;
    text->GetTextAttrib(attrib);
    attrib.text += "XYZ";
    text->SetTextAttrib(attrib);
    text->SetModified(1);
    scene->NotifyObservers(kHintProject);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->StatusBar()->StatusText() != before; }));
    EXPECT_EQ(frame->StatusBar()->StatusText().toStdString(), BoundsStatusText(*text));
}

TEST_F(GlMainWindow, ClickSelectsAFigureAndArrowsNudgeIt) {
    scene->DeselectAll();
    CGraph* top = scene->GetObjectAt(scene->GetObjectCount() - 1);
    const QPoint at = FigurePoint(top);
    ASSERT_GE(at.x(), 0) << "the top figure is nowhere on the page";
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(scene->GetCurrentObject(), top);

    const CFPoint before = top->GetTransform().position;
    QTest::keyClick(frame->Canvas(), Qt::Key_Right);
    QTest::keyClick(frame->Canvas(), Qt::Key_Down);
    QTest::keyClick(frame->Canvas(), Qt::Key_Down);
    EXPECT_FLOAT_EQ(top->GetTransform().position.x, before.x + 1);
    EXPECT_FLOAT_EQ(top->GetTransform().position.y, before.y + 2);
    EXPECT_TRUE(scene->IsModified());
    EXPECT_EQ(frame->StatusBar()->StatusText().toStdString(), BoundsStatusText(*top));

    // Each press is one undo step, and the steps take the figure back.
    CComandmanger& undo = scene->GetUndoManager();
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FLOAT_EQ(top->GetTransform().position.y, before.y + 1);
    ASSERT_EQ(undo.Undo(), 1);
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_EQ(top->GetTransform().position, before);
    ASSERT_EQ(undo.Redo(), 1);
    EXPECT_FLOAT_EQ(top->GetTransform().position.x, before.x + 1);

    // A click on the grey outside the page selects nothing.
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    EXPECT_EQ(scene->GetCurrentObject(), nullptr);
}

namespace {

// A selected curve on the page, and a check that its outline editor (the
// nodes the curve tool shows) lies on the curve as the canvas shows it now.
CGraph& AddSelectedCurve(CSceneManager& scene) {
    CBezierPath path;
    const auto corner = [](float x, float y) { return CBezierNode{{x, y}, {x, y}, {x, y}, 0, 0}; };
    path.SetRelativeNodes({corner(-30, -20), corner(30, -20), corner(0, 25)});
    path.SetClosed(1);
    auto curve = std::make_unique<CCurverObject>(path, 1);
    curve->GetTransform().position = CFPoint(200, 150);
    curve->SetSpan(0, 100);
    CGraph& added = *curve;
    scene.AddObject(std::move(curve));
    scene.SelectOnly(added);
    return added;
}

void ExpectNodesOnTheCurve(CGraph& curve, const CViewTransform& view, const std::string& where) {
    CMatrix3 screen;
    curve.GetTransform().BuildScreenMatrix(screen, view);
    const CBezierNodeArray& nodes = curve.outline->contours.front()->nodes;
    const CPathEditor& editor = curve.GetEditState()->outlineEditor;
    ASSERT_EQ(editor.GetNodeCount(), int(nodes.size())) << where;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const CFPoint want = screen.MapPoint(nodes[i].anchor);
        EXPECT_NEAR(editor.nodes[i].anchor.x, want.x, 1e-3f) << where << " " << i;
        EXPECT_NEAR(editor.nodes[i].anchor.y, want.y, 1e-3f) << where << " " << i;
    }
}

} // namespace

// The arrow keys move a selected curve; its nodes move with it.
TEST_F(GlMainWindow, ArrowsNudgeACurveWithItsNodes) {
    CGraph& curve = AddSelectedCurve(*scene);
    frame->Canvas()->setFocus();
    QTest::keyClick(frame->Canvas(), Qt::Key_Right);
    QTest::keyClick(frame->Canvas(), Qt::Key_Down);
    ASSERT_FLOAT_EQ(curve.GetTransform().position.x, 201);
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "nudged");
}

// Zooming with the wheel redraws the canvas at another scale; the selected
// curve's nodes are drawn on it at the new scale.
TEST_F(GlMainWindow, ZoomingKeepsTheNodesOnTheCurve) {
    CGraph& curve = AddSelectedCurve(*scene);
    frame->Canvas()->update();
    QTest::qWait(50);
    const float before = frame->Canvas()->View().GetZoom();
    QWheelEvent wheel(QPointF(50, 50), frame->Canvas()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frame->Canvas(), &wheel);
    ASSERT_NE(frame->Canvas()->View().GetZoom(), before);
    PaintCanvasNow(*frame->Canvas());
    QTest::qWait(50);
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "zoomed");
}

// The edit handles follow the view as soon as it zooms or scrolls, before
// the canvas paints again: a press that comes first finds them where the
// figure is shown now.
TEST_F(GlMainWindow, NodesFollowTheViewBeforeTheCanvasPaints) {
    CGraph& curve = AddSelectedCurve(*scene);
    PaintCanvasNow(*frame->Canvas());
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "shown");
    QWheelEvent wheel(QPointF(50, 50), frame->Canvas()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frame->Canvas(), &wheel);
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "zoomed");
    QScrollBar* hbar = frame->CanvasArea()->HorizontalBar();
    ASSERT_TRUE(hbar->isVisible());
    hbar->setValue(hbar->value() + 30);
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "scrolled");
    frame->Commands().Run(kCmdFullCanvas);
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "fitted");
    frame->Commands().Run(kCmdActualSize);
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "actual size");
}

// A curve whose place, size and angle are keyed: at each new current frame
// the canvas shows its nodes where the curve is at that frame.
TEST_F(GlMainWindow, CurveNodesFollowTheCurveToAnotherFrame) {
    scene->SetFrameRange(0, 100);
    CGraph& curve = AddSelectedCurve(*scene);
    curve.ApplyKeys(0, KeyMode::Record);
    curve.GetTransform().position = CFPoint(320, 260);
    curve.GetTransform().scale = CFPoint(1.5f, 0.75f);
    curve.GetTransform().angle = 30;
    curve.ApplyKeys(40, KeyMode::Record);
    scene->SetCurrentFrame(0, true);
    scene->SelectOnly(curve);
    PaintCanvasNow(*frame->Canvas());
    ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "frame 0");
    for (const int at : {40, 20, 0}) {
        const CFPoint before = curve.GetTransform().position;
        scene->SetCurrentFrame(at, true);
        ASSERT_NE(curve.GetTransform().position.x, before.x) << at;
        PaintCanvasNow(*frame->Canvas());
        QTest::qWait(20);
        ExpectNodesOnTheCurve(curve, frame->Canvas()->View(), "frame " + std::to_string(at));
    }
}

TEST_F(GlMainWindow, DeleteKeyDeletesOnce) {
    const int before = scene->GetObjectCount();
    scene->SelectOnly(*scene->GetObjectAt(before - 1));
    frame->Canvas()->setFocus();
    QTest::keyClick(frame->Canvas(), Qt::Key_Delete);
    EXPECT_EQ(scene->GetObjectCount(), before - 1);
}

TEST_F(GlMainWindow, ZoomCommandsAndWheelScaleTheCanvas) {
    frame->Commands().Run(kCmdFullCanvas);
    const float fit = frame->Canvas()->View().GetZoom();
    const QRect page = Page();
    const QSize area = frame->Canvas()->size();
    EXPECT_TRUE(page.width() == area.width() || page.height() == area.height() ||
                std::abs(page.width() - area.width()) <= 1 ||
                std::abs(page.height() - area.height()) <= 1);
    EXPECT_GT(fit, 0.0f);
    frame->Commands().Run(kCmdActualSize);
    EXPECT_FLOAT_EQ(frame->Canvas()->View().GetZoom(), 1.0f);

    // Zoomed in, the page is larger than the window: the bars scroll it.
    for (int i = 0; i < 4; ++i) {
        QWheelEvent wheel(QPointF(50, 50), frame->Canvas()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame->Canvas(), &wheel);
    }
    EXPECT_FLOAT_EQ(frame->Canvas()->View().GetZoom(), 5.0f);
    EXPECT_TRUE(frame->CanvasArea()->HorizontalBar()->isVisible());
    EXPECT_EQ(frame->StatusBar()->ZoomText(), QStringLiteral("Canvas Zoom ( 500% )"));
}

// The wheel steps the zoom as the zoom tools do, about the page's centre:
// where the page is scrolled, its centre stays where it is on the screen,
// and the bars follow.
TEST_F(GlMainWindow, WheelStepsTheZoomAboutThePageCentre) {
    const auto wheel = [this](int delta) {
        QWheelEvent event(QPointF(50, 50), frame->Canvas()->mapToGlobal(QPointF(50, 50)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(frame->Canvas(), &event);
    };
    CViewTransform& view = frame->Canvas()->View();
    const POINT canvas = scene->GetCanvasSize();
    const auto pageCentre = [&view, canvas] {
        CMatrix3 m;
        view.BuildMatrix(m);
        return m.MapPoint(CFPoint(float(canvas.x) / 2, float(canvas.y) / 2));
    };
    struct Step {
        int delta;
        float zoom;
    };
    const Step steps[] = {{120, 2},       {120, 3},     {-120, 2},     {-120, 1},
                          {-120, 0.667f}, {-120, 0.5f}, {120, 0.667f}, {120, 1}};
    for (const Step& step : steps) {
        wheel(step.delta);
        EXPECT_FLOAT_EQ(view.GetZoom(), step.zoom) << step.delta;
    }
    EXPECT_EQ(frame->StatusBar()->ZoomText(), QStringLiteral("Canvas Zoom ( 100% )"));

    // Zoomed in and scrolled off the middle of the page.
    wheel(120);
    QScrollBar* hbar = frame->CanvasArea()->HorizontalBar();
    QScrollBar* vbar = frame->CanvasArea()->VerticalBar();
    ASSERT_TRUE(hbar->isVisible() && vbar->isVisible());
    hbar->setValue(100);
    vbar->setValue(50);
    const CFPoint before = pageCentre();
    wheel(120);
    ASSERT_FLOAT_EQ(view.GetZoom(), 3);
    EXPECT_NEAR(pageCentre().x, before.x, 0.5f);
    EXPECT_NEAR(pageCentre().y, before.y, 0.5f);
    wheel(-120);
    ASSERT_FLOAT_EQ(view.GetZoom(), 2);
    EXPECT_NEAR(pageCentre().x, before.x, 0.5f);
    EXPECT_NEAR(pageCentre().y, before.y, 0.5f);
    EXPECT_EQ(hbar->value(), 100);
    EXPECT_EQ(vbar->value(), 50);
}

// A start as the program makes it: the window shows, the project opens and
// the view the last session left (zoom 2, scrolled into the page) comes
// back. The view shows the stored place, and the scroll bars stand where
// the view is.
class GlViewRestore : public CAppTest {
protected:
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(GlViewRestore, StoredViewComesBackWithBarsWhereTheViewIs) {
    frame = std::make_unique<CMainFrame>(*scene, context);
    frame->resize(1200, 980);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
    scene->NotifyObservers(kHintProject);

    const POINT canvas = scene->GetCanvasSize();
    const CFPoint centre(float(canvas.x) / 2, float(canvas.y) / 2);
    constexpr float kZoom = 2.0f;
    constexpr int kScrollX = 200, kScrollY = 100;
    // Scrolled by (kScrollX, kScrollY) about the page centre.
    const CFPoint pan(-centre.x * (1 - kZoom) - kScrollX, -centre.y * (1 - kZoom) - kScrollY);
    {
        CViewTransform stored;
        stored.SetZoom(kZoom);
        stored.SetPanOffset(pan);
        stored.SaveSceneForm();
    }
    frame->CanvasArea()->RestoreView();
    PaintCanvasNow(*frame->Canvas());
    QTest::qWait(50);
    ASSERT_TRUE(frame->Canvas()->IsAttached());

    const CViewTransform& view = frame->Canvas()->View();
    EXPECT_FLOAT_EQ(view.GetZoom(), kZoom);
    EXPECT_EQ(view.GetZoomCenter(), centre);
    EXPECT_EQ(view.GetPanOffset(), pan);
    // The page's top-left corner lies scrolled out of the window by the bars'
    // positions.
    RECT page;
    view.MapRectToScreen(page, RECT{0, 0, canvas.x, canvas.y});
    const QScrollBar* hbar = frame->CanvasArea()->HorizontalBar();
    const QScrollBar* vbar = frame->CanvasArea()->VerticalBar();
    ASSERT_TRUE(hbar->isVisible() && vbar->isVisible());
    EXPECT_EQ(hbar->value(), kScrollX);
    EXPECT_EQ(vbar->value(), kScrollY);
    EXPECT_EQ(page.left, -hbar->value());
    EXPECT_EQ(page.top, -vbar->value());
}

// On a screen whose pixels Qt scales (a high-density screen), the frame is
// drawn in device pixels: a click where a figure is drawn selects it, and
// its handles are drawn where it is. Only meaningful at a scale above 1:
// CTest runs it alone with the scale set (tests/app/CMakeLists.txt).
TEST_F(GlMainWindow, ScaledScreenClickWhereAFigureIsDrawnSelectsIt) {
    const qreal ratio = frame->Canvas()->devicePixelRatioF();
    ASSERT_GT(ratio, 1.0) << "the screen is not scaled: run with QT_SCALE_FACTOR=2";
    scene->DeselectAll();
    CGraph* top = scene->GetObjectAt(scene->GetObjectCount() - 1);
    // A point inside the top figure in the frame's pixels, and the pixel of
    // the drawn frame there: the figure's colour, not the page's.
    const QPoint at = FigurePoint(top);
    ASSERT_GE(at.x(), 0) << "the top figure is nowhere on the page";
    PaintCanvasNow(*frame->Canvas());
    const QImage drawn = frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    ASSERT_GT(drawn.width(), frame->Canvas()->width()) << "the frame is not in device pixels";
    const QImage expected = HeadlessFrame();
    const QRect page = Page();
    ASSERT_TRUE(page.contains(at));
    EXPECT_LE(ChannelDifference(drawn.pixel(at) | 0xFF000000u,
                                expected.pixel(at - page.topLeft()) | 0xFF000000u),
              kFarOff);

    // The click comes in Qt's pixels, where the figure is seen.
    const QPointF seen = QPointF(at) / ratio;
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, seen.toPoint());
    EXPECT_EQ(scene->GetCurrentObject(), top);
    // The handles follow the screen: 3 device pixels off a corner, beyond
    // the 2 a plain screen reaches, the corner is still grabbed.
    EXPECT_EQ(GetHandleScale(), ratio);
    ASSERT_NE(top->GetEditState(), nullptr);
    CFPoint handles[kHandlePointCount];
    top->GetEditState()->GetAllHandlePoints(handles, frame->Canvas()->View());
    const POINT offCorner{int(handles[2].x) + 3, int(handles[2].y) + 3};
    int handle = -1;
    EXPECT_EQ(top->HitTestHandles(offCorner, frame->Canvas()->View(), handle), kFigureHitHandle);
    EXPECT_EQ(handle, 2);
    const QPoint size =
        QPoint(frame->CanvasArea()->GetClientSize().x, frame->CanvasArea()->GetClientSize().y);
    EXPECT_EQ(size, QPoint(drawn.width(), drawn.height()));
}

// The rubber band a tool drags is a dotted frame that inverts what lies
// under it: every other pixel of each of its four sides changes, and
// nothing off its outline.
TEST_F(GlMainWindow, RubberBandShowsAllFourSides) {
    scene->DeselectAll();
    const QRect page = Page();
    // Over the page's top-left corner: on the page and on the background.
    const QRect box(page.left() - 30, page.top() - 20, 201, 111);
    PaintCanvasNow(*frame->Canvas());
    const QImage before = frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(before.rect().contains(box));
    const RECT band{box.left(), box.top(), box.right(), box.bottom()};
    frame->CanvasArea()->ShowRubberBand(&band);
    PaintCanvasNow(*frame->Canvas());
    const QImage shown = frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    frame->CanvasArea()->ShowRubberBand(nullptr);
    ASSERT_EQ(shown.size(), before.size());
    const auto changed = [&](int x, int y) {
        return (shown.pixel(x, y) | 0xFF000000u) != (before.pixel(x, y) | 0xFF000000u);
    };
    struct Side {
        const char* name;
        QPoint from, to;
    };
    const Side sides[] = {{"top", box.topLeft(), box.topRight()},
                          {"right", box.topRight(), box.bottomRight()},
                          {"bottom", box.bottomLeft(), box.bottomRight()},
                          {"left", box.topLeft(), box.bottomLeft()}};
    for (const Side& side : sides) {
        int length = 0, dots = 0;
        for (int y = side.from.y(); y <= side.to.y(); ++y)
            for (int x = side.from.x(); x <= side.to.x(); ++x) {
                ++length;
                dots += changed(x, y);
            }
        EXPECT_GE(dots, length / 2 - 1) << side.name << " side";
        EXPECT_LE(dots, length / 2 + 1) << side.name << " side";
    }
    int elsewhere = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const bool onOutline = box.contains(x, y) && !box.adjusted(1, 1, -1, -1).contains(x, y);
            elsewhere += !onOutline && changed(x, y);
        }
    EXPECT_EQ(elsewhere, 0);
}

// A message the canvas's drawing raises (here: a text too wide for the
// largest texture) opens only after the painting has ended: a box opened in
// the middle of it ran its own event loop there and left the canvas half
// drawn. The canvas then shows the frame as a fresh paint draws it.
TEST_F(GlMainWindow, AMessageRaisedWhileTheCanvasPaintsOpensAfterThePainting) {
    // The window's own sink, as the program's main installs it.
    context.reports.SetParent(frame.get());
    std::optional<CInstalledReportSink> installed(std::in_place, context.reports);
    std::vector<std::string> shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown.push_back(box->text().toStdString());
            box->accept();
        }
    });
    closer.start(20);

    CTextObject* text = nullptr;
    for (int i = 0; i < scene->GetObjectCount() && !text; ++i)
        text = dynamic_cast<CTextObject*>(scene->GetObjectAt(i));
    ASSERT_NE(text, nullptr);
    CSceneWnd* canvas = frame->Canvas();
    canvas->makeCurrent();
    const int largest = GetMaxTextureSize();
    canvas->doneCurrent();
    CTextAttrib attrib;
    text->GetTextAttrib(attrib);
    // Every letter with its pitch is wider than 20 pixels.
    attrib.text = std::string(size_t(largest / 20 + 1), 'W');
    text->SetTextAttrib(attrib);
    text->SetModified(1);
    canvas->repaint();
    EXPECT_TRUE(shown.empty()) << "a box opened while the canvas painted: " << shown.front();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }));
    closer.stop();
    installed.reset();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("The figure Text is drawn blurred", 0), 0u) << shown[0];

    // What the interrupted paint left in the canvas's framebuffer against a
    // fresh paint of the same frame.
    QTest::qWait(50);
    canvas->makeCurrent();
    const int w = canvas->FrameSize().x, h = canvas->FrameSize().y;
    std::vector<uint32_t> left(size_t(w) * size_t(h));
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, left.data());
    canvas->doneCurrent();
    const QImage fresh = canvas->grabFramebuffer().convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(fresh.size(), QSize(w, h));
    long long differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(fresh.constScanLine(h - 1 - y));
            differing +=
                (left[size_t(y) * size_t(w) + size_t(x)] | 0xFF000000u) != (row[x] | 0xFF000000u);
        }
    EXPECT_EQ(differing, 0) << "pixels of " << w * h;
}

// The crawling outline of a selection, drawn by the canvas's own OpenGL:
// every pixel of each of its four sides is a white or a black dash, about
// as many of each, whichever way the side runs.
TEST_F(GlMainWindow, MarchingAntsShowAllFourSides) {
    CSceneWnd* canvas = frame->Canvas();
    PaintCanvasNow(*canvas);
    canvas->makeCurrent();
    const QSize device = canvas->size() * canvas->devicePixelRatioF();
    const int w = 300, h = 200;
    ASSERT_GE(device.width(), w);
    ASSERT_GE(device.height(), h);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4ub(0x33, 0x66, 0x99, 255);
    glRectf(0, 0, float(w), float(h));
    glEnable(GL_BLEND);
    GLDrawMarchingAnts({CFPoint(20.5f, 20.5f), CFPoint(120.5f, 20.5f), CFPoint(120.5f, 90.5f),
                        CFPoint(20.5f, 90.5f)},
                       1, 3);
    glDisable(GL_BLEND);
    std::vector<uint32_t> pixels(size_t(w * h));
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    canvas->doneCurrent();
    // Rows come bottom up; the colour bytes are R, G, B in memory order.
    const auto colour = [&](int x, int y) {
        const auto* rgba = reinterpret_cast<const uint8_t*>(&pixels[size_t((h - 1 - y) * w + x)]);
        return (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | rgba[2];
    };
    ASSERT_EQ(colour(200, 150), 0x336699u);
    struct Side {
        const char* name;
        QPoint from, to;
    };
    // Corners left out: the sides meet there.
    const Side sides[] = {{"top", {21, 20}, {119, 20}},
                          {"right", {120, 21}, {120, 89}},
                          {"bottom", {21, 90}, {119, 90}},
                          {"left", {20, 21}, {20, 89}}};
    for (const Side& side : sides) {
        int white = 0, black = 0, length = 0;
        for (int y = side.from.y(); y <= side.to.y(); ++y)
            for (int x = side.from.x(); x <= side.to.x(); ++x) {
                ++length;
                white += colour(x, y) == 0xFFFFFFu;
                black += colour(x, y) == 0u;
            }
        EXPECT_EQ(white + black, length) << side.name << " side";
        EXPECT_NEAR(white, black, 8) << side.name << " side";
    }
}

// On a screen scaled by a fraction (1.25, 1.5, 1.75), a canvas whose size
// in Qt's pixels falls on half a device pixel: the frame takes the whole
// framebuffer Qt gives the widget, the page is drawn where the view puts it
// (not a row lower), and a click lands on the figure drawn under it. Only
// meaningful at such a scale: CTest runs it alone at each of them
// (tests/app/CMakeLists.txt).
TEST_F(GlMainWindow, FractionallyScaledScreenDrawsAndHitsWhereTheViewPutsThePage) {
    const qreal ratio = frame->Canvas()->devicePixelRatioF();
    ASSERT_NE(ratio, std::floor(ratio))
        << "the screen is not scaled by a fraction: run with QT_SCALE_FACTOR=1.5";
    const auto halfPixel = [ratio](int length) {
        const qreal device = length * ratio;
        return device != std::floor(device);
    };
    // A window size that gives the canvas such a width and height.
    bool found = false;
    for (int grow = 0; grow < 16 && !found; ++grow) {
        frame->resize(1200 + grow % 4, 980 + grow / 4);
        QTest::qWait(50);
        found = halfPixel(frame->Canvas()->width()) && halfPixel(frame->Canvas()->height());
    }
    ASSERT_TRUE(found) << "no window size gives the canvas half a device pixel";
    frame->CanvasArea()->SetActualSize();
    PaintCanvasNow(*frame->Canvas());
    const QImage drawn = frame->Canvas()->grabFramebuffer().convertToFormat(QImage::Format_ARGB32);
    const POINT client = frame->CanvasArea()->GetClientSize();
    EXPECT_EQ(QSize(client.x, client.y), drawn.size());

    // The page's edge rows and columns are the headless frame's, and where
    // no figure covers the edge (it shows the page's own colour, as the
    // top-left corner does), the pixels just outside are not the page's.
    const QImage expected = HeadlessFrame();
    ASSERT_FALSE(expected.isNull());
    const QRect page = Page();
    ASSERT_EQ(page.size(), expected.size());
    ASSERT_TRUE(drawn.rect().adjusted(1, 1, -1, -1).contains(page))
        << "the page is not all in view";
    const QRgb background = drawn.pixel(0, 0) | 0xFF000000u;
    const QRgb plain = expected.pixel(0, 0) | 0xFF000000u;
    struct Edge {
        const char* name;
        QPoint from;  // the edge's first pixel on the page
        QPoint along; // the step along the edge
        QPoint out;   // the step off the page
    };
    const Edge edges[] = {
        {"top", page.topLeft(), {1, 0}, {0, -1}},
        {"bottom", page.bottomLeft(), {1, 0}, {0, 1}},
        {"left", page.topLeft(), {0, 1}, {-1, 0}},
        {"right", page.topRight(), {0, 1}, {1, 0}},
    };
    for (const Edge& edge : edges) {
        const int length = edge.along.x() ? page.width() : page.height();
        int unlike = 0, pageLike = 0, bare = 0, outside = 0;
        for (int i = 0; i < length; ++i) {
            const QPoint at = edge.from + edge.along * i;
            const QRgb want = expected.pixel(at - page.topLeft()) | 0xFF000000u;
            pageLike += ChannelDifference(want, background) > kFarOff;
            unlike += ChannelDifference(drawn.pixel(at) | 0xFF000000u, want) > kFarOff;
            if (ChannelDifference(want, plain) <= kFarOff) {
                ++bare;
                outside +=
                    ChannelDifference(drawn.pixel(at + edge.out) | 0xFF000000u, plain) <= kFarOff;
            }
        }
        ASSERT_GT(pageLike, length / 2)
            << edge.name << ": the page's edge looks like the background";
        ASSERT_GT(bare, length / 2) << edge.name << ": figures cover the page's edge";
        ASSERT_GT(ChannelDifference(plain, background), kFarOff);
        EXPECT_LE(unlike, length / 50) << edge.name << " edge of the page";
        EXPECT_LE(outside, bare / 50) << "next to the " << edge.name << " edge of the page";
    }

    // A click in Qt's pixels over a point well inside the top figure, as
    // near as Qt's pixels reach, selects it.
    scene->DeselectAll();
    CGraph* top = scene->GetObjectAt(scene->GetObjectCount() - 1);
    const auto inside = [&](const QPoint& p) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                int code = 0;
                if (scene->ObjectFromPoint(POINT{p.x() + dx, p.y() + dy}, frame->Canvas()->View(),
                                           &code) != top)
                    return false;
            }
        return true;
    };
    QPoint at(-1, -1);
    for (int y = page.top(); y < page.bottom() && at.x() < 0; y += 2)
        for (int x = page.left(); x < page.right() && at.x() < 0; x += 2)
            if (inside(QPoint(x, y)))
                at = QPoint(x, y);
    ASSERT_GE(at.x(), 0) << "the top figure has no inside on the page";
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier,
                      (QPointF(at) / ratio).toPoint());
    EXPECT_EQ(scene->GetCurrentObject(), top);
}

} // namespace

// While the timeline has the focus, plain Cut works on its keys, but "Cut
// Graphic Objects" and "Copy Graphic Objects" still take the figures, and
// the canvas takes the focus from the timeline.
TEST_F(GlMainWindow, GraphicObjectsCommandsTakeFiguresWhileTheTimelineHasTheFocus) {
    scene->SetCurrentFrame(0, true);
    const int before = scene->GetObjectCount();
    ASSERT_GT(before, 1);
    CGraph* top = scene->GetObjectAt(before - 1);
    scene->SelectOnly(*top);
    QWidget* track = frame->FrameEditBar()->TimelinePane()->TrackWindow();

    track->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([track] { return track->hasFocus(); }));
    frame->Commands().Run(kCmdEditCut);
    EXPECT_EQ(scene->GetObjectCount(), before);

    QGuiApplication::clipboard()->clear();
    frame->Commands().Run(kCmdCopyFigures);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat(QStringLiteral("GRAPH2D_FMT")));
    EXPECT_TRUE(frame->Canvas()->hasFocus());

    track->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([track] { return track->hasFocus(); }));
    frame->Commands().Run(kCmdCutFigures);
    ASSERT_EQ(scene->GetObjectCount(), before - 1);
    EXPECT_EQ(scene->FindObject(top), -1);
}
