// Turning the web service's plan into an edit plan.
#include "AI/AIEditor.h"

#include "AI/SpeechAnalysis.h"
#include "Model/Uuid.h"

#include <algorithm>

namespace vantrel::AIEditor {

namespace {

// A start inside a cut moves to the cut's end; the first cut holding it decides.
double shifted(double t, const std::vector<CutRange>& cuts) {
    // The end is exclusive: with a cut from 2.0 to 5.0, a start of 3.0 becomes 5.0 while 5.0
    // itself stays where it is.
    for (const auto& c : cuts)
        if (c.start <= t && t < c.end) return c.end;
    return t;
}

// Sure cuts and suggestions both go through here, so the two carry reasons and notes in the same
// form.
CutRange cutOf(const ServerPlan::Cut& c) { return CutRange::make(c.start, c.end, reasonFor(c.reason), c.note); }

// The corner across the same edge, when an overlay would sit under the webcam bubble.
OverlayPosition awayFromWebcam(OverlayPosition p, WebcamCorner bubble) {
    using P = OverlayPosition;
    using W = WebcamCorner;
    // Only an overlay in the very corner of the bubble moves. It goes left or right and keeps its
    // edge, top or bottom; every other pairing falls through unchanged.
    if (p == P::topLeft && bubble == W::topLeft) return P::topRight;
    if (p == P::topRight && bubble == W::topRight) return P::topLeft;
    if (p == P::bottomLeft && bubble == W::bottomLeft) return P::bottomRight;
    if (p == P::bottomRight && bubble == W::bottomRight) return P::bottomLeft;
    return p;
}

// Turns the plan's overlays into editor items. Only the start is moved out of a cut, the end stays
// as sent, and what is then too short is dropped. The cuts must be the merged ones that end up in
// the plan, or starts would be moved by ranges the edit does not use.
std::vector<OverlayItem> overlaysOf(const ServerPlan& plan, const std::vector<CutRange>& cuts, const VantrelMeta& meta,
                                    const EditorSettings& settings) {
    // The webcam corner counts only when a webcam was recorded, is switched on and has no webcamX
    // of its own; otherwise overlays keep the position they resolve to.
    const bool bubbleInCorner = meta.webcam && settings.webcamEnabled && !settings.webcamX;
    std::vector<OverlayItem> out;
    for (const auto& so : plan.overlays) {
        const auto kind = parse<OverlayKind>(so.tool);
        // An unknown tool name is skipped. A chapter bar sent by the service is skipped too,
        // because build adds its own from the chapter list and there would be two.
        if (!kind || *kind == OverlayKind::chapterBar) continue;
        const double start = shifted(so.start, cuts);
        // An overlay from 10 to 14 under a cut from 9 to 13 starts at 13 and has 1.0 s left, so it
        // goes. One lying wholly inside a cut gets a start at or past its end, and the same test
        // removes it.
        if (so.end - start < 1.2) continue;
        OverlayItem o;
        o.id = "ai-" + newUuidString();
        o.kind = *kind;
        o.startTime = start;
        o.endTime = so.end;
        o.title = so.title;
        o.value = so.value;
        o.items = so.items;
        if (!so.itemTimes.empty()) o.itemTimes = so.itemTimes;
        o.position = parse<OverlayPosition>(so.position).value_or(OverlayPosition::auto_);
        // A target is a box given by its corner and size, and the overlay points at its middle: x
        // 0.2 with w 0.4 gives 0.4. The label fills in only for a missing title.
        if (so.target) {
            o.x = so.target->x + so.target->w / 2;
            o.y = so.target->y + so.target->h / 2;
            if (o.title.empty() && usesPoint(o.kind)) o.title = so.target->label;
        } else if (usesPoint(o.kind)) {
            // With no target, a pointing overlay takes the cursor's place 0.3 s after its shifted
            // start. If there is no position for that time, x and y keep their defaults.
            if (auto p = cursorAtTime(start + 0.3, meta.cursorPositions)) {
                o.x = p->x;
                o.y = p->y;
            }
        }
        // Resolve first: awayFromWebcam compares named corners, so a position still at auto_ would
        // slip past it and could land on the bubble.
        o.position = o.resolvedPosition();
        if (bubbleInCorner) o.position = awayFromWebcam(o.position, settings.webcamPosition);
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<ZoomMarker> zoomsOf(const ServerPlan& plan, const std::vector<CutRange>& cuts, const VantrelMeta& meta,
                                const EditorSettings& settings) {
    std::vector<ZoomMarker> out;
    for (const auto& z : plan.zooms) {
        const double s = shifted(z.start, cuts);
        const double d = z.end - s;
        // The length is measured after the shift, so a zoom mostly inside a cut drops out here.
        // The user's own markers win over a planned zoom that comes too close to them.
        if (d < 1.5 || !clearOfMarkers(settings.zoomMarkers, s, z.end)) continue;
        CursorPosition focus{z.x, z.y};
        // One negative coordinate is enough to discard both; the focus then comes from where the
        // pointer mostly was in the shifted span.
        if (z.x < 0 || z.y < 0) focus = pointerMedian(meta, s, z.end);
        // The id prefix matters: clearOfMarkers knows the AI's own zooms by it, and without it a
        // later run would treat these as the user's.
        out.push_back({"ai-zoom-" + newUuidString(), s, d, z.amount, focus.x, focus.y});
    }
    return out;
}

OverlayItem chapterBar(const std::vector<AIChapter>& chapters, const VantrelMeta& meta,
                       const EditorSettings& settings) {
    OverlayItem bar;
    bar.id = "ai-chapters";
    bar.kind = OverlayKind::chapterBar;
    bar.startTime = settings.trimStart > 0 ? settings.trimStart : 0;
    // A trim end of zero, or one past the recording, falls back to the full length: in 60 s of
    // recording a trimEnd of 75 gives 60.
    bar.endTime = settings.trimEnd > 0 && settings.trimEnd <= meta.duration ? settings.trimEnd : meta.duration;
    std::vector<double> times;
    for (const auto& c : chapters) {
        // Titles and times are filled in step, so item i of the bar starts at itemTimes[i].
        bar.items.push_back(c.title);
        times.push_back(c.time);
    }
    bar.itemTimes = std::move(times);
    bar.position = OverlayPosition::auto_;
    return bar;
}

}  // namespace

CutRange::Reason reasonFor(const std::string& text) {
    // The enumerator is called repeated, so the service's word "repeat" is mapped by hand. Text
    // that matches no reason counts as a mistake rather than losing the cut.
    if (text == "repeat") return CutRange::Reason::repeated;
    return parse<CutRange::Reason>(text).value_or(CutRange::Reason::mistake);
}

AIEditPlan build(const ServerPlan& raw, EditMode mode, const std::optional<AudioLevels>& levels,
                 const std::optional<ScreenMotion>& motion, const VantrelMeta& meta, const EditorSettings& settings,
                 const AIEditOptions& options) {
    // The plan comes from outside: nothing in it is trusted to fit the recording.
    const ServerPlan sp = raw.sanitized(meta.duration);

    std::vector<CaptionWord> words;
    words.reserve(sp.tokens.size());
    for (const auto& t : sp.tokens) words.push_back({t.text, t.start, t.end});

    std::vector<CutRange> cuts;
    // Only the cuts the service is sure of are applied. The others wait until the merged list
    // exists and can be compared with it.
    for (const auto& c : sp.cuts)
        if (c.sure) cuts.push_back(cutOf(c));
    if (options.removeSilences) {
        auto silent = silenceCuts(words, levels, motion, meta, mode, options.keepSilentDemo);
        cuts.insert(cuts.end(), silent.begin(), silent.end());
    }

    AIEditPlan plan;
    // From here on everything reads the merged list: speed ranges, suggestions, captions, overlays
    // and zooms all depend on the final cuts, so this has to come before them.
    plan.cuts = SpeechAnalysis::merge(std::move(cuts), 0.18);
    const auto& k = constants(mode);
    if (options.speedRamps && mode != EditMode::gameplay && k.speedUpAfter > 0)
        plan.speedRanges = speedUps(words, levels, motion, meta, plan.cuts, k.speedUpAfter, k.speedUp);
    for (const auto& c : sp.cuts) {
        if (c.sure) continue;
        // A suggestion is dropped when one applied cut spans it within 0.05 s at each end: 10.00
        // to 12.00 is covered by a cut from 10.04 to 11.97. Two cuts that cover it only between
        // them do not count.
        const bool covered = std::any_of(plan.cuts.begin(), plan.cuts.end(), [&](const CutRange& m) {
            return m.start <= c.start + 0.05 && m.end >= c.end - 0.05;
        });
        if (!covered) plan.suggested.push_back(cutOf(c));
    }
    // Captions are grouped from the words that survive the cuts, so removed speech leaves no
    // caption behind.
    if (options.captions) plan.captions = Captioner::group(SpeechAnalysis::keptWords(words, plan.cuts), meta.duration);
    if (options.animations) plan.overlays = overlaysOf(sp, plan.cuts, meta, settings);
    if (options.zooms) plan.zooms = zoomsOf(sp, plan.cuts, meta, settings);
    if (options.chapters) {
        for (const auto& c : sp.chapters) plan.chapters.push_back({c.time, c.title});
        // A single chapter stays in the plan but gets no bar. The bar is appended after the
        // overlays are assigned above; added earlier, it would be overwritten by that assignment.
        if (plan.chapters.size() >= 2) plan.overlays.push_back(chapterBar(plan.chapters, meta, settings));
    }
    plan.title = sp.title;
    plan.summary = sp.summary;
    plan.description = sp.description;
    plan.tags = sp.tags;
    plan.reviewNotes = sp.review;
    plan.modeUsed = mode;
    plan.usedModel = true;
    plan.wordCount = static_cast<int64_t>(sp.tokens.size());
    return plan;
}

}  // namespace vantrel::AIEditor
