// The selection tool in the shown main window, on a virtual X display: mouse
// gestures on the canvas select, move, turn and scale a figure of the
// sample, each drag one undo step; a screenshot with the handles is kept.
// The canvas shows the cursor the current tool asks for as the pointer
// passes.
#include "app/canvas/canvas_window.h"
#include "app/core/status_bar.h"
#include "app/panels/toolbox_window.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"
#include "effects/core/effect_ids.h"
#include "effects/core/effect_registry.h"
#include "effects/feature_form.h"
#include "figures/editing/figure_edit_state.h"
#include "figures/kinds/star_object.h"
#include "foundation/geometry/transform.h"
#include "foundation/io/archive.h"
#include "gl_canvas_fixture.h"
#include "scene/tween.h"
#include "scene/undo_manager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeySequence>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class GlToolGesture : public CGlCanvasTest {
protected:
    // A point of the canvas where the figure's body is hit.
    QPoint BodyPoint(CGraph* wanted) {
        const QSize area = frame->Canvas()->size();
        for (int y = 0; y < area.height(); y += 3)
            for (int x = 0; x < area.width(); x += 3) {
                int code = 0;
                if (scene->ObjectFromPoint(POINT{x, y}, frame->Canvas()->View(), &code) == wanted &&
                    code == kFigureHitBody)
                    return QPoint(x, y);
            }
        return QPoint(-1, -1);
    }

    QPoint HandlePoint(CGraph& figure, int index) {
        CFPoint points[kHandlePointCount];
        figure.GetEditState()->GetAllHandlePoints(points, frame->Canvas()->View());
        return QPoint(int(std::lround(points[index].x)), int(std::lround(points[index].y)));
    }

    // A move with no button down and the keys held, as the pointer passes.
    void Hover(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWidget* canvas = frame->Canvas();
        QMouseEvent move(QEvent::MouseMove, QPointF(at), canvas->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, keys);
        QCoreApplication::sendEvent(canvas, &move);
    }

    void Drag(QPoint from, QPoint to) { DragOnCanvas(frame->Canvas(), from, to, 8); }
};

} // namespace

TEST_F(GlToolGesture, TheSampleFigureIsMovedTurnedAndScaledAndEachStepUndone) {
    ASSERT_EQ(scene->GetToolManager().GetCurrentTool()->GetId(), kToolSelection);
    CGraph* figure = scene->GetObjectAt(scene->GetObjectCount() - 1);
    const QPoint body = BodyPoint(figure);
    ASSERT_GE(body.x(), 0) << "the top figure is nowhere on the canvas";
    const CTransform2D start = figure->GetTransform();

    Drag(body, body + QPoint(24, 16));
    EXPECT_EQ(scene->GetCurrentObject(), figure);
    EXPECT_NEAR(figure->GetTransform().position.x, start.position.x + 24, 0.01);
    EXPECT_NEAR(figure->GetTransform().position.y, start.position.y + 16, 0.01);

    const QPoint centre = HandlePoint(*figure, kPivotHandle);
    const QPoint right = HandlePoint(*figure, 6);
    Drag(right, right + (right - centre) / 2);
    EXPECT_GT(std::abs(figure->GetTransform().scale.x - start.scale.x), 0.05f);

    const QPoint rotate = HandlePoint(*figure, CTransformHandles::kRotationHandle);
    Drag(rotate, centre + QPoint(0, 60));
    EXPECT_GT(std::abs(figure->GetTransform().angle - start.angle), 20.0f);

    // The screenshot: the moved, turned and scaled figure with its handles.
    QTest::qWait(30);
    QDir().mkpath(QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR));
    EXPECT_TRUE(frame->grab().save(
        QStringLiteral(QUORVANE_TEST_ARTIFACT_DIR "/quorvane-selection-tool.png")));

    for (int step = 0; step < 3; ++step)
        frame->Commands().Run(kCmdEditUndo);
    EXPECT_NEAR(figure->GetTransform().position.x, start.position.x, 0.01);
    EXPECT_NEAR(figure->GetTransform().position.y, start.position.y, 0.01);
    EXPECT_NEAR(figure->GetTransform().angle, start.angle, 0.01);
    EXPECT_NEAR(figure->GetTransform().scale.x, start.scale.x, 0.001);
}

// The selected figure shows the tween start mark only while the tag names
// it: once the tagged title has left the list, whatever figure then stands
// in its memory (here the title itself, put back) is drawn exactly as with
// no tag at all.
TEST_F(GlToolGesture, AFigureInTheMemoryOfATaggedFigureShowsNoTweenMark) {
    const int top = scene->GetObjectCount() - 1;
    CGraph* title = scene->GetObjectAt(top);
    scene->SelectOnly(*title);
    ClearTweenTags();
    const QImage untagged = frame->Canvas()->grabFramebuffer();
    SetTweenFigure(*scene, title, 0);
    EXPECT_NE(frame->Canvas()->grabFramebuffer(), untagged) << "no tween mark on the tagged title";

    // Deleted and brought back by undo, the title is a tween figure no more.
    scene->RemoveSelectedObjects();
    ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    ASSERT_EQ(scene->GetObjectCount(), top + 1);
    EXPECT_FALSE(IsTweenFigure(scene->GetObjectAt(top), 0));
    EXPECT_TRUE(frame->Canvas()->grabFramebuffer() == untagged);
    ClearTweenTags();
}

TEST_F(GlToolGesture, TheZoomToolZoomsAndThePanToolScrolls) {
    CToolboxDlg* toolbox = frame->Toolbox();
    ASSERT_NE(toolbox, nullptr);
    scene->GetToolManager().SelectToolById(kToolZoomIn);
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FLOAT_EQ(frame->Canvas()->View().GetZoom(), 2.0f);
    EXPECT_EQ(frame->StatusBar()->ZoomText(), QStringLiteral("Canvas Zoom ( 200% )"));

    // Large enough that the canvas no longer fits the window.
    frame->Canvas()->View().SetZoom(8.0f);
    frame->CanvasArea()->UpdateCanvasScrollBars(true);
    scene->GetToolManager().SelectToolById(kToolPan);
    const CFPoint pan = frame->Canvas()->View().GetPanOffset();
    Drag(QPoint(300, 300), QPoint(340, 320));
    EXPECT_NE(frame->Canvas()->View().GetPanOffset().x, pan.x);
}

// Which part of the page a zoom shows: a click of the zoom-in tool, in or
// out with Control, leaves the scroll bars where they stand; the zoom-out
// tool keeps the page's centre where it is on the screen.
TEST_F(GlToolGesture, ZoomClicksKeepTheBarsAndTheZoomOutToolThePageCentre) {
    CViewTransform& view = frame->Canvas()->View();
    const POINT canvas = scene->GetCanvasSize();
    const auto pageCentre = [&view, canvas] {
        CMatrix3 m;
        view.BuildMatrix(m);
        return m.MapPoint(CFPoint(float(canvas.x) / 2, float(canvas.y) / 2));
    };
    view.SetZoom(3.0f);
    frame->CanvasArea()->UpdateCanvasScrollBars(true);
    QScrollBar* hbar = frame->CanvasArea()->HorizontalBar();
    QScrollBar* vbar = frame->CanvasArea()->VerticalBar();
    ASSERT_TRUE(hbar->isVisible() && vbar->isVisible());
    hbar->setValue(200);
    vbar->setValue(150);

    scene->GetToolManager().SelectToolById(kToolZoomIn);
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::ControlModifier, QPoint(50, 50));
    ASSERT_FLOAT_EQ(view.GetZoom(), 2.0f);
    EXPECT_EQ(hbar->value(), 200);
    EXPECT_EQ(vbar->value(), 150);
    EXPECT_EQ(frame->StatusBar()->ZoomText(), QStringLiteral("Canvas Zoom ( 200% )"));
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    ASSERT_FLOAT_EQ(view.GetZoom(), 3.0f);
    EXPECT_EQ(hbar->value(), 200);
    EXPECT_EQ(vbar->value(), 150);

    // Far enough into the page that the bars need not stop at its edge.
    hbar->setValue(450);
    vbar->setValue(300);
    scene->GetToolManager().SelectToolById(kToolZoomOut);
    const CFPoint before = pageCentre();
    QTest::mouseClick(frame->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 80));
    ASSERT_FLOAT_EQ(view.GetZoom(), 2.0f);
    EXPECT_NEAR(pageCentre().x, before.x, 0.5f);
    EXPECT_NEAR(pageCentre().y, before.y, 0.5f);
}

// A command key pressed while a figure is being dragged: the drag ends where
// it got to before the command runs, so the command's change and the drag's
// move stay two undo steps, and the rest of the drag moves nothing else.
TEST_F(GlToolGesture, ACommandKeyInTheMiddleOfADragEndsTheDragFirst) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_X, Qt::ControlModifier}};
    frame->SetSaveChangesPrompt([] { return SaveChanges::Discard; });
    // The window's keys act while it is the active window.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    for (const Case& test : cases) {
        SCOPED_TRACE(QKeySequence(test.key | test.modifiers).toString().toStdString());
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        scene->DeselectAll();
        const int count = scene->GetObjectCount();
        ASSERT_GE(count, 2);
        // The bottom figure: the one after it takes its place in the list.
        CGraph* dragged = scene->GetObjectAt(0);
        const QPoint body = BodyPoint(dragged);
        ASSERT_GE(body.x(), 0) << "the bottom figure is nowhere on the canvas";
        const CFPoint start = dragged->GetTransform().position;
        std::vector<CFPoint> others;
        for (int i = 1; i < count; ++i)
            others.push_back(scene->GetObjectAt(i)->GetTransform().position);

        QWidget* canvas = frame->Canvas();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, body);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(canvas, body + QPoint(5 * i, 3 * i));
        QTest::keyClick(canvas, test.key, test.modifiers);
        ASSERT_EQ(scene->GetObjectCount(), count - 1) << "the key did not remove the figure";
        for (int i = 5; i <= 8; ++i)
            QTest::mouseMove(canvas, body + QPoint(5 * i, 3 * i));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, body + QPoint(40, 24));

        for (int i = 1; i < count; ++i) {
            const CFPoint now = scene->GetObjectAt(i - 1)->GetTransform().position;
            EXPECT_FLOAT_EQ(now.x, others[size_t(i - 1)].x) << "figure " << i << " moved";
            EXPECT_FLOAT_EQ(now.y, others[size_t(i - 1)].y) << "figure " << i << " moved";
        }
        // Undo brings the figure back where the drag left it, then where it
        // was.
        ASSERT_TRUE(frame->Commands().Run(kCmdEditUndo));
        ASSERT_EQ(scene->GetObjectCount(), count);
        CGraph* back = scene->GetObjectAt(0);
        EXPECT_NEAR(back->GetTransform().position.x, start.x + 20, 0.01);
        EXPECT_NEAR(back->GetTransform().position.y, start.y + 12, 0.01);
        ASSERT_TRUE(frame->Commands().Run(kCmdEditUndo));
        EXPECT_NEAR(scene->GetObjectAt(0)->GetTransform().position.x, start.x, 0.01);
        EXPECT_NEAR(scene->GetObjectAt(0)->GetTransform().position.y, start.y, 0.01);
    }
}

// Arrow keys while a figure is being dragged: the drag owns the figure until
// its release, so the keys nudge nothing, and undoing the drag puts the
// figure back where it started.
TEST_F(GlToolGesture, ArrowKeysInTheMiddleOfADragLeaveTheUndoHistoryWhole) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CGraph* figure = scene->GetObjectAt(scene->GetObjectCount() - 1);
    const QPoint body = BodyPoint(figure);
    ASSERT_GE(body.x(), 0) << "the top figure is nowhere on the canvas";
    const CFPoint start = figure->GetTransform().position;
    QWidget* canvas = frame->Canvas();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, body);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(canvas, body + QPoint(5 * i, 0));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
        QTest::keyClick(canvas, key);
    for (int i = 5; i <= 8; ++i)
        QTest::mouseMove(canvas, body + QPoint(5 * i, 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, body + QPoint(40, 0));
    EXPECT_NEAR(figure->GetTransform().position.x, start.x + 40, 0.01);
    EXPECT_NEAR(figure->GetTransform().position.y, start.y, 0.01);

    CComandmanger& undo = scene->GetUndoManager();
    ASSERT_EQ(undo.Undo(), 1);
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_NEAR(figure->GetTransform().position.x, start.x, 0.01);
    EXPECT_NEAR(figure->GetTransform().position.y, start.y, 0.01);
}

// A figure moved between two of its keys, by a drag or by the arrow keys,
// takes a key there; undo takes the key away again, so that the project is
// as it was before the move, and redo brings the move back.
TEST_F(GlToolGesture, AMoveBetweenKeysIsUndoneWithTheKeyItAdded) {
    CGraph* title = nullptr;
    for (int i = 0; i < scene->GetObjectCount(); ++i) {
        if (scene->GetObjectAt(i)->GetTypeName() == "Text")
            title = scene->GetObjectAt(i);
    }
    ASSERT_NE(title, nullptr) << "the sample has no title";
    const auto projectBytes = [this] {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            std::string error;
            EXPECT_TRUE(scene->SerializeProject(ar, error)) << error;
        }
        return file.Detach();
    };
    const int between = 30; // between the title's position keys
    const std::function<void()> moves[] = {
        [&] {
            const QPoint body = BodyPoint(title);
            ASSERT_GE(body.x(), 0) << "the title is nowhere on the canvas";
            Drag(body, body + QPoint(20, -15));
        },
        [&] { QTest::keyClick(frame->Canvas(), Qt::Key_Right); },
    };
    for (const auto& move : moves) {
        scene->SetCurrentFrame(between, true);
        scene->SelectOnly(*title);
        scene->NotifyObservers(nullptr, 4);
        scene->GetUndoManager().ClearAll();
        const std::vector<uint8_t> before = projectBytes();
        move();
        const std::vector<uint8_t> moved = projectBytes();
        ASSERT_NE(moved, before) << "the title did not move";
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
        EXPECT_EQ(projectBytes(), before);
        ASSERT_EQ(scene->GetUndoManager().Redo(), 1);
        EXPECT_EQ(projectBytes(), moved);
        ASSERT_EQ(scene->GetUndoManager().Undo(), 1);
    }
}

// The cursor the canvas shows as the pointer passes is the one the current
// tool asked for: the move cursor over the selected figure's body, the view
// tools' own; where the tool has no say the canvas drops the cursor it had
// set and the window's own shows.
TEST_F(GlToolGesture, ThePassingPointerShowsTheCursorTheToolAsksFor) {
    CGraph* figure = scene->GetObjectAt(scene->GetObjectCount() - 1);
    scene->SelectOnly(*figure);
    const QPoint body = BodyPoint(figure);
    ASSERT_GE(body.x(), 0) << "the top figure's body is nowhere on the canvas";
    const QPoint away = QPoint(frame->Canvas()->width() - 3, frame->Canvas()->height() - 3);
    int code = kFigureHitOutside;
    ASSERT_NE(scene->ObjectFromPoint(POINT{away.x(), away.y()}, frame->Canvas()->View(), &code),
              figure);
    struct Case {
        const char* name;
        int32_t tool;
        QPoint at;
        Qt::KeyboardModifiers keys;
        std::optional<Qt::CursorShape> cursor; // none: no cursor of the canvas's own
    };
    const Case cases[] = {
        {"selection over the body", kToolSelection, body, Qt::NoModifier, Qt::SizeAllCursor},
        {"selection off the figure", kToolSelection, away, Qt::NoModifier, std::nullopt},
        {"zoom with Control", kToolZoomIn, away, Qt::ControlModifier, Qt::CrossCursor},
        {"pan", kToolPan, body, Qt::NoModifier, Qt::OpenHandCursor},
        {"selection again", kToolSelection, body, Qt::NoModifier, Qt::SizeAllCursor},
    };
    QWidget* canvas = frame->Canvas();
    for (const Case& c : cases) {
        scene->GetToolManager().SelectToolById(c.tool);
        Hover(c.at, c.keys);
        EXPECT_EQ(canvas->testAttribute(Qt::WA_SetCursor), c.cursor.has_value()) << c.name;
        if (c.cursor) {
            EXPECT_EQ(canvas->cursor().shape(), *c.cursor) << c.name;
        }
    }
}

// Feature Form's lines on the canvas: the line drawn with the mouse closes
// while Tab is held over its end and becomes a mask while M is held; the
// keys let go, a click only selects.
TEST_F(GlToolGesture, HeldTabAndMCloseAndMaskAFeatureLine) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    CGraph* figure = scene->GetObjectAt(scene->GetObjectCount() - 1);
    const QPoint body = BodyPoint(figure);
    ASSERT_GE(body.x(), 0) << "the top figure is nowhere on the canvas";
    scene->SelectOnly(*figure);
    figure->SetFormEffect(CreateFormEffect(kFeatureFormEffectId), nullptr);
    scene->GetToolManager().SelectToolById(kToolFormEffectEdit);
    auto* form = dynamic_cast<CFeatureFormEffect*>(figure->GetFormEffect());
    ASSERT_NE(form, nullptr);
    form->SetEditMode(CFeatureLines::kNewLines);
    const QPoint end = body + QPoint(24, 12);
    Drag(body, end);
    ASSERT_EQ(form->FeatureLines().lines.size(), 1u);
    form->SetEditMode(CFeatureLines::kModifyLines);

    QWidget* canvas = frame->Canvas();
    const struct {
        Qt::Key key;
        int closed;
        int mask;
    } clicks[] = {{Qt::Key_Tab, 1, 0}, {Qt::Key_M, 1, 1}, {Qt::Key_unknown, 1, 1}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(int(c.key));
        if (c.key != Qt::Key_unknown)
            QTest::keyPress(canvas, c.key);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, end);
        if (c.key != Qt::Key_unknown)
            QTest::keyRelease(canvas, c.key);
        EXPECT_EQ(canvas, QApplication::focusWidget()) << "the key took the focus away";
        auto* now = dynamic_cast<CFeatureFormEffect*>(scene->GetCurrentObject()->GetFormEffect());
        ASSERT_NE(now, nullptr);
        ASSERT_EQ(now->FeatureLines().lines.size(), 1u);
        EXPECT_EQ(now->FeatureLines().lines[0].closed, c.closed);
        EXPECT_EQ(now->FeatureLines().lines[0].mask, c.mask);
    }
}
