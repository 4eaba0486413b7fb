// A real take through the recording store and the capture program named by
// VANTREL_RECORDER: a zoom mark, a pause and a resume, processor and memory
// samples of the capture program, then the saved take checked on disk and
// opened in the editor.
#include "Snapshot/RecordingCheck.h"

#include "Editor/Store/EditorStore.h"
#include "Home/NewRecordingCard.h"
#include "Platform/Core/DesktopSession.h"
#include "Platform/Media/FrameGrabber.h"
#include "Platform/Media/MovieFacts.h"
#include "Recording/RecorderStore.h"
#include "Snapshot/Perf.h"
#include "Snapshot/SnapshotCapture.h"
#include "Snapshot/SnapshotHarness.h"
#include "Snapshot/SnapshotServices.h"
#include "Snapshot/SnapshotSteps.h"
#include "Snapshot/SnapshotText.h"
#include "Snapshot/SnapshotViews.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <unistd.h>

namespace vantrel::SnapshotHarness {

namespace fs = std::filesystem;
using Kind = RecorderStore::Phase::Kind;
using SnapshotText::format;
using SnapshotText::number;

namespace {

// Compared word for word with the store's failure message to tell a machine without a display from
// a broken capture; if the store's wording changes, the skip turns into a failure.
constexpr const char* kNoDisplay = "No display to record.";
// The capture program's status when the screen may not be recorded here.
constexpr int kScreenPermissionStatus = 3;

// One entry of the phase history that runRecording logs; the countdown number and the failure's
// text are kept so that the history explains itself.
std::string phaseText(const RecorderStore::Phase& p) {
    switch (p.kind) {
        case Kind::countingDown: return "countingDown(" + std::to_string(p.count) + ")";
        case Kind::failed: return "failed(" + NewRecordingCard::failureText(p.failure).toStdString() + ")";
        case Kind::idle: return "idle";
        case Kind::waitingForStart: return "waitingForStart";
        case Kind::recording: return "recording";
        case Kind::finishing: return "finishing";
    }
    return "?";
}

// A failure is given by its text alone; any other phase by its name, which tells where a take got
// stuck.
std::string reasonOf(const RecorderStore::Phase& p) {
    if (p.is(Kind::failed)) return NewRecordingCard::failureText(p.failure).toStdString();
    return phaseText(p);
}

double seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A process of ours (its parent is this process) that has not ended; a pid
// the system gave to someone else since is never touched.
bool ourChildRuns(long long pid) {
    // Also covers the 0 that stands for a pid not yet known.
    if (pid < 1) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may itself contain spaces or a closing one, so
    // parsing starts after the last. From "42 (a) b) S 7" this reads state S and parent 7. A
    // process that is gone has no stat file, leaving the text empty and the answer false.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    long long parent = 0;
    rest >> state >> parent;
    // A zombie (Z) or dead (X) process has already ended, even if its exit status was not
    // collected yet.
    return state != 'Z' && state != 'X' && parent == ::getpid();
}

// A capture program asked to stop without waiting, or one that never
// finished, must not outlive the step: it is asked to end, then killed.
void endLeftOver(long long pid, double grace) {
    if (!ourChildRuns(pid)) return;
    ::kill(pid_t(pid), SIGTERM);
    if (waitUntil([&] { return !ourChildRuns(pid); }, grace)) return;
    // Checked again right before the kill, because the process may have ended since the wait gave
    // up.
    if (ourChildRuns(pid)) ::kill(pid_t(pid), SIGKILL);
    waitUntil([&] { return !ourChildRuns(pid); }, 2);
}

std::vector<std::string> partFiles(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep a missing or unreadable folder from throwing; the loop just ends
    // with the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(".part") != std::string::npos)
            names.push_back(it->path().filename().string());
    // Directory order is unspecified; sorting keeps the failure message the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool pictureReachesEnd(const fs::path& video, double fileLength) {
    // Asks 0.3 s before the end, on the 1/600 s grid, and at 0 for files shorter than that.
    const double nearEnd = std::round(std::max(fileLength - 0.3, 0.0) * 600) / 600;
    std::optional<VideoFrame> last;
    if (auto grabber = FrameGrabber::open(video.string())) last = grabber.value()->frameAt(nearEnd);
    // The frame found must itself last to within 0.5 s of the file's end. In a 10 s file, a frame
    // at 9.6 lasting 0.1 ends at 9.7 and passes; if the picture stopped at 6.0, the lookup may
    // still return that old frame, but 6.1 is below 9.5.
    return last && !last->image.isNull() && last->time + std::max(last->duration, 0.0) >= fileLength - 0.5;
}

void runRecording() { runRecording(RecordingLimits{}); }

// Drives one take on the shared store from start to editor, with every wait bounded. The store's
// callbacks fill the locals below, and the rest of the function polls those and the store's phase.
// Whatever the outcome, control comes down to the cleanup at the end, so don't return early once
// the options have been changed.
void runRecording(const RecordingLimits& limits) {
    const char* program = std::getenv("VANTREL_RECORDER");
    std::error_code ec;
    if (!program || !*program || !fs::is_regular_file(program, ec) || ::access(program, X_OK) != 0) {
        log("recording: skipped (set VANTREL_RECORDER to the recorder binary)");
        return;
    }

    RecorderStore& store = RecorderStore::shared();
    // These are the options the rest of the program uses; they are put back as the last act of the
    // step.
    const RecordingOptions saved = store.options();
    store.setCountdown(false);
    store.setMic(false);
    store.setSystemAudio(false);
    store.setFps(60);
    store.setCamera(false);

    std::vector<std::string> phases;
    std::optional<Session> session;
    // A QPointer turns null when the store deletes the process object, so looking at it later is
    // no dangling access. The pid is kept apart as a number because it is needed after that.
    QPointer<RecorderProcess> process;
    std::optional<int> exitCode;
    long long pid = 0;
    // Captures locals by reference, so it has to be removed from the store before this function
    // returns.
    store.onPhaseChange = [&](const RecorderStore::Phase& p) {
        phases.push_back(phaseText(p));
        if (p.is(Kind::waitingForStart)) process = store.recorder();
        // The store lets go of a failed capture program here; its status is read first.
        if (p.is(Kind::failed) && process) exitCode = process->exitCode();
    };
    store.onFinished = [&](const Session& s) { session = s; };
    // Keeps the last real pid: once the process object is gone, or has no pid, the earlier value
    // stays.
    auto notePid = [&] {
        if (process && process->processId() > 0) pid = process->processId();
    };
    // Without a recorder the pid is 0 and Perf::ps returns nothing, so missed readings are left
    // out rather than averaged in as zeros.
    auto sample = [&](std::vector<double>& cpu, std::vector<double>& rss) {
        const long long id = store.recorder() ? store.recorder()->processId() : 0;
        if (const auto usage = Perf::ps(id)) {
            cpu.push_back(usage->cpu);
            rss.push_back(usage->rssMB);
        }
    };
    auto stopTake = [&] {
        if (store.phase().is(Kind::countingDown)) store.cancelCountdown();
        else if (store.recorder()) store.recorder()->stop();
    };

    store.start(false);
    notePid();
    waitUntil(
        [&] {
            // The pid is noted on each poll, so that a capture program that dies while starting
            // can still be found at cleanup.
            notePid();
            return store.phase().is(Kind::recording) || store.phase().is(Kind::failed);
        },
        limits.startWait);

    if (!store.phase().is(Kind::recording)) {
        const RecorderStore::Phase& p = store.phase();
        const std::string text =
            "capture didn't start here (" + reasonOf(p) + "); phases " + SnapshotText::quotedList(phases);
        // Only a machine that cannot record at all is skipped (a Wayland
        // session among them: the store refuses it with the session's reason);
        // a capture program that crashes, talks nonsense or never starts is a
        // failure.
        const std::string wayland = DesktopSession::current().waylandText().toStdString();
        // The test for an empty text matters: without it, a failure with no message would match a
        // session that gives no reason and pass as a skip.
        const bool refused = p.failure.kind == RecorderStore::RecordFailure::Kind::other &&
                             (p.failure.message == kNoDisplay || (!wayland.empty() && p.failure.message == wayland));
        // An exit code that was never read is an empty optional, which doesn't equal the status,
        // so it cannot cause a skip.
        const bool cannotRecordHere = p.is(Kind::failed) && (exitCode == kScreenPermissionStatus || refused);
        if (cannotRecordHere) log("recording: SKIP — " + text);
        else fail("recording: " + text);
        // A take still counting down or waiting when the limit ran out is asked to stop; a failed
        // or idle store has nothing left to stop.
        if (!p.is(Kind::failed) && !p.is(Kind::idle)) stopTake();
    } else {
        std::vector<double> cpu, rss;
        const double appBefore = residentMB();
        // Six samples half a second apart, then the zoom mark, then six more: about six seconds of
        // take, with the mark in the middle.
        for (int i = 0; i < 6; ++i) {
            hold(0.5);
            sample(cpu, rss);
        }
        if (store.recorder()) store.recorder()->markZoom();
        for (int i = 0; i < 6; ++i) {
            hold(0.5);
            sample(cpu, rss);
        }
        store.togglePause();
        if (!waitUntil([&] { return store.isPaused(); }, 3)) fail("pause never took effect");
        // Read only once the pause has taken effect, so the time the store needed to react isn't
        // counted as drift.
        const double clockAtPause = store.elapsed();
        hold(2);
        if (store.elapsed() - clockAtPause > 0.5)
            fail("toolbar clock ran while paused (" + number(clockAtPause) + " → " + number(store.elapsed()) + ")");
        store.togglePause();
        const double asked = seconds();
        const bool resumed = waitUntil([&] { return !store.isPaused(); }, 8);
        log(format("pause: resumed %.2fs after asking; warning: %s", seconds() - asked,
                   store.warning() ? store.warning()->c_str() : "none"));
        if (!resumed) fail("resume never took effect");
        hold(2);
        // Read before the stop is asked for, since this is the length the finished file is
        // compared with.
        const double clockAtStop = store.elapsed();
        stopTake();
        // Ends on failure too, so a take that breaks while finishing doesn't use up the whole
        // limit.
        waitUntil([&] { return session.has_value() || store.phase().is(Kind::failed); }, limits.stopWait);
        log("recording: phases " + SnapshotText::quotedList(phases) + ", toolbar clock " + formatElapsed(clockAtStop) +
            ", zoom marks " + std::to_string(store.zoomMarks()));

        if (!session) {
            fail("recording started but never finished (" + reasonOf(store.phase()) + ")");
        } else {
            const VantrelMeta& meta = session->meta;
            const fs::path video = session->directory / meta.video;
            const auto read = readMovieFacts(video);
            const MovieFacts facts = read ? read.value() : MovieFacts{};
            const bool hasVideo = facts.width > 0 && facts.height > 0;
            log(format("recording ok: %.2fs %dx%d, %d cursor samples, %d zoom marks, file %s", meta.duration,
                       meta.width, meta.height, int(meta.cursorPositions.size()), int(meta.zoomTimestamps.size()),
                       meta.video.c_str()));
            if (meta.duration < 2) fail("recorded take is " + number(meta.duration) + "s (want ≥ 2)");
            const long long frames = Perf::videoFrameCount(video);
            // Logged but not judged. 180 frames in 6 s would show as 30 fps.
            const double fps = meta.duration > 0 ? double(frames) / meta.duration : 0;
            const double appAfter = residentMB();
            const auto mean = cpu.empty() ? 0.0 : std::accumulate(cpu.begin(), cpu.end(), 0.0) / double(cpu.size());
            const auto maxOf = [](const std::vector<double>& v) {
                return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
            };
            log(
                format("perf: recorder cpu avg %.0f%% max %.0f%%, rss max %.0f MB; app rss %.0f → %.0f MB; %lld "
                       "frames = %.1f fps effective (60 requested; static screen may legitimately deliver fewer)",
                       mean, maxOf(cpu), maxOf(rss), appBefore, appAfter, frames, fps));
            if (maxOf(rss) > 1500) fail(format("recorder used %.0f MB during a 6s take", maxOf(rss)));
            if (!hasVideo) fail("recorded file has no video track");
            if (meta.zoomTimestamps.size() != 1) fail("zoom mark from the toolbar didn't land in the meta");
            const double fileLength = facts.duration;
            log(format("pause: take %.2fs, file %.2fs, toolbar clock %.2fs, parts left %d", meta.duration, fileLength,
                       clockAtStop, int(partFiles(session->directory).size())));
            // This is what catches a pause that ended up in the file: with the clock at 8.2 s, a
            // file that also holds the two paused seconds lasts about 10.2 s, well beyond the one
            // second allowed.
            if (std::abs(fileLength - clockAtStop) > 1)
                fail("joined file is " + number(fileLength) + "s but the clock said " + number(clockAtStop) + "s");
            if (std::abs(meta.duration - fileLength) > 1)
                fail("meta says " + number(meta.duration) + "s, file is " + number(fileLength) + "s");
            if (!pictureReachesEnd(video, fileLength)) fail("no frame after the pause in the joined file");
            if (const auto left = partFiles(session->directory); !left.empty())
                fail("segment files left behind: " + SnapshotText::quotedList(left));
            // Loading proves that the saved folder can be read back; the editor below is opened
            // with the session the store handed over.
            if (!Session::load(session->directory)) {
                fail("recorded take doesn't reopen from disk");
            } else {
                auto editor = std::make_unique<EditorStore>(*session, editorServices());
                waitUntil([&] { return editor->pathsReady() && !editor->thumbnails().empty(); }, 20);
                // Stays inside short takes: a 2 s take is shown at 1 s, anything from 3 s up at
                // 1.5 s.
                editor->seek(std::min(meta.duration * 0.5, 1.5));
                capture(SnapshotViews::classicEditor(*editor), QSize(1512, 945), "recorded-take-in-editor");
                editor->pause();
            }
        }
    }

    if (store.phase().is(Kind::failed)) store.dismissFailure();
    // Both callbacks refer to locals of this function, and the store outlives it.
    store.onPhaseChange = nullptr;
    store.onFinished = nullptr;
    notePid();
    endLeftOver(pid, limits.endGrace);
    // A capture program that ended mid-take leaves the take finishing while
    // its torn end is cut beside the main thread; it fails after that. The
    // step ends once the store has settled, so that no failure of this take
    // outlives it.
    waitUntil([&] { return store.phase().is(Kind::idle) || store.phase().is(Kind::failed); }, 30);
    // The wait above may have ended with a fresh failure, after the first dismissal.
    if (store.phase().is(Kind::failed)) store.dismissFailure();
    // Restored only after the store has settled or the wait has run out, so the options aren't
    // changed under a take that is still finishing.
    store.setCountdown(saved.countdown);
    store.setMic(saved.mic);
    store.setSystemAudio(saved.systemAudio);
    store.setFps(saved.fps);
    store.setCamera(saved.camera);
}

}  // namespace vantrel::SnapshotHarness
