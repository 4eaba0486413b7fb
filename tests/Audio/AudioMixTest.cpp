/*
 * Checks the generated effect sounds, the gain that levels a voice, the tracks written from timed
 * sounds, and the choice of sounds for joins and overlays. The track tests write a float file and
 * read it back through FloatAudioFileReader, then compare samples with sums worked out from the
 * same generated click or from hand-made events. Most of these comparisons are exact, so the order
 * of adding and clipping matters as well as the position. The gain tests use both hand-made levels
 * and levels measured from a written file.
 */
#include "Audio/AudioMix.h"

#include "Audio/FloatAudioFile.h"
#include "AudioTestSupport.h"
#include "Model/OverlayItem.h"
#include "Platform/Base/VantrelError.h"
#include "Timeline/OutputClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {
float peakOf(const std::vector<float>& s) {
    float p = 0;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}
// Reads in chunks until a read gives 0 frames, then checks the total against the frame count the
// file declares. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::vector<float> readMono(const fs::path& p) {
    FloatAudioFileReader r(p);
    EXPECT_EQ(r.channelCount(), 1);
    std::vector<std::vector<float>> chunk;
    std::vector<float> all;
    while (r.read(chunk, 4096)) all.insert(all.end(), chunk[0].begin(), chunk[0].end());
    EXPECT_EQ(all.size(), r.frameCount());
    return all;
}
}  // namespace

TEST(AudioMixSounds, LengthsFirstSamplesAndPeaks) {
    // The click counts fit 0.035 s rounded up (1543.5 gives 1544), so even a rate of 1 yields a
    // sample. The whoosh at 0.45 s and the pop at 0.12 s are cut down instead: at rate 10 they
    // hold 4 and 1 samples, at rate 1 none.
    struct Case {
        double rate;
        size_t click, whoosh, pop;
    } cases[] = {{48000, 1680, 21600, 5760}, {44100, 1544, 19845, 5292}, {10, 1, 4, 1}, {1, 1, 0, 0}};
    for (auto c : cases) {
        EXPECT_EQ(AudioMix::clickSamples(c.rate).size(), c.click) << c.rate;
        EXPECT_EQ(AudioMix::whooshSamples(c.rate).size(), c.whoosh) << c.rate;
        EXPECT_EQ(AudioMix::popSamples(c.rate).size(), c.pop) << c.rate;
    }
    auto click = AudioMix::clickSamples(48000);
    // The click starts away from zero, which lets the placement test below see the exact frame
    // where it lands.
    EXPECT_NEAR(click[0], -0.164894, 1e-6);
    auto pop = AudioMix::popSamples(48000);
    auto whoosh = AudioMix::whooshSamples(48000);
    EXPECT_EQ(pop[0], 0.0f);
    EXPECT_EQ(whoosh[0], 0.0f);
    EXPECT_FLOAT_EQ(peakOf(pop), 0.9f);
    EXPECT_FLOAT_EQ(peakOf(whoosh), 0.9f);
    // Silence has no peak to scale by and must come back unchanged instead of being divided by
    // zero.
    EXPECT_EQ(AudioMix::normalized({0, 0, 0}, 0.9f), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(AudioMix::normalized({0.5f, -0.25f}, 1.0f), (std::vector<float>{1.0f, -0.5f}));
}

TEST(AudioMixGain, LevellingTargetsAndLimits) {
    // Levels with a floor of -60: nine values at the floor, a speech level at
    // the 90th percentile and a peak above it.
    auto levels = [](float speech, float peak) {
        std::vector<float> db(10, -60.0f);
        // Of the 91 values in ascending order, entry 9 is still the floor and entry 81 is speech;
        // the lone peak at entry 90 shifts neither.
        db.insert(db.end(), 80, speech);
        db.push_back(peak);
        return AudioLevels{db};
    };
    // The gain in dB is the smaller of -1 - peak and target - speech, held between -8 and +14,
    // then turned into a factor by 10^(dB / 20). Speech at -40 with a peak of -20 gives min(19,
    // 25) = 19, held to 14, a factor of 5.01.
    struct Case {
        AudioLevels l;
        float gain;
    } cases[] = {
        {AudioLevels{}, 1.7782794f},        // peak = speech = -20: +5 dB
        {levels(-20, -0.5f), 0.94406086f},  // -0.5 dB keeps the peak at -1
        {levels(-30, -6), 1.7782794f},      // min(5, 15)
        {levels(-40, -20), 5.0118723f},     // 19 clamped to +14
        {levels(-50, -0.5f), 0.94406086f},  // min(-0.5, 35)
        {levels(-55, -20), 1.0f},           // speech not 6 dB above the floor
        {levels(-20, 30), 0.39810717f},     // never below -8 dB
    };
    for (auto& c : cases) EXPECT_NEAR(AudioMix::loudnessGain(c.l, -15), c.gain, 1e-6) << c.l.db.size();
}

TEST(AudioMixGain, SingleLoudSamplesDoNotHoldTheLevellingBack) {
    // Measured from sound: a tenth of room noise at -60 dB, speech at -30 dB,
    // its loudest 20 ms at -6 dB, and one sample (a plosive) at -1 dBFS. The
    // 20 ms levels decide: min(-1 - (-6), -15 - (-30)) = +5 dB.
    TempDir dir;
    const int rate = 16000;
    const double a = std::sqrt(2.0);  // sine amplitude of a given RMS
    std::vector<float> s;
    auto add = [&](double seconds, double rmsDb) {
        // At 400 Hz a 20 ms window holds exactly 8 cycles, so its level equals the wanted RMS. The
        // durations below are multiples of 20 ms for the same reason: the -6 dB burst fills one
        // window and is not split over two.
        auto part = sine(400, a * std::pow(10.0, rmsDb / 20), rate, size_t(seconds * rate));
        s.insert(s.end(), part.begin(), part.end());
    };
    add(0.5, -60);
    add(3.0, -30);
    add(0.02, -6);
    add(0.48, -30);
    // Spread over the 320 samples of its window, this one sample lifts the level only from -30 to
    // about -24.6 dB, well under the -6 dB burst. Taken as the peak itself, -1 dBFS would allow no
    // gain at all.
    s[size_t(1.5 * rate) + 3] = std::pow(10.0f, -1.0f / 20.0f);
    writeWav(dir / "voice.wav", rate, {s});
    auto levels = AudioLevels::measure(dir / "voice.wav");
    ASSERT_TRUE(levels);
    auto [floor, speech] = levels->floorAndSpeech();
    EXPECT_NEAR(floor, -60, 0.05);
    EXPECT_NEAR(speech, -30, 0.05);
    EXPECT_NEAR(*std::max_element(levels->db.begin(), levels->db.end()), -6, 0.05);
    EXPECT_NEAR(20 * std::log10(AudioMix::loudnessGain(*levels, -15)), 5.0, 0.01);
}

TEST(AudioMixTracks, PlacementRoundingSkipsAndClipping) {
    TempDir dir;
    auto click = AudioMix::clickSamples(48000);
    auto p = dir / "clicks.caf";
    // -0.01, inf and NaN are skipped; 0.02083 s rounds to sample 1000; the two
    // clicks 10 ms apart overlap and add.
    AudioMix::writeClickTrack(p, 1.0, {-0.01, INFINITY, NAN, 0.02083, 0.5, 0.51, 1.0}, 48000);
    auto s = readMono(p);
    // The click at 1.0 s would start at frame 48000, one past the last, so it adds nothing and
    // does not lengthen the track.
    ASSERT_EQ(s.size(), 48000u);
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(s[i], 0.0f) << i;
    EXPECT_EQ(s[1000], click[0] * 0.35f);
    // Frame 24600 is 600 samples into the click at 0.5 s and 120 into the one at 0.51 s, which
    // starts at frame 24480.
    EXPECT_EQ(s[24000 + 600], std::clamp(click[600] * 0.35f + click[120] * 0.35f, -1.0f, 1.0f));

    // Events: one at 0 longer than the track, one exactly at the end (skipped),
    // two loud ones that clip.
    std::vector<float> ramp(200);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 200;
    // At 48 kHz, 0.001 s is frame 48 and 0.002 s is frame 96, the end of the track. Negative zero
    // counts as the start and is not skipped like a negative time.
    std::vector<AudioMix::Event> events{{0.0, ramp, 1.0f},
                                        {0.001, {0.9f, 0.9f}, 1.0f},
                                        {0.001, {0.9f, -0.9f}, 1.0f},
                                        {-0.0, {0.25f}, 0.5f},
                                        {0.002, {1.0f}, 1.0f}};
    auto q = dir / "events.caf";
    AudioMix::writeEventTrack(q, 0.002, events, 48000);  // 96 frames
    auto e = readMono(q);
    ASSERT_EQ(e.size(), 96u);
    EXPECT_EQ(e[0], 0.125f);  // ramp 0 + 0.25 x 0.5
    EXPECT_EQ(e[48], 1.0f);   // 0.24 + 0.9 = 1.14 clipped, then + 0.9 stays 1
    // Clipping follows each added event: 0.245 + 0.9 is held to 1, then 0.9 is taken off, leaving
    // 0.1. Clipping once after the whole sum would leave 0.245.
    EXPECT_EQ(e[49], std::clamp(std::clamp(ramp[49] + 0.9f, -1.0f, 1.0f) - 0.9f, -1.0f, 1.0f));
    EXPECT_EQ(e[95], ramp[95]);

    // A zero duration still makes one frame.
    AudioMix::writeClickTrack(p, 0, {0}, 48000);
    // The path held a one-second track before, so this also shows that writing replaces the old
    // file.
    EXPECT_EQ(readMono(p).size(), 1u);
}

TEST(AudioMixTracks, ChunkedWritingMatchesOneBuffer) {
    // Sounds that straddle the writer's chunk boundaries land exactly where a
    // single whole-track buffer would put them.
    TempDir dir;
    double rate = 48000;
    std::vector<double> times;
    // The step is about 830 frames, shorter than the 1680 of a click, so neighbours overlap, and
    // the last clicks run past the end of the track.
    for (double t = 1.3; t < 8; t += 0.0173) times.push_back(t);
    auto p = dir / "many.caf";
    AudioMix::writeClickTrack(p, 8.0, times, rate);
    auto got = readMono(p);
    auto click = AudioMix::clickSamples(rate);
    std::vector<float> expect(size_t(8 * rate), 0.0f);
    // The reference adds the clicks in time order and clamps after each one, because float sums
    // and clipping depend on the order and the comparison below is exact.
    for (double t : times) {
        size_t at = size_t(std::round(t * rate));
        for (size_t j = 0; j < click.size() && at + j < expect.size(); ++j)
            expect[at + j] = std::clamp(expect[at + j] + click[j] * 0.35f, -1.0f, 1.0f);
    }
    ASSERT_EQ(got, expect);
}

TEST(AudioMixTracks, BadArgumentsAndUnwritableFoldersFailWithTheirCodes) {
    TempDir dir;
    // Click tracks fail with code 60 and event tracks with 61. An error of another type is not
    // caught here and fails the test by itself.
    auto expectCode = [](int code, auto&& fn) {
        try {
            fn();
            ADD_FAILURE() << "no error";
        } catch (const VantrelError& e) {
            EXPECT_EQ(e.code(), code);
            EXPECT_FALSE(e.message().empty());
        }
    };
    expectCode(60, [&] { AudioMix::writeClickTrack(dir / "a.caf", NAN, {}, 48000); });
    expectCode(60, [&] { AudioMix::writeClickTrack(dir / "a.caf", -1, {}, 48000); });
    expectCode(61, [&] { AudioMix::writeEventTrack(dir / "a.caf", INFINITY, {}, 48000); });
    expectCode(61, [&] { AudioMix::writeEventTrack(dir / "a.caf", 1, {}, 0); });
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write into the folder whatever its permission bits say, so these two failures
    // cannot be provoked there.
    if (::geteuid() != 0) {
        expectCode(60, [&] { AudioMix::writeClickTrack(dir / "locked" / "c.caf", 1, {0.1}, 48000); });
        expectCode(61, [&] { AudioMix::writeEventTrack(dir / "locked" / "e.caf", 1, {}, 48000); });
    }
    expectCode(61, [&] { AudioMix::writeEventTrack(dir / "no-such-folder" / "e.caf", 1, {}, 48000); });
    EXPECT_TRUE(fs::is_empty(dir / "locked"));
    std::vector<fs::path> left;
    for (auto& e : fs::directory_iterator(dir.path())) left.push_back(e.path().filename());
    // No a.caf and no newly made folder may remain after the failed calls.
    EXPECT_EQ(left, std::vector<fs::path>{"locked"});
}

TEST(FloatAudioFile, FfmpegReadsWhatWeWrite) {
    TempDir dir;
    // The two channels differ in pitch and level, so swapped or wrongly interleaved channels would
    // show.
    PcmBuffer b{44100, {sine(1000, 0.5, 44100, 4410), sine(500, 0.25, 44100, 4410)}};
    auto p = dir / "stereo.caf";
    writeFloatFile(b, p);
    FloatAudioFileReader r(p);
    EXPECT_EQ(r.sampleRate(), 44100);
    EXPECT_EQ(r.channelCount(), 2);
    EXPECT_EQ(r.frameCount(), 4410u);
    std::vector<std::vector<float>> chunk;
    // Asking for more than the file holds gives a short read of what is there.
    ASSERT_EQ(r.read(chunk, 100000), 4410u);
    EXPECT_EQ(chunk, b.channels);
    // Decodable by FFmpeg as well: the mix and anyone inspecting a track use it.
    ASSERT_TRUE(ffmpeg("-i '" + p.string() + "' -f f32le '" + (dir / "raw.f32").string() + "'"));
    EXPECT_EQ(fs::file_size(dir / "raw.f32"), 4410u * 2 * 4);
}

TEST(AudioMixTransitions, WhooshesAtJoinsPopsAtOverlaysThinnedApart) {
    auto overlay = [](OverlayKind kind, double start) {
        OverlayItem o;
        o.kind = kind;
        o.startTime = start;
        return o;
    };
    struct Expect {
        double time;
        bool whoosh;
    };
    // A whoosh starts 0.08 s before its join in output time, whatever the speed: at double speed
    // the join at 5 s falls at 2.5 s and the whoosh at 2.42 s. A pop starts right at its overlay.
    // Source 3.2 s becomes output 1.2 s, only 0.28 s after the whoosh, and is dropped; 3.6 s
    // becomes 1.6 s and stays.
    struct Case {
        const char* name;
        std::vector<TimeRange> ranges;
        double speed;
        std::vector<OverlayItem> overlays;
        std::vector<Expect> events;
    } cases[] = {
        {"tiny gap is no join", {{0, 5}, {5.005, 9}}, 1, {}, {}},
        {"join at 5 s", {{0, 5}, {7, 9}}, 1, {}, {{4.92, true}}},
        {"join at twice the speed", {{0, 5}, {7, 9}}, 2, {}, {{2.42, true}}},
        {"pop too close to the whoosh", {{0, 1}, {3, 10}}, 1, {overlay(OverlayKind::checklist, 3.2)}, {{0.92, true}}},
        {"pop far enough", {{0, 1}, {3, 10}}, 1, {overlay(OverlayKind::checklist, 3.6)}, {{0.92, true}, {1.6, false}}},
        {"chapter bars and overlays in cuts are silent",
         {{0, 1}, {3, 10}},
         1,
         {overlay(OverlayKind::chapterBar, 5), overlay(OverlayKind::checklist, 2)},
         {{0.92, true}}},
        {"a join at the very start does not go below 0", {{0.5, 0.55}, {0.6, 3}}, 1, {}, {{0, true}}},
    };
    // Events carry samples and no kind, so they are told apart by comparing with sounds made at
    // the same rate.
    auto whoosh = AudioMix::whooshSamples(48000);
    auto pop = AudioMix::popSamples(48000);
    for (auto& c : cases) {
        auto clock = OutputClock::make(c.ranges, c.speed, {});
        auto events = AudioMix::transitionEvents(clock, c.overlays, 48000);
        ASSERT_EQ(events.size(), c.events.size()) << c.name;
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_NEAR(events[i].time, c.events[i].time, 1e-9) << c.name;
            EXPECT_EQ(events[i].samples, c.events[i].whoosh ? whoosh : pop) << c.name;
            EXPECT_EQ(events[i].gain, 0.4f);
        }
    }
}
