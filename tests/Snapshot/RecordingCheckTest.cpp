// The live take against the scripted stand-in for the capture program: which
// start failures are skipped and which count, and that no capture program
// outlives the step or the run.
#include "SnapshotTestSupport.h"

#include "Platform/Core/DesktopSession.h"
#include "Recording/RecorderStore.h"
#include "Snapshot/RecordingCheck.h"
#include "Snapshot/SnapshotHarness.h"

#include <QtCore/QProcess>
#include <QtCore/QThread>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

using namespace vantrel;
using namespace vantrel::test;
namespace H = vantrel::SnapshotHarness;

namespace {

// The stand-in, its script and the file its process id goes to.
class FakeProgram {
public:
    // The script's temporary stream closes with its statement, so the text is on disk before any
    // program can read it. Programs inherit the variables when they start, so this object must
    // exist before the run that is to use it.
    explicit FakeProgram(const std::string& script) {
        std::ofstream(dir_.file("script")) << script;
        ::setenv("VANTREL_RECORDER", VANTREL_FAKE_RECORDER, 1);
        ::setenv("VANTREL_FAKE_SCRIPT", dir_.file("script").c_str(), 1);
        ::setenv("VANTREL_FAKE_PID", dir_.file("pid").c_str(), 1);
    }
    // The variables go before dir_ does, since members are destroyed after this body; they don't
    // outlive the folder they point into.
    ~FakeProgram() {
        for (const char* name : {"VANTREL_RECORDER", "VANTREL_FAKE_SCRIPT", "VANTREL_FAKE_PID"}) ::unsetenv(name);
    }
    // Gives 0 while the file is missing or empty, which the tests read as no program started yet.
    pid_t pid() const {
        std::ifstream in(dir_.file("pid"));
        long long p = 0;
        in >> p;
        return pid_t(p);
    }

private:
    TempDir dir_;
};

// Still there and not yet ended (a zombie has ended).
bool alive(pid_t pid) {
    // The line reads like "812 (name) S 1 ...", and the name may itself hold spaces or brackets.
    // The last closing bracket therefore marks its end, with the state letter two characters on. A
    // process that is gone has no such file, so the text stays empty and the answer is false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

constexpr const char* kStarted = "out {\"t\":\"started\",\"t0\":1}\n";

// The recorder store is shared by the whole process, so each test starts by setting the options to
// known values. The first test relies on them to see that a run puts back what it changed.
class RecordingCheck : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display to list";
        RecorderStore::shared().setCountdown(true);
        RecorderStore::shared().setFps(30);
    }
};

}  // namespace

TEST_F(RecordingCheck, OnlyAMachineThatCannotRecordIsSkipped) {
    struct Row {
        const char* script;
        bool counted;
        const char* reason;
    };
    // Exit status 3 alone is passed over; status 1 and a crash count as failures. For the crash,
    // the signal's number, 11, is what shows up as the exit status.
    const Row rows[] = {
        {"exit 3\n", false, "The capture program stopped unexpectedly (exit status 3)."},
        {"exit 1\n", true, "The capture program stopped unexpectedly (exit status 1)."},
        {"out garbage\nsignal 11\n", true, "The capture program stopped unexpectedly (exit status 11)."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        FakeProgram fake(row.script);
        const int64_t before = H::failures();
        LogCapture log;
        H::runRecording(H::RecordingLimits{});
        const std::string text = log.finish();
        // The reason appears twice, once in brackets and once inside the failed phase. Skipped and
        // counted rows share this text and differ only in the prefix put before it.
        const std::string line = std::string("capture didn't start here (") + row.reason +
                                 "); phases [\"waitingForStart\", \"failed(" + row.reason + ")\"]";
        EXPECT_NE(text.find((row.counted ? "[snapshots] FAIL recording: " : "[snapshots] recording: SKIP — ") + line),
                  std::string::npos)
            << text;
        EXPECT_EQ(H::failures(), before + (row.counted ? 1 : 0));
        // The failed phase must not linger, or the next row would start from it instead of from
        // idle.
        EXPECT_TRUE(RecorderStore::shared().phase().is(RecorderStore::Phase::Kind::idle));
        // The recording options are the user's again.
        EXPECT_TRUE(RecorderStore::shared().options().countdown);
        EXPECT_EQ(RecorderStore::shared().options().fps, 30);
    }
}

TEST_F(RecordingCheck, AWaylandSessionIsSkippedWithTheSessionsReason) {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    // Copied into a string because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::optional<std::string> oldType = type ? std::optional<std::string>(type) : std::nullopt;
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    // A capture program that would fail if it were started.
    FakeProgram fake("exit 1\n");
    // Asked for while the variable says wayland, so that it describes the same session as the run
    // below.
    const std::string reason = DesktopSession::current().waylandText().toStdString();
    ASSERT_FALSE(reason.empty());
    const int64_t before = H::failures();
    LogCapture log;
    H::runRecording(H::RecordingLimits{});
    const std::string text = log.finish();
    // A variable that was unset before is removed again, because an empty value is not the same as
    // none.
    if (oldType) ::setenv("XDG_SESSION_TYPE", oldType->c_str(), 1);
    else ::unsetenv("XDG_SESSION_TYPE");
    EXPECT_NE(text.find("[snapshots] recording: SKIP — capture didn't start here (" + reason + ")"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("FAIL"), std::string::npos) << text;
    EXPECT_EQ(H::failures(), before);
    EXPECT_EQ(fake.pid(), 0) << "no capture program was started";
    EXPECT_TRUE(RecorderStore::shared().phase().is(RecorderStore::Phase::Kind::idle));
}

TEST_F(RecordingCheck, ACaptureProgramThatIgnoresStopIsGoneAfterTheStep) {
    // It starts, then answers nothing and shrugs off SIGTERM.
    FakeProgram fake(std::string(kStarted) + "ignore 15\nsleep 600000\n");
    const int64_t before = H::failures();
    LogCapture log;
    H::runRecording(H::RecordingLimits{10, 1, 1});
    const std::string text = log.finish();
    EXPECT_NE(text.find("FAIL recording started but never finished (recording)"), std::string::npos) << text;
    EXPECT_NE(text.find("FAIL pause never took effect"), std::string::npos) << text;
    // The exact number is left open; the two lines checked above already make it more than before.
    EXPECT_GT(H::failures(), before);
    // Needed before the next check: with pid 0 there would be no process entry to read, and alive
    // would answer false without proving anything.
    ASSERT_GT(fake.pid(), 0);
    EXPECT_FALSE(alive(fake.pid()));
    // The store hears of the program's end through the event loop.
    EXPECT_TRUE(H::waitUntil([] { return RecorderStore::shared().phase().is(RecorderStore::Phase::Kind::idle); }, 30));
}

TEST_F(RecordingCheck, NoCaptureProgramOutlivesAKilledRun) {
    TempDir config;
    FakeProgram fake(std::string(kStarted) + "serve 4\n");
    // The run gets a process of its own, since killing it inside this one would end the tests too.
    QProcess step;
    // Copied after the fake program has set its variables, so the child and the capture program it
    // starts both see them. The separate config folder keeps the child's settings apart from the
    // user's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config.path().string()));
    step.setProcessEnvironment(env);
    step.start(QStringLiteral(VANTREL_STEP_RUNNER));
    ASSERT_TRUE(step.waitForStarted());
    // Killed mid-take, after the capture program has started.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fake.pid() <= 0 && std::chrono::steady_clock::now() < deadline) step.waitForFinished(50);
    ASSERT_GT(fake.pid(), 0);
    // Lets the take go on for up to 1.5 s, returning sooner if the child ends by itself.
    step.waitForFinished(1500);
    // On Linux this is SIGKILL, so the child runs no destructor or other cleanup that could stop
    // the capture program for it.
    step.kill();
    step.waitForFinished();
    // Its input ends with the run, and so does it.
    const pid_t pid = fake.pid();
    // The capture program is a child of the killed run, not of this test, so there is nothing to
    // wait on and its state is polled for up to ten seconds.
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (alive(pid) && std::chrono::steady_clock::now() < gone) QThread::msleep(50);
    EXPECT_FALSE(alive(pid));
}
