// Play from a paused playhead goes on from the paused frame: the decoders
// already stand there, so the run's first frame is the one on screen and no
// file is sought (and decoded from its key frame) a second time. Pausing
// keeps the frame the playhead stopped on, and Play after it again needs no
// seek. The frames that follow are still those the clock names, and every
// run's sound reads the sound file the player opened once.
#include "Audio/OpenAudioFiles.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Media/FrameGrabber.h"
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vantrel::test {
namespace {

int indexOf(const std::optional<TrackDecoder::Frame>& frame) {
    if (!frame || !frame->picture) return -1;
    QImage buffer;
    return barcodeIndex(frame->picture->image(buffer));
}

struct PlayFromPause : ::testing::Test {
    TempDir dir;
    fs::path folder = dir / "take";
    VirtualScheduler clock;
    std::shared_ptr<PreviewMixer> mixer =
        std::make_shared<PreviewMixer>(clock, std::make_unique<NullAudioOutput>(clock));
    std::unique_ptr<FrameGrabber> screenTruth, webcamTruth;

    // A 10 s screen and a webcam that starts half a second later, both with a
    // key frame every second, as the capture program writes them.
    void SetUp() override {
        fs::create_directories(folder);
        MovieWriterOptions options;
        options.keyframeInterval = 30;
        writeBarcodeMovie((folder / "webcam.mp4").string(), 270, options);
        // The screen with a tone as its own sound.
        writeBarcodeMovie((dir / "pictures.mp4").string(), 300, options);
        run("ffmpeg -loglevel error -y -i '" + (dir / "pictures.mp4").string() +
            "' -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 -c:v copy -c:a aac '" +
            (folder / "screen.mp4").string() + "'");
        auto s = FrameGrabber::open((folder / "screen.mp4").string());
        auto w = FrameGrabber::open((folder / "webcam.mp4").string());
        ASSERT_TRUE(s.ok() && w.ok());
        screenTruth = std::move(s.value());
        webcamTruth = std::move(w.value());
    }
    VantrelMeta meta() const {
        auto m = movieMeta(10);
        m.hasAudio = true;
        m.webcam = "webcam.mp4";
        m.webcamOffset = -0.5;
        return m;
    }
    static int truthAt(FrameGrabber& g, double t) {
        auto f = g.frameAt(t);
        return f ? barcodeIndex(f->image) : -1;
    }
};

TEST_F(PlayFromPause, PlayStartsOnThePausedFrameWithoutSeekingAgain) {
    ASSERT_FALSE(HasFatalFailure());
    MoviePlayer player(sessionIn(folder, meta()), mixer);
    ASSERT_TRUE(player.screen() && player.webcam());
    // A cut and a sped-up stretch: the run's plan is not the file's own timeline.
    const auto edit = OutputClock::make({{0, 3}, {4, 10}}, 1, {SpeedRange{"fast", 7, 8, 2}});
    struct Case {
        const char* what;
        std::vector<double> seeks;  // the paused seeks before Play; the last is where it plays from
    };
    const Case cases[] = {
        {"a seek into the middle of a key frame's second", {5.37}},
        {"a scrub that ends between two key frames", {2.1, 2.6, 4.9, 6.2, 5.81}},
        {"a scrub that ends on a key frame", {8.4, 9.2, 6.0}},
        {"a seek into the sped-up stretch", {7.45}},
        {"a seek before the webcam starts", {0.2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (double t : c.seeks) player.seek(t, false);
        ASSERT_TRUE(player.waitUntilReady(0));
        const double t = c.seeks.back();
        const int still = indexOf(player.newestFrames().screen);
        ASSERT_EQ(still, truthAt(*screenTruth, t));
        const uint64_t screenSeeks = player.screen()->seeks(), webcamSeeks = player.webcam()->seeks();

        player.play(t, edit);
        const auto first = player.newestFrames();
        EXPECT_EQ(indexOf(first.screen), still);
        EXPECT_EQ(player.screen()->seeks(), screenSeeks);
        if (t >= 0.5) {
            EXPECT_EQ(indexOf(first.webcam), truthAt(*webcamTruth, t - 0.5));
            EXPECT_EQ(player.webcam()->seeks(), webcamSeeks);
        }
        // The frames that follow are the clock's, without a seek.
        for (int i = 0; i < 20; ++i) {
            clock.advance(1.0 / 60);
            const double o = player.outputTime();
            ASSERT_TRUE(player.waitUntilReady(o));
            EXPECT_EQ(indexOf(player.newestFrames().screen), truthAt(*screenTruth, edit.sourceForOutput(o)))
                << "output " << o;
        }
        EXPECT_EQ(player.screen()->seeks(), screenSeeks);
        player.pause();
    }
    // Each run's sound read the recording's sound file opened once.
    EXPECT_EQ(player.soundFiles().opened(), 1);
}

TEST_F(PlayFromPause, PlayAfterPauseGoesOnFromTheFrameItStoppedOn) {
    ASSERT_FALSE(HasFatalFailure());
    MoviePlayer player(sessionIn(folder, meta()), mixer);
    const auto edit = OutputClock::make({{0, 10}}, 1, {});
    player.seek(3.3, false);
    ASSERT_TRUE(player.waitUntilReady(0));
    player.play(3.3, edit);
    for (int i = 0; i < 45; ++i) clock.advance(1.0 / 60);
    player.pause();
    const double t = player.currentTime();
    ASSERT_TRUE(player.waitUntilReady(0));
    const int still = indexOf(player.newestFrames().screen);
    EXPECT_EQ(still, truthAt(*screenTruth, t));
    const uint64_t seeks = player.screen()->seeks();
    player.play(t, edit);
    EXPECT_EQ(indexOf(player.newestFrames().screen), still);
    EXPECT_EQ(player.screen()->seeks(), seeks);
}

}  // namespace
}  // namespace vantrel::test
