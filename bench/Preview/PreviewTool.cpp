// The driver of the preview benchmark (bench/scripts/preview.sh): opens a
// recording in an editor store with the real player, shows the live preview
// at 1280x720 and then 1920x1080 and plays the recording with the default
// look, as the editor window does. For each size it prints the frames painted
// per second (the median of one-second counts) and the longest stretch the
// main thread was busy with one event. Last line: preview_720p_fps=<median>.
#include "Editor/EditorStore.h"
#include "Editor/PlaybackServices.h"
#include "Editor/PreviewView.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vantrel;

namespace {

// Times every event the main thread handles at the top level.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;
    double longestMs = 0;
    QString longestWhat;  // the event type and receiver of the longest
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0) return QApplication::notify(receiver, event);
        ++depth_;
        const auto type = event->type();
        const QString className = QString::fromLatin1(receiver->metaObject()->className());
        QElapsedTimer t;
        t.start();
        const bool done = QApplication::notify(receiver, event);
        const double ms = t.nsecsElapsed() / 1e6;
        if (ms > longestMs) {
            longestMs = ms;
            longestWhat = QStringLiteral("event %1 to %2").arg(int(type)).arg(className);
        }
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
    double fps = 0, busyMs = 0;
    QString busiest;
};

Figures measure(TimedApplication& app, EditorStore& store, QSize size, double seconds) {
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen, false);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new PreviewView(store, false, &window);
    layout->addWidget(view);
    window.resize(size);
    window.show();

    store.seek(0);
    store.play();
    // The first second fills the decoders' queues; it is not counted.
    QElapsedTimer wall;
    wall.start();
    while (wall.elapsed() < 1000) app.processEvents(QEventLoop::AllEvents, 5);
    app.longestMs = 0;
    app.longestWhat.clear();

    std::vector<double> perSecond;
    uint64_t painted = view->paints();
    for (int s = 0; s < int(seconds); ++s) {
        QElapsedTimer second;
        second.start();
        while (second.elapsed() < 1000) {
            if (!store.isPlaying()) {
                store.seek(0);
                store.play();
            }
            app.processEvents(QEventLoop::AllEvents, 5);
        }
        const uint64_t now = view->paints();
        perSecond.push_back(double(now - painted) * 1000.0 / second.elapsed());
        painted = now;
    }
    store.pause();
    return {median(perSecond), app.longestMs, app.longestWhat};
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
    std::printf("1280x720: %.1f frames per second (target 60), main thread busy at most %.1f ms at a time\n", hd.fps,
                hd.busyMs);
    std::printf("  longest: %s\n", qPrintable(hd.busiest));
    const Figures fhd = measure(app, store, QSize(1920, 1080), seconds);
    std::printf("1920x1080: %.1f frames per second (target 30), main thread busy at most %.1f ms at a time\n", fhd.fps,
                fhd.busyMs);
    std::printf("  longest: %s\n", qPrintable(fhd.busiest));
    std::printf("preview_1080p_fps=%.1f\n", fhd.fps);
    std::printf("preview_720p_fps=%.1f\n", hd.fps);
    return 0;
}
