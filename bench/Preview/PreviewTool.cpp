// The driver of the preview benchmark (bench/scripts/preview.sh): opens a
// recording in an editor store with the real player, shows the live preview
// at 1280x720 and then 1920x1080 and plays the recording with the default
// look, as the editor window does. For each size it prints the frames painted
// per second (the median of one-second counts) and the longest stretch the
// main thread was busy with one event. Last line: preview_720p_fps=<median>.
#include "Editor/Store/EditorStore.h"
#include "Editor/Services/PlaybackServices.h"
#include "Editor/Preview/PreviewView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <sys/resource.h>
#include <vector>

using namespace vantrel;

namespace {

// How often this thread was taken off its processor while it could have run on.
long preemptions() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

// The processor time this thread has used, in milliseconds.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Times every event the main thread handles at the top level: the time it
// took, and of that the processor time the thread used itself (the rest it
// waited for a processor, taken by other threads).
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    double longestMs = 0, longestCpuMs = 0, mostCpuMs = 0;
    int64_t events = 0, interrupted = 0;  // events, and those during which the thread was preempted
    QString longestWhat;                  // the event type and receiver of the longest
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        const auto type = event->type();
        const QString className = QString::fromLatin1(receiver->metaObject()->className());
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        const long preempted = preemptions();
        const bool done = QApplication::notify(receiver, event);
        ++events;
        if (preemptions() != preempted) ++interrupted;
        const double ms = t.nsecsElapsed() / 1e6;
        const double used = threadCpuMs() - cpu;
        if (ms > longestMs) {
            longestMs = ms;
            longestCpuMs = used;
            longestWhat = QStringLiteral("event %1 to %2").arg(int(type)).arg(className);
        }
        mostCpuMs = std::max(mostCpuMs, used);
        --depth_;
        return done;
    }

private:
    int depth_ = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double fps = 0, busyMs = 0, busyCpuMs = 0, mostCpuMs = 0;
    int64_t events = 0, interrupted = 0;
    QString busiest;
};

void report(const char* size, double target, const Figures& f) {
    std::printf("%s: %.1f frames per second (target %.0f), main thread busy at most %.1f ms at a time\n", size, f.fps,
                target, f.busyMs);
    std::printf("  longest: %s, %.1f ms of it working; the most work in one event %.1f ms\n", qPrintable(f.busiest),
                f.busyCpuMs, f.mostCpuMs);
    std::printf("  events preempted: %lld of %lld\n", (long long)f.interrupted, (long long)f.events);
}

Figures measure(TimedApplication& app, EditorStore& store, QSize size, double seconds) {
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen, false);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PreviewView(store, false, &window);
    layout->addWidget(view);
    window.resize(size);
    window.show();

    // The main thread waits for its events as in the application (a loop
    // polling for them would keep it busy and have it preempted).
    auto runFor = [](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // The recording plays over and over.
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        if (store.isPlaying()) return;
        store.seek(0);
        store.play();
    });
    again.start(50);
    store.seek(0);
    store.play();
    // The first second fills the decoders' queues; it is not counted.
    runFor(1000);
    app.longestMs = app.longestCpuMs = app.mostCpuMs = 0;
    app.events = app.interrupted = 0;
    app.longestWhat.clear();

    std::vector<double> perSecond;
    uint64_t painted = view->paints();
    for (int s = 0; s < int(seconds); ++s) {
        QElapsedTimer second;
        second.start();
        runFor(1000);
        const uint64_t now = view->paints();
        perSecond.push_back(double(now - painted) * 1000.0 / second.elapsed());
        painted = now;
    }
    again.stop();
    store.pause();
    return {median(perSecond), app.longestMs,   app.longestCpuMs, app.mostCpuMs,
            app.events,        app.interrupted, app.longestWhat};
}

}  // namespace

int main(int argc, char** argv) {
    TimedApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: preview_tool RECORDING_FOLDER SECONDS_PER_SIZE\n");
        return 2;
    }
    auto session = Session::load(argv[1]);
    if (!session) {
        std::fprintf(stderr, "not a recording: %s\n", argv[1]);
        return 1;
    }
    const double seconds = std::max(2.0, std::atof(argv[2]));
    EditorServices services;
    usePlayback(services);
    EditorStore store(*session, std::move(services));

    const Figures hd = measure(app, store, QSize(1280, 720), seconds);
    report("1280x720", 60, hd);
    const Figures fhd = measure(app, store, QSize(1920, 1080), seconds);
    report("1920x1080", 30, fhd);
    std::printf("preview_1080p_fps=%.1f\n", fhd.fps);
    std::printf("preview_720p_fps=%.1f\n", hd.fps);
    return 0;
}
