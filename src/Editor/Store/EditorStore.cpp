#include "Editor/Store/EditorStore.h"

#include "Editor/Playback/ClockPlayer.h"
#include "Editor/Store/MainThread.h"
#include "Editor/Store/ProjectWriter.h"
#include "EditorEngine/FrameRenderer.h"
#include "Export/Exporter.h"
#include "Platform/Core/NotificationCenter.h"
#include "Platform/Core/SettingsStore.h"
#include "Timeline/FollowPath.h"
#include "Timeline/MarkedZoom.h"

#include <QtCore/QPointer>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace vantrel {

namespace fs = std::filesystem;

// ---- opening and closing --------------------------------------------------------------

EditorSettings EditorStore::freshSettings(const VantrelMeta& m) {
    EditorSettings s;
    s.trimEnd = m.duration;
    // The zoom marks the user set during the take become markers as if placed
    // by hand; the automatic ones join them, cut back around each mark's
    // span so that the mark decides the camera there.
    s.zoomMarkers = markedZoomMarkers(m.zoomTimestamps, m.cursorPositions, m.duration);
    auto automatic = autoZoomMarkers(m);
    s.autoZoomEnabled = !automatic.empty();
    giveWayToMarkedZooms(automatic, s.zoomMarkers);
    s.zoomMarkers.insert(s.zoomMarkers.end(), automatic.begin(), automatic.end());
    std::stable_sort(s.zoomMarkers.begin(), s.zoomMarkers.end(),
                     [](const ZoomMarker& a, const ZoomMarker& b) { return a.time < b.time; });
    s.syntheticCursor = !m.cliCursorBaked && !m.cursorPositions.empty();
    s.cursorSmoothing = CursorPresetName::smooth;
    s.webcamEnabled = m.webcam.has_value();
    return s;
}

EditorStore::EditorStore(Session session, EditorServices services, QObject* parent)
    : QObject(parent),
      session_(std::move(session)),
      services_(std::move(services)),
      scheduler_(services_.scheduler ? *services_.scheduler : Scheduler::system()) {
    SettingsStore& settingsStore = services_.settingsStore ? *services_.settingsStore : SettingsStore::shared();
    looks_ = StyleLook::loadAll(settingsStore);
    if (services_.aiEditor) {
        aiOptions_ = loadAIOptions(settingsStore, *services_.aiEditor);
        aiReport_ = services_.aiEditor->loadReport(session_.directory);
    }
    previewAudio_ =
        services_.makePreviewAudio ? services_.makePreviewAudio(scheduler_) : std::make_unique<SilentPreviewAudio>();

    // A project that reads (also one that had to be repaired key by key, its
    // original kept aside) is used as it stands; only a missing or unreadable
    // one starts a fresh edit from what the take recorded. The model keeps an
    // unreadable file aside before anything can overwrite it.
    auto loaded = EditorSettings::load(session_.directory);
    using Status = EditorSettings::Loaded::Status;
    if (loaded.status == Status::loaded || loaded.status == Status::repaired) settings_ = std::move(loaded.settings);
    else settings_ = freshSettings(session_.meta);

    renderer_ = std::make_unique<FrameRenderer>(session_.meta, settings_);

    const auto webcam = session_.webcamURL();
    std::error_code ec;
    hasWebcamVideo_ = webcam && fs::is_regular_file(*webcam, ec);
    NotificationCenter::shared().observe(QString::fromLatin1(Notifications::recordingsRecovered), this,
                                         [this] { followFinishedSideFiles(); });
    player_ =
        services_.makePlayer ? services_.makePlayer(session_, scheduler_) : std::make_unique<ClockPlayer>(scheduler_);

    QPointer<EditorStore> self(this);
    writer_ = std::make_unique<ProjectWriter>(session_.directory,
                                              [self](uint64_t ticket, const ProjectWriter::Outcome& outcome) {
                                                  postToMain([self, ticket, outcome] {
                                                      if (self) self->saveFinished(ticket, outcome);
                                                  });
                                              });

    seek(settings_.trimStart);
    computePaths();
    loadThumbnails(kThumbnailCount);
    loadWaveform(kWaveformBuckets);
}

EditorStore::~EditorStore() {
    tickTask_.reset();
    // A running export is cancelled and its thread waited for: it reports to
    // this store and must not outlive it (at quitting, not the program either).
    if (exporter_) {
        exporter_->cancelled = true;
        exporter_->wait();
    }
    // An edit still waiting for its debounced save is written before the
    // store goes; the writer finishes its queue before it is destroyed.
    if (saveTask_ && saveTask_->isActive()) {
        saveTask_.reset();
        writer_->enqueue(settings_);
    }
    writer_.reset();
}

void EditorStore::followFinishedSideFiles() {
    const auto saved = VantrelMeta::read(session_.directory);
    if (!saved) return;
    // Only a recorded name that became its finished one is taken over: the
    // rest of the document is what the edit was opened on.
    auto follow = [](std::optional<std::string>& named, const std::optional<std::string>& now) {
        if (named && now && finishedSideFileName(*named) == *now) named = now;
    };
    follow(session_.meta.webcam, saved->webcam);
    follow(session_.meta.mic, saved->mic);
}

bool EditorStore::close() {
    pause();
    return flushSave();
}

double EditorStore::editEnd() const {
    const double d = duration();
    return settings_.trimEnd > 0 && settings_.trimEnd <= d ? settings_.trimEnd : d;
}

// ---- settings and the change reaction ---------------------------------------------------

void EditorStore::setSettings(EditorSettings settings) {
    EditorSettings old = std::exchange(settings_, std::move(settings));
    settingsChangedFrom(old);
    if (!(old == settings_)) emit settingsChanged();
}

void EditorStore::settingsChangedFrom(const EditorSettings& old) {
    ++settingsRevision_;
    renderer_->setSettings(settings_);

    const auto& s = settings_;
    if (s.cursorSmoothing != old.cursorSmoothing || s.aspectRatio != old.aspectRatio ||
        s.cursorFollow != old.cursorFollow || s.crop != old.crop || s.cursorAnchor != old.cursorAnchor ||
        s.cursorAnchorX != old.cursorAnchorX || s.cursorAnchorY != old.cursorAnchorY)
        computePaths();

    // An edit that keeps nothing has nothing to play: playback stops where it is.
    if (isPlaying_ && keepsNothing()) pause();
    player_->editChanged(old, s, clock(), currentTime_, isPlaying_);
    // The preview's sounds follow new kept pieces (the music's length and
    // place) and a new music track from where the player goes on.
    const bool piecesChanged = s.trimStart != old.trimStart || s.trimEnd != old.trimEnd ||
                               s.removedRanges != old.removedRanges || s.playbackSpeed != old.playbackSpeed ||
                               s.speedRanges != old.speedRanges;
    if (isPlaying_ && (piecesChanged || s.musicTrack != old.musicTrack)) {
        const double t = player_->currentTime();
        startAudio(std::isfinite(t) ? t : currentTime_);
    }

    if (selectedMarkerID_) {
        const bool present = std::any_of(s.zoomMarkers.begin(), s.zoomMarkers.end(),
                                         [&](const ZoomMarker& m) { return m.id == *selectedMarkerID_; });
        if (!present) setSelectedMarkerID(std::nullopt);
    }
    scheduleSave();
}

void EditorStore::commit(EditorSettings changed) {
    if (changed == settings_) return;
    if (joinKey_ && joined_ && joined_->key == *joinKey_ && joined_->mark == historyMark_ && !undoStack_.empty()) {
        // The step of this run's key is still on top: it grows to hold this edit.
        const bool back = undoStack_.back() == changed;
        if (back) {
            // Back where the step began: it holds nothing any more.
            undoStack_.pop_back();
            ++historyMark_;
            joined_.reset();
        }
        setSettings(std::move(changed));
        if (back) setCanUndoRedo();
        return;
    }
    pushUndo(settings_);
    if (joinKey_) joined_ = JoinedStep{*joinKey_, historyMark_};
    setSettings(std::move(changed));
}

void EditorStore::joinSteps(uint64_t key, const std::function<void()>& edits) {
    struct Restore {
        std::optional<uint64_t>& slot;
        std::optional<uint64_t> outer;
        ~Restore() { slot = outer; }
    } restore{joinKey_, joinKey_};
    joinKey_ = key;
    edits();
}

void EditorStore::edit(const std::function<void(EditorSettings&)>& change) {
    EditorSettings copy = settings_;
    change(copy);
    commit(std::move(copy));
}

void EditorStore::editLive(const std::function<void(EditorSettings&)>& change) {
    EditorSettings copy = settings_;
    change(copy);
    if (!(copy == settings_)) setSettings(std::move(copy));
}

// ---- undo and redo ----------------------------------------------------------------------

void EditorStore::setCanUndoRedo() {
    assign(canUndo_, !undoStack_.empty(), &EditorStore::canUndoChanged);
    assign(canRedo_, !redoStack_.empty(), &EditorStore::canRedoChanged);
}

void EditorStore::pushUndo(EditorSettings previous) {
    if (int(undoStack_.size()) >= undoLimit) undoStack_.pop_front();
    undoStack_.push_back(std::move(previous));
    ++historyMark_;
    redoStack_.clear();
    setCanUndoRedo();
}

void EditorStore::beginGesture() {
    if (!gestureBase_) gestureBase_ = settings_;
}

void EditorStore::endGesture() {
    if (!gestureBase_) return;
    EditorSettings base = std::move(*gestureBase_);
    gestureBase_.reset();
    if (!(base == settings_)) pushUndo(std::move(base));
}

// Undo and redo are mirror images: the newest record of one stack becomes the
// settings and the current settings go onto the other. Redo needs no limit:
// it only gives back what undo took.
void EditorStore::step(std::deque<EditorSettings>& from, std::deque<EditorSettings>& to) {
    if (from.empty()) return;
    EditorSettings target = std::move(from.back());
    from.pop_back();
    ++historyMark_;
    to.push_back(settings_);
    setSettings(std::move(target));
    setCanUndoRedo();
}

void EditorStore::performUndo() { step(undoStack_, redoStack_); }
void EditorStore::performRedo() { step(redoStack_, undoStack_); }

// The window's Undo and Redo menu items and the toolbar buttons all come here;
// the store's stacks are the one history of the edit.
void EditorStore::undo() { performUndo(); }
void EditorStore::redo() { performRedo(); }

// ---- saving -----------------------------------------------------------------------------

void EditorStore::scheduleSave() {
    // The copy is taken when the countdown ends: every change restarts it, so
    // a drag of many steps copies and writes the edit once.
    saveTask_ = scheduler_.after(saveDelay, [this] { lastSaveTicket_ = writer_->enqueue(settings_); });
}

bool EditorStore::flushSave() {
    saveTask_.reset();
    lastSaveTicket_ = writer_->enqueue(settings_);
    const auto outcome = writer_->drain();
    appliedSaveTicket_ = lastSaveTicket_;
    setSaveError(outcome);
    return !outcome;
}

void EditorStore::waitForSaves() { writer_->drain(); }

void EditorStore::saveFinished(uint64_t ticket, const std::optional<std::string>& outcome) {
    emit projectSaved();
    // Results arrive in the order written; one already superseded by a
    // synchronous flush says nothing new.
    if (ticket <= appliedSaveTicket_) return;
    appliedSaveTicket_ = ticket;
    setSaveError(outcome);
}

void EditorStore::setSaveError(std::optional<std::string> error) {
    assign(saveError_, std::move(error), &EditorStore::saveErrorChanged);
}

// ---- derived values ---------------------------------------------------------------------

const OutputClock& EditorStore::clock() const {
    if (clockCache_ && clockCache_->first == settingsRevision_) return clockCache_->second;
    const auto& s = settings_;
    // Every clip cut: the clock has no pieces, so the output is 0 s long and
    // there is nothing to play or export (not the whole recording back).
    auto keep = TimelineEdit::keepsNothing(duration(), s.trimStart, s.trimEnd, s.removedRanges)
                    ? std::vector<TimeRange>{}
                    : TimelineEdit::keepRanges(duration(), s.trimStart, s.trimEnd, s.removedRanges);
    // A speed below a quarter (or not a number) would stretch the output without end.
    const double speed = s.playbackSpeed >= 0.25 ? s.playbackSpeed : 0.25;
    clockCache_.emplace(settingsRevision_, OutputClock::make(std::move(keep), speed, s.speedRanges));
    return clockCache_->second;
}

std::string EditorStore::formatLabel() const {
    std::string_view res;
    switch (settings_.exportResolution) {
        case ExportResolution::p720: res = "720p"; break;
        case ExportResolution::p1080: res = "1080p"; break;
        case ExportResolution::p1440: res = "1440p"; break;
        case ExportResolution::p4k: res = "4K"; break;
    }
    std::string format(rawValue(settings_.exportFormat));
    std::transform(format.begin(), format.end(), format.begin(), [](unsigned char c) { return std::toupper(c); });
    return std::string(res) + " \u00B7 " + format;
}

std::vector<EditorTool> EditorStore::availableTools() const {
    std::vector<EditorTool> tools;
    for (EditorTool t : allCases<EditorTool>())
        if (t != EditorTool::webcam || hasWebcamVideo_) tools.push_back(t);
    return tools;
}

// ---- store state ------------------------------------------------------------------------

void EditorStore::setTool(EditorTool tool) { assign(tool_, tool, &EditorStore::toolChanged); }
void EditorStore::setSelectedMarkerID(std::optional<std::string> id) {
    assign(selectedMarkerID_, std::move(id), &EditorStore::selectedMarkerIDChanged);
}
void EditorStore::setSelectedSegment(std::optional<TimeRange> range) {
    assign(selectedSegment_, range, &EditorStore::selectedSegmentChanged);
}
void EditorStore::setAddingZoom(bool on) { assign(addingZoom_, on, &EditorStore::addingZoomChanged); }
void EditorStore::setAimingIndex(std::optional<int> index) {
    assign(aimingIndex_, index, &EditorStore::aimingIndexChanged);
}
void EditorStore::setCropping(bool on) { assign(cropping_, on, &EditorStore::croppingChanged); }
void EditorStore::setCropRect(CropRect rect) { assign(cropRect_, rect, &EditorStore::cropRectChanged); }
void EditorStore::setTimelineZoom(double zoom) { assign(timelineZoom_, zoom, &EditorStore::timelineZoomChanged); }
void EditorStore::setShowShortcuts(bool on) { assign(showShortcuts_, on, &EditorStore::showShortcutsChanged); }
void EditorStore::setSelectedOverlayID(std::optional<std::string> id) {
    assign(selectedOverlayID_, std::move(id), &EditorStore::selectedOverlayIDChanged);
}
void EditorStore::setCurrentTime(double t) { assign(currentTime_, t, &EditorStore::currentTimeChanged); }
void EditorStore::setThumbnails(std::vector<QImage> images) {
    assign(thumbnails_, std::move(images), &EditorStore::thumbnailsChanged);
}
void EditorStore::setWaveform(std::vector<float> peaks) {
    assign(waveform_, std::move(peaks), &EditorStore::waveformChanged);
}
void EditorStore::setAudioLevels(std::optional<AudioLevels> levels) {
    assign(audioLevels_, std::move(levels), &EditorStore::audioLevelsChanged);
}
void EditorStore::setPathsReady(bool ready) { assign(pathsReady_, ready, &EditorStore::pathsReadyChanged); }

// ---- playback ---------------------------------------------------------------------------

std::optional<double> EditorStore::nextKeptTime(double t) const {
    for (const auto& p : clock().pieces)
        if (t + 0.001 < p.end) return std::max(t, p.start);
    return std::nullopt;
}

void EditorStore::startAudio(double at) {
    previewAudio_->start(settings_, clock(), at, session_.meta.clickTimestamps, audioLevels_);
}

double EditorStore::outputEnd() const {
    const auto& pieces = clock().pieces;
    return pieces.empty() ? editEnd() : pieces.back().end;
}

void EditorStore::play() {
    // Nothing kept, nothing to play: the playhead stays and nothing sounds.
    if (keepsNothing()) return;
    double t = currentTime_;
    if (settings_.trimStart > t || t >= editEnd() - 0.02) t = settings_.trimStart;
    // At the output's end (the last clips cut) playing starts again too.
    auto kept = nextKeptTime(t);
    if (!kept) kept = nextKeptTime(settings_.trimStart);
    t = kept.value_or(settings_.trimStart);
    setCurrentTime(t);
    lastTickTime_ = t;
    player_->play(t, clock());
    assign(isPlaying_, true, &EditorStore::isPlayingChanged);
    startAudio(t);
    tickTask_ = scheduler_.every(1.0 / 60, [this] { tick(); });
}

void EditorStore::pause() {
    const bool was = isPlaying_;
    assign(isPlaying_, false, &EditorStore::isPlayingChanged);
    tickTask_.reset();
    player_->pause();
    previewAudio_->stop();
    // The player stops between two ticks: the playhead takes the time of the
    // frame it keeps showing.
    if (was) {
        const double t = player_->currentTime();
        if (std::isfinite(t)) setCurrentTime(t);
    }
}

void EditorStore::seek(double t) {
    if (!std::isfinite(t)) return;
    t = std::clamp(t, 0.0, std::max(0.0, duration()));
    if (isPlaying_ && !clock().outputForSource(t)) {
        auto kept = nextKeptTime(t);
        if (!kept) {
            pause();
            seek(outputEnd());
            return;
        }
        t = *kept;
    }
    setCurrentTime(t);
    lastTickTime_ = t;
    player_->seek(t, isPlaying_);
    if (isPlaying_) startAudio(t);
}

// One step of playback, 60 times a second while playing: the playhead follows
// the player, playback stops where the output ends (the end of the last kept
// clip, whatever was cut after it), and the preview's sounds hear what was
// passed since the last step.
void EditorStore::tick() {
    const double s = player_->currentTime();
    if (!std::isfinite(s)) return;
    setCurrentTime(s);
    if (!isPlaying_) return;
    const double end = outputEnd();
    if (clock().pieces.empty() || s >= end - 0.01) {
        pause();
        seek(end);
        return;
    }
    double from = lastTickTime_;
    const TimeRange* jumped = nullptr;
    for (const auto& r : settings_.removedRanges)
        if (r.start >= from - 0.001 && s > r.start && s + 0.001 >= r.end) jumped = &r;
    if (jumped) {
        from = jumped->end;
        if (settings_.transitionSounds) previewAudio_->playWhoosh();
    }
    if (settings_.transitionSounds) {
        const bool enters =
            std::any_of(settings_.overlays.begin(), settings_.overlays.end(), [&](const OverlayItem& o) {
                return o.kind != OverlayKind::chapterBar && o.startTime > from && o.startTime <= s;
            });
        if (enters) previewAudio_->playPop();
    }
    if (s >= from) previewAudio_->tick(from, s);
    lastTickTime_ = s;
}

// ---- cursor paths -----------------------------------------------------------------------

void EditorStore::computePaths() {
    setPathsReady(false);
    const uint64_t generation = ++pathsGeneration_;
    const auto& s = settings_;
    auto samples = session_.meta.cursorPositions;
    const CursorPresetName preset = s.cursorSmoothing;
    const bool follow = s.cursorFollow && s.aspectRatio != AspectRatio::auto_;

    const CropRect crop = renderer_->userCrop();
    const double videoAspect = renderer_->sourceW() * crop.width / std::max(renderer_->sourceH() * crop.height, 1.0);
    double target = videoAspect;
    switch (s.aspectRatio) {
        case AspectRatio::auto_: break;
        case AspectRatio::wide: target = 16.0 / 9; break;
        case AspectRatio::vertical: target = 9.0 / 16; break;
        case AspectRatio::square: target = 1; break;
        case AspectRatio::classic: target = 4.0 / 3; break;
    }
    double ax = 0.5, ay = 0.5;
    switch (s.cursorAnchor) {
        case CursorAnchorPreset::center: break;
        case CursorAnchorPreset::bottomCenter: ay = 0.85; break;
        case CursorAnchorPreset::left: ax = 0.25; break;
        case CursorAnchorPreset::right: ax = 0.75; break;
        case CursorAnchorPreset::custom:
            ax = std::clamp(s.cursorAnchorX, 0.0, 1.0);
            ay = std::clamp(s.cursorAnchorY, 0.0, 1.0);
            break;
    }

    QPointer<EditorStore> self(this);
    QThreadPool::globalInstance()->start(
        [self, generation, samples = std::move(samples), preset, follow, videoAspect, target, ax, ay] {
            std::optional<SmoothedPath> smoothed, followed;
            if (samples.size() >= 3) smoothed = computeSmoothedPath(samples, preset);
            if (follow) followed = computeFollowPath(samples, videoAspect, target, ax, ay);
            postToMain([self, generation, smoothed = std::move(smoothed), followed = std::move(followed)]() mutable {
                // Paths of settings that have changed since are dropped: only the
                // newest computation may reach the renderer.
                if (!self || generation != self->pathsGeneration_) return;
                self->renderer_->setSmoothedPath(std::move(smoothed));
                self->renderer_->setFollowPath(std::move(followed));
                self->setPathsReady(true);
            });
        });
}

}  // namespace vantrel
