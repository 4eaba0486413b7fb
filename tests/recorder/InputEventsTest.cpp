// The input rules without an X server: times and positions are injected.
#include "recorder/InputEvents.h"
#include "recorder/ExcludeProcess.h"
#include "recorder/RecorderControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// Counts the two calls the hot key tests look at. The other two do nothing, as zoom marks are
// checked through the written "z" lines. Toggling does not touch the clock either, so a test that
// needs the paused state sets it itself.
struct FakeControl : RecorderControl {
    int toggles = 0, stops = 0;
    void markZoom() override {}
    void setPaused(bool) override {}
    void togglePaused() override { ++toggles; }
    void stopRecording() override { ++stops; }
};

// Holds everything an InputEvents works on. The hooks refer back to this object and its callbacks
// capture its address, so a Take must outlive the InputEvents it made and must not be moved
// meanwhile.
struct Take {
    std::vector<std::string> lines;
    TakeClock clock;
    TakeCounters counters;
    FakeControl control;
    PointerPosition pointer{960, 540};

    // With take time zero at 100, an event stamped 101.25 is written as 1.250.
    Take() { clock.setT0(100.0); }
    // A zero T0 stands for a take that has not started. Stopping can be set here but not taken
    // back, so a test wanting another state begins with a new Take.
    void setState(bool started, bool paused, bool stopping) {
        clock.setT0(started ? 100.0 : 0.0);
        clock.setPaused(paused);
        if (stopping) clock.setStopping();
    }

    // The pointer is read when an event asks for it, so a test may change it after this call and
    // still see the new place in the next line.
    InputEvents make(bool pauseHotKey = true, DisplayRect display = {0, 0, 1920, 1080}) {
        return InputEvents(
            {clock, counters, [this](const std::string& l) { lines.push_back(l); }, control}, display,
            [this] { return std::optional<PointerPosition>(pointer); }, [] { return "text"; }, pauseHotKey);
    }
};

TEST(InputEvents, MovesAreLimitedToOneLinePer8msButAllCount) {
    Take take;
    auto ev = take.make();
    ev.pointerMoved(101.000);
    // The limit runs from the last written line, not from the last event. The move at 101.009
    // comes 4 ms after the dropped one but 9 ms after the line at 101.000, so it is written.
    ev.pointerMoved(101.005);  // 5 ms after the last line: dropped
    ev.pointerMoved(101.009);  // 9 ms after it: a line
    EXPECT_EQ(take.counters.moves, 3);
    ASSERT_EQ(take.lines.size(), 2u);
    // The place is a fraction of the display: 960 / 1920 and 540 / 1080 are both 0.5.
    EXPECT_EQ(take.lines[0], R"({"t":"m","time":1.000,"x":0.5000,"y":0.5000,"cursor":"text"})");
    EXPECT_EQ(take.lines[1], R"({"t":"m","time":1.009,"x":0.5000,"y":0.5000,"cursor":"text"})");
}

TEST(InputEvents, PointerPositionOnTheRecordedDisplay) {
    // The recorded display is the right one of two 1000x500 monitors.
    const DisplayRect right{1000, 0, 1000, 500};
    // Places are taken relative to the display's origin and size: 990 gives (990 - 1000) / 1000 =
    // -0.01 and is clamped to 0, while 970 gives -0.03 and yields no line. The margin also holds
    // vertically, where 509 / 500 = 1.018 is clamped to 1 and -15 / 500 = -0.03 is refused.
    struct Case {
        double px, py;
        const char* expect;  // x,y of the line, or nullptr for no line
    } cases[] = {
        {1500, 250, "\"x\":0.5000,\"y\":0.5000"},
        {1000, 0, "\"x\":0.0000,\"y\":0.0000"},
        {2010, 250, "\"x\":1.0000,\"y\":0.5000"},  // 1 % past the right edge: clamped
        {2030, 250, nullptr},                      // 3 %: on no display we record
        {990, 495, "\"x\":0.0000,\"y\":0.9900"},   // 1 % into the left monitor
        {970, 250, nullptr},
        {1500, -15, nullptr},
        {1500, 509, "\"x\":0.5000,\"y\":1.0000"},
    };
    for (const auto& c : cases) {
        Take take;
        take.pointer = {c.px, c.py};
        auto ev = take.make(true, right);
        ev.buttonPressed(1, 102.5);
        // The click counts even when its place is off the display and no line is written.
        EXPECT_EQ(take.counters.clicks, 1);
        if (!c.expect) {
            EXPECT_TRUE(take.lines.empty()) << c.px << "," << c.py;
            continue;
        }
        ASSERT_EQ(take.lines.size(), 1u) << c.px << "," << c.py;
        // The comparison covers the type, the time and the place; what follows them in the line is
        // left open.
        EXPECT_NE(take.lines[0].find(std::string("{\"t\":\"c\",\"time\":2.500,") + c.expect), std::string::npos)
            << take.lines[0];
    }
}

TEST(InputEvents, NothingIsWrittenBeforeTheStartWhilePausedOrAfterTheStopButEventsCount) {
    // State 0 is a take not yet started, 1 a paused one and 2 one that is stopping.
    for (int state = 0; state < 3; ++state) {
        Take take;
        take.setState(state != 0, state == 1, state == 2);
        auto ev = take.make();
        ev.buttonPressed(1, 101);
        ev.pointerMoved(101.1);
        ev.buttonPressed(4, 101.2);
        ev.keyPressed(38, KeyRole::Plain, 101.3);
        EXPECT_TRUE(take.lines.empty()) << state;
        // Button 4 is a wheel step, so one click remains from the two button presses.
        EXPECT_EQ(take.counters.clicks, 1);
        EXPECT_EQ(take.counters.moves, 1);
        // Keys differ from clicks and moves: in these states a key press is not even counted.
        EXPECT_EQ(take.counters.keys, 0);
    }
}

TEST(InputEvents, EventsStampedBeforeTakeTimeZeroAreWrittenAtZero) {
    // An event that happened just before the take clock was set: every line
    // type says 0, never a negative take time.
    Take take;
    // The clock starts at 100, so the move at 99.5 would come out as -0.500 without the clamp.
    auto ev = take.make();
    ev.pointerMoved(99.5);
    ev.buttonPressed(5, 99.6);
    ev.keyPressed(38, KeyRole::Plain, 99.7);
    ev.keyPressed(37, KeyRole::Ctrl, 99.7);
    ev.keyPressed(64, KeyRole::Alt, 99.7);
    ev.keyPressed(52, KeyRole::HotZ, 99.8);
    // Six events give four lines: Ctrl and Alt write nothing themselves, but both must be down for
    // the Z press to become a zoom mark.
    ASSERT_EQ(take.lines.size(), 4u);
    // The first 26 characters end just after the "x" key, which leaves the place out of the
    // comparison.
    EXPECT_EQ(take.lines[0].substr(0, 26), R"({"t":"m","time":0.000,"x":)");
    EXPECT_EQ(take.lines[1], R"({"t":"s","time":0.000})");
    EXPECT_EQ(take.lines[2], R"({"t":"k","time":0.000})");
    EXPECT_EQ(take.lines[3], R"({"t":"z","time":0.000})");
}

TEST(InputEvents, ScrollsWriteOneLinePerQuarterSecond) {
    Take take;
    auto ev = take.make();
    // The button runs through 4, 5, 6 and 7, so all four wheel directions share one limit. The
    // last of these steps is at 101.18; the one at 101.26 comes 0.26 s after the written line and
    // opens a new one.
    for (int i = 0; i < 10; ++i) ev.buttonPressed(4 + i % 4, 101.0 + i * 0.02);  // 0.18 s of wheel
    ev.buttonPressed(5, 101.26);
    EXPECT_EQ(take.counters.clicks, 0);  // wheel steps are no clicks
    ASSERT_EQ(take.lines.size(), 2u);
    EXPECT_EQ(take.lines[0], R"({"t":"s","time":1.000})");
    EXPECT_EQ(take.lines[1], R"({"t":"s","time":1.260})");
}

// Key codes of a pc105 keyboard.
constexpr uint8_t kA = 38, kC = 54, kZ = 52, kP = 33, kS = 39, kShift = 50, kCtrl = 37, kAlt = 64, kSuper = 133;

TEST(InputEvents, KeysWithoutShortcutModifiersAreTyping) {
    Take take;
    auto ev = take.make();
    // Keys go down in list order, so modifiers must be listed before the key they modify; listed
    // after it, they would not yet be held when it is pressed.
    auto press = [&](std::initializer_list<std::pair<uint8_t, KeyRole>> keys, double t) {
        for (auto [k, r] : keys) ev.keyPressed(k, r, t);
        for (auto [k, r] : keys) ev.keyReleased(k, r);
    };
    press({{kA, KeyRole::Plain}}, 101);
    press({{kShift, KeyRole::Shift}, {kA, KeyRole::Plain}}, 102);
    press({{kCtrl, KeyRole::Ctrl}, {kC, KeyRole::Plain}}, 103);
    press({{kSuper, KeyRole::Super}, {kC, KeyRole::Plain}}, 104);
    press({{kAlt, KeyRole::Alt}, {kC, KeyRole::Plain}}, 105);
    press({{kShift, KeyRole::Shift}}, 106);  // a modifier alone types nothing
    // Held: the repeats of the keyboard are one press.
    ev.keyPressed(kA, KeyRole::Plain, 107);
    // No release lies between these presses, which is how a repeat is told from a new press.
    ev.keyPressed(kA, KeyRole::Plain, 107.5);
    ev.keyPressed(kA, KeyRole::Plain, 107.53);
    ev.keyReleased(kA, KeyRole::Plain);
    // Releases of modifiers that never went down (synthetic input sends them)
    // leave the modifier state alone.
    ev.keyPressed(kCtrl, KeyRole::Ctrl, 108);
    // This is another key code with the Ctrl role, 105 instead of 37, released while 37 is still
    // down. A bare count of one press and three releases would end at -2, yet the key at 109 must
    // be seen as unmodified.
    ev.keyReleased(kCtrl + 68, KeyRole::Ctrl);
    ev.keyReleased(kCtrl, KeyRole::Ctrl);
    ev.keyReleased(kCtrl, KeyRole::Ctrl);
    press({{kA, KeyRole::Plain}}, 109);
    // The gaps matter as much as the lines: nothing at 3, 4 and 5 for the shortcuts, nothing at 6
    // and 8 for lone modifiers.
    const std::vector<std::string> expect = {R"({"t":"k","time":1.000})", R"({"t":"k","time":2.000})",
                                             R"({"t":"k","time":7.000})", R"({"t":"k","time":9.000})"};
    EXPECT_EQ(take.lines, expect);
    EXPECT_EQ(take.counters.keys, 4);
}

TEST(InputEvents, HotKeys) {
    Take take;
    auto ev = take.make(/*pauseHotKey*/ true);
    auto chord = [&](std::initializer_list<std::pair<uint8_t, KeyRole>> keys, double t) {
        for (auto [k, r] : keys) ev.keyPressed(k, r, t);
        for (auto [k, r] : keys) ev.keyReleased(k, r);
    };
    const std::pair<uint8_t, KeyRole> ctrl{kCtrl, KeyRole::Ctrl}, alt{kAlt, KeyRole::Alt},
        shift{kShift, KeyRole::Shift}, z{kZ, KeyRole::HotZ}, p{kP, KeyRole::HotP}, s{kS, KeyRole::HotS};
    chord({ctrl, alt, z}, 101.25);
    // Shift held in addition does not spoil the hot key.
    chord({ctrl, alt, shift, z}, 102.5);
    chord({ctrl, z}, 103);  // not the hot key, and no typing either
    chord({z}, 104);        // plain Z is typing
    chord({ctrl, alt, p}, 105);
    // The fake control leaves the clock alone, so the pause that the toggle would bring about is
    // set by hand.
    take.clock.setPaused(true);
    chord({ctrl, alt, z}, 106);  // no zoom marks while paused
    chord({ctrl, alt, p}, 107);
    take.clock.setPaused(false);
    chord({ctrl, alt, s}, 108);
    // Held: the hot key acts once.
    ev.keyPressed(kCtrl, KeyRole::Ctrl, 108.5);
    ev.keyPressed(kAlt, KeyRole::Alt, 108.5);
    // Three presses without a release must add a single toggle.
    for (double t : {108.5, 108.55, 108.6}) ev.keyPressed(kP, KeyRole::HotP, t);
    ev.keyReleased(kP, KeyRole::HotP);
    ev.keyReleased(kAlt, KeyRole::Alt);
    ev.keyReleased(kCtrl, KeyRole::Ctrl);
    take.clock.setStopping();
    chord({ctrl, alt, z}, 109);  // marks still count after the stop was accepted
    // Ctrl+Alt with an ordinary key is neither typing nor a hot key, so no line may come at
    // 10.000.
    chord({ctrl, alt, {kA, KeyRole::Plain}}, 110);
    const std::vector<std::string> expect = {R"({"t":"z","time":1.250})", R"({"t":"z","time":2.500})",
                                             R"({"t":"k","time":4.000})", R"({"t":"z","time":9.000})"};
    EXPECT_EQ(take.lines, expect);
    // The toggles come from the chords at 105 and 107 and the held key at 108.5; the one at 107
    // shows that the hot key also works while paused.
    EXPECT_EQ(take.control.toggles, 3);
    EXPECT_EQ(take.control.stops, 1);
    EXPECT_EQ(take.counters.keys, 1);
}

TEST(InputEvents, PauseHotKeyOnlyWhenTheApplicationAskedForIt) {
    Take take;
    auto ev = take.make(/*pauseHotKey*/ false);
    ev.keyPressed(kCtrl, KeyRole::Ctrl, 101);
    ev.keyPressed(kAlt, KeyRole::Alt, 101);
    ev.keyPressed(kP, KeyRole::HotP, 101);
    EXPECT_EQ(take.control.toggles, 0);
    // A switched-off hot key is dropped altogether; with Ctrl and Alt down it does not turn into
    // typing either.
    EXPECT_TRUE(take.lines.empty());
}

TEST(ExcludeProcess, OnlyAPlainProcessIdCounts) {
    // A null value means nothing was asked for, so there is no warning, while the empty string
    // below is a bad value and does get one.
    EXPECT_FALSE(readExcludeProcess(nullptr).set);
    EXPECT_EQ(readExcludeProcess(nullptr).warning, "");
    const auto ok = readExcludeProcess("4242");
    EXPECT_TRUE(ok.set);
    EXPECT_EQ(ok.pid, 4242);
    EXPECT_EQ(ok.warning, "");
    // The whole text must be digits forming a positive number that fits. Signs, a leading blank,
    // trailing letters and an overflowing number are refused, not cut down to the part that would
    // parse.
    for (const char* bad : {"", "abc", "12abc", "-5", "0", "+7", " 42", "99999999999999999999", "4.2"}) {
        const auto r = readExcludeProcess(bad);
        EXPECT_FALSE(r.set) << bad;
        EXPECT_EQ(r.pid, 0) << bad;
        EXPECT_EQ(r.warning,
                  std::string("VANTREL_EXCLUDE_PID is not a process id (\"") + bad + "\"); no window is left out")
            << bad;
    }
}

}  // namespace
}  // namespace vantrel
