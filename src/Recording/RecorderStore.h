#pragma once
// The application-wide store of the recording pipeline: the recording
// options and the device lists, and the take itself — from "start" through the
// countdown, the capture program's start, pauses and zoom marks, to a finished
// recording folder with its metadata document (or a failure that says why).
// Everything runs on the main thread; every timer goes through the store's
// Scheduler.
#include "Model/DisplayInfo.h"
#include "Model/Session.h"
#include "Platform/Core/DesktopSession.h"
#include "Platform/Core/Scheduler.h"
#include "Recorder/CaptureMessages.h"
#include "Recorder/RecorderProcess.h"
#include "Recording/CaptureDevices.h"
#include "Recording/RecordingOptions.h"
#include "Recording/TakeFinishing.h"

#include <QtCore/QObject>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class SettingsStore;
class TakeJournal;

class RecorderStore : public QObject {
    Q_OBJECT
public:
    // Why the last take failed.
    struct RecordFailure {
        enum class Kind { other, needsScreenPermission, tooShort };
        Kind kind{Kind::other};
        std::string message;  // for `other`

        static RecordFailure other(std::string message) { return {Kind::other, std::move(message)}; }
        static RecordFailure needsScreenPermission() { return {Kind::needsScreenPermission, {}}; }
        static RecordFailure tooShort() { return {Kind::tooShort, {}}; }
        bool operator==(const RecordFailure&) const = default;
    };

    // Where the take stands. A pause is not a phase: see isPaused().
    struct Phase {
        enum class Kind { countingDown, failed, idle, waitingForStart, recording, finishing };
        Kind kind{Kind::idle};
        int count{};            // countingDown: the number shown (3, 2, 1)
        RecordFailure failure;  // failed: why

        static Phase countingDown(int n) { return {Kind::countingDown, n, {}}; }
        static Phase failed(RecordFailure f) { return {Kind::failed, 0, std::move(f)}; }
        static Phase idle() { return {}; }
        static Phase waitingForStart() { return {Kind::waitingForStart, 0, {}}; }
        static Phase recording() { return {Kind::recording, 0, {}}; }
        static Phase finishing() { return {Kind::finishing, 0, {}}; }
        bool is(Kind k) const { return kind == k; }
        bool operator==(const Phase&) const = default;
    };

    // A problem the take had that did not end it. Most are only a text; a
    // take recorded without a sound server also says what to do about that,
    // which the home window shows only while no sound server answers.
    using Warning = CaptureMessages::Note;

    // What the store needs from the machine; tests replace any of it.
    struct Services {
        Scheduler* scheduler = nullptr;                          // null: Scheduler::system()
        SettingsStore* settings = nullptr;                       // null: SettingsStore::shared()
        std::function<std::vector<DisplayInfo>()> listDisplays;  // empty: DisplayInfo::list
        std::function<std::filesystem::path()> newDirectory;     // empty: Session::newDirectory
        std::function<double()> hostClock;                       // empty: CLOCK_MONOTONIC seconds
        std::shared_ptr<CaptureDevices> devices;                 // null: SystemCaptureDevices
        std::function<DesktopSession()> session;                 // empty: DesktopSession::current
    };

    // Seconds the countdown shows each digit, the wait for the capture's start,
    // the elapsed-time tick and the length of a test take.
    static constexpr double countdownStep = 1.0;
    static constexpr double startTimeout = 30.0;
    static constexpr double tickInterval = 0.2;
    static constexpr double testTakeLength = 15.0;
    // The longest the news of a take's start may come late and still have the
    // elapsed time count from its first picture.
    static constexpr double maxStartLag = 10.0;
    // Takes shorter than this are not kept.
    static constexpr double minimumDuration = 0.5;

    // The one store of the application, made on first use. It is never
    // destroyed, so a capture program still finishing at exit is not killed.
    static RecorderStore& shared();

    RecorderStore();
    explicit RecorderStore(Services services, QObject* parent = nullptr);
    ~RecorderStore() override;

    // ---- Options (each assignment saves all nine keys) ----
    const RecordingOptions& options() const { return options_; }
    void setDisplayIndex(int index);
    void setFps(int fps);
    void setMic(bool on);
    void setSystemAudio(bool on);
    void setCamera(bool on);
    void setCameraID(std::optional<std::string> id);
    void setCameraPreview(bool on);
    void setMicID(std::optional<std::string> id);
    void setCountdown(bool on);

    // ---- Devices ----
    const std::vector<DisplayInfo>& displays() const { return displays_; }
    const std::vector<CaptureDevice>& cameras() const { return cameras_; }
    const std::vector<CaptureDevice>& mics() const { return mics_; }
    // Re-lists displays, cameras and microphones and forgets choices that no
    // longer exist. The microphones come from the sound server, which may be
    // slow to answer: they are listed off the main thread and arrive later
    // (devicesChanged), so nothing waits for them.
    void refresh();
    // Re-lists the microphones alone, as refresh() does. A listing that
    // fails (no sound server answered in time) changes neither the list nor
    // the choice: only a listing the server answered forgets a microphone.
    void refreshMics();
    // The display a take records: the chosen one, else the first; none without displays.
    std::optional<DisplayInfo> currentDisplay() const;

    // ---- The take ----
    const Phase& phase() const { return phase_; }
    double elapsed() const { return elapsed_; }
    bool isPaused() const { return isPaused_; }
    // Normally follows the capture program's answers; snapshot mode sets it to
    // picture the toolbar of a paused take.
    void setIsPaused(bool v);
    int clickCount() const { return clickCount_; }
    int zoomMarks() const { return zoomMarks_; }
    bool isTest() const { return isTest_; }
    // Every warning the take was given, in the order they came.
    const std::vector<Warning>& warnings() const { return warnings_; }
    // The same in full, one after the other; none without a warning.
    std::optional<std::string> warning() const;
    // The take's recording folder (kept after the take until the next one).
    const std::optional<std::filesystem::path>& outDir() const { return outDir_; }
    // The client of the running capture program, for its stop and zoom commands.
    RecorderProcess* recorder() const { return recorder_.get(); }

    // Idle or failed: starts a take. Counting down: cancels. Otherwise: stop.
    void toggle();
    // Begins a take (a test take stops itself after 15 s); only when idle or failed.
    void start(bool test);
    void cancelCountdown();
    // Asks the capture program to pause or resume; isPaused() follows its answer.
    void togglePause();
    // Throws the running take away, folder and all; then starts a new one when asked.
    void discard(bool thenRestart);
    // Sets a failed phase back to idle (the failure banner's Dismiss).
    void dismissFailure();
    // Says, as the store's warning, that `count` takes cut short by a crash
    // were made into recordings at launch, followed by what recordings whose
    // parts could not all be joined say (nothing when there is neither).
    void reportRecovered(int count, const std::vector<std::string>& notes = {});
    // At quit: cancels a countdown, or stops a running take and waits up to
    // `maxWait` seconds for it to be finished and saved.
    void finishBeforeQuit(double maxWait = 5.0);

    // Called after every change of phase, with the new phase.
    std::function<void(const Phase&)> onPhaseChange;
    // Called once per saved take, after the phase became idle.
    std::function<void(const Session&)> onFinished;
    // Called after every assignment of camera, cameraID or cameraPreview.
    std::function<void()> onCameraOptionsChange;

signals:
    void phaseChanged();
    void elapsedChanged();
    void isPausedChanged();
    void clickCountChanged();
    void zoomMarksChanged();
    void devicesChanged();
    void isTestChanged();
    void warningChanged();
    void optionsChanged();

private:
    // The options a take started with: what it records, whatever is changed later.
    struct TakeSettings {
        DisplayInfo display;
        int fps{};
        bool mic{};
        bool systemAudio{};
    };
    struct FinishWait;
    struct JoinRun;

    void assignOption(const std::function<void(RecordingOptions&)>& change, bool cameraOption = false);
    void refreshDisplays();
    void setMics(const std::optional<std::vector<CaptureDevice>>& mics);
    void micPrepareFailed(const MicFailure& failure);
    // Tells, in the take's one sentence about it, what the take lacks for want of a sound server.
    void noteSoundServerLoss(const CaptureMessages::SoundServerLoss& loss);
    void prepareCamera(bool enabled);
    void prepareMic();
    void makeMicRecorder();
    void afterPreparing();
    void runCountdown(int n);
    void beginRecording();
    void handle(const RecorderProcess::Event& event);
    void captureStarted(std::optional<double> hostT0);
    void pausedChanged(bool paused);
    void captureFailed(const std::string& line);
    using SideFiles = std::function<void(const std::optional<std::filesystem::path>& webcamFile,
                                         const std::optional<std::filesystem::path>& micFile)>;
    void awaitSideFiles(SideFiles then);
    void finish(const RecorderResult& result);
    void completeFinish(const RecorderResult& result, const std::optional<std::filesystem::path>& webcamFile,
                        const std::optional<std::filesystem::path>& micFile);
    void finishCutShort(const std::string& message);
    void completeCutShort(RecorderResult result, const std::string& message,
                          const std::optional<std::filesystem::path>& webcamFile,
                          const std::optional<std::filesystem::path>& micFile, const std::string& joinNote = {});
    // Fails the take that ended early with `message`, its files and journal
    // kept as they are for the next launch to finish.
    void keepForNextLaunch(const std::string& message);
    VantrelMeta takeMetadata(const RecorderResult& result, const std::optional<TakeFinishing::Movie>& movie,
                             const std::optional<std::filesystem::path>& webcamFile,
                             const std::optional<std::filesystem::path>& micFile);
    void journalWebcam();
    void endJournal();
    // Ends the journal once `meta` is saved, or keeps its file for the next
    // launch when a side file is still to be finished.
    void concludeJournal(const VantrelMeta& meta);
    void noteUnfinished(const std::string& what, const std::string& why);
    std::string unfinishedText() const;
    void fail(RecordFailure failure);
    void tick();
    void stopSideRecorders();
    void dropRecorder();
    // Ends the cut of the torn ends, the wait for the take's lock and the
    // join of the parts a capture program that died left, if they run.
    void stopJoin();

    void setPhase(Phase phase);
    void setElapsed(double v);
    void setClickCount(int v);
    void setZoomMarks(int v);
    void setIsTest(bool v);
    // Adds a warning after those the take has (one it already has is not repeated).
    void addWarning(Warning w);
    void addWarning(std::string text) { addWarning(Warning{std::move(text), {}}); }
    void clearWarnings();

    Services services_;
    Scheduler& scheduler_;
    SettingsStore& settings_;

    RecordingOptions options_;
    std::vector<DisplayInfo> displays_;
    std::vector<CaptureDevice> cameras_;
    std::vector<CaptureDevice> mics_;

    Phase phase_;
    double elapsed_ = 0;
    bool isPaused_ = false;
    int clickCount_ = 0;
    int zoomMarks_ = 0;
    bool isTest_ = false;
    std::vector<Warning> warnings_;
    // What the take lacks for want of a sound server, told in one of warnings_.
    std::optional<CaptureMessages::SoundServerLoss> soundServerLoss_;

    std::unique_ptr<RecorderProcess> recorder_;
    std::shared_ptr<CameraTakeRecorder> cameraRecorder_;
    std::shared_ptr<MicTakeRecorder> micRecorder_;
    bool micSeparate_ = false;
    std::optional<uint32_t> takeDisplayID_;  // the display chosen when the take was started
    std::optional<TakeSettings> take_;
    std::optional<double> startedAt_;     // scheduler seconds of the capture's start
    std::optional<double> startedHost_;   // host-clock seconds of the capture's start, as we saw it
    std::optional<double> screenHostT0_;  // the capture program's own take time 0 on the host clock
    double pausedTotal_ = 0;
    std::optional<double> pausedAt_;
    std::optional<std::filesystem::path> outDir_;
    // The take's journal, while the take is not yet concluded.
    std::shared_ptr<TakeJournal> journal_;
    bool webcamJournaled_ = false;
    // Side files of this take kept under their recording name, in the user's words.
    std::vector<std::string> unfinished_;
    // The cut and the join of what a take whose capture program died left,
    // while they run (see stopJoin).
    std::shared_ptr<JoinRun> join_;
    // Counts takes: events, timers and completions of an older take see a
    // different number and do nothing.
    uint64_t generation_ = 0;

    TaskHandle countdownWork_;
    TaskHandle startTimeout_;
    TaskHandle ticker_;
    TaskHandle testStop_;
};

}  // namespace vantrel
