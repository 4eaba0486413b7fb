#include "Platform/Media/VideoSource.h"

#include "MediaTestSupport.h"

#include <cmath>
#include <vector>

using namespace vantrel;
using namespace vantrel::test;

namespace {

int indexOf(const VideoSource::Picture& picture) {
    QImage buffer;
    return barcodeIndex(picture.image(buffer));
}

}  // namespace

// Positioned anywhere, forwards or backwards across keyframes, the source
// gives the frame shown at that time first and then every later one.
TEST(VideoSource, SeeksToTheFrameShownAndReadsOn) {
    TempDir dir;
    const std::string path = dir.file("barcode.mp4");
    MovieWriterOptions options;
    options.keyframeInterval = 10;
    writeBarcodeMovie(path, 40, options);

    auto opened = VideoSource::open(path, 2);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    VideoSource& source = *opened.value();
    for (int n = 0; n < 40; ++n) {
        auto f = source.next();
        ASSERT_TRUE(f);
        EXPECT_NEAR(f->time, n / 30.0, 1e-9);
        EXPECT_EQ(indexOf(source.picture()), n);
    }
    EXPECT_FALSE(source.next());
    for (double t : {25.5 / 30, 3.0 / 30, 0.0, -4.0, 39.9 / 30, 19.0 / 30, 100.0}) {
        SCOPED_TRACE(t);
        ASSERT_TRUE(source.seek(t));
        const int first = std::clamp(static_cast<int>(std::floor(t * 30 + 1e-9)), 0, 39);
        for (int n = first; n < std::min(first + 12, 40); ++n) {
            auto f = source.next();
            ASSERT_TRUE(f);
            EXPECT_NEAR(f->time, n / 30.0, 1e-9);
            EXPECT_EQ(indexOf(source.picture()), n);
        }
    }
}

// Frames by output time: left out where the map places nothing, and at most
// one per gap of output time where the output runs faster.
TEST(VideoSource, HandsOutTheFramesAnOutputShows) {
    TempDir dir;
    const std::string path = dir.file("barcode.mp4");
    MovieWriterOptions options;
    options.fpsNum = 60;
    writeBarcodeMovie(path, 60, options);
    auto opened = VideoSource::open(path);
    ASSERT_TRUE(opened.ok()) << opened.error().message;

    // Source 0 .. 0.25 s at speed 1, 0.25 .. 0.5 s cut, then twice as fast.
    auto map = [](double t) -> std::optional<VideoSource::Placement> {
        if (t < 0.25 - 1e-6) return VideoSource::Placement{t, 1, 0, 0};
        if (t < 0.5 - 1e-6) return std::nullopt;
        return VideoSource::Placement{0.25 + (t - 0.5) / 2, 2, 0.5, 0.25};
    };
    VideoSource::OutputFrames frames(*opened.value(), map, 0.9, 0.0125);
    std::vector<int> shown;
    std::vector<double> outTimes, outDurations;
    while (auto f = frames.next()) {
        shown.push_back(indexOf(f->picture));
        outTimes.push_back(f->outTime);
        outDurations.push_back(f->outDuration);
    }
    std::vector<int> want;
    for (int i = 0; i < 15; ++i) want.push_back(i);       // every frame at speed 1
    for (int i = 30; i <= 54; i += 2) want.push_back(i);  // every second one at speed 2, up to 0.9 s
    EXPECT_EQ(shown, want);
    ASSERT_EQ(outTimes.size(), want.size());
    EXPECT_NEAR(outTimes[15], 0.25, 1e-9);
    EXPECT_NEAR(outDurations[0], 1 / 60.0, 1e-9);
    EXPECT_NEAR(outDurations[15], 0.0125, 1e-9);  // 1/120 s of output, held to the gap
}
