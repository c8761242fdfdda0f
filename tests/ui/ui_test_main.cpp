// One QApplication for the whole run, and the control classes registered as
// the program registers them at start-up.
#include "builtins/builtins.h"
#include "ui/control_registry.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    RegisterBuiltins();
    RegisterCustomControls();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
