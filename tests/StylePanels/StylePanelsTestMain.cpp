// Widgets on the offscreen platform, a private settings folder, the shipped
// fonts registered, animations off so every paint shows the end state.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    vantrel::FontLoader::registerBundledFonts();
    vantrel::Springs::setAnimationsEnabled(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
