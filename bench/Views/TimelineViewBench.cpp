// The timeline panel under playback on a large project. Timed per tick: the
// playhead's time changes (as the store's 60 Hz playback tick changes it), the
// posted events run and the lanes paint their dirty columns. Each tick moves
// the playhead by at least one pixel, so every tick paints. Also timed: a
// change that repaints everything in view (a new selected marker), and the
// same for a recording whose metadata claims a trillion seconds. Last line: timeline_tick_ms=<p99 of the
// slower zoom>.
#include "Editor/EditorStore.h"
#include "Editor/Views/TimelineLanes.h"
#include "Editor/Views/TimelinePanel.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"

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

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(std::ceil(p * double(v.size()))) - 1)];
}

// Three hours with 1,000 clips (100 of them cut), 500 zoom markers, 2,000
// captions with words, 50 sped-up ranges, music and both trims.
EditorSettings largeProject(double duration) {
    EditorSettings s;
    s.trimStart = 4;
    s.trimEnd = duration - 30;
    for (int i = 1; i < 1000; ++i) s.cutPoints.push_back(duration * i / 1000);
    for (int i = 0; i < 100; ++i)
        s.removedRanges.push_back({s.cutPoints[size_t(i * 9)], s.cutPoints[size_t(i * 9 + 1)]});
    for (int i = 0; i < 500; ++i)
        s.zoomMarkers.push_back({"marker-" + std::to_string(i), duration * i / 500, 3, 1.5, 0.4, 0.6});
    for (int i = 0; i < 2000; ++i) {
        const double t = duration * i / 2000;
        std::vector<CaptionWord> words;
        for (int w = 0; w < 5; ++w) words.push_back({"word" + std::to_string(w), t + w * 0.4, t + w * 0.4 + 0.3});
        s.captions.push_back({"caption-" + std::to_string(i), t, t + 2, "word0 word1 word2 word3 word4", words});
    }
    for (int i = 0; i < 50; ++i) s.speedRanges.push_back({"user-" + std::to_string(i), i * 200.0, i * 200.0 + 20, 2});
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

std::unique_ptr<EditorStore> openStore(const std::filesystem::path& folder, double duration, const EditorSettings& s,
                                       EditorServices services) {
    VantrelMeta meta;
    meta.duration = duration;
    meta.width = 1920;
    meta.height = 1080;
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

    const double duration = 3 * 3600;
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "large";
    std::filesystem::create_directories(folder);
    auto store = openStore(folder, duration, largeProject(duration), services);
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
    auto huge = openStore(damaged, 1e12, EditorSettings{}, services);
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
