// Leaving one process's windows out of the picture, on a private Xvfb.
#include "recorder/CompositeFrameSource.h"
#include "XvfbFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace vantrel {
namespace {

using test::XvfbServer;

const std::string kHelper = VANTREL_XTEST_HELPER;

uint32_t pixelAt(const FrameView& f, int x, int y) {
    const uint8_t* p = f.data + size_t(y) * size_t(f.stride) + size_t(x) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::string hex(uint32_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%06x", v);
    return b;
}

class CompositeFrameSourceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new XvfbServer({"-br"}, 640, 480); }
    static void TearDownTestSuite() { delete server_; }
    void SetUp() override { ASSERT_TRUE(server_->ok()); }
    static XvfbServer* server_;
};
XvfbServer* CompositeFrameSourceTest::server_ = nullptr;

TEST_F(CompositeFrameSourceTest, TheLeftOutWindowsShowWhatLiesBeneath) {
    // Bottom to top: green (another program), magenta (the application,
    // pid 4242 through _NET_WM_PID), blue (another program) over a corner of it.
    XvfbServer::Child windows(*server_, kHelper +
                                            " window 100 100 300 200 00ff00 none 0"
                                            " window 200 150 200 200 ff00ff none 4242"
                                            " window 300 250 200 200 0000ff none 0 hold");
    ASSERT_EQ(windows.firstLine(), "ready");
    struct Probe {
        int x, y;
        uint32_t left, kept;  // with pid 4242 left out, and with another pid left out
    } probes[] = {
        {250, 200, 0x00ff00, 0xff00ff},  // magenta over green: the green beneath
        {250, 330, 0x000000, 0xff00ff},  // magenta over the bare root
        {350, 320, 0x0000ff, 0x0000ff},  // blue above magenta stays
        {150, 120, 0x00ff00, 0x00ff00},  // green elsewhere
        {600, 20, 0x000000, 0x000000},
    };
    for (pid_t pid : {4242, 999999}) {
        CaptureArea area{server_->display(), 0, 0, 640, 480, pid, true};
        CompositeFrameSource source(area);
        ASSERT_TRUE(source.ok()) << source.error();
        FrameView f;
        for (int grab = 0; grab < 2; ++grab) {  // the second grab uses the remembered owners
            ASSERT_TRUE(source.grab(f)) << source.error();
            ASSERT_EQ(f.width, 640);
            for (const auto& p : probes)
                EXPECT_EQ(hex(pixelAt(f, p.x, p.y)), hex(pid == 4242 ? p.left : p.kept))
                    << "pid " << pid << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(CompositeFrameSourceTest, TranslucentWindowsAndACompositorsOverlay) {
    // Green, a half-transparent blue 32-bit window over it, and the
    // application's window over both.
    XvfbServer::Child windows(*server_, kHelper +
                                            " window 0 0 640 480 00ff00 none 0"
                                            " window 100 100 300 300 80000080 none 0"
                                            " window 200 200 300 200 ff00ff none 4242 hold");
    ASSERT_EQ(windows.firstLine(), "ready");
    CaptureArea area{server_->display(), 0, 0, 640, 480, 4242, true};
    CompositeFrameSource source(area);
    ASSERT_TRUE(source.ok()) << source.error();
    FrameView f;
    ASSERT_TRUE(source.grab(f));
    // Without a compositing manager the server shows a translucent window as
    // it is, unblended; inside the hole it looks the same.
    EXPECT_EQ(hex(pixelAt(f, 150, 150)), "000080");
    EXPECT_EQ(hex(pixelAt(f, 250, 250)), "000080");
    EXPECT_EQ(hex(pixelAt(f, 450, 350)), "00ff00");

    // A compositing manager shows everything through its overlay window and
    // blends translucent windows; the hole is rebuilt from the windows, not
    // from the overlay, with the blue blended over the green.
    XvfbServer::Child compositor(*server_, kHelper + " compositor ff0000 hold");
    ASSERT_EQ(compositor.firstLine(), "ready");
    ASSERT_TRUE(source.grab(f));
    EXPECT_EQ(hex(pixelAt(f, 20, 20)), "ff0000");
    EXPECT_EQ(hex(pixelAt(f, 250, 250)), "007f80");
    EXPECT_EQ(hex(pixelAt(f, 450, 350)), "00ff00");
}

TEST_F(CompositeFrameSourceTest, WindowsWithoutPidAreFoundByTheirClientAndOnlyTheAreaIsRead) {
    XvfbServer::Child below(*server_, kHelper + " window 0 0 640 480 00ff00 none 0 hold");
    ASSERT_EQ(below.firstLine(), "ready");
    XvfbServer::Child app(*server_, "exec " + kHelper + " window 100 100 200 200 ff00ff none 0 hold");
    ASSERT_EQ(app.firstLine(), "ready");
    // The right half of the screen, with the application's window across its edge.
    CaptureArea area{server_->display(), 200, 0, 440, 480, pid_t(app.pid()), true};
    CompositeFrameSource source(area);
    ASSERT_TRUE(source.ok()) << source.error();
    FrameView f;
    ASSERT_TRUE(source.grab(f));
    EXPECT_EQ(f.width, 440);
    EXPECT_EQ(f.height, 480);
    EXPECT_EQ(hex(pixelAt(f, 50, 150)), "00ff00");  // screen 250,150: under the left-out window
    EXPECT_EQ(hex(pixelAt(f, 150, 150)), "00ff00");
}

TEST(CompositeFrameSourceHoles, WhereNothingLiesBeneathTheHoleShowsTheDesktopAroundIt) {
    // The application's window (pid 4242, where the recording toolbar stands)
    // over a gradient background, with another program's red window against
    // its left edge; the desktop publishes its picture as the wallpaper, or
    // publishes none (a bare window manager, a desktop that draws its
    // background in the compositor).
    const int width = 640, height = 480;
    const uint32_t from = 0x204080, to = 0xe0c0a0;
    auto background = [&](int x, int y) {
        const double t = double(x) / (width - 1), u = double(y) / (height - 1);
        auto mix = [](uint32_t a, uint32_t b, int shift, double f) {
            const double ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
            return uint32_t(ca + (cb - ca) * f + 0.5);
        };
        return mix(from, to, 16, t) << 16 | mix(from, to, 8, u) << 8 | mix(from, to, 0, t);
    };
    for (bool published : {false, true}) {
        SCOPED_TRACE(published ? "wallpaper published" : "no wallpaper property");
        XvfbServer server({}, width, height);
        ASSERT_TRUE(server.ok());
        XvfbServer::Child windows(server, kHelper + " root 204080 e0c0a0 " + (published ? "1" : "0") +
                                              " window 60 200 100 100 ff0000 none 0"
                                              " window 160 180 300 140 ff00ff none 4242 hold");
        ASSERT_EQ(windows.firstLine(), "ready");
        CaptureArea area{server.display(), 0, 0, width, height, 4242, true};
        CompositeFrameSource source(area);
        ASSERT_TRUE(source.ok()) << source.error();
        FrameView f;
        ASSERT_TRUE(source.grab(f)) << source.error();
        // Every pixel where the window stood matches the background there
        // within a small tolerance: no black box, no red bleeding in.
        int worst = 0;
        for (int y = 180; y < 320; y += 7) {
            for (int x = 160; x < 460; x += 7) {
                const uint32_t got = pixelAt(f, x, y), want = background(x, y);
                for (int shift : {0, 8, 16}) {
                    const int d = std::abs(int((got >> shift) & 0xff) - int((want >> shift) & 0xff));
                    if (d > worst) worst = d;
                    if (d > 4) {
                        ADD_FAILURE() << "at " << x << "," << y << ": " << hex(got) << ", the background is "
                                      << hex(want);
                        return;
                    }
                }
            }
        }
        EXPECT_LE(worst, published ? 0 : 4);
        // What lies around it is as it was.
        EXPECT_EQ(hex(pixelAt(f, 100, 250)), "ff0000");
        EXPECT_EQ(hex(pixelAt(f, 500, 100)), hex(background(500, 100)));
    }
}

TEST(CompositeFrameSourceWithoutComposite, WarnsAndLeavesThePlainGrab) {
    XvfbServer server({"-extension", "Composite"}, 320, 240);
    ASSERT_TRUE(server.ok());
    CaptureArea area{server.display(), 0, 0, 320, 240, 4242, true};
    testing::internal::CaptureStdout();
    auto source = makeExclusionFrameSource(area);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(out,
              "{\"t\":\"warn\",\"msg\":\"cannot leave the application's windows out (the X server has no "
              "Composite extension); recording the whole screen\"}\n");
    // Nothing to leave out: no source and no warning.
    area.excludePidSet = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(makeExclusionFrameSource(area), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
}  // namespace vantrel
