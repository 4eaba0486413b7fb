// The capture program end to end, against a private X server and sound server.
#include "CaptureEnvironment.h"
#include "EndProcess.h"
#include "TakeLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vantrel::test;
using nlohmann::json;

namespace {

// Whether process `pid` has `path` open.
bool holdsOpen(pid_t pid, const std::string& path) {
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(path, ec);
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (fs::read_symlink(fd.path(), ec) == target) return true;
    return false;
}

class RecorderTake : public ::testing::Test {
protected:
    void SetUp() override {
        env_ = &CaptureEnvironment::get();
        ASSERT_FALSE(env_->display().empty()) << "no private X server";
        dir_ = env_->dir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        out_ = dir_ + "/screen.mp4";
    }

    // The application's ten arguments: output, display, fps, shows-cursor, mic, rectangle, system audio.
    std::vector<std::string> takeArgs(const std::string& fps = "30", const std::string& mic = "0",
                                      const std::string& sys = "1") {
        return {recorderPath(), out_, "0", fps, "0", mic, "0", "0", "1280", "720", sys};
    }

    std::set<std::string> filesInDir() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }

    CaptureEnvironment* env_{};
    std::string dir_;
    std::string out_;
};

// Mono samples of a movie's (or sound file's) audio at 48 kHz.
std::vector<float> decodeAudio(const std::string& path) {
    const auto r = runCommand("ffmpeg -v error -i '" + path + "' -map 0:a:0 -ac 1 -ar 48000 -f f32le -");
    std::vector<float> samples(r.out.size() / sizeof(float));
    std::memcpy(samples.data(), r.out.data(), samples.size() * sizeof(float));
    return samples;
}

// Seconds to the first sample louder than `threshold`, -1 when there is none.
double onset(const std::vector<float>& samples, float threshold = 0.02f) {
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > threshold) return double(i) / 48000.0;
    return -1;
}

}  // namespace

TEST_F(RecorderTake, PausedTwiceJoinsIntoOneMovieThatMatchesTheLines) {
    const double begin = hostNow();
    ChildProcess rec(takeArgs());
    ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
    ASSERT_TRUE(rec.waitFor("ready"));
    sleepFor(0.6);
    rec.send("pause\n");
    ASSERT_TRUE(rec.waitFor("p"));
    sleepFor(0.3);
    rec.send("resume\n");
    ASSERT_TRUE(rec.waitFor("r"));
    sleepFor(0.5);
    rec.send("pause\nresume\n");  // the resume waits until the paused part is closed
    // However long that takes on a busy machine: a stop sent before it would
    // rightly end the take paused.
    ASSERT_TRUE(rec.waitFor("r", 30, 2)) << rec.errorText();
    sleepFor(0.6);
    rec.send("stop\n");
    ASSERT_EQ(rec.wait(), 0) << rec.errorText();
    const double ran = hostNow() - begin;

    const auto lines = rec.lines();
    EXPECT_EQ(orderProblem(lines), "");
    const auto p = timesOf(lines, "p"), r = timesOf(lines, "r");
    ASSERT_EQ(p.size(), 2u);
    ASSERT_EQ(r.size(), 2u);
    // Each pause came at least as long after the start of its part as the
    // test waited (the lines have three decimals).
    EXPECT_GE(p[0], 0.6);
    EXPECT_GE(p[1] - r[0], 0.5 - 0.001);
    const json stopped = lines.back();
    EXPECT_EQ(stopped["width"], 1280);
    EXPECT_EQ(stopped["height"], 720);
    const double duration = stopped["duration"];
    EXPECT_GE(duration, r[1]);
    EXPECT_GE(duration + 0.0015, lastEventTime(lines)) << "events beyond the end of the movie";
    EXPECT_LT(duration, ran);

    const auto info = probeMovie(out_);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.codecs, (std::vector<std::string>{"h264", "aac"}));
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 720);
    EXPECT_NEAR(info.duration, duration, 0.1);
    EXPECT_EQ(filesInDir(), std::set<std::string>{"screen.mp4"}) << "part files remain";
}

TEST_F(RecorderTake, APauseAndAResumeMarkWhereThePointerIs) {
    ASSERT_EQ(runCommand("xdotool mousemove 320 180").status, 0);
    ChildProcess rec(takeArgs("30", "0", "0"));
    ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
    ASSERT_TRUE(rec.waitFor("ready"));
    sleepFor(0.3);
    rec.send("pause\n");  // commands are read once the input side is installed
    ASSERT_TRUE(rec.waitFor("p"));
    ASSERT_EQ(runCommand("xdotool mousemove 960 540").status, 0);  // moved while paused: no line
    sleepFor(0.2);
    rec.send("resume\n");
    ASSERT_TRUE(rec.waitFor("r"));
    ASSERT_TRUE(rec.waitFor("m", 15, 2));
    rec.send("stop\n");
    ASSERT_EQ(rec.wait(), 0) << rec.errorText();

    const auto lines = rec.lines();
    EXPECT_EQ(orderProblem(lines), "");
    std::vector<json> moves;
    for (const auto& l : lines)
        if (l["t"] == "m") moves.push_back(l);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["time"], timesOf(lines, "p").at(0));
    EXPECT_EQ(moves[0]["x"], 0.25);
    EXPECT_EQ(moves[0]["y"], 0.25);
    EXPECT_EQ(moves[1]["time"], timesOf(lines, "r").at(0));
    EXPECT_EQ(moves[1]["x"], 0.75);
    EXPECT_EQ(moves[1]["y"], 0.75);
    EXPECT_EQ(moves[1]["cursor"], "arrow");
}

TEST_F(RecorderTake, SoundLinesUpWithTheTakeClock) {
    const std::string speech = dir_ + "/speech.wav";
    ASSERT_EQ(runCommand("espeak-ng -w '" + speech + "' 'speech starts here' 2>/dev/null").status, 0);
    const double fileOnset = onset(decodeAudio(speech));
    ASSERT_GE(fileOnset, 0);
    // The same sound as raw samples: the player is started and connected first,
    // and the sound is played the moment its samples are handed over, so the
    // time it takes to start a process does not count.
    const std::string raw = runCommand("sox '" + speech + "' -t raw -e signed -b 16 -c 1 -r 22050 -").out;
    ASSERT_GT(raw.size(), 1000u);
    ASSERT_LT(raw.size(), 65536u);  // fits in the pipe at once

    struct Case {
        const char* name;
        std::string mic, sys;
        std::vector<std::string> device;
    };
    const Case cases[] = {
        {"system audio", "0", "1", {}},
        {"microphone", "1", "0", {"-d", "micfeed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out_);
        ChildProcess rec(takeArgs("30", c.mic, c.sys));
        const auto started = rec.waitFor("started");
        ASSERT_TRUE(started) << rec.errorText();
        const double t0 = (*started)["t0"];
        std::vector<std::string> playerArgs{"paplay", "--raw", "--format=s16le", "--rate=22050", "--channels=1"};
        playerArgs.insert(playerArgs.end(), c.device.begin(), c.device.end());
        ChildProcess player(playerArgs);
        sleepFor(0.5);
        const double played = hostNow();
        player.send(raw);
        player.closeInput();
        ASSERT_EQ(player.wait(10), 0) << player.errorText();
        sleepFor(0.2);
        rec.closeInput();
        ASSERT_EQ(rec.wait(), 0) << rec.errorText();

        // Where the lines say the speech was played, against where the movie has it.
        const double expected = played - t0 + fileOnset;
        const double inMovie = onset(decodeAudio(out_));
        // Never before it was played; how late the sound server hands it on
        // depends on how busy the machine is, so that side is only a wide bound.
        EXPECT_GE(inMovie, expected - 0.04);
        EXPECT_LE(inMovie, expected + 0.3);
    }
}

TEST_F(RecorderTake, DrawsThePointerOnlyWhenAsked) {
    // Wherever the server keeps the pointer (the middle of a fresh server).
    const auto where = runCommand("xdotool getmouselocation");
    int px = -1, py = -1;
    ASSERT_EQ(std::sscanf(where.out.c_str(), "x:%d y:%d", &px, &py), 2) << where.out;
    ASSERT_TRUE(px >= 12 && py >= 12 && px < 1280 - 24 && py < 720 - 24) << where.out;
    // The first frame of a short take, as grey bytes.
    auto firstFrame = [&](const std::string& showsCursor) {
        fs::remove(out_);
        ChildProcess rec({recorderPath(), out_, "0", "30", showsCursor, "0", "0", "0", "1280", "720", "0"});
        EXPECT_TRUE(rec.waitFor("started")) << rec.errorText();
        sleepFor(0.3);
        rec.closeInput();
        EXPECT_EQ(rec.wait(), 0);
        return runCommand("ffmpeg -v error -i '" + out_ + "' -frames:v 1 -f rawvideo -pix_fmt gray -").out;
    };
    const std::string plain = firstFrame("0");
    const std::string withPointer = firstFrame("1");
    ASSERT_EQ(plain.size(), size_t(1280 * 720));
    ASSERT_EQ(withPointer.size(), plain.size());
    auto difference = [&](int x0, int y0) {
        long sum = 0;
        for (int y = y0; y < y0 + 24; ++y)
            for (int x = x0; x < x0 + 24; ++x)
                sum += std::abs(int(uint8_t(plain[size_t(y * 1280 + x)])) -
                                int(uint8_t(withPointer[size_t(y * 1280 + x)])));
        return sum;
    };
    EXPECT_GT(difference(px - 12, py - 12), 24 * 24 * 4) << "no pointer where it is";
    EXPECT_LT(difference((px + 400) % 1200, (py + 200) % 680), 24 * 24) << "the picture differs away from the pointer";
}

TEST_F(RecorderTake, EndOfInputAndCtrlCFinishTheMovie) {
    for (const bool ctrlC : {false, true}) {
        SCOPED_TRACE(ctrlC ? "SIGINT" : "end of input");
        fs::remove(out_);
        ChildProcess rec(takeArgs("30", "0", "0"));
        ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
        sleepFor(0.8);
        if (ctrlC) rec.signal(SIGINT);
        else rec.closeInput();
        ASSERT_EQ(rec.wait(), 0) << rec.errorText();
        const auto lines = rec.lines();
        EXPECT_EQ(orderProblem(lines), "");
        const auto info = probeMovie(out_);
        EXPECT_EQ(info.codecs, std::vector<std::string>{"h264"});  // system audio off
        EXPECT_NEAR(info.duration, double(lines.back()["duration"]), 0.1);
    }
}

TEST_F(RecorderTake, KilledTakeLeavesAPlayableMovie) {
    ChildProcess rec(takeArgs());
    ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
    // Each second is written out once the encoder has passed the next key
    // frame; the program is killed once two are on disk, however long that took.
    double written = 0;
    for (int i = 0; i < 300 && written < 2; ++i) {
        sleepFor(0.1);
        written = probeMovie(out_).duration;
    }
    ASSERT_GE(written, 2) << "two seconds of the take were never written";
    rec.signal(SIGKILL);
    rec.wait();
    const auto info = probeMovie(out_);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.codecs, (std::vector<std::string>{"h264", "aac"}));
    EXPECT_GE(info.duration, written);
    EXPECT_EQ(runCommand("ffmpeg -v error -i '" + out_ + "' -f null - 2>&1").out, "");
}

TEST_F(RecorderTake, APartThatCannotBeJoinedIsLeftOutWithAWarningAndKept) {
    struct Case {
        const char* name;
        std::string replace;  // shell command that replaces the part file $P
    };
    const Case cases[] = {
        {"corrupt", "head -c 5000 /dev/urandom > \"$P\""},
        // A readable movie encoded differently (another size, no sound).
        {"other encoding",
         "ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=30 -t 0.5 -c:v libx264 "
         "-pix_fmt yuv420p -f mp4 \"$P\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& name : filesInDir()) fs::remove(dir_ + "/" + name);
        ChildProcess rec(takeArgs());
        ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
        sleepFor(0.6);
        rec.send("pause\n");
        ASSERT_TRUE(rec.waitFor("p"));
        rec.send("resume\n");
        ASSERT_TRUE(rec.waitFor("r"));
        sleepFor(0.6);
        rec.send("pause\n");
        const std::string part = out_ + ".part1.mp4";
        // The part is closed once the recorder holds it open no more, however long that takes.
        for (int i = 0; i < 600 && !(fs::exists(part) && !holdsOpen(rec.pid(), part)); ++i) sleepFor(0.05);
        ASSERT_TRUE(fs::exists(part));
        ASSERT_FALSE(holdsOpen(rec.pid(), part)) << "the paused part was never closed";
        ASSERT_EQ(runCommand("P='" + part + "'; " + c.replace).status, 0);
        rec.send("stop\n");
        ASSERT_EQ(rec.wait(), 0) << rec.errorText();

        const auto lines = rec.lines();
        EXPECT_EQ(orderProblem(lines), "");
        bool warned = false;
        for (const auto& l : lines) warned |= l["t"] == "warn" && l["msg"].get<std::string>().starts_with("join: ");
        EXPECT_TRUE(warned);
        EXPECT_TRUE(fs::exists(part)) << "a part that could not be joined is deleted";
        const auto info = probeMovie(out_);
        ASSERT_TRUE(info.ok);
        EXPECT_EQ(info.width, 1280);
        EXPECT_NEAR(info.duration, double(lines.back()["duration"]), 0.1);
        // The movie is the part before the first pause: it ends at the resume's take time.
        const auto r = timesOf(lines, "r");
        ASSERT_EQ(r.size(), 1u);
        EXPECT_NEAR(double(lines.back()["duration"]), r[0], 0.0015);
    }
}

TEST_F(RecorderTake, AFailedJoinKeepsEveryPart) {
    // The joined movie cannot be written where it goes before it replaces the output.
    fs::create_directories(out_ + ".joining.mp4");
    ChildProcess rec(takeArgs());
    ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
    sleepFor(0.6);
    rec.send("pause\n");
    ASSERT_TRUE(rec.waitFor("p"));
    rec.send("resume\n");
    ASSERT_TRUE(rec.waitFor("r"));
    sleepFor(0.5);
    rec.send("stop\n");
    ASSERT_EQ(rec.wait(), 0) << rec.errorText();

    const auto lines = rec.lines();
    EXPECT_EQ(orderProblem(lines), "");
    const json& warn = lines[lines.size() - 2];
    EXPECT_EQ(warn["t"], "warn");
    EXPECT_TRUE(warn["msg"].get<std::string>().starts_with("Couldn't join the paused parts (")) << warn.dump();
    EXPECT_TRUE(
        warn["msg"].get<std::string>().ends_with("). Kept the part before the first pause; the rest is beside it."));
    // The output is the first part, which ends at the resume's take time; the
    // second stays beside it, as long as the test waited at least.
    const auto r = timesOf(lines, "r");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NEAR(double(lines.back()["duration"]), r[0], 0.0015);
    EXPECT_NEAR(double(lines.back()["duration"]), probeMovie(out_).duration, 0.1);
    EXPECT_GE(probeMovie(out_ + ".part1.mp4").duration, 0.5);
}

TEST_F(RecorderTake, AResumeThatCannotStartLeavesTheTakePaused) {
    // A folder where the next part file would go: that part cannot be written.
    fs::create_directories(out_ + ".part1.mp4");
    ChildProcess rec(takeArgs());
    ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
    sleepFor(0.6);
    rec.send("pause\n");
    ASSERT_TRUE(rec.waitFor("p"));
    sleepFor(0.4);
    rec.send("resume\n");
    const auto warn = rec.waitFor("warn", 5);
    ASSERT_TRUE(warn);
    EXPECT_TRUE((*warn)["msg"].get<std::string>().starts_with("resume: "));
    rec.send("zoom\n");  // still paused: no zoom mark
    sleepFor(0.3);
    rec.send("stop\n");
    ASSERT_EQ(rec.wait(), 0) << rec.errorText();
    const auto lines = rec.lines();
    EXPECT_EQ(orderProblem(lines), "");
    for (const auto& l : lines) EXPECT_NE(l["t"], "z");
    // The movie ends at the pause: nothing after it was recorded.
    const auto p = timesOf(lines, "p");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_GE(double(lines.back()["duration"]), p[0]);
    EXPECT_LT(double(lines.back()["duration"]), p[0] + 0.5);
    EXPECT_NEAR(probeMovie(out_).duration, double(lines.back()["duration"]), 0.1);
}

TEST_F(RecorderTake, StartFailuresAndUsage) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool unsetDisplay;
        int status;
        const char* errorPrefix;  // nullptr: nothing on standard output
    };
    const std::string unwritable = dir_ + "/no-such-folder/screen.mp4";
    const Case cases[] = {
        {"no X display", takeArgs(), true, 1, "no displays"},
        {"unwritable output",
         {recorderPath(), unwritable, "0", "30", "0", "0", "0", "0", "1280", "720"},
         false,
         1,
         "addRecordingOutput: "},
        {"fps 0", {recorderPath(), out_, "0", "0", "0", "0", "0", "0", "1280", "720"}, false, 2, nullptr},
        {"zero display width", {recorderPath(), out_, "0", "30", "0", "0", "0", "0", "0", "720"}, false, 2, nullptr},
        {"eight arguments", {recorderPath(), out_, "0", "30", "0", "0", "0", "0", "1280"}, false, 2, nullptr},
        {"no arguments", {recorderPath()}, false, 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess rec(c.args, {}, c.unsetDisplay);
        EXPECT_EQ(rec.wait(), c.status);
        const auto raw = rec.rawLines();
        if (c.errorPrefix) {
            ASSERT_EQ(raw.size(), 1u);
            const auto j = json::parse(raw[0]);
            EXPECT_EQ(j["t"], "error");
            EXPECT_TRUE(j["msg"].get<std::string>().starts_with(c.errorPrefix)) << raw[0];
        } else {
            EXPECT_TRUE(raw.empty());
            EXPECT_EQ(rec.errorText(),
                      "usage: vantrel-recorder outPath displayID fps showsCursor mic dispX dispY dispW dispH\n");
        }
    }
    EXPECT_FALSE(fs::exists(out_));
}

TEST_F(RecorderTake, ADisplayThatRefusesAccessIsAMissingPermission) {
    // A second server that admits only holders of its cookie.
    const std::string auth = dir_ + "/xauth";
    std::string display;
    pid_t server = -1;
    for (int n = 250 + int(getpid() % 50); n < 320 && display.empty(); ++n) {
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            continue;
        ASSERT_EQ(runCommand("xauth -f '" + auth + "' add :" + std::to_string(n) +
                             " . 0123456789abcdef0123456789abcdef 2>/dev/null")
                      .status,
                  0);
        server = fork();
        if (server == 0) {
            execlp("Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-auth", auth.c_str(), "-screen", "0",
                   "640x480x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int k = 0; k < 60 && display.empty(); ++k) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) display = ":" + std::to_string(n);
            else sleepFor(0.05);
        }
    }
    ASSERT_FALSE(display.empty());
    sleepFor(0.1);

    const double start = hostNow();
    ChildProcess rec(takeArgs(), {{"DISPLAY", display}, {"XAUTHORITY", dir_ + "/no-cookie"}});
    const int status = rec.wait();
    const double took = hostNow() - start;
    endProcess(server);

    EXPECT_EQ(status, 3);
    EXPECT_GE(took, 1.4);  // the line comes first, the exit 1.5 s later
    EXPECT_EQ(rec.rawLines(), std::vector<std::string>{R"({"t":"error","msg":"NEEDS_SCREEN_PERMISSION"})"});
}

TEST_F(RecorderTake, WithoutASoundServerTheTakeGoesOnWithoutSoundAndSaysWhatIsMissing) {
    struct Case {
        const char* mic;
        const char* sys;
        const char* missing;
    };
    const Case cases[] = {
        {"1", "1", "the microphone and system audio"},
        {"0", "1", "system audio"},
        {"1", "0", "the microphone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        fs::remove(out_);
        ChildProcess rec(takeArgs("30", c.mic, c.sys), {{"PULSE_SERVER", "unix:" + dir_ + "/no-server"}});
        ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
        rec.closeInput();
        ASSERT_EQ(rec.wait(), 0) << rec.errorText();
        const auto lines = rec.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0]["t"], "warn");  // the sound warning comes before "ready"
        const std::string msg = lines[0]["msg"];
        EXPECT_TRUE(msg.starts_with("no sound server answered (")) << msg;
        EXPECT_TRUE(msg.ends_with(std::string(") — recording without ") + c.missing)) << msg;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const json& l) { return l["t"] == "warn"; }), 1);
        EXPECT_EQ(orderProblem(lines), "");
        EXPECT_EQ(probeMovie(out_).codecs, std::vector<std::string>{"h264"});
    }
}

TEST_F(RecorderTake, ProbeAnswersWithOneLine) {
    ChildProcess probe({recorderPath(), "--probe", "ignored", "args"});
    EXPECT_EQ(probe.wait(), 0);
    const auto raw = probe.rawLines();
    ASSERT_EQ(raw.size(), 1u);
    const auto j = json::parse(raw[0]);
    EXPECT_EQ(raw[0].substr(0, 22), R"({"t":"probe","screenPr)");
    EXPECT_EQ(j["screenPreflight"], true);
    EXPECT_EQ(j["shareable"], true);
    EXPECT_EQ(j["displays"], 1);
    EXPECT_EQ(j["shareableError"], "");
    EXPECT_EQ(j["mic"], "authorized");
    EXPECT_EQ(j["accessibility"], true);

    ChildProcess without({recorderPath(), "--probe"}, {}, true);
    EXPECT_EQ(without.wait(), 0);
    const auto j2 = json::parse(without.rawLines().at(0));
    EXPECT_EQ(j2["shareable"], false);
    EXPECT_EQ(j2["displays"], 0);
    EXPECT_NE(j2["shareableError"], "");
}
