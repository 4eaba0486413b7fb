// The classic editor's frame on the largest project (three hours, 1,000
// clips, 500 markers, 2,000 captions), on one core:
//  - a tool switch: the rail's press until the inspector has painted the new
//    panel, median of each tool (target below 16 ms for the slowest), and the
//    background panel's very first open with its wallpaper grid;
//  - a live slider step: one drag movement of a slider bound to the edit,
//    the store's change reaction and the frame's views following it, with
//    the window painted (target below 16 ms): the padding, and the webcam
//    panel's Size slider, whose panel asks after every corner on each step;
//  - ten minutes of playback at 60 ticks a second in virtual time with the
//    frame shown: the resident memory gained after the first minute (target
//    below 2 MB).
// Last line: tool_switch_ms=<slowest median>.
#include "Design/Fonts/FontLoader.h"
#include "Design/Springs.h"
#include "Design/VSlider.h"
#include "Editor/Store/EditorStore.h"
#include "Editor/Inspector/PanelFactory.h"
#include "Editor/Inspector/WebcamPanel.h"
#include "Editor/Views/EditorRootView.h"
#include "Editor/Views/InspectorView.h"
#include "Editor/Views/StoreBinding.h"
#include "Editor/Views/ToolRail.h"
#include "Platform/Core/Scheduler.h"
#include "Platform/Core/SettingsStore.h"
#include "Support/BigProject.h"
#include "Support/Timing.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::bench;

namespace {

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Paints `w` (and its children) as the screen would.
void paint(QWidget* w, QImage& into) { w->render(&into, QPoint(), QRegion(), QWidget::DrawChildren); }

void send(QWidget* target, QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &e);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FontLoader::registerBundledFonts();
    Springs::setAnimationsEnabled(false);
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    if (!bench::bigEdit().save(folder)) return 1;
    // A camera track, so the webcam tool and its panel are there.
    VantrelMeta meta = bench::bigMeta();
    meta.webcam = "webcam.mp4";
    std::ofstream(folder / "webcam.mp4").put('\0');

    VirtualScheduler clock;
    SettingsStore prefs(dir.filePath("prefs.ini"));
    EditorServices services;
    services.scheduler = &clock;
    services.settingsStore = &prefs;
    EditorStore store(Session{folder, meta, {}}, services);
    store.setTranscriptWords(bench::bigTranscript());

    EditorRootView::Actions actions;
    actions.stillPreview = true;
    actions.panels = [&](EditorTool tool) { return makeInspectorPanel(tool, PanelContext{store, {}}); };
    EditorRootView root(store, std::move(actions));
    root.resize(1440, 900);
    root.show();
    QApplication::processEvents();
    QImage frame(root.size(), QImage::Format_ARGB32_Premultiplied);
    QImage column(root.inspector()->size(), QImage::Format_ARGB32_Premultiplied);
    paint(&root, frame);

    // The background panel's first open in the run, its wallpaper grid
    // included, once the editor's start-up work (cursor paths of three hours)
    // no longer shares the core.
    {
        QThreadPool::globalInstance()->waitForDone();
        QApplication::processEvents();
        const auto t0 = Clock::now();
        root.rail()->button(EditorTool::background)->click();
        QApplication::processEvents();
        paint(root.inspector(), column);
        std::printf("tool_switch_background_first_ms=%.3f\n", ms(Clock::now() - t0));
    }

    // Tool switches: press a rail button, then the inspector's first paint.
    double slowest = 0;
    const char* slowestTool = "";
    for (int round = 0; round < 2; ++round) {  // the first round warms caches up
        for (RailButton* b : root.rail()->buttons()) {
            std::vector<double> times;
            for (int i = 0; i < 15; ++i) {
                root.rail()->button(b->tool() == EditorTool::zoom ? EditorTool::cursor : EditorTool::zoom)->click();
                QApplication::processEvents();
                const auto t0 = Clock::now();
                b->click();
                QApplication::processEvents();
                paint(root.inspector(), column);
                times.push_back(ms(Clock::now() - t0));
            }
            const double m = median(times);
            if (round == 1) {
                const std::string_view name = rawValue(b->tool());
                std::printf("tool_switch_%.*s_ms=%.3f\n", int(name.size()), name.data(), m);
                if (m > slowest) slowest = m, slowestTool = name.data();
            }
        }
    }

    // Live slider steps, each slider dragged across: a row bound to the
    // padding, and the webcam panel's Size.
    auto drag = [&](VSlider* slider) {
        const QRectF f = slider->frameRect();
        std::vector<double> steps;
        send(slider, QEvent::MouseButtonPress, f.topLeft() + QPointF(9, f.height() / 2), Qt::LeftButton);
        for (int i = 0; i < 60; ++i) {
            const double x = f.left() + 9 + (f.width() - 18) * ((i * 7) % 40) / 40.0;
            const auto t0 = Clock::now();
            send(slider, QEvent::MouseMove, QPointF(x, f.center().y()), Qt::LeftButton);
            QApplication::processEvents();
            paint(&root, frame);
            steps.push_back(ms(Clock::now() - t0));
        }
        send(slider, QEvent::MouseButtonRelease, QPointF(f.left() + 9, f.center().y()), Qt::NoButton);
        return median(steps);
    };
    auto* row = new VSliderRow(QStringLiteral("Padding"), QString(), 0, 0, 40, 1);
    bindSliderRow(row, store, field(&EditorSettings::padding));
    root.inspector()->panel()->layout()->addWidget(row);
    QApplication::processEvents();
    const double paddingStep = drag(row->slider());
    root.rail()->button(EditorTool::webcam)->click();
    QApplication::processEvents();
    auto* webcam = root.inspector()->findChild<WebcamPanel*>();
    if (!webcam) return 1;
    const double sizeStep = drag(webcam->sizeRow()->slider());

    // Ten minutes of playback ticks in virtual time, the frame painting each.
    store.seek(0);
    store.play();
    double afterFirstMinute = 0;
    for (int tick = 1; tick <= 36000; ++tick) {
        clock.advance(1.0 / 60);
        QApplication::processEvents();
        if (tick % 6 == 0) paint(&root, frame);  // every tenth of a second
        if (tick == 3600) afterFirstMinute = residentMB();
        if (!store.isPlaying()) store.play();
    }
    const double growth = residentMB() - afterFirstMinute;
    const double playhead = store.currentTime();
    store.pause();

    std::printf("slider_step_padding_ms=%.3f\n", paddingStep);
    std::printf("slider_step_webcam_size_ms=%.3f\n", sizeStep);
    std::printf("slider_step_ms=%.3f (the slower median of 60 steps, with the window painted)\n",
                std::max(paddingStep, sizeStep));
    std::printf("playback_rss_growth_mb=%.2f (36,000 ticks after the first 3,600; playhead at %.1f s)\n", growth,
                playhead);
    std::printf("slowest_tool=%s\n", slowestTool);
    std::printf("tool_switch_ms=%.3f\n", slowest);
    return 0;
}
