// The input monitor against a private Xvfb, driven by xdotool and the XTest
// helper.
#include "recorder/InputMonitor.h"
#include "recorder/RecorderControl.h"
#include "XvfbFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace vantrel {
namespace {

using test::XvfbServer;

// The build supplies the helper's path as a macro; the tests put it at the head of the command
// lines they run against the server.
const std::string kHelper = VANTREL_XTEST_HELPER;

// Stands in for the recorder around the monitor. The monitor works while the test waits and reads,
// so the lines sit behind a mutex and the call counts are atomic.
struct Recorded : RecorderControl {
    std::mutex m;
    std::vector<std::string> lines;
    std::atomic<int> toggles{0}, stops{0};
    TakeClock clock;
    TakeCounters counters;

    void markZoom() override {}
    void setPaused(bool) override {}
    void togglePaused() override { ++toggles; }
    void stopRecording() override { ++stops; }

    // The hooks hold references to this object, so it must outlive the monitor. In the fixture it
    // is a member while the monitors are locals of the tests, which are destroyed first.
    InputEvents::Take hooks() {
        return {clock, counters,
                [this](const std::string& l) {
                    std::lock_guard g(m);
                    lines.push_back(l);
                },
                *this};
    }

    // Returns a copy made under the lock, so callers can walk through it while the monitor goes on
    // adding lines.
    std::vector<std::string> take() {
        std::lock_guard l(m);
        return lines;
    }
    std::vector<std::string> ofType(char t) {
        std::vector<std::string> out;
        // The closing quote belongs to the prefix: asking for 'w' would not match a "warn" line.
        const std::string prefix = std::string("{\"t\":\"") + t + "\"";
        for (auto& l : take())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

class InputMonitorTest : public testing::Test {
protected:
    // One server serves all tests of the suite, so the pointer stays where the previous test left
    // it. Tests that depend on its start place move it before they start the monitor.
    static void SetUpTestSuite() { server_ = new XvfbServer({}, 1280, 720); }
    static void TearDownTestSuite() { delete server_; }

    // A failed assertion here keeps the test body from running, so the tests need not check the
    // server again.
    void SetUp() override { ASSERT_TRUE(server_->ok()) << "Xvfb did not start"; }

    std::unique_ptr<InputMonitor> startMonitor(bool pauseHotKey = true, DisplayRect display = {0, 0, 1280, 720}) {
        // Take time zero lies ten seconds back, so events after the start are written at about
        // 10.000, well clear of the clamp at zero.
        rec_.clock.setT0(hostClockNow() - 10.0);
        auto mon = std::make_unique<InputMonitor>(rec_.hooks(),
                                                  InputMonitor::Options{display, pauseHotKey, server_->display()});
        // An ASSERT needs a function returning void, so a failed start is only noted here and the
        // test carries on.
        EXPECT_TRUE(mon->start());
        return mon;
    }

    // Lets the monitor read what the server already sent.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }
    // Waits (up to a few seconds, for slow machines) until `done` holds.
    template <typename Pred>
    static bool waitUntil(Pred done) {
        // 600 rounds of 5 ms give at least 3 s. The condition is tested once more after the loop,
        // so one that comes true during the last sleep still counts.
        for (int i = 0; i < 600 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    }

    static XvfbServer* server_;
    Recorded rec_;
};

XvfbServer* InputMonitorTest::server_ = nullptr;

// The place of a pointer line ("x":…,"y":…).
std::pair<double, double> placeOf(const std::string& line) {
    // The offset 4 skips the key with its quotes and colon; stod then stops at the first character
    // that is not part of the number.
    const auto x = line.find("\"x\":"), y = line.find("\"y\":");
    return {std::stod(line.substr(x + 4)), std::stod(line.substr(y + 4))};
}
double timeOf(const std::string& line) { return std::stod(line.substr(line.find("\"time\":") + 7)); }
// Whether consecutive lines are at least `seconds` apart (times have three decimals).
bool spacedBy(const std::vector<std::string>& lines, double seconds) {
    // Written times are rounded to milliseconds, so a true gap of 8 ms can read as 7; the
    // allowance of 0.001 covers that. An empty list or a single line passes.
    for (size_t i = 1; i < lines.size(); ++i)
        if (timeOf(lines[i]) - timeOf(lines[i - 1]) < seconds - 0.001) return false;
    return true;
}
std::string cursorOf(const std::string& line) {
    // Ten characters lead up to the word, including its opening quote; the word ends at the next
    // quote.
    const auto c = line.find("\"cursor\":\"") + 10;
    return line.substr(c, line.find('"', c) - c);
}

TEST_F(InputMonitorTest, MovesFromInputAndFromWarps) {
    // The pointer is placed before the monitor starts, so this jump does not count among the moves
    // below.
    ASSERT_EQ(server_->run(kHelper + " move 100 100"), 0);
    auto mon = startMonitor();
    // Three moves sent together: three counted, their lines at least 8 ms
    // apart (one line, unless a busy X server spreads them out).
    ASSERT_EQ(server_->run(kHelper + " rmove 2 0 rmove 2 0 rmove 2 0"), 0);
    EXPECT_TRUE(waitUntil([&] { return rec_.counters.moves == 3; }));
    settle();
    auto m = rec_.ofType('m');
    // The number of lines depends on timing, so the later checks are relative to it, while the
    // count of moves must be exact.
    const size_t burst = m.size();
    ASSERT_GE(burst, 1u);
    ASSERT_LE(burst, 3u);
    EXPECT_TRUE(spacedBy(m, 0.008));
    // Checked again after settling: the poll must not count the same three moves a second time.
    EXPECT_EQ(rec_.counters.moves, 3);
    // A warp makes no raw motion; the poll still sees it, at its final place.
    ASSERT_EQ(server_->run("xdotool mousemove 640 360"), 0);
    EXPECT_TRUE(waitUntil([&] { return rec_.ofType('m').size() >= burst + 1; }));
    m = rec_.ofType('m');
    ASSERT_EQ(m.size(), burst + 1);
    // 640 / 1280 and 360 / 720 are both 0.5.
    EXPECT_EQ(placeOf(m.back()), std::make_pair(0.5, 0.5));
    EXPECT_EQ(rec_.counters.moves, 4);
}

TEST_F(InputMonitorTest, ClicksCarryThePointersPlaceAndScrollsAreNoClicks) {
    // This place gives the fractions 320 / 1280 = 0.25 and 540 / 720 = 0.75 expected below.
    ASSERT_EQ(server_->run("xdotool mousemove 320 540"), 0);
    auto mon = startMonitor();
    // Button 8 counts as a click like 1 and 3, whereas the ten presses of button 4 are wheel steps
    // and must not.
    ASSERT_EQ(server_->run("xdotool click 1 click 3 click 8 click --repeat 10 --delay 15 4"), 0);
    EXPECT_TRUE(waitUntil([&] { return rec_.ofType('c').size() >= 3 && !rec_.ofType('s').empty(); }));
    settle();
    // Stopping first means the lines and counters read below no longer change.
    mon->stop();
    const auto c = rec_.ofType('c');
    ASSERT_EQ(c.size(), 3u);
    for (const auto& line : c) EXPECT_EQ(placeOf(line), std::make_pair(0.25, 0.75)) << line;
    EXPECT_EQ(rec_.counters.clicks, 3);
    // Ten wheel steps about 15 ms apart: scroll lines at least 0.25 s apart.
    EXPECT_TRUE(spacedBy(rec_.ofType('s'), 0.25));
}

TEST_F(InputMonitorTest, KeysAndHotKeys) {
    auto mon = startMonitor(/*pauseHotKey*/ true);
    // Two of these five presses are typing, "a" and Shift+a; the others carry Ctrl, Super or Alt.
    ASSERT_EQ(server_->run("xdotool key a key shift+a key ctrl+c key super+c key alt+c"), 0);
    // Held long enough for the keyboard to repeat.
    ASSERT_EQ(server_->run("xdotool keydown b sleep 0.7 keyup b"), 0);
    // Ctrl+Alt+S has to stay last, because its stop is the signal the test waits for.
    ASSERT_EQ(server_->run("xdotool key ctrl+alt+z key ctrl+alt+shift+z key ctrl+alt+p key ctrl+alt+s"), 0);
    // Events are handled in order: once the stop came, every line before it is out.
    EXPECT_TRUE(waitUntil([&] { return rec_.stops == 1; }));
    mon->stop();
    // The three are "a", Shift+a and the held "b", whose repeats add nothing.
    EXPECT_EQ(rec_.ofType('k').size(), 3u);
    EXPECT_EQ(rec_.counters.keys, 3);
    EXPECT_EQ(rec_.ofType('z').size(), 2u);
    EXPECT_EQ(rec_.toggles, 1);
    EXPECT_EQ(rec_.stops, 1);
}

TEST_F(InputMonitorTest, PauseHotKeyNeedsTheApplicationsProcess) {
    auto mon = startMonitor(/*pauseHotKey*/ false);
    ASSERT_EQ(server_->run("xdotool key ctrl+alt+p"), 0);
    // Nothing is expected to arrive, so there is no condition to wait for, just a fixed pause in
    // which a wrong toggle could show up.
    settle();
    mon->stop();
    EXPECT_EQ(rec_.toggles, 0);
    // No line at all may appear, which also rules out a warning at the start.
    EXPECT_TRUE(rec_.take().empty());
}

TEST_F(InputMonitorTest, CursorWordsFollowTheWindowUnderThePointer) {
    // Four windows side by side; the third has the hand's picture but no name.
    XvfbServer::Child windows(*server_, kHelper +
                                            " window 0 0 320 720 ffffff name:xterm 0"
                                            " window 320 0 320 720 ffffff name:hand2 0"
                                            " window 640 0 320 720 ffffff image:hand2 0"
                                            " window 960 0 320 720 ffffff name:left_ptr 0 hold");
    // The helper reports once its windows are up; moving the pointer earlier could catch the
    // cursor of the bare root.
    ASSERT_EQ(windows.firstLine(), "ready");
    auto mon = startMonitor();
    size_t seen = 0;
    // These are the middles of the four 320-pixel windows. Waiting for a line after each move
    // keeps two moves from merging into one, which would leave a window without a word.
    for (int x : {160, 480, 800, 1120}) {
        ASSERT_EQ(server_->run("xdotool mousemove " + std::to_string(x) + " 360"), 0);
        ++seen;
        EXPECT_TRUE(waitUntil([&] { return rec_.ofType('m').size() >= seen; }));
    }
    mon->stop();
    std::map<int, std::string> wordByWindow;
    // The fraction times four gives the window's index: x = 800 is 0.625, which becomes 2.5 and
    // then 2. Should a window have several lines, the last one decides.
    for (const auto& line : rec_.ofType('m')) wordByWindow[int(placeOf(line).first * 4)] = cursorOf(line);
    EXPECT_EQ(wordByWindow, (std::map<int, std::string>{{0, "text"}, {1, "pointer"}, {2, "pointer"}, {3, "arrow"}}));
}

TEST_F(InputMonitorTest, WithoutXInputOrXFixesItWarnsAndGoesOn) {
    // Round 0 runs without XInput, round 1 without XFixes. The options make the monitor ignore the
    // extension, so one server serves both rounds.
    for (int missing = 0; missing < 2; ++missing) {
        // Cleared without the lock, which works because no monitor is running here: the one from
        // the previous round has been stopped.
        rec_.lines.clear();
        ASSERT_EQ(server_->run("xdotool mousemove 10 10"), 0);
        rec_.clock.setT0(hostClockNow());
        InputMonitor::Options o{{0, 0, 1280, 720}, false, server_->display()};
        o.ignoreXInput = missing == 0;
        o.ignoreXFixes = missing == 1;
        InputMonitor mon(rec_.hooks(), o);
        ASSERT_TRUE(mon.start());
        XvfbServer::Child window(*server_, kHelper + " window 600 300 100 100 ffffff name:hand2 0 hold");
        ASSERT_EQ(server_->run("xdotool mousemove 640 360 click 1 key a"), 0);
        // The wait has to suit the round: without XInput no key line ever comes, so a move is
        // awaited; otherwise the key, which is sent last.
        if (missing == 0) EXPECT_TRUE(waitUntil([&] { return !rec_.ofType('m').empty(); }));
        else EXPECT_TRUE(waitUntil([&] { return !rec_.ofType('k').empty(); }));
        settle();
        mon.stop();
        const auto lines = rec_.take();
        ASSERT_FALSE(lines.empty());
        // The warning must be the first line, ahead of anything recorded.
        EXPECT_EQ(lines[0], missing == 0 ? "{\"t\":\"warn\",\"msg\":\"input: the X server has no XInput2 — recording "
                                           "without clicks, keys and scrolls\"}"
                                         : "{\"t\":\"warn\",\"msg\":\"input: the X server has no XFixes — every "
                                           "pointer shape is recorded as arrow\"}");
        // The pointer is still followed (through the poll), with its shape
        // only where XFixes is there.
        const auto m = rec_.ofType('m');
        ASSERT_FALSE(m.empty());
        // The window covers 600 to 700 by 300 to 400, so the pointer at 640,360 stands over the
        // hand cursor. Round 0 names it, round 1 has to fall back to the arrow.
        EXPECT_EQ(placeOf(m.back()), std::make_pair(0.5, 0.5));
        EXPECT_EQ(cursorOf(m.back()), missing == 0 ? "pointer" : "arrow");
        // Clicks and keys depend on XInput alone, so losing XFixes costs neither.
        EXPECT_EQ(rec_.ofType('c').size(), missing == 0 ? 0u : 1u);
        EXPECT_EQ(rec_.ofType('k').size(), missing == 0 ? 0u : 1u);
    }
}

TEST(InputMonitorWithoutServer, WarnsAndGivesUp) {
    Recorded rec;
    // No server is started for this test, and the display number is one where none is expected to
    // answer.
    InputMonitor mon(rec.hooks(), {{0, 0, 100, 100}, false, ":9999"});
    EXPECT_FALSE(mon.start());
    const auto lines = rec.take();
    // One warning and nothing more: a failed start leaves no other lines behind.
    ASSERT_EQ(lines.size(), 1u);
    // The comparison stops after the fixed part of the message, so whatever follows it is free to
    // vary.
    EXPECT_EQ(lines[0].rfind("{\"t\":\"warn\",\"msg\":\"input: cannot reach the X server", 0), 0u);
}

}  // namespace
}  // namespace vantrel
