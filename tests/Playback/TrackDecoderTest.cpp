// How a track's decoder gets from the frame it holds to the next request's
// time, counted by the decoder itself: a few frames on it walks, without a
// seek; further on (a scrub step, the stretch after a cut while playing) it
// seeks at once, without decoding frames on the way that it would throw away.
#include "Editor/Playback/TrackDecoder.h"
#include "Platform/Media/FrameGrabber.h"
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

constexpr double kFps = 30;

// Half way through frame `index`: clear of rounding at the frames' edges.
constexpr double middleOf(int index) { return (index + 0.5) / kFps; }

int indexOf(const std::optional<TrackDecoder::Frame>& frame) {
    if (!frame || !frame->picture) return -1;
    QImage buffer;
    return barcodeIndex(frame->picture->image(buffer));
}

struct TrackDecoderWalk : ::testing::Test {
    TempDir dir;
    std::string movie = (dir / "screen.mp4").string();
    std::unique_ptr<TrackDecoder> decoder;
    std::unique_ptr<FrameGrabber> truth;

    // Six seconds at 30 fps with a key frame every second, as the capture
    // program writes them.
    void SetUp() override {
        MovieWriterOptions options;
        options.keyframeInterval = 30;
        writeBarcodeMovie(movie, 180, options);
        ASSERT_FALSE(HasFatalFailure());
        decoder = TrackDecoder::open(movie);
        ASSERT_TRUE(decoder);
        auto g = FrameGrabber::open(movie);
        ASSERT_TRUE(g.ok());
        truth = std::move(g.value());
    }
    int truthAt(double t) {
        auto f = truth->frameAt(t);
        return f ? barcodeIndex(f->image) : -1;
    }
    int still(double t) {
        decoder->showStill(t);
        EXPECT_TRUE(decoder->waitUntilReady(0));
        return indexOf(decoder->frameAt(0));
    }
};

TEST_F(TrackDecoderWalk, PausedSeeksWalkOnlyWithinReachAndSeekAtOnceBeyondIt) {
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(still(middleOf(36)), 36);
    struct Case {
        const char* what;
        double to;        // file time, from the frame held after the row before
        bool seeks;       // one seek, else none
        uint64_t walked;  // frames decoded on the way
    };
    const Case cases[] = {
        {"3 frames ahead", middleOf(39), false, 3},
        {"later within the same frame", middleOf(39) + 0.3 / kFps, false, 0},
        {"2 s ahead", middleOf(99), true, 0},
        {"8 frames ahead: as far as the walk goes", middleOf(107), false, 8},
        {"9 frames ahead: just past the walk", middleOf(116), true, 0},
        {"half a second ahead, after a key frame", middleOf(131), true, 0},
        {"back by a frame", middleOf(130), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t seeks = decoder->seeks(), walked = decoder->walkedFrames();
        EXPECT_EQ(still(c.to), truthAt(c.to));
        EXPECT_EQ(decoder->seeks() - seeks, c.seeks ? 1u : 0u);
        EXPECT_EQ(decoder->walkedFrames() - walked, c.walked);
    }
}

TEST_F(TrackDecoderWalk, PlayingAcrossACutSeeksOnceWithoutWalking) {
    ASSERT_FALSE(HasFatalFailure());
    // Output 0-1 s shows file 0-1 s, then output 1-2 s file 3-4 s.
    const auto clock = OutputClock::make({{0, 1}, {3, 4}}, 1, {});
    const auto plan = PreviewComposition::build(clock.pieces, 6, 6, 0);
    ASSERT_TRUE(plan);
    ASSERT_EQ(still(middleOf(24)), 24);
    const uint64_t seeks = decoder->seeks(), walked = decoder->walkedFrames();
    decoder->run(*plan, middleOf(24));
    // The frames up to the cut, then the first ones after it.
    for (double o = middleOf(24); o < 1.2; o += 1 / kFps) {
        ASSERT_TRUE(decoder->waitUntilReady(o, 10, 1 / kFps));
        EXPECT_EQ(indexOf(decoder->frameAt(o)), truthAt(o < 1 ? o : o + 2)) << "output " << o;
    }
    // The run went on from the paused frame, then sought the stretch after
    // the cut once, decoding nothing on the way to it.
    EXPECT_EQ(decoder->seeks() - seeks, 1u);
    EXPECT_EQ(decoder->walkedFrames() - walked, 0u);
}

}  // namespace
}  // namespace vantrel::test
