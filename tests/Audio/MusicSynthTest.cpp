/*
 * Renders synthesised songs straight from SynthSong, with no files involved, and checks the
 * samples. A helper makes a song from its raw name, length and rate and draws it in blocks, and
 * the tests compare such renders bit for bit, against fixed limits, or against one another at
 * different lengths. Lengths and names that give no usual song are checked last.
 */
#include "Audio/SynthSong.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vantrel;
using namespace vantrel::detail;

namespace {
const char* kSongs[] = {"energy-kick", "pop-spark",   "lofi-tap",  "night-drive",
                        "ocean-wash",  "trap-bounce", "piano-keys"};

struct Stereo {
    std::vector<float> left, right;
};
// The default block is larger than the songs rendered here, so one call to generate fills them. An
// unknown song records a failure and gives empty channels, which lets the caller go on without
// touching a missing song.
Stereo renderSong(const char* raw, double seconds, double rate, size_t block = 1 << 30) {
    auto song = SynthSong::make(raw, seconds, rate);
    EXPECT_TRUE(song) << raw;
    Stereo s;
    if (!song) return s;
    size_t n = size_t(song->frameCount());
    s.left.resize(n);
    s.right.resize(n);
    for (size_t at = 0; at < n; at += block) song->generate(&s.left[at], &s.right[at], std::min(block, n - at));
    return s;
}
bool bitIdentical(const std::vector<float>& a, const std::vector<float>& b, size_t n) {
    return a.size() >= n && b.size() >= n && std::memcmp(a.data(), b.data(), n * sizeof(float)) == 0;
}
}  // namespace

TEST(MusicSynth, EverySongIsDeterministicBoundedAndAudible) {
    for (const char* raw : kSongs) {
        auto a = renderSong(raw, 4, 48000);
        auto b = renderSong(raw, 4, 48000, 777);  // blockwise generation changes nothing
        ASSERT_EQ(a.left.size(), 192000u) << raw;
        EXPECT_TRUE(bitIdentical(a.left, b.left, a.left.size()) && bitIdentical(a.right, b.right, a.right.size()))
            << raw;
        EXPECT_EQ(a.left[0], 0.0f) << raw;
        EXPECT_EQ(a.right[0], 0.0f) << raw;
        float peak = 0;
        for (size_t i = 0; i < a.left.size(); ++i) peak = std::max({peak, std::fabs(a.left[i]), std::fabs(a.right[i])});
        EXPECT_LE(peak, 0.78f) << raw;  // the soft clipper's ceiling
        EXPECT_GT(test::rmsDb(a.left, 48000, 144000), -45) << raw;
    }
}

TEST(MusicSynth, ShortRenderIsThePrefixOfALongOneUpToItsFade) {
    for (const char* raw : kSongs) {
        auto shortRender = renderSong(raw, 20, 16000);
        auto longRender = renderSong(raw, 60, 16000);
        // At 16 kHz this is about 307200 of the 320000 frames: the last 0.8 s belong to the short
        // render's fade and must differ.
        size_t untouched = size_t((20 - 0.8) * 16000);
        EXPECT_TRUE(bitIdentical(shortRender.left, longRender.left, untouched)) << raw;
        EXPECT_TRUE(bitIdentical(shortRender.right, longRender.right, untouched)) << raw;
        EXPECT_FALSE(bitIdentical(shortRender.left, longRender.left, 20 * 16000)) << raw;
    }
}

TEST(MusicSynth, FrameCountsAndUnknownSongs) {
    struct Case {
        double seconds, rate;
        uint64_t frames;
    } cases[] = {{0, 48000, 1}, {-3, 48000, 1}, {NAN, 48000, 1}, {1.00001, 48000, 48001}, {2.5, 16000, 40000}};
    // A part of a frame counts as a whole one: 1.00001 s at 48 kHz is 48000.48 frames and gives
    // 48001.
    for (auto c : cases) EXPECT_EQ(SynthSong::make("pop-spark", c.seconds, c.rate)->frameCount(), c.frames);
    EXPECT_FALSE(SynthSong::make("none", 1, 48000));
    EXPECT_FALSE(SynthSong::make("cc0-beach", 1, 48000));
    EXPECT_FALSE(SynthSong::make("pop-spark", 1, 0));
}
