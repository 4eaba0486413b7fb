#include "Audio/AudioPlan.h"
#include "Audio/MusicSynth.h"

#include "AudioTestSupport.h"
#include "Platform/Base/VantrelError.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kRate = 48000;

// Encodes mono float samples as an AAC file through a float WAV.
fs::path makeAudioFile(const TempDir& dir, const std::string& name, const std::vector<float>& samples) {
    auto wav = dir / (name + ".wav");
    writeWav(wav, kRate, {samples});
    auto out = dir / name;
    EXPECT_TRUE(ffmpeg("-i '" + wav.string() + "' -c:a aac -b:a 192k '" + out.string() + "'"));
    return out;
}

void addTone(std::vector<float>& s, double from, double to, double freq, double amplitude) {
    for (size_t i = size_t(from * kRate); i < size_t(to * kRate) && i < s.size(); ++i)
        s[i] += float(amplitude * std::sin(2 * M_PI * freq * double(i) / kRate));
}

struct Mix {
    std::vector<float> left, right;
};
Mix readAll(AudioPlan& plan) {
    Mix m;
    std::vector<float> buf(4096 * 2);
    while (size_t n = plan.readFloat(buf.data(), 4096)) {
        for (size_t i = 0; i < n; ++i) {
            m.left.push_back(buf[2 * i]);
            m.right.push_back(buf[2 * i + 1]);
        }
    }
    return m;
}

// First time at or after `from` where 5 ms of sound rise above -30 dB.
double onsetAfter(const std::vector<float>& s, double from) {
    const size_t w = kRate / 200;
    for (size_t i = size_t(from * kRate); i + w < s.size(); i += w / 5)
        if (rmsDb(s, i, i + w) > -30) return double(i) / kRate;
    return -1;
}

// Frequency from the zero crossings (interpolated) between two times.
double frequency(const std::vector<float>& s, double from, double to) {
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = size_t(from * kRate); i + 1 < size_t(to * kRate); ++i) {
        if (s[i] <= 0 && s[i + 1] > 0) {
            double t = (double(i) + s[i] / (s[i] - s[i + 1])) / kRate;
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    return (crossings - 1) / (last - first);
}

EditorSettings quietSettings() {
    EditorSettings s;
    s.loudnessNormalize = false;
    s.musicTrack = MusicTrack::none;
    s.clickSoundsEnabled = false;
    s.transitionSounds = false;
    return s;
}

size_t leftoverTracks() {
    return tempFilesWithPrefix("vantrel-clicks-").size() + tempFilesWithPrefix("vantrel-sfx-").size() +
           tempFilesWithPrefix("vantrel-music-").size();
}

}  // namespace

TEST(AudioPlan, CutAndSpeedRangeFollowTheOutputClockAndKeepPitch) {
    // Source: 12 s with 440 Hz bursts. The edit cuts 2-5 s (long enough for the
    // reader to jump) and plays 7-9 s twice as fast.
    TempDir dir;
    std::vector<float> s(12 * kRate, 0.0f);
    for (double t : {1.0, 5.0, 9.5, 11.0}) addTone(s, t, t + 0.2, 440, 0.5);
    addTone(s, 7.2, 8.6, 440, 0.5);
    auto screen = makeAudioFile(dir, "screen.mp4", s);
    VantrelMeta meta;
    meta.hasAudio = true;
    auto clock = OutputClock::make({{0, 2}, {5, 12}}, 1, {{"fast", 7, 9, 2}});
    ASSERT_NEAR(clock.outputLength(), 8, 1e-9);

    auto build = buildAudio(screen, std::nullopt, meta, quietSettings(), clock);
    ASSERT_TRUE(build.plan);
    EXPECT_TRUE(build.warnings.empty());
    ASSERT_EQ(build.plan->tracks().size(), 1u);
    EXPECT_EQ(build.plan->tracks()[0].kind, AudioPlan::TrackKind::voice);
    EXPECT_EQ(build.plan->tracks()[0].volume, 1.0f);  // no microphone: the recording's sound at full level
    EXPECT_EQ(build.plan->frameCount(), uint64_t(8 * kRate));
    auto mix = readAll(*build.plan);
    ASSERT_EQ(mix.left.size(), size_t(8 * kRate));
    EXPECT_EQ(mix.left, mix.right);

    double searchFrom = 0.5;
    for (auto [source, outLength] : {std::pair{1.0, 0.2}, {5.0, 0.2}, {7.2, 0.7}, {9.5, 0.2}, {11.0, 0.2}}) {
        double predicted = *clock.outputForSource(source);
        double onset = onsetAfter(mix.left, searchFrom);
        EXPECT_NEAR(onset, predicted, 0.025) << "burst at source " << source;
        searchFrom = predicted + outLength + 0.05;
    }
    // The cut part is gone: nothing sounds between the bursts at 1 s and 2 s.
    EXPECT_LT(rmsDb(mix.left, size_t(1.3 * kRate), size_t(1.9 * kRate)), -60);
    // 7.2-8.6 s at 2x: 0.7 s at output 4.1-4.8 s, still 440 Hz.
    EXPECT_NEAR(frequency(mix.left, 4.15, 4.75), 440, 440 * 0.02);
    EXPECT_NEAR(rmsDb(mix.left, size_t(4.2 * kRate), size_t(4.7 * kRate)), -9.03, 1.0);
    EXPECT_NEAR(frequency(mix.left, 5.52, 5.68), 440, 440 * 0.02);
}

TEST(AudioPlan, MicrophoneVolumesAndTheScreenSound) {
    TempDir dir;
    std::vector<float> tone(3 * kRate, 0.0f);
    addTone(tone, 0, 3, 440, 0.5);
    auto mic = makeAudioFile(dir, "mic.m4a", tone);
    std::vector<float> other(3 * kRate, 0.0f);
    addTone(other, 0, 3, 1000, 0.25);
    auto screen = makeAudioFile(dir, "screen.mp4", other);
    VantrelMeta meta;
    meta.hasAudio = false;  // no loudness track: no levelling
    auto clock = OutputClock::make({{0, 3}}, 1, {});

    auto level = [&](double micVolume, double systemVolume, const fs::path& video) {
        auto settings = quietSettings();
        settings.micVolume = micVolume;
        settings.systemVolume = systemVolume;
        auto build = buildAudio(video, mic, meta, settings, clock);
        EXPECT_TRUE(build.plan);
        auto mix = readAll(*build.plan);
        return std::make_pair(rmsDb(mix.left, kRate / 2, 5 * kRate / 2), build.plan->tracks());
    };
    auto [full, tracksFull] = level(1.0, 0.0, screen);
    auto [half, tracksHalf] = level(0.5, 0.0, screen);
    EXPECT_NEAR(half - full, -6.02, 0.1);
    ASSERT_EQ(tracksHalf.size(), 2u);
    EXPECT_EQ(tracksHalf[0], (AudioPlan::Track{AudioPlan::TrackKind::voice, 0.5f, {}}));
    EXPECT_EQ(tracksHalf[1], (AudioPlan::Track{AudioPlan::TrackKind::recording, 0.0f, {}}));
    // The screen's sound adds at the system volume: 0.25 amplitude at 0.6.
    auto [both, tracksBoth] = level(0.0, 0.6, screen);
    EXPECT_NEAR(both, 20 * std::log10(0.25 * 0.6 / std::sqrt(2.0)), 0.3);

    // A microphone file without sound: the recording's own sound is the voice,
    // still at the microphone volume.
    std::ofstream(dir / "broken.m4a") << "no sound here";
    VantrelMeta withAudio;
    withAudio.hasAudio = true;
    auto settings = quietSettings();
    settings.micVolume = 0.7;
    auto fallback = buildAudio(screen, dir / "broken.m4a", withAudio, settings, clock);
    ASSERT_TRUE(fallback.plan);
    EXPECT_EQ(fallback.plan->tracks(), (std::vector<AudioPlan::Track>{{AudioPlan::TrackKind::voice, 0.7f, {}}}));

    // A microphone file shorter than the edit: silence from its end on, the timing kept.
    auto shortMic = makeAudioFile(dir, "short.m4a", std::vector<float>(tone.begin(), tone.begin() + kRate));
    auto build = buildAudio(screen, shortMic, meta, quietSettings(), OutputClock::make({{0, 3}}, 1, {}));
    ASSERT_TRUE(build.plan);
    EXPECT_EQ(build.plan->frameCount(), uint64_t(3 * kRate));
}

TEST(AudioPlan, LevellingAndDuckingUnderSpeech) {
    // Speech-like: 1 s of tone, 1 s of room noise, repeated; music ducks under it.
    TempDir dir;
    std::vector<float> s(8 * kRate);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> noise(-0.001f, 0.001f);
    for (auto& v : s) v = noise(rng);
    for (double t : {0.0, 2.0, 4.0, 6.0}) addTone(s, t, t + 1, 300, 0.3);
    auto mic = makeAudioFile(dir, "mic.m4a", s);
    VantrelMeta meta;
    meta.hasAudio = true;
    auto settings = quietSettings();
    settings.micVolume = 0;  // the voice is silent in the mix, so the music can be heard alone
    settings.musicTrack = MusicTrack::oceanWash;
    settings.musicVolume = 0.5;
    settings.musicDucking = true;
    auto clock = OutputClock::make({{0, 8}}, 1, {});
    PrivateTempEnv temp;
    size_t before = leftoverTracks();
    auto build = buildAudio(dir / "none.mp4", mic, meta, settings, clock);
    ASSERT_TRUE(build.plan);
    EXPECT_EQ(leftoverTracks(), before);  // the music file is open in the plan, not left in the folder
    const auto& tracks = build.plan->tracks();
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[1].kind, AudioPlan::TrackKind::music);
    const auto& ramps = tracks[1].ramps;
    ASSERT_GE(ramps.size(), 7u);
    EXPECT_EQ(ramps[0], (AudioMix::Ramp{0, 0.12, 0.5f, 0.14f}));
    EXPECT_NEAR(ramps[1].at, 1.35, 0.051);  // released 0.35 s after the speech stops
    EXPECT_EQ(ramps[1].seconds, 0.45);
    EXPECT_NEAR(ramps[2].at, 2.0, 0.051);

    auto mix = readAll(*build.plan);
    auto music = MusicSynth::render(MusicTrack::oceanWash, 8, kRate);
    // Under speech the music plays at 0.28 of its volume; in the pauses at full volume.
    double underSpeech = rmsDb(mix.left, size_t(2.3 * kRate), size_t(2.9 * kRate)) -
                         rmsDb(music->left, size_t(2.3 * kRate), size_t(2.9 * kRate));
    double inPause = rmsDb(mix.left, size_t(1.82 * kRate), size_t(1.92 * kRate)) -
                     rmsDb(music->left, size_t(1.82 * kRate), size_t(1.92 * kRate));
    EXPECT_NEAR(underSpeech, 20 * std::log10(0.14), 0.2);
    EXPECT_NEAR(inPause, 20 * std::log10(0.5), 0.2);
}

TEST(AudioPlan, DuckingRampsNeverOverlap) {
    // Speech levels per 20 ms: loud 0-0.5 s, quiet to 0.9 s, loud again 0.9-1.2 s.
    AudioLevels levels;
    for (int i = 0; i < 100; ++i) {
        double t = i * 0.02;
        levels.db.push_back((t < 0.5 || (t >= 0.9 && t < 1.2)) ? -10.0f : -60.0f);
    }
    auto clock = OutputClock::make({{0, 2}}, 1, {});
    auto ramps = duckingRamps(levels, 0.0f, clock);
    ASSERT_EQ(ramps.size(), 4u);
    EXPECT_EQ(ramps[0], (AudioMix::Ramp{0, 0.12, 0, 0}));  // music volume 0: both ramps run 0 to 0
    EXPECT_NEAR(ramps[1].at, 0.8, 1e-9);                   // last speech seen at 0.45 s, released 0.35 s later
    // The second duck (speech again at 0.9 s) waits for the release ramp to end.
    EXPECT_NEAR(ramps[2].at, 1.25, 1e-9);
    EXPECT_EQ(ramps[2].seconds, 0.12);
    for (size_t i = 1; i < ramps.size(); ++i) EXPECT_GE(ramps[i].at, ramps[i - 1].at + ramps[i - 1].seconds - 1e-12);
    // Speech that runs to the end leaves the music lowered.
    levels.db.assign(100, -60.0f);
    for (int i = 60; i < 100; ++i) levels.db[size_t(i)] = -10.0f;
    auto toEnd = duckingRamps(levels, 0.3f, clock);
    ASSERT_EQ(toEnd.size(), 1u);
    EXPECT_NEAR(toEnd[0].at, 1.2, 1e-9);
    EXPECT_FLOAT_EQ(toEnd[0].to, 0.084f);
    // No speech above the floor: no ramps.
    EXPECT_TRUE(duckingRamps(AudioLevels{std::vector<float>(50, -40.0f)}, 0.3f, clock).empty());
    EXPECT_TRUE(duckingRamps(levels, 0.3f, OutputClock{}).empty());
}

TEST(AudioPlan, WhichTracksTheMixHolds) {
    TempDir dir;
    std::vector<float> s(kRate, 0.1f);
    auto screen = makeAudioFile(dir, "screen.mp4", s);
    auto clock = OutputClock::make({{0, 1}}, 1, {});
    using K = AudioPlan::TrackKind;
    struct Case {
        const char* name;
        bool hasAudio, clicks;
        std::vector<double> clickTimes;
        std::vector<K> kinds;  // empty: no plan
    } cases[] = {
        {"clicks only", false, true, {0.5}, {K::clicks}},
        {"a click inside a cut", false, true, {5}, {}},
        {"nothing at all", false, false, {0.5}, {}},
        {"recording sound and clicks", true, true, {0, 0.5}, {K::voice, K::clicks}},
    };
    for (auto& c : cases) {
        VantrelMeta meta;
        meta.hasAudio = c.hasAudio;
        meta.clickTimestamps = c.clickTimes;
        auto settings = quietSettings();
        settings.clickSoundsEnabled = c.clicks;
        auto build = buildAudio(screen, std::nullopt, meta, settings, clock);
        std::vector<K> kinds;
        if (build.plan)
            for (auto& t : build.plan->tracks()) kinds.push_back(t.kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(bool(build.plan), !c.kinds.empty()) << c.name;
    }
}

TEST(AudioPlan, MissingMusicWarnsAndBadTemporaryFolderFails) {
    TempDir dir;
    auto screen = makeAudioFile(dir, "screen.mp4", std::vector<float>(kRate, 0.1f));
    VantrelMeta meta;
    meta.hasAudio = true;
    meta.clickTimestamps = {0.2};
    auto clock = OutputClock::make({{0, 1}}, 1, {});
    PrivateTempEnv temp;
    size_t before = leftoverTracks();

    // A shipped track whose file is not installed: the export keeps its sound
    // and says which music is missing.
    MusicDirEnv env(dir.path());
    auto settings = quietSettings();
    settings.musicTrack = MusicTrack::figaro;
    auto build = buildAudio(screen, std::nullopt, meta, settings, clock);
    ASSERT_TRUE(build.plan);
    EXPECT_EQ(build.plan->tracks().size(), 1u);
    ASSERT_EQ(build.warnings.size(), 1u);
    EXPECT_NE(build.warnings[0].find("The Marriage of Figaro"), std::string::npos) << build.warnings[0];
    // A corrupt file is reported the same way.
    std::ofstream(dir / "figaro.m4a") << "garbage";
    build = buildAudio(screen, std::nullopt, meta, settings, clock);
    ASSERT_EQ(build.warnings.size(), 1u);
    EXPECT_EQ(leftoverTracks(), before);

    // A temporary folder that cannot be used ends the build with the track's
    // code and leaves nothing behind.
    settings.clickSoundsEnabled = true;
    settings.transitionSounds = true;
    const char* old = std::getenv("TMPDIR");
    std::string saved = old ? old : "";
    for (auto bad : {dir / "no-such-folder", dir / "screen.mp4" / "sub"}) {
        setenv("TMPDIR", bad.c_str(), 1);
        try {
            buildAudio(screen, std::nullopt, meta, settings, clock);
            ADD_FAILURE() << "no error";
        } catch (const VantrelError& e) {
            EXPECT_EQ(e.code(), 60);
            EXPECT_FALSE(e.message().empty());
        }
    }
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    EXPECT_EQ(leftoverTracks(), before);
}

TEST(AudioPlan, SixteenBitOutputClipsAndEmptyEditsStayQuiet) {
    TempDir dir;
    std::vector<float> loud(kRate / 2, 0.0f);
    addTone(loud, 0, 0.5, 440, 0.9);
    auto screen = makeAudioFile(dir, "screen.mp4", loud);
    VantrelMeta meta;
    meta.hasAudio = true;
    auto settings = quietSettings();
    settings.micVolume = 4;  // the microphone at four times its level clips
    auto build = buildAudio(screen, screen, meta, settings, OutputClock::make({{0, 0.5}}, 1, {}));
    ASSERT_TRUE(build.plan);
    std::vector<int16_t> pcm(size_t(build.plan->frameCount()) * 2);
    ASSERT_EQ(build.plan->read(pcm.data(), build.plan->frameCount() + 100), build.plan->frameCount());
    EXPECT_EQ(*std::max_element(pcm.begin(), pcm.end()), 32767);
    EXPECT_EQ(*std::min_element(pcm.begin(), pcm.end()), -32767);
    EXPECT_EQ(build.plan->read(pcm.data(), 10), 0u);

    // An empty clock (duration 0): the tracks exist but hold no frames of sound.
    auto empty = buildAudio(screen, std::nullopt, meta, quietSettings(), OutputClock{});
    ASSERT_TRUE(empty.plan);
    EXPECT_EQ(empty.plan->frameCount(), 0u);
}

TEST(AudioPlan, LevelledVoiceWithClicksStaysUnderMinusOneDb) {
    // Quiet speech (300 Hz bursts at -30 dB) with isolated clicks near full
    // scale, which the 20 ms levels barely see: the voice gets the full gain of
    // the loudness rule, and the limiter keeps the clicks under -1 dBFS.
    TempDir dir;
    std::vector<float> s(6 * kRate);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-0.001f, 0.001f);
    for (auto& v : s) v = noise(rng);
    for (double t : {0.0, 2.0, 4.0}) addTone(s, t, t + 1, 300, 0.045);
    for (double t : {0.5, 2.25, 2.2501, 4.7}) s[size_t(t * kRate)] = 0.95f;
    s[size_t(2.6 * kRate)] = -0.97f;
    const auto mic = dir / "mic.wav";
    writeWav(mic, kRate, {s});
    VantrelMeta meta;
    meta.hasAudio = true;
    auto settings = quietSettings();
    settings.loudnessNormalize = true;
    auto build = buildAudio(dir / "none.mp4", mic, meta, settings, OutputClock::make({{0, 6}}, 1, {}));
    ASSERT_TRUE(build.plan);
    const float gain = build.plan->tracks()[0].volume;
    EXPECT_FLOAT_EQ(gain, AudioMix::loudnessGain(*AudioLevels::measure(mic), -15));
    EXPECT_GT(20 * std::log10(gain), 10.0);  // about +14 dB: far more than the clicks would allow unlimited
    auto mix = readAll(*build.plan);
    float peak = 0;
    for (float v : mix.left) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(20 * std::log10(peak), -1.0 + 1e-4);
    // Away from the clicks the speech is raised by the whole gain, in step with the source.
    const double raised = rmsDb(mix.left, size_t(0.05 * kRate), size_t(0.45 * kRate)) -
                          rmsDb(s, size_t(0.05 * kRate), size_t(0.45 * kRate));
    EXPECT_NEAR(raised, 20 * std::log10(gain), 0.1);
    for (size_t i = size_t(4.1 * kRate); i < size_t(4.2 * kRate); ++i) ASSERT_NEAR(mix.left[i], s[i] * gain, 1e-4) << i;
}

TEST(AudioPlan, FloatMixNeverExceedsFullScale) {
    // Tracks that add up past full scale without levelling (a microphone at four
    // times its level plus the screen's sound) are clipped before the encoder.
    TempDir dir;
    std::vector<float> loud(kRate / 2, 0.0f);
    addTone(loud, 0, 0.5, 440, 0.9);
    const auto screen = dir / "screen.wav";
    writeWav(screen, kRate, {loud});
    VantrelMeta meta;
    auto settings = quietSettings();
    settings.micVolume = 4;
    settings.systemVolume = 1;
    auto build = buildAudio(screen, screen, meta, settings, OutputClock::make({{0, 0.5}}, 1, {}));
    ASSERT_TRUE(build.plan);
    auto mix = readAll(*build.plan);
    ASSERT_EQ(mix.left.size(), size_t(kRate / 2));
    EXPECT_EQ(*std::max_element(mix.left.begin(), mix.left.end()), 1.0f);
    EXPECT_EQ(*std::min_element(mix.right.begin(), mix.right.end()), -1.0f);
}

TEST(AudioPlan, ASeekGoesOnAsAReadThatGotThereWithoutDecodingWhatItPassesOver) {
    // 40 s whose every second has a pitch of its own, so sound that goes on
    // from the wrong place shows; the microphone's pitches differ from the
    // screen's, and clicks sound near the places sought to.
    TempDir dir;
    auto steps = [](double base) {
        std::vector<float> s(40 * kRate, 0.0f);
        for (int k = 0; k < 40; ++k) addTone(s, k, k + 1, base + 25 * k, 0.3);
        return s;
    };
    const auto screen = makeAudioFile(dir, "screen.mp4", steps(300));
    const auto mic = makeAudioFile(dir, "mic.m4a", steps(1400));
    VantrelMeta meta;
    meta.hasAudio = true;
    meta.clickTimestamps = {2.0, 26.5, 30.4};
    auto settings = quietSettings();
    settings.clickSoundsEnabled = true;

    struct Case {
        const char* name;
        OutputClock clock;
        bool withMic;
        double seekTo;  // output seconds
        bool sampleExact;
    };
    const Case cases[] = {
        {"one kept piece", OutputClock::make({{0, 40}}, 1, {}), false, 30, true},
        {"the microphone and the screen after a cut", OutputClock::make({{0, 5}, {20, 40}}, 1, {}), true, 10.25, true},
        // The tempo filter starts afresh there: the same pitch, not the same samples.
        {"inside a sped-up range", OutputClock::make({{0, 40}}, 1, {{"fast", 20, 30, 2}}), false, 22.5, false},
    };
    auto readFrames = [](AudioPlan& plan, size_t frames) {
        std::vector<float> out(frames * 2, 0.0f);
        for (size_t done = 0; done < frames;) {
            const size_t n = plan.readFloat(out.data() + 2 * done, std::min<size_t>(frames - done, 4096));
            if (n == 0) break;
            done += n;
        }
        return out;
    };
    auto left = [](const std::vector<float>& stereo) {
        std::vector<float> l(stereo.size() / 2);
        for (size_t i = 0; i < l.size(); ++i) l[i] = stereo[2 * i];
        return l;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto micURL = c.withMic ? std::optional(mic) : std::nullopt;
        auto reference = buildAudio(screen, micURL, meta, settings, c.clock);
        auto sought = buildAudio(screen, micURL, meta, settings, c.clock);
        ASSERT_TRUE(reference.plan && sought.plan);
        const auto at = uint64_t(c.seekTo * kRate);
        readFrames(*reference.plan, size_t(at));
        readFrames(*sought.plan, kRate / 10);
        const uint64_t decodedBefore = sought.plan->decodedFrames();
        sought.plan->seek(at);
        EXPECT_EQ(sought.plan->position(), at);
        EXPECT_LT(sought.plan->decodedFrames() - decodedBefore, uint64_t(kRate / 2));

        const size_t compared = 3 * kRate / 2;
        const auto expected = readFrames(*reference.plan, compared);
        const auto got = readFrames(*sought.plan, compared);
        if (c.sampleExact) {
            float worst = 0;
            for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::fabs(got[i] - expected[i]));
            // A decoder that jumped may differ in the last bits from one
            // that walked on; a frame out of place differs by hundredths.
            EXPECT_LT(worst, 1e-3f);
        } else {
            EXPECT_NEAR(frequency(left(got), 0.1, 0.4), frequency(left(expected), 0.1, 0.4), 5);
            EXPECT_NEAR(rmsDb(got, 0, got.size()), rmsDb(expected, 0, expected.size()), 1.0);
        }
    }
    // Past the end: nothing more to read.
    auto whole = buildAudio(screen, std::nullopt, meta, settings, OutputClock::make({{0, 40}}, 1, {}));
    whole.plan->seek(50 * kRate);
    EXPECT_EQ(whole.plan->position(), whole.plan->frameCount());
    EXPECT_TRUE(readFrames(*whole.plan, 100) == std::vector<float>(200, 0.0f));
}
