// The take's hot keys on a desktop with a window manager, keys sent through
// XTest: while a take runs, Ctrl+Alt+Z, P and S act on it once each and the
// window that has the keyboard never sees them; once the take has ended they
// reach it again. A hot key another program holds is still watched.
#include "Support/Desktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vantrel::test;
using nlohmann::json;

namespace {

const std::string kHelper = VANTREL_XTEST_HELPER;
// The X modifier bits of Control and of Alt (Mod1 on the test server's keyboard).
constexpr unsigned kControlBit = 1u << 2, kAltBit = 1u << 3;

struct KeyReport {
    std::string name;  // the key's unshifted symbol: "z", "Control_L"
    unsigned state{};  // the X modifier mask at the press
};

// The key presses a helper's window or grab received ("key NAME STATE" lines).
std::vector<KeyReport> keysOf(ChildProcess& helper) {
    std::vector<KeyReport> out;
    for (const auto& line : helper.rawLines()) {
        std::istringstream in(line);
        std::string word;
        KeyReport k;
        if (in >> word >> k.name >> k.state && word == "key") out.push_back(k);
    }
    return out;
}

// The presses that are not of a modifier or lock key.
std::vector<KeyReport> typedKeys(ChildProcess& helper) {
    std::vector<KeyReport> out;
    for (const auto& k : keysOf(helper))
        if (k.name != "Control_L" && k.name != "Alt_L" && k.name != "Shift_L" && k.name != "Num_Lock") out.push_back(k);
    return out;
}

// Waits until the helper has reported `n` presses of the key `name`.
bool waitForKey(ChildProcess& helper, const std::string& name, size_t n = 1) {
    return waitUntil([&] {
        size_t seen = 0;
        for (const auto& k : keysOf(helper)) seen += k.name == name;
        return seen >= n;
    });
}

bool helperReady(ChildProcess& p) {
    return waitUntil([&] {
        for (const auto& l : p.rawLines())
            if (l == "ready") return true;
        return false;
    });
}

class RecorderHotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        desktop_ = std::make_unique<Desktop>(Desktop::Options{.compositor = false, .width = 640, .height = 480});
        ASSERT_TRUE(desktop_->ok()) << desktop_->error();
        char tmpl[] = "/tmp/vantrel-hotkeys-test.XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override {
        desktop_.reset();
        fs::remove_all(dir_);
    }

    std::unique_ptr<ChildProcess> helper(const std::vector<std::string>& args) {
        std::vector<std::string> argv{kHelper};
        argv.insert(argv.end(), args.begin(), args.end());
        return desktop_->run(argv);
    }

    // A silent take of the whole screen. It returns once the input side
    // watches (a pointer line came): by then its hot-key grabs are in place.
    std::unique_ptr<ChildProcess> startTake(const std::map<std::string, std::string>& env = {}) {
        std::map<std::string, std::string> e{{"VANTREL_NO_MENUBAR", "1"}};
        e.insert(env.begin(), env.end());
        auto take =
            desktop_->run({recorderPath(), dir_ + "/screen.mp4", "0", "30", "0", "0", "0", "0", "640", "480", "0"}, e);
        EXPECT_TRUE(take->waitFor("started")) << take->errorText();
        EXPECT_TRUE(take->waitFor("ready"));
        int x = 500;
        EXPECT_TRUE(waitUntil([&] {
            desktop_->moveTo({x ^= 1, 420});
            return !take->linesOfType("m").empty();
        }));
        return take;
    }

    std::unique_ptr<Desktop> desktop_;
    std::string dir_;
};

TEST_F(RecorderHotKeys, TheFocusedWindowNeverGetsThemDuringATake) {
    Desktop& d = *desktop_;
    auto typing = helper({"typing", "40", "40", "400", "300", "keys"});
    ASSERT_TRUE(helperReady(*typing)) << typing->errorText();
    unsigned long window = 0;
    ASSERT_TRUE(waitUntil([&] { return (window = d.findWindow("typing")) != 0; })) << "the window is not managed";
    d.activate(window);
    ASSERT_TRUE(waitUntil([&] { return d.activeWindow() == window; }))
        << "the window does not have the keyboard: " << window << " " << d.activeWindow();
    auto take = startTake({{"VANTREL_EXCLUDE_PID", std::to_string(getpid())}});
    d.press("a");  // typing reaches both
    ASSERT_TRUE(waitForKey(*typing, "a", 1));
    ASSERT_TRUE(take->waitFor("k"));

    size_t zooms = 0, pauses = 0;
    for (bool numLock : {false, true}) {
        SCOPED_TRACE(numLock ? "Num Lock on" : "Num Lock off");
        if (numLock) {
            d.press("Num_Lock");
            d.press("a");  // typing still reaches the window
            ASSERT_TRUE(waitForKey(*typing, "a", 2));
        }
        for (const char* keys : {"ctrl+alt+z", "ctrl+alt+shift+z"}) {
            d.press(keys);
            ASSERT_TRUE(take->waitFor("z", 5, ++zooms)) << keys;
        }
        d.press("ctrl+alt+p");
        ASSERT_TRUE(take->waitFor("p", 5, ++pauses));
        d.press("ctrl+alt+p");
        ASSERT_TRUE(take->waitFor("r", 10, pauses));
    }
    d.press("ctrl+alt+s");
    ASSERT_TRUE(take->waitFor("stopped", 30));
    EXPECT_EQ(take->wait(), 0);

    // Each press acted once.
    EXPECT_EQ(take->linesOfType("z").size(), 4u);
    EXPECT_EQ(take->linesOfType("p").size(), 2u);
    EXPECT_EQ(take->linesOfType("r").size(), 2u);
    EXPECT_EQ(take->linesOfType("stopping").size(), 1u);
    EXPECT_TRUE(take->linesOfType("warn").empty());

    // The take is over: the keys are the window's again. A last plain key
    // comes after them, so once it is there, they would be too.
    for (const char* keys : {"ctrl+alt+z", "ctrl+alt+p", "ctrl+alt+s", "b"}) d.press(keys);
    ASSERT_TRUE(waitForKey(*typing, "b"));
    typing->closeInput();
    const auto typed = typedKeys(*typing);
    std::vector<std::string> names;
    for (const auto& k : typed) names.push_back(k.name);
    ASSERT_EQ(names, (std::vector<std::string>{"a", "a", "z", "p", "s", "b"}));
    const unsigned numLockBit = typed[1].state;
    EXPECT_NE(numLockBit, 0u) << "Num Lock did not turn on";
    EXPECT_EQ(typed[2].state, (kControlBit | kAltBit | numLockBit));
}

TEST_F(RecorderHotKeys, AHotKeyAnotherProgramHoldsIsStillWatched) {
    auto holder = helper({"grabkey", "z", "keys"});
    ASSERT_TRUE(helperReady(*holder)) << holder->errorText();
    auto take = startTake();
    const auto warns = take->linesOfType("warn");
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_EQ(warns[0]["msg"],
              "input: another program holds the hot key Ctrl+Alt+Z — it still steers the take, but "
              "that program gets it too");

    desktop_->press("ctrl+alt+z");
    ASSERT_TRUE(take->waitFor("z", 5));
    ASSERT_TRUE(waitForKey(*holder, "z"));
    desktop_->press("ctrl+alt+s");
    ASSERT_TRUE(take->waitFor("stopped", 30));
    EXPECT_EQ(take->wait(), 0);
    EXPECT_EQ(take->linesOfType("z").size(), 1u);
    holder->closeInput();
}

}  // namespace
