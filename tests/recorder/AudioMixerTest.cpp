#include "recorder/AudioMixer.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {
constexpr int kRate = 1000;  // one sample a millisecond keeps the indices readable

std::vector<float> mono(size_t n, float v) { return std::vector<float>(n, v); }
}  // namespace

TEST(AudioMixer, PlacesSourcesOnTheHostClockAndMixesThem) {
    AudioMixer mixer(2, kRate, 1);
    EXPECT_EQ(mixer.readyEnd(), INT64_MIN);               // nothing captured yet
    mixer.push(0, 10.000, mono(100, 0.5f).data(), 100);   // [10000, 10100)
    mixer.push(1, 10.040, mono(100, 0.25f).data(), 100);  // [10040, 10140)
    EXPECT_EQ(mixer.readyEnd(), 10100);

    std::vector<float> out;
    mixer.pull(9990, 10100, out);
    ASSERT_EQ(out.size(), 110u);
    EXPECT_EQ(out[0], 0.0f);    // before any source: silence
    EXPECT_EQ(out[10], 0.5f);   // system audio alone
    EXPECT_EQ(out[55], 0.75f);  // both
    // What was pulled is gone; the rest of source 1 is still there.
    out.clear();
    mixer.pull(10100, 10140, out);
    EXPECT_EQ(out.front(), 0.25f);

    // Loud sources together are clipped, never wrapped.
    mixer.push(0, 10.140, mono(40, 0.9f).data(), 40);
    mixer.push(1, 10.140, mono(40, 0.9f).data(), 40);
    out.clear();
    mixer.pull(10140, 10141, out);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(AudioMixer, GapsBecomeSilenceAndAStalledSourceIsNotWaitedFor) {
    AudioMixer mixer(2, kRate, 1);
    mixer.push(0, 1.000, mono(50, 0.5f).data(), 50);
    // Jitter below the re-placing limit: the stream is taken as continuous.
    mixer.push(0, 1.060, mono(50, 0.5f).data(), 50);
    EXPECT_EQ(mixer.readyEnd(), 1100);
    // A real gap (the server dropped audio): silence in between.
    mixer.push(0, 1.300, mono(50, 0.5f).data(), 50);
    EXPECT_EQ(mixer.readyEnd(), 1350);
    std::vector<float> out;
    mixer.pull(1000, 1350, out);
    EXPECT_EQ(out[99], 0.5f);
    EXPECT_EQ(out[200], 0.0f);
    EXPECT_EQ(out[310], 0.5f);

    // The microphone stopped delivering 1 s ago: system audio is not held back.
    mixer.push(1, 1.350, mono(10, 0.1f).data(), 10);
    mixer.push(0, 1.350, mono(1000, 0.5f).data(), 1000);
    EXPECT_EQ(mixer.readyEnd(), 2350);
    // A hole reported by the server (no data) is silence too.
    mixer.push(0, 2.350, nullptr, 10);
    EXPECT_EQ(mixer.readyEnd(), 2360);

    // Its silence was given out; when the microphone's late audio arrives, what
    // belongs before that point is dropped, the rest stays in its place.
    out.clear();
    mixer.pull(1350, 2360, out);
    mixer.push(1, 2.300, mono(100, 0.2f).data(), 100);  // [2300, 2400): only [2360, 2400) is kept
    mixer.push(0, 2.360, mono(40, 0.5f).data(), 40);
    EXPECT_EQ(mixer.readyEnd(), 2400);
    out.clear();
    mixer.pull(2360, 2400, out);
    EXPECT_FLOAT_EQ(out[0], 0.7f);
    EXPECT_FLOAT_EQ(out[39], 0.7f);
}
