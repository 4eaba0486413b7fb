// The driver of the playback benchmark (bench/scripts/playback.sh): plays a
// recording through the editor's player in real time, as the live preview
// would, and composes each new frame with the default look at 1920x1080.
// Prints frames shown per second, frames dropped (those the player let go
// unshown), the time spent composing, and the A/V drift: how far the sound's
// clock lies outside the time of the frame on screen. Last line:
// playback_drift_ms=<max>.
#include "EditorEngine/FrameRenderer.h"
#include "Editor/MoviePlayer.h"
#include "Editor/PreviewMixer.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/Scheduler.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace vantrel;

namespace {

// The kernel's account of this thread: time run and time spent waiting for a
// processor while ready to run (shared machines make the second one large).
struct SchedStat {
    uint64_t runNs = 0, waitNs = 0;
    static SchedStat ofThisThread() {
        SchedStat s;
        if (std::FILE* f = std::fopen("/proc/thread-self/schedstat", "r")) {
            unsigned long long run = 0, wait = 0;
            if (std::fscanf(f, "%llu %llu", &run, &wait) == 2) s = {run, wait};
            std::fclose(f);
        }
        return s;
    }
};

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
    std::vector<double> drifts;  // one per frame shown: the worst while it was up
    double frameDrift = 0, maxDrift = 0, composeTotal = 0, composeMax = 0, longestTick = 0;
    int64_t shown = 0;
    QElapsedTimer wall, sinceTick;
    // PLAYBACK_TRACE=FILE writes one line per display tick: wall ms, clock,
    // frames queued, the output and file time of the newest frame, and the
    // composition's ms when it was new.
    std::FILE* trace = std::getenv("PLAYBACK_TRACE") ? std::fopen(std::getenv("PLAYBACK_TRACE"), "w") : nullptr;

    QTimer display;
    display.setTimerType(Qt::PreciseTimer);
    QObject::connect(&display, &QTimer::timeout, [&] {
        longestTick = std::max(longestTick, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
        const auto frames = player.newestFrames();
        const double o = frames.outputTime;
        if (o >= length) {
            app.quit();
            return;
        }
        frameDrift = std::max(frameDrift, driftAt(o));
        const bool fresh =
            frames.screen && frames.screen->picture &&
            (!onScreen || frames.screen->fileTime != onScreen->fileTime || frames.screen->request != onScreen->request);
        double ms = 0;
        if (fresh) {
            ms = compose(*frames.screen);
            composeTotal += ms;
            composeMax = std::max(composeMax, ms);
            frameDrift = std::max(frameDrift, driftAt(player.outputTime()));
            if (onScreen) drifts.push_back(frameDrift);
            maxDrift = std::max(maxDrift, frameDrift);
            onScreen = frames.screen;
            frameDrift = driftAt(player.outputTime());
            ++shown;
        }
        if (trace)
            std::fprintf(trace, "%.3f %.4f %zu %.4f %.4f %.3f\n", wall.nsecsElapsed() / 1e6, o,
                         player.screen()->queuedFrames(), frames.screen ? frames.screen->outTime : -1,
                         frames.screen ? frames.screen->fileTime : -1, ms);
    });
    const SchedStat before = SchedStat::ofThisThread();
    player.play(0, edit);
    wall.start();
    sinceTick.start();
    display.start(4);  // polled faster than the frames come, as a display link would
    app.exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double clock = player.outputTime();
    const SchedStat after = SchedStat::ofThisThread();
    player.pause();
    if (trace) std::fclose(trace);

    std::sort(drifts.begin(), drifts.end());
    const auto quantile = [&](double q) { return drifts.empty() ? 0.0 : drifts[size_t(q * (drifts.size() - 1))]; };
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
    std::printf("playback_drift_ms=%.1f\n", std::max(0.0, maxDrift) * 1000);
    return 0;
}
