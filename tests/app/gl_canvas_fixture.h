// The main window shown with the sample project on a virtual X display, the
// canvas at actual size with its OpenGL context, and nothing selected: the
// start of every test that drives the drawn canvas.
#pragma once

#include "app/canvas/canvas_window.h"
#include "app/shell/main_frame.h"
#include "app_fixture.h"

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
