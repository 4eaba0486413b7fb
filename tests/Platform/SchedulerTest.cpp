#include "Platform/Core/Scheduler.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <string>
#include <vector>

using namespace vantrel;

TEST(VirtualScheduler, RunsTasksInTimeOrderAtTheirOwnTimes) {
    VirtualScheduler s;
    std::vector<std::pair<std::string, double>> runs;
    auto log = [&](std::string name) { return [&runs, &s, name] { runs.emplace_back(name, s.now()); }; };
    TaskHandle late = s.after(0.4, log("save"));
    TaskHandle early = s.after(0.2, log("tick-a"));
    TaskHandle tie = s.after(0.2, log("tick-b"));
    TaskHandle never = s.after(-1, log("now"));  // below zero counts as zero
    s.advance(0.399);
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, double>>{{"now", 0}, {"tick-a", 0.2}, {"tick-b", 0.2}}));
    EXPECT_TRUE(late->isActive());
    EXPECT_FALSE(early->isActive());
    s.advance(0.001);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs.back().first, "save");
    EXPECT_DOUBLE_EQ(s.now(), 0.4);
    EXPECT_EQ(s.pendingCount(), 0);
}

TEST(VirtualScheduler, RepeatsUntilCancelledEvenFromItsOwnAction) {
    VirtualScheduler s;
    int ticks = 0;
    TaskHandle ticker;
    ticker = s.every(0.2, [&] {
        if (++ticks == 3) ticker.reset();  // destroying the handle inside its own run
    });
    s.advance(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_DOUBLE_EQ(s.now(), 10);

    // A task scheduled by a running task runs in the same advance when it falls due.
    std::vector<double> times;
    TaskHandle second;
    TaskHandle first = s.after(1, [&] {
        times.push_back(s.now());
        second = s.after(0.5, [&] { times.push_back(s.now()); });
    });
    s.advance(2);
    EXPECT_EQ(times, (std::vector<double>{11, 11.5}));

    // Destroying a handle cancels; a period that is not a positive number cannot hang advance.
    int runs = 0;
    {
        TaskHandle dropped = s.after(1, [&] { ++runs; });
    }
    TaskHandle odd = s.every(0, [&] { ++runs; });
    odd.reset();
    s.advance(5);
    EXPECT_EQ(runs, 0);
}

TEST(SystemScheduler, FiresThroughTheEventLoop) {
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    Scheduler& s = Scheduler::system();
    const double start = s.now();
    QEventLoop loop;
    int ticks = 0;
    double firedAt = 0;
    TaskHandle cancelled = s.after(0.01, [&] { ADD_FAILURE() << "a cancelled timer fired"; });
    cancelled->cancel();
    TaskHandle ticker = s.every(0.01, [&] { ++ticks; });
    TaskHandle once = s.after(0.05, [&] {
        firedAt = s.now();
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a wide bound for a stalled machine
    loop.exec();
    EXPECT_GE(firedAt - start, 0.05);
    EXPECT_GE(ticks, 1);
    EXPECT_FALSE(once->isActive());
    EXPECT_TRUE(ticker->isActive());
}
