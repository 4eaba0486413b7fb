// Plans built through kept-open sound files (the preview builds one at every
// Play): the file is opened once, and a plan that takes a decoder an earlier
// plan left further on, or at the file's start, sounds exactly where a plan
// from a newly opened file does.
#include "Audio/AudioPlan.h"
#include "Audio/OpenAudioFiles.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kRate = 48000;

std::vector<float> leftOf(AudioPlan& plan) {
    std::vector<float> left, buf(4096 * 2);
    while (size_t n = plan.readFloat(buf.data(), 4096))
        for (size_t i = 0; i < n; ++i) left.push_back(buf[2 * i]);
    return left;
}

// The times where 5 ms of sound rise above -30 dB after a quiet stretch.
std::vector<double> onsets(const std::vector<float>& s) {
    std::vector<double> found;
    const size_t w = kRate / 200;
    bool loud = false;
    for (size_t i = 0; i + w < s.size(); i += w / 5) {
        const bool now = rmsDb(s, i, i + w) > -30;
        if (now && !loud) found.push_back(double(i) / kRate);
        loud = now;
    }
    return found;
}

}  // namespace

TEST(OpenAudioFiles, PlansThroughKeptFilesOpenOnceAndSoundWhereNewOnesDo) {
    TempDir dir;
    std::vector<float> samples(12 * kRate, 0.0f);
    for (double t : {0.8, 3.0, 6.5, 9.5, 11.0})
        for (size_t i = size_t(t * kRate); i < size_t((t + 0.2) * kRate); ++i)
            samples[i] = float(0.5 * std::sin(2 * M_PI * 440 * double(i) / kRate));
    writeWav(dir / "screen.wav", kRate, {samples});
    const auto screen = dir / "screen.mp4";
    ASSERT_TRUE(ffmpeg("-i '" + (dir / "screen.wav").string() + "' -c:a aac -b:a 192k '" + screen.string() + "'"));
    VantrelMeta meta;
    meta.hasAudio = true;
    EditorSettings quiet;
    quiet.loudnessNormalize = false;
    quiet.musicTrack = MusicTrack::none;
    quiet.clickSoundsEnabled = false;
    quiet.transitionSounds = false;

    auto files = std::make_shared<OpenAudioFiles>();
    // Each plays from where the one before left the decoder: on past the end,
    // then back into the middle, then back to the start, then forward.
    const std::vector<std::vector<TimeRange>> edits = {{{8, 12}}, {{2, 7}}, {{0, 4}, {9, 12}}, {{5.5, 10}}};
    for (const auto& pieces : edits) {
        SCOPED_TRACE(pieces.front().start);
        const auto clock = OutputClock::make(pieces, 1, {});
        auto kept = buildAudio(screen, std::nullopt, meta, quiet, clock, files);
        auto fresh = buildAudio(screen, std::nullopt, meta, quiet, clock);
        ASSERT_TRUE(kept.plan && fresh.plan);
        const auto heard = onsets(leftOf(*kept.plan)), expected = onsets(leftOf(*fresh.plan));
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(heard.size(), expected.size());
        for (size_t i = 0; i < heard.size(); ++i) EXPECT_NEAR(heard[i], expected[i], 0.003);
    }
    EXPECT_EQ(files->opened(), 1);
}
