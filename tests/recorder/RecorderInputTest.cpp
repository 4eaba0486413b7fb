// The capture program's input side end to end: the real program on a private
// X server of this test process (some tests change its monitors), driven by
// xdotool and the XTest helper. The takes are silent, so no sound server.
#include "CaptureEnvironment.h"
#include "XvfbFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vantrel::test;
using nlohmann::json;

namespace {

const std::string kHelper = VANTREL_XTEST_HELPER;

uint32_t displayIdOf(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h ? h : 1;
}

// Waits for a helper's "ready" line.
bool helperReady(ChildProcess& p) {
    for (int i = 0; i < 200; ++i) {
        for (const auto& l : p.rawLines())
            if (l == "ready") return true;
        sleepFor(0.02);
    }
    return false;
}

XvfbServer* gServer = nullptr;

void run(const std::string& cmd) { ASSERT_EQ(gServer->run(cmd), 0) << cmd; }

// Waits (up to a few seconds, for slow machines) until `n` lines of type `t` came.
bool waitForCount(ChildProcess& p, const std::string& t, size_t n) {
    for (int i = 0; i < 300 && p.linesOfType(t).size() < n; ++i) sleepFor(0.01);
    return p.linesOfType(t).size() >= n;
}

class RecorderInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gServer = new XvfbServer({}, 1280, 720);
        char tmpl[] = "/tmp/vantrel-input-test.XXXXXX";
        root_ = mkdtemp(tmpl);
    }
    static void TearDownTestSuite() {
        delete gServer;
        gServer = nullptr;
        fs::remove_all(root_);
    }

    void SetUp() override {
        ASSERT_TRUE(gServer && gServer->ok()) << "no private X server";
        dir_ = root_ + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        run("xdotool mousemove 640 360");
    }

    // A helper program on this test's X server.
    static std::unique_ptr<ChildProcess> helper(std::vector<std::string> args) {
        args.insert(args.begin(), kHelper);
        return std::make_unique<ChildProcess>(args,
                                              std::map<std::string, std::string>{{"DISPLAY", gServer->display()}});
    }

    // A silent take of the whole 1280x720 screen (or of `rect` on display `id`).
    std::unique_ptr<ChildProcess> startTake(const std::map<std::string, std::string>& env = {},
                                            const std::string& id = "0",
                                            std::vector<std::string> rect = {"0", "0", "1280", "720"}) {
        std::map<std::string, std::string> e = {{"VANTREL_NO_MENUBAR", "1"}, {"DISPLAY", gServer->display()}};
        for (auto& [k, v] : env) e[k] = v;
        auto p =
            std::make_unique<ChildProcess>(std::vector<std::string>{recorderPath(), dir_ + "/screen.mp4", id, "30", "0",
                                                                    "0", rect[0], rect[1], rect[2], rect[3], "0"},
                                           e);
        EXPECT_TRUE(p->waitFor("started")) << p->errorText();
        EXPECT_TRUE(p->waitFor("ready"));
        sleepFor(0.1);  // the input side is installed right after "ready"
        return p;
    }

    json stop(ChildProcess& p) {
        p.send("stop\n");
        auto stopped = p.waitFor("stopped", 30);
        EXPECT_EQ(p.wait(), 0);
        return stopped ? *stopped : json();
    }

    static inline std::string root_;
    std::string dir_;
};

TEST_F(RecorderInput, PointerClicksAndScrolls) {
    auto take = startTake();
    // Three moves sent together: all three counted, their lines at least 8 ms
    // apart (one line, unless a busy X server spreads them out).
    run(kHelper + " rmove 2 0 rmove 2 0 rmove 2 0");
    EXPECT_TRUE(waitForCount(*take, "m", 1));
    sleepFor(0.1);
    const size_t burst = take->linesOfType("m").size();
    // A warp is seen by the poll; then clicks of three buttons where it went.
    run("xdotool mousemove 320 540");
    EXPECT_TRUE(waitForCount(*take, "m", burst + 1));
    run("xdotool click 1 click 3 click 8");
    // Ten wheel steps about 15 ms apart: scroll lines at least 0.25 s apart, no clicks.
    run("xdotool click --repeat 10 --delay 15 5");
    EXPECT_TRUE(waitForCount(*take, "c", 3));
    EXPECT_TRUE(waitForCount(*take, "s", 1));
    sleepFor(0.1);
    const json stopped = stop(*take);
    const auto m = take->linesOfType("m");
    ASSERT_EQ(m.size(), burst + 1);
    ASSERT_LE(burst, 3u);
    for (size_t i = 1; i < burst; ++i)
        EXPECT_GE(m[i]["time"].get<double>() - m[i - 1]["time"].get<double>(), 0.008 - 0.001);
    EXPECT_DOUBLE_EQ(m.back()["x"].get<double>(), 0.25);
    EXPECT_DOUBLE_EQ(m.back()["y"].get<double>(), 0.75);
    const auto c = take->linesOfType("c");
    ASSERT_EQ(c.size(), 3u);
    for (const auto& line : c) {
        EXPECT_DOUBLE_EQ(line["x"].get<double>(), 0.25);
        EXPECT_DOUBLE_EQ(line["y"].get<double>(), 0.75);
        EXPECT_EQ(line["cursor"], "arrow");
        EXPECT_GT(line["time"].get<double>(), m[0]["time"].get<double>());
    }
    const auto scrolls = take->linesOfType("s");
    for (size_t i = 1; i < scrolls.size(); ++i)
        EXPECT_GE(scrolls[i]["time"].get<double>() - scrolls[i - 1]["time"].get<double>(), 0.25 - 0.001);
    // Three moves and the warp. The count is the poll's guess where the
    // server sent no motion: on a server lagging under load, one move may be
    // counted once more (seen in 1 of 30 runs on two busy cores). The lines
    // above are exact either way.
    EXPECT_GE(stopped["moves"].get<int>(), 4);
    EXPECT_LE(stopped["moves"].get<int>(), 5);
    EXPECT_EQ(stopped["clicks"], 3);
}

TEST_F(RecorderInput, KeysAndHotKeys) {
    auto take = startTake({{"VANTREL_EXCLUDE_PID", std::to_string(getpid())}});
    run("xdotool key a key shift+a key ctrl+c key super+c");
    run("xdotool keydown b sleep 0.6 keyup b");  // held long enough to repeat
    run("xdotool key ctrl+alt+z key ctrl+alt+shift+z");
    run("xdotool key ctrl+alt+p");
    ASSERT_TRUE(take->waitFor("p", 5));
    run("xdotool key ctrl+alt+p");
    ASSERT_TRUE(take->waitFor("r", 10));
    run("xdotool key ctrl+alt+s");
    ASSERT_TRUE(take->waitFor("stopping", 5));
    const auto stopped = take->waitFor("stopped", 30);
    EXPECT_EQ(take->wait(), 0);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(take->linesOfType("k").size(), 3u);
    EXPECT_EQ((*stopped)["keys"], 3);
    EXPECT_EQ(take->linesOfType("z").size(), 2u);
}

TEST_F(RecorderInput, AStrayExcludePidIsIgnoredWithAWarning) {
    auto take = startTake({{"VANTREL_EXCLUDE_PID", "12abc"}});
    run("xdotool key ctrl+alt+p");  // the pause hot key is not armed
    sleepFor(0.3);
    stop(*take);
    const auto warns = take->linesOfType("warn");
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_EQ(warns[0]["msg"], "VANTREL_EXCLUDE_PID is not a process id (\"12abc\"); no window is left out");
    EXPECT_TRUE(take->linesOfType("p").empty());
}

TEST_F(RecorderInput, PointerOnTheNeighbouringMonitor) {
    run("xrandr --setmonitor VLEFT 640/169x720/190+0+0 none");
    run("xrandr --setmonitor VRIGHT 640/169x720/190+640+0 none");
    auto take = startTake({}, std::to_string(displayIdOf("VLEFT")), {"0", "0", "640", "720"});
    run("xdotool mousemove 646 360");  // 1 % outside: clamped
    EXPECT_TRUE(waitForCount(*take, "m", 1));
    run("xdotool mousemove 659 360");  // 3 % outside: dropped
    sleepFor(0.1);
    run("xdotool mousemove 320 360");
    EXPECT_TRUE(waitForCount(*take, "m", 2));
    const json stopped = stop(*take);
    gServer->run("xrandr --delmonitor VLEFT; xrandr --delmonitor VRIGHT");
    EXPECT_EQ(stopped["width"], 640);
    const auto m = take->linesOfType("m");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_DOUBLE_EQ(m[0]["x"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(m[1]["x"].get<double>(), 0.5);
    EXPECT_EQ(stopped["moves"], 3);
}

TEST_F(RecorderInput, CursorWordsOfTheWindowsUnderThePointer) {
    auto windows =
        helper({"window", "0",   "0",   "400",    "720",           "ffffff",     "name:xterm", "0",      "window",
                "400",    "0",   "400", "720",    "ffffff",        "name:hand2", "0",          "window", "800",
                "0",      "480", "720", "ffffff", "name:left_ptr", "0",          "hold"});
    ASSERT_TRUE(helperReady(*windows));
    auto take = startTake();
    size_t seen = 0;
    for (int x : {200, 600, 1000}) {
        run("xdotool mousemove " + std::to_string(x) + " 360");
        EXPECT_TRUE(waitForCount(*take, "m", ++seen));
    }
    stop(*take);
    windows->closeInput();
    std::vector<std::string> words;
    for (const auto& l : take->linesOfType("m")) words.push_back(l["cursor"]);
    EXPECT_EQ(words, (std::vector<std::string>{"text", "pointer", "arrow"}));
}

TEST_F(RecorderInput, CursorModes) {
    ChildProcess selfTest({recorderPath(), "--cursor-self-test"}, {{"DISPLAY", gServer->display()}});
    EXPECT_EQ(selfTest.wait(), 0) << selfTest.errorText();
    EXPECT_EQ(selfTest.rawLines(), std::vector<std::string>{R"({"t":"cursor_self_test","passed":true,"cases":12})"});

    auto windows = helper({"window", "0", "0", "1280", "720", "ffffff", "image:hand2", "0", "hold"});
    ASSERT_TRUE(helperReady(*windows));
    run("xdotool mousemove 600 300");
    ChildProcess probe({recorderPath(), "--cursor-probe"}, {{"DISPLAY", gServer->display()}});
    EXPECT_EQ(probe.wait(), 0);
    EXPECT_EQ(probe.rawLines(), std::vector<std::string>{R"({"t":"cursor","cursor":"pointer"})"});
    windows->closeInput();
}

// Cursors that carry no name: the X core cursor font's shapes as programs get
// them from XCreateFontCursor, and a real xterm's I-beam. Without a cursor
// theme they are the font's two-colour glyphs; with one, libXcursor turns font
// cursors into named theme cursors, while xterm's recoloured pointer stays the
// unnamed glyph. Either way the words match the shapes.
TEST_F(RecorderInput, CursorWordsOfCoreFontCursorsAndXterm) {
    const std::vector<std::pair<int, std::string>> shapes = {
        {152, "text"},       // xterm
        {58, "pointer"},     // hand1
        {60, "pointer"},     // hand2
        {34, "arrow"},       // crosshair: no word of its own, and not the I-beam
        {108, "resize-ew"},  // sb_h_double_arrow
        {116, "resize-ns"},  // sb_v_double_arrow
    };
    for (bool theme : {false, true}) {
        SCOPED_TRACE(theme ? "with the cursor theme" : "without a cursor theme");
        std::map<std::string, std::string> env{{"DISPLAY", gServer->display()}};
        if (!theme) env["XCURSOR_PATH"] = dir_ + "/no-cursor-themes";
        std::vector<std::string> args{kHelper};
        for (size_t i = 0; i < shapes.size(); ++i)
            for (const std::string& a : {std::string("window"), std::to_string(200 * i), std::string("0"),
                                         std::string("200"), std::string("300"), std::string("ffffff"),
                                         "font:" + std::to_string(shapes[i].first), std::string("0")})
                args.push_back(a);
        args.push_back("hold");
        ChildProcess windows(args, env);
        ASSERT_TRUE(helperReady(windows));
        ChildProcess xterm({"xterm", "-geometry", "30x8+900+400"}, env);
        ASSERT_EQ(gServer->run("timeout 20 xdotool search --sync --onlyvisible --class XTerm >/dev/null"), 0)
            << "xterm did not show";

        auto wordAt = [&](int x, int y) {
            run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
            ChildProcess probe({recorderPath(), "--cursor-probe"}, env);
            EXPECT_EQ(probe.wait(), 0);
            const auto lines = probe.lines();
            return lines.size() == 1 ? lines[0].value("cursor", "") : std::string("no line");
        };
        for (size_t i = 0; i < shapes.size(); ++i)
            EXPECT_EQ(wordAt(int(200 * i + 100), 150), shapes[i].second) << "core font shape " << shapes[i].first;
        EXPECT_EQ(wordAt(990, 450), "text") << "over the xterm";

        xterm.signal(SIGTERM);
        xterm.wait();
        windows.closeInput();
        windows.wait();
    }
}

// The colour of one pixel of a decoded frame of the movie.
std::array<int, 3> pixelOfFrame(const std::string& movie, int frame, int x, int y) {
    const auto r = runCommand("ffmpeg -nostdin -loglevel error -i '" + movie + "' -vf \"select=eq(n\\," +
                              std::to_string(frame) + "),format=rgb24,crop=1:1:" + std::to_string(x) + ":" +
                              std::to_string(y) + "\" -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    if (r.out.size() < 3) return {-1, -1, -1};
    return {uint8_t(r.out[0]), uint8_t(r.out[1]), uint8_t(r.out[2])};
}

bool near(std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > 24) return false;
    return true;
}

TEST_F(RecorderInput, TheApplicationsWindowsAreLeftOutOfTheMovie) {
    // Green: another program's window; magenta over it: the application's.
    auto windows = helper({"window", "0", "0", "1280", "720", "00ff00", "none", "0", "window", "200", "150", "400",
                           "300", "ff00ff", "none", "424242", "hold"});
    ASSERT_TRUE(helperReady(*windows));
    auto take = startTake({{"VANTREL_EXCLUDE_PID", "424242"}});
    sleepFor(0.6);
    stop(*take);
    windows->closeInput();
    EXPECT_TRUE(take->linesOfType("warn").empty());
    const std::string movie = dir_ + "/screen.mp4";
    for (auto [x, y] : {std::pair{400, 300}, {210, 160}, {590, 440}, {100, 600}}) {
        const auto px = pixelOfFrame(movie, 5, x, y);
        EXPECT_TRUE(near(px, {0, 255, 0})) << x << "," << y << ": " << px[0] << " " << px[1] << " " << px[2];
    }
}

TEST(RecorderInputWithoutComposite, WarnsAndRecordsThePlainScreen) {
    XvfbServer server({"-extension", "Composite"}, 640, 480);
    ASSERT_TRUE(server.ok());
    char tmpl[] = "/tmp/vantrel-input-test.XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    ChildProcess take({recorderPath(), dir + "/screen.mp4", "0", "30", "0", "0", "0", "0", "640", "480", "0"},
                      {{"DISPLAY", server.display()}, {"VANTREL_EXCLUDE_PID", "424242"}, {"VANTREL_NO_MENUBAR", "1"}});
    ASSERT_TRUE(take.waitFor("started")) << take.errorText();
    take.send("stop\n");
    ASSERT_TRUE(take.waitFor("stopped", 30));
    EXPECT_EQ(take.wait(), 0);
    const auto warns = take.linesOfType("warn");
    ASSERT_EQ(warns.size(), 1u);
    EXPECT_EQ(warns[0]["msg"],
              "cannot leave the application's windows out (the X server has no Composite "
              "extension); recording the whole screen");
    fs::remove_all(dir);
}

}  // namespace
