// The desktop fixture itself: a window that a program maps the moment the
// desktop is up is shown, however slowly the window manager started.
#include "Support/Desktop.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

using namespace vantrel::test;

TEST(DesktopFixture, AWindowMappedTheMomentTheDesktopIsUpIsShown) {
    // Several in a row: a window manager still starting drops a map request
    // now and then, so one lucky start proves little.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Desktop fresh;
        ASSERT_TRUE(fresh.ok()) << fresh.error();
        Display* dpy = XOpenDisplay(fresh.display().c_str());
        ASSERT_NE(dpy, nullptr);
        const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 120, 80, 0, 0, 0);
        XMapWindow(dpy, w);
        XSync(dpy, False);
        EXPECT_TRUE(waitUntil([&] { return fresh.windowRect(w).has_value(); }, 20)) << fresh.describe(w);
        XCloseDisplay(dpy);
    }
}
