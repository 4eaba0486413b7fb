/*
 * Checks the mapping between source time and output time under cuts and speed-ups, plus the text
 * form of a clock time. Keep ranges, a base speed and speed ranges are split into pieces, each
 * with one rate and its place in the output, and look-ups in both directions work from these.
 * Tables pin the pieces and the tolerance at their edges; a randomized test then checks the same
 * rules on generated edits, with TimelineEdit supplying the keep ranges and a second mapping to
 * compare with.
 */
#include "Timeline/FormatClock.h"
#include "Timeline/OutputClock.h"
#include "Timeline/TimelineEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace vantrel;
using Piece = OutputClock::Piece;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void expectPieces(const std::vector<Piece>& got, const std::vector<Piece>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].start, want[i].start, 1e-12) << what << " #" << i;
        EXPECT_NEAR(got[i].end, want[i].end, 1e-12) << what << " #" << i;
        EXPECT_NEAR(got[i].rate, want[i].rate, 1e-12) << what << " #" << i;
        EXPECT_NEAR(got[i].outStart, want[i].outStart, 1e-12) << what << " #" << i;
        EXPECT_NEAR(got[i].outLen, want[i].outLen, 1e-12) << what << " #" << i;
    }
}

SpeedRange ramp(double start, double end, double speed) { return {"r", start, end, speed}; }

}  // namespace

TEST(OutputClock, Pieces) {
    struct Case {
        const char* what;
        std::vector<TimeRange> keep;
        double base;
        std::vector<SpeedRange> ramps;
        std::vector<Piece> want;
    };
    // Each piece is start, end, rate, output start, output length. In the first case source 2..4
    // at rate 2 takes 1 s, so the piece after it starts at output 3, not 4. A ramp that spans a
    // cut is split with it: 1..5 covers 1..2 and 4..5, each 0.5 s long in the output.
    const Case cases[] = {
        {"speed 2 inside one range",
         {{0, 10}},
         1,
         {ramp(2, 4, 2)},
         {{0, 2, 1, 0, 2}, {2, 4, 2, 2, 1}, {4, 10, 1, 3, 6}}},
        {"speed 1.001 is ignored", {{0, 10}}, 1, {ramp(2, 4, 1.001)}, {{0, 10, 1, 0, 10}}},
        {"slow motion is ignored", {{0, 10}}, 1, {ramp(2, 4, 0.5)}, {{0, 10, 1, 0, 10}}},
        {"a ramp of 0.02 s is ignored", {{0, 10}}, 1, {ramp(2, 2.015, 3)}, {{0, 10, 1, 0, 10}}},
        {"base speed on every piece", {{0, 3}, {5, 8}}, 1.5, {}, {{0, 3, 1.5, 0, 2}, {5, 8, 1.5, 2, 2}}},
        {"ramp across a cut",
         {{0, 2}, {4, 6}},
         1,
         {ramp(1, 5, 2)},
         {{0, 1, 1, 0, 1}, {1, 2, 2, 1, 0.5}, {4, 5, 2, 1.5, 0.5}, {5, 6, 1, 2, 1}}},
        {"ramp times base", {{0, 4}}, 2, {ramp(0, 2, 3)}, {{0, 2, 6, 0, 1.0 / 3}, {2, 4, 2, 1.0 / 3, 1}}},
        // Sorted by start, equal starts in the project's order: the first
        // covering ramp decides.
        {"overlapping ramps",
         {{0, 6}},
         1,
         {ramp(3, 5, 8), ramp(1, 3, 2), ramp(1, 5, 4)},
         {{0, 1, 1, 0, 1}, {1, 3, 2, 1, 1}, {3, 5, 4, 2, 0.5}, {5, 6, 1, 2.5, 1}}},
        {"ramp edges within a microsecond of the range do not split it",
         {{0, 4}},
         1,
         {ramp(0.0000005, 3.9999995, 2)},
         {{0, 4, 2, 0, 2}}},
        {"no keep ranges", {}, 1, {ramp(0, 2, 2)}, {}},
    };
    for (const Case& c : cases) expectPieces(OutputClock::buildPieces(c.keep, c.base, c.ramps), c.want, c.what);
}

TEST(OutputClock, SpeedsThatAreNotPositiveNumbersPlayAtNormalSpeed) {
    const std::vector<Piece> plain{{0, 4, 1, 0, 4}};
    // 5e-324 is positive but as small as a double gets: 4 / 5e-324 overflows to infinity, so it
    // has to be treated like the unusable speeds, which the check for a finite length confirms.
    for (double base : {0.0, -1.0, kNaN, kInf, -kInf, 5e-324}) {
        auto clock = OutputClock::make({{0, 4}}, base, {});
        expectPieces(clock.pieces, plain, "base " + std::to_string(base));
        EXPECT_TRUE(std::isfinite(clock.outputLength()));
    }
    const std::vector<SpeedRange> bad{ramp(1, 2, kInf), ramp(1, 2, kNaN), ramp(1, 2, -3),
                                      ramp(kNaN, 2, 3), ramp(1, kInf, 3), ramp(-kInf, 2, 3)};
    // One unusable bound or speed discards the whole ramp, leaving the range in one piece.
    expectPieces(OutputClock::buildPieces({{0, 4}}, 1, bad), plain, "bad ramps");
    // Keep ranges that are not numbers add nothing.
    expectPieces(OutputClock::buildPieces({{kNaN, 1}, {0, 4}, {5, kInf}}, 1, {}), plain, "bad keep ranges");
}

TEST(OutputClock, MapsBothWaysWithTheSourceTolerance) {
    const auto clock = OutputClock::make({{1, 3}, {5, 9}}, 1, {});
    EXPECT_EQ(clock.outputLength(), 6);
    // A source time up to 0.0005 s outside a piece still maps, and along the piece's own line
    // instead of being clamped: 0.9996 gives -0.0004, and 3.0004 gives 2.0004 though it lies in
    // the cut.
    struct {
        double source;
        std::optional<double> output;
    } const forward[] = {
        {1, 0},
        {2, 1},
        {0.9996, -0.0004},
        {0.999, std::nullopt},
        {4.9996, 1.9996},
        {4.999, std::nullopt},
        {3.0004, 2.0004},
        {3.001, std::nullopt},
        {9.0004, 6.0004},
        {9.001, std::nullopt},
        {4, std::nullopt},
        {kNaN, std::nullopt},
    };
    for (auto& c : forward) {
        auto got = clock.outputForSource(c.source);
        ASSERT_EQ(got.has_value(), c.output.has_value()) << c.source;
        if (got) {
            EXPECT_NEAR(*got, *c.output, 1e-12) << c.source;
        }
    }
    // Output 2 belongs to both source 3 and source 5, the two sides of the cut; the earlier piece
    // wins. Outside 0..6 the result is held to the first start or the last end, and NaN goes to
    // the end.
    const std::pair<double, double> back[] = {{-1, 1}, {0, 1}, {2, 3}, {2.5, 5.5}, {6, 9}, {100, 9}, {kNaN, 9}};
    for (auto [output, source] : back) EXPECT_NEAR(clock.sourceForOutput(output), source, 1e-12) << output;

    // Playback that must go on from a source time: inside a cut or before the
    // first piece it goes on where the next piece begins, past the last piece
    // at the output's end.
    const std::pair<double, double> onwards[] = {{2, 1},           {0, 0}, {4, 2},  {4.9996, 1.9996}, {5, 2},
                                                 {3.0004, 2.0004}, {9, 6}, {12, 6}, {kNaN, 0}};
    // Where outputForSource has no value this still answers: 4 is in the cut and gives 2, where
    // the piece at 5 begins, and NaN gives 0.
    for (auto [source, output] : onwards) EXPECT_NEAR(clock.outputAtOrAfter(source), output, 1e-12) << source;

    const OutputClock empty;
    EXPECT_EQ(empty.sourceForOutput(3), 0);
    EXPECT_FALSE(empty.outputForSource(0));
    EXPECT_EQ(empty.outputAtOrAfter(2), 0);
    EXPECT_EQ(empty.outputLength(), 0);
}

TEST(OutputClock, SpeedRangeMapping) {
    const auto clock = OutputClock::make({{0, 10}}, 1, {ramp(2, 4, 2)});
    EXPECT_EQ(clock.outputLength(), 9);
    // Source 3 is halfway into the ramp: 2 + (3 - 2) / 2 = 2.5. Source 6 comes 2 s after the
    // ramp's end at output 3, hence 5.
    EXPECT_NEAR(*clock.outputForSource(3), 2.5, 1e-12);
    EXPECT_NEAR(*clock.outputForSource(6), 5, 1e-12);
    EXPECT_NEAR(clock.sourceForOutput(2.5), 3, 1e-12);
    EXPECT_NEAR(clock.sourceForOutput(5), 6, 1e-12);
}

// Random edits: the pieces must tile output time, stay inside the keep ranges
// and map back and forth exactly, and the bisecting look-ups must agree with a
// walk through the keep ranges.
TEST(OutputClock, RandomEditsKeepTheClockConsistent) {
    // The fixed seed repeats the same edits on each run with a given standard library, so the edit
    // number in a failure message is enough to find the edit again.
    std::mt19937_64 rng(20261216);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    auto count = [&](int n) { return std::uniform_int_distribution<int>(0, n)(rng); };

    for (int edit = 0; edit < 3000; ++edit) {
        const double duration = uniform(0.01, 600);
        const double trimStart = count(2) == 0 ? uniform(0, duration) : 0;
        // The inputs are untidy on purpose: a trim end may be negative or past the duration, cuts
        // and ramps may have their ends swapped, and ramps slower than 1 must be ignored.
        const double trimEnd = count(2) == 0 ? uniform(-5, duration * 1.2) : 0;
        std::vector<TimeRange> removed;
        for (int i = count(12); i > 0; --i) {
            const double a = uniform(-5, duration + 5);
            removed.push_back({a, a + uniform(-20, 20)});
        }
        std::vector<SpeedRange> ramps;
        for (int i = count(6); i > 0; --i) {
            const double a = uniform(-5, duration + 5);
            ramps.push_back(ramp(a, a + uniform(-5, 60), uniform(0.3, 8)));
        }
        const double base = uniform(0.25, 4);
        const auto keep = TimelineEdit::keepRanges(duration, trimStart, trimEnd, removed);
        const auto clock = OutputClock::make(keep, base, ramps);
        SCOPED_TRACE("edit " + std::to_string(edit));

        ASSERT_FALSE(keep.empty());
        for (size_t i = 0; i < keep.size(); ++i) {
            ASSERT_LE(keep[i].start, keep[i].end);
            if (i) {
                ASSERT_LT(keep[i - 1].end, keep[i].start);
            }
        }

        const auto& pieces = clock.pieces;
        ASSERT_FALSE(pieces.empty());
        double sum = 0;
        // Index of the keep range that holds the current piece. It only moves forward, which works
        // because pieces come in source order.
        size_t range = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& p = pieces[i];
            ASSERT_LT(p.start, p.end);
            // Compared exactly: each piece must start at the very double where the previous one
            // ends, or an output time could fall into a gap or belong to two pieces.
            ASSERT_EQ(p.outStart, i ? pieces[i - 1].outStart + pieces[i - 1].outLen : 0.0);
            if (i) {
                ASSERT_LE(pieces[i - 1].end, p.start);
            }
            while (range < keep.size() && keep[range].end < p.end) ++range;
            ASSERT_LT(range, keep.size());
            ASSERT_TRUE(keep[range].start <= p.start && p.end <= keep[range].end);
            ASSERT_NEAR(p.outLen, (p.end - p.start) / p.rate, 1e-12);
            sum += p.outLen;
        }
        ASSERT_NEAR(clock.outputLength(), sum, 1e-9);

        for (int probe = 0; probe < 20; ++probe) {
            const double o = uniform(0, clock.outputLength());
            const double s = clock.sourceForOutput(o);
            // At a shared edge this picks the earlier piece, as sourceForOutput does.
            auto it = std::partition_point(pieces.begin(), pieces.end(),
                                           [o](const Piece& p) { return p.outStart + p.outLen < o; });
            ASSERT_NE(it, pieces.end());
            ASSERT_GE(s, it->start - 1e-9);
            ASSERT_LE(s, it->end + 1e-9);
            // Within 0.0005 s after a piece's start a source time still maps
            // through the piece before it, by design.
            if (it != pieces.begin() && s - it->start <= 0.0005) continue;
            // Example of the skipped case: with 2..4 at rate 2 from output 2, source 4.0004 read
            // through that piece gives 3.0002, while the next piece at rate 1 would give 3.0004,
            // far more than 1e-9 apart.
            auto back = clock.outputForSource(s);
            ASSERT_TRUE(back.has_value()) << o;
            ASSERT_NEAR(*back, o, 1e-9);
        }

        // At normal speed the clock is the keep ranges' own map.
        const auto plain = OutputClock::make(keep, 1, {});
        for (int probe = 0; probe < 10; ++probe) {
            // Probes reach 1 s past both ends, so missing values and clamping have to agree as
            // well.
            const double s = uniform(-1, duration + 1);
            auto a = plain.outputForSource(s), b = TimelineEdit::sourceToOutput(s, keep);
            ASSERT_EQ(a.has_value(), b.has_value()) << s;
            if (a) {
                ASSERT_NEAR(*a, *b, 1e-9);
            }
            const double o = uniform(-1, plain.outputLength() + 1);
            ASSERT_NEAR(plain.sourceForOutput(o), TimelineEdit::outputToSource(o, keep), 1e-9) << o;
        }
    }
}

TEST(FormatClock, Texts) {
    // Fractions are cut off, minutes run on past 59 without hours, and anything negative, not
    // finite or too large for a 64-bit count is 0:00. For 9.2e18, 60 goes in 153333333333333333
    // times with 20 s left over.
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},
        {59.6, "0:59"},
        {65, "1:05"},
        {3600, "60:00"},
        {-3, "0:00"},
        {kNaN, "0:00"},
        {kInf, "0:00"},
        {9.2e18, "153333333333333333:20"},
        {9223372036854774784.0, "153722867280912913:04"},  // the largest value below 2^63
        {9223372036854775808.0, "0:00"},                   // 2^63 does not fit a 64-bit count
        {1e300, "0:00"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(formatClock(seconds), text) << seconds;
}
