// The capture-program client against a scripted stand-in for the program: its
// command line and environment, the commands it writes, and how the end of the
// process is reported.
#include "RecordingTestSupport.h"

#include "Platform/Base/VantrelError.h"
#include "Recorder/RecorderProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;
namespace E = RecorderEvents;

namespace {

// Whole and fractional values are mixed on purpose: the first test expects 1440 to reach the
// command line as "1440.0", 0 as "0.0" and 1920.5 unchanged.
DisplayInfo display() {
    DisplayInfo d;
    d.displayID = 4242;
    d.x = 1440;
    d.y = 0;
    d.width = 1920.5;
    d.height = 1080;
    return d;
}

struct Client {
    RecorderProcess process;
    std::vector<RecorderEvent> events;
    Client() {
        // The callback keeps this object's address, so a Client has to stay where it was
        // constructed while its process can still report.
        process.onEvent = [this](const RecorderEvent& e) { events.push_back(e); };
    }
    // With these flags the program sees "0" and "1" as its fourth and fifth arguments, then the
    // four numbers of the display, and the last flag as the tenth, "0".
    void start() { process.start("/tmp/out/screen.mp4", display(), 60, false, true, false); }
    // Looks at the last event alone, so an event after Stopped or Failed would make it false
    // again; the empty check has to come before back().
    bool ended() const {
        return !events.empty() &&
               (std::holds_alternative<E::Failed>(events.back()) || std::holds_alternative<E::Stopped>(events.back()));
    }
};

TEST(RecorderProcess, PassesTenArgumentsAndTheTwoVariablesAndWritesCommands) {
    FakeCaptureProgram fake;
    fake.script("out {\"t\":\"ready\"}\nout {\"t\":\"started\",\"t0\":5.000001}\nserve 1.5\n");
    Client run;
    run.start();
    ASSERT_TRUE(pumpUntil([&] { return !run.events.empty(); }));
    // The script prints "ready" first, yet the first event is Started: "ready" produces no event
    // of its own.
    EXPECT_EQ(run.events[0], RecorderEvent(E::Started{5.000001}));
    run.process.markZoom();
    run.process.setPaused(true);
    run.process.setPaused(false);
    run.process.stop();
    ASSERT_TRUE(pumpUntil([&] { return run.ended(); }));
    EXPECT_TRUE(std::holds_alternative<E::Stopped>(run.events.back()));
    // The duration is the argument of the script's "serve" step, sent once that step has read
    // "stop".
    EXPECT_EQ(std::get<E::Stopped>(run.events.back()).result.duration, 1.5);

    const std::vector<std::string> expected = {"arg /tmp/out/screen.mp4",
                                               "arg 4242",
                                               "arg 60",
                                               "arg 0",
                                               "arg 1",
                                               "arg 1440.0",
                                               "arg 0.0",
                                               "arg 1920.5",
                                               "arg 1080.0",
                                               "arg 0",
                                               "env VANTREL_NO_MENUBAR=1",
                                               "env VANTREL_EXCLUDE_PID=" + std::to_string(::getpid()),
                                               "cmd zoom",
                                               "cmd pause",
                                               "cmd resume",
                                               "cmd stop"};
    // The whole log is compared, so an extra, missing or reordered entry fails too. It is complete
    // by now, since the fake flushes each log line before it answers the command.
    EXPECT_EQ(fake.log(), expected);
    // After the end, commands go nowhere.
    ASSERT_TRUE(pumpUntil([&] { return !run.process.isRunning(); }));
    run.process.stop();
    run.process.markZoom();
    // Still the four from before the end: zoom, pause, resume and stop.
    EXPECT_EQ(fake.commands().size(), 4u);
}

TEST(RecorderProcess, AStopThatCannotBeWrittenInterruptsTheProgram) {
    // The program no longer reads its commands: "stop" cannot reach it, and
    // the interrupt ends the take as "stop" would have.
    FakeCaptureProgram fake;
    fake.script("out {\"t\":\"started\",\"t0\":1}\nclosein\nout {\"t\":\"warn\",\"msg\":\"deaf\"}\ninterrupted 2.5\n");
    Client run;
    run.start();
    // The warning is the second event and is printed after the input is closed; stopping earlier
    // could still write "stop" into an open pipe.
    ASSERT_TRUE(pumpUntil([&] { return run.events.size() == 2; })) << "the program did not close its input";
    run.process.stop();
    ASSERT_TRUE(pumpUntil([&] { return run.ended(); }, 10));
    ASSERT_TRUE(std::holds_alternative<E::Stopped>(run.events.back()));
    EXPECT_EQ(std::get<E::Stopped>(run.events.back()).result.duration, 2.5);
    // The fake logs this once its wait for SIGINT returns, which shows that the interrupt ended
    // the take and not a command.
    EXPECT_THAT(fake.log(), ::testing::Contains("signal " + std::to_string(SIGINT)));
}

TEST(RecorderProcess, StoppedThenExitIsNeverReportedAsAFailure) {
    // The line and the exit come together; the exit must not overtake the line.
    FakeCaptureProgram fake;
    fake.script(
        "out {\"t\":\"started\",\"t0\":1}\n"
        "out {\"t\":\"stopping\"}\n"
        "out {\"t\":\"stopped\",\"duration\":2,\"width\":8,\"height\":6,\"moves\":0,\"clicks\":0,\"keys\":0}\n"
        "exit 0\n");
    // The order of line and exit depends on timing, so one good run proves little; each round
    // starts a new process on the same script.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        Client run;
        run.start();
        // Waits for both, as either the exit or the last line may be noticed first.
        ASSERT_TRUE(pumpUntil([&] { return !run.process.isRunning() && run.ended(); }));
        // Leaves time for a late Failed to arrive, which would be a fourth event after started,
        // stopping and stopped.
        pumpFor(0.02);
        ASSERT_EQ(run.events.size(), 3u);
        EXPECT_TRUE(std::holds_alternative<E::Stopped>(run.events[2]));
        EXPECT_TRUE(run.process.isFinished());
    }
}

TEST(RecorderProcess, AnEndWithoutStoppedReportsTheLastErrorOrTheExitStatus) {
    // In turn: the later of two errors wins, with its JSON escapes decoded; without an error the
    // exit status is named; a death by signal 9 reads as code 9; and even status 0 is a failure
    // when no complete "stopped" line came.
    struct Case {
        const char* script;
        std::string message;
    } cases[] = {
        {"out {\"t\":\"error\",\"msg\":\"first\"}\nout {\"t\":\"error\",\"msg\":\"startCapture: \\\"x\\\"\"}\nexit 1\n",
         "startCapture: \"x\""},
        {"out {\"t\":\"ready\"}\nexit 3\n", "recorder exited with code 3"},
        {"out {\"t\":\"started\",\"t0\":1}\nsignal 9\n", "recorder exited with code 9"},
        {"raw {\"t\":\"stopped\",\"duration\":2\nexit 0\n", "recorder exited with code 0"},  // no line feed: no line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FakeCaptureProgram fake;
        fake.script(c.script);
        Client run;
        run.start();
        ASSERT_TRUE(pumpUntil([&] { return run.ended(); }));
        EXPECT_EQ(run.events.back(), RecorderEvent(E::Failed{c.message}));
    }
}

TEST(RecorderProcess, TerminateEndsTheProgramAndItsEndIsStillReported) {
    FakeCaptureProgram fake;
    // The fake would leave "wait" with status 0 on "stop" or at the end of its input, so code 15
    // below, SIGTERM's number, shows that the signal ended it.
    fake.script("out {\"t\":\"ready\"}\nwait stop\nexit 0\n");
    Client run;
    run.start();
    ASSERT_TRUE(pumpUntil([&] { return fake.started(); }));
    run.process.terminate();
    ASSERT_TRUE(pumpUntil([&] { return run.ended(); }));
    EXPECT_EQ(run.events.back(), RecorderEvent(E::Failed{"recorder exited with code 15"}));
}

TEST(RecorderProcess, AMissingProgramIsErrorOneAndNothingStarts) {
    TempDir dir;
    const std::string plain = dir.file("not-a-program");
    std::ofstream(plain) << "#!/bin/sh\n";
    std::filesystem::permissions(plain, std::filesystem::perms(0644));
    // Three ways to be unusable: no such file, a file without execute permission, and a directory,
    // whose execute bits would satisfy a plain permission test.
    for (const std::string& path : {std::string("/nonexistent/vantrel-recorder"), plain, dir.path().string()}) {
        SCOPED_TRACE(path);
        ::setenv("VANTREL_RECORDER", path.c_str(), 1);
        RecorderProcess p;
        try {
            p.start("/tmp/x.mp4", display(), 30, false, false, false);
            // Reached when start() did not throw; it records the failure without throwing, so the
            // loop goes on to the next path.
            ADD_FAILURE() << "started";
        } catch (const VantrelError& e) {
            EXPECT_EQ(e.code(), 1);
            EXPECT_STREQ(e.what(), RecorderProcess::missingProgramMessage);
        }
        EXPECT_FALSE(p.isRunning());
    }
    // An empty variable counts as unset: the program beside this executable.
    ::setenv("VANTREL_RECORDER", "", 1);
    EXPECT_EQ(RecorderProcess::binaryURL().filename(), "vantrel-recorder");
    // The link names the running test executable, so the expected folder holds wherever the build
    // puts it. The two checks compare paths and need no program to exist there.
    EXPECT_EQ(RecorderProcess::binaryURL().parent_path(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path());
    ::unsetenv("VANTREL_RECORDER");
}

}  // namespace
