// The playback plan: kept pieces laid end to end in output time, stretched
// to their output lengths, with empty stretches where the file has nothing.
#include "Editor/Playback/PreviewComposition.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Entry = PreviewComposition::Entry;

// Output length follows from the source span and the rate: piece(0, 4, 2, 0) covers 4 s of source
// and lasts 2 s.
OutputClock::Piece piece(double start, double end, double rate, double outStart) {
    return {start, end, rate, outStart, (end - start) / rate};
}

TEST(PlaybackPlan, TableOfPieces) {
    struct Case {
        const char* name;
        std::vector<OutputClock::Piece> pieces;
        // The offset is added to a source time to get the file's time: with -1.5, source second
        // 1.5 is the file's 0, and what comes before has no picture.
        double trackEnd, sourceDuration, offset;
        std::vector<Entry> entries;
        double duration;
    };
    // Entries read output start, output length, file start (nullopt when empty) and rate. Gaps are
    // measured in output time: at rate 2 an offset of -1 leaves 1 s of source missing, which is
    // 0.5 s of output. With a file ending at 4, the piece from 3 to 6 splits into 1 s of file and
    // 2 s of emptiness.
    const std::vector<Case> cases = {
        {"rate 2 squeezes 4 s into 2 s; rate 1 is taken as it is",
         {piece(0, 4, 2, 0), piece(5, 7, 1, 2)},
         10,
         10,
         0,
         {{0, 2, 0.0, 2}, {2, 2, 5.0, 1}},
         4},
        {"a negative webcam offset starts with the missing stretch empty",
         {piece(0, 3, 1, 0)},
         10,
         10,
         -1.5,
         {{0, 1.5, std::nullopt, 1}, {1.5, 1.5, 0.0, 1}},
         3},
        {"a short webcam movie leaves the later pieces empty and the length whole",
         {piece(0, 2, 1, 0), piece(3, 6, 1, 2)},
         4,
         4,
         0,
         {{0, 2, 0.0, 1}, {2, 1, 3.0, 1}, {3, 2, std::nullopt, 1}},
         5},
        {"pieces of 1 ms hold only emptiness of their length",
         {piece(0, 0.001, 1, 0), piece(1, 2, 1, 0.001)},
         10,
         10,
         0,
         {{0, 0.001, std::nullopt, 1}, {0.001, 1, 1.0, 1}},
         1.001},
        {"a negative offset inside a sped-up piece stretches the gap too",
         {piece(0, 4, 2, 0)},
         10,
         10,
         -1,
         {{0, 0.5, std::nullopt, 2}, {0.5, 1.5, 0.0, 2}},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plan = PreviewComposition::build(c.pieces, c.trackEnd, c.sourceDuration, c.offset);
        ASSERT_TRUE(plan);
        // The loop below indexes both lists, so a different count has to end the test here.
        ASSERT_EQ(plan->entries.size(), c.entries.size());
        for (size_t i = 0; i < c.entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(plan->entries[i].outStart, c.entries[i].outStart, 1e-9);
            EXPECT_NEAR(plan->entries[i].outLen, c.entries[i].outLen, 1e-9);
            EXPECT_EQ(plan->entries[i].fileStart.has_value(), c.entries[i].fileStart.has_value());
            if (c.entries[i].fileStart) {
                EXPECT_NEAR(*plan->entries[i].fileStart, *c.entries[i].fileStart, 1e-9);
            }
            EXPECT_NEAR(plan->entries[i].rate, c.entries[i].rate, 1e-9);
        }
        // Empty stretches count towards the duration, so a track that runs out early still spans
        // the whole output.
        EXPECT_NEAR(plan->duration, c.duration, 1e-9);
    }
    // With no pieces there is no plan at all, rather than one of zero length.
    EXPECT_FALSE(PreviewComposition::build({}, 10, 10, 0));
}

TEST(PlaybackPlan, FileTimeFollowsTheClock) {
    auto clock = OutputClock::make({{0, 2}, {3, 8}}, 1, {SpeedRange{"s", 4, 6, 2}});
    // The last source time, 8, maps to 8.25 in the file, short of its end at 9, so every sampled
    // time below must have a file time.
    auto plan = PreviewComposition::build(clock.pieces, 9, 9, 0.25);
    ASSERT_TRUE(plan);
    for (double o = 0; o < clock.outputLength(); o += 0.037) {
        SCOPED_TRACE(o);
        auto t = plan->fileTime(o);
        ASSERT_TRUE(t);
        // Halfway through the doubled stretch, at output 3.5, the source is at 5 and the file at
        // 5.25.
        EXPECT_NEAR(*t, clock.sourceForOutput(o) + 0.25, 1e-9);
    }
    // Times outside the output give nothing; they are not clamped to the nearest end.
    EXPECT_FALSE(plan->fileTime(-0.1));
    EXPECT_FALSE(plan->fileTime(clock.outputLength() + 0.1));
}

}  // namespace
}  // namespace vantrel
