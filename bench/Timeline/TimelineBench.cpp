// The timeline maths on a one-hour take: 216,000 pointer samples at 60 Hz and
// 2,000 clicks. Prints each figure, then `model_paths_1h_ms=` with the slower
// of the two pointer paths as the last line.
#include "Timeline/AutoZoom.h"
#include "Timeline/FollowPath.h"
#include "Timeline/OutputClock.h"
#include "Timeline/SmoothedPath.h"
#include "Timeline/TimelineEdit.h"
#include "Timeline/ZoomState.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>

using namespace vantrel;

namespace {

constexpr double kHour = 3600;
// This is both the length of each time list in Take and the divisor that turns a whole pass into a
// per-lookup figure in main.
constexpr int kLookups = 100000;

// One set of inputs shared read-only by all five benchmarks. Later fields are computed from
// earlier ones, so the order in which take() fills them matters.
struct Take {
    std::vector<CursorSample> pointer;
    std::vector<double> clicks;
    std::vector<ClickPoint> clickPositions;
    std::vector<ZoomMarker> markers;
    SmoothedPath smoothed;
    OutputClock clock;
    std::vector<double> sourceTimes;
    std::vector<double> outputTimes;
};

// A pointer that rests, glides to a new place and trembles, as a person's does.
const Take& take() {
    // Built once, on the first call. Each benchmark calls take() before its timed loop, so this
    // set-up is never part of a figure.
    static const Take t = [] {
        Take t;
        // The fixed seed repeats the same take on each run. All the data below draws from this one
        // generator, so adding, removing or moving a draw changes everything generated after it.
        std::mt19937_64 rng(42);
        std::uniform_real_distribution<double> u(0, 1);
        std::normal_distribution<double> tremor(0, 0.0008);
        const char* shapes[] = {"arrow", "text", "pointer", "arrow"};
        double x = 0.5, y = 0.5, tx = 0.5, ty = 0.5;
        std::string shape = "arrow";
        t.pointer.reserve(216000);
        for (int i = 0; i < 216000; ++i) {
            // A chance of 1 in 100 per sample means a new target about every 100 samples, or 1.7
            // seconds at 60 Hz.
            if (u(rng) < 0.01) {
                tx = u(rng), ty = u(rng);
                if (u(rng) < 0.3) shape = shapes[static_cast<int>(u(rng) * 4)];
            }
            // Each sample covers 8 % of the remaining way: from 0.5 towards 1.0 the first step is
            // 0.04, the next 0.0368. Only the stored copy is clamped, so x and y themselves may
            // stray slightly outside 0 to 1.
            x += (tx - x) * 0.08 + tremor(rng);
            y += (ty - y) * 0.08 + tremor(rng);
            t.pointer.push_back({i / 60.0, std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0), shape});
        }
        for (int i = 0; i < 2000; ++i) t.clicks.push_back(u(rng) * kHour);
        // Sorted before the positions are looked up, so that clickPositions[i] belongs to
        // clicks[i].
        std::sort(t.clicks.begin(), t.clicks.end());
        for (double c : t.clicks) {
            auto p = cursorAtTime(c, t.pointer);
            t.clickPositions.push_back({p->x, p->y});
        }
        t.markers = generateAutoZoomMarkers(t.clicks, t.clickPositions, {}, {}, t.pointer, kHour, 1.5);
        t.smoothed = computeSmoothedPath(t.pointer, CursorPresetName::snappy);

        // An edited hour: 400 cuts and 60 sped-up spans at base speed 1.25.
        std::vector<TimeRange> removed;
        // The cuts are left unsorted; they may overlap, and one that starts near the end may run
        // past the hour.
        for (int i = 0; i < 400; ++i) {
            const double a = u(rng) * kHour;
            removed.push_back({a, a + u(rng) * 4});
        }
        std::vector<SpeedRange> ramps;
        for (int i = 0; i < 60; ++i) {
            const double a = u(rng) * kHour;
            ramps.push_back({"s", a, a + u(rng) * 20, 1.5 + u(rng) * 3});
        }
        // The clock has to exist before the lookup times are drawn, because the output times are
        // scaled to its outputLength().
        t.clock = OutputClock::make(TimelineEdit::keepRanges(kHour, 0, 0, removed), 1.25, ramps);

        for (int i = 0; i < kLookups; ++i) {
            t.sourceTimes.push_back(u(rng) * kHour);
            t.outputTimes.push_back(u(rng) * t.clock.outputLength());
        }
        return t;
    }();
    return t;
}

void smoothedPath1h(benchmark::State& state) {
    const Take& t = take();
    for (auto _ : state) benchmark::DoNotOptimize(computeSmoothedPath(t.pointer, CursorPresetName::snappy));
    state.counters["samples"] = static_cast<double>(t.smoothed.samples.size());
}

void followPath1h(benchmark::State& state) {
    const Take& t = take();
    for (auto _ : state) benchmark::DoNotOptimize(computeFollowPath(t.pointer, 16.0 / 9, 9.0 / 16, 0.5, 0.5));
}

void autoZoom1h(benchmark::State& state) {
    const Take& t = take();
    for (auto _ : state)
        benchmark::DoNotOptimize(generateAutoZoomMarkers(t.clicks, t.clickPositions, {}, {}, t.pointer, kHour, 1.5));
    state.counters["markers"] = static_cast<double>(t.markers.size());
}

void zoomState100k(benchmark::State& state) {
    const Take& t = take();
    for (auto _ : state) {
        // Adding up the results gives DoNotOptimize one value that depends on every lookup. One
        // iteration is a full pass over the 100,000 times.
        double sum = 0;
        for (double time : t.sourceTimes) sum += calculateZoomState(time, t.markers, &t.smoothed, t.pointer).scale;
        benchmark::DoNotOptimize(sum);
    }
}

void sourceForOutput100k(benchmark::State& state) {
    const Take& t = take();
    for (auto _ : state) {
        double sum = 0;
        for (double time : t.outputTimes) sum += t.clock.sourceForOutput(time);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["pieces"] = static_cast<double>(t.clock.pieces.size());
}

BENCHMARK(smoothedPath1h)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(followPath1h)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(autoZoom1h)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(zoomState100k)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(sourceForOutput100k)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps each benchmark's real time per iteration, in milliseconds.
class Collector : public benchmark::ConsoleReporter {
public:
    Collector() : ConsoleReporter(OO_Tabular) {}  // plain text: the output is read by scripts
    std::map<std::string, double> ms;
    // Prints as usual, then stores accumulated seconds as milliseconds per iteration: 2 s over 10
    // iterations gives 200. Aggregate rows are skipped, and a repeated run overwrites the earlier
    // one. The key is the bare function name, without suffixes such as the minimum time, so main
    // can look it up by that name.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                ms[r.run_name.function_name] = r.real_accumulated_time * 1000 / static_cast<double>(r.iterations);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // A benchmark that did not run, for example because a filter left it out, reads as -1.
    auto get = [&](const char* name) { return collector.ms.count(name) ? collector.ms[name] : -1.0; };
    const double smooth = get("smoothedPath1h"), follow = get("followPath1h");
    std::printf("smoothed_path_1h_ms=%.2f\n", smooth);
    std::printf("follow_path_1h_ms=%.2f\n", follow);
    std::printf("auto_zoom_1h_ms=%.3f\n", get("autoZoom1h"));
    // Milliseconds per pass times 1000 is microseconds, shared among the lookups: a 50 ms pass
    // gives 0.5.
    std::printf("zoom_state_lookup_us=%.4f\n", get("zoomState100k") * 1000 / kLookups);
    std::printf("source_for_output_lookup_us=%.4f\n", get("sourceForOutput100k") * 1000 / kLookups);
    std::printf("model_paths_1h_ms=%.2f\n", std::max(smooth, follow));
    return 0;
}
