// The widget tests need one QApplication for the whole run, made before the
// first test with the surface format the program uses.
#include "app/canvas/canvas_window.h"
#include "builtins/builtins.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    SetCanvasSurfaceFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    RegisterBuiltins();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
