// The preview's own sounds in the mixed stream: ducking in ticks, clicks only
// inside their step, music held in chunks near the playhead, and the
// waveform and thumbnails of an opened recording.
#include "Audio/AudioMix.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Playback/MixedPreviewAudio.h"
#include "Editor/Playback/MusicChunks.h"
#include "Editor/Services/PlaybackServices.h"
#include "Editor/Playback/Waveform.h"
#include "Platform/Core/Scheduler.h"
#include "PlaybackTestSupport.h"
#include "Editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

struct Sounds {
    VirtualScheduler clock;
    PulledOutput* pulled = nullptr;
    std::shared_ptr<PreviewMixer> mixer;
    std::unique_ptr<MixedPreviewAudio> audio;
    Sounds() {
        auto out = std::make_unique<PulledOutput>();
        pulled = out.get();
        mixer = std::make_shared<PreviewMixer>(clock, std::move(out));
        audio = std::make_unique<MixedPreviewAudio>(mixer);
    }
};

// Speech (-20 dB) from 1 s to 3 s over room noise (-60 dB).
AudioLevels speechLevels(float speech = -20) {
    AudioLevels levels;
    for (int i = 0; i < 250; ++i) levels.db.push_back(i >= 50 && i < 150 ? speech : -60);
    return levels;
}

TEST(PreviewSounds, DuckingReachesItsTargetAfterTheTicksItTakes) {
    Sounds s;
    EditorSettings settings;
    settings.musicTrack = MusicTrack::lofiTap;
    settings.musicVolume = 0.5;
    settings.musicDucking = true;
    const auto clock = OutputClock::make({{0, 5}}, 1, {});
    s.audio->start(settings, clock, 0.5, {}, speechLevels());
    ASSERT_TRUE(s.audio->ducking());
    EXPECT_FLOAT_EQ(s.audio->musicVolume(), 0.5f);
    const float base = 0.5f, ducked = 0.5f * 0.28f;
    auto within = [&](float target, float from) {
        return std::fabs(s.audio->musicVolume() - target) <= 0.052f * std::fabs(from - target) + 1e-6f;
    };
    double t = 1.0;
    for (int i = 0; i < 4; ++i, t += 1.0 / 60) s.audio->tick(t, t + 1.0 / 60);
    EXPECT_FALSE(within(ducked, base));
    s.audio->tick(t, t + 1.0 / 60);
    EXPECT_TRUE(within(ducked, base));
    for (int i = 0; i < 60; ++i, t += 1.0 / 60) s.audio->tick(t, t + 1.0 / 60);  // all the way down
    t = 3.5;
    for (int i = 0; i < 47; ++i, t += 1.0 / 60) s.audio->tick(t, t + 1.0 / 60);
    EXPECT_FALSE(within(base, ducked));
    s.audio->tick(t, t + 1.0 / 60);
    EXPECT_TRUE(within(base, ducked));

    // Speech no more than 6 dB above the room never ducks.
    s.audio->start(settings, clock, 0.5, {}, speechLevels(-55));
    EXPECT_FALSE(s.audio->ducking());
    s.audio->tick(1.5, 1.5 + 1.0 / 60);
    EXPECT_FLOAT_EQ(s.audio->musicVolume(), 0.5f);
}

TEST(PreviewSounds, ClicksSoundOnlyInsideTheirStep) {
    struct Step {
        double from, to;
        int sounded;
    };
    const std::vector<Step> steps = {
        {0.9, 1.0, 1},                     // a click at the upper end sounds
        {1.0, 1.1, 0},                     // and not again at the lower end of the next step
        {1.5, 2.1, 0},                     // a step of half a second or more is a jump
        {1.95, 2.05, 1}, {2.05, 2.04, 0},  // backwards
        {2.9, 3.3, 2},
    };
    Sounds s;
    EditorSettings settings;
    settings.clickSoundsEnabled = true;
    s.audio->start(settings, OutputClock::make({{0, 5}}, 1, {}), 0, {1.0, 2.0, 3.0, 3.2}, std::nullopt);
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << step.from << " to " << step.to);
        const int before = s.audio->clicksSounded();
        s.audio->tick(step.from, step.to);
        EXPECT_EQ(s.audio->clicksSounded() - before, step.sounded);
    }
    // What was sounded is in the stream, at the click's gain.
    Sounds one;
    one.audio->start(settings, OutputClock::make({{0, 5}}, 1, {}), 0, {1.0}, std::nullopt);
    one.audio->tick(0.9, 1.0);
    const auto click = AudioMix::clickSamples(AudioOutput::kSampleRate);
    const auto heard = one.pulled->pull(click.size());
    float clickPeak = 0, heardPeak = 0;
    for (float v : click) clickPeak = std::max(clickPeak, std::fabs(v));
    for (float v : heard) heardPeak = std::max(heardPeak, std::fabs(v));
    ASSERT_GT(clickPeak, 0.0f);
    EXPECT_NEAR(heardPeak, clickPeak * MixedPreviewAudio::kClickGain, 1e-6);
    settings.clickSoundsEnabled = false;
    Sounds quiet;
    quiet.audio->start(settings, OutputClock::make({{0, 5}}, 1, {}), 0, {1.0}, std::nullopt);
    quiet.audio->tick(0.9, 1.0);
    EXPECT_EQ(quiet.audio->clicksSounded(), 0);
}

TEST(PreviewSounds, MusicIsHeldInChunksNearThePlayhead) {
    MusicChunks music(MusicTrack::lofiTap, 120, 48000);
    const uint64_t chunk = music.chunkFrames();
    std::vector<float> l(4800), r(4800);
    for (uint64_t at : {uint64_t(0), 12 * chunk, 13 * chunk, 3 * chunk, 20 * chunk, 23 * chunk}) {
        music.waitFor(at);
        std::fill(l.begin(), l.end(), 0.0f);
        music.read(at + 1000, l.data(), r.data(), l.size());
        EXPECT_GT(*std::max_element(l.begin(), l.end()), 0.0f) << at;
        EXPECT_LE(music.heldChunks(), MusicChunks::kChunksHeld);
    }
    EXPECT_TRUE(music.playable());

    // A restart with the same track and length keeps the chunks; a length
    // that changes by 0.05 s or more renders anew.
    Sounds s;
    EditorSettings settings;
    settings.musicTrack = MusicTrack::lofiTap;
    s.audio->start(settings, OutputClock::make({{0, 10}}, 1, {}), 2, {}, std::nullopt);
    auto first = s.audio->music();
    s.audio->stop();
    s.audio->start(settings, OutputClock::make({{0, 10.04}}, 1, {}), 5, {}, std::nullopt);
    EXPECT_EQ(s.audio->music(), first);
    s.audio->start(settings, OutputClock::make({{0, 10.1}}, 1, {}), 5, {}, std::nullopt);
    EXPECT_NE(s.audio->music(), first);
    // The music plays from the output position of the playhead.
    s.audio->music()->waitFor(5 * 48000);
    const auto sound = s.pulled->pull(4800);
    EXPECT_GT(*std::max_element(sound.begin(), sound.end()), 0.0f);
}

TEST(PreviewSounds, TheMusicFollowsTheEditWhilePlaying) {
    Fixture f;
    PulledOutput* pulled = nullptr;
    EditorServices services;
    usePlayback(services, [&](Scheduler&) -> std::unique_ptr<AudioOutput> {
        auto out = std::make_unique<PulledOutput>();
        pulled = out.get();
        return out;
    });
    auto store = f.open(services);
    auto& audio = dynamic_cast<MixedPreviewAudio&>(store->previewAudio());
    store->edit([](EditorSettings& e) {
        e.musicTrack = MusicTrack::lofiTap;
        e.clickSoundsEnabled = false;
    });
    store->seek(3);
    store->play();
    ASSERT_TRUE(audio.music());
    EXPECT_NEAR(audio.music()->duration(), 10, 1e-9);

    // Cutting 2 s to 6 s under the playhead: the music is as long as the
    // output and goes on from the output time of the next kept time.
    store->edit([](EditorSettings& e) { e.removedRanges = {{2, 6}}; });
    ASSERT_TRUE(audio.music());
    EXPECT_NEAR(audio.music()->duration(), 6, 1e-9);
    audio.music()->waitFor(2 * 48000);
    ASSERT_TRUE(pulled);
    auto peak = [](const std::vector<float>& v) {
        float m = 0;
        for (float x : v) m = std::max(m, std::fabs(x));
        return m;
    };
    EXPECT_GT(peak(pulled->pull(4800)), 0.0f);

    // Picking no music while playing silences it at once.
    store->pickMusic(MusicTrack::none);
    EXPECT_EQ(peak(pulled->pull(4800)), 0.0f);
    store->pause();
}

TEST(PreviewSounds, WaveformPeaks) {
    std::vector<int16_t> samples(8000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 100 == 0 ? 16000 : 100);
    const auto peaks = Waveform::peaks(samples, 600);
    EXPECT_EQ(peaks.size(), 616u);
    EXPECT_FLOAT_EQ(*std::max_element(peaks.begin(), peaks.end()), 1.0f);
    const auto silent = Waveform::peaks(std::vector<int16_t>(8000, 0), 600);
    EXPECT_EQ(silent.size(), 616u);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0; }));
    EXPECT_TRUE(Waveform::peaks(std::vector<int16_t>{}, 600).empty());
    EXPECT_TRUE(Waveform::peaks("/nonexistent/file.mp4", 600).empty());
}

TEST(PreviewSounds, ThumbnailTimesAndGaps) {
    const auto times = EditorStore::thumbnailTimes(64, 32);
    ASSERT_EQ(times.size(), 32u);
    for (int i = 0; i < 32; ++i) EXPECT_DOUBLE_EQ(times[size_t(i)], 1 + 2 * i);

    auto image = [](int v) {
        QImage i(2, 2, QImage::Format_RGB32);
        i.fill(QColor(v, v, v));
        return i;
    };
    std::vector<QImage> images(12);
    images[2] = image(20);
    for (int i = 3; i < 12; ++i)
        if (i != 9) images[size_t(i)] = image(10 * i);
    auto filled = EditorStore::fillThumbnailGaps(images);
    ASSERT_EQ(filled.size(), 12u);
    EXPECT_EQ(filled[0], images[2]);
    EXPECT_EQ(filled[1], images[2]);
    EXPECT_EQ(filled[9], images[8]);
    EXPECT_TRUE(EditorStore::fillThumbnailGaps(std::vector<QImage>(5)).empty());
}

TEST(PreviewSounds, AnOpenedRecordingGetsItsThumbnailsAndWaveform) {
    Fixture f;
    f.meta = movieMeta(5);
    f.meta.hasAudio = true;
    run("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=440x248:rate=30:duration=5 -f lavfi -i "
        "sine=frequency=300:duration=5 -shortest -c:v libx264 -c:a aac '" +
        (f.folder / "screen.mp4").string() + "'");
    auto store = f.open();
    ASSERT_TRUE(waitFor([&] { return store->thumbnails().size() == 32 && store->audioLevels(); }));
    for (const auto& t : store->thumbnails()) EXPECT_EQ(t.size(), QSize(220, 124));
    // About 5 s at 8 kHz in 600 buckets: 66 samples each, about 607 values.
    EXPECT_GE(store->waveform().size(), 600u);
    EXPECT_LE(store->waveform().size(), 620u);
    settle(*store);
}

}  // namespace
}  // namespace vantrel::test
