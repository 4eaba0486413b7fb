// The driver of the playback benchmark (bench/scripts/playback.sh): plays a
// recording through the editor's player in real time, as the live preview
// would, and composes each new frame with the default look at 1920x1080.
// Prints frames shown per second, frames dropped (those the player let go
// unshown), the time spent composing, and the A/V drift: how far the sound's
// clock lies outside the time of the frame on screen, with what went on at
// the ten largest. Last line: playback_drift_ms=<max>.
#include "EditorEngine/FrameRenderer.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/RealtimePriority.h"
#include "Platform/Core/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// The kernel's account of one thread: time run and time spent waiting for a
// processor while ready to run (shared machines make the second one large).
// Opened once on the thread it describes and read again at every display tick.
class SchedStat {
public:
    SchedStat() : fd_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
    ~SchedStat() {
        if (fd_ >= 0) ::close(fd_);
    }
    struct Reading {
        uint64_t runNs = 0, waitNs = 0;
    };
    Reading read() const {
        char text[128];
        const ssize_t n = fd_ >= 0 ? ::pread(fd_, text, sizeof text - 1, 0) : -1;
        if (n <= 0) return {};
        text[n] = 0;
        unsigned long long run = 0, wait = 0;
        if (std::sscanf(text, "%llu %llu", &run, &wait) != 2) return {};
        return {run, wait};
    }

private:
    int fd_;
};

// What went on while one frame was on screen, kept so the largest drifts can
// be explained: the display ticks that ran late (and how long the display
// thread waited for a processor meanwhile), the frame hand-over, clock jumps,
// composition, and whether the decoder kept up.
struct FrameStory {
    double drift = 0;          // the worst while it was up (the benchmark's drift)
    double worstAt = 0;        // the sound clock then
    double lateWhenTaken = 0;  // how far the clock had already passed its end when it was taken (ms)
    double longestGapMs = 0;   // between two display ticks while it was up
    double cpuWaitMs = 0;      // in that gap, the display thread ready to run but without a processor
    double ranMs = 0;          // and running (its own work, or a processor the machine held back)
    double takeMs = 0;         // the longest hand-over from the player (clock and decoder locks)
    double clockJumpMs = 0;    // the largest step of the clock beyond the wall clock's between two ticks
    double composeMs = 0;      // composing the frame that replaced it (it stayed up meanwhile)
    size_t fewestQueued = TrackDecoder::kQueueFrames;  // decoded frames waiting, at its ticks
    bool nextMissing = false;                          // a tick found the clock past its end and no later frame decoded
};

// The one thing that accounts for most of a drift.
std::string causeOf(const FrameStory& f) {
    if (f.lateWhenTaken >= 0.5 * f.drift * 1000 && f.lateWhenTaken > 0.5)
        return "decoded after its time: the decoder had fallen behind the clock";
    if (f.nextMissing) return "the next frame was not decoded yet";
    char gap[160];
    std::snprintf(gap, sizeof gap,
                  "a display tick %.1f ms after the one before (%.1f ms of it waiting for a processor)", f.longestGapMs,
                  f.cpuWaitMs);
    struct Part {
        double ms;
        std::string what;
    };
    const std::vector<Part> parts = {{f.longestGapMs - 4, gap},
                                     {f.composeMs, "composing the frame that followed"},
                                     {f.takeMs, "taking the frame from the player"},
                                     {f.clockJumpMs, "the sound clock jumped ahead"}};
    const auto worst = std::max_element(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
    return worst->ms > 0.5 ? worst->what : "its end fell between two display ticks";
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: playback_tool RECORDING_FOLDER SECONDS\n");
        return 2;
    }
    auto session = Session::load(argv[1]);
    if (!session) {
        std::fprintf(stderr, "not a recording: %s\n", argv[1]);
        return 1;
    }
    const double seconds = std::atof(argv[2]);
    Scheduler& scheduler = Scheduler::system();
    auto output = AudioOutput::open(scheduler);
    std::printf("sound: %s\n", output->audible() ? "sound server" : "silent stand-in (no sound server)");
    auto mixer = std::make_shared<PreviewMixer>(scheduler, std::move(output));
    MoviePlayer player(*session, mixer, 2);
    if (!player.screen()) {
        std::fprintf(stderr, "the recording has no readable video\n");
        return 1;
    }
    const double fps = player.screen()->info().fps > 0 ? player.screen()->info().fps : 60;

    EditorSettings settings;  // the default look
    FrameRenderer renderer(session->meta, settings);
    const CanvasDims dims = renderer.dims(1920);
    const auto edit = OutputClock::make({{0, session->meta.duration}}, 1, {});
    const double length = std::min(seconds, edit.outputLength());

    QImage buffer;
    auto compose = [&](const PlayerFrame& f) {
        QElapsedTimer t;
        t.start();
        const QImage& picture = f.picture->image(buffer);
        renderer.render(picture, nullptr, f.fileTime, dims);
        return t.nsecsElapsed() / 1e6;
    };
    // The paused editor has drawn the first frame before Play is pressed: the
    // renderer's one-time setup is not part of playback.
    if (player.waitUntilReady(0)) {
        if (const auto still = player.newestFrames().screen) compose(*still);
    }

    // The drift is what a viewer sees: how far the sound being heard (the
    // player's clock) lies outside the time of the frame on screen. A frame
    // belongs on screen while the clock is within [outTime, outEnd); it is
    // checked at every display tick and again the moment a new frame is up,
    // after it was composed (the old frame stayed on screen meanwhile).
    std::optional<PlayerFrame> onScreen;
    auto driftAt = [&](double o) {
        if (!onScreen) return 0.0;
        if (o < onScreen->outTime) return onScreen->outTime - o;
        return std::max(0.0, o - onScreen->outEnd);
    };
    std::vector<FrameStory> drifts;  // one per frame shown
    FrameStory story;                // of the frame on screen
    auto note = [&](double drift, double o) {
        if (drift > story.drift) story.drift = drift, story.worstAt = o;
    };
    double maxDrift = 0, composeTotal = 0, composeMax = 0, longestTick = 0;
    int64_t shown = 0;
    QElapsedTimer wall, sinceTick;
    // PLAYBACK_TRACE=FILE writes one line per display tick: wall ms, clock,
    // frames queued, the output and file time of the newest frame, the
    // composition's ms when it was new, the gap since the tick before, and the
    // display thread's wait for a processor and its running time in it (ms).
    std::FILE* trace = std::getenv("PLAYBACK_TRACE") ? std::fopen(std::getenv("PLAYBACK_TRACE"), "w") : nullptr;
    const SchedStat displayThread;
    SchedStat::Reading lastTick;
    double lastWallMs = 0, lastClock = 0;

    QTimer display;
    display.setTimerType(Qt::PreciseTimer);
    QObject::connect(&display, &QTimer::timeout, [&] {
        const double gap = sinceTick.nsecsElapsed() / 1e6;
        longestTick = std::max(longestTick, gap);
        sinceTick.start();
        const SchedStat::Reading now = displayThread.read();
        const double wallMs = wall.nsecsElapsed() / 1e6;
        QElapsedTimer take;
        take.start();
        const auto frames = player.newestFrames();
        const double takeMs = take.nsecsElapsed() / 1e6;
        const double o = frames.outputTime;
        if (o >= length) {
            app.quit();
            return;
        }
        const size_t queued = player.screen()->queuedFrames();
        const double cpuWaitMs = (now.waitNs - lastTick.waitNs) / 1e6;
        const double ranMs = (now.runNs - lastTick.runNs) / 1e6;
        if (gap > story.longestGapMs) {
            story.longestGapMs = gap;
            story.cpuWaitMs = cpuWaitMs;
            story.ranMs = ranMs;
        }
        story.takeMs = std::max(story.takeMs, takeMs);
        story.clockJumpMs = std::max(story.clockJumpMs, (o - lastClock) * 1000 - (wallMs - lastWallMs));
        story.fewestQueued = std::min(story.fewestQueued, queued);
        lastTick = now;
        lastClock = o;
        lastWallMs = wallMs;
        const bool fresh =
            frames.screen && frames.screen->picture &&
            (!onScreen || frames.screen->fileTime != onScreen->fileTime || frames.screen->request != onScreen->request);
        if (!fresh && onScreen && o >= onScreen->outEnd) story.nextMissing = true;
        note(driftAt(o), o);
        double ms = 0;
        if (fresh) {
            ms = compose(*frames.screen);
            composeTotal += ms;
            composeMax = std::max(composeMax, ms);
            story.composeMs = ms;
            const double after = player.outputTime();
            note(driftAt(after), after);
            if (onScreen) drifts.push_back(story);
            maxDrift = std::max(maxDrift, story.drift);
            onScreen = frames.screen;
            story = {};
            story.lateWhenTaken = std::max(0.0, o - onScreen->outEnd) * 1000;
            note(driftAt(after), after);
            ++shown;
        }
        if (trace)
            std::fprintf(trace, "%.3f %.4f %zu %.4f %.4f %.3f %.3f %.3f %.3f\n", wallMs, o, queued,
                         frames.screen ? frames.screen->outTime : -1, frames.screen ? frames.screen->fileTime : -1, ms,
                         gap, cpuWaitMs, ranMs);
    });
    const SchedStat::Reading before = displayThread.read();
    player.play(0, edit);
    RealtimePriority::settle();
    const pid_t displayTid = RealtimePriority::currentThread();
    std::printf("display thread: %s\n", !RealtimePriority::isRealtime(displayTid) ? "normal scheduling"
                                        : RealtimePriority::grantedTo(displayTid) == RealtimePriority::Granted::service
                                            ? "realtime priority from the realtime service"
                                            : "realtime priority, set by the process itself");
    wall.start();
    sinceTick.start();
    lastTick = displayThread.read();
    display.start(4);  // polled faster than the frames come, as a display link would
    app.exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double clock = player.outputTime();
    const SchedStat::Reading after = displayThread.read();
    player.pause();
    if (trace) std::fclose(trace);

    std::sort(drifts.begin(), drifts.end(), [](const FrameStory& a, const FrameStory& b) { return a.drift < b.drift; });
    const auto quantile = [&](double q) {
        return drifts.empty() ? 0.0 : drifts[size_t(q * (drifts.size() - 1))].drift;
    };
    const uint64_t dropped = player.screen()->skippedFrames();
    std::printf("played %.1f s of a %.0f fps recording in %.1f s of wall time\n", clock, fps, elapsed);
    std::printf("frames shown per second: %.1f\n", shown / std::max(clock, 1e-9));
    std::printf("frames dropped: %llu\n", (unsigned long long)dropped);
    std::printf("composition at %dx%d: mean %.2f ms, max %.2f ms\n", int(dims.canvasW), int(dims.canvasH),
                composeTotal / std::max<int64_t>(shown, 1), composeMax);
    std::printf("A/V drift of the frames shown: median %.1f ms, 99%% %.1f ms, 99.9%% %.1f ms, max %.1f ms\n",
                quantile(0.5) * 1000, quantile(0.99) * 1000, quantile(0.999) * 1000, maxDrift * 1000);
    std::printf("display thread: longest gap between ticks %.1f ms; waited %.1f s for a processor, ran %.1f s\n",
                longestTick, (after.waitNs - before.waitNs) / 1e9, (after.runNs - before.runNs) / 1e9);
    std::printf("sound clock against the wall clock: %.1f ms\n", (clock - elapsed) * 1000);
    std::printf("the ten largest drifts, with what went on while each frame was up:\n");
    for (size_t i = 0; i < std::min<size_t>(10, drifts.size()); ++i) {
        const FrameStory& f = drifts[drifts.size() - 1 - i];
        std::printf("  %6.1f ms at %7.2f s: %s\n", f.drift * 1000, f.worstAt, causeOf(f).c_str());
        std::printf(
            "      longest tick gap %.1f ms (%.1f ms waiting for a processor, %.1f ms running), "
            "late when taken %.1f ms, hand-over %.2f ms, clock jump %.1f ms, next composed in %.1f ms, "
            "fewest queued %zu\n",
            f.longestGapMs, f.cpuWaitMs, f.ranMs, f.lateWhenTaken, f.takeMs, std::max(0.0, f.clockJumpMs), f.composeMs,
            f.fewestQueued);
    }
    std::printf("playback_drift_ms=%.1f\n", std::max(0.0, maxDrift) * 1000);
    return 0;
}
