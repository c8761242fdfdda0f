// The user's road to rendered frames, for the window tests that show the
// OpenGL canvas: a figure clicked where the canvas draws it, an entry of the
// Effect menu, a frame as the program renders it and as the headless
// renderer makes it of the saved project, and how far two frames differ.
#pragma once

#include "app/canvas/canvas_window.h"
#include "app/commands/menu_commands.h"
#include "app/shell/main_frame.h"
#include "command_runner.h"
#include "figures/kinds/graph.h"
#include "foundation/io/archive.h"
#include "foundation/raster/argb_image.h"
#include "scene/frame_renderer.h"
#include "scene/scene_manager.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// Opens the sample project in the shown window at frame 0, at actual size,
// and clicks its star where the canvas draws it: the star, now current, or
// null (with the failure reported) when any of that fails.
inline CGraph* OpenSampleAndClickStar(CMainFrame& frame, CSceneManager& scene) {
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame) || !frame.OpenDocumentFile(QUORVANE_SAMPLE_PROJECT)) {
        ADD_FAILURE() << "the sample project does not open in a shown window";
        return nullptr;
    }
    scene.SetCurrentFrame(0, true);
    scene.DeselectAll();
    frame.CanvasArea()->SetActualSize();
    QTest::qWait(50);
    CGraph* star = nullptr;
    for (int i = 0; i < scene.GetObjectCount(); ++i)
        if (scene.GetObjectAt(i)->GetTypeName() == "star")
            star = scene.GetObjectAt(i);
    if (!star || !ClickFigureOnCanvas(frame, scene, *star) || scene.GetCurrentObject() != star) {
        ADD_FAILURE() << "the sample's star cannot be clicked on the canvas";
        return nullptr;
    }
    return star;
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

// The project as a file, written without a save: a save forgets the undo
// steps, which the user's road still takes.
inline bool WriteProjectCopy(CSceneManager& scene, const std::string& path) {
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Write))
        return false;
    CArchive ar(&file, CArchive::store);
    std::string error;
    const bool written = scene.SerializeProject(ar, error);
    EXPECT_TRUE(written) << error;
    return file.Close() && written;
}

// The frame the program renders of its scene, at the project's output size.
inline QImage RenderInProgram(CSceneManager& scene, int index) {
    const POINT size = scene.GetOutputSize();
    CArgbImage pixels(RECT{0, 0, size.x, size.y});
    EXPECT_TRUE(scene.GetFrameRenderer()->RenderFrame(index, pixels));
    QImage image(size.x, size.y, QImage::Format_ARGB32);
    for (int y = 0; y < size.y; ++y)
        std::copy_n(pixels.Pixels() + size_t(y) * size_t(size.x), size.x,
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    return image;
}

// The largest difference of a colour channel between two frames of one
// size; 256 for frames of different sizes.
inline int LargestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The action of the Effect menu named text, and the menu bar's Effect menu.
inline QAction* EffectMenuAction(CMainFrame& frame, const QString& text, QMenu** effectMenu) {
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>()) {
        if (menu->objectName() == QString::fromUtf8(kMenuEffect))
            *effectMenu = menu;
    }
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
    return nullptr;
}
