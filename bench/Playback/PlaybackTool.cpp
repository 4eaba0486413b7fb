// The driver of the playback benchmark (bench/scripts/playback.sh): plays a
// recording through the editor's player in real time, as the live preview
// would, and composes each new frame with the default look at 1920x1080.
// Prints frames shown per second, frames dropped, the time spent composing,
// and the A/V drift: how far the frame on screen lags behind the frame the
// sound's clock asks for. Last line: playback_drift_ms=<max>.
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

using namespace vantrel;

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
    int64_t shown = 0, dropped = 0, lastIndex = -1;
    double maxDrift = 0, composeTotal = 0, composeMax = 0;
    QElapsedTimer wall;
    double lastFileTime = -1;
    double onScreenUntil = -1;  // output time until which the picture on screen holds

    QTimer display;
    display.setTimerType(Qt::PreciseTimer);
    QObject::connect(&display, &QTimer::timeout, [&] {
        const auto frames = player.newestFrames();
        const double o = frames.outputTime;
        if (o >= length) {
            app.quit();
            return;
        }
        // How far the picture on screen lags behind the sound: zero while it
        // is the frame whose time the clock has reached.
        if (onScreenUntil >= 0) maxDrift = std::max(maxDrift, o - onScreenUntil);
        if (!frames.screen || frames.screen->fileTime == lastFileTime) return;
        const auto& f = *frames.screen;
        const int64_t index = std::llround(f.fileTime * fps);
        if (lastIndex >= 0 && index > lastIndex + 1) dropped += index - lastIndex - 1;
        lastIndex = index;
        lastFileTime = f.fileTime;
        QElapsedTimer t;
        t.start();
        const QImage& picture = f.picture->image(buffer);
        renderer.render(picture, nullptr, f.fileTime, dims);
        const double ms = t.nsecsElapsed() / 1e6;
        composeTotal += ms;
        composeMax = std::max(composeMax, ms);
        onScreenUntil = f.outEnd;
        ++shown;
    });
    player.play(0, edit);
    wall.start();
    display.start(4);  // polled faster than the frames come, as a display link would
    app.exec();
    const double elapsed = wall.nsecsElapsed() / 1e9;
    const double clock = player.outputTime();
    player.pause();

    std::printf("played %.1f s of a %.0f fps recording in %.1f s of wall time\n", clock, fps, elapsed);
    std::printf("frames shown per second: %.1f\n", shown / std::max(clock, 1e-9));
    std::printf("frames dropped: %lld\n", (long long)dropped);
    std::printf("composition at %dx%d: mean %.2f ms, max %.2f ms\n", int(dims.canvasW), int(dims.canvasH),
                composeTotal / std::max<int64_t>(shown, 1), composeMax);
    std::printf("sound clock against the wall clock: %.1f ms\n", (clock - elapsed) * 1000);
    std::printf("playback_drift_ms=%.1f\n", std::max(0.0, maxDrift) * 1000);
    return 0;
}
