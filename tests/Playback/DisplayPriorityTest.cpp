// The realtime priority of the preview's display thread: held only while the
// player plays, never inherited by threads started meanwhile, and never taken
// from a thread that had it before. Where this process may not raise a thread
// (no realtime limit, no privilege, no realtime service) every thread runs
// unchanged and the checks of a raised thread are skipped.
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Platform/Core/RealtimePriority.h"
#include "Platform/Core/Scheduler.h"
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <thread>

namespace vantrel::test {
namespace {

namespace rt = RealtimePriority;

bool mayRaise() {
    // Asked of a thread of its own, so the test's thread is left as it was.
    bool raised = false;
    std::thread([&] {
        const pid_t tid = rt::currentThread();
        rt::raise(tid);
        rt::settle();
        raised = rt::isRealtime(tid);
        rt::lower(tid);
        rt::settle();
    }).join();
    return raised;
}

TEST(DisplayPriority, PlayingRaisesTheDisplayThreadAndPausingOrClosingReturnsIt) {
    const bool may = mayRaise();
    TempDir dir;
    const fs::path folder = dir / "take";
    fs::create_directories(folder);
    writeBarcodeMovie((folder / "screen.mp4").string(), 60, {});
    ASSERT_FALSE(HasFatalFailure());
    VirtualScheduler clock;
    auto mixer = std::make_shared<PreviewMixer>(clock, std::make_unique<NullAudioOutput>(clock));
    const pid_t self = rt::currentThread();
    ASSERT_FALSE(rt::isRealtime(self));
    {
        MoviePlayer player(sessionIn(folder, movieMeta(2)), mixer);
        player.play(0, OutputClock::make({{0, 2}}, 1, {}));
        rt::settle();
        EXPECT_EQ(rt::isRealtime(self), may);
        if (may) {
            EXPECT_NE(rt::grantedTo(self), rt::Granted::none);
            // A thread started by the raised one runs at normal priority.
            bool childRealtime = true;
            std::thread([&] { childRealtime = rt::isRealtime(rt::currentThread()); }).join();
            EXPECT_FALSE(childRealtime);
        }
        clock.advance(0.5);
        player.pause();
        rt::settle();
        EXPECT_FALSE(rt::isRealtime(self));
        // Playing again after a seek, then closing the editor while it plays.
        player.seek(1, true);
        rt::settle();
        EXPECT_EQ(rt::isRealtime(self), may);
    }
    rt::settle();
    EXPECT_FALSE(rt::isRealtime(self));
    EXPECT_EQ(rt::grantedTo(self), rt::Granted::none);
}

TEST(DisplayPriority, AThreadThatWasRealtimeBeforeKeepsItsPriority) {
    if (!mayRaise()) GTEST_SKIP() << "this process may not raise a thread's priority here";
    std::thread([] {
        const pid_t tid = rt::currentThread();
        sched_param param{};
        param.sched_priority = 2;
        ASSERT_EQ(sched_setscheduler(0, SCHED_FIFO, &param), 0);
        rt::raise(tid);
        rt::lower(tid);
        rt::settle();
        EXPECT_EQ(sched_getscheduler(0), SCHED_FIFO);
        sched_getparam(0, &param);
        EXPECT_EQ(param.sched_priority, 2);
    }).join();
}

}  // namespace
}  // namespace vantrel::test
