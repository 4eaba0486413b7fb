// The AI engines against the scripted transcript, the canned service plan and
// a few fixtures of their own: speech analysis, the local planner, converting
// and applying plans, the mode presets, the screen-motion share, frame
// sampling, audio chunking and the credit formula.
#include "AI/AIEditor.h"
#include "AI/SpeechAnalysis.h"
#include "Cloud/AudioChunks.h"
#include "Cloud/FrameSampler.h"
#include "Cloud/VantrelAccount.h"
#include "Snapshot/AISnapshots.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotText.h"
#include "Timeline/OutputClock.h"
#include "Timeline/TimelineEdit.h"

#include <algorithm>
#include <cmath>

namespace vantrel::AISnapshots {

namespace {

using SnapshotHarness::log;
using SnapshotText::format;
using SnapshotText::number;

// Returns an owned string so callers can pass c_str() to format; the temporary lives until that
// full expression ends.
std::string reason(CutRange::Reason r) { return std::string(rawValue(r)); }

// Length of the edited video in seconds. Trim and removed ranges leave the parts to keep, the
// speeds turn those into output pieces, and the end of the last piece is the total. Playback speed
// is held to at least 0.25, and no pieces at all gives 0.
double outputLength(const EditorSettings& s, double duration) {
    const auto keep = TimelineEdit::keepRanges(duration, s.trimStart, s.trimEnd, s.removedRanges);
    const auto pieces = OutputClock::buildPieces(keep, std::max(s.playbackSpeed, 0.25), s.speedRanges);
    return pieces.empty() ? 0 : pieces.back().outStart + pieces.back().outLen;
}

// Plain sum of the lengths, so overlapping cuts would count twice.
double cutTotal(const std::vector<CutRange>& cuts) {
    double total = 0;
    for (const auto& c : cuts) total += c.end - c.start;
    return total;
}

std::string pairs(const std::vector<CutRange>& cuts) {
    std::vector<std::string> items;
    for (const auto& c : cuts) items.push_back("(" + number(c.start) + ", " + number(c.end) + ")");
    return SnapshotText::list(items);
}

std::string pairs(const std::vector<TimeRange>& ranges) {
    std::vector<std::string> items;
    for (const auto& r : ranges) items.push_back("(" + number(r.start) + ", " + number(r.end) + ")");
    return SnapshotText::list(items);
}

// Compares both ends exactly, with no tolerance. A range that was merged with a neighbour or
// clipped does not match, so this asks whether the cut is stored with precisely its own bounds.
bool holdsRange(const std::vector<TimeRange>& ranges, double start, double end) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [&](const TimeRange& r) { return r.start == start && r.end == end; });
}

std::vector<TimelineEdit::Segment> segmentsOf(const EditorSettings& s, double duration) {
    return TimelineEdit::segments(duration, s.trimStart, s.trimEnd, s.cutPoints, s.removedRanges);
}

}  // namespace

// Runs every check and returns the failure texts; an empty result means all passed. A failed check
// does not stop the later ones, so one run reports everything. Later steps reuse earlier values:
// words and busy feed several plans, and recordingDefaults is the starting point for both the
// quick clean and the canned plan.
std::vector<std::string> checkEngine(const VantrelMeta& meta, const VantrelAccount& account) {
    std::vector<std::string> failures;
    auto fail = [&](std::string text) { failures.push_back(std::move(text)); };
    const auto words = scriptedWords();

    // 1. The transcript's fillers, retakes and sections.
    const auto fillers = SpeechAnalysis::fillerIndices(words);
    const auto retakes = SpeechAnalysis::retakes(words);
    const auto sections = SpeechAnalysis::sections(words, 3, 6);
    {
        std::string line = "ai local: fillers " + SnapshotText::list(fillers) + " retakes ";
        for (const auto& r : retakes) line += format("[%.2f–%.2f %s]", r.start, r.end, reason(r.reason).c_str());
        std::vector<std::string> spans;
        for (const auto& s : sections) spans.push_back(format("%.1f–%.1f", s.start, s.end));
        log(line + " sections " + SnapshotText::list(spans));
    }
    // An exact match on the index list, so both a missed filler and a wrongly flagged word fail.
    if (fillers != std::vector<int>{1}) fail("ai fillers expected [1], got " + SnapshotText::list(fillers));
    // The bounds are loose on purpose of the test: the cut must begin within the first 0.4 s and
    // reach past 2 s, wherever its exact edges fall.
    if (std::none_of(retakes.begin(), retakes.end(), [](const CutRange& r) {
            return r.reason == CutRange::Reason::retake && r.start < 0.4 && r.end > 2;
        }))
        fail("ai retake detector missed the false start");
    // The sections were asked for with an upper limit of 6 s; 0.6 s of slack is allowed for ends
    // that fall on word boundaries.
    if (std::any_of(sections.begin(), sections.end(), [](const auto& s) { return s.end - s.start > 6.6; }))
        fail("ai sections out of 3–6s bounds");

    // 2-5. Silence cutting on a silent recording that is busy from 8 to 13 s.
    const std::vector<CaptionWord> busyWords{{"hi", 0.0, 0.4}, {"bye", 20.0, 20.4}};
    ScreenMotion busy;
    // One sample per second: 21 samples cover the 20.4 s, and indices 8 to 12 are the five seconds
    // from 8 to 13.
    for (int s = 0; s < 21; ++s) busy.perSecond.push_back(s >= 8 && s <= 12 ? 20.0f : 0.0f);
    const auto balanced = SpeechAnalysis::silences(busyWords, std::nullopt, 20.4, {}, busy, 0.6, 0.25, true);
    {
        std::string line = "ai cutter: ";
        for (const auto& c : balanced) line += format("[%.1f–%.1f]", c.start, c.end);
        log(line);
    }
    // Two cuts are expected, one on each side of the busy stretch. Starting before 13 and ending
    // after 8 is the overlap test: a cut of 1–7.8 passes, one of 12.5–19 fails.
    if (balanced.size() != 2 ||
        std::any_of(balanced.begin(), balanced.end(), [](const CutRange& c) { return c.start < 13 && c.end > 8; }))
        fail("ai cutter cut the busy stretch or kept the dead ones: " + pairs(balanced));
    // Same footage and words with larger limits, 5 and 1.2 in place of 0.6 and 0.25, so any
    // difference in the total comes from those two numbers.
    const auto gameplay = SpeechAnalysis::silences(busyWords, std::nullopt, 20.4, {}, busy, 5, 1.2, true);
    if (cutTotal(gameplay) >= cutTotal(balanced)) fail("ai gameplay mode should cut less than balanced");
    // The words leave a gap from 1.0 to 1.4 s, which the tight limits of 0.3 and 0.12 must still
    // cut.
    const std::vector<CaptionWord> pause{{"a", 0.0, 1.0}, {"b", 1.4, 2.0}};
    if (SpeechAnalysis::silences(pause, std::nullopt, 2.0, {}, std::nullopt, 0.3, 0.12, true).empty())
        fail("ai max trim left a 0.4s pause");
    // The counterpart of the silence cutter: it must return the one silent stretch that the cutter
    // spared because the screen was moving.
    const auto busySpans = SpeechAnalysis::busySilences(busyWords, std::nullopt, 20.4, {}, busy, 4);
    {
        std::string line = "ai busy silences: ";
        for (const auto& r : busySpans) line += format("[%.2f–%.2f]", r.start, r.end);
        log(line);
    }
    if (busySpans.size() != 1 || busySpans[0].start < 8 || busySpans[0].end > 13.1)
        fail("ai busy silences wrong: " + pairs(busySpans));

    // 6-7. The quick clean speeds the busy stretch up; applying and undoing it.
    VantrelMeta busyMeta = meta;
    busyMeta.duration = 20.4;
    busyMeta.clickTimestamps.clear();
    busyMeta.clickPositions.clear();
    busyMeta.keyTimestamps.reset();
    busyMeta.scrollTimestamps.reset();
    const AIEditPlan busyPlan =
        AIEditor::localPlan(busyWords, std::nullopt, busy, busyMeta, EditorSettings{}, defaultOptions());
    {
        std::string line = "ai quick clean on busy footage: cuts ";
        for (const auto& c : busyPlan.cuts) line += format("[%.1f–%.1f]", c.start, c.end);
        line += " speed-ups ";
        for (const auto& s : busyPlan.speedRanges) line += format("[%.1f–%.1f ×%.1f]", s.start, s.end, s.speed);
        log(line);
    }
    // Comparing with == works here because 2.5 has an exact binary form.
    if (busyPlan.speedRanges.size() != 1 || busyPlan.speedRanges[0].speed != 2.5) {
        std::vector<std::string> items;
        for (const auto& s : busyPlan.speedRanges)
            items.push_back("(" + number(s.start) + ", " + number(s.end) + ", ×" + number(s.speed) + ")");
        fail("ai should speed the busy stretch up: " + SnapshotText::list(items));
    }
    if (busyPlan.cuts.size() != 2) fail("ai should still cut the dead stretches around it");
    {
        EditorSettings s;
        // The report records what this run added; the undo further down needs it to know what to
        // take out.
        const AIEditReport r = AIEditor::apply(busyPlan, defaultOptions(), s, std::nullopt, 20.4);
        if (s.speedRanges.size() != 1 || !r.speedIDs || r.speedIDs->size() != 1) fail("ai speed-up didn't apply");
        if (!s.speedRanges.empty()) {
            const double start = s.speedRanges[0].start;
            // A cut point within 1 ms of the start shows that the timeline was split where the
            // speed-up begins.
            if (std::none_of(s.cutPoints.begin(), s.cutPoints.end(),
                             [&](double p) { return std::abs(p - start) < 0.001; }))
                fail("ai speed-up isn't its own clip");
        }
        // Undo is an apply of an empty plan with the earlier report passed as the previous run:
        // the old edits go and nothing replaces them.
        AIEditor::apply(AIEditor::emptyPlan(), undoOptions(), s, r, 20.4);
        if (!s.speedRanges.empty()) fail("ai undo left a speed-up behind");
    }

    // 8-9. The gameplay preset and auto mode's motion test.
    {
        AIEditOptions o = defaultOptions();
        // This overload only fills in the options for a mode; it does not touch any editor
        // settings. The gameplay preset must also switch retake cutting off.
        apply(EditMode::gameplay, o);
        if (o.mode != EditMode::gameplay || o.cutRetakes) fail("ai gameplay preset wrong");
    }
    // Five moving samples out of 21 are about 0.24, under the 0.5 line that this check draws.
    if (busy.movingShare() > 0.5) fail("ai auto: 5 busy seconds in 21 isn't gameplay");
    // The other side of the line: all 100 samples move. The negated comparison also fails on a NaN
    // share.
    if (!(ScreenMotion{std::vector<float>(100, 20.0f)}.movingShare() > 0.5))
        fail("ai auto should pick gameplay for silent, busy footage");

    // 10. The quick clean of the scripted transcript.
    EditorSettings recordingDefaults;
    // The trim end is set to the full length, so the untouched settings stand for the whole
    // recording. The output length before the canned plan is measured from these too.
    recordingDefaults.trimEnd = meta.duration;
    const AIEditPlan quick =
        AIEditor::localPlan(words, std::nullopt, std::nullopt, meta, recordingDefaults, quickCleanOptions());
    {
        std::string line = "ai quick clean: " + std::to_string(quick.cuts.size()) + " cuts ";
        for (const auto& c : quick.cuts) line += format("[%.2f–%.2f %s]", c.start, c.end, reason(c.reason).c_str());
        std::vector<std::string> kinds;
        for (const auto& o : quick.overlays) kinds.push_back(std::string(rawValue(o.kind)));
        log(line + " captions " + std::to_string(quick.captions.size()) + " overlays " + SnapshotText::list(kinds) +
            " zooms " + std::to_string(quick.zooms.size()));
    }
    if (std::none_of(quick.cuts.begin(), quick.cuts.end(),
                     [](const CutRange& c) { return c.start < 0.4 && c.end > 1.7; }))
        fail("ai quick clean kept the false start");
    auto lower = [](std::string s) {
        // Taking the byte as unsigned char matters: tolower is undefined for negative values,
        // which UTF-8 bytes above 127 become where char is signed.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    // The space after the filler keeps words such as "umbrella" from matching.
    if (std::any_of(quick.captions.begin(), quick.captions.end(),
                    [&](const CaptionSegment& c) { return lower(c.text).find("um ") != std::string::npos; }))
        fail("ai captions kept a cut filler");
    if (std::none_of(quick.overlays.begin(), quick.overlays.end(),
                     [](const OverlayItem& o) { return o.kind == OverlayKind::counter && o.value == "40%"; }))
        fail("ai quick clean missed the 40% counter");

    // 11-17. The canned service plan: its conversion, applying it, running it
    // again, restoring and taking suggested cuts, undoing it, and the project file.
    std::optional<AIEditPlan> canned;
    // An exception becomes one failure text. The optional then stays empty, the block that depends
    // on the plan is skipped, and the sampling, chunk and credit checks still run.
    try {
        canned = cannedBuild(meta, recordingDefaults, cannedOptions());
    } catch (const std::exception& e) {
        fail(std::string("ai canned plan threw: ") + e.what());
    }
    if (canned) {
        const AIEditPlan& p = *canned;
        {
            std::string line = "ai server plan: cuts ";
            for (const auto& c : p.cuts) line += format("[%.2f–%.2f %s]", c.start, c.end, reason(c.reason).c_str());
            line += " suggested " + std::to_string(p.suggested.size()) + " overlays ";
            for (size_t i = 0; i < p.overlays.size(); ++i)
                line += (i ? ", " : "") + format("%s %.2f–%.2f", std::string(rawValue(p.overlays[i].kind)).c_str(),
                                                 p.overlays[i].startTime, p.overlays[i].endTime);
            std::vector<std::string> titles, zooms;
            for (const auto& c : p.chapters) titles.push_back("\"" + c.title + "\"");
            for (const auto& z : p.zooms) zooms.push_back(format("%.1f×%.2f @%.2f,%.2f", z.time, z.amount, z.x, z.y));
            log(line + " chapters " + SnapshotText::list(titles) + " zooms " + SnapshotText::list(zooms));
        }
        std::vector<OverlayKind> kinds;
        for (const auto& o : p.overlays) kinds.push_back(o.kind);
        const std::vector<OverlayKind> wantKinds{OverlayKind::lowerThird, OverlayKind::checklist, OverlayKind::callout,
                                                 OverlayKind::chapterBar};
        // Compares the order as well as the kinds, so an extra, missing or misplaced overlay
        // fails.
        if (kinds != wantKinds) {
            std::vector<std::string> names;
            for (auto k : kinds) names.push_back(std::string(rawValue(k)));
            fail("ai overlays wrong: " + SnapshotText::list(names));
        }
        // Points into the plan's own overlay list, or is null when the kind is absent. The checks
        // below skip a null, since the comparison above has already reported the missing overlay.
        auto firstOf = [&](OverlayKind k) -> const OverlayItem* {
            for (const auto& o : p.overlays)
                if (o.kind == k) return &o;
            return nullptr;
        };
        // Three rows need three times, one for each.
        if (const auto* list = firstOf(OverlayKind::checklist))
            if (!list->itemTimes || list->itemTimes->size() != 3) fail("ai checklist rows not timed to their words");
        if (const auto* callout = firstOf(OverlayKind::callout))
            if (!callout->x || std::abs(*callout->x - 0.8) > 0.001 || callout->title != "Deploy")
                fail("ai callout didn't land on its element");
        if (p.chapters.size() != 2) {
            std::vector<std::string> items;
            for (const auto& c : p.chapters) items.push_back("(" + number(c.time) + ", \"" + c.title + "\")");
            fail("ai chapters wrong: " + SnapshotText::list(items));
        }
        if (p.zooms.size() != 2) fail("ai zooms wrong: " + std::to_string(p.zooms.size()));
        if (p.zooms.empty() || p.zooms[0].x != 0.8) fail("ai zoom didn't aim at its element");
        if (p.suggested.size() != 1) fail("ai unsure cut should be a suggestion");
        // Looks for an applied cut lying wholly between 7.5 and 8.5 s, where the unsure one
        // belongs; it may appear only among the suggestions.
        if (std::any_of(p.cuts.begin(), p.cuts.end(), [](const CutRange& c) { return c.start > 7.5 && c.end < 8.5; }))
            fail("ai applied a cut it wasn't sure of");
        // Searching backwards from position 0 can only match at the start, so this is a
        // starts-with test.
        if (std::any_of(p.captions.begin(), p.captions.end(),
                        [&](const CaptionSegment& c) { return lower(c.text).rfind("so um", 0) == 0; }))
            fail("ai captions kept the false start");

        // These settings with the first run's edits are the base for the re-run, the undo and the
        // project file below. Each of those works on a copy or only reads, so this one must stay
        // unchanged.
        EditorSettings a = recordingDefaults;
        const AIEditReport r1 = AIEditor::apply(p, cannedOptions(), a, std::nullopt, meta.duration);
        const double before = outputLength(recordingDefaults, meta.duration);
        const double after = outputLength(a, meta.duration);
        log(format("ai apply: %.2fs → %.2fs, removed %d, cutPoints %d, captions %d (%s)", before, after,
                   int(a.removedRanges.size()), int(a.cutPoints.size()), int(a.captions.size()),
                   std::string(rawValue(a.captionLook)).c_str()));
        const std::string youtube = AIEditor::youtubeText(r1, a, meta.duration);
        log("ai youtube text:\n" + youtube);
        if (before - after < 1.3) fail("ai apply cut too little (" + number(before) + " → " + number(after) + ")");
        const auto aSegments = segmentsOf(a, meta.duration);
        if (std::none_of(aSegments.begin(), aSegments.end(), [](const auto& s) { return s.removed; }))
            fail("ai cut is not a removed clip on the timeline");
        if (p.chapters.empty() || youtube.find("0:00 " + p.chapters[0].title) == std::string::npos)
            fail("ai youtube chapters missing");

        EditorSettings b = a;
        // Passing the first report makes this run replace the earlier edits. Without that, the
        // same cuts and overlays would be added a second time, which the counts would show.
        AIEditReport r2 = AIEditor::apply(p, cannedOptions(), b, r1, meta.duration);
        if (b.removedRanges.size() != a.removedRanges.size() || b.overlays.size() != a.overlays.size())
            fail("ai re-run stacked edits (" + std::to_string(b.removedRanges.size()) + " vs " +
                 std::to_string(a.removedRanges.size()) + ")");
        if (!r2.cuts.empty()) {
            // Copied so that the bounds tested afterwards do not depend on what setCut does to the
            // report it is given.
            const CutRange c = r2.cuts[0];
            // True brings the footage back and false cuts it out, as the two range checks around
            // these calls expect.
            AIEditor::setCut(c, true, b, r2);
            if (holdsRange(b.removedRanges, c.start, c.end)) fail("ai restore left the cut in");
        }
        if (r2.suggested && !r2.suggested->empty()) {
            // The report lists suggestions by id only; their times are found in its cuts, which
            // therefore hold more than the applied ones.
            const std::string id = r2.suggested->front();
            const auto found =
                std::find_if(r2.cuts.begin(), r2.cuts.end(), [&](const CutRange& c) { return c.id == id; });
            if (found != r2.cuts.end()) {
                const CutRange s = *found;
                if (holdsRange(b.removedRanges, s.start, s.end)) fail("ai suggestion was applied up front");
                AIEditor::setCut(s, false, b, r2);
                if (!holdsRange(b.removedRanges, s.start, s.end)) fail("ai suggestion didn't cut when asked");
                const auto bSegments = segmentsOf(b, meta.duration);
                // Being in the removed ranges is not enough: the timeline must also show a removed
                // segment starting within 0.01 s of the cut.
                if (std::none_of(bSegments.begin(), bSegments.end(),
                                 [&](const auto& seg) { return seg.removed && std::abs(seg.start - s.start) <= 0.01; }))
                    fail("ai suggestion isn't its own clip");
            }
        }

        // Starts again from the first run's result, because the re-run's settings have since been
        // changed by restoring and taking cuts.
        EditorSettings c = a;
        AIEditor::apply(AIEditor::emptyPlan(), undoOptions(), c, r1, meta.duration);
        if (!c.removedRanges.empty() || !c.overlays.empty() ||
            std::any_of(c.zoomMarkers.begin(), c.zoomMarkers.end(),
                        [](const ZoomMarker& z) { return z.id.rfind("ai-zoom-", 0) == 0; }))
            fail("ai undo left edits behind");

        // A project file that cannot be written or read back would lose the
        // edit on the next launch: a failure here counts.
        try {
            // Goes through text rather than comparing Json values, so writing and parsing are both
            // exercised.
            const std::string bytes = Json(a).dump();
            const EditorSettings back = EditorSettings::fromJson(Json::parse(bytes));
            if (back.overlays != a.overlays || back.captions != a.captions || back.captionLook != a.captionLook)
                fail("ai fields lost in project.json round-trip");
        } catch (const std::exception& e) {
            fail(std::string("ai project.json round-trip threw: ") + e.what());
        }
    }

    // 18. Frame sampling for the web service.
    const auto moments = FrameSampler::times(meta, std::nullopt);
    {
        std::string line = "ai frames: " + std::to_string(moments.size()) + " at ";
        // The line shows at most 12 moments, while the count before them is the full number; a "c"
        // marks one tied to a click.
        for (size_t i = 0; i < moments.size() && i < 12; ++i)
            line += (i ? " " : "") + format("%.1f%s", moments[i].t, moments[i].click ? "c" : "");
        log(line);
    }
    if (moments.empty() ||
        std::any_of(moments.begin(), moments.end(), [&](const auto& m) { return !(m.t < meta.duration); }))
        fail("ai frame times wrong");
    // Click moments are required only when the recording has clicks.
    if (!meta.clickTimestamps.empty() &&
        std::none_of(moments.begin(), moments.end(), [](const auto& m) { return m.click.has_value(); }))
        fail("ai frames skipped the clicks");

    // 19. Audio chunks of an upload.
    const auto chunks = AudioChunks::boundaries(1500, std::nullopt);
    // With at most 600 s each, 1500 s needs at least three chunks, and the last must end exactly
    // at 1500 so no audio is dropped. The 0.01 allows for rounding.
    if (chunks.size() != 3 || chunks.back().end != 1500 ||
        std::any_of(chunks.begin(), chunks.end(), [](const TimeRange& r) { return r.end - r.start > 600.01; }))
        fail("ai audio chunks wrong: " + pairs(chunks));

    // 20. Credits for a recording's length.
    for (auto& text :
         checkCredits(double(account.secondsPerCredit()), [&](double seconds) { return account.creditsFor(seconds); }))
        fail(std::move(text));
    return failures;
}

// The credit function is passed in, so the table can be run against any implementation. The wanted
// values fit 300 seconds per credit: 301 / 300 rounds up to 2, and 3600 / 300 is 12.
std::vector<std::string> checkCredits(double secondsPerCredit, const std::function<int64_t(double)>& creditsFor) {
    std::vector<std::string> failures;
    const std::pair<double, int64_t> credits[] = {{12, 1}, {300, 1}, {301, 2}, {3600, 12}};
    for (const auto& [seconds, want] : credits) {
        // Both lower limits make even an empty recording cost one credit. The rate must be above
        // zero, as it is the divisor.
        const int64_t formula = std::max<int64_t>(1, int64_t(std::ceil(std::max(seconds, 1.0) / secondsPerCredit)));
        const int64_t charged = creditsFor(seconds);
        // The first comparison catches a function that strays from the formula, the second a rate
        // that no longer gives the table's values: at 600 seconds per credit, 3600 s would come to
        // 6, not 12.
        if (charged != formula || formula != want)
            failures.push_back("ai credits for " + number(seconds) + "s = " + std::to_string(charged) + " (formula " +
                               std::to_string(formula) + "), want " + std::to_string(want));
    }
    return failures;
}

}  // namespace vantrel::AISnapshots
