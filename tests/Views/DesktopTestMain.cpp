// The main() of the desktop tests of windows drawn in the bundled fonts: a
// private desktop (see Support/Desktop.h), a configuration folder of the
// program's own, and no animations, so what is on the screen is final.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Support/Desktop.h"

#include <QtCore/QTemporaryDir>

int main(int argc, char** argv) {
    using namespace vantrel;
    QTemporaryDir config;
    return test::runDesktopTests(
        argc, argv, [&] { qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit()); },
        [] {
            FontLoader::registerBundledFonts();
            Springs::setAnimationsEnabled(false);
        });
}
