#include "Recording/RecorderStore.h"

#include "Model/VantrelMeta.h"
#include "Platform/Base/DiagnosticLog.h"
#include "Platform/Base/ProcessIdentity.h"
#include "Platform/Base/VantrelError.h"
#include "Platform/Core/BackgroundJobs.h"
#include "Platform/Core/MainThread.h"
#include "Platform/Core/SettingsStore.h"
#include "Recorder/CaptureMessages.h"
#include "Recording/CameraRecorder.h"
#include "Recording/MicRecorder.h"
#include "Recording/SideFileFinishing.h"
#include "Recording/SystemCaptureDevices.h"
#include "Recording/TakeJournal.h"
#include "Recording/TakeLock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <atomic>
#include <ctime>
#include <mutex>
#include <regex>

namespace vantrel {

namespace fs = std::filesystem;
using Kind = RecorderStore::Phase::Kind;

namespace {

constexpr const char* kNoDisplay = "No display to record.";
constexpr const char* kCameraOff = "Camera access is off — recording without the webcam.";
constexpr const char* kNoWebcamFile = "The webcam could not be recorded.";
constexpr const char* kNoMicFile = "The microphone could not be recorded.";
constexpr const char* kScreenMovie = "screen.mp4";

double monotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

RecorderStore::Services withDefaults(RecorderStore::Services s) {
    if (!s.scheduler) s.scheduler = &Scheduler::system();
    if (!s.settings) s.settings = &SettingsStore::shared();
    if (!s.listDisplays) s.listDisplays = [] { return DisplayInfo::list(); };
    if (!s.newDirectory) s.newDirectory = [] { return Session::newDirectory(); };
    if (!s.hostClock) s.hostClock = monotonicSeconds;
    if (!s.session) s.session = [] { return DesktopSession::current(); };
    if (!s.devices)
        s.devices = std::make_shared<SystemCaptureDevices>([] { return std::make_shared<CameraRecorder>(); },
                                                           [] { return std::make_shared<MicRecorder>(); });
    return s;
}

// The text a failure to start shows: what went wrong, in the user's words.
std::string describe(const std::exception& e) {
    if (auto* fe = dynamic_cast<const fs::filesystem_error*>(&e)) {
        std::string text = "Couldn't create the recording folder";
        if (!fe->path1().empty()) text += " " + fe->path1().string();
        return text + ": " + fe->code().message() + ".";
    }
    return e.what();
}

// The capture program's ways of saying that it may not see the screen. A movie
// file it may not create ("addRecordingOutput: Permission denied") is the
// folder's fault, not the screen's, and is told as what it is.
bool isPermissionMessage(const std::string& message) {
    static const std::regex pattern("permission|displays|TCC|declined|denied");
    if (message.starts_with("addRecordingOutput: ")) return false;
    return message == "NEEDS_SCREEN_PERMISSION" || std::regex_search(message, pattern);
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// What a take whose capture program ended early kept.
std::string keptText(const VantrelMeta& meta) {
    std::vector<std::string> kept{"screen"};
    if (meta.webcam) kept.push_back("webcam");
    if (meta.mic) kept.push_back("microphone");
    if (!meta.clickTimestamps.empty()) kept.push_back("every click");
    return "The recording ended early. Its first " + formatElapsed(meta.duration) + " were kept: " + listed(kept) + ".";
}

}  // namespace

// Collects the files of the side recorders while the take is being finished.
struct RecorderStore::FinishWait {
    int pending = 0;
    std::optional<fs::path> webcamFile;
    std::optional<fs::path> micFile;
};

// The cut and the join of what a dead capture program left, shared with the
// thread that runs them.
struct RecorderStore::JoinRun {
    fs::path folder;  // the take's, which a discard of that take alone hands over
    std::atomic<bool> stop{false};
    std::mutex mutex;
    bool ended = false;      // the join writes nothing more into the folder
    bool discarded = false;  // thrown away meanwhile: the folder goes once the join has ended
    bool restart = false;    // and a new take starts then
};

RecorderStore& RecorderStore::shared() {
    static RecorderStore* store = new RecorderStore();
    return *store;
}

RecorderStore::RecorderStore() : RecorderStore(Services{}) {}

RecorderStore::RecorderStore(Services services, QObject* parent)
    : QObject(parent),
      services_(withDefaults(std::move(services))),
      scheduler_(*services_.scheduler),
      settings_(*services_.settings) {
    options_ = RecordingOptions::load(settings_);
    options_.save(settings_);
    refresh();
}

RecorderStore::~RecorderStore() { stopJoin(); }

void RecorderStore::stopJoin() {
    if (join_) join_->stop = true;
}

// ---- Options ----

void RecorderStore::assignOption(const std::function<void(RecordingOptions&)>& change, bool cameraOption) {
    RecordingOptions next = options_;
    change(next);
    const bool changed = next != options_;
    options_ = std::move(next);
    options_.save(settings_);
    if (changed) emit optionsChanged();
    if (cameraOption && onCameraOptionsChange) onCameraOptionsChange();
}

void RecorderStore::setDisplayIndex(int v) {
    assignOption([&](RecordingOptions& o) { o.displayIndex = v; });
}
void RecorderStore::setFps(int v) {
    assignOption([&](RecordingOptions& o) { o.fps = v; });
}
void RecorderStore::setMic(bool v) {
    assignOption([&](RecordingOptions& o) { o.mic = v; });
}
void RecorderStore::setSystemAudio(bool v) {
    assignOption([&](RecordingOptions& o) { o.systemAudio = v; });
}
void RecorderStore::setCamera(bool v) {
    assignOption([&](RecordingOptions& o) { o.camera = v; }, true);
}
void RecorderStore::setCameraID(std::optional<std::string> v) {
    assignOption([&](RecordingOptions& o) { o.cameraID = v; }, true);
}
void RecorderStore::setCameraPreview(bool v) {
    assignOption([&](RecordingOptions& o) { o.cameraPreview = v; }, true);
}
void RecorderStore::setMicID(std::optional<std::string> v) {
    assignOption([&](RecordingOptions& o) { o.micID = v; });
}
void RecorderStore::setCountdown(bool v) {
    assignOption([&](RecordingOptions& o) { o.countdown = v; });
}

// ---- Devices ----

void RecorderStore::refreshDisplays() {
    auto displays = services_.listDisplays();
    if (displays != displays_) {
        displays_ = std::move(displays);
        emit devicesChanged();
    }
    if (options_.displayIndex >= int(displays_.size())) setDisplayIndex(0);
}

namespace {
bool listed(const std::vector<CaptureDevice>& list, const std::string& id) {
    return std::any_of(list.begin(), list.end(), [&](const CaptureDevice& d) { return d.id == id; });
}
}  // namespace

void RecorderStore::refresh() {
    refreshDisplays();
    auto cameras = services_.devices->cameras();
    if (cameras != cameras_) {
        cameras_ = std::move(cameras);
        emit devicesChanged();
    }
    if (options_.cameraID && !listed(cameras_, *options_.cameraID)) setCameraID(std::nullopt);
    // A take needs no list of them: its microphone recorder finds the chosen
    // one itself, or takes the default when it has gone.
    refreshMics();
}

void RecorderStore::refreshMics() {
    QPointer<RecorderStore> self(this);
    services_.devices->listMics([self](const std::optional<std::vector<CaptureDevice>>& mics) {
        if (self) self->setMics(mics);
    });
}

void RecorderStore::setMics(const std::optional<std::vector<CaptureDevice>>& mics) {
    // A listing no sound server answered tells nothing of the microphones:
    // the list and the choice stay as the last answer left them.
    if (!mics) return;
    if (*mics != mics_) {
        mics_ = *mics;
        emit devicesChanged();
    }
    if (options_.micID && !listed(mics_, *options_.micID)) setMicID(std::nullopt);
}

std::optional<DisplayInfo> RecorderStore::currentDisplay() const {
    if (displays_.empty()) return std::nullopt;
    const int i = options_.displayIndex;
    if (i >= 0 && i < int(displays_.size())) return displays_[size_t(i)];
    return displays_.front();
}

// ---- Starting a take ----

void RecorderStore::toggle() {
    switch (phase_.kind) {
        case Kind::idle:
        case Kind::failed: start(false); break;
        case Kind::countingDown: cancelCountdown(); break;
        default:
            if (recorder_) recorder_->stop();
            else stopJoin();  // the capture program died: its parts are being joined
    }
}

void RecorderStore::start(bool test) {
    if (!phase_.is(Kind::idle) && !phase_.is(Kind::failed)) return;
    setIsTest(test);
    clearWarnings();
    // However the take was asked for, a Wayland session would record black:
    // it is said instead of recorded.
    if (const DesktopSession session = services_.session(); session.isWayland()) {
        setPhase(Phase::failed(RecordFailure::other(session.waylandText().toStdString())));
        return;
    }
    refresh();
    const auto display = currentDisplay();
    if (!display) {
        setPhase(Phase::failed(RecordFailure::other(kNoDisplay)));
        return;
    }
    takeDisplayID_ = display->displayID;

    if (!options_.camera) {
        prepareMic();
        afterPreparing();
        return;
    }
    switch (services_.devices->cameraAccess()) {
        case CaptureAccess::authorized: prepareCamera(true); break;
        case CaptureAccess::notDetermined: {
            QPointer<RecorderStore> self(this);
            services_.devices->requestCameraAccess([self](bool granted) {
                if (!self || !(self->phase_.is(Kind::idle) || self->phase_.is(Kind::failed))) return;
                if (!granted) self->addWarning(kCameraOff);
                self->prepareCamera(granted);
            });
            break;
        }
        case CaptureAccess::denied:
        case CaptureAccess::restricted:
            addWarning(kCameraOff);
            prepareMic();
            afterPreparing();
            break;
    }
}

void RecorderStore::prepareCamera(bool enabled) {
    prepareMic();
    if (enabled) {
        cameraRecorder_ = services_.devices->makeCameraRecorder();
        if (cameraRecorder_) {
            QPointer<RecorderStore> self(this);
            cameraRecorder_->onDeviceLost = [self](const std::string& message) {
                if (self) self->addWarning(message);
            };
            const CameraTakeRecorder* camera = cameraRecorder_.get();
            cameraRecorder_->onFinishProblem = [self, camera](const std::string& why) {
                // Only the take's own camera: one let go of by a discard is not its news.
                if (self && self->cameraRecorder_.get() == camera) self->noteUnfinished("webcam", why);
            };
            cameraRecorder_->prepare(options_.cameraID, [self](const std::optional<std::string>& error) {
                if (!self || !error) return;
                self->addWarning("Camera: " + *error + " — recording without it.");
                self->cameraRecorder_.reset();
            });
        }
    }
    afterPreparing();
}

void RecorderStore::prepareMic() {
    micRecorder_.reset();
    if (!options_.mic) return;
    switch (services_.devices->micAccess()) {
        case CaptureAccess::authorized: makeMicRecorder(); break;
        case CaptureAccess::notDetermined: {
            QPointer<RecorderStore> self(this);
            services_.devices->requestMicAccess([self](bool granted) {
                if (self && granted) self->makeMicRecorder();
            });
            break;
        }
        case CaptureAccess::denied:
        case CaptureAccess::restricted: break;  // the capture program records the microphone itself
    }
}

void RecorderStore::makeMicRecorder() {
    if (micRecorder_) return;
    auto recorder = services_.devices->makeMicRecorder();
    if (!recorder) return;
    micRecorder_ = recorder;
    QPointer<RecorderStore> self(this);
    recorder->onDeviceLost = [self](const std::string& message) {
        if (self) self->addWarning(message);
    };
    const MicTakeRecorder* mic = recorder.get();
    recorder->onFinishProblem = [self, mic](const std::string& why) {
        if (self && self->micRecorder_.get() == mic) self->noteUnfinished("microphone", why);
    };
    std::weak_ptr<MicTakeRecorder> weak = recorder;
    recorder->prepare(options_.micID, [self, weak](const std::optional<MicFailure>& failure) {
        // Only the take's own recorder: one let go of meanwhile is not its news.
        if (!self || !failure || !self->micRecorder_ || self->micRecorder_ != weak.lock()) return;
        self->micRecorder_.reset();
        self->micPrepareFailed(*failure);
    });
}

void RecorderStore::micPrepareFailed(const MicFailure& failure) {
    // Before the capture program was started, it is asked to record the
    // microphone in this recorder's stead, and it tells what it could not
    // record: the take's news is then its own.
    const bool started = phase_.is(Kind::waitingForStart) || phase_.is(Kind::recording) || phase_.is(Kind::finishing);
    if (!started || !micSeparate_) {
        DiagnosticLog::write("The microphone recorder could not be prepared (" + failure.message() +
                             "); the capture program records the microphone");
        return;
    }
    // Started: the capture program records no microphone, and the take goes without it.
    switch (failure.kind) {
        case MicFailure::Kind::noSoundServer: noteSoundServerLoss({failure.why, true, false}); break;
        case MicFailure::Kind::noMicrophone:
            addWarning("This take was recorded without the microphone: none was found.");
            break;
        case MicFailure::Kind::busy: addWarning("This take was recorded without the microphone: it was busy."); break;
    }
}

void RecorderStore::afterPreparing() {
    if (options_.countdown) runCountdown(3);
    else beginRecording();
}

void RecorderStore::runCountdown(int n) {
    if (n <= 0) {
        beginRecording();
        return;
    }
    setPhase(Phase::countingDown(n));
    QPointer<RecorderStore> self(this);
    countdownWork_ = scheduler_.after(countdownStep, [self, n] {
        if (self && self->phase_.is(Kind::countingDown)) self->runCountdown(n - 1);
    });
}

void RecorderStore::cancelCountdown() {
    if (!phase_.is(Kind::countingDown)) return;
    countdownWork_.reset();
    stopSideRecorders();
    setPhase(Phase::idle());
}

void RecorderStore::beginRecording() {
    // The screen may have gone while the countdown ran: the take records the
    // display it was started for, or nothing.
    refreshDisplays();
    std::optional<DisplayInfo> display;
    for (const DisplayInfo& d : displays_)
        if (takeDisplayID_ && d.displayID == *takeDisplayID_) display = d;
    if (!display) {
        fail(RecordFailure::other(kNoDisplay));
        return;
    }

    fs::path dir;
    try {
        dir = services_.newDirectory();
    } catch (const std::exception& e) {
        fail(RecordFailure::other(describe(e)));
        return;
    }
    outDir_ = dir;
    const uint64_t generation = ++generation_;
    dropRecorder();
    recorder_ = std::make_unique<RecorderProcess>();
    // The take's record outside the application, kept until the take has its
    // document: without it a crash would lose every click and pointer move.
    // A take without one still records.
    std::shared_ptr<TakeJournal> journal = TakeJournal::create(dir, kScreenMovie);
    journal_ = journal;
    webcamJournaled_ = false;
    unfinished_.clear();
    recorder_->onLine = [journal](std::string_view line) {
        if (journal) journal->append(line);
    };

    if (options_.mic) {
        micSeparate_ = micRecorder_ != nullptr;
    } else {
        micSeparate_ = false;
        if (micRecorder_) micRecorder_->stop([](const auto&) {});
        micRecorder_.reset();
    }
    take_ = TakeSettings{*display, options_.fps, options_.mic, options_.systemAudio};

    setClickCount(0);
    setZoomMarks(0);
    setElapsed(0);
    setIsPaused(false);
    pausedTotal_ = 0;
    pausedAt_.reset();
    startedAt_.reset();
    startedHost_.reset();
    screenHostT0_.reset();
    setPhase(Phase::waitingForStart());

    QPointer<RecorderStore> self(this);
    recorder_->onEvent = [self, generation](const RecorderProcess::Event& event) {
        if (self && self->generation_ == generation) self->handle(event);
    };
    try {
        recorder_->start((dir / kScreenMovie).string(), *display, options_.fps, false, options_.mic && !micSeparate_,
                         options_.systemAudio);
    } catch (const std::exception& e) {
        // Nothing was recorded: an empty folder is no use to anyone.
        endJournal();
        std::error_code ec;
        fs::remove(dir, ec);
        fail(RecordFailure::other(describe(e)));
        return;
    }
    if (journal_)
        if (auto process = ProcessIdentity::of(pid_t(recorder_->processId()))) journal_->noteRecorder(*process);
    startTimeout_ = scheduler_.after(startTimeout, [self, generation] {
        if (!self || self->generation_ != generation || !self->phase_.is(Kind::waitingForStart)) return;
        if (self->recorder_) self->recorder_->terminate();
        self->endJournal();
        self->fail(RecordFailure::needsScreenPermission());
    });
}

// ---- A running take ----

void RecorderStore::handle(const RecorderProcess::Event& event) {
    namespace E = RecorderEvents;
    if (auto* e = std::get_if<E::Started>(&event)) {
        captureStarted(e->hostT0);
    } else if (auto* e = std::get_if<E::Warn>(&event)) {
        if (const auto loss = CaptureMessages::soundServerLoss(e->message)) noteSoundServerLoss(*loss);
        else addWarning(CaptureMessages::note(e->message, micSeparate_));
    } else if (auto* e = std::get_if<E::Progress>(&event)) {
        setClickCount(e->clicks);
    } else if (auto* e = std::get_if<E::ZoomMarked>(&event)) {
        setZoomMarks(e->count);
    } else if (auto* e = std::get_if<E::PausedChanged>(&event)) {
        pausedChanged(e->paused);
    } else if (std::holds_alternative<E::Stopping>(event)) {
        ticker_.reset();
        setPhase(Phase::finishing());
        if (cameraRecorder_) cameraRecorder_->stop([](const auto&) {});
        if (micRecorder_) micRecorder_->stop([](const auto&) {});
        testStop_.reset();
    } else if (auto* e = std::get_if<E::Stopped>(&event)) {
        finish(e->result);
    } else if (auto* e = std::get_if<E::Failed>(&event)) {
        captureFailed(e->message);
    }
}

void RecorderStore::captureStarted(std::optional<double> hostT0) {
    startTimeout_.reset();
    startedHost_ = services_.hostClock();
    // The clock counts from the take's first picture, however late a busy
    // machine let the news of it reach us (a stamp from some other clock is
    // not taken for a delay).
    const double late = hostT0 ? *startedHost_ - *hostT0 : 0;
    startedAt_ = scheduler_.now() - (late > 0 && late < maxStartLag ? late : 0);
    screenHostT0_ = hostT0;
    setPhase(Phase::recording());
    if (cameraRecorder_ && outDir_) cameraRecorder_->start(*outDir_ / "webcam.mov", hostT0.value_or(*startedHost_));
    if (micSeparate_ && micRecorder_ && outDir_)
        micRecorder_->start(*outDir_ / "mic.m4a", hostT0.value_or(*startedHost_));
    QPointer<RecorderStore> self(this);
    if (isTest_) {
        testStop_ = scheduler_.after(testTakeLength, [self] {
            if (self && self->isTest_ && self->phase_.is(Kind::recording) && self->recorder_) self->recorder_->stop();
        });
    }
    ticker_ = scheduler_.every(tickInterval, [self] {
        if (self) self->tick();
    });
}

void RecorderStore::tick() {
    journalWebcam();
    if (!startedAt_) return;
    const double now = scheduler_.now();
    const double currentPause = pausedAt_ ? now - *pausedAt_ : 0;
    setElapsed(now - *startedAt_ - pausedTotal_ - currentPause);
}

void RecorderStore::pausedChanged(bool paused) {
    if (cameraRecorder_) cameraRecorder_->setPaused(paused);
    if (micRecorder_) micRecorder_->setPaused(paused);
    const double now = scheduler_.now();
    if (paused) {
        pausedAt_ = now;
    } else if (pausedAt_) {
        pausedTotal_ += now - *pausedAt_;
        pausedAt_.reset();
    }
    setIsPaused(paused);
}

void RecorderStore::captureFailed(const std::string& line) {
    startTimeout_.reset();
    ticker_.reset();
    // The window shows a sentence; the capture program's own words go to the log.
    DiagnosticLog::write("vantrel-recorder failed: " + line);
    const std::string message = CaptureMessages::sentence(line);
    if (phase_.is(Kind::waitingForStart)) {
        endJournal();  // nothing was recorded
        fail(isPermissionMessage(line) ? RecordFailure::needsScreenPermission() : RecordFailure::other(message));
    } else if (phase_.is(Kind::recording) || phase_.is(Kind::finishing)) {
        finishCutShort(message);
    } else if (!phase_.is(Kind::idle) && !phase_.is(Kind::failed)) {
        fail(RecordFailure::other(message));
    }
}

void RecorderStore::togglePause() {
    if (phase_.is(Kind::recording) && recorder_) recorder_->setPaused(!isPaused_);
}

void RecorderStore::dismissFailure() {
    if (phase_.is(Kind::failed)) setPhase(Phase::idle());
}

void RecorderStore::reportRecovered(int count, const std::vector<std::string>& notes) {
    std::string text;
    if (count > 0)
        text = count == 1 ? std::string("Recovered 1 recording that a crash cut short.")
                          : "Recovered " + std::to_string(count) + " recordings that a crash cut short.";
    for (const std::string& note : notes) text += (text.empty() ? "" : " ") + note + ".";
    if (!text.empty()) addWarning(text);
}

// ---- Finishing ----

void RecorderStore::awaitSideFiles(SideFiles then) {
    const uint64_t generation = generation_;
    auto wait = std::make_shared<FinishWait>();
    QPointer<RecorderStore> self(this);
    auto done = [self, generation, wait, then] {
        if (--wait->pending > 0) return;
        // Queued, so that the finish never runs inside a recorder's own call.
        QMetaObject::invokeMethod(
            self,
            [self, generation, wait, then] {
                // A discard (or a new take) since: the folder is no longer ours to write.
                if (self && self->generation_ == generation && self->outDir_) then(wait->webcamFile, wait->micFile);
            },
            Qt::QueuedConnection);
    };
    wait->pending = 1;  // held until both recorders were asked
    // A recorder reports the end of its file only while it lives, and the
    // store may let go of one meanwhile (a microphone whose preparation
    // failed late): each completion keeps its recorder until then.
    if (cameraRecorder_) {
        ++wait->pending;
        cameraRecorder_->stop([wait, done, camera = cameraRecorder_](const std::optional<fs::path>& file) {
            wait->webcamFile = file;
            done();
        });
    }
    if (micRecorder_) {
        ++wait->pending;
        micRecorder_->stop([wait, done, mic = micRecorder_](const std::optional<fs::path>& file) {
            wait->micFile = file;
            done();
        });
    }
    done();
}

void RecorderStore::finish(const RecorderResult& result) {
    ticker_.reset();
    dropRecorder();
    if (!outDir_) {
        fail(RecordFailure::other("Lost the output folder."));
        return;
    }
    awaitSideFiles([this, result](const std::optional<fs::path>& webcamFile, const std::optional<fs::path>& micFile) {
        completeFinish(result, webcamFile, micFile);
    });
}

VantrelMeta RecorderStore::takeMetadata(const RecorderResult& result, const std::optional<TakeFinishing::Movie>& movie,
                                        const std::optional<fs::path>& webcamFile,
                                        const std::optional<fs::path>& micFile) {
    // Without a movie that reads, the options the take started with tell
    // whether it carries sound.
    const bool soundExpected = take_ && (take_->systemAudio || (take_->mic && !micSeparate_));
    VantrelMeta meta = TakeFinishing::metadata(result, movie, soundExpected);
    if (webcamFile && cameraRecorder_) {
        meta.webcam = webcamFile->filename().string();
        meta.webcamOffset = TakeFinishing::webcamOffset(screenHostT0_, cameraRecorder_->firstHostTime(), startedHost_,
                                                        cameraRecorder_->startedAt());
    }
    // A recorder that ran through the take but left no file: say so rather
    // than keep a take that silently lacks it.
    if (cameraRecorder_ && !webcamFile) addWarning(kNoWebcamFile);
    if (micRecorder_ && micSeparate_ && !micFile) addWarning(kNoMicFile);
    screenHostT0_.reset();
    if (micFile) {
        meta.mic = micFile->filename().string();
        meta.hasAudio = true;
    }
    micRecorder_.reset();
    cameraRecorder_.reset();
    return meta;
}

void RecorderStore::completeFinish(const RecorderResult& result, const std::optional<fs::path>& webcamFile,
                                   const std::optional<fs::path>& micFile) {
    const fs::path dir = *outDir_;
    if (!(result.duration >= minimumDuration)) {
        endJournal();
        fail(RecordFailure::tooShort());
        return;
    }
    const VantrelMeta meta = takeMetadata(result, TakeFinishing::probeMovie(dir / kScreenMovie), webcamFile, micFile);
    std::string error;
    if (!meta.save(dir, &error)) {
        // The media files and the journal stay where they are, so the next
        // launch can try again; the message says where.
        fail(RecordFailure::other("Couldn't write the recording's metadata: " + error +
                                  ". The recorded files are kept in " + dir.string() + "."));
        return;
    }
    // Paused parts the capture program could not join stay beside the movie
    // (it said so), and the journal with them: the next launch tries again.
    if (TakeFinishing::partsLeftBeside(dir / kScreenMovie) > 0) journal_.reset();
    else concludeJournal(meta);
    if (!unfinished_.empty()) addWarning(unfinishedText());
    setPhase(Phase::idle());
    // The date every later opening of the folder reads, not the end of the take.
    if (onFinished) onFinished(Session{dir, meta, Session::recordedDate(dir).value_or(Session::Clock::now())});
}

// The capture program ended in the middle of the take: what it wrote up to
// then is finished as a stop would finish it, and the take still fails with
// the capture program's own message.
void RecorderStore::finishCutShort(const std::string& message) {
    const RecorderResult collected = recorder_ ? recorder_->collected() : RecorderResult{};
    testStop_.reset();
    dropRecorder();
    if (!outDir_) {
        fail(RecordFailure::other(message));
        return;
    }
    setPhase(Phase::finishing());
    awaitSideFiles(
        [this, collected, message](const std::optional<fs::path>& webcamFile, const std::optional<fs::path>& micFile) {
            const fs::path movie = *outDir_ / kScreenMovie;
            // The capture program has ended: what it left of a fragment it
            // was writing goes, so that the movie plays to its end and is as
            // long as the note says. A paused take's later parts then go into
            // the movie, as the capture program's stop would have put them
            // (any it cannot join stay beside it). The cut reads every
            // fragment's header and joining copies every part: both run off
            // the main thread, the take finishing meanwhile. A stop (the
            // user's, a discard or a quit) ends them; the files then stay as
            // they are for the next launch.
            QPointer<RecorderStore> self(this);
            const uint64_t generation = generation_;
            auto run = std::make_shared<JoinRun>();
            run->folder = movie.parent_path();
            join_ = run;
            const bool started = BackgroundJobs::start([self, generation, run, movie, collected, message, webcamFile,
                                                        micFile](const BackgroundJobs::Stopped& quitting) {
                const auto stopped = [run, quitting] { return run->stop.load() || quitting(); };
                const std::string cutProblem = TakeFinishing::cutTornEnds(movie, stopped);
                // Stopped in the middle of the cut, the take is finished at
                // the next launch, which cuts it again from the start.
                const bool cutStopped = stopped();
                TakeFinishing::JoinReport join;
                if (!cutStopped && fs::exists(movie.string() + ".part1.mp4")) {
                    // Under the take's lock, which the joiner keeps should
                    // Vantrel end before it: a later launch waits for it,
                    // never doubles it.
                    if (auto lock = TakeLock::take(movie.parent_path(), stopped)) {
                        join = TakeFinishing::joinLeftParts(movie, *lock, {}, stopped);
                    } else {
                        join.parts = 1 + TakeFinishing::partsLeftBeside(movie);
                        join.interrupted = true;
                    }
                }
                bool discarded = false, restart = false;
                {
                    std::lock_guard lock(run->mutex);
                    run->ended = true;
                    discarded = run->discarded;
                    restart = run->restart;
                }
                // Thrown away while it ran: the folder goes now that nothing
                // writes into it any more.
                if (discarded) {
                    std::error_code ec;
                    fs::remove_all(movie.parent_path(), ec);
                }
                const std::string joinNote = join.complete() ? std::string() : join.note();
                runOnMainThread([self, generation, run, discarded, restart, collected, message, webcamFile, micFile,
                                 cutProblem, cutStopped, joinNote] {
                    if (!self) return;
                    if (self->join_ == run) self->join_.reset();
                    if (discarded) {
                        if (restart) self->start(false);
                        return;
                    }
                    if (self->generation_ != generation || !self->outDir_) return;
                    if (!cutProblem.empty() && !cutStopped)
                        DiagnosticLog::write("The screen movie's torn end could not be cut off: " + cutProblem);
                    if (cutStopped) self->keepForNextLaunch(message);
                    else self->completeCutShort(collected, message, webcamFile, micFile, joinNote);
                });
            });
            // Only while the application is being torn down: the files stay for the next launch.
            if (!started) {
                join_.reset();
                keepForNextLaunch(message);
            }
        });
}

void RecorderStore::keepForNextLaunch(const std::string& message) {
    // The journal stays with the files: the next launch finishes the take
    // from it as it finishes one Vantrel did not live to finish.
    journal_.reset();
    addWarning("The recording ended early. Its files are kept in " + outDir_->string() +
               ", and Vantrel finishes it at the next launch.");
    fail(RecordFailure::other(message));
}

void RecorderStore::completeCutShort(RecorderResult result, const std::string& message,
                                     const std::optional<fs::path>& webcamFile, const std::optional<fs::path>& micFile,
                                     const std::string& joinNote) {
    const fs::path dir = *outDir_;
    // The movie is as long as what reached the disk; the events stay as they came.
    const auto movie = TakeFinishing::probeMovie(dir / kScreenMovie);
    if (!movie) {
        // Every file stays, the journal too: a later launch tries again.
        addWarning("The recording ended early and its movie can't be read. Its files are kept in " + dir.string() +
                   ".");
        fail(RecordFailure::other(message));
        return;
    }
    if (!(movie->duration >= minimumDuration)) {
        endJournal();
        addWarning("The recording ended early, too soon to keep.");
        fail(RecordFailure::other(message));
        return;
    }
    result.duration = movie->duration;
    const VantrelMeta meta = takeMetadata(result, movie, webcamFile, micFile);
    std::string error;
    if (!meta.save(dir, &error)) {
        addWarning("The recording ended early, and its metadata couldn't be written: " + error +
                   ". The recorded files are kept in " + dir.string() + ".");
        fail(RecordFailure::other(message));
        return;
    }
    // Parts that could not be joined stay beside the movie, and the journal
    // with them: the next launch tries again, as it does for side files that
    // could not be finished.
    if (joinNote.empty()) concludeJournal(meta);
    else journal_.reset();
    std::string warning = keptText(meta);
    if (!joinNote.empty()) warning += " " + joinNote + ".";
    if (!unfinished_.empty()) warning += " " + unfinishedText();
    addWarning(warning);
    fail(RecordFailure::other(message));
}

void RecorderStore::journalWebcam() {
    // Known once the camera wrote its first frame; kept for a take finished
    // from its journal.
    if (!journal_ || webcamJournaled_ || !cameraRecorder_) return;
    const auto first = cameraRecorder_->firstHostTime(), started = cameraRecorder_->startedAt();
    if (!first && !started) return;
    journal_->noteWebcam(first, started, startedHost_);
    webcamJournaled_ = true;
}

void RecorderStore::endJournal() {
    if (journal_) journal_->remove();
    journal_.reset();
}

void RecorderStore::concludeJournal(const VantrelMeta& meta) {
    // A side file the document names by its recording name is finished by
    // the next launch, which finds the take by its journal.
    if (SideFileFinishing::unfinished(meta)) journal_.reset();
    else endJournal();
}

void RecorderStore::noteUnfinished(const std::string& what, const std::string& why) {
    // The webcam first, however the two recorders' news came in.
    unfinished_.insert(what == "webcam" ? unfinished_.begin() : unfinished_.end(),
                       "The " + what + " couldn't be finished (" + why +
                           ") — it is kept as recorded, and Vantrel tries again at the next launch.");
}

std::string RecorderStore::unfinishedText() const {
    std::string text;
    for (const std::string& line : unfinished_) text += (text.empty() ? "" : " ") + line;
    return text;
}

// ---- Discarding, failing, quitting ----

void RecorderStore::discard(bool thenRestart) {
    if (!phase_.is(Kind::recording) && !phase_.is(Kind::finishing)) return;
    const std::optional<fs::path> dir = outDir_;
    ticker_.reset();
    ++generation_;  // no event, timer or finish of this take reaches the store any more
    // A join of the parts may still write into the folder: it is stopped, and
    // the folder goes (and the next take starts) once it has ended. Only this
    // take's own: a join of an earlier take, thrown away before, takes its
    // own folder with it and no other.
    bool afterJoin = false;
    if (join_ && dir && join_->folder == *dir) {
        std::lock_guard lock(join_->mutex);
        if (!join_->ended) {
            join_->discarded = true;
            join_->restart = thenRestart;
            afterJoin = true;
        }
    }
    stopJoin();
    endJournal();  // a crash before the folder goes must not bring the take back
    if (recorder_) {
        recorder_->onEvent = nullptr;
        recorder_->terminate();
        dropRecorder();
    }
    std::shared_ptr<CameraTakeRecorder> camera = std::move(cameraRecorder_);
    cameraRecorder_.reset();
    if (micRecorder_) micRecorder_->stop([](const auto&) {});
    micRecorder_.reset();
    testStop_.reset();
    setIsPaused(false);
    setPhase(Phase::idle());

    if (afterJoin) {
        if (camera) camera->stop([camera](const auto&) {});
        return;
    }
    QPointer<RecorderStore> self(this);
    auto removeThenRestart = [self, dir, thenRestart] {
        if (dir) {
            std::error_code ec;
            fs::remove_all(*dir, ec);
        }
        if (thenRestart && self) self->start(false);
    };
    if (camera) {
        // The recorder reports the end of its file only while it lives: the
        // completion keeps it until then.
        camera->stop([camera, removeThenRestart](const auto&) { removeThenRestart(); });
    } else {
        removeThenRestart();
    }
}

void RecorderStore::fail(RecordFailure failure) {
    dropRecorder();
    stopSideRecorders();
    testStop_.reset();
    setPhase(Phase::failed(std::move(failure)));
}

void RecorderStore::finishBeforeQuit(double maxWait) {
    if (phase_.is(Kind::countingDown)) {
        cancelCountdown();
        return;
    }
    if (phase_.is(Kind::idle) || phase_.is(Kind::failed)) return;
    if (recorder_) recorder_->stop();
    // Parts being joined are left for the next launch.
    stopJoin();
    // A blocking wait on a real child process at quit: bounded by the wall
    // clock, whatever scheduler the store runs on.
    QDeadlineTimer deadline(qint64(maxWait * 1000));
    QEventLoop loop;
    QMetaObject::Connection c = connect(this, &RecorderStore::phaseChanged, &loop, [this, &loop] {
        if (phase_.is(Kind::idle) || phase_.is(Kind::failed)) loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(int(std::max<qint64>(0, deadline.remainingTime())));
    if (!phase_.is(Kind::idle) && !phase_.is(Kind::failed)) loop.exec();
    disconnect(c);
}

void RecorderStore::stopSideRecorders() {
    if (cameraRecorder_) cameraRecorder_->stop([](const auto&) {});
    if (micRecorder_) micRecorder_->stop([](const auto&) {});
    cameraRecorder_.reset();
    micRecorder_.reset();
}

void RecorderStore::dropRecorder() {
    // Deleted once control is back in the event loop: the recorder may be the
    // one calling into the store right now.
    if (recorder_) recorder_.release()->deleteLater();
}

// ---- Observable values ----

void RecorderStore::setPhase(Phase p) {
    if (p == phase_) return;
    phase_ = std::move(p);
    emit phaseChanged();
    if (onPhaseChange) onPhaseChange(phase_);
}

void RecorderStore::setElapsed(double v) {
    if (v == elapsed_) return;
    elapsed_ = v;
    emit elapsedChanged();
}

void RecorderStore::setIsPaused(bool v) {
    if (v == isPaused_) return;
    isPaused_ = v;
    emit isPausedChanged();
}

void RecorderStore::setClickCount(int v) {
    if (v == clickCount_) return;
    clickCount_ = v;
    emit clickCountChanged();
}

void RecorderStore::setZoomMarks(int v) {
    if (v == zoomMarks_) return;
    zoomMarks_ = v;
    emit zoomMarksChanged();
}

void RecorderStore::setIsTest(bool v) {
    if (v == isTest_) return;
    isTest_ = v;
    emit isTestChanged();
}

std::optional<std::string> RecorderStore::warning() const {
    if (warnings_.empty()) return std::nullopt;
    std::string text;
    for (const Warning& w : warnings_) text += (text.empty() ? "" : " ") + w.full();
    return text;
}

void RecorderStore::addWarning(Warning w) {
    if (std::find(warnings_.begin(), warnings_.end(), w) != warnings_.end()) return;
    warnings_.push_back(std::move(w));
    emit warningChanged();
}

void RecorderStore::noteSoundServerLoss(const CaptureMessages::SoundServerLoss& loss) {
    // One cause, one sentence: a second report of the missing server adds
    // what else the take lacks to the first one's sentence, in its place.
    std::optional<Warning> told;
    if (soundServerLoss_) {
        told = CaptureMessages::note(*soundServerLoss_);
        soundServerLoss_->microphone = soundServerLoss_->microphone || loss.microphone;
        soundServerLoss_->systemAudio = soundServerLoss_->systemAudio || loss.systemAudio;
    } else {
        soundServerLoss_ = loss;
    }
    Warning note = CaptureMessages::note(*soundServerLoss_);
    const auto at = told ? std::find(warnings_.begin(), warnings_.end(), *told) : warnings_.end();
    if (at == warnings_.end()) {
        addWarning(std::move(note));
    } else if (*at != note) {
        *at = std::move(note);
        emit warningChanged();
    }
}

void RecorderStore::clearWarnings() {
    soundServerLoss_.reset();
    if (warnings_.empty()) return;
    warnings_.clear();
    emit warningChanged();
}

}  // namespace vantrel
