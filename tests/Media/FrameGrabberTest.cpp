/*
 * Checks that asking for the picture at a time gives the frame on show at that time, with the
 * frame's number read back out of the picture itself. Each test writes a movie whose frames carry
 * their index as a barcode, opens it, asks by time and compares the decoded index with the
 * expected one. The grabber's running counts of seeks, decoded frames and converted frames then
 * show how it got there. The order of requests therefore matters: one grabber serves a whole test,
 * and the counts are read at chosen points between requests.
 */
#include "Platform/Media/FrameGrabber.h"

#include "MediaTestSupport.h"

#include <algorithm>
#include <random>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The rate is a fraction so that 30000/1001 is given exactly; `gop` becomes the writer's keyframe
// interval.
struct GrabberCase {
    const char* name;
    MovieWriterOptions::VideoCodec codec;
    int fpsNum, fpsDen, gop;
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the struct.
void PrintTo(const GrabberCase& c, std::ostream* os) { *os << c.name; }

class FrameGrabberTest : public ::testing::TestWithParam<GrabberCase> {};

constexpr int kFrames = 75;

// Times inside [n/fps, (n+1)/fps): its start, middle and the last moment before the next.
std::vector<double> probesOf(int n, double fps) { return {n / fps, (n + 0.5) / fps, (n + 1) / fps - 1e-4}; }

}  // namespace

TEST_P(FrameGrabberTest, GivesTheFrameShownAtEveryTime) {
    const GrabberCase c = GetParam();
    TempDir dir;
    const std::string path = dir.file("barcode.mp4");
    MovieWriterOptions options;
    options.codec = c.codec;
    options.fpsNum = c.fpsNum;
    options.fpsDen = c.fpsDen;
    options.keyframeInterval = c.gop;
    writeBarcodeMovie(path, kFrames, options);

    auto opened = FrameGrabber::open(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    FrameGrabber& grabber = *opened.value();
    const double fps = double(c.fpsNum) / c.fpsDen;
    EXPECT_NEAR(grabber.videoInfo().fps, fps, 1e-6);
    EXPECT_EQ(grabber.videoInfo().width, kBarcodeWidth);
    EXPECT_EQ(grabber.videoInfo().height, kBarcodeHeight);
    // 75 frames at 30 fps last 2.5 s; the margin is one and a half frames, 0.05 s.
    EXPECT_NEAR(grabber.videoInfo().duration, kFrames / fps, 1.5 / fps);

    // Forward, three probes per frame: every frame decoded and converted once,
    // no seeking after the first positioning.
    for (int n = 0; n < kFrames; ++n) {
        // Frame 3 at 30 fps is asked for at 0.1, about 0.1167 and about 0.1332 s, and all three
        // must give frame 3.
        for (double t : probesOf(n, fps)) {
            auto frame = grabber.frameAt(t);
            ASSERT_TRUE(frame) << "t=" << t;
            ASSERT_EQ(barcodeIndex(frame->image), n) << "t=" << t;
            // The time given back is the start of the frame, not the time asked for.
            EXPECT_NEAR(frame->time, n / fps, 1e-6);
        }
    }
    EXPECT_LE(grabber.stats().seeks, 1);
    // 225 requests but 75 conversions: asking again for the frame on show must not convert it
    // again. The counts are read here because the jumps below may add to them.
    EXPECT_EQ(grabber.stats().convertedFrames, kFrames);

    // Before the first frame and after the last.
    EXPECT_EQ(barcodeIndex(grabber.frameAt(1e6)->image), kFrames - 1);
    // A time below zero is held to the first frame, here straight after the last one was shown.
    EXPECT_EQ(barcodeIndex(grabber.frameAt(-5)->image), 0);

    // Random order, then backwards: still exact.
    std::vector<std::pair<int, double>> probes;
    for (int n = 0; n < kFrames; n += 3)
        for (double t : probesOf(n, fps)) probes.push_back({n, t});
    // The fixed seed keeps the order the same from run to run, so a failure can be repeated.
    std::shuffle(probes.begin(), probes.end(), std::mt19937(7));
    for (auto [n, t] : probes) ASSERT_EQ(barcodeIndex(grabber.frameAt(t)->image), n) << "t=" << t;
    for (int n = kFrames - 1; n >= 0; n -= 4) ASSERT_EQ(barcodeIndex(grabber.frameAt((n + 0.5) / fps)->image), n);
    EXPECT_FALSE(grabber.error());
}

INSTANTIATE_TEST_SUITE_P(Codecs, FrameGrabberTest,
                         ::testing::Values(GrabberCase{"h264_30", MovieWriterOptions::VideoCodec::h264, 30, 1, 12},
                                           GrabberCase{"mpeg4_ntsc", MovieWriterOptions::VideoCodec::mpeg4, 30000, 1001,
                                                       10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameGrabber, FarJumpsAheadSeekInsteadOfDecodingEverything) {
    TempDir dir;
    const std::string path = dir.file("long.mp4");
    MovieWriterOptions options;
    options.keyframeInterval = 15;
    writeBarcodeMovie(path, 240, options);  // 8 s at 30 fps
    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(grabber.ok());
    // The first request positions the grabber, so the cost of starting up stays out of the
    // difference measured below.
    ASSERT_EQ(barcodeIndex(grabber.value()->frameAt(0.0)->image), 0);
    const auto before = grabber.value()->stats();
    ASSERT_EQ(barcodeIndex(grabber.value()->frameAt(200.5 / 30)->image), 200);
    const auto after = grabber.value()->stats();
    EXPECT_EQ(after.seeks, before.seeks + 1);
    // With a keyframe every 15 frames, frame 200 can be reached from frame 195. Decoding on from
    // frame 0 would take about 200 frames, well over the limit of 60.
    EXPECT_LT(after.decodedFrames - before.decodedFrames, 60);
}

// Screen captures place frames at their own times: the frame shown at t
// follows the stored times, not a frame rate.
TEST(FrameGrabber, FollowsTheStoredTimesOfAVariableRateMovie) {
    TempDir dir;
    const std::string path = dir.file("variable.mp4");
    const std::vector<double> times = {0.0, 0.1, 0.15, 0.5, 0.52, 1.0, 1.75};
    {
        MovieWriterOptions options;
        options.width = kBarcodeWidth;
        options.height = kBarcodeHeight;
        auto writer = MovieWriter::create(path, options);
        ASSERT_TRUE(writer.ok());
        for (size_t i = 0; i < times.size(); ++i) ASSERT_TRUE(writer.value()->addFrame(barcodeFrame(int(i)), times[i]));
        // Repeating the last time, 1.75, must be refused. This writer goes out of scope without
        // finish(); the movie read below is written anew to the same path.
        EXPECT_FALSE(writer.value()->addFrame(barcodeFrame(9), 1.75));  // times must increase
    }
    {
        MovieWriterOptions options;
        options.width = kBarcodeWidth;
        options.height = kBarcodeHeight;
        auto writer = MovieWriter::create(path, options);
        ASSERT_TRUE(writer.ok());
        for (size_t i = 0; i < times.size(); ++i) ASSERT_TRUE(writer.value()->addFrame(barcodeFrame(int(i)), times[i]));
        // finish() gives an error if there is one, so false means success. The block also destroys
        // the writer before the file is opened for reading.
        ASSERT_FALSE(writer.value()->finish());
    }
    auto grabber = FrameGrabber::open(path);
    ASSERT_TRUE(grabber.ok());
    for (size_t i = 0; i < times.size(); ++i) {
        // The last frame has no successor, so 3.0 serves as its end. Frame 2 is probed at 0.15,
        // 0.325 and 0.4999, the last frame at 1.75, 2.375 and 2.9999.
        const double next = i + 1 < times.size() ? times[i + 1] : 3.0;
        for (double t : {times[i], (times[i] + next) / 2, next - 1e-4}) {
            auto frame = grabber.value()->frameAt(t);
            ASSERT_TRUE(frame);
            EXPECT_EQ(barcodeIndex(frame->image), int(i)) << "t=" << t;
            EXPECT_NEAR(frame->time, times[i], 1e-9);
        }
    }
    EXPECT_EQ(barcodeIndex(grabber.value()->frameAt(0.12)->image), 1);  // backwards
}
