// The capture program's take times on a machine whose every core is busy. This
// suite loads the whole machine, so it runs alone.
#include "CaptureEnvironment.h"
#include "TakeLines.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sched.h>
#include <sys/resource.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vantrel::test;
using nlohmann::json;

namespace {

/// A busy loop on every core this process may run on, until destroyed.
class BusyCores {
public:
    BusyCores() {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
        for (int i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spins = 0;
                for (;;) spins = spins + 1;
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (const pid_t pid : pids_) kill(pid, SIGKILL);
        for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::vector<pid_t> pids_;
};

// Gives every thread of process `pid` the nice value `nice`; false when one
// cannot be changed (raising the priority again needs root).
bool setNice(pid_t pid, int nice) {
    std::error_code ec;
    bool ok = true;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        ok &= setpriority(PRIO_PROCESS, id_t(std::stoi(task.path().filename().string())), nice) == 0;
    return ok && !ec;
}

constexpr int kWidth = 1280, kHeight = 720;

// How far the 16x16 square right of and below (x, y) differs between two grey frames.
long difference(const std::string& a, const std::string& b, int x, int y) {
    long sum = 0;
    for (int row = y; row < y + 16; ++row)
        for (int col = x; col < x + 16; ++col) {
            const size_t i = size_t(row) * kWidth + size_t(col);
            sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
        }
    return sum;
}

}  // namespace

TEST(RecorderUnderLoad, ResumesNeverComeBeforeTheirPausesAndTheMovieKeepsToTheLines) {
    CaptureEnvironment& env = CaptureEnvironment::get();
    ASSERT_FALSE(env.display().empty()) << "no private X server";
    const std::string out = env.dir() + "/loaded.mp4";
    const int fps = 10;  // one frame (the tolerance below) is more than a busy machine delays a grab
    constexpr size_t kPauses = 5;
    ASSERT_EQ(runCommand("xdotool mousemove 100 100").status, 0);
    ChildProcess rec({recorderPath(), out, "0", std::to_string(fps), "1", "0", "0", "0", std::to_string(kWidth),
                      std::to_string(kHeight), "0"});
    ASSERT_TRUE(rec.waitFor("started")) << rec.errorText();
    ASSERT_TRUE(rec.waitFor("ready"));
    {
        // The program runs with less weight than the busy loops, as on a
        // machine where more runs than it has cores.
        BusyCores load;
        ASSERT_TRUE(setNice(rec.pid(), 10));
        for (size_t i = 1; i <= kPauses; ++i) {
            sleepFor(0.35);
            rec.send("pause\n");
            ASSERT_TRUE(rec.waitFor("p", 30, i));
            rec.send("resume\n");
            ASSERT_TRUE(rec.waitFor("r", 30, i));
        }
    }
    const bool restored = setNice(rec.pid(), 0);
    // A pointer move at a moment the lines tell.
    sleepFor(0.5);
    ASSERT_EQ(runCommand("xdotool mousemove 900 500").status, 0);
    std::optional<json> moved;
    for (int i = 0; i < 500 && !moved; ++i) {
        sleepFor(0.02);
        for (const auto& l : rec.lines())
            if (l["t"] == "m" && std::abs(double(l["x"]) - 900.0 / kWidth) < 1e-4) moved = l;
    }
    sleepFor(0.5);
    rec.send("stop\n");
    ASSERT_EQ(rec.wait(), 0) << rec.errorText();

    const auto lines = rec.lines();
    EXPECT_EQ(orderProblem(lines), "");
    const auto p = timesOf(lines, "p"), r = timesOf(lines, "r");
    ASSERT_EQ(p.size(), kPauses);
    ASSERT_EQ(r.size(), kPauses);
    for (size_t i = 0; i < kPauses; ++i) EXPECT_GE(r[i], p[i]) << "the resume's take time is before its pause's";
    const double duration = lines.back()["duration"];
    EXPECT_GE(duration + 0.0015, lastEventTime(lines)) << "events beyond the end of the movie";

    // The frame where the pointer first shows at its new place is the one of
    // the move's take time, within one frame.
    ASSERT_TRUE(moved) << "no line for the pointer's move";
    if (!restored)
        GTEST_SKIP() << "the program's priority could not be restored (that needs root): "
                        "its frames may come late, so they are not compared";
    const double movedAt = (*moved)["time"];
    const auto raw = runCommand("ffmpeg -v error -i '" + out + "' -f rawvideo -pix_fmt gray -");
    const size_t frameSize = size_t(kWidth) * kHeight;
    const size_t frames = raw.out.size() / frameSize;
    ASSERT_GT(frames, size_t(movedAt * fps) + 1);
    const std::string first = raw.out.substr(0, frameSize);
    int shownAt = -1;
    for (size_t k = 0; k < frames && shownAt < 0; ++k)
        if (difference(raw.out.substr(k * frameSize, frameSize), first, 892, 492) > 16 * 16 * 8) shownAt = int(k);
    ASSERT_GE(shownAt, 0) << "the pointer never shows at its new place";
    EXPECT_NEAR(double(shownAt) / fps, movedAt, 1.0 / fps + 0.002);
    fs::remove(out);
}
