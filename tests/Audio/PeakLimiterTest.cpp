#include "Audio/PeakLimiter.h"

#include "AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace vantrel;
using namespace vantrel::test;

namespace {

constexpr int kRate = 48000;
const float kCeiling = std::pow(10.0f, -1.0f / 20.0f);

struct Stereo {
    std::vector<float> left, right;
};

// Runs `in` through a fresh limiter in blocks of the given sizes (repeated).
Stereo limit(Stereo in, std::vector<size_t> blocks = {4096}) {
    PeakLimiter limiter(kRate);
    size_t at = 0;
    for (size_t b = 0; at < in.left.size(); ++b) {
        const size_t n = std::min(blocks[b % blocks.size()], in.left.size() - at);
        limiter.process(in.left.data() + at, in.right.data() + at, n);
        at += n;
    }
    return in;
}

float peakOf(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::fabs(s[i]));
    return p;
}

// Total harmonic distortion of a sine of frequency f over [from, to): the part
// of the signal that is not the fundamental, against the fundamental.
double thd(const std::vector<float>& s, double f, size_t from, size_t to) {
    double c = 0, d = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * M_PI * f * double(i) / kRate;
        c += s[i] * std::cos(w);
        d += s[i] * std::sin(w);
    }
    const double n = double(to - from);
    c *= 2 / n;
    d *= 2 / n;
    double residual = 0, fundamental = 0;
    for (size_t i = from; i < to; ++i) {
        const double w = 2 * M_PI * f * double(i) / kRate;
        const double fit = c * std::cos(w) + d * std::sin(w);
        residual += (s[i] - fit) * (s[i] - fit);
        fundamental += fit * fit;
    }
    return std::sqrt(residual / fundamental);
}

}  // namespace

TEST(PeakLimiter, LoudSineKeepsItsShape) {
    // Sines at -6 dBFS raised by +12 dB reach +6 dBFS: the limiter settles on one
    // gain that brings them to the ceiling, so they are louder but not distorted.
    const double gain = std::pow(10.0, 12.0 / 20.0);
    for (double f : {90.0, 220.0, 1000.0, 4000.0}) {
        SCOPED_TRACE(f);
        auto s = sine(f, 0.5 * gain, kRate, 2 * kRate);
        const auto out = limit({s, s});
        EXPECT_LE(peakOf(out.left), kCeiling);
        const size_t settled = kRate / 2;
        EXPECT_LT(thd(out.left, f, settled, out.left.size()), 0.01);
        EXPECT_NEAR(20 * std::log10(peakOf(out.left, settled)), -1.0, 0.1);
        EXPECT_EQ(out.left, out.right);
    }
}

TEST(PeakLimiter, IsolatedClicksAreCaughtAndTheRestPassesUntouched) {
    // Quiet speech-like tone with three single-sample clicks far above full scale.
    std::vector<float> s = sine(300, 0.1, kRate, 3 * kRate);
    std::vector<float> r = sine(300, 0.05, kRate, 3 * kRate);
    const size_t clicks[] = {size_t(0.5 * kRate), size_t(1.5 * kRate), size_t(1.5 * kRate) + 37};
    for (size_t c : clicks) s[c] = (c % 2 ? -3.0f : 3.0f);
    const auto out = limit({s, r}, {1, 7, 480, 4096, 333});
    EXPECT_LE(peakOf(out.left), kCeiling);
    EXPECT_LE(peakOf(out.right), kCeiling);

    PeakLimiter probe(kRate);
    const size_t lag = probe.latency();
    EXPECT_GE(lag, size_t(kRate / 1000));  // a few ms of look-ahead
    EXPECT_LE(lag, size_t(kRate / 100));
    // The output is the input, later by the look-ahead, wherever no click is near:
    // before the first one and once the gain has recovered after the last.
    for (size_t i = 0; i + lag < clicks[0] - lag; ++i) ASSERT_EQ(out.left[i + lag], s[i]) << i;
    for (size_t i = size_t(2.6 * kRate); i + lag < s.size(); ++i) ASSERT_NEAR(out.left[i + lag], s[i], 1e-4) << i;
    // Each click itself comes out at the ceiling, with the same gain on both sides.
    for (size_t c : clicks) {
        EXPECT_NEAR(std::fabs(out.left[c + lag]), kCeiling, 1e-5);
        EXPECT_NEAR(out.right[c + lag] / out.left[c + lag], r[c] / s[c], 1e-4);
    }
    // Only around a click is the sound lowered, and never to silence.
    EXPECT_GT(peakOf(out.left, clicks[0] + lag + kRate / 100, clicks[0] + lag + kRate / 10), 0.04f);
}

TEST(PeakLimiter, BlockSizesDoNotChangeTheResult) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-2.5f, 2.5f);
    Stereo in;
    for (int i = 0; i < kRate; ++i) {
        in.left.push_back(u(rng) * (i % 3000 < 200 ? 1.0f : 0.2f));
        in.right.push_back(u(rng) * 0.3f);
    }
    const auto whole = limit(in, {size_t(kRate)});
    const auto pieces = limit(in, {1, 2, 3, 250, 1024, 17});
    EXPECT_EQ(whole.left, pieces.left);
    EXPECT_EQ(whole.right, pieces.right);
    EXPECT_LE(peakOf(whole.left), kCeiling);
}
