// The player's clock against sound servers that are slow to play or to
// report what they play: a reported latency that starts at 2 s and settles, a
// woken sink that asks for its first block late, a sound heard late. The
// picture moves from Play, never jumps nor runs back, and ends in step with
// the sound (which skips ahead to it when it began late, by seeking, sample
// for sample, even 30 s on). All in virtual time, read from the player's own
// clocks.
#include "Audio/AudioPlan.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Playback/PlaybackClock.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Platform/Core/Scheduler.h"
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace vantrel::test {
namespace {

constexpr double kRate = AudioOutput::kSampleRate;

// A sound server's stream driven by the test's clock: from `asksAfter`
// seconds on it asks for blocks every 10 ms and keeps 40 ms rendered ahead,
// and counts as heard what was rendered by now less the latency it reports,
// `latency(seconds since the start)`.
class SettlingOutput final : public AudioOutput {
public:
    SettlingOutput(VirtualScheduler& clock, std::function<double(double)> latency, double asksAfter)
        : clock_(clock), latency_(std::move(latency)), asksAfter_(asksAfter) {}

    bool start(Render render) override {
        render_ = std::move(render);
        startedAt_ = clock_.now();
        base_ = rendered_;
        running_ = true;
        pull();
        task_ = clock_.every(0.01, [this] { pull(); });
        return true;
    }
    void stop() override {
        task_.reset();
        running_ = false;
    }
    bool running() const override { return running_; }
    uint64_t renderedFrames() const override { return rendered_; }
    // Heard continuously, as a device plays, never beyond what was rendered.
    uint64_t playedFrames() const override {
        const double t = clock_.now() - startedAt_;
        const double heard = std::floor((t - asksAfter_ + 0.04 - latency_(t)) * kRate);
        return base_ + uint64_t(std::clamp(heard, 0.0, double(rendered_ - base_)));
    }
    bool audible() const override { return true; }

    // Every block rendered, when asked for.
    bool keep = false;
    std::vector<float> kept;

private:
    void pull() {
        const double t = clock_.now() - startedAt_;
        if (t < asksAfter_) return;
        const auto target = base_ + uint64_t(std::floor((t - asksAfter_ + 0.04) * kRate));
        if (target <= rendered_) return;
        std::vector<float> block((target - rendered_) * kChannels);
        if (render_) render_(block.data(), target - rendered_);
        if (keep) kept.insert(kept.end(), block.begin(), block.end());
        rendered_ = target;
    }

    VirtualScheduler& clock_;
    std::function<double(double)> latency_;
    double asksAfter_;
    Render render_;
    TaskHandle task_;
    bool running_ = false;
    double startedAt_ = 0;
    uint64_t base_ = 0, rendered_ = 0;
};

struct Server {
    const char* name;
    std::function<double(double)> latency;
    double asksAfter;  // seconds before it asks for its first block
    double inStepBy;   // seconds after Play
};

TEST(PlayStartClock, ThePictureMovesFromPlayAndEndsInStepWithTheSound) {
    TempDir dir;
    const fs::path folder = dir / "take";
    fs::create_directories(folder);
    MovieWriterOptions options;
    options.fpsNum = 10;
    writeBarcodeMovie((folder / "screen.mp4").string(), 160, options);
    ASSERT_FALSE(HasFatalFailure());

    auto steady = [](double) { return 0.04; };
    const Server servers[] = {
        // A woken sink: 2 s reported until the server's timing arrives, then 40 ms.
        {"settles at once", [](double t) { return t < 1.5 ? 2.0 : 0.04; }, 0, 2.5},
        // The estimate shrinks over two seconds: followed, never skipped on.
        {"settles gradually", [](double t) { return std::max(0.04, 2.0 - t); }, 0, 4},
        // A woken sink that asks for its first block two seconds late: the
        // sound skips ahead to the picture.
        {"asks two seconds late", steady, 2, 2.5},
        // The sound itself is heard a second late: it skips ahead too.
        {"heard a second late", [](double) { return 1.04; }, 0, 1.5},
        {"a steady server", steady, 0, 1},
    };
    for (const auto& server : servers) {
        SCOPED_TRACE(server.name);
        VirtualScheduler clock;
        auto owned = std::make_unique<SettlingOutput>(clock, server.latency, server.asksAfter);
        auto mixer = std::make_shared<PreviewMixer>(clock, std::move(owned));
        MoviePlayer player(sessionIn(folder, movieMeta(16)), mixer);
        ASSERT_TRUE(player.screen());
        const auto edit = OutputClock::make({{0, 16}}, 1, {});
        player.play(0, edit);
        const double start = clock.now();

        const double tick = 1.0 / 60;
        double last = player.outputTime(), worstStep = 0, offBy = 0;
        EXPECT_EQ(last, 0);
        while (clock.now() - start < server.inStepBy + 1) {
            clock.advance(tick);
            const double o = player.outputTime();
            const double since = clock.now() - start;
            // Moving from Play, at the host's pace give or take the slew.
            if (since <= 0.15) {
                EXPECT_NEAR(o, since, PlaybackClock::kSlew * since + 1e-9);
            }
            EXPECT_GE(o, last) << "at " << since;
            worstStep = std::max(worstStep, o - last);
            last = o;
            if (since >= server.inStepBy) {
                const auto sound = player.soundOutputTime();
                ASSERT_TRUE(sound) << "at " << since;
                offBy = std::max(offBy, std::fabs(o - *sound));
            }
        }
        // No step the eye sees: at most the slew's pace per display tick.
        EXPECT_LE(worstStep, tick * (1 + PlaybackClock::kSlew) + 1e-9);
        // In step: the clock is the sound's.
        EXPECT_LT(offBy, 1e-6);
        player.pause();
    }
}

TEST(PlayStartClock, ASoundThirtySecondsLateSeeksToItsPictureWithoutHoldingTheMixer) {
    TempDir dir;
    const fs::path folder = dir / "take";
    fs::create_directories(folder);
    // Every second of the sound has a pitch of its own.
    run("ffmpeg -loglevel error -y -f lavfi -i color=size=64x32:rate=10:duration=40 -f lavfi -i "
        "'aevalsrc=0.3*sin(2*PI*(300+25*floor(t))*t):s=48000:d=40' -shortest -c:v libx264 -c:a aac '" +
        (folder / "screen.mp4").string() + "'");
    auto meta = movieMeta(40, 64, 32);
    meta.hasAudio = true;
    const auto edit = OutputClock::make({{0, 40}}, 1, {});

    VirtualScheduler clock;
    auto owned = std::make_unique<SettlingOutput>(
        clock, [](double) { return 0.04; }, 30);
    auto& output = *owned;
    output.keep = true;
    auto mixer = std::make_shared<PreviewMixer>(clock, std::move(owned));
    MoviePlayer player(sessionIn(folder, meta), mixer);
    ASSERT_TRUE(player.screen());
    player.play(0, edit);
    const double start = clock.now();
    while (clock.now() - start < 33) {
        clock.advance(1.0 / 60);
        player.outputTime();
    }

    // One skip of the 30 s, made by seeking: a small part of a second decoded.
    const auto skip = mixer->lastSkip();
    ASSERT_TRUE(skip);
    EXPECT_NEAR(double(skip->frames) / kRate, 30, 0.5);
    EXPECT_LT(skip->decoded, uint64_t(kRate / 2));
    // The main thread's calls never waited long for the output's work (it
    // holds the lock for a block's mixing; the skip's seek is outside it).
    EXPECT_LT(mixer->longestHold(), 0.016);
    // In step, and what is heard is the recording's sound at that time,
    // sample for sample, as a plan read straight there gives it.
    const double o = player.outputTime();
    const auto sound = player.soundOutputTime();
    ASSERT_TRUE(sound);
    EXPECT_NEAR(o, *sound, 1e-6);
    EXPECT_NEAR(o, 33, 0.2);
    const int64_t streamAtZero = int64_t(output.playedFrames()) - std::llround(*sound * kRate);
    EditorSettings quiet;
    quiet.loudnessNormalize = false;
    quiet.musicTrack = MusicTrack::none;
    quiet.clickSoundsEnabled = quiet.transitionSounds = false;
    auto reference = buildAudio(folder / "screen.mp4", std::nullopt, meta, quiet, edit);
    ASSERT_TRUE(reference.plan);
    const auto from = uint64_t(31 * kRate), frames = uint64_t(kRate);
    std::vector<float> expected(2 * (from + frames));
    ASSERT_EQ(reference.plan->readFloat(expected.data(), from + frames), from + frames);
    // The stream's frame where output second 31 was heard.
    const int64_t first = streamAtZero + int64_t(from);
    ASSERT_GE(first, 0);
    ASSERT_LE(size_t(first) + frames, output.kept.size() / 2);
    float worst = 0;
    for (size_t i = 0; i < 2 * frames; ++i)
        worst = std::max(worst, std::fabs(output.kept[2 * size_t(first) + i] - expected[2 * from + i]));
    // A decoder that jumped may differ in the last bits from one that walked
    // on (its noise substitution); a frame out of place differs by hundredths.
    EXPECT_LT(worst, 1e-3f);
    player.pause();
}

}  // namespace
}  // namespace vantrel::test
