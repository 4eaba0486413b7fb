// The tray item: its clock title, the VANTREL_NO_MENUBAR rule, and docking and
// its menu against a stand-in system tray on a private Xvfb.
#include "recorder/RecorderControl.h"
#include "recorder/TakeClock.h"
#include "recorder/TrayItem.h"
#include "XvfbFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <thread>

namespace vantrel {
namespace {

using test::XvfbServer;

const std::string kHelper = VANTREL_XTEST_HELPER;

TEST(TrayItem, TitleIsTheTakeClock) {
    EXPECT_EQ(TrayItem::title(0), "\u25CF REC 00:00");
    EXPECT_EQ(TrayItem::title(61.9), "\u25CF REC 01:01");
    EXPECT_EQ(TrayItem::title(6000.2), "\u25CF REC 100:00");
    EXPECT_EQ(TrayItem::title(-3), "\u25CF REC 00:00");
}

TEST(TrayItem, OnlyExactlyOneHidesIt) {
    EXPECT_TRUE(TrayItem::wanted(nullptr));
    EXPECT_FALSE(TrayItem::wanted("1"));
    for (const char* v : {"", "0", "1 ", "11", "yes", "true"}) EXPECT_TRUE(TrayItem::wanted(v)) << v;
}

struct Control : RecorderControl {
    std::atomic<int> zooms{0}, stops{0};
    void markZoom() override { ++zooms; }
    void setPaused(bool) override {}
    void togglePaused() override {}
    void stopRecording() override { ++stops; }
};

TEST(TrayItem, DocksShowsTheClockAndItsMenuActs) {
    XvfbServer server({}, 640, 480);
    ASSERT_TRUE(server.ok());
    TakeClock clock;
    clock.setT0(hostClockNow() - 61.9);
    Control control;
    {
        TrayItem none(clock, control, server.display());
        EXPECT_FALSE(none.start());  // no tray on this desktop
    }
    XvfbServer::Child tray(server, kHelper + " tray 600 10");
    ASSERT_EQ(tray.firstLine(), "ready");
    TrayItem item(clock, control, server.display());
    ASSERT_TRUE(item.start());
    const std::string docked = tray.nextLine();
    ASSERT_EQ(docked.rfind("docked ", 0), 0u) << docked;
    const std::string id = docked.substr(7);
    // The title follows the take's clock, refreshed twice a second: it shows
    // the time at the moment it is read, or the second before (61.9 s and up).
    const std::string title = server.output("xprop -id " + id + " _NET_WM_NAME");
    const int now = int(clock.now());
    auto titleAt = [](int seconds) {
        char text[64];
        std::snprintf(text, sizeof text, "_NET_WM_NAME(UTF8_STRING) = \"\u25CF REC %02d:%02d\"\n", seconds / 60,
                      seconds % 60);
        return std::string(text);
    };
    EXPECT_TRUE(title == titleAt(now) || title == titleAt(now - 1)) << title << " at " << clock.now();

    // The menu opens where the item was clicked (kept on screen): a title row,
    // then "Stop Recording" and "Mark Zoom Here". Each step waits for what the
    // X server shows, never for a fixed time: the machine may be busy.
    const std::string menuGeometry = "170x66+470+21";
    auto menuOpen = [&] { return server.output("xwininfo -root -children").find(menuGeometry) != std::string::npos; };
    auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return done();
    };
    auto clickRow = [&](int row, const std::function<bool()>& acted) {
        ASSERT_EQ(server.run("xdotool mousemove 611 21 click 1"), 0);
        ASSERT_TRUE(waitFor(menuOpen)) << "the menu did not open";
        const int y = 21 + row * 22 + 11;
        ASSERT_EQ(server.run("xdotool mousemove " + std::to_string(row < 0 ? 20 : 470 + 85) + " " +
                             std::to_string(row < 0 ? 400 : y) + " click 1"),
                  0);
        // Every press closes the menu, after acting on a row.
        ASSERT_TRUE(waitFor([&] { return !menuOpen(); })) << "the menu did not close";
        ASSERT_TRUE(waitFor(acted));
    };
    clickRow(2, [&] { return control.zooms == 1; });
    EXPECT_EQ(control.stops, 0);
    auto nothing = [] { return true; };
    clickRow(-1, nothing);  // a click elsewhere only closes the menu
    clickRow(0, nothing);   // the title row does nothing
    EXPECT_EQ(control.zooms, 1);
    EXPECT_EQ(control.stops, 0);
    clickRow(1, [&] { return control.stops == 1; });
    EXPECT_EQ(control.zooms, 1);
}

}  // namespace
}  // namespace vantrel
