// The timeline panel under playback on the largest project, 1,100 points
// wide, on one core. Timed per tick: the playhead's time changes (as the
// store's 60 Hz playback tick changes it), the posted events run and the
// lanes paint their dirty columns. Each tick moves the playhead by at least
// one pixel, so every tick paints. Also timed: a change that repaints
// everything in view (a new selected marker), and the same for a recording
// whose metadata claims a trillion seconds.
// Last line: timeline_tick_ms=<p99 of the slower zoom>.
#include "Editor/Store/EditorStore.h"
#include "Editor/Views/TimelineLanes.h"
#include "Editor/Views/TimelinePanel.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Support/BigProject.h"
#include "Support/Timing.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

// The editor benchmarks' worst project, with both trims and music on top.
EditorSettings largeProject(double duration) {
    EditorSettings s = bench::bigEdit(duration);
    s.trimStart = 4;
    s.trimEnd = duration - 30;
    s.musicTrack = MusicTrack::lofiTap;
    return s;
}

// Counts the lanes' paints, so the benchmark knows every tick painted.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Result {
    double tickP50, tickP99, repaintP50, repaintP99;
};

Result run(EditorStore& store, TimelinePanel& panel, double zoom) {
    store.setTimelineZoom(zoom);
    QApplication::processEvents();
    TimelineLanes* lanes = panel.lanes();
    auto* bar = panel.scrollArea()->horizontalScrollBar();
    const double k = lanes->layout().k();
    const double start = store.duration() * 0.37;
    // The playhead in view near the left, so a tick's pixel of travel keeps it in view throughout.
    bar->setValue(int(k * start - panel.scrollArea()->viewport()->width() / 10.0));
    store.setCurrentTime(start);
    QApplication::processEvents();

    PaintCounter counter;
    lanes->installEventFilter(&counter);
    const double step = std::max(1.0 / 60, 1.0 / k);  // at least one pixel per tick
    std::vector<double> ticks;
    const int warmUp = 30, measured = 600;
    double t = start;
    for (int i = 0; i < warmUp + measured; ++i) {
        t += step;
        const int before = counter.paints;
        const auto t0 = Clock::now();
        store.setCurrentTime(t);
        QApplication::processEvents();
        const auto t1 = Clock::now();
        if (counter.paints == before) std::fprintf(stderr, "tick %d painted nothing\n", i);
        if (i >= warmUp) ticks.push_back(ms(t1 - t0));
    }

    // A change every element may show (here the selected marker) repaints all in view.
    std::vector<double> repaints;
    for (int i = 0; i < 60; ++i) {
        const auto t0 = Clock::now();
        store.setSelectedMarkerID(i % 2 ? std::optional<std::string>("marker-250") : std::nullopt);
        QApplication::processEvents();
        repaints.push_back(ms(Clock::now() - t0));
    }
    lanes->removeEventFilter(&counter);
    return {percentile(ticks, 0.5), percentile(ticks, 0.99), percentile(repaints, 0.5), percentile(repaints, 0.99)};
}

std::unique_ptr<EditorStore> openStore(const std::filesystem::path& folder, const VantrelMeta& meta,
                                       const EditorSettings& s, EditorServices services) {
    auto store = std::make_unique<EditorStore>(Session{folder, meta, {}}, services);
    store->setSettings(s);
    return store;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    VirtualScheduler clock;
    SettingsStore prefs(dir.filePath("prefs.ini"));
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;

    const double duration = bench::bigDuration;
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "large";
    std::filesystem::create_directories(folder);
    auto store = openStore(folder, bench::bigMeta(duration), largeProject(duration), services);
    TimelinePanel panel(*store);
    panel.resize(1100, panel.height());
    panel.show();
    QApplication::processEvents();

    double slowest = 0;
    for (double zoom : {1.0, 20.0}) {
        const Result r = run(*store, panel, zoom);
        std::printf("zoom %.0f: tick p50 %.3f ms, p99 %.3f ms; full visible repaint p50 %.3f ms, p99 %.3f ms\n", zoom,
                    r.tickP50, r.tickP99, r.repaintP50, r.repaintP99);
        slowest = std::max(slowest, r.tickP99);
    }

    // A damaged metadata file: the first paint must not walk a trillion seconds of ruler.
    const std::filesystem::path damaged = std::filesystem::path(dir.path().toStdString()) / "damaged";
    std::filesystem::create_directories(damaged);
    VantrelMeta hugeMeta;
    hugeMeta.duration = 1e12;
    hugeMeta.width = 1920;
    hugeMeta.height = 1080;
    auto huge = openStore(damaged, hugeMeta, EditorSettings{}, services);
    TimelinePanel hugePanel(*huge);
    hugePanel.resize(1100, hugePanel.height());
    hugePanel.show();
    QApplication::processEvents();
    std::vector<double> hugePaints;
    for (int i = 0; i < 50; ++i) {
        const auto t0 = Clock::now();
        huge->setAddingZoom(i % 2 == 0);
        QApplication::processEvents();
        hugePaints.push_back(ms(Clock::now() - t0));
    }
    std::printf("trillion-second recording: full repaint p50 %.3f ms, %d ruler ticks drawn\n",
                percentile(hugePaints, 0.5), hugePanel.lanes()->ticksPainted());

    std::printf("timeline_tick_ms=%.3f\n", slowest);
    return 0;
}
