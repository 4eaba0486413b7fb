// Writing an AI edit plan into the edit settings, taking it out again, single
// cuts and the text for under the published video.
#include "AI/AIEditor.h"

#include "Timeline/FormatClock.h"
#include "Timeline/OutputClock.h"
#include "Timeline/TimelineEdit.h"

#include <QtCore/QString>

#include <algorithm>
#include <cmath>
#include <set>

namespace vantrel::AIEditor {

namespace {

// Cut points closer together than this many seconds count as the same point.
constexpr double pointTolerance = 0.001;

// An id shorter than the prefix compares as unequal, so it needs no length check.
bool startsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

template <class T, class Pred>
void eraseIf(std::vector<T>& v, Pred pred) {
    v.erase(std::remove_if(v.begin(), v.end(), pred), v.end());
}

// Needs ascending points, as it uses a binary search. For t = 5 the search starts above 4.999: a
// point at 4.9995 is found and lies below 5.001, so it is near, while one at 5.002 is not.
bool nearAny(const std::vector<double>& sortedPoints, double t) {
    // The first point above t - tolerance is the only one that can lie within it.
    auto it = std::upper_bound(sortedPoints.begin(), sortedPoints.end(), t - pointTolerance);
    return it != sortedPoints.end() && *it < t + pointTolerance;
}

void sortRemoved(std::vector<TimeRange>& ranges) {
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
}

}  // namespace

// Applying it still runs the removal steps, then adds nothing. Its caption list is empty, so
// captions already in the settings stay.
AIEditPlan emptyPlan() { return AIEditPlan{}; }

// Everything old is taken out before anything new goes in; the new items carry the same id
// prefixes and would otherwise be erased with the old ones. The order also lets the new cut points
// be compared with only those points that outlive the previous edit.
AIEditReport apply(const AIEditPlan& plan, const AIEditOptions& options, EditorSettings& s,
                   const std::optional<AIEditReport>& previous, double /*duration*/) {
    // What the previous AI edit added that carries no id of its own.
    if (previous) {
        // Ranges have no id, so they are matched by exact start and end; a range whose edges have
        // since been changed no longer matches and stays. Only cuts in force are looked up, since
        // a restored cut has no range of its own in the settings.
        std::set<std::pair<double, double>> active;
        for (const auto& c : previous->activeCuts()) active.insert({c.start, c.end});
        eraseIf(s.removedRanges, [&](const TimeRange& r) { return active.count({r.start, r.end}) > 0; });
        // A set of doubles compares -0 and 0 as equal, as the points should.
        const std::set<double> points(previous->cutPoints.begin(), previous->cutPoints.end());
        eraseIf(s.cutPoints, [&](double p) { return points.count(p) > 0; });
    }
    // These three steps need no report, so AI items are also cleared when the previous report is
    // missing.
    eraseIf(s.overlays, [](const OverlayItem& o) { return startsWith(o.id, "ai-"); });
    eraseIf(s.zoomMarkers, [](const ZoomMarker& m) { return startsWith(m.id, "ai-zoom-"); });
    eraseIf(s.speedRanges, [](const SpeedRange& r) { return startsWith(r.id, "ai-speed-"); });

    // Edges of applied cuts and speed ranges become cut points; suggested cuts add none until
    // setCut puts them in force.
    std::vector<double> candidates;
    for (const auto& c : plan.cuts) {
        s.removedRanges.push_back({c.start, c.end});
        candidates.push_back(c.start);
        candidates.push_back(c.end);
    }
    for (const auto& r : plan.speedRanges) {
        candidates.push_back(r.start);
        candidates.push_back(r.end);
    }
    s.speedRanges.insert(s.speedRanges.end(), plan.speedRanges.begin(), plan.speedRanges.end());
    std::stable_sort(s.speedRanges.begin(), s.speedRanges.end(),
                     [](const auto& a, const auto& b) { return a.start < b.start; });

    // New cut points are compared with the points already there, not with each other.
    std::vector<double> existing = s.cutPoints;
    std::sort(existing.begin(), existing.end());
    std::vector<double> added;
    // Only points that were really added are recorded. An edge that falls on a point already there
    // is left out, so clearing this edit later does not take that point away.
    for (double c : candidates)
        if (!nearAny(existing, c)) added.push_back(c);
    s.cutPoints.insert(s.cutPoints.end(), added.begin(), added.end());
    std::stable_sort(s.cutPoints.begin(), s.cutPoints.end());

    sortRemoved(s.removedRanges);
    s.overlays.insert(s.overlays.end(), plan.overlays.begin(), plan.overlays.end());
    s.zoomMarkers.insert(s.zoomMarkers.end(), plan.zooms.begin(), plan.zooms.end());
    std::stable_sort(s.zoomMarkers.begin(), s.zoomMarkers.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    // With no captions in the plan, the existing captions and their look are both kept.
    const bool writeCaptions = options.captions && !plan.captions.empty();
    if (writeCaptions) {
        s.captions = plan.captions;
        s.captionLook = options.captionLook;
    }

    AIEditReport r;
    r.usedModel = plan.usedModel;
    r.cuts = plan.cuts;
    // Applied cuts go in first and the sort is stable, so at an equal start they come before
    // suggested ones.
    r.cuts.insert(r.cuts.end(), plan.suggested.begin(), plan.suggested.end());
    std::stable_sort(r.cuts.begin(), r.cuts.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
    std::vector<std::string> suggestedIDs;
    for (const auto& c : plan.suggested) suggestedIDs.push_back(c.id);
    // Suggested cuts begin as restored, which keeps them out of activeCuts. Cutting one later
    // removes its id from this list, while the suggested list still tells where it came from.
    r.restored = suggestedIDs;
    r.suggested = suggestedIDs;
    r.cutPoints = added;
    for (const auto& o : plan.overlays) r.overlayIDs.push_back(o.id);
    for (const auto& z : plan.zooms) r.zoomIDs.push_back(z.id);
    // Makes the list present even when it stays empty, so the saved report holds an empty
    // "speedIDs" instead of lacking the key.
    r.speedIDs.emplace();
    for (const auto& x : plan.speedRanges) r.speedIDs->push_back(x.id);
    r.captionsAdded = options.captions ? static_cast<int64_t>(plan.captions.size()) : 0;
    r.chapters = plan.chapters;
    r.title = plan.title;
    r.summary = plan.summary;
    r.description = plan.description;
    r.tags = plan.tags;
    r.creditsUsed = plan.creditsUsed;
    r.creditsLeft = plan.creditsLeft;
    r.reviewNotes = plan.reviewNotes;
    r.modeUsed = plan.modeUsed;
    r.options = options;
    return r;
}

// Repeating a call with the same arguments changes nothing more. Restoring leaves the cut points
// in both the settings and the report, so cutting again finds them and adds no second pair.
void setCut(const CutRange& cut, bool restored, EditorSettings& s, AIEditReport& report) {
    const auto same = [&](const TimeRange& r) { return r.start == cut.start && r.end == cut.end; };
    if (restored) {
        eraseIf(s.removedRanges, same);
        if (std::find(report.restored.begin(), report.restored.end(), cut.id) == report.restored.end())
            report.restored.push_back(cut.id);
        return;
    }
    if (std::none_of(s.removedRanges.begin(), s.removedRanges.end(), same)) {
        s.removedRanges.push_back({cut.start, cut.end});
        sortRemoved(s.removedRanges);
    }
    for (double edge : {cut.start, cut.end}) {
        // A plain scan, because the push below can leave the list unsorted until the sort after
        // the loop. It also sees the start edge just added, so a cut shorter than the tolerance
        // gets one point.
        const bool near = std::any_of(s.cutPoints.begin(), s.cutPoints.end(),
                                      [&](double p) { return std::fabs(p - edge) < pointTolerance; });
        if (near) continue;
        s.cutPoints.push_back(edge);
        // Recorded in the report too, so that the next apply can take the point out again.
        report.cutPoints.push_back(edge);
    }
    std::stable_sort(s.cutPoints.begin(), s.cutPoints.end());
    std::erase(report.restored, cut.id);
}

std::string youtubeText(const AIEditReport& report, const EditorSettings& s, double duration) {
    const auto keep = TimelineEdit::keepRanges(duration, s.trimStart, s.trimEnd, s.removedRanges);
    // The comparison is written so that zero, a negative speed and NaN all become 0.25.
    const auto clock = OutputClock::make(keep, s.playbackSpeed > 0.25 ? s.playbackSpeed : 0.25, s.speedRanges);

    std::vector<std::string> lines;
    if (!report.title.empty()) lines.insert(lines.end(), {report.title, ""});
    if (!report.description.empty()) lines.insert(lines.end(), {report.description, ""});
    // A single chapter is left out, as it would divide nothing.
    if (report.chapters.size() >= 2) {
        for (size_t i = 0; i < report.chapters.size(); ++i) {
            const auto& c = report.chapters[i];
            double at = 0;
            // The first chapter is listed at zero whatever its own time, so the list covers the
            // video from its beginning.
            if (i > 0) {
                auto out = clock.outputForSource(c.time);
                // When the clock has no output time for the chapter's start, a moment half a
                // second later is tried; if that has none either, the chapter is listed at zero.
                if (!out) out = clock.outputForSource(c.time + 0.5);
                at = out.value_or(0);
            }
            lines.push_back(formatClock(at) + " " + c.title);
        }
        lines.push_back("");
    }
    if (!report.tags.empty()) {
        std::string line;
        for (const auto& tag : report.tags) {
            if (!line.empty()) line += ' ';
            line += '#';
            // Spaces would end a hashtag early, so "screen recording" becomes "#screenrecording".
            for (char ch : tag)
                if (ch != ' ') line += ch;
        }
        lines.push_back(line);
    }

    std::string text;
    // Blocks end with an empty line, so a text without tags ends in line breaks; the trim below
    // removes them.
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    // Texts from the web service may begin or end with white space of any
    // script (no-break and ideographic spaces, line separators).
    return QString::fromStdString(text).trimmed().toStdString();
}

}  // namespace vantrel::AIEditor
