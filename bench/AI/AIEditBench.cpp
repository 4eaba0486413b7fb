// Times the on-device AI edit planner on a generated two-hour recording:
// about 18,000 words in sentences with pauses, fillers, spoken numbers and
// said-again openings, clicks every few seconds, a loudness track and screen
// motion. Prints the median of several runs; the last line is
// plan_2h_ms=<median milliseconds>.
#include "AI/AIEditor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace vantrel;

namespace {

// Speech is generated first because the loudness track is painted from the word times; motion,
// clicks and cursor samples then fill the same two hours. The main function hands this one
// unchanged recording, with the same settings, to every timed planner run, so the runs differ only
// in time taken. All random draws share one generator, so adding or reordering a draw changes
// everything generated after it.
struct Recording {
    std::vector<CaptionWord> words;
    AudioLevels levels;
    ScreenMotion motion;
    VantrelMeta meta;
};

Recording twoHours() {
    Recording r;
    r.meta.duration = 7200;
    // The fixed seed repeats the same draws on each launch, which keeps timings comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pause(0.3, 1.6), gap(0.02, 0.1), length(0.12, 0.35);
    const char* vocabulary[] = {"open", "the",   "settings", "window", "and",    "choose", "a",    "theme",
                                "then", "press", "record",   "button", "export", "menu",   "size", "now"};
    const char* extras[] = {"um", "$40", "25%", "10x", "important", "really?", "like", "uh"};
    std::vector<std::string> lastOpening;
    double t = 0.5;
    while (t < 7190) {
        const int n = 8 + int(rng() % 8);
        // The draw comes before the empty check, so it is consumed even for the first sentence,
        // which has nothing to repeat.
        const bool retake = rng() % 20 == 0 && !lastOpening.empty();
        for (int i = 0; i < n && t < 7190; ++i) {
            std::string text = retake && i < int(lastOpening.size()) ? lastOpening[i]
                               : rng() % 12 == 0                     ? extras[rng() % 8]
                                                                     : vocabulary[rng() % 16];
            if (i == n - 1) text += ".";
            const double d = length(rng);
            r.words.push_back({text, t, t + d});
            t += d + gap(rng);
        }
        lastOpening.clear();
        // Steps back n words to the sentence's start and keeps up to four: with 50 words and n =
        // 10, indexes 40 to 43.
        for (size_t k = r.words.size() - std::min<size_t>(r.words.size(), n);
             k < r.words.size() && lastOpening.size() < 4; ++k)
            lastOpening.push_back(r.words[k].text);
        t += pause(rng);
        // Now and then a quiet stretch of demonstration on screen.
        if (rng() % 40 == 0) t += 10;
    }
    r.levels.db.assign(size_t(7200 / 0.02), -70.f);
    for (const auto& w : r.words)
        for (size_t i = size_t(w.start / 0.02); i < size_t(w.end / 0.02) && i < r.levels.db.size(); ++i)
            r.levels.db[i] = -20.f;
    for (int s = 0; s < 7200; ++s) r.motion.perSecond.push_back(s % 60 < 20 ? 3.f : 0.2f);
    // Gaps run from 2 to 5.99 s.
    for (double c = 2; c < 7200; c += 2 + double(rng() % 400) / 100) r.meta.clickTimestamps.push_back(c);
    for (double c = 0; c < 7200; c += 0.05) r.meta.cursorPositions.push_back({c, 0.5 + 0.3 * std::sin(c), 0.5, {}});
    return r;
}

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

}  // namespace

int main() {
    const Recording r = twoHours();
    AIEditOptions options;
    options.density = AIEditOptions::Density::heavy;
    EditorSettings settings;
    // The last marker lands at 299 * 24 = 7176 s, still inside the recording.
    for (int i = 0; i < 300; ++i)
        settings.zoomMarkers.push_back({"auto-" + std::to_string(i), i * 24.0, 2, 2, 0.5, 0.5});

    std::vector<double> ms;
    AIEditPlan plan;
    for (int run = 0; run < 15; ++run) {
        const double start = now();
        // From the second run on, the time includes releasing the previous plan.
        plan = AIEditor::localPlan(r.words, r.levels, r.motion, r.meta, settings, options);
        ms.push_back((now() - start) * 1000);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("local plan of %zu words over 2 h: %zu cuts, %zu captions, %zu speed-ups, %zu zooms, %zu overlays\n",
                r.words.size(), plan.cuts.size(), plan.captions.size(), plan.speedRanges.size(), plan.zooms.size(),
                plan.overlays.size());
    std::printf("fastest %.1f ms, slowest %.1f ms over %zu runs (target: under 100 ms)\n", ms.front(), ms.back(),
                ms.size());
    // Needs the sorted order: of 15 runs, index 7 is the middle one.
    std::printf("plan_2h_ms=%.1f\n", ms[ms.size() / 2]);
    return 0;
}
