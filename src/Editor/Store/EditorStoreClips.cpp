// Clips of the timeline: splitting, selecting, cutting and restoring them,
// their speeds, the trim handles, and the Delete and Escape keys.
#include "Editor/Store/EditorStore.h"
#include "Model/Uuid.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// The 0.01 s margin keeps neighbours that merely touch from counting as overlapping: for a clip
// from 5 to 8, a range from 8 to 10 fails because 8 is not below 7.99.
bool overlapsClip(const SpeedRange& r, const TimeRange& clip) {
    return r.start < clip.end - 0.01 && r.end > clip.start + 0.01;
}

}  // namespace

bool EditorStore::inRemovedRange(double t) const {
    return TimelineEdit::removedRange(t, settings_.removedRanges).has_value();
}

std::vector<TimelineEdit::Segment> EditorStore::segments() const {
    const auto& s = settings_;
    return TimelineEdit::segments(duration(), s.trimStart, s.trimEnd, s.cutPoints, s.removedRanges);
}

// Clip, marker and transcript selections exclude each other here. Dropping the transcript
// selection matters because deleteSelection looks at it first and would otherwise act on words
// instead of this clip.
void EditorStore::selectSegment(const TimelineEdit::Segment& segment) {
    setSelectedSegment(TimeRange{segment.start, segment.end});
    setSelectedMarkerID(std::nullopt);
    setTranscriptSelection(std::nullopt);
    seek((segment.start + segment.end) / 2);
}

void EditorStore::splitAtPlayhead() {
    const double t = currentTime_;
    const double lower = settings_.trimStart >= 0 ? settings_.trimStart + 0.05 : 0.05;
    const double upper = editEnd() - 0.05;
    // A split must lie more than 0.05 s inside the trimmed span and outside removed ranges.
    // Written as a negated test, the condition also turns away a time that is not a number.
    if (!(t > lower && t < upper) || inRemovedRange(t)) return;
    const auto& cuts = settings_.cutPoints;
    // Refuses a second cut point almost on top of another: with one at 4.00, a split at 4.03 does
    // nothing.
    if (std::any_of(cuts.begin(), cuts.end(), [t](double c) { return std::abs(c - t) < 0.05; })) return;
    edit([t](EditorSettings& s) {
        s.cutPoints.push_back(t);
        std::sort(s.cutPoints.begin(), s.cutPoints.end());
    });
}

void EditorStore::toggleSelectedSegment(bool remove) {
    if (!selectedSegment_) return;
    toggleSegment(*selectedSegment_, remove);
}

void EditorStore::toggleSegment(const TimeRange& range, bool remove) {
    const TimelineEdit::Segment clip{range.start, range.end, false};
    // Whether this clip is the selected one is settled before the edit, with a 0.01 s tolerance
    // because the bounds are floating-point values. The selection is then dropped after a cut and
    // after a restore alike.
    const bool selected = selectedSegment_ && std::abs(selectedSegment_->start - clip.start) < 0.01 &&
                          std::abs(selectedSegment_->end - clip.end) < 0.01;
    edit([&](EditorSettings& s) { s.removedRanges = TimelineEdit::toggleRemove(s.removedRanges, clip, remove); });
    if (selected) setSelectedSegment(std::nullopt);
}

void EditorStore::cutSelectedSegment() { toggleSelectedSegment(true); }
void EditorStore::restoreSelectedSegment() { toggleSelectedSegment(false); }

// Passing no speed, or one up to 1.001, leaves the clip without a speed range, which is how normal
// speed is stored. A clip whose middle lies in a removed range is left alone.
void EditorStore::setSelectedSegmentSpeed(std::optional<double> speed) {
    if (!selectedSegment_) return;
    const TimeRange clip = *selectedSegment_;
    if (inRemovedRange((clip.start + clip.end) / 2)) return;
    edit([&](EditorSettings& s) {
        // Overlapping ranges go first, so the clip never ends up with two speeds. They are dropped
        // whole, including any part that reaches beyond the clip.
        std::erase_if(s.speedRanges, [&](const SpeedRange& r) { return overlapsClip(r, clip); });
        if (speed && *speed > 1.001) {
            s.speedRanges.push_back(SpeedRange{"user-" + newUuidString(), clip.start, clip.end, *speed});
            std::stable_sort(s.speedRanges.begin(), s.speedRanges.end(),
                             [](const SpeedRange& a, const SpeedRange& b) { return a.start < b.start; });
        }
    });
}

// Reports the first overlapping range; an empty result means that no clip is selected or that it
// has no speed range.
std::optional<double> EditorStore::selectedSegmentSpeed() const {
    if (!selectedSegment_) return std::nullopt;
    for (const auto& r : settings_.speedRanges)
        if (overlapsClip(r, *selectedSegment_)) return r.speed;
    return std::nullopt;
}

void EditorStore::setSpeed(double speed) {
    edit([speed](EditorSettings& s) { s.playbackSpeed = speed; });
}

void EditorStore::setTrimStart(double time) {
    const double end = editEnd();
    // Keeps at least 0.5 s before the end: with the end at 10, a drag to 9.8 stops at 9.5. The
    // limit at zero is applied last and wins when the end itself is below 0.5.
    editLive([&](EditorSettings& s) { s.trimStart = std::max(0.0, std::min(time, end - 0.5)); });
}

void EditorStore::setTrimEnd(double time) {
    const double d = duration();
    editLive([&](EditorSettings& s) { s.trimEnd = std::min(d, std::max(time, s.trimStart + 0.5)); });
}

void EditorStore::selectSpeedRange(const SpeedRange& range) {
    const auto clips = segments();
    // A clip that holds the whole range, give or take 0.01 s, is preferred; only then does the
    // first overlapping clip count. With clips 0 to 5 and 5 to 10, a range from 5 to 8 selects the
    // second, while one from 4 to 7 selects the first.
    for (const auto& c : clips)
        if (range.start + 0.01 >= c.start && range.end - 0.01 <= c.end) return selectSegment(c);
    for (const auto& c : clips)
        if (range.start < c.end && range.end > c.start) return selectSegment(c);
}

// One selection is handled per call, in the order words, clip, marker. Words and clips toggle
// between cut and restored, whereas a marker is removed outright.
void EditorStore::deleteSelection() {
    if (transcriptSelection_) {
        const auto [lo, hi] = *transcriptSelection_;
        // A single removed word is enough to restore the selection instead of cutting it. Indexes
        // outside the word list are skipped.
        for (int i = lo; i <= hi; ++i) {
            if (i < 0 || i >= int(transcriptWords_.size())) continue;
            const auto& w = transcriptWords_[size_t(i)];
            if (inRemovedRange((w.start + w.end) / 2)) return restoreSelectedWords();
        }
        return cutSelectedWords();
    }
    if (selectedSegment_) {
        // The middle is tested because a clip's edges may coincide with the edge of a neighbouring
        // removed range.
        if (inRemovedRange((selectedSegment_->start + selectedSegment_->end) / 2)) restoreSelectedSegment();
        else cutSelectedSegment();
        return;
    }
    if (selectedMarkerID_) removeMarker(*selectedMarkerID_);
}

void EditorStore::deleteSegment(const TimelineEdit::Segment& segment) {
    toggleSegment(TimeRange{segment.start, segment.end}, !inRemovedRange((segment.start + segment.end) / 2));
}

// Each call leaves at most one mode, in this order; the selections are cleared only when no mode
// was active.
void EditorStore::escape() {
    if (cropping_) return setCropping(false);
    if (addingZoom_) return setAddingZoom(false);
    if (aimingIndex_) return setAimingIndex(std::nullopt);
    if (showShortcuts_) return setShowShortcuts(false);
    setSelectedMarkerID(std::nullopt);
    setSelectedSegment(std::nullopt);
    setTranscriptSelection(std::nullopt);
}

// ---- keys that act at the playhead ------------------------------------------------------

std::optional<TimelineEdit::Segment> EditorStore::clipAtPlayhead() const {
    const auto clips = segments();
    if (clips.empty()) return std::nullopt;
    // Both bounds are shifted by 0.001 s, so a playhead a hair before a boundary counts as in the
    // later clip: with clips 0 to 5 and 5 to 10, 4.9995 gives the second. A playhead at the very
    // end matches none and falls back to the last clip.
    for (const auto& c : clips)
        if (c.start - 0.001 <= currentTime_ && currentTime_ < c.end - 0.001) return c;
    return clips.back();
}

void EditorStore::setClipSpeedAtPlayhead(std::optional<double> speed) {
    // An existing selection wins even when the playhead is elsewhere; otherwise the clip at the
    // playhead becomes the selection, which setSelectedSegmentSpeed requires.
    if (!selectedSegment_) {
        const auto clip = clipAtPlayhead();
        if (!clip) return;
        setSelectedSegment(TimeRange{clip->start, clip->end});
    }
    setSelectedSegmentSpeed(speed);
}

void EditorStore::toggleCutAtPlayhead() {
    const auto clip = clipAtPlayhead();
    if (!clip) return;
    const double t = currentTime_;
    // Cutting and restoring act on the selection, so the clip is selected first, replacing any
    // other. The saved time puts the playhead back afterwards.
    setSelectedSegment(TimeRange{clip->start, clip->end});
    if (clip->removed) restoreSelectedSegment();
    else cutSelectedSegment();
    seek(t);
}

void EditorStore::trimStartToPlayhead() {
    const double end = editEnd();
    const double t = currentTime_;
    edit([&](EditorSettings& s) { s.trimStart = std::max(0.0, std::min(t, end - 0.5)); });
}

void EditorStore::trimEndToPlayhead() {
    const double d = duration();
    const double t = currentTime_;
    // Keeps 0.5 s after the trim start unless the recording is shorter: with the start at 4 and
    // the playhead at 4.2 the end becomes 4.5.
    edit([&](EditorSettings& s) { s.trimEnd = std::min(d, std::max(t, s.trimStart + 0.5)); });
}

void EditorStore::selectAdjacentClip(bool forward) {
    const auto clips = segments();
    if (clips.empty()) return;
    const double ref = selectedSegment_ ? (selectedSegment_->start + selectedSegment_->end) / 2 : currentTime_;
    // Used when the reference time lies in no clip: forward then picks the first clip, backward
    // the last.
    int target = forward ? 0 : int(clips.size()) - 1;
    for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].start - 0.001 <= ref && ref < clips[i].end) {
            target = forward ? int(i) + 1 : int(i) - 1;
            break;
        }
    }
    // There is no wrap-around: going forward from the last of three clips gives index 3, and the
    // selection stays as it is.
    if (target >= 0 && target < int(clips.size())) selectSegment(clips[size_t(target)]);
}

}  // namespace vantrel
