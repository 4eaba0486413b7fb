// Planning an AI edit entirely on this computer: the quick clean.
#include "AI/AIEditor.h"

#include "AI/SpeechAnalysis.h"
#include "Model/Uuid.h"
#include "Overlays/Templates.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>

namespace vantrel::AIEditor {

namespace {

constexpr const char* quickCleanSummary = "Quick clean on this computer (no AI): silences, fillers and obvious retakes.";

// compare clips to the length of s, so a string shorter than the prefix is simply no match.
bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Auto becomes gameplay for little speech on a mostly moving screen.
EditMode resolvedMode(EditMode mode, double spoken, const std::optional<ScreenMotion>& motion, double duration) {
    // A mode chosen by the user is never second-guessed; only auto is worked out from the
    // recording.
    if (mode != EditMode::auto_) return mode;
    if (!motion) return EditMode::balanced;
    // Speech for 20 s of 60 is a share of 0.33 and gives balanced. With 12 s of 60 the share is
    // 0.2, and the screen decides in the next line. A duration of zero skips the division and
    // leaves it to the screen as well.
    if (duration > 0 && spoken / duration >= 0.3) return EditMode::balanced;
    return motion->movingShare() > 0.5 ? EditMode::gameplay : EditMode::balanced;
}

}  // namespace

const ModeConstants& constants(EditMode mode) {
    // Indexed by the mode's position: auto (as balanced), maxTrim, balanced, long, gameplay.
    static constexpr ModeConstants table[] = {
        {0.125, 0.6, 4, 2.5}, {0.06, 0.3, 3, 3}, {0.125, 0.6, 4, 2.5}, {0.35, 1.8, 6, 2}, {0.6, 5.0, 0, 0},
    };
    // The rows must stay in the order modeIndex counts, and a new mode needs a row of its own. The
    // table is static, so callers may hold on to the reference.
    return table[modeIndex(mode)];
}

// The lookup in localLabel uses the normalized form of each spoken word, so an entry added here
// has to be written in that form to be found. The set is built once, on first use.
const std::unordered_set<std::string>& strongWords() {
    static const std::unordered_set<std::string> words{"important", "key",     "secret",  "never",    "always",  "best",
                                                       "worst",     "biggest", "mistake", "remember", "finally", "free",
                                                       "fastest",   "easiest", "why",     "huge"};
    return words;
}

// Keys and scrolls are optional in a recording and are added only when present. The kinds are
// joined one after another, so the result is not in time order overall.
std::vector<double> activityTimes(const VantrelMeta& meta) {
    std::vector<double> out = meta.clickTimestamps;
    if (meta.keyTimestamps) out.insert(out.end(), meta.keyTimestamps->begin(), meta.keyTimestamps->end());
    if (meta.scrollTimestamps) out.insert(out.end(), meta.scrollTimestamps->begin(), meta.scrollTimestamps->end());
    return out;
}

// Both the local planner and build get their silence cuts here, so a given mode applies the same
// thresholds with or without the web service.
std::vector<CutRange> silenceCuts(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                                  const std::optional<ScreenMotion>& motion, const VantrelMeta& meta, EditMode mode,
                                  bool keepActive) {
    const auto& k = constants(mode);
    return SpeechAnalysis::silences(words, levels, meta.duration, activityTimes(meta), motion, k.minSilence,
                                    2 * k.silenceMargin, keepActive);
}

// Takes the median of x and of y separately, so a brief sweep of the pointer does not drag the
// focus away as a mean would. The result can be a point the pointer never touched.
CursorPosition pointerMedian(const VantrelMeta& meta, double start, double end) {
    // The samples are in time order: find the span by bisection.
    const auto& samples = meta.cursorPositions;
    auto first = std::lower_bound(samples.begin(), samples.end(), start,
                                  [](const CursorSample& s, double t) { return s.time < t; });
    std::vector<double> xs, ys;
    for (auto it = first; it != samples.end() && it->time <= end; ++it) {
        xs.push_back(it->x);
        ys.push_back(it->y);
    }
    // No samples in the span: aim at the middle of the screen.
    if (xs.empty()) return {0.5, 0.5};
    // For an even count this is the upper of the two middle values: x samples 0.1, 0.2, 0.8 and
    // 0.9 give index 2, which is 0.8.
    const size_t mid = xs.size() / 2;
    // nth_element reorders each list by itself and breaks the pairing of x with y, which no longer
    // matters here.
    std::nth_element(xs.begin(), xs.begin() + mid, xs.end());
    std::nth_element(ys.begin(), ys.begin() + mid, ys.end());
    return {xs[mid], ys[mid]};
}

bool clearOfMarkers(const std::vector<ZoomMarker>& existing, double start, double end) {
    for (const auto& m : existing) {
        if (startsWith(m.id, "ai-zoom-")) continue;  // the AI's own are replaced on apply
        if (m.time + m.duration + 0.5 > start && end + 0.5 > m.time) return false;
    }
    return true;
}

// The tests run from strongest to weakest and the first hit decides, so a text with both a strong
// word and a question mark is critical, not just emphasis.
EmphasisLabel localLabel(const std::string& text) {
    size_t from = 0;
    while (from <= text.size()) {
        size_t to = text.find(' ', from);
        if (to == std::string::npos) to = text.size();
        // Two spaces in a row give an empty piece, which is skipped. At the last word from becomes
        // one more than the text's size, and that ends the loop.
        if (to > from && strongWords().count(SpeechAnalysis::normalized(text.substr(from, to - from))))
            return EmphasisLabel::critical;
        from = to + 1;
    }
    if (text.find_first_of("!?") != std::string::npos) return EmphasisLabel::emphasis;
    // The text is UTF-8, so it is decoded to whole characters first; testing single bytes would
    // misread anything beyond ASCII. Decimal digits of other scripts count too.
    for (char32_t c : QString::fromStdString(text).toUcs4())
        if (QChar::isDigit(c)) return EmphasisLabel::emphasis;
    return EmphasisLabel::normal;
}

std::vector<OverlayItem> localOverlays(const std::vector<CaptionWord>& words, AIEditOptions::Density density,
                                       double duration) {
    // The allowance is rounded up, so a short recording still gets one: at 2 per minute, 90 s
    // allows 3 and 10 s allows 1.
    const auto limit = static_cast<long long>(std::ceil(perMinute(density) * duration / 60));
    std::vector<OverlayItem> out;
    for (size_t i = 0; i < words.size(); ++i) {
        const auto& w = words[i];
        // An amount that ends a sentence carries its full stop: the amount
        // is the text before it.
        std::string t = w.text;
        while (!t.empty() && (t.back() == '.' || t.back() == '?' || t.back() == '!' || t.back() == ',')) t.pop_back();
        // A bare number such as 2024 is passed over; it needs a dollar sign, a percent sign or a
        // trailing x. Ordinary words can end in x as well, so parseNumber has the last say.
        const bool marked = (!t.empty() && (t.front() == '$' || t.back() == '%' || t.back() == 'x' || t.back() == 'X'));
        if (!marked || !Templates::parseNumber(t)) continue;
        // Leaves 2 s between counters. One made for a word from 10.0 to 10.5 runs from 9.85 to
        // 13.3, so an amount spoken before 15.3 gets none.
        if (!out.empty() && out.back().endTime + 2 > w.start) continue;
        OverlayItem o;
        o.id = "ai-" + newUuidString();
        o.kind = OverlayKind::counter;
        o.startTime = std::max(0.0, w.start - 0.15);
        o.endTime = std::min(w.end + 2.8, duration);
        // Up to three words after the amount become the title: "40% more sales today" gives "more
        // sales today". For the last word of the recording the title stays empty.
        for (size_t k = i + 1; k <= i + 3 && k < words.size(); ++k) o.title += (k > i + 1 ? " " : "") + words[k].text;
        o.value = t;
        o.position = OverlayPosition::auto_;
        out.push_back(std::move(o));
        if (static_cast<long long>(out.size()) >= limit) break;
    }
    return out;
}

// Turns stressed sections into zooms. Sections must come in time order, since each new zoom is
// compared only with the last one added.
std::vector<ZoomMarker> emphasisZooms(const std::vector<SpeechSection>& sections, const VantrelMeta& meta,
                                      const std::vector<ZoomMarker>& existing, const std::vector<CutRange>& cuts,
                                      bool heavy) {
    std::vector<ZoomMarker> out;
    for (const auto& s : sections) {
        // Critical sections always qualify, emphasis only at heavy density.
        if (!(s.label == EmphasisLabel::critical || (s.label == EmphasisLabel::emphasis && heavy))) continue;
        const double t = s.start;
        // A section of 1 s still zooms for 2.5 s and one of 10 s stops after 6 s, so the zoom may
        // end after its section or before it. The checks below use the clamped end.
        const double d = std::clamp(s.end - t, 2.5, 6.0);
        const double e = t + d;
        if (!clearOfMarkers(existing, t, e)) continue;
        if (!out.empty() && t < out.back().time + out.back().duration + 1.5) continue;
        // A zoom that would begin inside a cut is dropped, where zoomsOf moves it to the cut's end
        // instead.
        if (std::any_of(cuts.begin(), cuts.end(), [t](const CutRange& c) { return c.start <= t && t < c.end; }))
            continue;
        const auto focus = pointerMedian(meta, t, e);
        out.push_back(
            {"ai-zoom-" + newUuidString(), t, d, s.label == EmphasisLabel::critical ? 1.6 : 1.25, focus.x, focus.y});
    }
    return out;
}

// Finds the long stretches without speech where something still happens, takes out what is already
// cut, and speeds up the rest. It needs the final cuts, so that no speed range overlaps one.
std::vector<SpeedRange> speedUps(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                                 const std::optional<ScreenMotion>& motion, const VantrelMeta& meta,
                                 const std::vector<CutRange>& cuts, double after, double speed) {
    const auto runs = SpeechAnalysis::busySilences(words, levels, meta.duration, activityTimes(meta), motion, after);
    // What a cut leaves over may be shorter than the run that qualified, but not tiny: an after of
    // 4 asks for 2.4 s, and an after of 3 for the floor of 2 s.
    const double shortest = std::max(2.0, 0.6 * after);
    std::vector<SpeedRange> out;
    for (const auto& run : runs) {
        std::vector<TimeRange> pieces{run};
        for (const auto& c : cuts) {
            if (c.end <= run.start || c.start >= run.end) continue;
            std::vector<TimeRange> next;
            for (const auto& p : pieces) {
                // A run from 10 to 20 with a cut from 13 to 15 leaves 10 to 13 and 15 to 20. A cut
                // over one end leaves a single piece, and a cut over the whole piece leaves none.
                if (c.end > p.start && p.end > c.start) {
                    if (p.start < c.start) next.push_back({p.start, c.start});
                    if (p.end > c.end) next.push_back({c.end, p.end});
                } else {
                    next.push_back(p);
                }
            }
            // The next cut works on what this one left, so the order of the cuts does not change
            // the outcome.
            pieces = std::move(next);
        }
        for (const auto& p : pieces)
            if (p.end - p.start >= shortest) out.push_back({"ai-speed-" + newUuidString(), p.start, p.end, speed});
    }
    return out;
}

// Plans without the web service, from word timings, sound levels and screen motion. Words may be
// empty, for a recording without sound or one whose words could not be had; the steps that loop
// over words then add nothing.
AIEditPlan localPlan(const std::vector<CaptionWord>& words, const std::optional<AudioLevels>& levels,
                     const std::optional<ScreenMotion>& motion, const VantrelMeta& meta, const EditorSettings& settings,
                     const AIEditOptions& options) {
    const auto fillerIdx = SpeechAnalysis::fillerIndices(words);
    const auto retakeCuts = SpeechAnalysis::retakes(words);
    auto sections = SpeechAnalysis::sections(words, 3, 6);
    double spoken = 0;
    // A word whose end lies before its start adds nothing, rather than taking time away from the
    // total.
    for (const auto& w : words) spoken += std::max(0.0, w.end - w.start);
    const EditMode mode = resolvedMode(options.mode, spoken, motion, meta.duration);

    std::vector<CutRange> cuts;
    if (options.removeSilences) cuts = silenceCuts(words, levels, motion, meta, mode, options.keepSilentDemo);
    if (options.removeFillers) {
        auto fillerCuts = SpeechAnalysis::wordCuts(words, fillerIdx, CutRange::Reason::filler, 0.04);
        cuts.insert(cuts.end(), fillerCuts.begin(), fillerCuts.end());
    }
    if (options.cutRetakes) cuts.insert(cuts.end(), retakeCuts.begin(), retakeCuts.end());

    std::vector<EmphasisLabel> labels;
    labels.reserve(sections.size());
    for (const auto& s : sections) labels.push_back(localLabel(s.text));
    // The labels are checked as one list, not one by one. The loop below relies on getting one
    // back for every section.
    labels = SpeechAnalysis::validate(std::move(labels));
    for (size_t i = 0; i < sections.size(); ++i) sections[i].label = labels[i];

    AIEditPlan plan;
    if (options.animations) plan.overlays = localOverlays(words, options.density, meta.duration);
    // Speed ranges, captions and zooms below read plan.cuts, so the silences, fillers and retakes
    // have to be merged before them.
    plan.cuts = SpeechAnalysis::merge(std::move(cuts), 0.18);
    const auto& k = constants(mode);
    // A mode switches speed ranges off by having a speedUpAfter of zero.
    if (options.speedRamps && k.speedUpAfter > 0)
        plan.speedRanges = speedUps(words, levels, motion, meta, plan.cuts, k.speedUpAfter, k.speedUp);
    if (options.captions) plan.captions = Captioner::group(SpeechAnalysis::keptWords(words, plan.cuts), meta.duration);
    if (options.zooms)
        plan.zooms = emphasisZooms(sections, meta, settings.zoomMarkers, plan.cuts,
                                   options.density == AIEditOptions::Density::heavy);
    plan.summary = quickCleanSummary;
    plan.modeUsed = mode;
    plan.usedModel = false;
    plan.wordCount = static_cast<int64_t>(words.size());
    return plan;
}

}  // namespace vantrel::AIEditor
