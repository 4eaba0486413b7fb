// The driver of the play-start benchmark (bench/scripts/playback-start.sh):
// opens a recording in an editor store with the real player and the live
// preview, as the editor window does, and presses Play at random paused
// positions, each reached by a scrub (a few quick seeks that end there) whose
// paused frame is on screen before Play. A play has started once the sound
// clock runs: the playhead moves and the run's first picture is up (the sound
// waits for it). For every play it notes how long Play itself held the main
// thread, when the clock started, and whether the screen's decoder sought
// again for it. Every tenth Play comes after a pause long enough for the
// sound stream to have stopped. Last line: play_start_ms=<95th percentile>.
#include "Editor/Store/EditorStore.h"
#include "Editor/Playback/MoviePlayer.h"
#include "Editor/Services/PlaybackServices.h"
#include "Editor/Playback/PreviewMixer.h"
#include "Editor/Preview/PreviewView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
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

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: playback_start_tool RECORDING_FOLDER PLAYS [SEED]\n");
        return 2;
    }
    auto session = Session::load(argv[1]);
    if (!session) {
        std::fprintf(stderr, "not a recording: %s\n", argv[1]);
        return 1;
    }
    const int plays = std::max(1, std::atoi(argv[2]));
    const unsigned seed = argc > 3 ? unsigned(std::atoi(argv[3])) : 46u;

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

    std::vector<double> starts, held;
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
        // every tenth time long enough for the sound stream to have stopped.
        player->waitUntilReady(0, 10);
        runFor(i % 10 == 9 ? int(PreviewMixer::kIdleStop * 1000) + 500 : 250);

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
        std::printf("play %2d at %7.2f s: Play held the main thread %6.1f ms, clock running after %6.1f ms%s\n", i + 1,
                    target, playMs, startMs, again ? ", the decoder sought again" : "");
        std::fflush(stdout);
        starts.push_back(startMs);
        held.push_back(playMs);
        runFor(400);
        store.pause();
        runFor(100);
    }
    std::printf("Play held the main thread: median %.1f ms, max %.1f ms\n", quantile(held, 0.5),
                *std::max_element(held.begin(), held.end()));
    std::printf("clock running after Play: median %.1f ms, 95%% %.1f ms, max %.1f ms\n", quantile(starts, 0.5),
                quantile(starts, 0.95), *std::max_element(starts.begin(), starts.end()));
    std::printf("plays whose decoder sought again: %d of %d\n", sought, plays);
    std::printf("play_start_ms=%.1f\n", quantile(starts, 0.95));
    return 0;
}
