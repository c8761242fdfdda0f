// The main window shown with the sample project on a virtual X display, the
// canvas at actual size with its OpenGL context, and nothing selected: the
// start of every test that drives the drawn canvas.
#pragma once

#include "app/canvas/canvas_window.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"

#include <QEvent>
#include <QObject>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

// Waits until the canvas keeps its size: on a busy machine the docks may
// still be laying themselves out after the window is shown, and a page
// placed before that would move under the test.
inline void SettleCanvasLayout(CMainFrame& frame) {
    QSize last;
    for (int i = 0; i < 50 && frame.Canvas()->size() != last; ++i) {
        last = frame.Canvas()->size();
        QTest::qWait(20);
    }
}

// Paints the canvas before returning. A repaint paints at once while the
// window is exposed; a busy X server can hold the window back for a moment,
// and then the paint is queued and waited for.
inline void PaintCanvasNow(CSceneWnd& canvas) {
    struct CPaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    canvas.installEventFilter(&counter);
    canvas.repaint();
    if (counter.paints == 0) {
        canvas.update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 5000))
            << "the canvas never painted";
        // The paint event has been handled once the wait sees it counted.
    }
    canvas.removeEventFilter(&counter);
}

// A left-button drag on the canvas in steps equal moves apart, as a hand
// makes it.
inline void DragOnCanvas(QWidget* canvas, QPoint from, QPoint to, int steps) {
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(canvas, from + (to - from) * i / steps);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
}

class CGlCanvasTest : public CAppTest {
protected:
    void SetUp() override {
        CAppTest::SetUp();
        frame = std::make_unique<CMainFrame>(*scene, context);
        frame->resize(1200, 980);
        ASSERT_TRUE(frame->OpenDocumentFile(SampleProjectPath()));
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        SettleCanvasLayout(*frame);
        frame->CanvasArea()->SetActualSize();
        QTest::qWait(30);
        ASSERT_TRUE(frame->Canvas()->IsAttached()) << "no OpenGL context for the canvas";
        scene->DeselectAll();
    }
    void TearDown() override {
        frame.reset();
        CAppTest::TearDown();
    }

    std::unique_ptr<CMainFrame> frame;
};
