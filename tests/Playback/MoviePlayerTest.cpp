// The player over generated barcode movies: exact paused seeks, the frames of
// the playback plan at each output time in virtual time, the webcam at its
// offset, seeks that overtake each other, the sound's pitch at double speed,
// and files that cannot be played whole.
#include "Audio/OpenAudioFiles.h"
#include "Editor/EditorTestSupport.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Services/PlaybackServices.h"
#include "Platform/Audio/NullAudioOutput.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Media/FrameGrabber.h"
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <thread>

namespace vantrel::test {
namespace {

int indexOf(const std::optional<TrackDecoder::Frame>& frame) {
    if (!frame || !frame->picture) return -1;
    QImage buffer;
    return barcodeIndex(frame->picture->image(buffer));
}

// The index the exact grabber gives for file time t: the frame shown at t.
struct Truth {
    std::unique_ptr<FrameGrabber> grabber;
    explicit Truth(const fs::path& file) {
        auto g = FrameGrabber::open(file.string());
        EXPECT_TRUE(g.ok());
        if (g) grabber = std::move(g.value());
    }
    int at(double t) {
        auto f = grabber->frameAt(t);
        return f ? barcodeIndex(f->image) : -1;
    }
};

struct PlayerFixture : ::testing::Test {
    TempDir dir;
    fs::path folder = dir / "take";
    VirtualScheduler clock;
    std::shared_ptr<PreviewMixer> mixer =
        std::make_shared<PreviewMixer>(clock, std::make_unique<NullAudioOutput>(clock));

    void SetUp() override { fs::create_directories(folder); }

    void writeScreen(int frames, MovieWriterOptions options = {}) {
        options.keyframeInterval = 30;
        writeBarcodeMovie((folder / "screen.mp4").string(), frames, options);
    }
};

TEST_F(PlayerFixture, PausedSeeksLandOnTheFrameTheGrabberNames) {
    writeScreen(150);
    ASSERT_FALSE(HasFatalFailure());
    MoviePlayer player(sessionIn(folder, movieMeta(5)), mixer);
    ASSERT_TRUE(player.screen());
    Truth truth(folder / "screen.mp4");
    std::mt19937 random(7);
    std::uniform_real_distribution<double> times(-0.2, 5.3);
    for (int i = 0; i < 200; ++i) {
        const double t = times(random);
        SCOPED_TRACE(t);
        player.seek(t, false);
        ASSERT_TRUE(player.waitUntilReady(0));
        EXPECT_EQ(indexOf(player.newestFrames().screen), truth.at(t));
    }
}

TEST_F(PlayerFixture, PlaybackShowsTheFrameTheClockMapsEachOutputTimeTo) {
    writeScreen(150);
    // A webcam that starts half a second after the screen and ends early.
    writeBarcodeMovie((folder / "webcam.mp4").string(), 60, {});
    ASSERT_FALSE(HasFatalFailure());
    auto meta = movieMeta(5);
    meta.webcam = "webcam.mp4";
    meta.webcamOffset = -0.5;
    MoviePlayer player(sessionIn(folder, meta), mixer);
    ASSERT_TRUE(player.screen() && player.webcam());
    Truth screen(folder / "screen.mp4"), webcam(folder / "webcam.mp4");

    const auto edit = OutputClock::make({{0, 1.5}, {2.5, 5}}, 1, {SpeedRange{"fast", 3, 4, 2}});
    player.play(0.2, edit);
    int checked = 0, webcamShown = 0;
    while (player.outputTime() < edit.outputLength() - 0.05) {
        clock.advance(1.0 / 60);
        const double o = player.outputTime();
        ASSERT_TRUE(player.waitUntilReady(o));
        const auto frames = player.newestFrames();
        ASSERT_DOUBLE_EQ(frames.outputTime, o);
        const double s = edit.sourceForOutput(o);
        SCOPED_TRACE(testing::Message() << "output " << o << " source " << s);
        EXPECT_EQ(indexOf(frames.screen), screen.at(s));
        const double w = s - 0.5;
        if (w < 0 || w >= 2.0) {
            EXPECT_FALSE(frames.webcam);
        } else {
            EXPECT_EQ(indexOf(frames.webcam), webcam.at(w));
            ++webcamShown;
        }
        ++checked;
    }
    EXPECT_GT(checked, 150);
    EXPECT_GT(webcamShown, 30);
    // The playhead the store reads follows the same clock.
    EXPECT_NEAR(player.currentTime(), edit.sourceForOutput(player.outputTime()), 1e-9);
}

// A run's sound waits for its first pictures: the moment Play (or a seek
// while playing) returns, the frame of the playhead is there to be shown, so
// the picture never starts out behind what is heard.
TEST_F(PlayerFixture, ARunsFirstPictureIsReadyWhenItsSoundStarts) {
    writeScreen(150);
    ASSERT_FALSE(HasFatalFailure());
    MoviePlayer player(sessionIn(folder, movieMeta(5)), mixer);
    ASSERT_TRUE(player.screen());
    Truth truth(folder / "screen.mp4");
    const auto edit = OutputClock::make({{0, 1.5}, {2.5, 5}}, 1, {});
    player.play(0.2, edit);
    EXPECT_EQ(indexOf(player.newestFrames().screen), truth.at(0.2));
    for (const double source : {3.1, 0.9, 4.4}) {
        SCOPED_TRACE(source);
        clock.advance(0.1);
        player.seek(source, true);
        EXPECT_NEAR(edit.sourceForOutput(player.newestFrames().outputTime), source, 1e-9);
        EXPECT_EQ(indexOf(player.newestFrames().screen), truth.at(source));
    }
}

TEST_F(PlayerFixture, TheLastOfOverlappingSeeksWinsAndNoOlderFrameFollowsANewerOne) {
    writeScreen(150);
    ASSERT_FALSE(HasFatalFailure());
    MoviePlayer player(sessionIn(folder, movieMeta(5)), mixer);
    Truth truth(folder / "screen.mp4");
    const auto edit = OutputClock::make({{0, 5}}, 1, {});

    std::atomic<bool> done{false};
    std::atomic<bool> wentBack{false};
    std::thread preview([&] {
        uint64_t newest = 0;
        while (!done) {
            auto f = player.newestFrames().screen;
            if (f) {
                if (f->request < newest) wentBack = true;
                newest = std::max(newest, f->request);
            }
        }
    });
    std::mt19937 random(3);
    std::uniform_real_distribution<double> times(0, 5);
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 5; ++i) player.seek(times(random), false);
        player.play(times(random), edit);
        player.seek(times(random), true);
        clock.advance(0.02);
        player.seek(times(random), false);
    }
    const double last = 3.21;
    player.seek(last, false);
    ASSERT_TRUE(player.waitUntilReady(0));
    done = true;
    preview.join();
    EXPECT_FALSE(wentBack);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(indexOf(player.newestFrames().screen), truth.at(last));
    EXPECT_DOUBLE_EQ(player.currentTime(), last);
}

TEST_F(PlayerFixture, DoubleSpeedKeepsThePitch) {
    run("ffmpeg -loglevel error -y -f lavfi -i color=size=64x32:rate=30:duration=4 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000:duration=4 -shortest -c:v libx264 -c:a aac '" +
        (folder / "screen.mp4").string() + "'");
    auto output = std::make_unique<PulledOutput>();
    auto* pulled = output.get();
    auto soundMixer = std::make_shared<PreviewMixer>(clock, std::move(output));
    auto meta = movieMeta(4, 64, 32);
    meta.hasAudio = true;
    MoviePlayer player(sessionIn(folder, meta), soundMixer);
    player.play(0, OutputClock::make({{0, 4}}, 2, {}));
    pulled->pull(4800);  // past the tempo filter's first block
    const auto sound = pulled->pull(48000);
    EXPECT_NEAR(frequencyOf(sound, 48000), 440, 440 * 0.02);
    clock.advance(1.1);  // the time those frames took to play
    // Two seconds of output cover the four seconds of the recording.
    EXPECT_NEAR(player.outputTime(), 1.1, 1e-6);
    EXPECT_NEAR(player.currentTime(), 2.2, 1e-6);
}

TEST_F(PlayerFixture, ASeekWhilePlayingGoesOnWithTheOpenSoundFile) {
    // The screen's sound names its second: 300 Hz in the first, 100 Hz more in each after.
    run("ffmpeg -loglevel error -y -f lavfi -i color=size=64x32:rate=30:duration=6 -f lavfi -i "
        "'aevalsrc=sin(2*PI*(300+100*floor(t))*t):s=48000:d=6' -shortest -c:v libx264 -c:a aac '" +
        (folder / "screen.mp4").string() + "'");
    auto output = std::make_unique<PulledOutput>();
    auto* pulled = output.get();
    auto soundMixer = std::make_shared<PreviewMixer>(clock, std::move(output));
    auto meta = movieMeta(6, 64, 32);
    meta.hasAudio = true;
    MoviePlayer player(sessionIn(folder, meta), soundMixer);
    const auto plain = OutputClock::make({{0, 6}}, 1, {});
    player.play(0.2, plain);
    pulled->pull(4800);
    clock.advance(0.1);
    ASSERT_NEAR(frequencyOf(pulled->pull(9600), 48000), 300, 300 * 0.02);
    clock.advance(0.2);
    ASSERT_EQ(player.soundFiles().opened(), 1);
    struct Case {
        double to;
        double hz;  // heard from 0.1 s to 0.3 s after the seek
    };
    for (const Case c : {Case{3.4, 600}, Case{1.4, 400}, Case{5.2, 800}}) {
        SCOPED_TRACE(c.to);
        player.seek(c.to, true);
        EXPECT_NEAR(player.currentTime(), c.to, 1e-9);
        // The host's clock moves on with the sound that is pulled.
        pulled->pull(4800);
        clock.advance(0.1);
        EXPECT_NEAR(frequencyOf(pulled->pull(9600), 48000), c.hz, c.hz * 0.02);
        clock.advance(0.2);
        EXPECT_NEAR(player.currentTime(), c.to + 0.3, 0.01);
        EXPECT_TRUE(player.isPlaying());
    }
    // Every run read the file opened when the player was made.
    EXPECT_EQ(player.soundFiles().opened(), 1);
}

TEST_F(PlayerFixture, AnEditUnderThePlayheadGoesOnAtTheNextKeptTime) {
    writeScreen(150);
    ASSERT_FALSE(HasFatalFailure());
    MoviePlayer player(sessionIn(folder, movieMeta(5)), mixer);
    const EditorSettings settings;
    player.play(0, OutputClock::make({{0, 5}}, 1, {}));
    clock.advance(2);
    ASSERT_NEAR(player.currentTime(), 2, 0.02);
    // The cut takes 1.5 s to 4 s: the run goes on from where the next piece
    // begins in output time, not from the start.
    player.editChanged(settings, settings, OutputClock::make({{0, 1.5}, {4, 5}}, 1, {}), player.currentTime(), true);
    EXPECT_NEAR(player.outputTime(), 1.5, 1e-9);
    clock.advance(0.5);
    EXPECT_NEAR(player.currentTime(), 4.5, 0.02);
    // Cut from before the playhead to the end: the output is over.
    player.editChanged(settings, settings, OutputClock::make({{0, 1.5}}, 1, {}), player.currentTime(), true);
    EXPECT_NEAR(player.currentTime(), 1.5, 1e-9);
}

TEST_F(PlayerFixture, VolumesChangeInTheRunningMix) {
    // A 440 Hz tone as the microphone or as the screen's own sound; without a
    // microphone file the screen's sound is the voice and the microphone
    // volume has nothing to act on.
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 ";
    const std::string quiet = "-f lavfi -i anullsrc=r=48000:cl=mono -t 4 ";
    struct Case {
        const char* name;
        std::optional<std::string> mic;  // the microphone's input, when there is a file
        std::optional<std::string> screenSound;
        std::function<void(EditorSettings&)> change;
        double level;  // of the sound heard, against the level before
    };
    const Case cases[] = {
        {"microphone volume", tone, std::nullopt, [](EditorSettings& e) { e.micVolume = 0.5; }, 0.5},
        {"system volume", quiet, tone, [](EditorSettings& e) { e.systemVolume = 0.3; }, 0.5},
        {"microphone volume without a microphone file", std::nullopt, tone,
         [](EditorSettings& e) { e.micVolume = 0.5; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(folder / "mic.m4a");
        if (c.mic) run("ffmpeg -loglevel error -y " + *c.mic + "-c:a aac '" + (folder / "mic.m4a").string() + "'");
        run("ffmpeg -loglevel error -y -f lavfi -i color=size=64x32:rate=30:duration=4 " + c.screenSound.value_or("") +
            "-shortest -c:v libx264 " + (c.screenSound ? "-c:a aac '" : "'") + (folder / "screen.mp4").string() + "'");
        ASSERT_FALSE(HasFatalFailure());
        auto output = std::make_unique<PulledOutput>();
        auto* pulled = output.get();
        auto soundMixer = std::make_shared<PreviewMixer>(clock, std::move(output));
        auto meta = movieMeta(4, 64, 32);
        meta.hasAudio = true;
        meta.mic = "mic.m4a";
        MoviePlayer player(sessionIn(folder, meta), soundMixer);
        const auto plain = OutputClock::make({{0, 4}}, 1, {});
        const EditorSettings before;
        player.editChanged(before, before, plain, 0, false);
        player.play(0, plain);
        auto level = [](const std::vector<float>& v) {
            double sum = 0;
            for (float x : v) sum += double(x) * x;
            return std::sqrt(sum / double(v.size()));
        };
        pulled->pull(4800);
        const double old = level(pulled->pull(9600));
        ASSERT_GT(old, 0.01);
        const uint64_t runs = player.runsStarted();
        EditorSettings now = before;
        c.change(now);
        player.editChanged(before, now, plain, player.currentTime(), true);
        EXPECT_EQ(player.runsStarted(), runs) << "the run goes on";
        EXPECT_NEAR(level(pulled->pull(9600)) / old, c.level, 0.03);
        player.pause();
    }
}

TEST_F(PlayerFixture, FilesThatCannotBePlayedWholePlayWhatTheyCan) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
        bool hasVideo;
    };
    const std::vector<Case> cases = {
        {"missing moov",
         [](const fs::path& p) {
             writeBarcodeMovie(p.string(), 90, {});
             fs::resize_file(p, fs::file_size(p) / 2);
         },
         false},
        {"no video",
         [](const fs::path& p) {
             run("ffmpeg -loglevel error -y -f lavfi -i sine=frequency=300:duration=3 -c:a aac -f mp4 '" + p.string() +
                 "'");
         },
         false},
        {"variable frame rate",
         [](const fs::path& p) {
             auto writer = MovieWriter::create(p.string(), {kBarcodeWidth, kBarcodeHeight});
             ASSERT_TRUE(writer.ok());
             double t = 0;
             for (int i = 0; i < 60; ++i, t += (i % 3 == 0 ? 0.1 : 0.02))
                 ASSERT_TRUE(writer.value()->addFrame(barcodeFrame(i), t));
             ASSERT_FALSE(writer.value()->finish());
         },
         true},
        {"odd size",
         [](const fs::path& p) {
             run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=131x37:rate=25:duration=3 -c:v libx264 "
                 "-pix_fmt yuv444p -f mp4 '" +
                 p.string() + "'");
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / "screen.mp4";
        fs::remove(file);
        c.write(file);
        ASSERT_FALSE(HasFatalFailure());
        MoviePlayer player(sessionIn(folder, movieMeta(3)), mixer);
        EXPECT_EQ(bool(player.screen()), c.hasVideo);
        player.seek(1.3, false);
        ASSERT_TRUE(player.waitUntilReady(0));
        const auto still = player.newestFrames().screen;
        EXPECT_EQ(bool(still), c.hasVideo);
        if (c.hasVideo) {
            Truth truth(file);
            auto expected = truth.grabber->frameAt(1.3);
            ASSERT_TRUE(expected);
            EXPECT_NEAR(still->fileTime, expected->time, 1e-6);
            QImage buffer;
            EXPECT_EQ(still->picture->image(buffer).size(), expected->image.size());
        }
        // The clock runs whatever the pictures do.
        player.play(0, OutputClock::make({{0, 3}}, 1, {}));
        clock.advance(1.0);
        EXPECT_NEAR(player.currentTime(), 1.0, 0.011);
        if (c.hasVideo) {
            ASSERT_TRUE(player.waitUntilReady(player.outputTime()));
            EXPECT_TRUE(player.newestFrames().screen);
        }
        player.pause();
    }
}

TEST(StorePlayback, TheStorePlaysTheEditThroughThePlayer) {
    Fixture f;
    f.meta = movieMeta(5);
    f.meta.clickTimestamps.clear();
    writeBarcodeMovie((f.folder / "screen.mp4").string(), 150, {});
    ASSERT_FALSE(HasFatalFailure());
    EditorServices services;
    usePlayback(services,
                [](Scheduler& s) -> std::unique_ptr<AudioOutput> { return std::make_unique<NullAudioOutput>(s); });
    auto store = f.open(services);
    auto& player = dynamic_cast<MoviePlayer&>(store->player());
    Truth truth(f.folder / "screen.mp4");

    // A cut from 1 s to 2 s: playing from 0.5 s crosses it.
    store->edit([](EditorSettings& s) { s.removedRanges = {{1, 2}}; });
    store->seek(0.5);
    store->play();
    f.clock.advance(1.0);
    EXPECT_NEAR(store->currentTime(), 2.5, 0.03);  // within a tick and a pull
    store->pause();
    EXPECT_FALSE(player.isPlaying());
    // A paused seek shows that very source frame, inside the cut too.
    store->seek(1.37);
    ASSERT_TRUE(player.waitUntilReady(0));
    EXPECT_EQ(indexOf(player.newestFrames().screen), truth.at(1.37));
    // Playing to the end stops there and parks the playhead at the edit's end.
    store->play();
    f.clock.advance(6);
    EXPECT_FALSE(store->isPlaying());
    EXPECT_DOUBLE_EQ(store->currentTime(), 5);
    settle(*store);
}

TEST(SilentOutput, WithoutASoundServerTheClockStillRuns) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/vantrel-no-server");
    VirtualScheduler clock;
    auto output = AudioOutput::open(clock);
    qunsetenv("PULSE_SERVER");
    ASSERT_TRUE(output);
    EXPECT_FALSE(output->audible());
    int pulls = 0;
    ASSERT_TRUE(output->start([&](float*, size_t) { ++pulls; }));
    clock.advance(2.5);
    EXPECT_EQ(output->playedFrames(), uint64_t(2.5 * AudioOutput::kSampleRate));
    EXPECT_GT(pulls, 100);
}

// The silent clock is heard continuously, not in steps of a pull: a frame
// shown by it is never up to a pull late. It renders one pull ahead, like a
// device, and what was rendered counts as heard once it stops.
TEST(SilentOutput, TheClockRunsBetweenPullsAndStopsAtWhatWasRendered) {
    VirtualScheduler clock;
    NullAudioOutput output(clock, 0.01);
    ASSERT_TRUE(output.start([](float*, size_t) {}));
    for (const double t : {0.0, 0.004, 0.013, 0.0199, 0.5071}) {
        SCOPED_TRACE(t);
        clock.advanceTo(t);
        EXPECT_EQ(output.playedFrames(), uint64_t(std::floor(t * AudioOutput::kSampleRate + 1e-6)));
        EXPECT_GE(output.renderedFrames(), output.playedFrames());
        EXPECT_LE(output.renderedFrames() - output.playedFrames(), uint64_t(0.01 * AudioOutput::kSampleRate));
    }
    output.stop();
    const uint64_t rendered = output.renderedFrames();
    EXPECT_EQ(output.playedFrames(), rendered);
    clock.advance(1);
    EXPECT_EQ(output.playedFrames(), rendered);
    // A new run goes on from there.
    ASSERT_TRUE(output.start([](float*, size_t) {}));
    clock.advance(0.25);
    EXPECT_EQ(output.playedFrames(), rendered + uint64_t(0.25 * AudioOutput::kSampleRate));
}

}  // namespace
}  // namespace vantrel::test
