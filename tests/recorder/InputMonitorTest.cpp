// The input monitor against a private Xvfb, driven by xdotool and the XTest
// helper.
#include "InputMonitor.h"
#include "HostClock.h"
#include "XvfbFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace vantrel {
namespace {

using test::XvfbServer;

const std::string kHelper = VANTREL_XTEST_HELPER;

struct Recorded {
    std::mutex m;
    std::vector<std::string> lines;
    std::vector<bool> pauses;
    int stops = 0;
    bool paused = false;

    std::vector<std::string> take()
    {
        std::lock_guard l(m);
        return lines;
    }
    std::vector<std::string> ofType(char t)
    {
        std::vector<std::string> out;
        const std::string prefix = std::string("{\"t\":\"") + t + "\"";
        for (auto& l : take())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

class InputMonitorTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XvfbServer({}, 1280, 720); }
    static void TearDownTestSuite() { delete server_; }

    void SetUp() override { ASSERT_TRUE(server_->ok()) << "Xvfb did not start"; }

    std::unique_ptr<InputMonitor> startMonitor(bool pauseHotKey = true, DisplayRect display = {0, 0, 1280, 720})
    {
        TakeHooks h;
        h.emit = [this](const std::string& l) {
            std::lock_guard g(rec_.m);
            rec_.lines.push_back(l);
        };
        const double t0 = hostNow() - 10.0;
        h.takeT0 = [t0] { return t0; };
        h.paused = [this] { return rec_.paused; };
        h.stopping = [] { return false; };
        h.setPaused = [this](bool p) {
            std::lock_guard g(rec_.m);
            rec_.pauses.push_back(p);
        };
        h.stopRecording = [this] {
            std::lock_guard g(rec_.m);
            ++rec_.stops;
        };
        auto mon = std::make_unique<InputMonitor>(
            h, InputMonitor::Options{display, pauseHotKey, server_->display()});
        EXPECT_TRUE(mon->start());
        return mon;
    }

    // Lets the monitor read what the server already sent.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

    static XvfbServer* server_;
    Recorded rec_;
};

XvfbServer* InputMonitorTest::server_ = nullptr;

TEST_F(InputMonitorTest, Probe)
{
    ASSERT_EQ(server_->run(kHelper + " move 100 100"), 0);
    auto mon = startMonitor();
    ASSERT_EQ(server_->run(kHelper + " move 200 100 sleep 20 move 300 100 sleep 20 rmove 10 10"), 0);
    settle();
    mon->stop();
    for (auto& l : rec_.take()) std::printf("%s\n", l.c_str());
    std::printf("moves %ld\n", long(mon->moves()));
}

}  // namespace
}  // namespace vantrel
