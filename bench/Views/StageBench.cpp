// A crop drag on the classic stage: a 3840x2160 recording (a short movie the
// program writes) shown in the editor's classic layout in a 1440x900 window
// (the preview showing its still frame), crop mode on, and
// 1,000 reports of one drag of the bottom-right handle sweeping most of the
// video. Each report is timed from the pointer event to the window's repaint
// being done: the store's write of the working rectangle, the layer's
// repaint and whatever lies under the repainted part. The figure is the
// processor time the main thread spends on a report (on a shared machine the
// wall time also holds the time other programs had the core; it is shown
// beside it, with how many reports were preempted). Last line:
// stage_drag_ms=<p99>.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/StageLayer.h"
#include "Editor/Views/StageView.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Platform/Media/MovieWriter.h"
#include "Support/Timing.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

#include <sys/resource.h>
#include <ctime>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

// The processor time this thread has used, in milliseconds.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// How often this thread was taken off its processor while it could have run on.
long preemptions() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FontLoader::registerBundledFonts();
    Springs::setAnimationsEnabled(false);
    QTemporaryDir dir;
    const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "20240101-120000";
    std::filesystem::create_directories(folder);

    MovieWriterOptions o;
    o.width = 3840;
    o.height = 2160;
    auto writer = MovieWriter::create((folder / "screen.mp4").string(), o);
    if (!writer.ok()) return 1;
    QImage screen(o.width, o.height, QImage::Format_RGB32);
    screen.fill(QColor(200, 204, 210));
    {
        QPainter p(&screen);
        p.fillRect(0, 0, o.width, 80, QColor(245, 245, 245));
        for (int i = 0; i < 12; ++i)
            p.fillRect(200 + i * 280, 300 + (i % 3) * 500, 240, 400, QColor(40 + i * 15, 90, 160));
    }
    for (int i = 0; i < 3; ++i)
        if (!writer.value()->addFrame(screen)) return 1;
    if (writer.value()->finish()) return 1;

    VantrelMeta meta;
    meta.duration = 0.1;
    meta.video = "screen.mp4";
    meta.width = o.width;
    meta.height = o.height;
    VirtualScheduler clock;
    SettingsStore prefs(dir.filePath("prefs.ini"));
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    EditorStore store(Session{folder, meta, {}}, services);

    // The editor's classic window: the stage between the rail and the
    // inspector, under the top bar.
    EditorRootView::Actions actions;
    actions.stillPreview = true;
    actions.panels = [&](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{store, {}}); };
    EditorRootView window(store, std::move(actions));
    window.resize(1440, 900);
    window.show();
    StageView* stage = window.stage();
    store.startCrop();
    app.processEvents();
    app.processEvents();

    StageLayer& layer = stage->layer();
    const CanvasDims d = layer.dims();
    auto send = [&](QEvent::Type type, QPointF p) {
        QMouseEvent e(type, p, layer.mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&layer, &e);
    };
    auto at = [&](double u, double v) { return QPointF(d.videoOffX + u * d.videoW, d.videoOffY + v * d.videoH); };

    const CropRect start = store.cropRect();
    const QPointF handle = at(start.x + start.width, start.y + start.height);
    send(QEvent::MouseButtonPress, handle);
    app.processEvents();
    const uint64_t paintsBefore = layer.paints();
    std::vector<double> times, work;
    int preempted = 0;
    const int reports = 1000;
    for (int i = 0; i < reports; ++i) {
        // The handle sweeps between a quarter and the whole of the video.
        const double a = i * 0.05;
        const QPointF p = at(0.6 + 0.35 * std::cos(a), 0.6 + 0.35 * std::sin(a * 0.7));
        const auto t0 = Clock::now();
        const double cpu0 = threadCpuMs();
        const long switches = preemptions();
        send(QEvent::MouseMove, p);
        app.processEvents();
        work.push_back(threadCpuMs() - cpu0);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (preemptions() != switches) ++preempted;
    }
    send(QEvent::MouseButtonRelease, handle);
    app.processEvents();
    if (layer.paints() - paintsBefore < uint64_t(reports) / 2) {
        std::fprintf(stderr, "the layer painted %llu times for %d reports\n",
                     static_cast<unsigned long long>(layer.paints() - paintsBefore), reports);
        return 1;
    }

    std::printf("canvas=%gx%g video=%gx%g\n", d.canvasW, d.canvasH, d.videoW, d.videoH);
    std::printf("wall time per report: median %.3f ms, p99 %.3f ms, max %.3f ms (%d of %d reports preempted)\n",
                percentile(times, 0.5), percentile(times, 0.99), percentile(times, 1.0), preempted, reports);
    std::printf("work per report: median %.3f ms, p95 %.3f ms, max %.3f ms\n", percentile(work, 0.5),
                percentile(work, 0.95), percentile(work, 1.0));
    std::printf("stage_drag_ms=%.3f\n", percentile(work, 0.99));
    return 0;
}
