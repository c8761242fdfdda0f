// The user's road to rendered frames, for the window tests that show the
// OpenGL canvas: a figure clicked where the canvas draws it, and a frame of
// a saved project as the headless renderer makes it.
#pragma once

#include "app/canvas/canvas_window.h"
#include "app/shell/main_frame.h"
#include "command_runner.h"
#include "figures/kinds/graph.h"
#include "scene/scene_manager.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <string>

// Clicks the canvas at the first point, in steps of 4 pixels, where the
// figure is hit. False when the canvas shows it nowhere.
inline bool ClickFigureOnCanvas(CMainFrame& frame, CSceneManager& scene, const CGraph& figure) {
    for (int y = 0; y < frame.Canvas()->height(); y += 4)
        for (int x = 0; x < frame.Canvas()->width(); x += 4) {
            int code = 0;
            if (scene.ObjectFromPoint(POINT{x, y}, frame.Canvas()->View(), &code) != &figure)
                continue;
            QTest::mouseClick(frame.Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
            return true;
        }
    return false;
}

// The picture of a frame of a project, rendered by the headless renderer
// into the files named prefix + frame number + ".png".
inline QImage RenderFrame(const std::string& project, int index, const std::string& prefix) {
    const std::string range = std::to_string(index) + "-" + std::to_string(index);
    const CCommandResult run =
        RunCommand({QUORVANE_RENDER_BIN, project, "-o", prefix + "%d.png", "--frames", range});
    EXPECT_EQ(run.status, 0) << run.err;
    return QImage(QString::fromStdString(prefix + std::to_string(index) + ".png"))
        .convertToFormat(QImage::Format_ARGB32);
}
