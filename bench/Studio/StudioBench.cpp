// The Studio editor on the largest project (three hours, 1,000 clips, 500
// zooms, 200 sped-up stretches), on one core:
//  - a playhead tick: the store's playhead moves 1/60 s and the band repaints
//    what changed (target below 2 ms, p95);
//  - a visible repaint: the whole visible band painted again (below 8 ms, p95);
//  both at timeline zoom 1 and 20, where the band is about 30,000 points wide,
//  and flat between the two;
//  - a tab switch: a tab pressed until the properties column has painted its
//    panels (below 16 ms, p95).
// Last line: studio_tick_20x_ms=<p95 of the ticks at zoom 20>.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Studio/StudioButtons.h"
#include "Editor/Studio/StudioEditorView.h"
#include "Editor/Studio/StudioProperties.h"
#include "Editor/Studio/StudioTimeline.h"
#include "Editor/Studio/StudioTracks.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Support/BigProject.h"
#include "Support/Timing.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

void paint(QWidget* w, QImage& into) { w->render(&into, QPoint(), QRegion(), QWidget::DrawChildren); }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontLoader::registerBundledFonts();
    Springs::setAnimationsEnabled(false);
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    EditorSettings edit = bench::bigEdit();
    // 150 more sped-up stretches after the project's own 50: 200 in all.
    for (int i = 0; i < 150; ++i)
        edit.speedRanges.push_back({"more-" + std::to_string(i), 10000 + i * 4.0, 10000 + i * 4.0 + 2, 3});
    if (!edit.save(folder)) return 1;

    VirtualScheduler clock;
    SettingsStore prefs(dir.filePath("prefs.ini"));
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    EditorStore store(Session{folder, bench::bigMeta(), {}}, services);
    std::vector<float> wave(EditorStore::kWaveformBuckets);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = float((i * 37) % 100) / 100.f;
    store.setWaveform(std::move(wave));

    StudioEditorView::Actions actions;
    actions.stillPreview = true;
    StudioEditorView root(store, std::move(actions));
    // Wide enough for a visible band of 1,500 points.
    root.resize(239 + 319 + 1500 + 24 * 2 + 256 + 12 * 2 + 44, 945);
    root.show();
    QApplication::processEvents();
    StudioTracks* band = root.timeline()->tracks();
    QScrollArea* area = root.timeline()->trackArea();
    // The control column may take more than its 256 points: widen the window by what it took.
    root.resize(root.width() + 1500 - area->viewport()->width(), 945);
    QApplication::processEvents();
    std::printf("visible_band_points=%d\n", area->viewport()->width());

    double tick20 = 0;
    std::vector<std::pair<double, double>> figures;  // (tick, repaint) per zoom
    for (double zoom : {1.0, 20.0}) {
        store.setTimelineZoom(zoom);
        QApplication::processEvents();
        // Into the middle of the recording, where the band is busiest.
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() / 2);
        const double visibleLeft = area->horizontalScrollBar()->value();
        const double pps = band->layout().pps;
        double t = (visibleLeft + area->viewport()->width() / 2.0) / pps;
        store.seek(t);
        QApplication::processEvents();

        std::vector<double> ticks;
        for (int i = 0; i < 600; ++i) {
            const int before = band->paints();
            const auto t0 = Clock::now();
            t += 1.0 / 60;
            store.setCurrentTime(t);
            QApplication::processEvents();
            ticks.push_back(ms(Clock::now() - t0));
            if (band->paints() == before && i == 0) std::printf("warning: a tick painted nothing\n");
        }
        const QRect painted = band->lastPainted();

        std::vector<double> repaints;
        const QRect visible(int(visibleLeft), 0, area->viewport()->width(), band->height());
        QImage canvas(visible.size(), QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 60; ++i) {
            canvas.fill(Qt::transparent);
            const auto t0 = Clock::now();
            QPainter p(&canvas);
            p.translate(-visible.topLeft());
            band->paintBand(p, QRectF(visible));
            p.end();
            repaints.push_back(ms(Clock::now() - t0));
        }
        const double tick = percentile(ticks, 0.95), repaint = percentile(repaints, 0.95);
        std::printf("zoom=%.0f band_points=%.0f tick_p95_ms=%.3f tick_painted=%dx%d visible_repaint_p95_ms=%.3f\n",
                    zoom, band->bandWidth(), tick, painted.width(), painted.height(), repaint);
        figures.push_back({tick, repaint});
        if (zoom == 20) tick20 = tick;
    }
    std::printf("tick_flatness=%.2f repaint_flatness=%.2f (zoom 20 over zoom 1)\n",
                figures[1].first / std::max(figures[0].first, 1e-6),
                figures[1].second / std::max(figures[0].second, 1e-6));

    // Tab switches: a tab pressed until the column has painted its panels.
    StudioProperties* props = root.properties();
    QImage column(props->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> switches;
    for (int round = 0; round < 5; ++round) {
        for (StudioTabButton* b : props->tabButtons()) {
            const auto t0 = Clock::now();
            b->click();
            QApplication::processEvents();
            paint(props, column);
            if (round > 0) switches.push_back(ms(Clock::now() - t0));
        }
    }
    std::printf("tab_switch_p95_ms=%.3f\n", percentile(switches, 0.95));
    std::printf("studio_tick_20x_ms=%.3f\n", tick20);
    return 0;
}
