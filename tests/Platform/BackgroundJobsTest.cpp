// Jobs beside the application never outlive it: its teardown asks each one
// still running to stop and waits for it, while the application is still
// whole enough to be posted to; without an application no job starts.
#include "Platform/Base/Quitting.h"
#include "Platform/Core/BackgroundJobs.h"
#include "Platform/Core/MainThread.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace vantrel;
using namespace std::chrono_literals;

namespace {

std::unique_ptr<QCoreApplication> makeApplication() {
    static int argc = 1;
    static char arg0[] = "platform-tests";
    static char* argv[] = {arg0, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

TEST(BackgroundJobs, TheApplicationStopsAndWaitsForEveryJobBeforeItGoes) {
    auto app = makeApplication();
    std::atomic<int> asked{0};
    std::atomic<bool> sawStop{false}, ended{false};
    ASSERT_TRUE(BackgroundJobs::start([&](const BackgroundJobs::Stopped& stopped) {
        while (!stopped()) {
            runOnMainThread([] {});
            ++asked;
            std::this_thread::sleep_for(10ms);
        }
        sawStop = true;
        // A job slow to end is waited for all the same, and its last answer
        // goes to an application that is still there.
        std::this_thread::sleep_for(200ms);
        runOnMainThread([] {});
        ended = true;
    }));
    while (asked < 3) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(BackgroundJobs::running(), 1);

    app.reset();
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(ended);
    EXPECT_EQ(BackgroundJobs::running(), 0);

    // Without an application nothing would hear a job's answer: none starts.
    bool ran = false;
    EXPECT_FALSE(BackgroundJobs::start([&](const BackgroundJobs::Stopped&) { ran = true; }));
    EXPECT_FALSE(ran);

    // A new application runs jobs again, unstopped.
    app = makeApplication();
    std::atomic<bool> started{false}, stoppedAtOnce{true};
    ASSERT_TRUE(BackgroundJobs::start([&](const BackgroundJobs::Stopped& stopped) {
        stoppedAtOnce = stopped();
        started = true;
    }));
    while (!started) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(stoppedAtOnce);
    app.reset();
}

TEST(BackgroundJobs, AQuitStopsEveryJobAtOnceAndTheWaitForThemHasABound) {
    auto app = makeApplication();
    // One job ends as soon as it is told; another is inside a step it cannot
    // cut short and ends only when that step does.
    std::atomic<bool> release{false}, quickSawStop{false};
    std::atomic<int> started{0};
    ASSERT_TRUE(BackgroundJobs::start([&](const BackgroundJobs::Stopped& stopped) {
        ++started;
        while (!stopped()) std::this_thread::sleep_for(5ms);
        quickSawStop = true;
    }));
    ASSERT_TRUE(BackgroundJobs::start([&](const BackgroundJobs::Stopped&) {
        ++started;
        while (!release) std::this_thread::sleep_for(5ms);
    }));
    while (started < 2) std::this_thread::sleep_for(5ms);

    // The quit reaches the jobs without the application's teardown.
    Quitting::request();
    bool ran = false;
    EXPECT_FALSE(BackgroundJobs::start([&](const BackgroundJobs::Stopped&) { ran = true; }))
        << "a job started during the quit";
    EXPECT_FALSE(BackgroundJobs::stopAll(100ms)) << "the wait did not see the job that still runs";
    EXPECT_TRUE(quickSawStop);
    EXPECT_EQ(BackgroundJobs::running(), 1);

    release = true;
    EXPECT_TRUE(BackgroundJobs::stopAll(10s));
    EXPECT_EQ(BackgroundJobs::running(), 0);
    EXPECT_FALSE(ran);
    Quitting::resetForTests();
    app.reset();
}

}  // namespace
