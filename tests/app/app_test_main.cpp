// The widget tests need one QApplication for the whole run, made before the
// first test with the surface format the program uses.
#include "builtins/builtins.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    RegisterBuiltins();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
