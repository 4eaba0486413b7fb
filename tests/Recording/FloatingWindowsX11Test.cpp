// The floating windows on a real X server (a private Xvfb without a window
// manager or compositor): showing the toolbar and the bubble leaves the
// focused window as it was, and a click on the countdown's disc reaches the
// window beneath it.
#include "StoreFixture.h"

#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Recording/Windows/CameraBubble.h"
#include "Recording/Windows/CountdownWindow.h"
#include "Recording/Windows/FloatingWindow.h"
#include "Recording/Windows/RecordingToolbar.h"
#include "Support/XvfbFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

using namespace vantrel;
using namespace vantrel::test;

namespace {

XvfbServer* server = nullptr;

// An ordinary window that counts the presses it gets.
class Beneath : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class FloatingWindowsX11 : public StoreTest {};

TEST_F(FloatingWindowsX11, TheToolbarAndBubbleTakeNoFocusAndClicksPassThroughTheCountdown) {
    ASSERT_TRUE(server && server->ok());
    EXPECT_FALSE(FloatingWindow::hasCompositor()) << "no compositing manager runs here";
    make();
    store->setCountdown(true);
    Beneath below;
    below.setGeometry(0, 0, 1280, 720);
    below.show();
    below.activateWindow();
    ASSERT_TRUE(pumpUntil([&] { return below.isActiveWindow(); }, 10));
    pumpFor(0.2);
    const std::string focused = server->output("xdotool getwindowfocus");
    ASSERT_EQ(std::stoull(focused), below.winId());

    RecordingToolbar toolbar(*store, clock);
    toolbar.show(std::nullopt);
    devices->cameraList = {{"test", "Test camera"}};
    store->refresh();
    CameraBubble bubble(*store, *settings, [](const auto&) { return std::nullopt; });
    store->setCamera(true);
    fake.script("wait stop\n");
    store->start(false);
    bubble.update();
    ASSERT_TRUE(bubble.panel()->isVisible());
    pumpFor(0.5);
    EXPECT_EQ(server->output("xdotool getwindowfocus"), focused) << "the focus stays where it was";

    // The countdown is on top of the window beneath; a click on its disc goes through.
    CountdownWindow::follow(*store);
    store->cancelCountdown();
    store->start(false);
    ASSERT_TRUE(CountdownWindow::window() && CountdownWindow::window()->isVisible());
    pumpFor(0.3);
    ASSERT_EQ(server->run("xdotool mousemove 640 360 click 1"), 0);
    EXPECT_TRUE(pumpUntil([&] { return below.presses == 1; }, 10)) << "the click did not pass through";
    EXPECT_EQ(server->output("xdotool getwindowfocus"), focused);
    store->cancelCountdown();
}

}  // namespace

int main(int argc, char** argv) {
    XvfbServer xvfb;
    server = &xvfb;
    if (xvfb.ok()) ::setenv("DISPLAY", xvfb.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    FontLoader::registerBundledFonts();
    Springs::setAnimationsEnabled(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
