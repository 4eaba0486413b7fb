// The driver of the play-start benchmark (bench/scripts/playback-start.sh):
// opens a recording in an editor store with the real player and the live
// preview, as the editor window does, and presses Play at random paused
// positions, each reached by a scrub (a few quick seeks that end there) whose
// paused frame is on screen before Play. A play has started once the
// playback clock runs: the playhead moves and the run's first picture is up
// (the sound waits for it). For every play it notes how long Play itself held
// the main thread, when the clock started, when the run's sound was first
// heard and how far the picture's clock then lay from the sound's, and
// whether the screen's decoder sought again for it. Every tenth Play comes after a pause long enough for the
// sound stream to have stopped and the sound server's sink to have been
// suspended for its idleness (SINK_IDLE_SECONDS, 0 for a server that never
// suspends it); the sink's state is noted before those plays. Last line:
// play_start_ms=<95th percentile>.
#include "Editor/Store/EditorStore.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Services/PlaybackServices.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Editor/Preview/PreviewView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace vantrel;

namespace {

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The states of the sound server's sinks ("SUSPENDED", "IDLE", ...), as its
// command-line client names them.
QString sinkStates() {
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "sinks"});
    if (!pactl.waitForFinished(5000)) return "unknown";
    QStringList states;
    for (const auto& line : QString::fromUtf8(pactl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        states << line.split('\t').value(4).trimmed();
    return states.isEmpty() ? "none" : states.join(", ");
}

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: playback_start_tool RECORDING_FOLDER PLAYS [SEED [SINK_IDLE_SECONDS]]\n");
        return 2;
    }
    auto session = Session::load(argv[1]);
    if (!session) {
        std::fprintf(stderr, "not a recording: %s\n", argv[1]);
        return 1;
    }
    const int plays = std::max(1, std::atoi(argv[2]));
    const unsigned seed = argc > 3 ? unsigned(std::atoi(argv[3])) : 46u;
    const double sinkIdle = argc > 4 ? std::clamp(std::atof(argv[4]), 0.0, 60.0) : 0.0;

    EditorServices services;
    usePlayback(services);
    MoviePlayer* player = nullptr;
    services.makePlayer = [make = services.makePlayer, &player](const Session& s, Scheduler& scheduler) {
        auto made = make(s, scheduler);
        player = dynamic_cast<MoviePlayer*>(made.get());
        return made;
    };
    EditorStore store(*session, std::move(services));
    if (!player || !player->screen()) {
        std::fprintf(stderr, "the recording has no readable video\n");
        return 1;
    }

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PreviewView(store, false, &window));
    window.resize(1280, 720);
    window.show();

    // The thumbnails and the waveform are made once when a recording opens;
    // they are not what Play costs.
    QThreadPool::globalInstance()->waitForDone();
    runFor(500);

    const double duration = store.duration();
    std::printf("recording: %.1f s, %.0f fps\n", duration, player->screen()->info().fps);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> position(1.0, std::max(1.0, duration - 5.0));
    std::uniform_real_distribution<double> jitter(-3.0, 3.0);

    std::vector<double> starts, held, heardAfter, apart;
    int sought = 0;
    for (int i = 0; i < plays; ++i) {
        const double target = position(random);
        // The scrub: the playhead dragged across a few seconds, landing on target.
        for (int k = 4; k >= 1; --k) {
            store.seek(std::clamp(target + jitter(random) * k / 4, 0.0, duration));
            runFor(30);
        }
        store.seek(target);
        // The paused frame is on screen, and a moment passes before Space;
        // every tenth time long enough for the sound stream to have stopped
        // and the server's sink to have been suspended.
        player->waitUntilReady(0, 10);
        const bool idle = i % 10 == 9;
        runFor(idle ? int((PreviewMixer::kIdleStop + sinkIdle) * 1000) + 1000 : 250);
        const QString sinks = idle ? sinkStates() : QString();

        const uint64_t seeksBefore = player->screen()->seeks();
        QElapsedTimer wall;
        wall.start();
        store.play();
        const double playMs = wall.nsecsElapsed() / 1e6;
        const double from = player->outputTime();
        double startMs = -1;
        QEventLoop loop;
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (player->outputTime() > from + 1e-6 && player->newestFrames().screen) {
                startMs = wall.nsecsElapsed() / 1e6;
                loop.quit();
            } else if (wall.elapsed() > 10000) {
                loop.quit();
            }
        });
        poll.start(1);
        loop.exec();
        poll.stop();
        const bool again = player->screen()->seeks() != seeksBefore;
        sought += again ? 1 : 0;
        if (startMs < 0) startMs = 10000;
        // The run goes on a while (after a long pause long enough for a woken
        // sink to play): when its sound was first heard, and how far the
        // picture's clock then lies from the sound's.
        double soundMs = -1;
        QTimer watch;
        watch.setTimerType(Qt::PreciseTimer);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const auto sound = player->soundOutputTime();
            if (soundMs < 0 && sound && *sound > from + 1e-6) soundMs = wall.nsecsElapsed() / 1e6;
        });
        watch.start(1);
        runFor(idle ? 3000 : 400);
        watch.stop();
        const auto sound = player->soundOutputTime();
        const double apartMs = sound ? (player->outputTime() - *sound) * 1000 : 0;
        if (sound) apart.push_back(std::fabs(apartMs));
        QString heard = soundMs < 0 ? QString("sound not heard yet")
                                    : QString("sound heard after %1 ms, the picture %2 ms from it")
                                          .arg(soundMs, 0, 'f', 1)
                                          .arg(apartMs, 0, 'f', 1);
        std::printf("play %2d at %7.2f s: Play held the main thread %6.1f ms, clock running after %6.1f ms, %s%s%s\n",
                    i + 1, target, playMs, startMs, qPrintable(heard), again ? ", the decoder sought again" : "",
                    idle ? qPrintable(", after a long pause (sinks: " + sinks + ")") : "");
        std::fflush(stdout);
        starts.push_back(startMs);
        held.push_back(playMs);
        if (soundMs >= 0) heardAfter.push_back(soundMs);
        store.pause();
        runFor(100);
    }
    std::printf("Play held the main thread: median %.1f ms, max %.1f ms\n", quantile(held, 0.5),
                *std::max_element(held.begin(), held.end()));
    std::printf("clock running after Play: median %.1f ms, 95%% %.1f ms, max %.1f ms\n", quantile(starts, 0.5),
                quantile(starts, 0.95), *std::max_element(starts.begin(), starts.end()));
    if (!heardAfter.empty())
        std::printf("sound heard after Play: median %.1f ms, max %.1f ms (%zu of %d plays)\n",
                    quantile(heardAfter, 0.5), *std::max_element(heardAfter.begin(), heardAfter.end()),
                    heardAfter.size(), plays);
    if (!apart.empty())
        std::printf("the picture's clock from the sound's at the end of a play: median %.1f ms, max %.1f ms\n",
                    quantile(apart, 0.5), *std::max_element(apart.begin(), apart.end()));
    std::printf("plays whose decoder sought again: %d of %d\n", sought, plays);
    std::printf("play_start_ms=%.1f\n", quantile(starts, 0.95));
    return 0;
}
