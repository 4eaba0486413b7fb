// One process per test: offscreen widgets in the shell tests' world.
#include "ShellTestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    using namespace vantrel::test;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    prepareShellProcess(home.path());
    QApplication app(argc, argv);
    ShellWorld w;
    startShellWorld(w);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    endShellWorld(w);
    return result;
}
