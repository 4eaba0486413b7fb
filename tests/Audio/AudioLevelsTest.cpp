/*
 * Checks how sound files become a list of loudness levels, one per 20 ms, and what is then read
 * from that list. The first tests put small files into a temporary folder and send them through
 * measure, which gives nothing for an unreadable file but an empty list for a track without
 * frames. The later ones build the list by hand, so the time lookup, the floor and speech estimate
 * and the JSON form need no files.
 */
#include "Audio/AudioLevels.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

TEST(AudioLevels, WholeWindowsOnlyAndSineLevel) {
    TempDir dir;
    // At 16 kHz a window is 320 frames and a partial one at the end is dropped: 16319 frames give
    // 50 levels, one more gives 51.
    struct Case {
        size_t frames;
        size_t levels;
    } cases[] = {{16000, 50}, {16319, 50}, {16320, 51}, {319, 0}};
    for (auto c : cases) {
        auto p = dir / ("tone-" + std::to_string(c.frames) + ".wav");
        writeWav(p, 16000, {sine(440, 0.5, 16000, c.frames)});
        auto levels = AudioLevels::measure(p);
        ASSERT_TRUE(levels) << c.frames;
        EXPECT_EQ(levels->db.size(), c.levels) << c.frames;
        // Amplitude 0.5 means a mean square of 0.125, or -9.03 dB. A window holds 8.8 cycles, so
        // its level strays by up to about 0.07 dB.
        for (float db : levels->db) EXPECT_NEAR(db, -9.03, 0.1);
    }
}

TEST(AudioLevels, StereoAtAnotherRateIsMixedAtUnityGain) {
    // The same tone on both sides must read as that tone, not 3 or 6 dB off.
    TempDir dir;
    auto p = dir / "stereo.wav";
    auto s = sine(440, 0.5, 48000, 48000);
    writeWav(p, 48000, {s, s});
    auto levels = AudioLevels::measure(p);
    ASSERT_TRUE(levels);
    ASSERT_GE(levels->db.size(), 49u);
    for (size_t i = 1; i + 1 < levels->db.size(); ++i) EXPECT_NEAR(levels->db[i], -9.03, 0.1) << i;
}

TEST(AudioLevels, SilenceAndTheNoiseThreshold) {
    TempDir dir;
    auto p = dir / "quiet.wav";
    std::vector<float> s(16000 * 2, 0.0f);
    // Second 1: mean square just below 1e-9 (amplitude 3e-5 constant: 9e-10).
    for (size_t i = 16000; i < s.size(); ++i) s[i] = 3e-5f;
    writeWav(p, 16000, {s});
    auto levels = AudioLevels::measure(p);
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->db.size(), 100u);
    // 9e-10 would be about -90.5 dB and pure zeros minus infinity; both must read as exactly -90.
    for (float db : levels->db) EXPECT_EQ(db, -90.0f);
}

TEST(AudioLevels, UnreadableFilesGiveNothingAndAnEmptyTrackGivesNoLevels) {
    TempDir dir;
    EXPECT_FALSE(AudioLevels::measure(dir / "missing.m4a"));
    { std::ofstream(dir / "corrupt.m4a") << "this is not a movie"; }
    EXPECT_FALSE(AudioLevels::measure(dir / "corrupt.m4a"));
    ASSERT_TRUE(ffmpeg("-f lavfi -i testsrc=size=64x64:rate=10:duration=0.3 -c:v mpeg4 '" +
                       (dir / "video-only.mp4").string() + "'"));
    EXPECT_FALSE(AudioLevels::measure(dir / "video-only.mp4"));
    // A file cut off in the middle: the levels of what could be read.
    ASSERT_TRUE(ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=4 -c:a aac -movflags +faststart '" +
                       (dir / "whole.m4a").string() + "'"));
    fs::copy_file(dir / "whole.m4a", dir / "cut.m4a");
    // Faststart puts the index at the front, so the cut removes sound data and the file still
    // opens. Half of 200 levels is about 100.
    fs::resize_file(dir / "cut.m4a", fs::file_size(dir / "whole.m4a") / 2);
    auto cut = AudioLevels::measure(dir / "cut.m4a");
    ASSERT_TRUE(cut);
    EXPECT_GT(cut->db.size(), 50u);
    EXPECT_LT(cut->db.size(), 150u);
    writeWav(dir / "empty.wav", 16000, {std::vector<float>{}});
    auto empty = AudioLevels::measure(dir / "empty.wav");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->db.empty());
}

TEST(AudioLevels, CompressedTrackOfAMovie) {
    TempDir dir;
    auto p = dir / "tone.m4a";
    ASSERT_TRUE(
        ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 -af volume=0.5 -c:a aac -b:a 192k '" +
               p.string() + "'"));
    auto levels = AudioLevels::measure(p);
    ASSERT_TRUE(levels);
    // The sine source has amplitude 1/8; halved: 1/16 -> -24.08 - 3.01 dB.
    ASSERT_NEAR(double(levels->db.size()), 100, 1);
    EXPECT_NEAR(levels->db[50], 20 * std::log10(1.0 / 16) - 3.0103, 0.3);
}

TEST(AudioLevels, LevelAtTime) {
    AudioLevels l{{-10, -20, -30}};
    // The expected values fit an index of t / 0.02 cut toward zero: -0.019 still gives entry 0,
    // while 0.06 gives 3, past the end, and reads as -90.
    struct Case {
        double t;
        float db;
    } cases[] = {{0, -10},    {-0.019, -10}, {-0.02, -90}, {0.0399, -20},   {0.059, -30},
                 {0.06, -90}, {1e9, -90},    {NAN, -90},   {INFINITY, -90}, {-INFINITY, -90}};
    for (auto c : cases) EXPECT_EQ(l.level(c.t), c.db) << c.t;
}

TEST(AudioLevels, FloorAndSpeech) {
    // Levels of -89 and below leave nothing to estimate from, so the defaults -60 and -20 come
    // back. In the last case, sorted upward, the floor is entry 1 of 10 and the speech level entry
    // 9.
    struct Case {
        std::vector<float> db;
        std::pair<float, float> expected;
    } cases[] = {
        {{}, {-60, -20}},
        {{-90, -90, -89}, {-60, -20}},
        {{-30}, {-30, -30}},
        {{-41, -42, -43, -44, -45, -46, -47, -48, -49, -50}, {-49, -41}},
    };
    for (auto& c : cases) EXPECT_EQ(AudioLevels{c.db}.floorAndSpeech(), c.expected);
}

TEST(AudioLevels, Json) {
    AudioLevels l{{-90, -12.5f}};
    nlohmann::json j = l;
    EXPECT_EQ(j, nlohmann::json::parse(R"({"db":[-90,-12.5]})"));
    EXPECT_EQ(j.get<AudioLevels>(), l);
    EXPECT_EQ(nlohmann::json::parse(R"({"db":[-1]})").get<AudioLevels>(), (AudioLevels{{-1}}));
    EXPECT_THROW(nlohmann::json::parse(R"({"levels":[]})").get<AudioLevels>(), nlohmann::json::exception);
}
