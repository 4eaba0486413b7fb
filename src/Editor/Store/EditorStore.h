#pragma once
// The state of one open editor: the recording, its edit with undo and redo,
// the selection and tool state, playback, and the background jobs (cursor
// paths, transcript, captions, AI edit, export). Every editor view reads this
// object and calls its operations; it lives on the main thread.
//
// Each observed field has a signal that fires only when a write really changes
// the value (lists element by element, doubles exactly). `settings` is the one
// field whose every write, equal or not, also runs the change reaction: the
// renderer, the cursor paths, the player and the debounced save follow it.
//
// Edits come in three kinds: one undo step (`commit`), live inside a gesture
// (`assignLive` between `beginGesture` and `endGesture`, one step in all), or
// not undoable (selections, tool, modes, timeline zoom, playback).
//
// Operations take identifiers by value: callers often pass one that lives in
// the very settings the operation replaces.
#include "Audio/AudioLevels.h"
#include "EditorEngine/CanvasGeometry.h"
#include "Editor/Store/EditorServices.h"
#include "Editor/Store/EditorTool.h"
#include "Model/BackgroundPreset.h"
#include "Model/EditorSettings.h"
#include "Model/Session.h"
#include "Model/StyleLook.h"
#include "Platform/Core/Scheduler.h"
#include "Timeline/OutputClock.h"
#include "Timeline/TimelineEdit.h"

#include <QtCore/QObject>
#include <QtGui/QImage>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

class Exporter;
class FrameRenderer;
class PreviewAudio;
class PreviewPlayer;
class ProjectWriter;
class SettingsStore;

class EditorStore : public QObject {
    Q_OBJECT
public:
    // The selected transcript words: first and last index, both included.
    using WordRange = std::pair<int, int>;
    enum class MarkerDrag { move, resizeStart, resizeEnd };

    static constexpr int undoLimit = 120;
    static constexpr double saveDelay = 0.4;  // seconds after the last change

    // Opens a recording. Never fails: an unreadable project starts a fresh
    // edit (the file is kept aside as "project.json.bak" first).
    explicit EditorStore(Session session, EditorServices services = {}, QObject* parent = nullptr);
    ~EditorStore() override;

    const Session& session() const { return session_; }
    double duration() const { return session_.meta.duration; }
    // The end of the kept span: the trim end when it lies inside the recording, else its end.
    double editEnd() const;

    // ---- settings, undo and saving -------------------------------------------------------
    const EditorSettings& settings() const { return settings_; }
    // Stores the record and runs the change reaction, equal or not; never an undo step.
    void setSettings(EditorSettings settings);
    // One undo step when `changed` differs from the current settings; nothing otherwise.
    void commit(EditorSettings changed);
    // A copy of the settings changed by `edit`, committed as one undo step.
    void edit(const std::function<void(EditorSettings&)>& change);
    // A copy changed by `edit` and assigned when it differs, without an undo step
    // (the live half of a gesture).
    void editLive(const std::function<void(EditorSettings&)>& change);
    void pushUndo(EditorSettings previous);
    void beginGesture();
    void endGesture();
    // Runs `edits`, whose steps join the one made by the last run under the same
    // `key` while no other step came between: the arrows moving through a group
    // of options during one stay of the focus make one step, and none once they
    // come back to where the stay began.
    void joinSteps(uint64_t key, const std::function<void()>& edits);
    void undo();
    void redo();
    bool canUndo() const { return canUndo_; }
    bool canRedo() const { return canRedo_; }
    int undoDepth() const { return int(undoStack_.size()); }
    int redoDepth() const { return int(redoStack_.size()); }
    // Increased by one on every settings assignment.
    uint64_t settingsRevision() const { return settingsRevision_; }
    // (Re)starts the save countdown.
    void scheduleSave();
    // Writes "project.json" now, after any write already under way; true when it worked.
    bool flushSave();
    // Waits for writes already handed to the writer (tests and benchmarks).
    void waitForSaves();
    // Why the last save failed; none once a save works again.
    const std::optional<std::string>& saveError() const { return saveError_; }
    // Pauses and writes the project; false when the edit could not be saved
    // (then `saveError` says why and the window warns before it closes).
    bool close();

    // ---- derived values ------------------------------------------------------------------
    // Source time <-> output time for the current settings; rebuilt only after an assignment.
    // No pieces when every clip is cut.
    const OutputClock& clock() const;
    // True when the cuts leave nothing of the edit (every clip deleted): the
    // output is 0:00 long, Play starts nothing and Export is refused.
    bool keepsNothing() const { return clock().pieces.empty(); }
    // "1080p · MP4".
    std::string formatLabel() const;
    FrameRenderer& renderer() { return *renderer_; }
    const FrameRenderer& renderer() const { return *renderer_; }
    bool hasWebcamVideo() const { return hasWebcamVideo_; }
    std::vector<EditorTool> availableTools() const;

    // ---- store state ---------------------------------------------------------------------
    EditorTool tool() const { return tool_; }
    void setTool(EditorTool tool);
    const std::optional<std::string>& selectedMarkerID() const { return selectedMarkerID_; }
    void setSelectedMarkerID(std::optional<std::string> id);
    const std::optional<TimeRange>& selectedSegment() const { return selectedSegment_; }
    void setSelectedSegment(std::optional<TimeRange> range);
    bool addingZoom() const { return addingZoom_; }
    void setAddingZoom(bool on);
    const std::optional<int>& aimingIndex() const { return aimingIndex_; }
    void setAimingIndex(std::optional<int> index);
    bool cropping() const { return cropping_; }
    void setCropping(bool on);
    const CropRect& cropRect() const { return cropRect_; }
    void setCropRect(CropRect rect);
    CropAspectLock cropLock() const { return cropLock_; }
    double timelineZoom() const { return timelineZoom_; }
    void setTimelineZoom(double zoom);
    bool showShortcuts() const { return showShortcuts_; }
    void setShowShortcuts(bool on);
    const std::vector<StyleLook>& looks() const { return looks_; }
    const std::optional<std::string>& selectedOverlayID() const { return selectedOverlayID_; }
    void setSelectedOverlayID(std::optional<std::string> id);

    // ---- playback ------------------------------------------------------------------------
    bool isPlaying() const { return isPlaying_; }
    double currentTime() const { return currentTime_; }
    void setCurrentTime(double t);
    static constexpr const char* nothingToPlay = "Every clip is deleted, so there is nothing to play.";
    // Plays the edit from the playhead; nothing at all while it keeps nothing.
    void play();
    void pause();
    // Moves the playhead to source time t, kept inside the recording.
    void seek(double t);
    // The first kept source time at or after t.
    std::optional<double> nextKeptTime(double t) const;
    // Where playback ends: the end of the last kept clip (the edit's end
    // when nothing is kept).
    double outputEnd() const;
    PreviewPlayer& player() { return *player_; }
    PreviewAudio& previewAudio() { return *previewAudio_; }

    // ---- background results (filled by the preview's loaders) ----------------------------
    bool pathsReady() const { return pathsReady_; }
    const std::vector<QImage>& thumbnails() const { return thumbnails_; }
    void setThumbnails(std::vector<QImage> images);
    const std::vector<float>& waveform() const { return waveform_; }
    void setWaveform(std::vector<float> peaks);
    const std::optional<AudioLevels>& audioLevels() const { return audioLevels_; }
    void setAudioLevels(std::optional<AudioLevels> levels);
    // Recomputes both cursor paths for the current settings, off the main thread.
    void computePaths();
    static constexpr int kThumbnailCount = 32, kThumbnailWidth = 220, kThumbnailHeight = 124;
    static constexpr int kWaveformBuckets = 600;
    // Thumbnails at the middle of `count` equal slices of the whole recording.
    void loadThumbnails(int count);
    // The waveform, then the loudness track, of the voice.
    void loadWaveform(int buckets);
    static std::vector<double> thumbnailTimes(double duration, int count);
    // Empty slots take the nearest earlier image (leading ones the first
    // image); no image at all gives an empty list.
    static std::vector<QImage> fillThumbnailGaps(std::vector<QImage> images);

    // ---- live preview and still frames ---------------------------------------------------
    // The settings the preview draws: the edit itself, or while the crop tool
    // is open the whole uncropped frame without zooms or the follow window, so
    // the crop rectangle can be drawn over it.
    EditorSettings previewSettings() const;
    // The renderer to draw the preview with: the store's own, or while the
    // crop tool is open a renderer of `previewSettings` (made once per
    // settings revision, always with the store's current pointer path).
    FrameRenderer& previewRenderer();
    // Generation of the pointer paths the renderer holds: it changes whenever
    // a new computation reaches the renderer.
    uint64_t pathsGeneration() const { return pathsGeneration_; }
    // The frame at the playhead, rendered to fill `size` (points) at two
    // pixels per point, for views drawn without a running player. Null when
    // it cannot be made. The last one is kept and given again while size,
    // time, revision and flags stay the same.
    static constexpr double stillScale = 2;
    // The canvas of `r` as large as fits inside `pixels`, at its own
    // resolution (never narrower than 64 pixels).
    static CanvasDims fittedDims(const FrameRenderer& r, QSizeF pixels);
    QImage stillFrame(QSizeF size);

    // ---- clips, trims and speed ----------------------------------------------------------
    std::vector<TimelineEdit::Segment> segments() const;
    void selectSegment(const TimelineEdit::Segment& segment);
    void splitAtPlayhead();
    void cutSelectedSegment();
    void restoreSelectedSegment();
    void setSelectedSegmentSpeed(std::optional<double> speed);
    std::optional<double> selectedSegmentSpeed() const;
    void setSpeed(double speed);
    void setTrimStart(double time);
    void setTrimEnd(double time);
    void selectSpeedRange(const SpeedRange& range);
    void deleteSelection();
    // The Delete key on a clip that has the keyboard focus: cuts it, or
    // restores it when it is cut, as one undo step, selected or not. The
    // selection goes only when it was that clip; the playhead stays.
    void deleteSegment(const TimelineEdit::Segment& segment);
    void escape();
    void setClipSpeedAtPlayhead(std::optional<double> speed);
    void toggleCutAtPlayhead();
    void trimStartToPlayhead();
    void trimEndToPlayhead();
    void selectAdjacentClip(bool forward);

    // ---- zoom markers and preview clicks -------------------------------------------------
    void toggleAddingZoom();
    void previewClick(double x, double y);
    void toggleAim(int index);
    void toggleAutoZoom();
    void removeMarker(std::string id);
    void setMarkerAmount(std::string id, double percent);
    void dragMarker(std::string id, MarkerDrag kind, const ZoomMarker& initial, double delta);

    // ---- crop, webcam, looks, backgrounds, music -----------------------------------------
    void startCrop();
    void applyCrop();
    void resetCrop();
    void setCropLock(CropAspectLock lock);
    static CropRect fit(const CropRect& rect, double toAspect);
    // Width / height of a recording's pixels, as crop locks measure it. A
    // width below 1 or a height below 2 counts as 1, so metadata without a
    // size still gives a finite, positive ratio.
    static double sourceAspect(int width, int height);
    void setWebcamPreset(WebcamCorner corner);
    bool isWebcamPresetActive(WebcamCorner corner) const;
    // Places the bubble's centre, each coordinate clamped into 0...1; a
    // position that is not a finite number is ignored. No undo step.
    void moveWebcam(double x, double y);
    void saveLook(const std::string& name);
    void applyLook(const StyleLook& look);
    void deleteLook(const StyleLook& look);
    void applyBackgroundPreset(const BackgroundPreset& preset);
    void applyWallpaper(WallpaperID id);
    void setCustomColor(const std::string& hex);
    void setGradientEnd(std::optional<std::string> from, std::optional<std::string> to);
    void pickMusic(MusicTrack track);

    // ---- captions and overlays -----------------------------------------------------------
    void addCaptionAtPlayhead();
    void removeCaption(std::string id);
    void addOverlay(OverlayKind kind);
    void updateOverlay(std::string id, const std::function<void(OverlayItem&)>& change);
    void removeOverlay(std::string id);
    void selectOverlay(std::string id);

    // ---- transcript words ----------------------------------------------------------------
    const std::vector<CaptionWord>& transcriptWords() const { return transcriptWords_; }
    void setTranscriptWords(std::vector<CaptionWord> words);
    bool transcriptLoading() const { return transcriptLoading_; }
    const std::optional<std::string>& transcriptError() const { return transcriptError_; }
    const std::optional<WordRange>& transcriptSelection() const { return transcriptSelection_; }
    void setTranscriptSelection(std::optional<WordRange> range);
    void loadTranscript();
    void reloadTranscript();
    void selectWord(int index, bool extend);
    void cutSelectedWords();
    void restoreSelectedWords();
    bool wordIsCut(int index) const;
    int cutWordCount() const;

    // ---- automatic captions --------------------------------------------------------------
    bool captioning() const { return captioning_; }
    const std::string& captionProgress() const { return captionProgress_; }
    void autoCaption();

    // ---- AI edit -------------------------------------------------------------------------
    static constexpr const char* aiOptionsKey = "aiEditOptions";
    static constexpr const char* aiReportFileName = "ai-edit.json";
    const Json& aiOptions() const { return aiOptions_; }
    // Every assignment, changed or not, is also stored under "aiEditOptions".
    void setAIOptions(Json options);
    bool aiRunning() const { return aiRunning_; }
    const std::string& aiStage() const { return aiStage_; }
    const std::optional<std::string>& aiError() const { return aiError_; }
    const std::optional<Json>& aiReport() const { return aiReport_; }
    void runAIEdit();
    void applyAIPlan(const AIEditService::Plan& plan, const Json& options, const std::optional<Json>& previous);
    void setAICut(const Json& cut, bool restored);
    void clearAIEdit();
    void dismissAIError();
    std::string youtubeText() const;
    // The stored options when they read completely, else the defaults.
    static Json loadAIOptions(SettingsStore& store, const AIEditService& service);
    static void saveAIOptions(const Json& options, SettingsStore& store);

    // ---- export --------------------------------------------------------------------------
    bool exporting() const { return exporting_; }
    double exportProgress() const { return exportProgress_; }
    const std::optional<std::string>& exportError() const { return exportError_; }
    const std::optional<std::filesystem::path>& exportedURL() const { return exportedURL_; }
    // What the last finished export could not honour (its music), one line
    // each; set before `exportedURL`.
    const std::vector<std::string>& exportWarnings() const { return exportWarnings_; }
    // The running export; its `cancelled` flag stops it.
    const std::shared_ptr<Exporter>& exporter() const { return exporter_; }
    std::string suggestedExportName() const;
    static constexpr const char* nothingToExport = "Every clip is deleted, so there is nothing to export.";
    // Why the edit cannot be exported as it stands; none when it can.
    std::optional<std::string> exportRefusal() const;
    // Whether an export may start. When it may not, playback pauses and the
    // reason becomes the export's result (the export sheet tells it), so the
    // refusal comes before a file is chosen or written.
    bool admitExport();
    // Starts an export into `destination` unless one runs or the edit cannot
    // be exported (`admitExport`).
    void exportTo(const std::filesystem::path& destination);
    // Forgets the last export's file and failure (the export sheet's Done and Close).
    void clearExportResult();

signals:
    void settingsChanged();
    void canUndoChanged();
    void canRedoChanged();
    void saveErrorChanged();
    // A write of "project.json" finished (whether it worked or not).
    void projectSaved();
    void toolChanged();
    void selectedMarkerIDChanged();
    void selectedSegmentChanged();
    void addingZoomChanged();
    void aimingIndexChanged();
    void croppingChanged();
    void cropRectChanged();
    void cropLockChanged();
    void timelineZoomChanged();
    void showShortcutsChanged();
    void looksChanged();
    void isPlayingChanged();
    void currentTimeChanged();
    void pathsReadyChanged();
    void thumbnailsChanged();
    void waveformChanged();
    void audioLevelsChanged();
    void captioningChanged();
    void captionProgressChanged();
    void exportingChanged();
    void exportProgressChanged();
    void exportErrorChanged();
    void exportedURLChanged();
    void aiOptionsChanged();
    void aiRunningChanged();
    void aiStageChanged();
    void aiErrorChanged();
    void aiReportChanged();
    void selectedOverlayIDChanged();
    void transcriptWordsChanged();
    void transcriptLoadingChanged();
    void transcriptErrorChanged();
    void transcriptSelectionChanged();

private:
    // Stores `value` and emits `signal` only when it differs.
    template <class T, class U>
    bool assign(T& field, U&& value, void (EditorStore::*signal)()) {
        if (field == value) return false;
        field = std::forward<U>(value);
        emit(this->*signal)();
        return true;
    }

    static EditorSettings freshSettings(const VantrelMeta& meta);
    void settingsChangedFrom(const EditorSettings& old);
    void step(std::deque<EditorSettings>& from, std::deque<EditorSettings>& to);
    void performUndo();
    void performRedo();
    void setCanUndoRedo();
    void saveFinished(uint64_t ticket, const std::optional<std::string>& outcome);
    void setSaveError(std::optional<std::string> error);
    void tick();
    void startAudio(double at);
    void saveAIReport(const Json& report);
    void setPathsReady(bool ready);
    // The clip the playhead is on, for the keys that act without a selection.
    std::optional<TimelineEdit::Segment> clipAtPlayhead() const;
    void toggleSelectedSegment(bool remove);
    void toggleSegment(const TimeRange& clip, bool remove);
    bool inRemovedRange(double t) const;
    ZoomMarker* findMarker(EditorSettings& s, const std::string& id);
    CanvasGeometry::Point webcamCornerCenter(const EditorSettings& s, WebcamCorner corner) const;
    // The automatic markers of a take's clicks, keys and scrolls.
    static std::vector<ZoomMarker> autoZoomMarkers(const VantrelMeta& meta);

    // Follows the names of side files the launch's recovery finished.
    void followFinishedSideFiles();

    Session session_;
    EditorServices services_;
    Scheduler& scheduler_;
    bool hasWebcamVideo_ = false;

    EditorSettings settings_;
    bool canUndo_ = false, canRedo_ = false;
    std::deque<EditorSettings> undoStack_;
    std::deque<EditorSettings> redoStack_;
    std::optional<EditorSettings> gestureBase_;
    // Grows with every change of the undo stack; a joined step is on top while it holds.
    uint64_t historyMark_ = 0;
    std::optional<uint64_t> joinKey_;
    struct JoinedStep {
        uint64_t key = 0, mark = 0;
    };
    std::optional<JoinedStep> joined_;
    uint64_t settingsRevision_ = 0;
    mutable std::optional<std::pair<uint64_t, OutputClock>> clockCache_;

    std::unique_ptr<ProjectWriter> writer_;
    TaskHandle saveTask_;
    uint64_t lastSaveTicket_ = 0, appliedSaveTicket_ = 0;
    std::optional<std::string> saveError_;

    EditorTool tool_ = EditorTool::zoom;
    std::optional<std::string> selectedMarkerID_;
    std::optional<TimeRange> selectedSegment_;
    bool addingZoom_ = false;
    std::optional<int> aimingIndex_;
    bool cropping_ = false;
    CropRect cropRect_{0.05, 0.05, 0.9, 0.9};
    CropAspectLock cropLock_ = CropAspectLock::free;
    double timelineZoom_ = 1.0;
    bool showShortcuts_ = false;
    std::vector<StyleLook> looks_;
    std::optional<std::string> selectedOverlayID_;

    bool isPlaying_ = false;
    double currentTime_ = 0;
    double lastTickTime_ = 0;
    TaskHandle tickTask_;
    std::unique_ptr<PreviewPlayer> player_;
    std::unique_ptr<PreviewAudio> previewAudio_;

    std::unique_ptr<FrameRenderer> renderer_;
    bool pathsReady_ = false;
    uint64_t pathsGeneration_ = 0;
    std::vector<QImage> thumbnails_;
    std::vector<float> waveform_;
    std::optional<AudioLevels> audioLevels_;

    std::optional<std::pair<std::string, QImage>> stillCache_;
    std::optional<std::pair<uint64_t, std::unique_ptr<FrameRenderer>>> cropPreview_;

    std::vector<CaptionWord> transcriptWords_;
    bool transcriptLoading_ = false;
    std::optional<std::string> transcriptError_;
    std::optional<WordRange> transcriptSelection_;

    bool captioning_ = false;
    std::string captionProgress_;

    bool exporting_ = false;
    double exportProgress_ = 0;
    std::optional<std::string> exportError_;
    std::optional<std::filesystem::path> exportedURL_;
    std::vector<std::string> exportWarnings_;
    std::shared_ptr<Exporter> exporter_;

    Json aiOptions_ = Json::object();
    bool aiRunning_ = false;
    std::string aiStage_;
    std::optional<std::string> aiError_;
    std::optional<Json> aiReport_;
};

}  // namespace vantrel
